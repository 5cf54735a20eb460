#include "targets/WaveBuilders.h"

#include <algorithm>
#include <cstdint>
#include <functional>

#include "targets/BillboardSprite.h"
#include "targets/LevelRandom.h"
#include "targets/TargetKinds.h"

namespace {

using Billboards = std::vector<BillboardSprite*>;

constexpr uint32_t MIN_FRIEND_SCAN = 5; // the first target and up to k - 1 friends, k from 5 to 8
constexpr uint32_t FRIEND_SCAN_CHOICES = 4;
constexpr int64_t MAX_OVERLAP_PERCENT = 29;
constexpr DWORD WAVE_START_SPREAD = 750;
constexpr DWORD PATH_START_SPREAD = 1000;
constexpr size_t MAX_MODE_WAVE = 20;
constexpr size_t MAX_NORMAL_GROUP = 40;
constexpr size_t SMALL_NORMAL_GROUP = 3;
constexpr size_t LARGE_NORMAL_GROUP = 20;
constexpr float NORMAL_SHARE[3] = {0.75f, 0.5f, 0.25f};
constexpr size_t NORMAL_LARGE_SIZE[3] = {5, 10, 15};

// The next value of the level's generator modulo m (m > 0).
uint32_t RandomBelow(uint32_t m)
{
    return static_cast<uint32_t>(LevelRandom()) % m;
}

// Swaps each entry with one at a random place of the list.
void Shuffle(Billboards& list)
{
    const auto n = static_cast<uint32_t>(list.size());
    for (uint32_t i = 0; i < n; ++i)
        std::swap(list[i], list[RandomBelow(n)]);
}

// The duration table of a showing: the easy enemies stay longest, path targets travel at a random speed.
uint32_t DifficultyOf(const BillboardSprite& billboard)
{
    switch (billboard.Type()) {
    case EnemyEasy:
        return 2;
    case EnemyNormal:
        return 1;
    case EnemyPath:
    case FriendPath:
    case BonusPath:
        return RandomBelow(3);
    default:
        return 0;
    }
}

int64_t Area(const RECT& r)
{
    return std::max<int64_t>(0, int64_t{r.right} - r.left) * std::max<int64_t>(0, int64_t{r.bottom} - r.top);
}

// Whether two rectangles share more than 29 percent of the smaller one. A rectangle without area overlaps
// nothing.
bool OverlapsMuch(const RECT& a, const RECT& b)
{
    const int64_t smaller = std::min(Area(a), Area(b));
    if (smaller <= 0) return false;
    const RECT both{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
    return Area(both) * 100 / smaller > MAX_OVERLAP_PERCENT;
}

RECT BoundsRaw(const BillboardSprite& billboard)
{
    RECT r{};
    billboard.GetBoundsRaw(r);
    return r;
}

// Moves up to k - 1 friends next to the first target, each clear of the targets placed before it, and
// returns how many entries from the front make the wave.
size_t PlaceFriendsAroundFirst(Billboards& list, uint32_t k)
{
    const size_t n = list.size();
    std::vector<RECT> taken;
    size_t i = 1, c = 1;
    while (i < k) {
        taken.push_back(BoundsRaw(*list[i - 1]));
        // Entries before c were passed over and stay so: rectangles only ever grow in number.
        for (; c < n; ++c) {
            const BillboardSprite& candidate = *list[c];
            if (!IsFriend(candidate.Type())) continue;
            const RECT r = BoundsRaw(candidate);
            if (std::none_of(taken.begin(), taken.end(), [&r](const RECT& t) { return OverlapsMuch(r, t); }))
                break;
        }
        // A scan that reaches the end has passed over every entry: nothing more fits. (This also ends the
        // filling of a one-member group, whose scan has nothing to look at.)
        if (c >= n) break;
        // The friend stays at c too: the next pass tests it first, against its own rectangle, and moves on.
        std::swap(list[c], list[i]);
        ++i;
    }
    return std::min(i, n);
}

// Adds the entries from the back of the list to the front, each with its difficulty and a start offset.
template <typename StartOf>
void AddEntriesFromBack(BillboardWave& wave, const Billboards& list, StartOf startOf)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        WaveEntry entry;
        entry.billboard = *it;
        entry.difficulty = DifficultyOf(**it);
        entry.startOffset = startOf(**it, wave);
        wave.AddEntry(entry, true);
    }
}

// The size of a mode wave for a shuffled list of n members (cutting the list of a large Normal group).
size_t ModeWaveSize(Billboards& list, uint32_t mode)
{
    const size_t n = list.size();
    if (mode != ModeNormal) return std::min(n, MAX_MODE_WAVE);
    if (n <= SMALL_NORMAL_GROUP) return n;
    if (n < LARGE_NORMAL_GROUP)
        return static_cast<size_t>(static_cast<float>(n) * NORMAL_SHARE[RandomBelow(3)]);
    if (n > MAX_NORMAL_GROUP) list.resize(MAX_NORMAL_GROUP);
    return NORMAL_LARGE_SIZE[RandomBelow(3)];
}

// Exchanges the entry at p with the first entry of the reserve (the entries from c on, scanned from front to
// back) that suits; false, leaving the entry in place, when none does.
bool ExchangeFromReserve(Billboards& list, size_t p, size_t c, const std::function<bool(uint32_t)>& suits)
{
    for (size_t r = c; r < list.size(); ++r) {
        if (!suits(list[r]->Type())) continue;
        std::swap(list[p], list[r]);
        return true;
    }
    return false;
}

