/*
 * Keeps one seven-place table per level in a map keyed by level name, with scores kept scrambled.
 * FileImage writes the tables as text and Seal prepends a version line and an encoded MD5 digest
 * of the text and salt. ReadImage reverses those steps: it checks the version, length and digest,
 * and only then parses the text into a fresh map. Any rejected file leaves the tables empty.
 * LoadFile and SaveFile move these images through the player-file helpers, and Describe turns a
 * rejection reason into text.
 */
#include "launcher/Highscores.h"

#include <md5.h>

#include <cstring>
#include <sstream>

#include "launcher/FiveBitCode.h"
#include "launcher/PlayerFile.h"

namespace {

// Written as the first line and required exactly on reading; the reader stores it in an unsigned
// short, which can hold this value.
constexpr unsigned FILE_VERSION = 257;
// The salt goes into the digest with its terminating zero: 21 bytes.
constexpr char SALT[] = "Q7RM2XWD9PLATZB6NKVE";
constexpr size_t DIGEST_BYTES = 16;
// A 16-byte MD5 digest is 128 bits, and (128 + 4) / 5 gives 26 characters, always at the start of
// the encoded part.
constexpr size_t DIGEST_CHARACTERS = (8 * DIGEST_BYTES + 4) / 5; // 26
constexpr size_t LINE_LIMIT = 260;                               // 259 characters and the zero

std::string Digest(const std::string& body)
{
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(body.data()), body.size());
    MD5Update(&context, reinterpret_cast<const uint8_t*>(SALT), sizeof SALT);
    uint8_t digest[DIGEST_BYTES];
    MD5Final(digest, &context);
    return std::string(reinterpret_cast<const char*>(digest), DIGEST_BYTES);
}

// Reads one line of at most 259 characters into name; a longer line fails the stream.
bool ReadLine(std::istream& in, char (&name)[260])
{
    in.getline(name, LINE_LIMIT);
    return !in.fail();
}

} // namespace

// Each place holds "John Doe" and DefaultScore(place), from 600 << 6 = 38400 at place 1 down to
// 600 at place 7.
CHighscores::Table CHighscores::DefaultTable()
{
    Table table;
    for (int place = 1; place <= PLACES; ++place) {
        HighscoreEntry& e = table[place - 1];
        std::strcpy(e.name, "John Doe");
        e.score = Scramble(DefaultScore(place));
    }
    return table;
}

HighscoreEntry CHighscores::GetEntry(const std::string& levelName, int place) const
{
    // Places count from 1; the table index is place - 1.
    if (place < 1 || place > PLACES) throw EIndexOutOfBounds();
    auto it = mTables.find(levelName);
    if (it != mTables.end()) return it->second[place - 1];
    HighscoreEntry entry;
    std::strcpy(entry.name, "John Doe");
    entry.score = Scramble(DefaultScore(place));
    return entry;
}

bool CHighscores::Qualifies(const std::string& levelName, const ScrambledScore& score) const
{
    // A level without a table shows the default one, so a score must beat its last place too (a score the
    // insertion would drop must not lead to the congratulations page).
    auto it = mTables.find(levelName);
    const int32_t last =
        it == mTables.end() ? DefaultScore(PLACES) : Unscramble(it->second[PLACES - 1].score);
    // The comparison is strict, matching AddEntry: a score equal to place 7 would be inserted
    // below it and dropped, so it does not qualify.
    return Unscramble(score) > last;
}

int CHighscores::AddEntry(const std::string& levelName, const HighscoreEntry& entry)
{
    auto it = mTables.find(levelName);
    // A level is given a default table the first time an entry is added, so its first real score
    // competes with the default scores.
    if (it == mTables.end()) it = mTables.emplace(levelName, DefaultTable()).first;
    Table& table = it->second;
    const int32_t score = Unscramble(entry.score);
    for (int i = 0; i < PLACES; ++i) {
        // Strictly lower: an equal score stays above the new one.
        if (Unscramble(table[i].score) < score) {
            // Entries from place i down shift one place lower, and the old place 7 drops off.
            for (int j = PLACES - 1; j > i; --j)
                table[j] = table[j - 1];
            table[i] = entry;
            // The terminator is forced in case the caller's name fills the whole array.
            table[i].name[sizeof table[i].name - 1] = 0;
            return i + 1;
        }
    }
    return 0;
}

