// MultiByteToWideChar and WideCharToMultiByte for the two code pages the program uses: the ANSI code page,
// which is Windows-1252 here as on the Western European Windows the texts were written for, and UTF-8.
// wchar_t is 32 bits here, so every code point is one wide character (no surrogate pairs).
#include <cstring>
#include <cwchar>
#include <string>

#include "kernel/Errors.h"

namespace {

using platform::kernel::Fail;

// Windows-1252 bytes 0x80 to 0x9F. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) map to the C1 control characters of the same value, as Windows' own table maps them.
constexpr char32_t HIGH_BLOCK[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char32_t FromAnsi(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? HIGH_BLOCK[byte - 0x80] : byte;
}

// The byte for a code point, or -1 when Windows-1252 has none. Every C1 control maps to its own byte value
// (the best fit Windows uses for the ones the table does not name).
int ToAnsi(char32_t c)
{
    if (c < 0x100 && (c < 0x80 || c > 0x9F)) return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (HIGH_BLOCK[i] == c) return 0x80 + i;
    if (c >= 0x80 && c <= 0x9F) return static_cast<int>(c);
    return -1;
}

constexpr char32_t REPLACEMENT = 0xFFFD;

// Decodes UTF-8. An ill-formed sequence becomes one U+FFFD for its longest valid beginning (at least one
// byte), the rule Unicode recommends and Windows follows. Returns false at the first ill-formed sequence
// when strict.
bool DecodeUtf8(const unsigned char* s, size_t n, std::u32string& out, bool strict)
{
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += b;
            ++i;
            continue;
        }
        size_t need;
        char32_t c;
        unsigned char lo = 0x80, hi = 0xBF; // the allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            c = b & 0x0F;
            if (b == 0xE0) lo = 0xA0; // no overlong forms
            if (b == 0xED) hi = 0x9F; // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            c = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F; // nothing above U+10FFFF
        } else {
            if (strict) return false;
            out += REPLACEMENT;
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k <= need; ++k) {
            if (i + k >= n) break;
            const unsigned char t = s[i + k];
            const unsigned char tlo = k == 1 ? lo : 0x80, thi = k == 1 ? hi : 0xBF;
            if (t < tlo || t > thi) break;
            c = (c << 6) | (t & 0x3F);
        }
        if (k <= need) {
            if (strict) return false;
            out += REPLACEMENT;
            i += k;
            continue;
        }
        out += c;
        i += need + 1;
    }
    return true;
}

void EncodeUtf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsScalarValue(char32_t c)
{
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

} // namespace

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int multiByteCount, LPWSTR wide,
                               int wideCount)
{
    if (!multiByte || multiByteCount == 0 || multiByteCount < -1 || wideCount < 0 || (wideCount > 0 && !wide))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    if (codePage != CP_ACP && codePage != CP_UTF8) return Fail(ERROR_INVALID_PARAMETER, 0);
    const DWORD allowed = codePage == CP_UTF8 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_ERR_INVALID_CHARS;
    if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS, 0);

    // A count of -1 takes the string with its terminating zero, which then counts in the result.
    const size_t n = multiByteCount == -1 ? std::strlen(multiByte) + 1 : static_cast<size_t>(multiByteCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(multiByte);
    std::u32string text;
    text.reserve(n);
    if (codePage == CP_UTF8) {
        if (!DecodeUtf8(bytes, n, text, (flags & MB_ERR_INVALID_CHARS) != 0))
            return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
    } else {
        for (size_t i = 0; i < n; ++i)
            text += FromAnsi(bytes[i]);
    }
    if (text.size() > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER, 0);
    const int needed = static_cast<int>(text.size());
    if (wideCount == 0) return needed;
    if (needed > wideCount) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    for (int i = 0; i < needed; ++i)
        wide[i] = static_cast<wchar_t>(text[i]);
    return needed;
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR multiByte,
                               int multiByteCount, LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    if (!wide || wideCount == 0 || wideCount < -1 || multiByteCount < 0 || (multiByteCount > 0 && !multiByte))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    if (codePage != CP_ACP && codePage != CP_UTF8) return Fail(ERROR_INVALID_PARAMETER, 0);
    if (codePage == CP_UTF8 && (defaultChar || usedDefaultChar)) return Fail(ERROR_INVALID_PARAMETER, 0);
    const DWORD allowed = codePage == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    if (flags & ~allowed) return Fail(ERROR_INVALID_FLAGS, 0);

    const size_t n = wideCount == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wideCount);
    std::string out;
    out.reserve(n);
    bool usedDefault = false;
    for (size_t i = 0; i < n; ++i) {
        const auto c = static_cast<char32_t>(wide[i]);
        if (codePage == CP_UTF8) {
            if (IsScalarValue(c)) {
                EncodeUtf8(c, out);
            } else {
                if (flags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION, 0);
                EncodeUtf8(REPLACEMENT, out);
            }
        } else {
            const int byte = ToAnsi(c);
            if (byte >= 0) {
                out += static_cast<char>(byte);
            } else {
                out += defaultChar ? *defaultChar : '?';
                usedDefault = true;
            }
        }
    }
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (out.size() > 0x7FFFFFFF) return Fail(ERROR_INVALID_PARAMETER, 0);
    const int needed = static_cast<int>(out.size());
    if (multiByteCount == 0) return needed;
    if (needed > multiByteCount) return Fail(ERROR_INSUFFICIENT_BUFFER, 0);
    std::memcpy(multiByte, out.data(), out.size());
    return needed;
}
