// The mesh font's table over arbitrary bytes: either the table is refused as damaged, or its records, written
// back in the table's own layout, give exactly the bytes that were read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/MeshFont.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"

namespace {

void LoadTexts()
{
    static bool loaded = false;
    if (loaded) return;
    std::string data;
    for (int n = 0; n < TEXT_COUNT; ++n)
        data += "text %s\n";
    TextTable::LoadTexts(data.data(), data.size());
    loaded = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadTexts();
    std::vector<MeshFont::TableRecord> records;
    try {
        records = MeshFont::ParseTable(data, size);
    } catch (const MsgException&) {
        return 0;
    }
    std::vector<uint8_t> written{0x00, 0x01};
    for (const auto& [character, name] : records) {
        if (name.size() > 127) __builtin_trap();
        written.push_back(character);
        written.push_back(static_cast<uint8_t>(name.size()));
        written.insert(written.end(), name.begin(), name.end());
    }
    if (written.size() != size || !std::equal(written.begin(), written.end(), data)) __builtin_trap();
    return 0;
}
