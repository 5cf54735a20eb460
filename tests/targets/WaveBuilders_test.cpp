// The wave builders on small levels read by the game's renderer: which members a wave takes, in which order,
// with which difficulties and start offsets, for known generator values and over many seeds.
#include "WaveTestLevel.h"

#include <algorithm>
#include <map>
#include <set>

#include "targets/LevelRandom.h"
#include "targets/WaveBuilders.h"

using namespace wavetest;

namespace {

// The show durations of a FlapBottom billboard moving over its whole range, by difficulty.
constexpr DWORD SHOW_DURATION[3] = {2500, 3700, 4900};

struct Entry {
    int billboard;
    DWORD start;
    uint32_t difficulty;
    bool operator==(const Entry&) const = default;
};

std::vector<Entry> Entries(const WaveTestLevel& level, const BillboardWave& wave)
{
    std::vector<Entry> out;
    for (const WaveEntry& e : wave.mEntries)
        out.push_back({level.Number(e.billboard), e.startOffset, e.difficulty});
    return out;
}

void PrintTo(const Entry& e, std::ostream* os)
{
    *os << "{" << e.billboard << ", " << e.start << ", " << e.difficulty << "}";
}

RECT Bounds(const BillboardSprite* b)
{
    RECT r{};
    b->GetBoundsRaw(r);
    return r;
}

size_t CountIf(const BillboardWave& wave, bool (*test)(uint32_t))
{
    return static_cast<size_t>(
        std::count_if(wave.mEntries.begin(), wave.mEntries.end(),
                      [test](const WaveEntry& e) { return test(e.billboard->Type()); }));
}

// Every wave keeps its entries sorted by start offset, and its end is the latest start plus show duration.
void ExpectConsistent(const BillboardWave& wave, const std::string& what)
{
    DWORD end = 0;
    for (size_t i = 0; i < wave.mEntries.size(); ++i) {
        const WaveEntry& e = wave.mEntries[i];
        if (i > 0) {
            EXPECT_LE(wave.mEntries[i - 1].startOffset, e.startOffset) << what;
        }
        end = std::max(end, e.startOffset + e.billboard->GetShowDuration(e.difficulty));
    }
    EXPECT_EQ(wave.mEnd, end) << what;
}

} // namespace

TEST(WaveFixture, BillboardsCoverTheirSquareAndShowForTheTableDurations)
{
    WaveTestLevel level({{EnemyNormal, 40, 100}});
    const RECT r = Bounds(level.Billboard(0));
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 40 + PICTURE_SIZE);
    EXPECT_EQ(r.bottom, 100 + PICTURE_SIZE);
    for (uint32_t d = 0; d < 3; ++d)
        EXPECT_EQ(level.Billboard(0)->GetShowDuration(d), SHOW_DURATION[d]);
}

TEST(MakeWave, KnownValuesFromSeedOne)
{
    // Seed 1 draws 16807, 282475249 (the shuffle: swap 0 with 1, 1 with 1), 1622650073 (k = 6), 984943658
    // (the second shuffle of one), 1144108930 (start 1144108930 mod 750 = 430).
    WaveTestLevel level(Row({EnemyNormal, EnemyHard}));
    SeedLevelRandom(1);
    const auto wave = MakeWave(level.Group());
    EXPECT_EQ(Entries(level, *wave), (std::vector<Entry>{{1, 430, 0}}));
    EXPECT_EQ(wave->mEnd, 430 + SHOW_DURATION[0]);
    EXPECT_EQ(LevelRandom(), 470211272) << "five values drawn";

    // A path enemy alone: its difficulty is drawn before its start, 984943658 mod 3 = 2, and it travels
    // 1 + 100 path units at 23 ms each.
    WaveTestLevel path({{EnemyPath, 0, 0}});
    SeedLevelRandom(1);
    const auto travels = MakeWave(path.Group());
    EXPECT_EQ(Entries(path, *travels), (std::vector<Entry>{{0, 430, 2}}));
    EXPECT_EQ(travels->mEnd, 430u + 101 * 23);
}

