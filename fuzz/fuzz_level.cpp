// The level reader over arbitrary bytes: parsing, then every getter on every key of every section, and the
// walk that the game makes over a level's numbered sections.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "startup/MsgException.h"
#include "targets/LevelReader.h"
#include "text/TextTable.h"

namespace {

void LoadTexts()
{
    static bool loaded = false;
    if (loaded) return;
    std::string data;
    for (int n = 0; n < TEXT_COUNT; ++n) data += "text %s %s\n";
    TextTable::LoadTexts(data.data(), data.size());
    loaded = true;
}

template <class F> void Try(F f)
{
    try {
        f();
    } catch (const MsgException&) {
    }
}

// Arrays are asked with the counts that other keys of the section give, as the game does.
void ReadEverything(LevelReader& reader)
{
    std::vector<std::string> names;
    for (const auto& [name, keys] : reader.Sections()) names.push_back(name);
    for (const std::string& name : names) {
        // A name with a zero byte in it cannot be asked for: the format stops there.
        bool selected = reader.SelectSection("%s", name.c_str());
        if (name.find('\0') != std::string::npos) continue;
        if (!selected) __builtin_trap();
        std::vector<std::string> keys;
        for (const auto& [key, value] : reader.Sections().at(name)) keys.push_back(key);
        for (const std::string& key : keys) {
            const char* k = key.c_str();
            Try([&] { reader.GetString(k); });
            Try([&] { reader.GetUInt(k); });
            Try([&] { reader.GetInt(k); });
            Try([&] { reader.GetFloat(k); });
            uint32_t slots[64];
            for (const char* conversion : {"%u ", "%i ", "%f "}) {
                for (uint32_t count : {0u, 1u, 2u, 64u}) Try([&] { reader.GetArray(k, conversion, slots, count); });
            }
        }
    }
}

void WalkLevel(LevelReader& reader)
{
    Try([&] {
        reader.SelectSection("LevelSettings");
        uint32_t version = reader.GetUInt("Version");
        if (version >= 4) reader.GetString("Scenario");
    });
    for (unsigned n = 0; n < 64 && reader.SelectSection("Billboard%u", n); ++n) {
        Try([&] {
            std::vector<int32_t> keys(2 * 32);
            uint32_t count = reader.GetUInt("PathKeyCnt");
            if (count <= 32) reader.GetArray("PathKeys", "%i", keys.data(), 2 * count);
        });
    }
    for (unsigned n = 0; n < 64 && reader.SelectSection("BillboardGroup%u", n); ++n) {
        Try([&] {
            uint32_t count = reader.GetUInt("IDCnt");
            std::vector<uint32_t> ids(count <= 1024 ? count : 0);
            reader.GetArray("BillboardIDs", "%u", ids.data(), static_cast<uint32_t>(ids.size()));
            uint32_t focus = reader.GetUInt("FocusCnt");
            for (uint32_t i = 0; i < focus && i < 64; ++i) {
                char key[31];
                std::snprintf(key, sizeof key, "Focus%u", i);
                reader.GetString(key);
            }
        });
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadTexts();
    LevelReader reader;
    reader.Parse(data, size);
    ReadEverything(reader);
    WalkLevel(reader);
    return 0;
}
