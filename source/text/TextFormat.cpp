/*
 * Formats printf-style texts that come in as data, printing a conversion only when its argument's
 * kind matches. Parse splits one conversion into flags, width and precision, a length modifier and
 * a letter, and marks anything unsupported. ListConversions reports these conversions for
 * checking. FormatText prints each matching conversion rebuilt from the parsed parts with a length
 * of its own, so snprintf reads exactly the type passed.
 */
#include "text/TextFormat.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

// One conversion parsed out of a format: the text between "%" and the conversion letter, normalised.
struct Directive {
    std::string flagsWidthPrecision; // flags, width and precision as written
    std::string length;              // "", "h", "hh", "l", "ll", "I64", ...
    char letter = 0;
    size_t end = 0; // index just past the conversion letter
    bool bad = false;
};

Directive Parse(std::string_view fmt, size_t pos)
{
    // pos is just past the "%".
    Directive directive;
    size_t i = pos;
    while (i < fmt.size() && std::strchr("-+ #0", fmt[i])) directive.flagsWidthPrecision += fmt[i++];
    long number = 0;
    // A '.' resets the running number, so width and precision are checked separately: "%10.2f"
    // passes and "%300d" is bad. The number stops growing at 100000, so a long run of digits
    // cannot overflow.
    while (i < fmt.size() && ((fmt[i] >= '0' && fmt[i] <= '9') || fmt[i] == '.' || fmt[i] == '*')) {
        if (fmt[i] == '*') directive.bad = true;
        number = fmt[i] >= '0' && fmt[i] <= '9' ? std::min(number * 10 + (fmt[i] - '0'), 100000L) : 0;
        // Widths and precisions beyond any message buffer are not printed.
        if (number > 255) directive.bad = true;
        directive.flagsWidthPrecision += fmt[i++];
    }
    while (i < fmt.size() && std::strchr("hlLqjzt", fmt[i])) directive.length += fmt[i++];
    // I64 and I32 replace any length letters read before them: I64 becomes ll, and I32 becomes the
    // plain 32-bit width.
    if (fmt.compare(i, 3, "I64") == 0) {
        directive.length = "ll";
        i += 3;
    } else if (fmt.compare(i, 3, "I32") == 0) {
        directive.length = "";
        i += 3;
    }
    // A format that ends inside a conversion is bad, and end is set to the format's size so that
    // callers resume past it.
    if (i >= fmt.size()) {
        directive.bad = true;
        directive.end = fmt.size();
        return directive;
    }
    directive.letter = fmt[i];
    directive.end = i + 1;
    if (!std::strchr("diouxXcfFeEgGaAs", directive.letter)) directive.bad = true;
    if (directive.letter == 's' && !directive.length.empty()) directive.bad = true; // wide strings are never passed
    return directive;
}

TextArg::Kind KindOf(char letter)
{
    if (std::strchr("fFeEgGaA", letter)) return TextArg::Kind::Float;
    if (letter == 's') return TextArg::Kind::String;
    // Every accepted letter that is neither a float letter nor s is an integer conversion, c
    // included.
    return TextArg::Kind::Int;
}

// Integer conversions take the value at the width that the length modifier names, as the C library on the
// original platform did (long is 32 bits there).
int64_t Narrow(int64_t v, const std::string& length, bool isSigned)
{
    if (length == "ll" || length == "j" || length == "q" || length == "z" || length == "t")
        return v;
    if (length == "hh") return isSigned ? int64_t{static_cast<int8_t>(v)} : int64_t{static_cast<uint8_t>(v)};
    if (length == "h") return isSigned ? int64_t{static_cast<int16_t>(v)} : int64_t{static_cast<uint16_t>(v)};
    // Any other length, including none, l and L, takes 32 bits: 300 under %hhd prints 44, and -1
    // under %u prints 4294967295.
    return isSigned ? int64_t{static_cast<int32_t>(v)} : int64_t{static_cast<uint32_t>(v)};
}

} // namespace

std::vector<Conversion> ListConversions(std::string_view fmt)
{
    std::vector<Conversion> out;
    for (size_t i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%') continue;
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            ++i;
            continue;
        }
        Directive directive = Parse(fmt, i + 1);
        // Bad conversions are reported as String, so a check that expects another kind fails on
        // them.
        Conversion c{directive.bad ? TextArg::Kind::String : KindOf(directive.letter), directive.bad,
                     std::string(fmt.substr(i, directive.end - i))};
        out.push_back(c);
        i = directive.end - 1;
    }
    return out;
}

size_t FormatText(char* out, size_t size, const char* fmt, const std::vector<TextArg>& args)
{
    if (size == 0) return 0;
    size_t used = 0;
    out[0] = 0;
    // Copies as much as fits and always writes the zero after it, so out stays terminated after
    // every step.
    auto append = [&](const char* p, size_t n) {
        size_t room = size - 1 - used;
        if (n > room) n = room;
        std::memcpy(out + used, p, n);
        used += n;
        out[used] = 0;
    };

    std::string_view f(fmt ? fmt : "");
    size_t next = 0;
    // Stops as soon as the buffer is full, since nothing more could be appended.
    for (size_t i = 0; i < f.size() && used < size - 1; ++i) {
        if (f[i] != '%') {
            append(&f[i], 1);
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            append("%", 1);
            ++i;
            continue;
        }
        Directive directive = Parse(f, i + 1);
        std::string_view written = f.substr(i, directive.end - i);
        i = directive.end - 1;
        const TextArg* arg = next < args.size() ? &args[next] : nullptr;
        // Copies the conversion as written. An argument is consumed only when the conversion is
        // well formed and an argument exists, so a kind mismatch uses up its argument but a bad
        // conversion does not.
        if (directive.bad || !arg || arg->kind != KindOf(directive.letter)) {
            append(written.data(), written.size());
            if (!directive.bad && arg) ++next;
            continue;
        }
        ++next;
        char piece[512];
        std::string one = "%" + directive.flagsWidthPrecision;
        int n = 0;
        switch (arg->kind) {
        case TextArg::Kind::String:
            one += 's';
            n = std::snprintf(piece, sizeof piece, one.c_str(), arg->s);
            break;
        case TextArg::Kind::Float:
            one += directive.letter;
            n = std::snprintf(piece, sizeof piece, one.c_str(), arg->f);
            break;
        case TextArg::Kind::Int: {
            bool isSigned = directive.letter == 'd' || directive.letter == 'i';
            int64_t v = Narrow(arg->i, directive.length, isSigned);
            if (directive.letter == 'c') {
                one += 'c';
                n = std::snprintf(piece, sizeof piece, one.c_str(), static_cast<unsigned char>(v));
            } else {
                // The narrowed value is always passed as long long, so the rebuilt conversion
                // names ll whatever length the text wrote.
                one += "ll";
                one += directive.letter;
                n = isSigned ? std::snprintf(piece, sizeof piece, one.c_str(), static_cast<long long>(v))
                             : std::snprintf(piece, sizeof piece, one.c_str(), static_cast<unsigned long long>(v));
            }
            break;
        }
        }
        // snprintf returns the full length even when the piece was cut, so the count is capped at
        // what piece holds.
        if (n > 0) append(piece, std::min(static_cast<size_t>(n), sizeof piece - 1));
    }
    return used;
}
