#pragma once
// Fatal errors. The raising site writes a location line ("unit line / build date time:") into the one
// process-wide message buffer, appends its message and throws MsgException; the entry point shows the buffer.
#include <cstddef>
#include <vector>

#include "text/TextFormat.h"

// Carries no data: the message is in gMessageBuffer.
struct MsgException {};

constexpr size_t MESSAGE_BUFFER_SIZE = 256;
extern char gMessageBuffer[MESSAGE_BUFFER_SIZE];

// The place that raises a fatal error, taken at the call site by the default arguments below (the compiler
// builtins work in every compiler we build with, unlike std::source_location).
struct FatalSite {
    const char* file;
    unsigned line;
};

// A text number of the text table together with the place that raises it.
struct FatalText {
    int number;
    FatalSite where;
    FatalText(int n, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
        : number(n), where{file, line}
    {
    }
};

// One of the messages built into the program (used before the text table is available).
struct FatalFixed {
    const char* format;
    FatalSite where;
    FatalFixed(const char* f, const char* file = __builtin_FILE(), unsigned line = __builtin_LINE())
        : format(f), where{file, line}
    {
    }
};

[[noreturn]] void RaiseFatalText(const FatalText& text, const std::vector<TextArg>& args);
[[noreturn]] void RaiseFatalFixed(const FatalFixed& message, const std::vector<TextArg>& args);

// FatalError(25, path): text 25 of the table formatted with the arguments.
template <class... Args> [[noreturn]] void FatalError(FatalText text, const Args&... args)
{
    RaiseFatalText(text, {TextArg(args)...});
}

template <class... Args> [[noreturn]] void FatalErrorFixed(FatalFixed message, const Args&... args)
{
    RaiseFatalFixed(message, {TextArg(args)...});
}

// The built-in three-language messages (Windows-1252).
extern const char* const MSG_UNABLE_TO_LOAD; // one "%s" per language
extern const char* const MSG_NO_LOCALIZED_TEXTS;