// Mixes the first c entries of the list with the reserve behind them.
void MixModeWave(Billboards& list, size_t c, uint32_t mode)
{
    if (mode == ModeNormal && (c == 4 || c == 5)) {
        // About half enemies: the first e enemies stay, further ones give way to friends, and other targets
        // give way to enemies while there are too few.
        const size_t e = c / 2 + 1;
        size_t enemies = 0;
        for (size_t p = 0; p < c; ++p) {
            if (IsEnemy(list[p]->Type())) {
                if (enemies < e)
                    ++enemies;
                else
                    ExchangeFromReserve(list, p, c, IsFriend);
            } else if (enemies < e && ExchangeFromReserve(list, p, c, IsEnemy)) {
                ++enemies;
            }
        }
        return;
    }
    if (c < 6) return;
    // At most a quarter friends; in HitEmHard no path targets. A path target is exchanged before its place is
    // counted, so that neither limit undoes the other.
    const bool hard = mode == ModeHitEmHard;
    const auto notPath = [](uint32_t type) { return !IsPathType(type); };
    const auto enemyForHard = [](uint32_t type) { return IsEnemy(type) && !IsPathType(type); };
    const size_t q = c / 4;
    size_t friends = 0;
    for (size_t p = 0; p < c; ++p) {
        if (hard && IsPathType(list[p]->Type())) ExchangeFromReserve(list, p, c, notPath);
        if (!IsFriend(list[p]->Type())) continue;
        if (friends < q)
            ++friends;
        else if (hard)
            ExchangeFromReserve(list, p, c, enemyForHard);
        else
            ExchangeFromReserve(list, p, c, IsEnemy);
    }
}

// The divisor that spreads the start offsets of a mode wave: the smaller, the wider the spread.
DWORD SpreadDivisor(const Billboards& wave)
{
    const int32_t r = LevelRandom();
    if (wave.size() < 6) {
        const auto enemies = std::count_if(wave.begin(), wave.end(),
                                           [](const BillboardSprite* b) { return IsEnemy(b->Type()); });
        return enemies > 2 ? 10 : 15;
    }
    const int32_t percent = r % 100;
    if (percent <= 20) return 4;
    if (percent <= 50) return 6;
    return 10;
}

} // namespace

std::unique_ptr<BillboardWave> MakeWave(const BillboardPlayGroup& group)
{
    auto wave = std::make_unique<BillboardWave>();
    Billboards list = group.Members();
    // A group without members has no first target to build around.
    if (list.empty()) return wave;
    Shuffle(list);
    const auto hard = std::find_if(list.begin(), list.end(),
                                   [](const BillboardSprite* b) { return b->Type() == EnemyHard; });
    if (hard != list.end()) std::iter_swap(list.begin(), hard);
    const uint32_t k = RandomBelow(FRIEND_SCAN_CHOICES) + MIN_FRIEND_SCAN;
    list.resize(PlaceFriendsAroundFirst(list, k));
    Shuffle(list);
    AddEntriesFromBack(*wave, list, [](const BillboardSprite&, const BillboardWave&) -> DWORD {
        return RandomBelow(WAVE_START_SPREAD);
    });
    return wave;
}

std::unique_ptr<BillboardWave> MakeSingleWave(const BillboardPlayGroup& group, DWORD window)
{
    auto wave = std::make_unique<BillboardWave>();
    if (group.Members().empty()) return wave;
    const DWORD third = window / 3, span = window - third;
    WaveEntry entry;
    entry.billboard = group.Members().front();
    entry.difficulty = 2;
    // A window of 0 leaves no span to draw from: the target starts at once.
    entry.startOffset = span == 0 ? third : RandomBelow(span) + third;
    wave->AddEntry(entry, false);
    return wave;
}

std::unique_ptr<BillboardWave> MakeAllWave(const BillboardGroup& group)
{
    auto wave = std::make_unique<BillboardWave>();
    const Billboards& members = group.Members();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        WaveEntry entry;
        entry.billboard = *it;
        wave->AddEntry(entry, false);
    }
    return wave;
}

std::unique_ptr<BillboardWave> MakeModeWave(const BillboardPlayGroup& group, uint32_t mode)
{
    auto wave = std::make_unique<BillboardWave>();
    Billboards list = group.Members();
    Shuffle(list);
    const size_t c = ModeWaveSize(list, mode);
    MixModeWave(list, c, mode);
    const auto size = static_cast<uint32_t>(c);
    for (uint32_t i = 0; i < size; ++i)
        std::swap(list[i], list[RandomBelow(size)]);
    list.resize(c);

    const DWORD divisor = SpreadDivisor(list);
    AddEntriesFromBack(*wave, list,
                       [divisor](const BillboardSprite& billboard, const BillboardWave& sofar) -> DWORD {
                           if (IsPathType(billboard.Type()))
                               return sofar.mEnd < PATH_START_SPREAD ? 0 : RandomBelow(PATH_START_SPREAD);
                           const DWORD spread = sofar.mEnd / divisor;
                           return spread == 0 ? 0 : RandomBelow(spread);
                       });
    return wave;
}
