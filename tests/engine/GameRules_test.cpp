// The game's rules played through the game window: the score and its floor, the high-score announcement, the
// extra-time rewards, the pause, and the keys that leave or restart a game.
#include "GamePlay.h"

using namespace playtest;

namespace {

using GameRules = GamePlay;

DXGameRenderer::ScoreTable Table(std::initializer_list<int32_t> scores)
{
    DXGameRenderer::ScoreTable table;
    for (int32_t s : scores)
        table.emplace(s, Scramble(s));
    return table;
}

} // namespace

TEST_F(GameRules, FriendPenaltiesNeverTakeTheScoreBelowZero)
{
    StartRules();
    Show({FRIEND});
    Shoot(FRIEND);
    EXPECT_EQ(Count("hit\t4\t-300"), 1u);
    EXPECT_EQ(gGame.Score(), 0);
    EXPECT_EQ(gGame.Stats().friendsHit, 1u);

    Show({ENEMY_0});
    Shoot(ENEMY_0);
    const int32_t earned = gGame.Score();
    EXPECT_GT(earned, 0);
    EXPECT_LT(earned, FRIEND_SCORE);
    Show({FRIEND});
    Shoot(FRIEND);
    EXPECT_EQ(gGame.Score(), 0);
    gGame.AddScore(250);
    EXPECT_EQ(gGame.Score(), 250);
}

TEST_F(GameRules, NewHighscoreIsAnnouncedOncePerGameWithABonus)
{
    StartRules(1, Table({1000, 800, 500}));
    gGame.AddScore(1000);
    EXPECT_EQ(Count("message\tNEW HIGHSCORE"), 0u) << "equal to the best is not above it";
    gGame.AddScore(10);
    EXPECT_EQ(Count("message\tNEW HIGHSCORE"), 1u);
    EXPECT_EQ(Count("give\t"), 1u) << "a bag bonus comes with it";
    EXPECT_EQ(FlyingBonuses().size(), 1u);

    // Dropping below the best and passing it again is no new announcement.
    gGame.AddScore(-600);
    gGame.AddScore(900);
    EXPECT_EQ(gGame.Score(), 1310);
    EXPECT_EQ(Count("message\tNEW HIGHSCORE"), 1u);
    EXPECT_EQ(Count("give\t"), 1u);

    // A restarted level is a new game.
    Press(VK_F5);
    gGame.AddScore(1001);
    EXPECT_EQ(Count("message\tNEW HIGHSCORE"), 2u);
}

TEST_F(GameRules, NoAnnouncementWithoutABestScoreToBeat)
{
    StartRules(1);
    for (const auto& table : {Table({}), Table({0, 0})}) {
        gGame.SetHighScores(table, false);
        Restart();
        gGame.AddScore(5000);
        EXPECT_EQ(Count("message\tNEW HIGHSCORE"), 0u) << table.size() << " scores";
    }
}

TEST_F(GameRules, EveryTwentyThousandPointsGiveAnExtraTimeBonus)
{
    StartRules();
    struct Step {
        int32_t points;
        size_t extraTimes; // extra-time bonuses given so far
    };
    const Step steps[] = {{19990, 0}, {10, 1}, {19999, 1}, {1, 2}, {-30000, 2}, {30000, 2}, {20000, 3}};
    for (const Step& s : steps) {
        gGame.AddScore(s.points);
        EXPECT_EQ(Count("give\t3"), s.extraTimes) << "at " << gGame.Score();
    }
    // Each is a flying extra-time bonus for the player to shoot.
    EXPECT_EQ(FlyingBonuses(), (std::vector<int32_t>{3, 3, 3}));
}

