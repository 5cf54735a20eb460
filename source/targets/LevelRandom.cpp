#include "targets/LevelRandom.h"

namespace {

constexpr int32_t MULTIPLIER = 16807;
constexpr int32_t MODULUS = 0x7FFFFFFF;
constexpr int32_t QUOTIENT = 127773; // MODULUS / MULTIPLIER
constexpr int32_t REMAINDER = 2836;  // MODULUS % MULTIPLIER

int32_t gState = 1;

} // namespace

void SeedLevelRandom(int32_t seed)
{
    // The negation wraps for the most negative seed, which then stays as it is (and still draws in range).
    const int32_t state = seed < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(seed)) : seed;
    // 0 would draw 0 forever, and so would the modulus itself (2147483647, or its negation as a seed), which
    // is 0 to the generator: both store 1.
    gState = state == 0 || state == MODULUS ? 1 : state;
}

int32_t LevelRandom()
{
    // Schrage: a * s mod m = a * (s mod q) - r * (s div q), plus m when that is not positive.
    int32_t next = MULTIPLIER * (gState % QUOTIENT) - REMAINDER * (gState / QUOTIENT);
    if (next < 1) next += MODULUS;
    gState = next;
    return next;
}

int32_t LevelRandomState()
{
    return gState;
}

void SetLevelRandomState(int32_t state)
{
    gState = state;
}
