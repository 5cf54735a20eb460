// What the bonuses do in a game: extra time up to the level's full time, multipliers that add up and expire
// together, dynamite, the bonus weapons' time, bonus score, slow motion, and a flying bonus shot by the
// player.
#include "GamePlay.h"

using namespace playtest;

namespace {

using BonusEffects = GamePlay;

} // namespace

TEST_F(BonusEffects, ExtraTimeAddsUpToTheFullLevelTime)
{
    struct Case {
        int difficulty;
        DWORD elapsed;   // of the 120 s
        DWORD remaining; // afterwards
    };
    const Case cases[] = {
        {0, 115000, 21000}, // 5 s left: (0 + 8) x 2 s more
        {0, 16, 120000},    // the first frame: 16 ms, all that is missing, come back
        {3, 115000, 27000}, // (3 + 8) x 2 s
        {1, 10000, 120000}, // 18 s would leave more than the level's time: exactly its 120 s remain
    };
    int difficulty = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + " after " + std::to_string(c.elapsed));
        if (c.difficulty != difficulty) {
            gGame.DestroyGame();
            StartRules(difficulty = c.difficulty);
        } else {
            Restart();
        }
        events.clear();
        FrameAt(c.elapsed);
        ASSERT_EQ(gGame.GameTime(false), c.elapsed);
        gGame.ApplyBonus(3);
        EXPECT_EQ(gGame.TimeLimit() - gGame.GameTime(false), c.remaining);
        EXPECT_EQ(Count("message\tEXTRA TIME"), 1u);
    }
}

TEST_F(BonusEffects, TwoMultipliersMakeThreeTimesTheScoreAndExpireTogether)
{
    StartRules(1);
    gGame.ApplyBonus(5);
    EXPECT_EQ(gGame.Multiplier(), 20u);
    Frame(5000);
    gGame.ApplyBonus(5);
    const DWORD second = gGame.GameTime(false);
    EXPECT_EQ(gGame.Multiplier(), 30u);

    Show({ENEMY_0});
    const int32_t own = Billboard(ENEMY_0).GetScore(gGame.GameTime(true), gGame);
    Shoot(ENEMY_0);
    EXPECT_EQ(gGame.Score(), 3 * own);
    EXPECT_EQ(Count("hit\t0\t" + std::to_string(3 * own)), 1u);

    // The first multiplier's 15 s are over, yet all of it lasts until the second one's end.
    FrameAt(second + 15000 - 1);
    EXPECT_EQ(gGame.Multiplier(), 30u);
    Frame(1);
    EXPECT_EQ(gGame.Multiplier(), 10u);
}

TEST_F(BonusEffects, DynamiteHitsEveryEnemyAndFriendOnScreenAndTheFriendCostsItsPenalty)
{
    StartRules(1);
    gGame.AddScore(5000);
    Show({FRIEND, ENEMY_0, ENEMY_1, FAR_ENEMY, GAG, CARRIER});
    gGame.ApplyBonus(6);
    EXPECT_EQ(Count("message\tDYNAMITE"), 1u);
    EXPECT_EQ(Count("hit\t4\t-300\tdynamite"), 1u);
    EXPECT_EQ(Count("hit\t0\t"), 2u);
    int32_t points = 0;
    for (const std::string& line : events)
        if (line.find("\thit\t0\t") != std::string::npos)
            points += std::stoi(line.substr(line.find("\thit\t0\t") + 7));
    EXPECT_GT(points, 0);
    EXPECT_EQ(gGame.Score(), 5000 + points - FRIEND_SCORE);
    EXPECT_EQ(gGame.Stats().enemiesHit, 2u);
    EXPECT_EQ(gGame.Stats().friendsHit, 0u) << "a friend blown up was not the player's shot";
    Frame();
    for (size_t untouched : {FAR_ENEMY, GAG, CARRIER})
        EXPECT_TRUE(Billboard(untouched).IsShown()) << untouched;

    // The screen shakes for a second.
    Frame(100);
    bool shaken = gGame.ViewOffsetX() != 0;
    for (int i = 0; i < 10 && !shaken; ++i) {
        Frame(50);
        shaken = gGame.ViewOffsetX() != 0;
    }
    EXPECT_TRUE(shaken);
    Frame(1000);
    EXPECT_EQ(gGame.ViewOffsetX(), 0.0f);
}

