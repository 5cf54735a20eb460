/*
 * Tests the five-bit text code and the high-score table that the launcher keeps per level. The
 * table is checked for the default places shown for a level never played, the rule for whether a
 * score qualifies, and where new and equal scores are placed. It also checks reading a file sealed
 * elsewhere back to the same bytes, rejecting a changed file as a whole, and a save and load round
 * trip. Entry builds an entry whose score is scrambled the way the table stores it, and Scores
 * reads a level's places back unscrambled so they can be compared as plain numbers.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/FiveBitCode.h"
#include "launcher/Highscores.h"
#include "support/TempDir.h"

namespace {

// A file made outside the program (MD5 and the encoding by an independent implementation): one level, place
// 1 is Ann Lee with 50000 at difficulty 2 and game 4711, places 2 to 7 the default scores; keys 3000000000 +
// i.
const std::string SEALED_FILE = "257\nG3UZLPWUUZVTF1JJVG4V4A1JXUGEFEI4LTOR3SAR2VNRRWQIBSBIWTCOJXGI3TGNBQGEZQU"
                                "MZQGAYDAMBQGAYDACRSBI1DOMJRBJA"
                                "W32RAJRSWKCRNHE3TCMBXGI1DCCRTGAYDAMBQGAYDAMIKGAFDACSKN4UG3ICEN4SQULJZHEYDSOB"
                                "WGE1QUMZQGAYDAMBQGAYDECRQBIYAUSTP"
                                "NBXCARDPMUFDEMBXGM1DSNZVG31AUMZQGAYDAMBQGAYDGCRQBIYAUSTPNBXCARDPMUFDCMBQGM3T"
                                "MMRTGI2AUMZQGAYDAMBQGAYDICRQBIYA"
                                "USTPNBXCARDPMUFC1MJWHA2DMOJQGM1TMCRTGAYDAMBQGAYDANIKGAFDACSKN4UG3ICEN4SQUNZT"
                                "GQ1DOMZRGU1AUMZQGAYDAMBQGAYDMCRQ"
                                "BIYAUSTPNBXCARDPMUFAU";

// A name longer than the field is cut to one character less than the field's size; the score goes
// in scrambled, as the table holds it.
HighscoreEntry Entry(const char* name, int32_t score, uint32_t game = 0, int32_t difficulty = 0)
{
    HighscoreEntry e;
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.gameNumber = game;
    e.difficulty = difficulty;
    e.score = Scramble(score);
    return e;
}

// Places are counted from 1 to PLACES, as GetEntry expects; place 0 would throw.
std::vector<int32_t> Scores(const CHighscores& table, const std::string& level)
{
    std::vector<int32_t> scores;
    for (int place = 1; place <= CHighscores::PLACES; ++place)
        scores.push_back(Unscramble(table.GetEntry(level, place).score));
    return scores;
}

} // namespace

TEST(FiveBitCode, EncodesFiveBitsPerCharacterAndDecodesBack)
{
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {std::string(1, '\0'), "AA"},
        {"\xFF", "63"},
        {"Quelvar", "KF1WK2DWMFZA"},
        {std::string("\x00\x01\x02\x03\x04", 5), "AAAQEAYE"},
    };
    // Each case is checked both ways, so a decoder that only accepted its own encoder's output
    // would fail here.
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeFiveBit(c.bytes), c.text);
        EXPECT_EQ(DecodeFiveBit(c.text), c.bytes);
    }
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    // Prefixes of lengths 0, 7, 14 up to 252 of all byte values, so the lengths fall at every
    // remainder against the five-bit grouping.
    for (size_t n = 0; n < all.size(); n += 7)
        EXPECT_EQ(DecodeFiveBit(EncodeFiveBit(all.substr(0, n))), all.substr(0, n));
}

// GetEntry on an unplayed level answers from the defaults without creating a table, which is why
// Tables() stays empty afterwards.
TEST(Highscores, ALevelNeverPlayedShowsTheDefaultTableWithoutStoringIt)
{
    CHighscores table;
    EXPECT_EQ(Scores(table, "western1"), (std::vector<int32_t>{38400, 19200, 9600, 4800, 2400, 1200, 600}));
    EXPECT_STREQ(table.GetEntry("western1", 7).name, "John Doe");
    EXPECT_TRUE(table.Tables().empty());
    EXPECT_THROW(table.GetEntry("western1", 0), CHighscores::EIndexOutOfBounds);
    EXPECT_THROW(table.GetEntry("western1", 8), CHighscores::EIndexOutOfBounds);
}

TEST(Highscores, QualifyingAndInsertion)
{
    CHighscores table;
    // Without a table the default one counts: its place 7 holds 600.
    EXPECT_FALSE(table.Qualifies("western1", Scramble(600)));
    EXPECT_TRUE(table.Qualifies("western1", Scramble(601)));
    // AddEntry returns the 1-based place the entry took, or 0 when it was dropped.
    EXPECT_EQ(table.AddEntry("western1", Entry("Low", 600)), 0); // equal to place 7: dropped
    ASSERT_EQ(table.Tables().size(), 1u);                        // but the default table now exists
    EXPECT_FALSE(table.Qualifies("western1", Scramble(600)));
    EXPECT_TRUE(table.Qualifies("western1", Scramble(601)));
    EXPECT_EQ(table.AddEntry("western1", Entry("Edge", 601)), 7);
    EXPECT_EQ(table.AddEntry("western1", Entry("Top", 90000, 12345, 3)), 1);
    // 601 took place 7 and was then pushed off by 90000 at place 1: 90000 followed by the six
    // highest defaults.
    EXPECT_EQ(Scores(table, "western1"), (std::vector<int32_t>{90000, 38400, 19200, 9600, 4800, 2400, 1200}));
    const HighscoreEntry top = table.GetEntry("western1", 1);
    EXPECT_STREQ(top.name, "Top");
    EXPECT_EQ(top.gameNumber, 12345u);
    EXPECT_EQ(top.difficulty, 3);
}

TEST(Highscores, EqualScoresKeepTheirArrivalOrderAndTheNewEntryKeepsItsKey)
{
    CHighscores table;
    const HighscoreEntry first = Entry("First", 5000);
    // 5000 beats the default 4800 at place 4, so it goes in above it; the second 5000 ties and
    // goes after the first, at place 5. The table is then 38400, 19200, 9600, 5000, 5000, 4800,
    // 2400.
    EXPECT_EQ(table.AddEntry("horror1", first), 4);
    EXPECT_EQ(table.AddEntry("horror1", Entry("Second", 5000)), 5);
    EXPECT_EQ(table.AddEntry("horror1", Entry("Third", 4800)), 7); // below the default 4800 at place 6
    EXPECT_STREQ(table.GetEntry("horror1", 4).name, "First");
    EXPECT_STREQ(table.GetEntry("horror1", 5).name, "Second");
    // The key chosen when the entry was scrambled is stored as it was, not re-drawn on insertion.
    EXPECT_EQ(table.GetEntry("horror1", 4).score.key, first.score.key);
}

TEST(Highscores, ReadsAFileSealedElsewhereAndWritesTheSameBytes)
{
    CHighscores table;
    ASSERT_EQ(table.ReadImage(SEALED_FILE), CHighscores::FileState::Ok);
    const HighscoreEntry top = table.GetEntry("Dusty Gulch 2", 1);
    EXPECT_STREQ(top.name, "Ann Lee");
    EXPECT_EQ(Unscramble(top.score), 50000);
    EXPECT_EQ(top.score.key, 3000000000u);
    EXPECT_EQ(top.gameNumber, 4711u);
    EXPECT_EQ(top.difficulty, 2);
    EXPECT_EQ(Scores(table, "Dusty Gulch 2"),
              (std::vector<int32_t>{50000, 38400, 19200, 9600, 4800, 2400, 1200}));
    // Writing produces exactly the sealed bytes, so the encoding and the digest of a given table
    // never vary from one run to the next.
    EXPECT_EQ(table.FileImage(), SEALED_FILE);
}

TEST(Highscores, AChangedFileIsIgnoredWhole)
{
    using S = CHighscores::FileState;
    std::string digestChanged = SEALED_FILE;
    // Swapping between 'A' and 'B' changes the character whatever it was; index 4 is the first
    // character after the "257" line.
    digestChanged[4] = digestChanged[4] == 'A' ? 'B' : 'A';
    std::string bodyChanged = SEALED_FILE;
    bodyChanged[60] = bodyChanged[60] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string bytes;
        S state;
    } cases[] = {
        {"first line 256", "256" + SEALED_FILE.substr(3), S::BadFirstLine},
        {"no first line", "", S::BadFirstLine},
        {"too short for the digest", SEALED_FILE.substr(0, 4 + 25), S::TooShort},
        {"a digest character", digestChanged, S::DigestMismatch},
        {"a body character", bodyChanged, S::DigestMismatch},
        {"the body cut short", SEALED_FILE.substr(0, SEALED_FILE.size() - 10), S::DigestMismatch},
    };
    for (const auto& c : cases) {
        CHighscores table;
        table.AddEntry("kept", Entry("Someone", 1)); // a failed read leaves nothing behind
        EXPECT_EQ(table.ReadImage(c.bytes), c.state) << c.what;
        // The table held the "kept" level before the read, so an empty result shows that a
        // rejected file also discards what was loaded before.
        EXPECT_TRUE(table.Tables().empty()) << c.what;
    }
}

TEST(Highscores, SaveAndLoadKeepEveryKeyAndNameWithSpaces)
{
    TempDir dir;
    CHighscores table;
    table.AddEntry("Level with spaces", Entry("Mary Ann Smith", 77777, 99999, 1));
    table.AddEntry("western1", Entry("", -5));
    table.Save();
    CHighscores loaded;
    EXPECT_EQ(loaded.LoadFile(CHighscores::FILE_NAME), CHighscores::FileState::Ok);
    // The -5 score does not qualify, but AddEntry still creates western1's default table, so two
    // levels are stored and read back.
    ASSERT_EQ(loaded.Tables().size(), 2u);
    for (const auto& [level, places] : table.Tables())
        for (int p = 0; p < CHighscores::PLACES; ++p) {
            const HighscoreEntry& a = places[p];
            const HighscoreEntry& b = loaded.Tables().at(level)[p];
            EXPECT_STREQ(a.name, b.name);
            EXPECT_EQ(a.score.key, b.score.key);
            EXPECT_EQ(PackedBytes(a.score), PackedBytes(b.score));
            EXPECT_EQ(a.gameNumber, b.gameNumber);
            EXPECT_EQ(a.difficulty, b.difficulty);
        }
    EXPECT_STREQ(loaded.GetEntry("Level with spaces", 1).name, "Mary Ann Smith");
    // A file that is not there gives Missing, a state of its own, apart from the states for a
    // damaged file.
    EXPECT_EQ(CHighscores().LoadFile("missing.dat"), CHighscores::FileState::Missing);
}
