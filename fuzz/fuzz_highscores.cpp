// "highscores.dat" over arbitrary bytes, read both as a whole file and as the body of a correctly sealed one
// (so that the body's parser is reached past the digest); every file that was taken is read place by place
// and written back, which must read again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/Highscores.h"

namespace {

void Check(const std::string& file)
{
    CHighscores table;
    if (table.ReadImage(file) != CHighscores::FileState::Ok) return;
    for (const auto& [level, places] : table.Tables())
        for (int place = 1; place <= CHighscores::PLACES; ++place)
            (void)Unscramble(table.GetEntry(level, place).score);
    CHighscores again;
    if (again.ReadImage(table.FileImage()) != CHighscores::FileState::Ok ||
        again.FileImage() != table.FileImage())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes);
    Check(CHighscores::Seal(bytes));
    return 0;
}
