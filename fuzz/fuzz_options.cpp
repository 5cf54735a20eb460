// "options.ini" over arbitrary bytes: reading, the checks after reading, and a written file that reads back
// to the same options.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/PlayerFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LauncherOptions o = PlayerFiles::ParseOptions(std::string(reinterpret_cast<const char*>(data), size));
    PlayerFiles::CheckOptions(o, {{0, 60, 75, 85}, size % 2 == 0, size % 3 != 0, size % 5 != 0});
    if (o.difficulty < 0 || o.difficulty > 3) std::abort();
    const LauncherOptions back = PlayerFiles::ParseOptions(PlayerFiles::OptionsImage(o));
    if (back.refreshRate != o.refreshRate || back.music != o.music || back.verticalSync != o.verticalSync ||
        back.difficulty != o.difficulty || back.prefer32BitColour != o.prefer32BitColour)
        std::abort();
    return 0;
}