std::string CHighscores::FileImage() const
{
    std::ostringstream body;
    // The level count comes first, then each level in the map's order by name: its name line and,
    // for each of the seven entries, five lines. A blank line ends each table, and the reader
    // consumes it with its get.
    body << mTables.size() << '\n';
    for (const auto& [level, table] : mTables) {
        body << level << '\n';
        for (const HighscoreEntry& e : table) {
            // The packed bits are written as a signed number and cast back on reading, so the
            // value survives the round trip through text unchanged.
            body << static_cast<int32_t>(PackedBytes(e.score)) << '\n'
                 << e.score.key << '\n'
                 << e.difficulty << '\n'
                 << e.gameNumber << '\n'
                 << e.name << '\n';
        }
        body << '\n';
    }
    return Seal(body.str());
}

std::string CHighscores::Seal(const std::string& body)
{
    return std::to_string(FILE_VERSION) + "\n" + EncodeFiveBit(Digest(body)) + EncodeFiveBit(body);
}

CHighscores::FileState CHighscores::ReadImage(const std::string& bytes)
{
    // The tables are emptied before any check, so every early return leaves them empty.
    mTables.clear();
    std::istringstream file(bytes);
    unsigned short version = 0;
    file >> version;
    if (!file || version != FILE_VERSION) return FileState::BadFirstLine;
    // Skips the line end after the version, so tellg points at the first digest character.
    file.get();
    // The min guards the case where tellg reports -1 (which becomes a huge value as size_t),
    // giving an empty rest and the TooShort result.
    const std::string rest = bytes.substr(std::min(bytes.size(), static_cast<size_t>(file.tellg())));
    if (rest.size() < DIGEST_CHARACTERS) return FileState::TooShort;
    const std::string digest = DecodeFiveBit(rest.substr(0, DIGEST_CHARACTERS));
    std::string body = DecodeFiveBit(rest.substr(DIGEST_CHARACTERS));
    // The digest covers the body up to its first zero byte.
    body.resize(std::strlen(body.c_str()));
    if (Digest(body) != digest) return FileState::DigestMismatch;

    // A sealed body that does not parse (only a file made with the salt by hand can be one) is ignored too,
    // rather than half taken.
    std::map<std::string, Table> tables;
    std::istringstream in(body);
    unsigned levels = 0;
    in >> levels;
    for (unsigned n = 0; in && n < levels; ++n) {
        // Consumes the line end left by the previous >>; for later levels it is the blank line
        // that ends the previous table.
        in.get();
        char level[260];
        if (!ReadLine(in, level)) break;
        Table table;
        for (HighscoreEntry& e : table) {
            int32_t packed = 0;
            uint32_t key = 0;
            in >> packed >> key >> e.difficulty >> e.gameNumber;
            in.get();
            // A name longer than 259 characters fails the stream, which ends both loops.
            if (!ReadLine(in, e.name)) break;
            e.score = FromPackedBytes(static_cast<uint32_t>(packed), key);
        }
        // A failed table is not stored; the Malformed result below then discards everything.
        if (!in) break;
        tables[level] = table;
    }
    if (!in) return FileState::Malformed;
    // The parsed tables replace the member only after the whole body has read cleanly.
    mTables = std::move(tables);
    return FileState::Ok;
}

CHighscores::FileState CHighscores::LoadFile(const std::string& path)
{
    std::string bytes;
    // An unreadable file also empties the tables, as a rejected one does.
    if (!ReadPlayerFile(path, bytes)) {
        mTables.clear();
        return FileState::Missing;
    }
    return ReadImage(bytes);
}

bool CHighscores::SaveFile(const std::string& path) const
{
    return WritePlayerFile(path, FileImage());
}

const char* CHighscores::Describe(FileState state)
{
    switch (state) {
    case FileState::Ok:
        return "ok";
    case FileState::Missing:
        return "the file is missing or cannot be read";
    case FileState::BadFirstLine:
        return "the first line is not 257";
    case FileState::TooShort:
        return "the file is too short for the digest";
    case FileState::DigestMismatch:
        return "the digest does not match (the file was changed)";
    case FileState::Malformed:
        return "the sealed text does not read as high-score tables";
    }
    // Reached only for a value outside the enumeration.
    return "";
}
