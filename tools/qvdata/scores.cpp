// qvdata scores: the high-score file read and written by the launcher's own high-score tables.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "Commands.h"
#include "crt.h"
#include "launcher/Highscores.h"
#include "startup/ConsoleText.h"

namespace {

const char* const SCORES_USAGE =
    "usage: qvdata scores dump FILE | verify FILE | add FILE LEVEL NAME GAMENUMBER DIFFICULTY SCORE\n";

// A whole decimal number within [low, high].
bool ParseNumber(const std::string& text, long long low, long long high, long long& value)
{
    // strtoll must consume the whole text without overflow and land in [low, high]; value is
    // written even on failure.
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == 0 && value >= low && value <= high;
}

// Loads the file; a file the launcher would ignore is reported on standard error.
bool LoadOrSay(CHighscores& table, const std::string& path)
{
    // Any state but Ok, a missing file included, is reported through Describe and makes the caller
    // return 1.
    const CHighscores::FileState state = table.LoadFile(path);
    if (state == CHighscores::FileState::Ok) return true;
    std::fprintf(stderr, "qvdata: %s is ignored by the launcher: %s\n", path.c_str(),
                 CHighscores::Describe(state));
    return false;
}

int Dump(const std::string& path)
{
    CHighscores table;
    if (!LoadOrSay(table, path)) return 1;
    // Each level prints all PLACES rows as tab-separated level, place counted from 1, name, game
    // number, difficulty and score. Scores are kept scrambled in the table and unscrambled only
    // for display.
    for (const auto& [level, places] : table.Tables())
        for (int place = 1; place <= CHighscores::PLACES; ++place) {
            const HighscoreEntry& e = places[place - 1];
            const std::string line = level + "\t" + std::to_string(place) + "\t" + e.name + "\t" +
                                     std::to_string(e.gameNumber) + "\t" + std::to_string(e.difficulty) +
                                     "\t" + std::to_string(Unscramble(e.score)) + "\n";
            PrintConsole(stdout, line);
        }
    return 0;
}

int Add(const Args& args)
{
    // args is add FILE LEVEL NAME GAMENUMBER DIFFICULTY SCORE, with the count already checked by
    // RunScores. Level and name are converted from console text first, so the 259 limit applies to
    // the converted bytes.
    const std::string& path = args[1];
    const std::string level = FromConsole(args[2]);
    const std::string name = FromConsole(args[3]);
    long long gameNumber = 0, difficulty = 0, score = 0;
    if (!ParseNumber(args[4], 0, 99999, gameNumber))
        return Usage("qvdata scores add: the game number is a whole number from 0 to 99999\n");
    if (!ParseNumber(args[5], 0, 3, difficulty))
        return Usage("qvdata scores add: the difficulty is 0, 1, 2 or 3\n");
    // The score may be negative; it is range-checked as a signed 32-bit value before Scramble.
    if (!ParseNumber(args[6], INT32_MIN, INT32_MAX, score))
        return Usage("qvdata scores add: the score is a whole number that fits 32 bits\n");
    if (level.empty() || level.size() > 259 || level.find('\n') != std::string::npos)
        return Usage("qvdata scores add: the level is 1 to 259 characters on one line\n");
    // An empty name is accepted, unlike an empty level.
    if (name.size() > 259 || name.find('\n') != std::string::npos)
        return Usage("qvdata scores add: the name is at most 259 characters on one line\n");

    CHighscores table;
    const CHighscores::FileState state = table.LoadFile(path);
    // A missing file is an empty table; any other file the launcher would ignore is not overwritten.
    if (state != CHighscores::FileState::Ok && state != CHighscores::FileState::Missing) {
        std::fprintf(stderr, "qvdata: %s is ignored by the launcher: %s; not changed\n", path.c_str(),
                     CHighscores::Describe(state));
        return 1;
    }
    // The C runtime generator is seeded from the time and the process id before the entry is
    // built, added and saved, so two runs in the same second get different seeds.
    crt::srand(static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(getpid()));
    HighscoreEntry entry;
    std::memcpy(entry.name, name.data(), name.size());
    entry.gameNumber = static_cast<uint32_t>(gameNumber);
    entry.difficulty = static_cast<int32_t>(difficulty);
    entry.score = Scramble(static_cast<int32_t>(score));
    // A positive place is printed. The file is saved whether or not the score placed, so a missing
    // file is created either way.
    const int place = table.AddEntry(level, entry);
    if (!table.SaveFile(path)) {
        std::fprintf(stderr, "qvdata: cannot write %s\n", path.c_str());
        return 1;
    }
    if (place > 0)
        std::printf("%d\n", place);
    else
        std::printf("not placed\n");
    return 0;
}

} // namespace

int RunScores(const Args& args)
{
    // dump and verify take only FILE; add takes six arguments. verify only loads the file and
    // prints ok when the launcher would accept it.
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    if (args.size() == 2 && args[0] == "verify") {
        CHighscores table;
        if (!LoadOrSay(table, args[1])) return 1;
        std::printf("ok\n");
        return 0;
    }
    if (args.size() == 7 && args[0] == "add") return Add(args);
    return Usage(SCORES_USAGE);
}
