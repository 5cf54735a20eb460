/*
 * Reads and writes a version-2 list of target picture settings. The file holds a version line, a
 * count, then for each setting a 0 or 1 mirrored flag, the game picture line, the replacement line
 * and a blank line. Load treats an unreadable file as fatal with text 25, and Parse treats a wrong
 * version as fatal with text 29. Save replaces the file through WritePlayerFile.
 */
#include "launcher/TargetSettingsFile.h"

#include <sstream>

#include "launcher/PlayerFile.h"
#include "startup/MsgException.h"

namespace TargetSettingsFile {
namespace {

constexpr unsigned VERSION = 2;
constexpr size_t LINE_LIMIT = 258;

std::string ReadLine(std::istream& in)
{
    std::string line;
    std::getline(in, line);
    // The line is cut after getline, so its rest is still consumed.
    if (line.size() > LINE_LIMIT) line.resize(LINE_LIMIT);
    return line;
}

} // namespace

std::string Image(const std::vector<TargetPictureSetting>& settings)
{
    std::ostringstream out;
    out << VERSION << '\n' << static_cast<int32_t>(settings.size()) << '\n';
    for (const TargetPictureSetting& s : settings) {
        out << (s.mirrored ? 1 : 0) << '\n' << s.gamePicture << '\n';
        // An empty replacement is not written. The blank line that follows then reads back as that
        // empty replacement.
        if (!s.replacement.empty()) out << s.replacement << '\n';
        out << '\n';
    }
    return out.str();
}

std::vector<TargetPictureSetting> Parse(const std::string& bytes, const std::string& fileName)
{
    std::istringstream in(bytes);
    unsigned version = 0;
    in >> version;
    // A file with no leading number leaves version at 0 and fails this check.
    if (version != VERSION) FatalError(29, version, fileName);
    in.get();
    int32_t count = 0;
    in >> count;
    std::vector<TargetPictureSetting> settings;
    for (int32_t i = 0; in && i < count; ++i) {
        TargetPictureSetting s;
        in >> s.mirrored;
        // get consumes the line feed after the flag, so the game picture's line is read from its
        // start.
        in.get();
        s.gamePicture = ReadLine(in);
        s.replacement = ReadLine(in);
        // An entry is kept only if every read succeeded. A last line without a line feed still
        // reads.
        if (!in) break;
        settings.push_back(std::move(s));
    }
    return settings;
}

std::vector<TargetPictureSetting> Load(const std::string& path)
{
    std::string bytes;
    // A missing or unreadable file is fatal with text 25, naming the path.
    if (!ReadPlayerFile(path, bytes)) FatalError(25, path);
    return Parse(bytes, path);
}

bool Save(const std::string& path, const std::vector<TargetPictureSetting>& settings)
{
    return WritePlayerFile(path, Image(settings));
}

} // namespace TargetSettingsFile
