// "status.dat" over arbitrary bytes, read into a small level list; a wrong version ends in the fatal error.
#include <cstdint>
#include <cstring>
#include <string>

#include "launcher/PlayerFiles.h"
#include "startup/MsgException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LevelInfo a, b;
    std::strcpy(a.name, "western1");
    std::strcpy(b.name, "horror 2");
    try {
        PlayerFiles::ParseStatus(std::string(reinterpret_cast<const char*>(data), size), {&a, &b});
    } catch (const MsgException&) {
    }
    (void)PlayerFiles::StatusImage({&a, &b});
    return 0;
}
