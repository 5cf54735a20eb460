#pragma once
// Scores are never held in plain form: each value is scrambled with a key of its own and decoded only to be
// compared, added to or shown. The game and the launcher share this one scheme.
#include <cstdint>

struct ScrambledScore {
    uint8_t b0 = 0, b1 = 0, b2 = 0, b3 = 0;
    uint32_t key = 0;
};

constexpr uint32_t SCORE_SCRAMBLE_CONSTANT = 0x5B3C9E17u;

// Scrambles with a fresh key: rand() x 131076 + GetTickCount().
ScrambledScore Scramble(int32_t score);
// Scrambles with the given key (the deterministic half of Scramble).
ScrambledScore ScrambleWithKey(int32_t score, uint32_t key);
int32_t Unscramble(const ScrambledScore& value);

// The four bytes as one little-endian number, b0 lowest (the form of the high-score file), and back.
uint32_t PackedBytes(const ScrambledScore& value);
ScrambledScore FromPackedBytes(uint32_t bytes, uint32_t key);

// Decodes, adds and scrambles the sum with a fresh key (32-bit wrapping arithmetic).
ScrambledScore AddToScore(const ScrambledScore& value, int32_t points);

// Scrambled values compare by their decoded scores; keys play no part.
inline bool operator<(const ScrambledScore& a, const ScrambledScore& b)
{
    return Unscramble(a) < Unscramble(b);
}
inline bool operator>(const ScrambledScore& a, const ScrambledScore& b)
{
    return Unscramble(a) > Unscramble(b);
}
inline bool operator==(const ScrambledScore& a, const ScrambledScore& b)
{
    return Unscramble(a) == Unscramble(b);
}
