#include "text/TextFormat.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

// One conversion parsed out of a format: the text between "%" and the conversion letter, normalised.
struct Spec {
    std::string flagsWidthPrecision; // flags, width and precision as written
    std::string length;              // "", "h", "hh", "l", "ll", "I64", ...
    char letter = 0;
    size_t end = 0; // index just past the conversion letter
    bool bad = false;
};

Spec Parse(std::string_view fmt, size_t pos)
{
    // pos is just past the "%".
    Spec spec;
    size_t i = pos;
    while (i < fmt.size() && std::strchr("-+ #0", fmt[i])) spec.flagsWidthPrecision += fmt[i++];
    long number = 0;
    while (i < fmt.size() && ((fmt[i] >= '0' && fmt[i] <= '9') || fmt[i] == '.' || fmt[i] == '*')) {
        if (fmt[i] == '*') spec.bad = true;
        number = fmt[i] >= '0' && fmt[i] <= '9' ? std::min(number * 10 + (fmt[i] - '0'), 100000L) : 0;
        // Widths and precisions beyond any message buffer are not printed.
        if (number > 255) spec.bad = true;
        spec.flagsWidthPrecision += fmt[i++];
    }
    while (i < fmt.size() && std::strchr("hlLqjzt", fmt[i])) spec.length += fmt[i++];
    if (fmt.compare(i, 3, "I64") == 0) {
        spec.length = "ll";
        i += 3;
    } else if (fmt.compare(i, 3, "I32") == 0) {
        spec.length = "";
        i += 3;
    }
    if (i >= fmt.size()) {
        spec.bad = true;
        spec.end = fmt.size();
        return spec;
    }
    spec.letter = fmt[i];
    spec.end = i + 1;
    if (!std::strchr("diouxXcfFeEgGaAs", spec.letter)) spec.bad = true;
    if (spec.letter == 's' && !spec.length.empty()) spec.bad = true; // wide strings are never passed
    return spec;
}

TextArg::Kind KindOf(char letter)
{
    if (std::strchr("fFeEgGaA", letter)) return TextArg::Kind::Float;
    if (letter == 's') return TextArg::Kind::String;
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
        Spec spec = Parse(fmt, i + 1);
        Conversion c{spec.bad ? TextArg::Kind::String : KindOf(spec.letter), spec.bad,
                     std::string(fmt.substr(i, spec.end - i))};
        out.push_back(c);
        i = spec.end - 1;
    }
    return out;
}

size_t FormatText(char* out, size_t size, const char* fmt, const std::vector<TextArg>& args)
{
    if (size == 0) return 0;
    size_t used = 0;
    out[0] = 0;
    auto append = [&](const char* p, size_t n) {
        size_t room = size - 1 - used;
        if (n > room) n = room;
        std::memcpy(out + used, p, n);
        used += n;
        out[used] = 0;
    };

    std::string_view f(fmt ? fmt : "");
    size_t next = 0;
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
        Spec spec = Parse(f, i + 1);
        std::string_view written = f.substr(i, spec.end - i);
        i = spec.end - 1;
        const TextArg* arg = next < args.size() ? &args[next] : nullptr;
        if (spec.bad || !arg || arg->kind != KindOf(spec.letter)) {
            append(written.data(), written.size());
            if (!spec.bad && arg) ++next;
            continue;
        }
        ++next;
        char piece[512];
        std::string one = "%" + spec.flagsWidthPrecision;
        int n = 0;
        switch (arg->kind) {
        case TextArg::Kind::String:
            one += 's';
            n = std::snprintf(piece, sizeof piece, one.c_str(), arg->s);
            break;
        case TextArg::Kind::Float:
            one += spec.letter;
            n = std::snprintf(piece, sizeof piece, one.c_str(), arg->f);
            break;
        case TextArg::Kind::Int: {
            bool isSigned = spec.letter == 'd' || spec.letter == 'i';
            int64_t v = Narrow(arg->i, spec.length, isSigned);
            if (spec.letter == 'c') {
                one += 'c';
                n = std::snprintf(piece, sizeof piece, one.c_str(), static_cast<unsigned char>(v));
            } else {
                one += "ll";
                one += spec.letter;
                n = isSigned ? std::snprintf(piece, sizeof piece, one.c_str(), static_cast<long long>(v))
                             : std::snprintf(piece, sizeof piece, one.c_str(), static_cast<unsigned long long>(v));
            }
            break;
        }
        }
        if (n > 0) append(piece, std::min(static_cast<size_t>(n), sizeof piece - 1));
    }
    return used;
}