TEST(MakeWave, EnemiesOnlyGiveOneTargetAnEnemyHardOneWhenThereIs)
{
    WaveTestLevel level(
        Row({EnemyEasy, EnemyNormal, EnemyHard, EnemyPath, EnemyNormal, EnemyEasy, EnemyPath}),
        {{0, 1, 2, 3, 4, 5, 6}, {0, 1, 3, 4, 5, 6}});
    std::set<int> firsts;
    for (int32_t seed = 1; seed <= 60; ++seed) {
        SeedLevelRandom(seed);
        const auto withHard = MakeWave(level.Group(0));
        ASSERT_EQ(withHard->mEntries.size(), 1u) << "seed " << seed;
        EXPECT_EQ(level.Number(withHard->mEntries[0].billboard), 2) << "seed " << seed;
        EXPECT_LT(withHard->mEntries[0].startOffset, 750u);
        EXPECT_EQ(withHard->mEntries[0].difficulty, 0u);

        SeedLevelRandom(seed);
        const auto without = MakeWave(level.Group(1));
        ASSERT_EQ(without->mEntries.size(), 1u) << "seed " << seed;
        const WaveEntry& e = without->mEntries[0];
        firsts.insert(level.Number(e.billboard));
        EXPECT_LT(e.startOffset, 750u);
        // Easy enemies get the longest table, normal ones the middle one, path enemies a random one.
        if (e.billboard->Type() == EnemyEasy) {
            EXPECT_EQ(e.difficulty, 2u);
        }
        if (e.billboard->Type() == EnemyNormal) {
            EXPECT_EQ(e.difficulty, 1u);
        }
        EXPECT_LE(e.difficulty, 2u);
        ExpectConsistent(*without, "seed " + std::to_string(seed));
    }
    EXPECT_EQ(firsts.size(), 6u) << "every member comes first for some seed";
}

TEST(MakeWave, AFriendJoinsOnlyWhenItHidesLittleOfTheTarget)
{
    // The friend to the right of the enemy: more than 29 percent of the square shared keeps it out.
    const struct {
        int friendX;
        bool joins;
    } cases[] = {
        {32, false}, // half the square
        {44, false}, // 20 of 64 columns: 31 percent
        {45, true},  // 19 of 64 columns: 29 percent, not more
        {64, true},  // edges touch
        {300, true},
    };
    for (const auto& c : cases) {
        WaveTestLevel level({{EnemyHard, 0, 100}, {FriendHard, c.friendX, 100}});
        for (int32_t seed : {1, 2, 3, 1000, 99999}) {
            SeedLevelRandom(seed);
            const auto wave = MakeWave(level.Group());
            std::set<int> members;
            for (const WaveEntry& e : wave->mEntries)
                members.insert(level.Number(e.billboard));
            const std::set<int> expected = c.joins ? std::set<int>{0, 1} : std::set<int>{0};
            EXPECT_EQ(members, expected) << "friend at " << c.friendX << ", seed " << seed;
        }
    }
}

TEST(MakeWave, WithoutAnEnemyHardTheFirstMemberAfterShufflingIsTheTarget)
{
    // The friends are gathered around whatever comes first: when the shuffle puts the friend first, the
    // wave is the friend alone, since the enemy is no friend to gather.
    WaveTestLevel level({{EnemyNormal, 0, 100}, {FriendHard, 300, 100}});
    std::set<std::set<int>> outcomes;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        SeedLevelRandom(seed);
        const auto wave = MakeWave(level.Group());
        std::set<int> members;
        for (const WaveEntry& e : wave->mEntries)
            members.insert(level.Number(e.billboard));
        outcomes.insert(members);
    }
    EXPECT_EQ(outcomes, (std::set<std::set<int>>{{0, 1}, {1}}));
}

