// The bonus bag: its spacing rules over many seeds, the same bag for the same seed, and how filling and
// taking use the bag seed and leave the level's generator alone.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/BonusBag.h"
#include "targets/LevelRandom.h"

namespace {

bool IsWeapon(uint32_t kind)
{
    return kind <= 2;
}

// Every spacing rule a dealt bag keeps; an empty string when it keeps them all, else the first broken one.
std::string BrokenRule(const BonusBagKinds& bag)
{
    int sinceWeapon = -1; // kinds since the last weapon, -1 before the first one
    int leading = 0, multiplierRun = 0;
    int lastAt[9];
    std::fill(std::begin(lastAt), std::end(lastAt), -100);
    std::array<int, 3> round{};
    int weapons = 0;
    for (size_t i = 0; i < bag.size(); ++i) {
        const uint32_t kind = bag[i];
        const int at = static_cast<int>(i);
        if (kind > 8) return "kind " + std::to_string(kind);
        if (i > 0 && kind == bag[i - 1] && kind != 5) return "the same kind twice in a row";
        multiplierRun = kind == 5 ? multiplierRun + 1 : 0;
        if (multiplierRun > 2) return "three multipliers in a row";
        if (IsWeapon(kind)) {
            if (sinceWeapon >= 0 && sinceWeapon < 3) return "fewer than three kinds between two weapons";
            sinceWeapon = 0;
            // The weapons come in rounds of three, each weapon once in a round.
            if (round[kind]++ > 0) return "a weapon twice in one round";
            if (++weapons % 3 == 0) round = {};
        } else {
            if (sinceWeapon < 0 && ++leading > 2) return "more than two kinds before the first weapon";
            if (sinceWeapon >= 0 && ++sinceWeapon > 4) return "more than four kinds after a weapon";
        }
        if (kind == 8 && at - lastAt[8] <= 5) return "scene changes closer than six places";
        if ((kind == 3 || kind == 4) && at - lastAt[kind] <= 3) return "extra time or slow down too close";
        lastAt[kind] = at;
    }
    if (!bag.empty() && bag.back() == 3) return "extra time in the last place";
    return "";
}

} // namespace

TEST(BonusBag, BagsOfAHundredKeepEverySpacingRule)
{
    std::array<int, 9> kinds{};
    for (uint32_t seed :
         {0u, 1u, 2u, 3u, 77u, 4711u, 12345u, 54321u, 99998u, 99999u, 2147483647u, 4294967295u}) {
        for (uint32_t s = seed; s < seed + 20; ++s) {
            BonusBagKinds bag;
            uint32_t bagSeed = s;
            FillBonusBag(bag, bagSeed, 100);
            ASSERT_EQ(bag.size(), 100u);
            EXPECT_EQ(BrokenRule(bag), "") << "bag seed " << s;
            for (uint32_t kind : bag)
                ++kinds[kind];
        }
    }
    for (uint32_t kind = 0; kind < 9; ++kind)
        EXPECT_GT(kinds[kind], 0) << "kind " << kind << " is dealt";
}

TEST(BonusBag, KnownStartOfTheBagOfSeedOne)
{
    // Seed 1 draws 16807 (4: slow down), 282475249 (7: bonus score), 1622650073 (5: refused, a weapon is
    // due), 984943658 (2: the third weapon). Seed 0 seeds as 1.
    for (uint32_t seed : {1u, 0u}) {
        BonusBagKinds bag;
        uint32_t bagSeed = seed;
        FillBonusBag(bag, bagSeed, 10);
        EXPECT_EQ(bag, (BonusBagKinds{4, 7, 2, 8, 6, 3, 1, 4, 6, 8})) << "seed " << seed;
    }
}

TEST(BonusBag, TheSameSeedDealsTheSameBagAndTheRunningSequenceGoesOn)
{
    SeedLevelRandom(31337);
    LevelRandom();
    const int32_t state = LevelRandomState();

    BonusBagKinds first, second;
    uint32_t seed1 = 4242, seed2 = 4242;
    FillBonusBag(first, seed1, 100);
    EXPECT_EQ(LevelRandomState(), state);
    FillBonusBag(second, seed2, 100);
    EXPECT_EQ(first, second);
    EXPECT_EQ(seed1, 4243u);

    // The next fill deals from the next seed, onto what is left.
    BonusBagKinds next;
    uint32_t seed3 = 4243;
    FillBonusBag(next, seed3, 100);
    EXPECT_NE(next, first);
    first.resize(60);
    FillBonusBag(first, seed1, 100);
    ASSERT_EQ(first.size(), 100u);
    EXPECT_EQ(BonusBagKinds(first.begin() + 60, first.end()), BonusBagKinds(next.begin(), next.begin() + 40));
    EXPECT_EQ(seed1, 4244u);

    // A full bag stays as it is, yet uses up a seed.
    FillBonusBag(first, seed1, 100);
    EXPECT_EQ(first.size(), 100u);
    EXPECT_EQ(seed1, 4245u);
    EXPECT_EQ(LevelRandomState(), state);
}

TEST(BonusBag, TakingDealsAHundredWhenEmptyAndTakesFromTheEnd)
{
    BonusBagKinds expected;
    uint32_t expectedSeed = 500;
    FillBonusBag(expected, expectedSeed, 100);

    BonusBagKinds bag;
    uint32_t seed = 500;
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_EQ(TakeFromBag(bag, seed), expected[99 - i]);
        EXPECT_EQ(bag.size(), 99 - i);
    }
    EXPECT_EQ(seed, 501u);
    // Empty again: the next bag comes from the next seed.
    BonusBagKinds following;
    uint32_t followingSeed = 501;
    FillBonusBag(following, followingSeed, 100);
    EXPECT_EQ(TakeFromBag(bag, seed), following.back());
    EXPECT_EQ(seed, 502u);
}
