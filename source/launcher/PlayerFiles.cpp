/*
 * Parsers and writers for the launcher's small text files. Each file has a pure function of bytes
 * (ParseX or XImage) and a thin ReadX or WriteX around it, which fetches bytes from the archive or
 * the current directory, or hands them to WritePlayerFile. Parsing goes through istringstream, so
 * numbers skip white space, and a failed read ends a loop while keeping what was read before it.
 * Campaign and status files check their version through FatalError with text 29. Options and users
 * files have no version and fall back to defaults.
 */
#include "launcher/PlayerFiles.h"

#include <iterator>
#include <sstream>

#include "archive/CFSReader.h"
#include "launcher/PlayerFile.h"
#include "startup/MsgException.h"
#include "toolbox/DataFolders.h"
#include "win32_kernel.h"

namespace PlayerFiles {
namespace {

constexpr size_t LINE_LIMIT = 259;

// Reads a line up to the line feed (consumed); a longer line is cut to the limit, its rest skipped.
std::string ReadLine(std::istream& in, size_t limit = LINE_LIMIT)
{
    std::string line;
    std::getline(in, line);
    // The cut comes after getline, so the whole line, including its rest, is consumed and the next
    // read starts on the following line.
    if (line.size() > limit) line.resize(limit);
    return line;
}

} // namespace

std::wstring ToWide(const std::string& text)
{
    // A zero length would make MultiByteToWideChar fail, so empty text returns at once. The first
    // call measures and the second converts; a failed measure gives an empty string.
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string ToAnsi(const std::wstring& text)
{
    if (text.empty()) return {};
    // Uses the same measure-then-convert pattern as ToWide. Characters the code page lacks are
    // replaced by the system's default character.
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string ansi(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), ansi.data(), n, nullptr,
                            nullptr);
    return ansi;
}

// ---- campaign.dat

std::vector<std::string> ParseCampaign(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    // Carriage returns are removed anywhere, not only at line ends, so "A\r\nB" and "A\nB" give
    // the same names.
    for (char c : bytes)
        if (c != '\r') text += c;
    std::istringstream in(text);
    unsigned version = 0;
    in >> version;
    // A file that does not start with a number leaves version at 0, which fails this check too.
    if (version != 1) FatalError(29, version, CAMPAIGN);
    std::vector<std::string> order;
    // get consumes the single character after the version, normally its line feed. If nothing
    // follows, there are no names.
    if (in.get() == std::char_traits<char>::eof()) return order;
    // Every piece between line feeds is a name, the empty one after a final line feed included.
    const std::string rest = text.substr(static_cast<size_t>(in.tellg()));
    size_t start = 0;
    for (;;) {
        const size_t end = rest.find('\n', start);
        std::string name = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (name.size() > LINE_LIMIT) name.resize(LINE_LIMIT);
        order.push_back(std::move(name));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return order;
}

std::vector<std::string> ReadCampaign()
{
    const std::string path = Folders::DataRoot + CAMPAIGN;
    DWORD size = 0;
    // The archive's buffer is copied before ReleaseFile returns it. A missing file returns early,
    // so it never reaches the version check.
    const BYTE* data = gArchive.LoadFile(path, &size);
    if (!data) return {};
    std::string bytes(reinterpret_cast<const char*>(data), size);
    gArchive.ReleaseFile(data);
    return ParseCampaign(bytes);
}

// ---- status.dat

void ParseStatus(const std::string& bytes, const std::vector<LevelInfo*>& levels)
{
    // The format is a version line, a count line, then for each entry a name, a tab and the
    // reached difficulty, e.g. "1\n2\nA\t3\nB\t-1\n".
    std::istringstream in(bytes);
    unsigned version = 0;
    in >> version;
    if (version != 1) FatalError(29, version, STATUS);
    in.get();
    unsigned count = 0;
    in >> count;
    for (unsigned i = 0; in && i < count; ++i) {
        // This get consumes the line feed in front of each name. Without it, getline would return
        // "\nA" instead of "A".
        in.get();
        std::string name;
        std::getline(in, name, '\t');
        if (name.size() > LINE_LIMIT) name.resize(LINE_LIMIT);
        int32_t reached = -1;
        in >> reached;
        // A truncated entry or a non-number ends reading. Matches applied before it stay applied.
        if (!in) break;
        // Every level bearing the name takes the value. Unknown names are ignored, and a name
        // listed twice keeps the later value.
        for (LevelInfo* level : levels)
            if (name == level->name) level->reachedDifficulty = reached;
    }
}

std::string StatusImage(const std::vector<LevelInfo*>& levels)
{
    std::ostringstream out;
    // The count written is the list's size, so the image reads back with every level.
    out << 1 << '\n' << levels.size() << '\n';
    for (const LevelInfo* level : levels)
        out << level->name << '\t' << level->reachedDifficulty << '\n';
    return out.str();
}

void ReadStatus(const std::vector<LevelInfo*>& levels)
{
    std::string bytes;
    // The name is relative, so the file is looked up in the current directory.
    if (ReadPlayerFile(STATUS, bytes)) ParseStatus(bytes, levels);
}

void WriteStatus(const std::vector<LevelInfo*>& levels)
{
    // A failed write keeps the old file, as WritePlayerFile guarantees.
    WritePlayerFile(STATUS, StatusImage(levels));
}

// ---- options.ini

namespace {

// A text up to its first line break: a line of a file edited on another system without its carriage
// return, or a name that would otherwise break the file's lines.
std::string OneLine(const std::string& text)
{
    // Without a line break, find_first_of returns npos, and substr(0, npos) keeps the whole text.
    return text.substr(0, text.find_first_of("\r\n"));
}

// The lines after the fifth field (the stream stands right behind it).
void ParseExtraOptions(std::istream& in, ExtraOptions& extra)
{
    std::string line;
    // The fifth field was read with >>, which leaves the rest of its line; this getline discards
    // it.
    std::getline(in, line); // the end of the fifth field's line
    if (!std::getline(in, line)) return;
    line = OneLine(line);
    // Anything other than exactly "0" or "1" keeps the default.
    if (line == "0" || line == "1") extra.muteInBackground = line == "1";
    if (!std::getline(in, line)) return;
    extra.audioDevice = OneLine(line);
    if (extra.audioDevice.size() > LINE_LIMIT) extra.audioDevice.resize(LINE_LIMIT);
    if (!std::getline(in, line)) return;
    line = OneLine(line);
    if (line == "0" || line == "1") extra.wholeNumberScaling = line == "1";
    extra.laterLines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

LauncherOptions ParseOptions(const std::string& bytes, ExtraOptions* extra)
{
    LauncherOptions options;
    // The extras are reset first, so a short file never leaves the caller's earlier values in
    // place.
    if (extra) *extra = ExtraOptions{};
    std::istringstream in(bytes);
    unsigned rate = 0;
    bool music = false, sync = false, colour = false;
    int32_t difficulty = 0;
    // A switch other than 0 or 1 fails its bool read. Example: "75\n1\nx" keeps rate 75 and music
    // on, then stops. Sync, difficulty and colour keep their defaults, and no extra line is read.
    if (!(in >> rate)) return options;
    // The rate is cut to 16 bits, so 65611 becomes 75.
    options.refreshRate = static_cast<uint16_t>(rate);
    if (!(in >> music)) return options;
    options.music = music;
    if (!(in >> sync)) return options;
    options.verticalSync = sync;
    if (!(in >> difficulty)) return options;
    options.difficulty = difficulty;
    if (!(in >> colour)) return options;
    options.prefer32BitColour = colour;
    if (extra) ParseExtraOptions(in, *extra);
    return options;
}

std::string OptionsImage(const LauncherOptions& options, const ExtraOptions& extra)
{
    std::ostringstream out;
    // All eight lines are always written, even when the file held fewer, so the next read finds
    // the extra values.
    out << options.refreshRate << '\n'
        << (options.music ? 1 : 0) << '\n'
        << (options.verticalSync ? 1 : 0) << '\n'
        << options.difficulty << '\n'
        << (options.prefer32BitColour ? 1 : 0) << '\n'
        << (extra.muteInBackground ? 1 : 0) << '\n'
        << OneLine(extra.audioDevice) << '\n'
        << (extra.wholeNumberScaling ? 1 : 0) << '\n'
        << extra.laterLines;
    return out.str();
}

LauncherOptions ReadOptions(ExtraOptions* extra)
{
    std::string bytes;
    if (!ReadPlayerFile(OPTIONS, bytes)) {
        if (extra) *extra = ExtraOptions{};
        return LauncherOptions{};
    }
    return ParseOptions(bytes, extra);
}

void WriteOptions(const LauncherOptions& options, const ExtraOptions& extra)
{
    WritePlayerFile(OPTIONS, OptionsImage(options, extra));
}

void CheckOptions(LauncherOptions& options, const OptionLimits& limits)
{
    // Example: a rate of 75 on a display offering {0, 60} becomes 0.
    if (!limits.refreshRates.count(options.refreshRate)) options.refreshRate = 0;
    if (!limits.soundOn) options.music = false;
    // Sync changes only when the adapter offers exactly one of the two modes. When it offers both
    // or neither, the stored choice stays.
    if (options.verticalSync && !limits.canSyncToRetrace && limits.canPresentImmediately)
        options.verticalSync = false;
    else if (!options.verticalSync && !limits.canPresentImmediately && limits.canSyncToRetrace)
        options.verticalSync = true;
    // The unsigned cast folds negatives into the same test: -1 becomes 4294967295 and is reset to
    // 0, like 4.
    if (static_cast<uint32_t>(options.difficulty) >= 4) options.difficulty = 0;
}

// ---- users.ini

std::vector<UserEntry> ParseUsers(const std::string& bytes)
{
    std::vector<UserEntry> users;
    std::istringstream in(bytes);
    // The format is a count, then for each user a name line, a second line and a 0 or 1 flag.
    int32_t count = 0;
    in >> count;
    for (int32_t i = 0; in && i < count; ++i) {
        std::string rest;
        // Example "1\nAnn\n\n0\n": the count is 1, this getline takes the empty rest of that line,
        // ReadLine gives "Ann" and then "", and the flag reads 0.
        std::getline(in, rest); // the end of the line that holds the count or the previous flag
        UserEntry user;
        user.name = ToWide(ReadLine(in));
        user.second = ToWide(ReadLine(in));
        in >> user.flag;
        // A failed flag read drops that user and ends the list. A zero or negative count reads no
        // user.
        if (!in) break;
        users.push_back(std::move(user));
    }
    return users;
}

std::string UsersImage(const std::vector<UserEntry>& users)
{
    std::ostringstream out;
    out << static_cast<int32_t>(users.size()) << '\n';
    for (const UserEntry& user : users)
        out << ToAnsi(user.name) << '\n' << ToAnsi(user.second) << '\n' << (user.flag ? 1 : 0) << '\n';
    return out.str();
}

std::vector<UserEntry> ReadUsers()
{
    std::string bytes;
    // A missing or unreadable file gives no users.
    if (!ReadPlayerFile(USERS, bytes)) return {};
    return ParseUsers(bytes);
}

void WriteUsers(const std::vector<UserEntry>& users)
{
    WritePlayerFile(USERS, UsersImage(users));
}

} // namespace PlayerFiles