TEST(MakeWave, FriendsAroundTheTargetStayClearOfEachOtherUpToKMinusOne)
{
    // An EnemyHard target, ten friends in a row clear of each other, a second row of friends that each
    // overlap one of the first row by half, and enemies that never join.
    std::vector<Placed> placed{{EnemyHard, 0, 0}};
    for (int i = 0; i < 10; ++i)
        placed.push_back({i % 2 ? FriendPath : FriendHard, 100 + 100 * i, 0});
    for (int i = 0; i < 10; ++i)
        placed.push_back({FriendHard, 132 + 100 * i, 10});
    for (int i = 0; i < 4; ++i)
        placed.push_back({EnemyNormal, 100 * i, 300});
    WaveTestLevel level(placed);
    std::set<size_t> sizes;
    for (int32_t seed = 1; seed <= 80; ++seed) {
        SeedLevelRandom(seed);
        const auto wave = MakeWave(level.Group());
        const std::string what = "seed " + std::to_string(seed);
        sizes.insert(wave->mEntries.size());
        EXPECT_EQ(CountIf(*wave, IsEnemy), 1u) << what;
        EXPECT_TRUE(std::any_of(wave->mEntries.begin(), wave->mEntries.end(), [&](const WaveEntry& e) {
            return level.Number(e.billboard) == 0;
        })) << what;
        for (const WaveEntry& a : wave->mEntries)
            for (const WaveEntry& b : wave->mEntries) {
                if (&a == &b) continue;
                const RECT ra = Bounds(a.billboard), rb = Bounds(b.billboard);
                const LONG shared =
                    std::max<LONG>(0, std::min(ra.right, rb.right) - std::max(ra.left, rb.left)) *
                    std::max<LONG>(0, std::min(ra.bottom, rb.bottom) - std::max(ra.top, rb.top));
                EXPECT_LE(shared * 100 / (PICTURE_SIZE * PICTURE_SIZE), 29) << what;
            }
        for (const WaveEntry& e : wave->mEntries) {
            EXPECT_LT(e.startOffset, 750u) << what;
            if (e.billboard->Type() != FriendPath) {
                EXPECT_EQ(e.difficulty, 0u) << what;
            }
        }
        ExpectConsistent(*wave, what);
    }
    // With more than enough friends that fit, the wave is k = 5 to 8 targets, each k for some seed.
    EXPECT_EQ(sizes, (std::set<size_t>{5, 6, 7, 8}));
}

TEST(MakeWave, TheSameSeedGivesTheSameWave)
{
    std::vector<Placed> placed = Row({EnemyNormal, FriendHard, EnemyEasy, FriendPath, EnemyPath, FriendHard,
                                      EnemyHard, FriendHard, EnemyNormal, FriendPath});
    WaveTestLevel level(placed);
    std::set<std::vector<int>> distinct;
    for (int32_t seed : {1, 17, 4242, 99999}) {
        SeedLevelRandom(seed);
        const auto first = MakeWave(level.Group());
        SeedLevelRandom(seed);
        const auto second = MakeWave(level.Group());
        EXPECT_EQ(Entries(level, *first), Entries(level, *second)) << "seed " << seed;
        EXPECT_EQ(first->mEnd, second->mEnd);
        std::vector<int> order;
        for (const Entry& e : Entries(level, *first))
            order.push_back(static_cast<int>(e.start) * 100 + e.billboard);
        distinct.insert(order);
    }
    EXPECT_GT(distinct.size(), 1u) << "different seeds, different waves";
}

TEST(MakeWave, OddGroupsGiveSafeWaves)
{
    // An empty group, a group of one, a group of friends only (the first friend is the target) and a group
    // whose file lists one member twice.
    WaveTestLevel level(
        {{FriendHard, 0, 0}, {FriendHard, 10, 0}, {FriendPath, 300, 0}, {EnemyNormal, 500, 0}},
        {{}, {3}, {0, 1, 2}, {2, 2}});
    for (int32_t seed = 1; seed <= 20; ++seed) {
        SeedLevelRandom(seed);
        EXPECT_TRUE(MakeWave(level.Group(0))->mEntries.empty());
        EXPECT_EQ(MakeWave(level.Group(0))->mEnd, 0u);

        const auto one = MakeWave(level.Group(1));
        ASSERT_EQ(one->mEntries.size(), 1u);
        EXPECT_EQ(level.Number(one->mEntries[0].billboard), 3);
        EXPECT_EQ(one->mEntries[0].difficulty, 1u);

        // Friends 0 and 1 overlap almost whole: never both.
        const auto friends = MakeWave(level.Group(2));
        std::set<int> members;
        for (const WaveEntry& e : friends->mEntries)
            members.insert(level.Number(e.billboard));
        EXPECT_TRUE(members.size() == 2 && members.count(2) == 1) << "seed " << seed;

        ASSERT_EQ(MakeWave(level.Group(3))->mEntries.size(), 1u);
    }
}

TEST(MakeModeWave, GroupsWithNothingToExchangeKeepTheirMembers)
{
    // Friends only: no enemy in the reserve to take a friend's place, and in HitEmHard no target without a
    // path for the path friends; the wave keeps what there is.
    WaveTestLevel level(Row({FriendHard, FriendPath, FriendHard, FriendPath, FriendHard, FriendPath,
                             FriendHard, FriendHard, FriendPath}));
    for (uint32_t mode : {ModeHitEmAll, ModeHitEmHard, ModeNormal}) {
        for (int32_t seed = 1; seed <= 20; ++seed) {
            SeedLevelRandom(seed);
            const auto wave = MakeModeWave(level.Group(), mode);
            EXPECT_EQ(CountIf(*wave, IsFriend), wave->mEntries.size());
            if (mode != ModeNormal) {
                EXPECT_EQ(wave->mEntries.size(), 9u);
            }
            ExpectConsistent(*wave, "mode " + std::to_string(mode));
        }
    }
}

