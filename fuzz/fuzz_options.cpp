// "options.ini" over arbitrary bytes: reading, the checks after reading, and a written file that reads back
// to the same options, extra lines included, and whose first five lines read alone as older builds read them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/PlayerFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PlayerFiles::ExtraOptions extra;
    LauncherOptions o = PlayerFiles::ParseOptions(std::string(reinterpret_cast<const char*>(data), size), &extra);
    PlayerFiles::CheckOptions(o, {{0, 60, 75, 85}, size % 2 == 0, size % 3 != 0, size % 5 != 0});
    if (o.difficulty < 0 || o.difficulty > 3) std::abort();
    const std::string image = PlayerFiles::OptionsImage(o, extra);
    PlayerFiles::ExtraOptions extraBack;
    const LauncherOptions back = PlayerFiles::ParseOptions(image, &extraBack);
    const LauncherOptions older = PlayerFiles::ParseOptions(image);
    for (const LauncherOptions* read : {&back, &older})
        if (read->refreshRate != o.refreshRate || read->music != o.music || read->verticalSync != o.verticalSync ||
            read->difficulty != o.difficulty || read->prefer32BitColour != o.prefer32BitColour)
            std::abort();
    if (extraBack.muteInBackground != extra.muteInBackground || extraBack.audioDevice != extra.audioDevice)
        std::abort();
    return 0;
}
