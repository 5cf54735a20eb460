// Replay files over arbitrary bytes: read back or refused with a reason, never more items than lines.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The process id keeps parallel fuzzing processes off each other's file; being static, the
    // path is built once.
    static const std::string path = "/tmp/fuzz_replay." + std::to_string(getpid());
    // Truncating stops a shorter input from keeping the previous input's tail.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    ReplayScript script;
    std::string error;
    if (ReadReplay(path, script, error)) {
        if (!error.empty() || script.items.size() > size) std::abort();
        uint64_t last = 0;
        for (const auto& item : script.items) {
            // Items other than 'e' must keep non-decreasing times; 'e' items neither are checked
            // nor move the mark.
            if (item.kind != 'e' && item.time < last) std::abort();
            if (item.kind != 'e') last = item.time;
        }
    } else if (error.empty()) {
        // A refusal must always give a reason.
        std::abort();
    }
    return 0;
}
