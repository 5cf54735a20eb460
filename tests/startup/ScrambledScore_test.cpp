/*
 * Tests the scrambled score, a signed 32-bit value stored as four bytes under a 32-bit key. It
 * checks that Unscramble gives the value back and that PackedBytes and FromPackedBytes round-trip
 * through one word. It also checks that scores compare and add by their decoded values, and that
 * Scramble draws differing keys from the seeded crt::rand. A last test pins crt::rand to the
 * runtime's sequence and range.
 */
#include <climits>
#include <gtest/gtest.h>

#include "crt.h"
#include "startup/ScrambledScore.h"

TEST(ScrambledScore, DecodesToTheStoredSignedValue)
{
    // The extremes and sign changes check that no sign or carry is lost anywhere in the 32-bit
    // range.
    const int32_t scores[] = {0, 38400, -1, INT32_MIN, INT32_MAX, 1, -38400};
    const uint32_t keys[] = {0u, 1u, 0xFFu, 0x12345678u, 0xFFFFFFFFu, SCORE_SCRAMBLE_CONSTANT};
    for (int32_t score : scores)
        for (uint32_t key : keys) {
            ScrambledScore s = ScrambleWithKey(score, key);
            EXPECT_EQ(Unscramble(s), score) << "score " << score << " key " << key;
            // The key is kept as given, since decoding needs it.
            EXPECT_EQ(s.key, key);
        }
}

// Bytes worked out by hand from the scheme, so that an encoder and decoder that agree with each other but
// not with the files that already exist cannot pass.
TEST(ScrambledScore, BytesMatchTheFileFormat)
{
    struct Case {
        int32_t score;
        uint32_t key;
        uint8_t b0, b1, b2, b3;
        uint32_t packed;
    } cases[] = {
        {38400, 0x12345678u, 0x26, 0x6f, 0x17, 0x1e, 0x1e176f26u},
        {-1, 0u, 0x9e, 0xc5, 0x16, 0x2a, 0x2a16c59eu},
        {0, 0xFFFFFFFFu, 0x9e, 0x3a, 0x17, 0xd4, 0xd4173a9eu},
    };
    for (const Case& c : cases) {
        ScrambledScore s = ScrambleWithKey(c.score, c.key);
        EXPECT_EQ(s.b0, c.b0);
        EXPECT_EQ(s.b1, c.b1);
        EXPECT_EQ(s.b2, c.b2);
        EXPECT_EQ(s.b3, c.b3);
        EXPECT_EQ(PackedBytes(s), c.packed);
        // The packed word decodes only together with its key; b0 is its low byte and b3 its high
        // byte.
        EXPECT_EQ(Unscramble(FromPackedBytes(c.packed, c.key)), c.score);
    }
}

TEST(ScrambledScore, FreshKeysDifferAndStillDecode)
{
    // The seed makes the keys Scramble draws the same on every run.
    crt::srand(7);
    ScrambledScore a = Scramble(38400);
    ScrambledScore b = Scramble(38400);
    EXPECT_NE(a.key, b.key);
    EXPECT_NE(PackedBytes(a), PackedBytes(b));
    EXPECT_EQ(Unscramble(a), 38400);
    EXPECT_EQ(Unscramble(b), 38400);
}

TEST(ScrambledScore, ComparesAndAddsByDecodedValue)
{
    ScrambledScore low = ScrambleWithKey(-5, 0xABCDEFu), high = ScrambleWithKey(3, 0x1u);
    EXPECT_TRUE(low < high);
    EXPECT_TRUE(high > low);
    // Equality ignores the key: keys 9 and 1 differ, yet both decode to 3.
    EXPECT_TRUE(ScrambleWithKey(3, 9u) == high);
    // AddToScore works on the decoded value: -5 + 1005 gives 1000.
    EXPECT_EQ(Unscramble(AddToScore(low, 1005)), 1000);
    EXPECT_EQ(Unscramble(AddToScore(ScrambleWithKey(INT32_MAX, 5u), 1)), INT32_MIN); // wraps like 32-bit ints
}

TEST(CrtRand, RangeAndSequenceFollowTheRuntime)
{
    crt::srand(1);
    // The runtime's generator with seed 1 starts 41, 18467, 6334.
    EXPECT_EQ(crt::rand(), 41);
    EXPECT_EQ(crt::rand(), 18467);
    EXPECT_EQ(crt::rand(), 6334);
    // A thousand further draws all stay between 0 and CRT_RAND_MAX.
    for (int i = 0; i < 1000; ++i) {
        int r = crt::rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, crt::CRT_RAND_MAX);
    }
}
