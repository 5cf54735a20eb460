/*
 * Stores a 32-bit score as four bytes: key ^ SCORE_SCRAMBLE_CONSTANT is added to the score, and
 * the bytes of the sum are XOR-ed with the key's low byte and with each other. Unscramble undoes
 * both steps, and AddToScore decodes, adds and scrambles again.
 */
#include "startup/ScrambledScore.h"

#include "crt.h"
#include "win32_kernel.h"

ScrambledScore ScrambleWithKey(int32_t score, uint32_t key)
{
    const uint32_t k = key & 0xFFu;
    const uint32_t v = (key ^ SCORE_SCRAMBLE_CONSTANT) + static_cast<uint32_t>(score);
    ScrambledScore s;
    s.key = key;
    // b0 and b2 are bytes 1 and 0 of v XOR-ed with k; b1 and b3 are bytes 3 and 2 XOR-ed with b0
    // and b2. With key 0x1234, for example, k is 0x34.
    s.b0 = static_cast<uint8_t>(k ^ (v >> 8));
    s.b1 = static_cast<uint8_t>(s.b0 ^ (v >> 24));
    s.b2 = static_cast<uint8_t>(k ^ v);
    s.b3 = static_cast<uint8_t>(s.b2 ^ (v >> 16));
    return s;
}

ScrambledScore Scramble(int32_t score)
{
    uint32_t key = static_cast<uint32_t>(crt::rand()) * 131076u + GetTickCount();
    return ScrambleWithKey(score, key);
}

int32_t Unscramble(const ScrambledScore& s)
{
    const uint32_t k = s.key & 0xFFu;
    // Undoes the XORs byte by byte: b2 ^ k is byte 0 of v, b0 ^ k byte 1, b3 ^ b2 byte 2 and b1 ^
    // b0 byte 3.
    const uint32_t v = (s.b2 ^ k) | ((s.b0 ^ k) << 8) | (uint32_t{static_cast<uint8_t>(s.b3 ^ s.b2)} << 16) |
                       (uint32_t{static_cast<uint8_t>(s.b1 ^ s.b0)} << 24);
    return static_cast<int32_t>(v - (s.key ^ SCORE_SCRAMBLE_CONSTANT));
}

uint32_t PackedBytes(const ScrambledScore& s)
{
    return uint32_t{s.b0} | (uint32_t{s.b1} << 8) | (uint32_t{s.b2} << 16) | (uint32_t{s.b3} << 24);
}

ScrambledScore FromPackedBytes(uint32_t bytes, uint32_t key)
{
    ScrambledScore s;
    s.b0 = static_cast<uint8_t>(bytes);
    s.b1 = static_cast<uint8_t>(bytes >> 8);
    s.b2 = static_cast<uint8_t>(bytes >> 16);
    s.b3 = static_cast<uint8_t>(bytes >> 24);
    s.key = key;
    return s;
}

ScrambledScore AddToScore(const ScrambledScore& value, int32_t points)
{
    // The sum is taken unsigned, so 0x7FFFFFFF plus 1 wraps to the lowest int32_t instead of
    // overflowing; the result gets a new key.
    uint32_t sum = static_cast<uint32_t>(Unscramble(value)) + static_cast<uint32_t>(points);
    return Scramble(static_cast<int32_t>(sum));
}
