// "users.ini" over arbitrary bytes: reading, and the list written and read again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/PlayerFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<UserEntry> users =
        PlayerFiles::ParseUsers(std::string(reinterpret_cast<const char*>(data), size));
    const std::string image = PlayerFiles::UsersImage(users);
    if (PlayerFiles::ParseUsers(image).size() > users.size()) std::abort();
    return 0;
}
