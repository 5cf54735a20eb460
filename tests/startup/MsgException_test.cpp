/*
 * Tests that a raised fatal error fills its message buffer with a location line and then the text.
 * The location line holds the source file name, the line number, a date and a time, and ends with
 * a colon and newline. Without a loaded text table, the fixed three-language messages appear, or a
 * "text N:" line with the raw arguments. A message too long for the buffer is cut short.
 */
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "startup/MsgException.h"
#include "support/Raised.h"
#include "support/TestTexts.h"

TEST(MsgException, LocationLineThenTheFormattedText)
{
    TextTable table;
    LoadTestTexts({{25, "Unable to read %s."}});
    // The FatalError call sits on the next line, so this is the number the location line must
    // report.
    const unsigned line = __LINE__ + 1;
    std::string message = RaisedBuffer([] { FatalError(25, "Quelvar.cfs"); });
    std::smatch m;
    // Group 1 is the line number, groups 2 and 3 are the date and time, and group 4 is the text
    // after the newline; ".*" stops at a newline, so the text must be one line.
    ASSERT_TRUE(std::regex_match(message, m,
                                 std::regex(R"(MsgException_test\.cpp (\d+) / (\w{3} [ \d]\d \d{4}) (\d\d:\d\d:\d\d):\n(.*))")))
        << message;
    EXPECT_EQ(std::stoul(m[1]), line);
    EXPECT_EQ(m[4], "Unable to read Quelvar.cfs.");
}

TEST(MsgException, FixedMessagesAndTheNumberWhenNoTableIsLoaded)
{
    std::string fixed = RaisedBuffer([] { FatalErrorFixed(MSG_UNABLE_TO_LOAD, "Quelvar.dll", "Quelvar.dll", "Quelvar.dll"); });
    EXPECT_NE(fixed.find(":\nDeutsch: Quelvar.dll konnte nicht geladen werden.\nEnglish: Unable to load Quelvar.dll.\n"
                         "Fran\xE7" "ais: Quelvar.dll n'a pas pu \xEAtre charg\xE9."),
              std::string::npos);
    // Text 28 is in no table here, so the message falls back to the number followed by the
    // arguments, with the string quoted.
    std::string numbered = RaisedBuffer([] { FatalError(28, "Section", 7); });
    EXPECT_NE(numbered.find(":\ntext 28: \"Section\", 7"), std::string::npos) << numbered;
}

TEST(MsgException, LongMessagesAreCutToTheBuffer)
{
    TextTable table;
    LoadTestTexts({{25, "Unable to read %s."}});
    std::string longName(1000, 'x');
    std::string message = RaisedBuffer([&] { FatalError(25, longName); });
    // A 1000-character name overflows the buffer, so the result keeps one byte fewer than the
    // buffer holds.
    EXPECT_EQ(message.size(), MESSAGE_BUFFER_SIZE - 1);
}
