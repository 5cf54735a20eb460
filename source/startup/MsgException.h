#pragma once
// Fatal errors. The raising site writes a location line ("unit line / build date time:") into the one
// process-wide message buffer, appends its message and throws MsgException; the entry point shows the buffer.
#include <cstddef>
#include <source_location>
#include <vector>

#include "text/TextFormat.h"

// Carries no data: the message is in gMessageBuffer.
struct MsgException {};

constexpr size_t MESSAGE_BUFFER_SIZE = 256;
extern char gMessageBuffer[MESSAGE_BUFFER_SIZE];

// A text number of the text table together with the place that raises it (taken at the call site).
struct FatalText {
    int number;
    std::source_location where;
    FatalText(int n, std::source_location w = std::source_location::current()) : number(n), where(w) {}
};

// One of the messages built into the program (used before the text table is available).
struct FatalFixed {
    const char* format;
    std::source_location where;
    FatalFixed(const char* f, std::source_location w = std::source_location::current()) : format(f), where(w) {}
};

[[noreturn]] void RaiseFatalText(const FatalText& text, const std::vector<TextArg>& args);
[[noreturn]] void RaiseFatalFixed(const FatalFixed& message, const std::vector<TextArg>& args);

// FatalError(25, path): text 25 of the table formatted with the arguments.
template <class... Args>
[[noreturn]] void FatalError(FatalText text, const Args&... args)
{
    RaiseFatalText(text, {TextArg(args)...});
}

template <class... Args>
[[noreturn]] void FatalErrorFixed(FatalFixed message, const Args&... args)
{
    RaiseFatalFixed(message, {TextArg(args)...});
}

// The built-in three-language messages (Windows-1252).
extern const char* const MSG_UNABLE_TO_LOAD;      // one "%s" per language
extern const char* const MSG_NO_LOCALIZED_TEXTS;
