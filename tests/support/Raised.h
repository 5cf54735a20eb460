#pragma once
// What a fatal error left in the message buffer.
#include <string>

#include "startup/MsgException.h"

// The whole buffer (location line and message) after f raised, or "(nothing raised)".
template <class F> std::string RaisedBuffer(F f)
{
    try {
        f();
    } catch (const MsgException&) {
        return gMessageBuffer;
    }
    return "(nothing raised)";
}

// Only the message, after the location line.
template <class F> std::string RaisedText(F f)
{
    std::string buffer = RaisedBuffer(f);
    const size_t line = buffer.find('\n');
    return line == std::string::npos ? buffer : buffer.substr(line + 1);
}
