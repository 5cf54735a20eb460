// The weapons in play: reloading round by round at each difficulty, the right button's reload, the
// combinations that hits in quick succession make, the spread weapon's pellets, and shots at the screen's
// edge.
#include "GamePlay.h"

using namespace playtest;

namespace {

using Weapons = GamePlay;

const WeaponManager& Manager()
{
    return gGame.Weapons();
}

int32_t Rounds()
{
    return gGame.Weapons().Current().rounds;
}

} // namespace

TEST_F(Weapons, AnEmptyMagazineReloadsRoundByRoundAtTheDifficultysPace)
{
    // The standard weapon's 175 ms a round, scaled by the difficulty's time factor and truncated (the factors
    // lie a little below 1.4, 1.15, 0.9 and 0.7); the first round comes after the reload delay of 150 ms, one
    // round's time and 450 ms more for the empty magazine.
    const DWORD perRound[4] = {244, 201, 157, 122};
    for (int difficulty = 0; difficulty < 4; ++difficulty) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        StartRules(difficulty);
        EXPECT_EQ(Manager().RoundTime(0), perRound[difficulty]);
        for (int shot = 0; shot < 5; ++shot)
            Click(EMPTY_X, EMPTY_Y);
        EXPECT_EQ(Rounds(), 0);
        EXPECT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_RELOADING);
        Click(EMPTY_X, EMPTY_Y);
        EXPECT_EQ(Count("shot\t"), 5u) << "an empty magazine fires nothing";

        const DWORD first = 150 + perRound[difficulty] + 450;
        Frame(first - 1);
        EXPECT_EQ(Rounds(), 0);
        Frame(1);
        EXPECT_EQ(Rounds(), 1);
        Frame(3 * perRound[difficulty]);
        EXPECT_EQ(Rounds(), 4);
        Frame(perRound[difficulty] - 1);
        EXPECT_EQ(Rounds(), 4);
        EXPECT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_RELOADING);
        Frame(1);
        EXPECT_EQ(Rounds(), 5);
        EXPECT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_IDLE);
        gGame.DestroyGame();
        events.clear();
    }
}

TEST_F(Weapons, TheRightButtonReloadsOnlyWhatIsMissingAndNeverStartsAgain)
{
    StartRules(1);
    Click(EMPTY_X, EMPTY_Y, pt::Button::Right);
    EXPECT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_IDLE) << "a full magazine needs no reload";
    EXPECT_EQ(Count("reload\t"), 0u);

    // Three rounds left: the fourth comes after the delay and one round's time, counted on from the three.
    Click(EMPTY_X, EMPTY_Y);
    Click(EMPTY_X, EMPTY_Y);
    Click(EMPTY_X, EMPTY_Y, pt::Button::Right);
    ASSERT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_RELOADING);
    Frame(100);
    Click(EMPTY_X, EMPTY_Y, pt::Button::Right);
    EXPECT_EQ(Count("reload\t"), 1u) << "a second press does not push the running reload back";
    const DWORD perRound = Manager().RoundTime(0);
    Frame(150 + perRound - 100 - 1);
    EXPECT_EQ(Rounds(), 3);
    Frame(1);
    EXPECT_EQ(Rounds(), 4);
    Frame(perRound);
    EXPECT_EQ(Rounds(), 5);
    EXPECT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_IDLE);

    // A shot during a reload ends it with the rounds it has.
    Click(EMPTY_X, EMPTY_Y);
    Click(EMPTY_X, EMPTY_Y, pt::Button::Right);
    Click(EMPTY_X, EMPTY_Y);
    EXPECT_EQ(Manager().TriggerState(), WeaponManager::TRIGGER_IDLE);
    Frame(2000);
    EXPECT_EQ(Rounds(), 3);
}

TEST_F(Weapons, EnemyHitsInQuickSuccessionMakeACombination)
{
    // Shots one gap apart: E hits an enemy, M misses, F hits a friend.
    struct Case {
        const char* shots;
        DWORD gap;
        size_t combinations;
    };
    const Case cases[] = {
        {"EEEE", 400, 1},                     // the first and the fourth 1200 ms apart
        {"EEEE", 499, 1},                     // 1497 ms
        {"EEEE", 500, 0},                     // 1500 ms is not less than 1.5 s
        {"EEEE", 900, 0},  {"EEMEE", 300, 1}, // a miss ends the count but the times of the last hits remain
        {"EEFEE", 300, 0},                    // a friend hit forgets them
    };
    StartRules(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shots) + " " + std::to_string(c.gap) + " ms apart");
        Restart();
        events.clear();
        Show({ENEMY_0, ENEMY_1, ENEMY_2, ENEMY_3, FRIEND});
        size_t enemy = ENEMY_0;
        for (const char* s = c.shots; *s; ++s) {
            if (s != c.shots) Frame(c.gap);
            if (*s == 'E') Shoot(enemy++);
            if (*s == 'F') Shoot(FRIEND);
            if (*s == 'M') Click(EMPTY_X, EMPTY_Y);
        }
        EXPECT_EQ(gGame.Stats().enemiesHit, 4u);
        EXPECT_EQ(Combinations(), c.combinations);
        EXPECT_EQ(Count("give\t"), c.combinations) << "each combination gives a bag bonus";
    }
}

