#pragma once
// The bonus bag: a pre-dealt list of bonus kinds (0 to 8) that rewards are taken from, last kind first. The
// kinds are dealt from the level's generator seeded with the game's own bag seed, so the same game number
// always deals the same bonuses, and dealing never disturbs the running wave sequence.
//
// The dealing spaces the kinds out: no kind twice in a row except the multiplier (5), never more than two
// multipliers in a row, three to four other kinds between two bonus weapons (0 to 2), the weapons evenly
// shared, and the scene change (8), extra time (3) and slow down (4) kept apart.
#include <cstddef>
#include <cstdint>
#include <vector>

using BonusBagKinds = std::vector<uint32_t>;

// Deals kinds until the bag holds count of them. The generator's state is saved, the generator seeded with
// the bag seed, the bag seed incremented, and the state put back.
void FillBonusBag(BonusBagKinds& bag, uint32_t& bagSeed, size_t count);

// The next kind of the bag: a bag of 100 is dealt first when it is empty; the kind is removed.
uint32_t TakeFromBag(BonusBagKinds& bag, uint32_t& bagSeed);
