#pragma once
// The self-playing mode: a level played through the game's own StartGame, RunLoop and DestroyGame by a
// simulated player who acts only through the input a person causes (mouse moves, clicks, keys). For demos,
// benchmarks, soak tests and bug reports:
//
//   quelvar /autoplay [/level NAME] [/game N] [/difficulty D] [/events FILE] [/fixedstep] [/window]
//                     [/frames N] [/screenshots EVERY] [/repeat N] [/record FILE]
//   quelvar /record FILE [/level NAME] [/game N] [/difficulty D] [/window]   (a person plays)
//   quelvar /replay FILE [/events FILE] [/window]
//
// /fixedstep runs the game clock in steps of 16 ms a frame instead of real time; /events writes the game as
// tab-separated lines, the game time first, and last "end", the score and whether the level was passed.
#include <cstdint>
#include <functional>
#include <string>

struct AutoplaySettings {
    std::string level; // empty: the first level of the campaign
    uint32_t gameNumber = 12345;
    int32_t difficulty = 1;
    std::string eventsFile; // empty: none
    bool fixedStep = false;
    bool windowed = false;
    uint32_t maxFrames = 0;           // 0: until the simulated player leaves
    uint32_t screenshotEvery = 0;     // frames between PNG screenshots (autoplayNNNNNN.png); 0: none
    uint32_t repeat = 1;              // levels played in a row in one process (game numbers N, N+1, ...)
    bool simulatedPlayer = true;      // false: a person plays (a recording without /autoplay)
    std::string recordFile;           // /record: the game written as a replay
    std::string replayFile;           // /replay: a recorded game played again
    std::function<void()> afterFrame; // called after every frame (benchmarks)
};

// The settings a command line gives; false (with a reason) for a malformed one.
bool ParseAutoplay(const std::string& commandLine, AutoplaySettings& settings, std::string& error);

// Runs the loop of the game StartGame began with the simulated player at the controls (seeded by the game
// number; the clock in fixed steps when asked), until the player leaves the end screen or maxFrames frames.
void RunLoopSelfPlayed(const AutoplaySettings& settings);

struct ReplayScript;

// Plays the level; the texts, the archive and the game window's class must be ready. Returns the final score.
// With a replay script the game is played from it instead (its level, game number and difficulty in the
// settings), and divergence tells where it no longer matched (empty when it matched throughout).
int32_t RunAutoplay(const AutoplaySettings& settings, bool& passed, const ReplayScript* replay = nullptr,
                    std::string* divergence = nullptr);

// The process's resident memory in KiB (0 when it cannot be read).
long ResidentKilobytes();

// The usage text of the program's switches ("/help").
const char* UsageText();

// The first level of the first campaign scenario that has one (campaign.dat order, then the archive's order).
std::string FirstCampaignLevel();