TEST_F(BonusEffects, BonusWeaponsLastTheirTimeAndAnotherOneRefillsAndExtendsIt)
{
    // 20 s stretched by the difficulty's factor, truncated.
    const DWORD durations[4] = {27999, 22999, 17999, 13999};
    for (int difficulty = 0; difficulty < 4; ++difficulty) {
        SCOPED_TRACE("difficulty " + std::to_string(difficulty));
        StartRules(difficulty);
        gGame.ApplyBonus(0);
        EXPECT_EQ(Count("message\tCOLT"), 1u);
        ASSERT_EQ(gGame.Weapons().CurrentSlot(), 1);
        EXPECT_EQ(gGame.Weapons().BonusExpiry(), gGame.GameTime(false) + durations[difficulty]);
        for (int shot = 0; shot < 3; ++shot)
            Click(EMPTY_X, EMPTY_Y);
        EXPECT_EQ(gGame.Weapons().Current().rounds, 4);

        Frame(5000);
        gGame.ApplyBonus(0);
        const DWORD expiry = gGame.GameTime(false) + durations[difficulty];
        EXPECT_EQ(gGame.Weapons().BonusExpiry(), expiry);
        EXPECT_EQ(gGame.Weapons().Current().rounds, 7);
        FrameAt(expiry);
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), 1);
        Frame(1);
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), 0);
        EXPECT_EQ(gGame.Weapons().Current().rounds, 5);
        gGame.DestroyGame();
        events.clear();
    }
}

TEST_F(BonusEffects, EachBonusWeaponTakesItsSlotWithTheScenariosMessage)
{
    StartRules(1);
    const char* messages[3] = {"COLT", "SHOTGUN", "GATLING"};
    for (uint32_t kind = 0; kind < 3; ++kind) {
        gGame.ApplyBonus(kind);
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), static_cast<int>(kind) + 1);
        EXPECT_EQ(gGame.Weapons().Current().rounds, gGame.Weapons().Current().capacity);
        EXPECT_EQ(Count(std::string("message\t") + messages[kind]), 1u);
    }
}

TEST_F(BonusEffects, BonusScoreIsNotMultiplied)
{
    StartRules(1);
    gGame.ApplyBonus(5);
    gGame.ApplyBonus(7);
    EXPECT_EQ(gGame.Score(), 2500);
    EXPECT_EQ(Count("message\tBONUS SCORE"), 1u);
}

TEST_F(BonusEffects, SlowMotionRunsTheGameAtAThirdOfItsPaceBetweenItsRamps)
{
    StartRules(1);
    Frame(1000);
    gGame.ApplyBonus(4);
    EXPECT_EQ(Count("message\tSLOW DOWN"), 1u);
    const DWORD step = kSanitized ? 250 : 100;
    Run(2500, step); // through the first second's ramp
    const DWORD before = gGame.GameTime(false);
    Run(2000, step);
    const DWORD slowed = gGame.GameTime(false) - before;
    EXPECT_NEAR(static_cast<double>(slowed), 2000 * 0.35, 1.0);
    // Seven seconds of game time later the game runs at its pace again.
    Run(20000, 1000);
    const DWORD after = gGame.GameTime(false);
    Run(1000, 500);
    EXPECT_EQ(gGame.GameTime(false) - after, 1000u);
}

TEST_F(BonusEffects, AFlyingBonusShotByThePlayerTakesEffect)
{
    StartRules(1);
    gGame.GiveBonus(7);
    ASSERT_EQ(FlyingBonuses(), (std::vector<int32_t>{7}));
    Run(500, 100);
    BillboardSprite* flying = nullptr;
    for (const auto& [depth, target] : gGame.Targets())
        if (target->Type() == BonusFlying) flying = target;
    ASSERT_NE(flying, nullptr);
    const POINT at = AimAt(*flying);
    Click(at.x, at.y);
    EXPECT_EQ(Count("bonus\t7"), 1u);
    EXPECT_EQ(gGame.Score(), 2500);
    Run(1000, 250);
    EXPECT_TRUE(FlyingBonuses().empty()) << "a hit bonus fades away";
}

TEST_F(BonusEffects, DynamiteShakesTheScreenInALaterGameToo)
{
    // Each game's frame clock starts again from 0: the shake of a later game does not wait for the times of
    // an earlier one.
    const auto shakes = [this] {
        gGame.ApplyBonus(6);
        for (int step = 0; step < 10; ++step) {
            Frame(50);
            if (gGame.ViewOffsetX() != 0) return true;
        }
        return false;
    };
    StartRules(1);
    Frame(100000);
    EXPECT_TRUE(shakes());
    gGame.DestroyGame();
    StartRules(1);
    EXPECT_TRUE(shakes());
}
