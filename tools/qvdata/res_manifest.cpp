/*
 * Turns a resource manifest into entries of a ResourceSet. ReadManifest reads the whole manifest
 * and cuts it into lines at '\n'. Split breaks each line into words; Number parses the language
 * and Key parses the name and any custom type. The named file is read with ReadWholeFile and
 * handed to the set's bitmap, icon or plain Add call. The first bad line stops the read, leaving
 * "path:line: reason" in error.
 */
#include "res_manifest.h"

#include <cstdlib>

#include "win32_kernel.h"

namespace {

// Splits a line into words; double quotes group a word (and mark it as quoted).
bool Split(const std::string& line, std::vector<std::pair<std::string, bool>>& words, std::string& error)
{
    // A quote opens a word only at its start, and the closing quote ends it without needing a
    // blank, so `"a b"c` gives the quoted word a b and then the bare word c. '\r' counts as a
    // blank, so CRLF lines split cleanly.
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        if (i == line.size()) return true;
        if (line[i] == '"') {
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "missing closing quote";
                return false;
            }
            words.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            size_t end = line.find_first_of(" \t\r", i);
            if (end == std::string::npos) end = line.size();
            words.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
}

// Accepts decimal digits, or 0x/0X followed by hexadecimal, at most ten characters. strtoul must
// consume all of it, so "0x1G" fails on *end. The result must not pass limit: 70000 against 0xFFFF
// fails.
bool Number(const std::string& text, uint32_t limit, uint32_t& value)
{
    if (text.empty() || text.size() > 10) return false;
    char* end = nullptr;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (!hex && text.find_first_not_of("0123456789") != std::string::npos) return false;
    const unsigned long v = std::strtoul(text.c_str(), &end, hex ? 16 : 10);
    if (*end || v > limit) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// A bare number is an id, anything else a name.
bool Key(const std::pair<std::string, bool>& word, bool isType, ResKey& key, std::string& error)
{
    // Only an unquoted all-digit word becomes an id, so a quoted "42" stays a name. An id must fit
    // 16 bits, and a type id must be at least 1.
    uint32_t id;
    if (!word.second && word.first.find_first_not_of("0123456789") == std::string::npos) {
        if (!Number(word.first, 0xFFFF, id) || (isType && id == 0)) {
            error = "bad number " + word.first;
            return false;
        }
        key = ResKey::Id(static_cast<uint16_t>(id));
        return true;
    }
    if (word.first.empty()) {
        error = "empty name";
        return false;
    }
    key = ResKey::Name(word.first);
    return true;
}

} // namespace

// Sizes with a nonzero high word and short reads both give false, so bytes means nothing unless
// the result is true.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD high = 0;
    const DWORD size = GetFileSize(file, &high);
    bool ok = high == 0 && size != INVALID_FILE_SIZE;
    DWORD read = 0;
    if (ok) {
        bytes.resize(size);
        ok = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

bool ReadManifest(const std::string& manifestPath, ResourceSet& set, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(manifestPath, bytes)) {
        error = manifestPath + ": cannot be read";
        return false;
    }
    // FILE words are appended to the manifest's folder, trailing separator included; with no
    // separator in the path, the folder is empty.
    const size_t slash = manifestPath.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : manifestPath.substr(0, slash + 1);
    const std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    // `start <= size` makes the text after the last '\n' a line too: "A\n" gives "A" and then an
    // empty line, and an empty manifest succeeds.
    for (int lineNumber = 1; start <= text.size(); ++lineNumber) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        auto fail = [&](const std::string& why) {
            error = manifestPath + ":" + std::to_string(lineNumber) + ": " + why;
            return false;
        };

        std::vector<std::pair<std::string, bool>> words;
        std::string why;
        if (!Split(line, words, why)) return fail(why);
        // Only an unquoted word can start a comment; bare words are never empty, so [0] is in
        // range.
        if (words.empty() || (!words[0].second && words[0].first[0] == '#')) continue;
        if (words.size() < 3 || words.size() > 4) return fail("expected TYPE NAME FILE [LANGUAGE]");
        uint32_t language = 0;
        if (words.size() == 4 && !Number(words[3].first, 0xFFFF, language))
            return fail("bad language " + words[3].first);
        ResKey name;
        if (!Key(words[1], false, name, why)) return fail(why);
        std::vector<uint8_t> data;
        const std::string file = folder + words[2].first;
        if (!ReadWholeFile(file, data)) return fail(file + " cannot be read");

        const std::string& type = words[0].first;
        // Keywords match case-sensitively and only when unquoted; a quoted "BITMAP" or a
        // lower-case bitmap goes to the custom-type branch.
        const bool keyword = !words[0].second;
        const auto lang = static_cast<uint16_t>(language);
        bool ok;
        if (keyword && type == "BITMAP") {
            ok = set.AddBitmap(name, lang, data, why);
        } else if (keyword && type == "ICON") {
            ok = set.AddIcon(name, lang, data, why);
        } else if (keyword && type == "RCDATA") {
            ok = set.Add(ResKey::Id(RES_TYPE_RCDATA), name, lang, std::move(data), why);
        } else {
            ResKey typeKey;
            if (!Key(words[0], true, typeKey, why)) return fail(why);
            ok = set.Add(typeKey, name, lang, std::move(data), why);
        }
        if (!ok) return fail(why);
    }
    return true;
}