TEST(MakeSingleWave, TheFirstMemberStartsInTheLastTwoThirdsOfTheWindow)
{
    WaveTestLevel level(Row({EnemyEasy, EnemyNormal, FriendHard}), {{1, 0, 2}, {}});
    // Seed 1 draws 16807 first.
    const struct {
        DWORD window;
        DWORD start;
    } known[] = {{60000, 16807 % 40000 + 20000}, {3, 16807 % 2 + 1}, {2, 16807 % 2}, {1, 0}, {0, 0}};
    for (const auto& c : known) {
        SeedLevelRandom(1);
        const auto wave = MakeSingleWave(level.Group(), c.window);
        EXPECT_EQ(Entries(level, *wave), (std::vector<Entry>{{1, c.start, 2}})) << "window " << c.window;
        EXPECT_EQ(wave->mEnd, 0u);
    }
    for (int32_t seed = 1; seed <= 50; ++seed) {
        SeedLevelRandom(seed);
        const DWORD start = MakeSingleWave(level.Group(), 88500)->mEntries.at(0).startOffset;
        EXPECT_GE(start, 29500u);
        EXPECT_LT(start, 88500u);
    }
    EXPECT_TRUE(MakeSingleWave(level.Group(1), 60000)->mEntries.empty());
}

TEST(MakeAllWave, EveryMemberAtOnceTheLastFirst)
{
    WaveTestLevel level(Row({EnemyEasy, FriendPath, EnemyPath, FriendHard}), {{2, 0, 3, 1}, {}});
    SeedLevelRandom(5);
    const auto wave = MakeAllWave(level.Group());
    EXPECT_EQ(Entries(level, *wave), (std::vector<Entry>{{1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(wave->mEnd, 0u);
    EXPECT_EQ(LevelRandomState(), 5) << "nothing drawn";
    EXPECT_TRUE(MakeAllWave(level.Group(1))->mEntries.empty());
}

TEST(MakeModeWave, KnownValuesForTwoEnemies)
{
    // Seed 1: the shuffle swaps 0 with 1 and 1 with 1 ([easy, normal]), the shuffle of the wave swaps 0
    // with 1 and 1 with 0 (back to [easy, normal]), 1144108930 is the spread's draw (two enemies: D = 15).
    // The normal enemy is added first, at 0, raising the end to 3700; the easy one starts at
    // 470211272 mod (3700 / 15) = 230.
    WaveTestLevel level(Row({EnemyNormal, EnemyEasy}));
    for (uint32_t mode : {ModeHitEmAll, ModeNormal}) {
        SeedLevelRandom(1);
        const auto wave = MakeModeWave(level.Group(), mode);
        EXPECT_EQ(Entries(level, *wave), (std::vector<Entry>{{0, 0, 1}, {1, 230, 2}})) << "mode " << mode;
        EXPECT_EQ(wave->mEnd, 230 + SHOW_DURATION[2]);
        EXPECT_EQ(LevelRandom(), 101027544) << "six values drawn";
    }
}

TEST(MakeModeWave, SizesByModeAndGroupSize)
{
    const struct {
        uint32_t mode;
        size_t members;
        std::set<size_t> sizes;
    } cases[] = {
        {ModeNormal, 0, {0}},          {ModeNormal, 1, {1}},          {ModeNormal, 3, {3}},
        {ModeNormal, 4, {3, 2, 1}},    {ModeNormal, 8, {6, 4, 2}},    {ModeNormal, 19, {14, 9, 4}},
        {ModeNormal, 20, {5, 10, 15}}, {ModeNormal, 45, {5, 10, 15}}, {ModeHitEmAll, 0, {0}},
        {ModeHitEmAll, 8, {8}},        {ModeHitEmAll, 25, {20}},      {ModeHitEmHard, 20, {20}},
        {ModeArmageddon, 3, {3}},
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> types;
        for (size_t i = 0; i < c.members; ++i)
            types.push_back(i % 3 == 2 ? FriendHard : EnemyNormal);
        WaveTestLevel level(Row(types));
        std::set<size_t> sizes;
        for (int32_t seed = 1; seed <= 40; ++seed) {
            SeedLevelRandom(seed);
            const auto wave = MakeModeWave(level.Group(), c.mode);
            sizes.insert(wave->mEntries.size());
            std::set<const BillboardSprite*> distinct;
            for (const WaveEntry& e : wave->mEntries)
                distinct.insert(e.billboard);
            EXPECT_EQ(distinct.size(), wave->mEntries.size()) << "no member twice";
            ExpectConsistent(*wave, "mode " + std::to_string(c.mode));
        }
        EXPECT_EQ(sizes, c.sizes) << "mode " << c.mode << ", " << c.members << " members";
    }
}

TEST(MakeModeWave, NormalWavesOfFourOrFiveAreAboutHalfEnemies)
{
    // Twenty members, most of them enemies: a wave of 5 holds exactly 3 enemies, larger ones at most a
    // quarter friends.
    std::vector<uint32_t> types(20, EnemyNormal);
    for (size_t i : {3u, 9u, 14u, 18u})
        types[i] = FriendHard;
    WaveTestLevel level(Row(types));
    std::map<size_t, int> seen;
    for (int32_t seed = 1; seed <= 60; ++seed) {
        SeedLevelRandom(seed);
        const auto wave = MakeModeWave(level.Group(), ModeNormal);
        const size_t c = wave->mEntries.size();
        ++seen[c];
        if (c == 5) {
            EXPECT_EQ(CountIf(*wave, IsEnemy), 3u) << "seed " << seed;
        } else {
            EXPECT_LE(CountIf(*wave, IsFriend), c / 4) << "seed " << seed;
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(MakeModeWave, FriendsAreLimitedToAQuarterAndHitEmHardTakesNoPathTargets)
{
    std::vector<uint32_t> types;
    for (int i = 0; i < 16; ++i)
        types.push_back(EnemyNormal);
    for (int i = 0; i < 6; ++i)
        types.push_back(EnemyPath);
    for (int i = 0; i < 4; ++i)
        types.push_back(FriendPath);
    for (int i = 0; i < 6; ++i)
        types.push_back(FriendHard);
    WaveTestLevel level(Row(types));
    bool pathInHitEmAll = false;
    for (int32_t seed = 1; seed <= 40; ++seed) {
        const std::string what = "seed " + std::to_string(seed);
        SeedLevelRandom(seed);
        const auto all = MakeModeWave(level.Group(), ModeHitEmAll);
        ASSERT_EQ(all->mEntries.size(), 20u);
        EXPECT_LE(CountIf(*all, IsFriend), 5u) << what;
        pathInHitEmAll = pathInHitEmAll || CountIf(*all, IsPathType) > 0;

        SeedLevelRandom(seed);
        const auto hard = MakeModeWave(level.Group(), ModeHitEmHard);
        ASSERT_EQ(hard->mEntries.size(), 20u);
        EXPECT_EQ(CountIf(*hard, IsPathType), 0u) << what;
        EXPECT_LE(CountIf(*hard, IsFriend), 5u) << what;
        for (const WaveEntry& e : hard->mEntries)
            EXPECT_EQ(e.difficulty, IsEnemy(e.billboard->Type()) ? 1u : 0u) << what;
    }
    EXPECT_TRUE(pathInHitEmAll);
}

TEST(MakeModeWave, StartsSpreadOverTheGrowingEnd)
{
    // Path targets start at once while the wave is short; the rest start before the end so far divided by
    // 4, 6, 10 or 15.
    WaveTestLevel level(Row({EnemyNormal, EnemyEasy, FriendHard, EnemyPath, FriendPath, EnemyNormal,
                             EnemyEasy, EnemyNormal, EnemyNormal, EnemyEasy}));
    for (int32_t seed = 1; seed <= 40; ++seed) {
        SeedLevelRandom(seed);
        const auto wave = MakeModeWave(level.Group(), ModeHitEmAll);
        const auto& entries = wave->mEntries;
        ASSERT_EQ(entries.size(), 10u);
        EXPECT_EQ(entries.front().startOffset, 0u) << "the first entry added starts at once";
        for (const WaveEntry& e : entries) {
            if (IsPathType(e.billboard->Type())) {
                EXPECT_LT(e.startOffset, 1000u);
            } else {
                EXPECT_LT(e.startOffset, wave->mEnd / 4);
            }
        }
        ExpectConsistent(*wave, "seed " + std::to_string(seed));
    }
}
