// The level's generator: known values of the minimal standard sequence, the seeding rules, and saving.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "targets/LevelRandom.h"

TEST(LevelRandom, SeedsGiveTheMinimalStandardSequence)
{
    const struct {
        int32_t seed;
        int32_t first[3];
    } cases[] = {
        {1, {16807, 282475249, 1622650073}},
        {0, {16807, 282475249, 1622650073}},  // 0 would repeat itself: it stores 1
        {-1, {16807, 282475249, 1622650073}}, // a negative seed stores its negation
        {42, {705894, 1126542223, 1579310009}},
        {-42, {705894, 1126542223, 1579310009}},
        {123456789, {469049721, 2053676357, 1781357515}},
        {2147483646, {2147466840, 1865008398, 524833574}},
        // The modulus itself would draw 2147483647 forever: it seeds as 1, from either sign.
        {2147483647, {16807, 282475249, 1622650073}},
        {-2147483647, {16807, 282475249, 1622650073}},
        // The one seed whose negation does not fit keeps its bits, and still draws within 1 to 2^31 - 2.
        {INT32_MIN, {2147466840, 1865008398, 524833574}},
    };
    for (const auto& c : cases) {
        SeedLevelRandom(c.seed);
        for (int32_t expected : c.first)
            EXPECT_EQ(LevelRandom(), expected) << "seed " << c.seed;
    }
}

TEST(LevelRandom, TheTenThousandthValueFromOneIsTheKnownCheck)
{
    SeedLevelRandom(1);
    int32_t value = 0;
    for (int i = 0; i < 10000; ++i)
        value = LevelRandom();
    EXPECT_EQ(value, 1043618065);
}

TEST(LevelRandom, TheSaverPutsTheRunningSequenceBack)
{
    SeedLevelRandom(7);
    LevelRandom();
    const int32_t state = LevelRandomState();
    const int32_t next = LevelRandom();
    SetLevelRandomState(state);
    {
        LevelRandomSaver saved;
        SeedLevelRandom(99);
        LevelRandom();
    }
    EXPECT_EQ(LevelRandomState(), state);
    EXPECT_EQ(LevelRandom(), next);
}
