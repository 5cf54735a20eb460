// Windows-1252 and UTF-8 conversions with the Windows rules for counts and buffer sizes.
#include <gtest/gtest.h>
#include <string>

#include "win32_kernel.h"

namespace {

// Asks for the count with a null buffer, then converts into a string of exactly that size. The
// explicit length means no terminator is added. A count of 0, from empty input or failure, skips
// the second call.
std::wstring ToWide(UINT cp, const std::string& s, DWORD flags = 0)
{
    int n = MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    if (n) {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, s.data(), static_cast<int>(s.size()), w.data(), n), n);
    }
    return w;
}

// Same two-step pattern as ToWide; with no default character given, characters that cannot be
// encoded come back replaced, not refused.
std::string ToBytes(UINT cp, const std::wstring& w)
{
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    if (n) {
        EXPECT_EQ(
            WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr),
            n);
    }
    return s;
}

TEST(CodePages, Windows1252BytesMapAsWindowsMapsThem)
{
    struct Case {
        unsigned char byte;
        wchar_t wide;
    } cases[] = {
        {0x41, L'A'},   {0x7F, 0x7F},   {0x80, 0x20AC},                                 // euro sign
        {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D}, // undefined bytes
        {0x8A, 0x0160}, {0x92, 0x2019}, {0x99, 0x2122}, {0x9F, 0x0178}, {0xA0, 0x00A0},
        {0xE7, 0x00E7}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.byte);
        EXPECT_EQ(ToWide(CP_ACP, std::string(1, static_cast<char>(k.byte))), std::wstring(1, k.wide));
    }
    // Every byte survives the round trip through wide characters and through UTF-8.
    std::string all;
    // Starts at 1, so the 255 non-zero bytes each give one wide character, hence the size checked
    // below.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = ToWide(CP_ACP, all);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(ToBytes(CP_ACP, wide), all);
    EXPECT_EQ(ToBytes(CP_ACP, ToWide(CP_UTF8, ToBytes(CP_UTF8, wide))), all);
    // Worked example: 0xE7 and 0xE9 become C3 A7 and C3 A9, and 0x80, the euro sign, becomes the
    // three bytes E2 82 AC.
    EXPECT_EQ(ToBytes(CP_UTF8, ToWide(CP_ACP, "Fran\xE7"
                                              "ais: donn\xE9"
                                              "es \x80")),
              "Fran\xC3\xA7"
              "ais: donn\xC3\xA9"
              "es \xE2\x82\xAC");
}

TEST(CodePages, CountsFollowTheWindowsRules)
{
    // -1: the terminating zero is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
    // Filled with 'x' so the next check proves the terminator was written right after "abc".
    wchar_t w[8] = {L'x', L'x', L'x', L'x', L'x'};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 8), 4);
    EXPECT_EQ(std::wstring(w), L"abc");
    // An explicit length of 2 converts only "ab" and writes no terminator.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 2, w, 8), 2);
    // Too small a buffer fails as a whole.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 3), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A zero length is refused, which is why ToWide and ToBytes skip the second call on an empty
    // count.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(MultiByteToWideChar(1253, 0, "abc", -1, w, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    char s[8];
    // Each é takes two UTF-8 bytes: 2 + 1 + 2 plus the terminator gives 6.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00e9t\u00e9", -1, nullptr, 0, nullptr, nullptr), 6);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"\u00e9t\u00e9", -1, s, 5, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    BOOL used = FALSE;
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", -1, s, 8, nullptr, &used), 0); // not allowed for UTF-8
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(CodePages, WhatCannotBeConvertedIsReplaced)
{
    // Characters outside Windows-1252 become the default character, and the caller is told.
    BOOL used = FALSE;
    char s[8] = {};
    // U+0100 and U+4E2D have no Windows-1252 byte, so each becomes '?', one byte each, for a count
    // of 3.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"a\u0100\u4e2d", 3, s, 8, nullptr, &used), 3);
    EXPECT_EQ(std::string(s, 3), "a??");
    EXPECT_TRUE(used);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u20ac\u0100", 2, s, 8, "#", &used), 2);
    EXPECT_EQ(std::string(s, 2), "\x80#");
    // used was left TRUE above, so this proves it is reset when everything converts.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"\u20ac", 1, s, 8, nullptr, &used), 1);
    EXPECT_FALSE(used);

    // Ill-formed UTF-8: one U+FFFD for each longest valid beginning; refused with MB_ERR_INVALID_CHARS.
    struct Case {
        std::string bytes;
        // wchar_t holds a whole code point here, as the one-character U+1F600 row shows.
        std::wstring wide;
    } cases[] = {
        {"\xC3", L"\uFFFD"},
        {"a\xC3(", L"a\uFFFD("},
        {"\xE0\x80\x80", L"\uFFFD\uFFFD\uFFFD"}, // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}, // a surrogate
        {"\xF0\x9F\x98", L"\uFFFD"},             // cut short
        {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600))},
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {"\xFF\xC0\xAF", L"\uFFFD\uFFFD\uFFFD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.bytes);
        EXPECT_EQ(ToWide(CP_UTF8, k.bytes), k.wide);
        // A row counts as well-formed when its expected output has no U+FFFD; only the four-byte
        // emoji row does.
        const bool valid = k.wide.find(L'\uFFFD') == std::wstring::npos;
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, k.bytes.data(),
                                      static_cast<int>(k.bytes.size()), nullptr, 0) != 0,
                  valid);
        if (!valid) {
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        }
    }
    // ToBytes takes the length from the wstring, so only the unpaired surrogate is converted,
    // without the zero.
    const wchar_t lone[] = {0xD800, 0};
    EXPECT_EQ(ToBytes(CP_UTF8, lone), "\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 1, nullptr, 0, nullptr, nullptr), 0);
}

} // namespace
