#pragma once
// Lets the data segment of this process (its heap and anonymous mappings, the sanitizers' allocators
// included) grow by at most a given number of bytes from now on. Meant for a child process of a test
// (gtest's EXPECT_EXIT), so that an allocation much larger than the case needs makes the child fail: a
// failed allocation aborts under the sanitizers and throws std::bad_alloc otherwise.
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

inline void LimitHeapGrowth(uint64_t bytes)
{
    unsigned long dataKb = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmData: %lu kB", &dataKb) == 1) break;
        std::fclose(status);
    }
    const rlimit limit{dataKb * 1024 + bytes, RLIM_INFINITY};
    setrlimit(RLIMIT_DATA, &limit);
}
