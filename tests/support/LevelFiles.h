#pragma once
// Level files for tests, written the way the level reader needs them: "key=value" lines ended by CR LF, whole
// numbers in plain decimal and floats as "%f" prints them.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace gametest {

inline std::string LevelFloat(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// The whole file: "LevelSettings" with the version, the scenario "Western" and the settings' lines, then each
// section with its keys.
inline std::string LevelText(unsigned version, const std::map<std::string, std::string>& sections,
                             const std::string& settings)
{
    std::string text =
        "[LevelSettings]\r\nVersion=" + std::to_string(version) + "\r\nScenario=Western\r\n" + settings;
    for (const auto& [name, keys] : sections)
        text += "[" + name + "]\r\n" + keys;
    return text;
}

inline std::string TemplateKeys(const std::string& image, int score, const std::string& type)
{
    return "Image=" + image + "\r\nScore=" + std::to_string(score) + "\r\nType=" + type + "\r\n";
}

// A billboard section's keys; the path keys are written only when the template is of a path type.
struct BillboardKeys {
    unsigned templateId = 0;
    long long x = 0, y = 0;
    unsigned layer = 0;
    std::string move = "FlapBottom";
    float scale = 1.0f;
    float border1 = 0.0f, border2 = 1.0f;
    unsigned bonus = 0;
    unsigned flipX = 0, flipY = 0;
    float twist = 0.0f;
    bool fade = false;
    long long rotate = 0;
    bool path = false;
    std::vector<long long> pathKeys; // x, y pairs
    std::string extra;               // further lines, as written

    std::string Text() const
    {
        std::string text = "TemplateID=" + std::to_string(templateId) + "\r\nPosition=" + std::to_string(x) +
                           " " + std::to_string(y) + "\r\nScale=" + LevelFloat(scale) +
                           "\r\nMoveType=" + move + "\r\nLayer=" + std::to_string(layer) +
                           "\r\nMoveBorders=" + LevelFloat(border1) + " " + LevelFloat(border2) +
                           "\r\nBonus=" + std::to_string(bonus) + "\r\nFlipXY=" + std::to_string(flipX) +
                           " " + std::to_string(flipY) + "\r\nTwist=" + LevelFloat(twist) +
                           "\r\nFade=" + (fade ? "1" : "0") + "\r\nRotate=" + std::to_string(rotate) + "\r\n";
        if (path) {
            text += "PathKeyCnt=" + std::to_string(pathKeys.size() / 2) + "\r\nPathKeys=";
            for (size_t i = 0; i < pathKeys.size(); ++i)
                text += (i ? " " : "") + std::to_string(pathKeys[i]);
            text += "\r\n";
        }
        return text + extra;
    }
};

// A group section: its members as the file lists them ("0 1 2") and further lines (its focus keys).
inline std::string GroupKeys(const std::string& ids, const std::string& focus = "")
{
    const size_t count = ids.empty() ? 0 : std::count(ids.begin(), ids.end(), ' ') + 1;
    return "IDCnt=" + std::to_string(count) + "\r\nBillboardIDs=" + ids + "\r\n" + focus;
}

} // namespace gametest
