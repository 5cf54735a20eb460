#pragma once
// The high-score tables: seven places per level, ordered by score, kept in "highscores.dat". Scores stay
// scrambled in memory and in the file; they are decoded only to be compared or shown. The file is text turned
// into letters and digits and sealed with an MD5 digest of the text and a salt, so that an edited file is
// ignored as a whole.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "startup/ScrambledScore.h"

struct HighscoreEntry {
    char name[260] = {}; // player name, Windows-1252
    uint32_t gameNumber = 0;
    int32_t difficulty = 0;
    ScrambledScore score;
};

class CHighscores {
  public:
    class EIndexOutOfBounds {};

    static constexpr int PLACES = 7;
    static constexpr const char* FILE_NAME = "highscores.dat";
    using Table = std::array<HighscoreEntry, PLACES>;

    // Why a file is ignored; Ok when it was taken.
    enum class FileState { Ok, Missing, BadFirstLine, TooShort, DigestMismatch, Malformed };

    CHighscores() = default;
    virtual ~CHighscores() = default;

    // Place 1 to 7; a level without a table gives the default entry of the place (freshly scrambled), which
    // is not stored. Any other place throws EIndexOutOfBounds.
    HighscoreEntry GetEntry(const std::string& levelName, int place) const;
    // True when the score beats place 7 of the level's table, or of the default table when it has none.
    bool Qualifies(const std::string& levelName, const ScrambledScore& score) const;
    // Inserts below every equal score; returns the place taken (1 to 7), or 0 when the entry was dropped.
    int AddEntry(const std::string& levelName, const HighscoreEntry& entry);

    // "highscores.dat" of the current directory. A file that cannot be taken leaves the tables empty; a write
    // failure is not reported (the tables in memory stay).
    void Load() { LoadFile(FILE_NAME); }
    void Save() const { SaveFile(FILE_NAME); }
    FileState LoadFile(const std::string& path);
    bool SaveFile(const std::string& path) const;

    // The file's bytes for these tables, and back (the tables are replaced only by a file that is Ok).
    std::string FileImage() const;
    FileState ReadImage(const std::string& bytes);

    const std::map<std::string, Table>& Tables() const { return mTables; }

    // A file of the given body text: the first line, the encoded digest of the body and the salt, the encoded
    // body.
    static std::string Seal(const std::string& body);

    // The default table's score at a place: 600 x 2^(7 - place).
    static int32_t DefaultScore(int place) { return 600 << (PLACES - place); }
    static const char* Describe(FileState state);

  private:
    static Table DefaultTable();

    std::map<std::string, Table> mTables;
};
