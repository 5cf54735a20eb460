#pragma once
// printf-style formatting of texts that come from the resource library. The texts are data, so a text whose
// conversions do not match the arguments that the program passes must never be able to read a wrong
// argument: every conversion is checked against its argument before it is printed, and a conversion without
// a matching argument is copied out as it stands.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct TextArg {
    enum class Kind { Int, Float, String };
    Kind kind;
    int64_t i = 0;
    double f = 0.0;
    const char* s = nullptr;

    TextArg(const char* v) : kind(Kind::String), s(v ? v : "(null)") {}
    TextArg(char* v) : TextArg(static_cast<const char*>(v)) {}
    TextArg(const std::string& v) : kind(Kind::String), s(v.c_str()) {}
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    TextArg(T v) : kind(Kind::Int), i(static_cast<int64_t>(v))
    {
    }
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    TextArg(T v) : kind(Kind::Float), f(static_cast<double>(v))
    {
    }
};

// Formats fmt with args into out (at most size bytes with the terminating zero; longer output is cut).
// Returns the number of bytes written, without the zero.
size_t FormatText(char* out, size_t size, const char* fmt, const std::vector<TextArg>& args);

// The argument kinds that fmt's conversions ask for, in order ("%%" asks for none). A conversion that can
// never be printed safely (%n, %p, "*" widths, unknown letters) is reported as Kind::String with bad = true.
struct Conversion {
    TextArg::Kind kind;
    bool bad = false;
    std::string text; // the conversion as written, "%5.2f" for example
};
std::vector<Conversion> ListConversions(std::string_view fmt);
