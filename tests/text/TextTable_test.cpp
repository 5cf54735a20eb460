/*
 * Tests of TextTable::LoadTexts, which splits raw text data into the numbered texts read back
 * through Text(n). Any mix of CR and LF line ends, and blank lines, separates texts the same way,
 * and leading separators and texts past the last index are dropped. Fewer than 98 texts, or no
 * data at all, raises a MsgException whose message is left in gMessageBuffer. A TextTable object
 * owns what was loaded: once it is destroyed, IsLoaded is false and Text returns an empty string.
 */
#include <gtest/gtest.h>
#include <string>

#include "startup/MsgException.h"
#include "text/TextTable.h"

namespace {

// Builds count texts " text N  " joined by the separator. The spaces around each one check that
// texts are not trimmed.
std::string Texts(int count, const std::string& separator, bool finalBreak = true)
{
    std::string data;
    for (int n = 0; n < count; ++n) {
        if (n > 0) data += separator;
        data += " text " + std::to_string(n) + "  ";
    }
    if (finalBreak) data += separator;
    return data;
}

// The message raised for missing or short text data, after its location line.
std::string RaisedMessage(const std::string& data, bool missing = false)
{
    try {
        // Passing nullptr with size 0 stands for data that could not be found at all.
        TextTable::LoadTexts(missing ? nullptr : data.data(), missing ? 0 : data.size());
    } catch (const MsgException&) {
        // The first line of the buffer is the location line. If there is no newline, find gives
        // npos, and npos + 1 wraps to 0, so the whole buffer is returned.
        std::string buffer = gMessageBuffer;
        return buffer.substr(buffer.find('\n') + 1);
    }
    return "(nothing raised)";
}

} // namespace

TEST(TextTable, LineEndsAndBlankLinesGiveTheSameTexts)
{
    // Blank lines in any of these forms, a double CRLF or "\r\r\n\n", still count as one break and
    // add no empty texts.
    const std::string separators[] = {"\r\n", "\n", "\r", "\r\n\r\n", "\n\n\n", "\r\r\n\n"};
    for (const std::string& sep : separators) {
        TextTable table;
        TextTable::LoadTexts(Texts(98, sep).data(), Texts(98, sep).size());
        ASSERT_TRUE(TextTable::IsLoaded());
        for (int n = 0; n < TEXT_COUNT; ++n)
            ASSERT_EQ(std::string(Text(n)), " text " + std::to_string(n) + "  ") << "separator size " << sep.size();
    }
    // Each TextTable in the loop is destroyed at the end of its pass, so none is left loaded here.
    EXPECT_FALSE(TextTable::IsLoaded()); // the table object freed them
    EXPECT_STREQ(Text(23), "");
}

TEST(TextTable, LeadingSeparatorsAndExtraTextsAreIgnored)
{
    TextTable table;
    std::string data = "\r\n\n" + Texts(120, "\n", false);
    TextTable::LoadTexts(data.data(), data.size());
    EXPECT_STREQ(Text(0), " text 0  ");
    EXPECT_STREQ(Text(97), " text 97  ");
    EXPECT_STREQ(Text(98), ""); // out of range
}

TEST(TextTable, MissingOrShortDataFailsWithTheThreeLanguageMessage)
{
    TextTable table;
    const std::string expected = "Deutsch: Lokalisierte Daten k\xF6nnen nicht geladen werden.\n"
                                 "English: Unable to load localized resources.\n"
                                 "Fran\xE7" "ais: Impossible de charger les donn\xE9" "es de langue.";
    EXPECT_EQ(RaisedMessage(Texts(97, "\r\n", true)), expected);
    EXPECT_EQ(RaisedMessage(Texts(97, "\r\n", false)), expected);
    // Blank lines after 97 texts do not add a 98th, so the data is still short.
    EXPECT_EQ(RaisedMessage(Texts(97, "\n", true) + "\n\n\r\n"), expected);
    EXPECT_EQ(RaisedMessage("", true), expected);
    EXPECT_EQ(RaisedMessage(""), expected);
    EXPECT_FALSE(TextTable::IsLoaded());
    // The last of 98 texts may end without a line break.
    EXPECT_EQ(RaisedMessage(Texts(98, "\r\n", false)), "(nothing raised)");
}
