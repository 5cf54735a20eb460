#include <gtest/gtest.h>
#include <cstring>
#include <string>

#include "startup/MsgException.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TestTexts.h"
#include "targets/LevelReader.h"

namespace {

class LevelReaderTest : public ::testing::Test {
protected:
    void SetUp() override { LoadTestTexts({{25, "Unable to read %s."}, {28, "No value for \"%s\" in [%s]."}}); }
    void TearDown() override { TextTable::FreeTexts(); }

    void Parse(const std::string& text) { reader.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

    LevelReader reader;
};

std::string Str(const char* s) { return s ? s : "(null)"; }

} // namespace

TEST_F(LevelReaderTest, LineEndsOfEveryKindGiveTheSameSections)
{
    for (const char* eol : {"\r\n", "\n", "\r", "\n\r\n\n"}) {
        std::string e = eol;
        Parse("junk before any header" + e + "[LevelSettings]" + e + "Version=7" + e + e + "Music=Town.ogg" + e +
              "[Template0]" + e + "Score=100" + e);
        ASSERT_TRUE(reader.SelectSection("LevelSettings")) << "line end " << testing::PrintToString(e);
        EXPECT_EQ(reader.GetUInt("Version"), 7u);
        EXPECT_EQ(Str(reader.GetString("Music")), "Town.ogg");
        ASSERT_TRUE(reader.SelectSection("Template%u", 0u));
        EXPECT_EQ(reader.GetInt("Score"), 100);
        EXPECT_EQ(reader.Sections().size(), 2u);
    }
}

TEST_F(LevelReaderTest, HeadersAndKeysAreTakenExactly)
{
    Parse("[Billboard0]\r\n"
          "Name=left door\r\n"
          "[Billboard0] \r\n"    // a blank after the bracket: no header, and no "=", so ignored
          "Layer=3\r\n"          // still in Billboard0
          "Score = 5\r\n"        // the key is "Score " and the value " 5"
          "=orphan\r\n"          // begins with "=": ignored
          "Formula=a=b\r\n"      // the value keeps its further "="
          "Empty=\r\n"
          "Layer=9\r\n"          // the first value stays
          "[ Spaced ]\r\n"
          "Key=1\r\n"
          "[Billboard0]\r\n"     // selects the first section again; its keys merge
          "Scale=1.000000\r\n");
    ASSERT_TRUE(reader.SelectSection("Billboard%u", 0u));
    EXPECT_EQ(reader.GetUInt("Layer"), 3u);
    EXPECT_EQ(Str(reader.GetString("Name")), "left door");
    EXPECT_EQ(Str(reader.GetString("Formula")), "a=b");
    EXPECT_EQ(reader.GetString("Empty"), nullptr);
    EXPECT_EQ(reader.GetInt("Score "), 5);
    EXPECT_FLOAT_EQ(reader.GetFloat("Scale"), 1.0f);
    EXPECT_EQ(RaisedText([&] { reader.GetInt("Score"); }), "No value for \"Score\" in [Billboard0].");
    EXPECT_FALSE(reader.SelectSection("Spaced"));
    EXPECT_TRUE(reader.SelectSection(" Spaced "));
    EXPECT_EQ(reader.Sections().count(""), 0u);
}

TEST_F(LevelReaderTest, NumbersFollowTheScanningConversions)
{
    Parse("[S]\n"
          "Leading0=010\n"
          "Hex=0x1F\n"
          "Blanks=   42 trailing text\n"
          "Letters=abc\n"
          "Negative=-3\n"
          "Float=0.5\n"
          "Blank=   \n"
          "Empty=\n");
    ASSERT_TRUE(reader.SelectSection("S"));
    EXPECT_EQ(reader.GetUInt("Leading0"), 10u); // "%u" is decimal
    EXPECT_EQ(reader.GetInt("Leading0"), 8);    // "%i" reads a leading 0 as octal
    EXPECT_EQ(reader.GetInt("Hex"), 31);
    EXPECT_EQ(reader.GetUInt("Blanks"), 42u);
    EXPECT_EQ(reader.GetInt("Letters"), 0);     // no number: 0, no error
    EXPECT_EQ(reader.GetFloat("Letters"), 0.0f);
    EXPECT_EQ(reader.GetInt("Negative"), -3);
    EXPECT_EQ(reader.GetUInt("Negative"), 4294967293u);
    EXPECT_FLOAT_EQ(reader.GetFloat("Float"), 0.5f);
    for (const char* key : {"Blank", "Empty"}) {
        EXPECT_EQ(RaisedText([&] { reader.GetUInt(key); }), std::string("No value for \"") + key + "\" in [S].");
        EXPECT_EQ(RaisedText([&] { reader.GetFloat(key); }), std::string("No value for \"") + key + "\" in [S].");
    }
    EXPECT_EQ(Str(reader.GetString("Blank")), "   ");
}

TEST_F(LevelReaderTest, ArraysMustBeWrittenInTheirPrintedForm)
{
    Parse("[B]\n"
          "Position=120 -45\n"
          "Octal=010 20\n"
          "Borders=0.500000 0.250000\n"
          "Short=0.5 0.25\n"
          "Ids=3 14 15\n"
          "Letters=1 x\n"
          "None=\n");
    ASSERT_TRUE(reader.SelectSection("B"));
    int32_t pos[2] = {};
    reader.GetArray("Position", "%i ", pos, 2);
    EXPECT_EQ(pos[0], 120);
    EXPECT_EQ(pos[1], -45);
    // 010 reads 8 and the reader moves on by the length of "8 ", landing on the "0" of "010".
    reader.GetArray("Octal", "%i", pos, 2);
    EXPECT_EQ(pos[0], 8);
    EXPECT_EQ(pos[1], 0);
    float borders[2] = {};
    reader.GetArray("Borders", "%f ", borders, 2);
    EXPECT_FLOAT_EQ(borders[0], 0.5f);
    EXPECT_FLOAT_EQ(borders[1], 0.25f);
    uint32_t ids[3] = {};
    reader.GetArray("Ids", "%u ", ids, 3);
    EXPECT_EQ(ids[2], 15u);
    reader.GetArray("None", "%u ", ids, 0); // nothing is read, but the key must exist

    struct Case {
        const char* key;
        const char* conversion;
        uint32_t count;
    } failing[] = {
        {"Short", "%f ", 2},   // "0.5" advances by the length of "0.500000 " and runs out
        {"Ids", "%u ", 4},     // fewer values than asked
        {"Letters", "%u ", 2}, // a value that is no number
        {"Missing", "%u ", 0}, // the key must exist even for no values
    };
    for (const Case& c : failing) {
        uint32_t out[4] = {};
        EXPECT_EQ(RaisedText([&] { reader.GetArray(c.key, c.conversion, out, c.count); }),
                  std::string("No value for \"") + c.key + "\" in [B].")
            << c.key;
    }
}

TEST_F(LevelReaderTest, ALastLineWithoutLineBreakIsLost)
{
    Parse("[BillboardGroup0]\r\nBillboardIDs=0 1\r\nIDCnt=2");
    ASSERT_TRUE(reader.SelectSection("BillboardGroup0"));
    uint32_t ids[2];
    reader.GetArray("BillboardIDs", "%u", ids, 2);
    EXPECT_EQ(RaisedText([&] { reader.GetUInt("IDCnt"); }), "No value for \"IDCnt\" in [BillboardGroup0].");
    // A header on the unterminated last line is lost as well.
    Parse("[A]\nk=v\n[B]");
    EXPECT_FALSE(reader.SelectSection("B"));
}

TEST_F(LevelReaderTest, SectionsAreFoundByNumberAndMissingOnesSelectNothing)
{
    Parse("[Billboard0]\nTemplateID=0\n[Billboard1]\nTemplateID=1\n[Billboard3]\nTemplateID=3\n");
    unsigned read = 0;
    while (reader.SelectSection("Billboard%u", read)) ++read;
    EXPECT_EQ(read, 2u);
    // The failed selection leaves no section selected: a key asked now names an empty section.
    EXPECT_EQ(RaisedText([&] { reader.GetUInt("TemplateID"); }), "No value for \"TemplateID\" in [].");
    EXPECT_EQ(RaisedText([&] { reader.GetString("TemplateID"); }), "No value for \"TemplateID\" in [].");
    // A fresh parse forgets the old sections and the selection.
    Parse("[Other]\nTemplateID=5\n");
    EXPECT_FALSE(reader.SelectSection("Billboard0"));
    EXPECT_EQ(reader.Sections().size(), 1u);
}

TEST_F(LevelReaderTest, OpenReadsThroughTheArchiveReaderAndNamesAMissingFile)
{
    TempDir dir;
    dir.Write("Data/Level/town.lvl", "[LevelSettings]\r\nVersion=7\r\nScenario=Western\r\n");
    reader.Open("Data\\Level\\town.lvl");
    ASSERT_TRUE(reader.SelectSection("LevelSettings"));
    EXPECT_EQ(Str(reader.GetString("Scenario")), "Western");
    EXPECT_EQ(RaisedText([&] { reader.Open("Data\\Level\\\\nowhere.lvl"); }), "Unable to read Data\\Level\\\\nowhere.lvl.");
}
