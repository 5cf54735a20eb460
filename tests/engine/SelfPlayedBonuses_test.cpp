// Every kind of bonus reaches the player in self-played games: the self-playing mode plays a few games of a
// demo level on the fixed step, in this process, and their event files show each kind applied.
#include <fstream>
#include <set>

#include "GamePlay.h"
#include "engine/Autoplay.h"

using namespace playtest;

namespace {

using SelfPlayedBonuses = GamePlay;

// Games of "western1" at difficulty 1 whose first bonuses come early, each played some twenty frames beyond
// the frame of its last bonus named here: together they apply all nine kinds in some 1400 frames. Each stops
// before a scene change could lead into a challenge, whose mode the game object's memory of played modes
// would choose.
struct ShortGame {
    uint32_t gameNumber;
    uint32_t frames;
    std::set<int> kinds; // applied within those frames
};
const ShortGame kGames[] = {
    {3, 90, {1}},         // the second bonus weapon at frame 65
    {14, 120, {6}},       // dynamite at 98
    {33, 140, {0}},       // the first bonus weapon at 115
    {38, 135, {5}},       // a multiplier at 111
    {213, 340, {4, 3}},   // slow down at 99, extra time at 318
    {47, 570, {2, 7, 8}}, // the third bonus weapon at 246, bonus score at 492, a scene change at 546
};

} // namespace

TEST_F(SelfPlayedBonuses, AFewShortGamesApplyEveryKindOfBonus)
{
    if (kSanitized)
        GTEST_SKIP() << "some 1600 frames take too long unoptimised; the optimised build plays them";
    std::set<int> applied;
    for (const ShortGame& game : kGames) {
        SCOPED_TRACE("game " + std::to_string(game.gameNumber));
        AutoplaySettings settings;
        settings.level = "western1";
        settings.gameNumber = game.gameNumber;
        settings.difficulty = 1;
        settings.eventsFile = "events.txt";
        settings.fixedStep = true;
        settings.maxFrames = game.frames;
        bool passed = false;
        RunAutoplay(settings, passed);

        std::ifstream in("events.txt");
        std::set<int> kinds;
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("\tbonus\t");
            if (at != std::string::npos) kinds.insert(std::stoi(line.substr(at + 7)));
        }
        EXPECT_EQ(kinds, game.kinds);
        applied.insert(kinds.begin(), kinds.end());
    }
    EXPECT_EQ(applied, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}
