#pragma once
// The records that travel from the launcher to a game and between the launcher's pages.
#include <cstdint>
#include <string>

// One level file of the main page's level list.
struct LevelInfo {
    char name[260] = {};    // archive name without its last four characters (".Lvl"); compared byte-wise
    char preview[260] = {}; // "PreviewImage" of the level's "LevelSettings", relative to the preview folder
    char title[260] = {};   // the level title table's value for the name, else the name
    int32_t reachedDifficulty = -1; // difficulty 0 to 3 at which the level was last won; -1 when never won
    std::string scenario;           // "Scenario" of "LevelSettings"
};

// The player's options. Copied between pages as three 32-bit words: refresh rate with the two switches,
// then the difficulty, then the colour switch.
struct LauncherOptions {
    uint16_t refreshRate = 0; // full-screen refresh rate in Hz; 0 for the display's default
    bool music = true;
    bool verticalSync = true;
    int32_t difficulty = 0; // 0 to 3
    bool prefer32BitColour = false;
};
static_assert(sizeof(LauncherOptions) == 12, "LauncherOptions travels as three 32-bit words");

// One of the player's target picture settings.
struct TargetPictureSetting {
    std::string gamePicture; // a file name of the game's target pictures folder
    std::string replacement; // a file name in "UserBillboards\"; empty when the target is only mirrored
    bool mirrored = false;
};
