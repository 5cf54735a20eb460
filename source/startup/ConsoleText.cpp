/*
 * Converts between Windows-1252 and the terminal's character set with iconv, looking the
 * terminal's set up once from the locale. When the conversion cannot be opened the input comes
 * back unchanged, and each byte that will not convert becomes '?'.
 */
#include "startup/ConsoleText.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>

namespace {

// The terminal's character set, from the environment's locale (read once).
const std::string& TerminalCharset()
{
    // A static local, so the lookup runs on the first call only; no locale, or an ASCII set, gives
    // UTF-8.
    static const std::string charset = [] {
        locale_t locale = newlocale(LC_CTYPE_MASK, "", nullptr);
        std::string name = locale ? nl_langinfo_l(CODESET, locale) : "";
        if (locale) freelocale(locale);
        if (name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII") name = "UTF-8";
        return name;
    }();
    return charset;
}

std::string Convert(const std::string& text, const std::string& to, const std::string& from)
{
    if (text.empty()) return text;
    iconv_t cd = iconv_open((to + "//TRANSLIT").c_str(), from.c_str());
    // When iconv has no such conversion, the text comes back unchanged.
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    std::string input = text;
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof buffer;
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, sizeof buffer - oLeft);
        // E2BIG only means the 1024-byte buffer filled; it was flushed above, so the loop goes on.
        // Any other error skips one input byte.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte that does not convert: a question mark for it, then on.
            out += '?';
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string ToConsole(const std::string& ansi)
{
    return Convert(ansi, TerminalCharset(), "WINDOWS-1252");
}

std::string FromConsole(const std::string& text)
{
    return Convert(text, "WINDOWS-1252", TerminalCharset());
}

void PrintConsole(std::FILE* stream, const std::string& ansi)
{
    const std::string text = ToConsole(ansi);
    std::fwrite(text.data(), 1, text.size(), stream);
}