TEST_F(GameRules, PauseFreezesTheGameClockAndIgnoresTheMouse)
{
    StartRules();
    Frame(1000);
    Show({ENEMY_0});
    const DWORD before = gGame.GameTime(false);
    Press('P');
    ASSERT_TRUE(gGame.IsPaused());
    EXPECT_EQ(Count("message\tGAME PAUSED"), 1u);
    Frame(1500);
    Frame(1500);
    EXPECT_EQ(gGame.GameTime(false), before);

    // A click reaches the weapons, which ignore it: no round fired, nothing hit; nor does a reload begin.
    Shoot(ENEMY_0);
    EXPECT_EQ(gGame.Weapons().Current().rounds, 5);
    EXPECT_EQ(gGame.Score(), 0);
    EXPECT_EQ(Count("shot\t"), 0u);
    gGame.Weapons().SetRounds(0, 2);
    Click(EMPTY_X, EMPTY_Y, pt::Button::Right);
    EXPECT_EQ(gGame.Weapons().TriggerState(), WeaponManager::TRIGGER_IDLE);

    // Resuming puts the cursor in the middle of the window and the clock goes on where it stopped.
    Press(VK_PAUSE);
    ASSERT_FALSE(gGame.IsPaused());
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINT centre = pt::ClientToScreenPoint(gGame.Window(), 400, 300);
    EXPECT_EQ(cursor.x, centre.x);
    EXPECT_EQ(cursor.y, centre.y);
    Frame(16);
    EXPECT_EQ(gGame.GameTime(false), before + 16);
    Shoot(ENEMY_0);
    EXPECT_GT(gGame.Score(), 0);
}

TEST_F(GameRules, PauseIsIgnoredOnceTheLevelHasRunOut)
{
    StartRules();
    Frame(DXGameRenderer::LEVEL_TIME);
    ASSERT_TRUE(gGame.LevelRunOut());
    EXPECT_EQ(Count("message\tTIME OVER"), 1u);
    Press('P');
    EXPECT_FALSE(gGame.IsPaused());
    EXPECT_EQ(Count("message\tGAME PAUSED"), 0u);
}

TEST_F(GameRules, EscapeLeavesOnReleaseAndF12OnPressWithOneQuitMessage)
{
    StartRules();
    pt::KeyDown(VK_ESCAPE);
    pt::RunUntilIdle();
    EXPECT_FALSE(gGame.IsQuit());
    pt::KeyUp(VK_ESCAPE);
    pt::RunUntilIdle();
    EXPECT_TRUE(gGame.IsQuit());
    gGame.DestroyGame();

    StartRules();
    pt::KeyDown(VK_F12);
    bool quit = false;
    pt::RunUntilIdle(100000, &quit);
    EXPECT_TRUE(gGame.IsQuit());
    EXPECT_TRUE(quit);
    pt::KeyUp(VK_F12);
    Press(VK_F12);
    quit = false;
    pt::RunUntilIdle(100000, &quit);
    EXPECT_FALSE(quit) << "a second F12 posts no second quit";
}

TEST_F(GameRules, ARestartedLevelsClockStartsEmpty)
{
    // Points in the right half of the clock's face, which the red sector of the time used covers by half
    // time.
    const auto clock = [] {
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        pt::ReadFrontBuffer(gGame.Device(), pixels, width, height);
        std::vector<uint32_t> points;
        for (const POINT& p : {POINT{58, 61}, POINT{53, 51}, POINT{53, 71}})
            points.push_back(pixels.at(static_cast<size_t>(p.y) * width + static_cast<size_t>(p.x)));
        return points;
    };
    StartRules();
    const std::vector<uint32_t> empty = clock();
    Frame(60000);
    EXPECT_NE(clock(), empty) << "half the time used shows";
    Restart();
    EXPECT_EQ(clock(), empty) << "and a restart begins with none used";
}

TEST_F(GameRules, AHitWorthMoreThanTheScoreCanHoldFillsItUp)
{
    // A level may give a target any score: twice a billion and a half points saturate, they never wrap round
    // to a penalty.
    StartRules();
    gGame.ApplyBonus(5);
    Show({HUGE_ENEMY});
    const int32_t own = Billboard(HUGE_ENEMY).GetScore(gGame.GameTime(true), gGame);
    ASSERT_GT(own, INT32_MAX / 2);
    Shoot(HUGE_ENEMY);
    EXPECT_EQ(Count("hit\t0\t" + std::to_string(INT32_MAX)), 1u);
    EXPECT_EQ(gGame.Score(), INT32_MAX);
}