TEST_F(Weapons, EightEnemyHitsInARowMakeACombinationHoweverSlow)
{
    StartRules(1);
    const size_t enemies[8] = {ENEMY_0, ENEMY_1, ENEMY_2, ENEMY_3, ENEMY_4, ENEMY_5, CLUSTER_0, CLUSTER_3};
    for (size_t n = 0; n < 8; ++n) {
        if (n > 0) Frame(1000); // time for a round to come back after the fifth shot
        Show({enemies[n]});
        Shoot(enemies[n]);
        EXPECT_EQ(Combinations(), n == 7 ? 1u : 0u) << "after hit " << n + 1;
    }
    EXPECT_EQ(gGame.Stats().enemiesHit, 8u);
    EXPECT_EQ(Manager().CombinationCount(), 0);
}

TEST_F(Weapons, TheSpreadWeaponHitsEveryEnemyInItsAreaAndFourMakeACombinationAtOnce)
{
    StartRules(1);
    gGame.ApplyBonus(1);
    ASSERT_EQ(Manager().CurrentSlot(), 2);
    Show({CLUSTER_0, CLUSTER_1, CLUSTER_2, CLUSTER_3, ENEMY_0});
    Click(CLUSTER_X, CLUSTER_Y);
    EXPECT_EQ(gGame.Stats().enemiesHit, 4u) << "the enemy outside the spread is not hit";
    EXPECT_TRUE(Billboard(ENEMY_0).IsShown());
    EXPECT_EQ(Combinations(), 1u);
    EXPECT_EQ(Manager().CombinationCount(), 0);

    // Two enemies in the area count one towards a combination.
    Frame(1000);
    Show({CLUSTER_1, CLUSTER_2});
    Click(CLUSTER_X, CLUSTER_Y);
    EXPECT_EQ(gGame.Stats().enemiesHit, 6u);
    EXPECT_EQ(Combinations(), 1u);
    EXPECT_EQ(Manager().CombinationCount(), 1);
}

TEST_F(Weapons, AShotAtTheScreensEdgeHitsOnlyInsideIt)
{
    // The edge enemy covers x 780 to 811; the screen ends at 799.
    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {{800, 300, false}, {799, 300, true}, {-1, 300, false}, {790, 600, false}};
    StartRules(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Restart();
        events.clear();
        Show({EDGE_ENEMY});
        Post(WM_LBUTTONDOWN, c.x, c.y);
        Post(WM_LBUTTONUP, c.x, c.y);
        EXPECT_EQ(Rounds(), 4) << "the round is fired";
        EXPECT_EQ(gGame.Stats().enemiesHit, c.hit ? 1u : 0u);
        EXPECT_EQ(Count("shot\t"), c.hit ? 1u : 0u);
        Frame();
        EXPECT_EQ(Billboard(EDGE_ENEMY).IsShown(), !c.hit);
    }
}

TEST_F(Weapons, ATargetHitAtTheVeryStartOfTheClockIsHitOnce)
{
    // A flap hit while it comes out turns back from where it is; in the first moments of the level's clock
    // its leaving starts at time 0.
    StartRules(1);
    Show({FLAP_ENEMY});
    Frame(100);
    ASSERT_LT(gGame.GameTime(true), 300u);
    const POINT at = AimAt(Billboard(FLAP_ENEMY));
    Click(at.x, at.y);
    ASSERT_EQ(gGame.Stats().enemiesHit, 1u);
    const int32_t score = gGame.Score();
    int32_t points = 0;
    EXPECT_FALSE(Billboard(FLAP_ENEMY).OnHit(gGame, points));
    Click(at.x, at.y);
    EXPECT_EQ(gGame.Stats().enemiesHit, 1u);
    EXPECT_EQ(gGame.Score(), score);
    Run(1000, 250);
    EXPECT_FALSE(Billboard(FLAP_ENEMY).IsShown()) << "it has left";
}
