// The flow of a demo level: a restart brings the same targets and bonuses again, and scene-change bonuses
// lead into each challenge mode with its rules and back to Normal play.
#include "GamePlay.h"

using namespace playtest;

namespace {

// The event lines of play before a game time.
std::vector<std::string> Before(const std::vector<std::string>& lines, DWORD ms)
{
    std::vector<std::string> before;
    for (const std::string& line : lines)
        if (std::stoul(line) < ms && line.find("\tgive\t") == std::string::npos) before.push_back(line);
    return before;
}

class SceneFlow : public GamePlay {
  protected:
    // The events of a stretch of play without input: frames of 100 ms for the given game time, then the kinds
    // of five bag bonuses.
    std::vector<std::string> Watch(DWORD ms)
    {
        const size_t from = events.size();
        Run(ms, 100);
        std::vector<std::string> seen(events.begin() + static_cast<ptrdiff_t>(from), events.end());
        for (int i = 0; i < 5; ++i)
            gGame.GiveBonus(9);
        for (size_t i = from + seen.size(); i < events.size(); ++i)
            if (events[i].find("\tgive\t") != std::string::npos) seen.push_back(events[i]);
        return seen;
    }
};

} // namespace

TEST_F(SceneFlow, F5RestartsTheLevelWithTheSameScenesTargetsAndBonuses)
{
    // Game 17 turns the walk over the scenes at its first step only when it has walked before: a restart
    // right after that step shows whether the walk starts afresh.
    Start("western1", 17, 1);
    const auto scenePositions = [] {
        std::vector<int32_t> positions;
        for (const auto& group : gGame.Groups())
            positions.push_back(group->mPosition);
        return positions;
    };
    const std::vector<int32_t> positions = scenePositions();
    Watch(2000);
    const std::vector<std::string> fresh = Before(events, 2000);
    const auto restart = [this] {
        events.clear();
        Press(VK_F5);
        EXPECT_EQ(events.empty() ? "" : events.front().substr(events.front().find('\t') + 1), "restart");
        if (!events.empty()) events.erase(events.begin());
        Frame();
        std::vector<std::string> run = events;
        const std::vector<std::string> watched = Watch(40000);
        run.insert(run.end(), watched.begin(), watched.end());
        return run;
    };
    const std::vector<std::string> early = restart();
    ASSERT_GT(Count("wave\t"), 3u) << "the camera walked over several scenes";
    EXPECT_EQ(Before(early, 2000), fresh);
    // After a while of play (path targets have travelled), once more.
    EXPECT_EQ(restart(), early);
    EXPECT_EQ(scenePositions(), positions) << "the path targets moved no scene";
}
