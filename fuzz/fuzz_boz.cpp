// Target settings files (".boz") over arbitrary bytes; a wrong version ends in the fatal error. Settings that
// were read are written and read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/TargetSettingsFile.h"
#include "startup/MsgException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const auto settings =
            TargetSettingsFile::Parse(std::string(reinterpret_cast<const char*>(data), size), "f.boz");
        (void)TargetSettingsFile::Parse(TargetSettingsFile::Image(settings), "g.boz");
    } catch (const MsgException&) {
    }
    return 0;
}
