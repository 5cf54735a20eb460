#pragma once
// The text of a small level for tests of the waves: one 64 x 64 picture, one template per target type, and
// billboards of any type placed at whole pixels with scale 1 (each covers the 64 x 64 square from its
// position), in groups.
#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "targets/TargetKinds.h"

namespace wavetest {

constexpr int PICTURE_SIZE = 64;

struct Placed {
    uint32_t type;
    int x = 0, y = 0;
};

// Billboards in a row, each clear of the others.
inline std::vector<Placed> Row(const std::vector<uint32_t>& types)
{
    std::vector<Placed> row;
    for (uint32_t type : types)
        row.push_back({type, static_cast<int>(row.size()) * 100, 100});
    return row;
}

// A 24-bit BMP of size x size pixels.
inline std::vector<uint8_t> Bmp(int size)
{
    const uint32_t stride = (static_cast<uint32_t>(size) * 3 + 3) / 4 * 4, pixels = stride * size;
    std::vector<uint8_t> b(54 + pixels, 0x80);
    auto put = [&b](size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size()), 4), put(6, 0, 4), put(10, 54, 4), put(14, 40, 4);
    put(18, static_cast<uint32_t>(size), 4), put(22, static_cast<uint32_t>(size), 4);
    put(26, 1, 2), put(28, 24, 2), put(30, 0, 4), put(34, pixels, 4);
    put(38, 2835, 4), put(42, 2835, 4), put(46, 0, 4), put(50, 0, 4);
    return b;
}

// The level's text: templates 0 to 9 are the target types in order, billboard n uses the template of its
// type; path types get a second key 100 pixels to the right.
inline std::string LevelText(const std::vector<Placed>& billboards,
                             const std::vector<std::vector<uint32_t>>& groups)
{
    std::string t = "[LevelSettings]\r\nVersion=7\r\nScenario=Western\r\nLevelImage=\r\nBackgroundImage=\r\n"
                    "DepthImage=\r\nMusic=\r\n";
    for (uint32_t type = 0; type < 10; ++type)
        t += "[Template" + std::to_string(type) +
             "]\r\nImage=target.bmp\r\nScore=100\r\nType=" + BILLBOARD_TYPE_NAMES[type] + "\r\n";
    for (size_t n = 0; n < billboards.size(); ++n) {
        const Placed& b = billboards[n];
        t += "[Billboard" + std::to_string(n) + "]\r\nTemplateID=" + std::to_string(b.type) +
             "\r\nPosition=" + std::to_string(b.x) + " " + std::to_string(b.y) +
             "\r\nScale=1.000000\r\nMoveType=FlapBottom\r\nLayer=10\r\nMoveBorders=0.000000 "
             "1.000000\r\nBonus=0\r\n"
             "FlipXY=0 0\r\nTwist=0.000000\r\nFade=0\r\nRotate=0\r\n";
        if (IsPathType(b.type))
            t += "PathKeyCnt=1\r\nPathKeys=" + std::to_string(b.x + 100) + " " + std::to_string(b.y) + "\r\n";
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        t += "[BillboardGroup" + std::to_string(g) + "]\r\nIDCnt=" + std::to_string(groups[g].size()) +
             "\r\nBillboardIDs=";
        for (size_t i = 0; i < groups[g].size(); ++i)
            t += (i ? " " : "") + std::to_string(groups[g][i]);
        t += "\r\nFocusCnt=0\r\n";
    }
    return t;
}

// Writes the level as "Data/Level/NAME.lvl", with its picture, below the folder's subfolder "under" (empty
// for the folder itself).
inline void WriteWaveLevel(const TempDir& dir, const std::string& under, const std::string& name,
                           const std::vector<Placed>& billboards,
                           const std::vector<std::vector<uint32_t>>& groups)
{
    const std::string root = under.empty() ? "" : under + "/";
    dir.Write(root + "Data/BillboardGfx/target.bmp", Bmp(PICTURE_SIZE));
    dir.Write(root + "Data/Level/" + name + ".lvl", LevelText(billboards, groups));
}

} // namespace wavetest
