/*
 * Tests of FormatText and ListConversions, which fill a printf-style template from a typed
 * argument list. The local Format helper runs FormatText into a zeroed buffer and reads the result
 * back as a C string. Matching conversions are formatted with 32-bit int and long widths.
 * Conversions that do not match their argument, or are not allowed, are copied out unchanged.
 * Output is cut to fit the buffer, and the kinds a template asks for can be listed without
 * formatting anything.
 */
#include <gtest/gtest.h>

#include "text/TextFormat.h"

namespace {
std::string Format(const char* fmt, const std::vector<TextArg>& args, size_t size = 256)
{
    // The vector is zero-filled, so out.data() is a terminated string even if FormatText writes
    // nothing.
    std::vector<char> out(size);
    FormatText(out.data(), size, fmt, args);
    return out.data();
}
} // namespace

TEST(TextFormat, FormatsMatchingConversions)
{
    // Worked numbers: %u of -1 wraps to 2^32 - 1 = 4294967295, and %hd of 70000 keeps the low 16
    // bits, 70000 - 65536 = 4464.
    struct Case {
        const char* fmt;
        std::vector<TextArg> args;
        const char* expected;
    } cases[] = {
        {"Unable to read %s.", {"Data\\Level\\a.lvl"}, "Unable to read Data\\Level\\a.lvl."},
        {"%d points, %u left, 100%%", {-25, 7u}, "-25 points, 7 left, 100%"},
        {"%05d|%-4s|%x|%X", {42, "ab", 255, 255}, "00042|ab  |ff|FF"},
        {"%.2f / %f", {0.5f, 1.25}, "0.50 / 1.250000"},
        {"%u", {-1}, "4294967295"},        // 32-bit unsigned, as on the original platform
        {"%ld %lu", {-3, 5u}, "-3 5"},     // long is 32 bits there
        {"%hd", {70000}, "4464"},
        {"%I64d", {int64_t{1} << 40}, "1099511627776"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"no conversions", {}, "no conversions"},
    };
    // Streaming c.fmt names the failing template in the gtest message.
    for (const Case& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

// Texts come from a file: a conversion that does not fit its argument is printed as written, never used.
TEST(TextFormat, MismatchedConversionsAreNeverUsed)
{
    // Each case is filled left to right: an argument that does not fit its conversion leaves that
    // conversion as written, and the next conversion then takes the next argument.
    struct Case {
        const char* fmt;
        std::vector<TextArg> args;
        const char* expected;
    } cases[] = {
        {"%s", {42}, "%s"},
        {"%d and %s", {"x", "y"}, "%d and y"},
        {"%s %s %s", {"one"}, "one %s %s"},
        {"%n%p", {1, 2}, "%n%p"},
        {"%*d", {3, 4}, "%*d"},
        {"%99999999d", {1}, "%99999999d"},
        {"trailing %", {}, "trailing %"},
        {"%ls", {"w"}, "%ls"},
    };
    for (const Case& c : cases) EXPECT_EQ(Format(c.fmt, c.args), c.expected) << c.fmt;
}

// The size passed is the whole buffer, terminator included.
TEST(TextFormat, OutputIsCutAtTheBuffer)
{
    // A 6-byte buffer holds five characters and the terminator, so "abcdefgh" is cut to "abcde".
    EXPECT_EQ(Format("%s and more", {"abcdefgh"}, 6), "abcde");
    EXPECT_EQ(Format("%d", {123456}, 4), "123");
    char one[1] = {'x'};
    // With room only for the terminator nothing is written, the count returned is 0 and the one
    // byte becomes 0.
    EXPECT_EQ(FormatText(one, 1, "abc", {}), 0u);
    EXPECT_EQ(one[0], 0);
}

TEST(TextFormat, ListsConversionKinds)
{
    // "%%" is not counted as a conversion, so four entries come back for the five percent signs.
    auto list = ListConversions("%s got %d of %5.1f (100%%) %n");
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].kind, TextArg::Kind::String);
    EXPECT_EQ(list[1].kind, TextArg::Kind::Int);
    EXPECT_EQ(list[2].kind, TextArg::Kind::Float);
    EXPECT_EQ(list[2].text, "%5.1f");
    // %n is listed with its place kept but marked bad.
    EXPECT_TRUE(list[3].bad);
    EXPECT_FALSE(list[0].bad);
}
