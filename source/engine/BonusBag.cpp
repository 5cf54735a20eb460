#include "engine/BonusBag.h"

#include "targets/LevelRandom.h"

namespace {

constexpr uint32_t NO_KIND = 9;
constexpr uint32_t EXTRA_TIME = 3;
constexpr uint32_t SLOW_DOWN = 4;
constexpr uint32_t MULTIPLIER = 5;
constexpr uint32_t SCENE_CHANGE = 8;
constexpr size_t FULL_BAG = 100;

// What the dealing remembers between kinds: how many kinds ago each spaced-out kind came, and how often each
// weapon was dealt.
struct Spacing {
    uint32_t previous = NO_KIND;
    uint32_t sinceWeapon = 2;
    uint32_t weaponCount[3] = {0, 0, 0};
    uint32_t weaponTotal = 3;
    uint32_t sinceSceneChange = 5;
    uint32_t sinceExtraTime = 1;
    uint32_t sinceSlowDown = 3;
    uint32_t multiplierRun = 0;
};

// Whether the candidate is dealt, updating the spacing when it is. placesLeft counts the kinds still to deal,
// this one included.
bool Accept(Spacing& s, uint32_t kind, size_t placesLeft)
{
    const bool repeated = kind == s.previous;
    switch (kind) {
    case 0:
    case 1:
    case 2:
        if (s.weaponCount[kind] >= s.weaponTotal / 3 || s.sinceWeapon <= 2 || repeated) return false;
        ++s.weaponCount[kind];
        s.sinceWeapon = 0;
        ++s.weaponTotal;
        ++s.sinceSceneChange, ++s.sinceExtraTime, ++s.sinceSlowDown;
        s.multiplierRun = 0;
        return true;
    case EXTRA_TIME:
        if (s.sinceWeapon > 3 || s.sinceSceneChange > 7 || s.sinceExtraTime < 3 || repeated) return false;
        // The count restarts even when the last place refuses extra time, so the next draws can still fill
        // it.
        s.sinceExtraTime = 0;
        if (placesLeft < 2) return false;
        ++s.sinceWeapon, ++s.sinceSceneChange, ++s.sinceSlowDown;
        s.multiplierRun = 0;
        return true;
    case SLOW_DOWN:
        if (s.sinceSlowDown < 3 || s.sinceWeapon > 3 || s.sinceSceneChange > 7 || s.sinceExtraTime > 5 ||
            repeated)
            return false;
        s.sinceSlowDown = 0;
        ++s.sinceWeapon, ++s.sinceSceneChange, ++s.sinceExtraTime;
        s.multiplierRun = 0;
        return true;
    case MULTIPLIER:
        if (s.multiplierRun > 1 || s.sinceWeapon > 3 || s.sinceSceneChange > 7 || s.sinceExtraTime > 5)
            return false;
        ++s.sinceWeapon, ++s.sinceSceneChange, ++s.sinceExtraTime, ++s.sinceSlowDown;
        ++s.multiplierRun;
        return true;
    case 6:
    case 7:
        if (s.sinceWeapon >= 4 || s.sinceSceneChange >= 8 || s.sinceExtraTime >= 6 || repeated) return false;
        ++s.sinceWeapon, ++s.sinceSceneChange, ++s.sinceExtraTime, ++s.sinceSlowDown;
        s.multiplierRun = 0;
        return true;
    case SCENE_CHANGE:
        if (s.sinceSceneChange < 5 || s.sinceWeapon > 3 || repeated) return false;
        s.sinceSceneChange = 0;
        ++s.sinceWeapon, ++s.sinceExtraTime, ++s.sinceSlowDown;
        s.multiplierRun = 0;
        return true;
    default:
        return false;
    }
}

} // namespace

void FillBonusBag(BonusBagKinds& bag, uint32_t& bagSeed, size_t count)
{
    LevelRandomSaver saved;
    SeedLevelRandom(static_cast<int32_t>(bagSeed));
    ++bagSeed;

    Spacing spacing;
    while (bag.size() < count) {
        uint32_t kind;
        do {
            // After a multiplier, one draw in three deals another; the rest draw a kind afresh.
            if (spacing.previous == MULTIPLIER && LevelRandom() % 3 == 0)
                kind = MULTIPLIER;
            else
                kind = static_cast<uint32_t>(LevelRandom() % 9);
        } while (!Accept(spacing, kind, count - bag.size()));
        bag.push_back(kind);
        spacing.previous = kind;
    }
}

uint32_t TakeFromBag(BonusBagKinds& bag, uint32_t& bagSeed)
{
    if (bag.empty()) FillBonusBag(bag, bagSeed, FULL_BAG);
    const uint32_t kind = bag.back();
    bag.pop_back();
    return kind;
}
