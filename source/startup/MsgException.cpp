/*
 * Builds the text of a fatal error in the shared gMessageBuffer and throws MsgException, which
 * carries nothing, so whoever catches it must read the buffer before anything writes into it
 * again. Each raise first writes the location line with WriteLocation and then formats its message
 * directly behind it, in whatever room that line leaves.
 */
#include "startup/MsgException.h"

#include <cstdio>
#include <cstring>

#include "text/TextTable.h"

char gMessageBuffer[MESSAGE_BUFFER_SIZE];

const char* const MSG_UNABLE_TO_LOAD = "Deutsch: %s konnte nicht geladen werden.\n"
                                       "English: Unable to load %s.\n"
                                       "Fran\xE7"
                                       "ais: %s n'a pas pu \xEAtre charg\xE9.";
const char* const MSG_NO_LOCALIZED_TEXTS = "Deutsch: Lokalisierte Daten k\xF6nnen nicht geladen werden.\n"
                                           "English: Unable to load localized resources.\n"
                                           "Fran\xE7"
                                           "ais: Impossible de charger les donn\xE9"
                                           "es de langue.";

namespace {

const char* UnitName(const FatalSite& where)
{
    // Keeps only the part after the last '/', e.g. "source/startup/StartUp.cpp" gives
    // "StartUp.cpp"; a path without '/' is kept whole.
    const char* path = where.file;
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Writes the location line and returns where the message goes.
size_t WriteLocation(const FatalSite& where)
{
    int n = std::snprintf(gMessageBuffer, MESSAGE_BUFFER_SIZE, "%s %u / %s %s:\n", UnitName(where),
                          where.line, __DATE__, __TIME__);
    // snprintf returns the length it would have written and a negative value on failure; clamping
    // to size - 1 makes a too-long location line end on the terminating null, so the message
    // always has at least one byte of room.
    if (n < 0) n = 0;
    return std::min(static_cast<size_t>(n), MESSAGE_BUFFER_SIZE - 1);
}

} // namespace

void RaiseFatalText(const FatalText& text, const std::vector<TextArg>& args)
{
    size_t at = WriteLocation(text.where);
    char* out = gMessageBuffer + at;
    size_t room = MESSAGE_BUFFER_SIZE - at;
    if (TextTable::IsLoaded()) {
        // The text's own format decides how the arguments are used; FormatText is given only the
        // room left behind the location line.
        FormatText(out, room, Text(text.number), args);
    } else {
        // No text table (a tool run without the resource library): name the text and show its arguments.
        size_t used = static_cast<size_t>(std::max(0, std::snprintf(out, room, "text %d", text.number)));
        // Pieces are appended at the current end until the buffer is full (used reaches room - 1),
        // giving e.g. text 25: "maps/a.lvl", 3.
        for (size_t i = 0; i < args.size() && used < room - 1; ++i) {
            const TextArg& a = args[i];
            const char* sep = i == 0 ? ": " : ", ";
            int n = 0;
            switch (a.kind) {
            case TextArg::Kind::String:
                n = std::snprintf(out + used, room - used, "%s\"%s\"", sep, a.s);
                break;
            case TextArg::Kind::Int:
                n = std::snprintf(out + used, room - used, "%s%lld", sep, static_cast<long long>(a.i));
                break;
            case TextArg::Kind::Float:
                n = std::snprintf(out + used, room - used, "%s%f", sep, a.f);
                break;
            }
            // snprintf reports the untruncated length, so used is clamped to room - 1 to keep out
            // + used inside the buffer.
            used = std::min(room - 1, used + static_cast<size_t>(std::max(0, n)));
        }
    }
    throw MsgException();
}

void RaiseFatalFixed(const FatalFixed& message, const std::vector<TextArg>& args)
{
    size_t at = WriteLocation(message.where);
    // Takes one of the built-in formats directly, so it works before the text table is loaded.
    FormatText(gMessageBuffer + at, MESSAGE_BUFFER_SIZE - at, message.format, args);
    throw MsgException();
}
