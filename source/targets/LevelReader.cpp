/*
 * Loads a level file from the archive and keeps it as a map of sections, each a map of key to text
 * value. SelectSection picks the section the getters read, and every getter goes through Find,
 * which raises the fatal error for a missing section or key. Values stay as text and are converted
 * on each read. Any Parse clears the selection, so a section must be selected after Open.
 */
#include "targets/LevelReader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "archive/CFSReader.h"
#include "startup/MsgException.h"

namespace {

// CR and LF both count, so a CRLF pair or a run of blank lines is skipped as one break.
bool IsBreak(uint8_t c) { return c == '\r' || c == '\n'; }

} // namespace

// The map's end marks "no section selected"; Parse reassigns it for the new contents.
LevelReader::LevelReader() : mCurrent(mSections.end()) {}

LevelReader::~LevelReader() = default;

void LevelReader::Open(const char* fileName)
{
    DWORD size = 0;
    const BYTE* data = gArchive.LoadFile(fileName, &size);
    if (!data) FatalError(25, fileName);
    // The bytes go back to the archive reader even when parsing runs out of memory.
    struct Release {
        const BYTE*& bytes;
        ~Release() { gArchive.ReleaseFile(bytes); }
    } release{data};
    Parse(data, size);
}

void LevelReader::Parse(const uint8_t* data, size_t length)
{
    mSections.clear();
    mCurrent = mSections.end();
    SectionMap::iterator selected = mSections.end();
    size_t pos = 0;
    while (pos < length) {
        while (pos < length && IsBreak(data[pos])) ++pos;
        size_t start = pos;
        while (pos < length && !IsBreak(data[pos])) ++pos;
        // A line counts only when a line break ends it: the last line of a file without one is lost.
        if (pos >= length) break;
        std::string line(reinterpret_cast<const char*>(data + start), pos - start);
        // A header such as "[]" gives an empty name. A repeated header reselects the existing
        // section, so its keys merge.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            selected = mSections.try_emplace(line.substr(1, line.size() - 2)).first;
            continue;
        }
        size_t equals = line.find('=');
        // Lines without '=', with an empty key, or before any header are skipped. Because the
        // first '=' splits the line, a key cannot contain '=' but a value can.
        if (equals == std::string::npos || equals == 0 || selected == mSections.end()) continue;
        // try_emplace keeps the first value of a key that occurs twice.
        selected->second.try_emplace(line.substr(0, equals), line.substr(equals + 1));
    }
}

bool LevelReader::SelectSection(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring call consumes its list, so it works on a copy and the original stays for the
    // real write.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string name(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // Writing size + 1 bytes puts the terminator into the string's own extra byte. A negative n
    // leaves the name empty.
    if (n > 0) std::vsnprintf(name.data(), name.size() + 1, format, args);
    va_end(args);
    mCurrent = mSections.find(name);
    return mCurrent != mSections.end();
}

// Gives an empty name when none is selected, for the error text.
const char* LevelReader::SectionName() const { return mCurrent == mSections.end() ? "" : mCurrent->first.c_str(); }

void LevelReader::Fail(const char* key) const { FatalError(28, key, SectionName()); }

const std::string& LevelReader::Find(const char* key) const
{
    if (mCurrent == mSections.end()) Fail(key);
    auto it = mCurrent->second.find(key);
    if (it == mCurrent->second.end()) Fail(key);
    return it->second;
}

const char* LevelReader::GetString(const char* key)
{
    const std::string& value = Find(key);
    return value.empty() ? nullptr : value.c_str();
}

uint32_t LevelReader::GetUInt(const char* key)
{
    unsigned int v = 0;
    // sscanf returns EOF only for an empty or blank value. A value that does not start with a
    // number converts nothing and leaves v at 0.
    if (std::sscanf(Find(key).c_str(), "%u ", &v) == EOF) Fail(key);
    return v;
}

int32_t LevelReader::GetInt(const char* key)
{
    int v = 0;
    if (std::sscanf(Find(key).c_str(), "%i ", &v) == EOF) Fail(key);
    return v;
}

float LevelReader::GetFloat(const char* key)
{
    float v = 0.0f;
    if (std::sscanf(Find(key).c_str(), "%f ", &v) == EOF) Fail(key);
    return v;
}

void LevelReader::GetArray(const char* key, const char* conversion, void* destination, uint32_t count)
{
    Number kind;
    // Only these six spellings are accepted; anything else is a caller's mistake and throws
    // instead of raising the fatal error.
    if (std::strcmp(conversion, "%u") == 0 || std::strcmp(conversion, "%u ") == 0) {
        kind = Number::UInt;
    } else if (std::strcmp(conversion, "%i") == 0 || std::strcmp(conversion, "%i ") == 0) {
        kind = Number::Int;
    } else if (std::strcmp(conversion, "%f") == 0 || std::strcmp(conversion, "%f ") == 0) {
        kind = Number::Float;
    } else {
        throw std::invalid_argument("LevelReader::GetArray: unknown conversion");
    }
    const std::string& value = Find(key);
    auto* out = static_cast<unsigned char*>(destination);
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Running out of text before count numbers raises the fatal error.
        if (pos >= value.size()) Fail(key);
        const char* at = value.c_str() + pos;
        char printed[80];
        int length = 0;
        switch (kind) {
        case Number::UInt: {
            unsigned int v = 0;
            if (std::sscanf(at, "%u ", &v) != 1) Fail(key);
            // The printed length decides how far to move. In "12 7", "12 " is 3 long, so reading
            // resumes at "7". In "0.25 1", "0.250000 " is 9 long, past the value's 6 bytes, so the
            // next read fails.
            length = std::snprintf(printed, sizeof printed, "%u ", v);
            // Each number fills a 4-byte slot, so the destination must hold count x 4 bytes.
            std::memcpy(out + 4 * i, &v, 4);
            break;
        }
        case Number::Int: {
            int v = 0;
            if (std::sscanf(at, "%i ", &v) != 1) Fail(key);
            length = std::snprintf(printed, sizeof printed, "%i ", v);
            std::memcpy(out + 4 * i, &v, 4);
            break;
        }
        case Number::Float: {
            float v = 0.0f;
            if (std::sscanf(at, "%f ", &v) != 1) Fail(key);
            length = std::snprintf(printed, sizeof printed, "%f ", static_cast<double>(v));
            std::memcpy(out + 4 * i, &v, 4);
            break;
        }
        }
        // Moving on by at least one byte keeps the loop advancing.
        pos += static_cast<size_t>(length > 0 ? length : 1);
    }
}
