// "campaign.dat" over arbitrary bytes; a wrong version ends in the fatal error.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/PlayerFiles.h"
#include "startup/MsgException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        for (const std::string& name :
             PlayerFiles::ParseCampaign(std::string(reinterpret_cast<const char*>(data), size)))
            if (name.size() > 259) std::abort();
    } catch (const MsgException&) {
    }
    return 0;
}
