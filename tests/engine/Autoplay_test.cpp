// Levels played by the program's self-playing mode on the fixed step, headless: a whole Normal level to "TIME
// OVER" with its result, the same game twice giving the same events, and a level of every scenario playing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunTool.h"
#include "support/Sanitized.h"
#include "support/TempDir.h"

namespace {

const std::string kFrames = kSanitized ? "120" : "1800";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class AutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The program works in the folder that holds it, as it does when staged for a player.
        for (const char* file : {"Quelvar.cfs", "Quelvar.dll"})
            std::filesystem::create_symlink(std::string(QV_CONTENT_DIR) + "/" + file,
                                            dir.Path() / file);
        std::filesystem::copy_file(QUELVAR_PATH, dir.Path() / "quelvar");
    }
    ToolResult Play(const std::string& switches)
    {
        return RunTool("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quelvar /autoplay /fixedstep " +
                       switches + " 2>&1");
    }
    TempDir dir;
};

} // namespace

TEST_F(AutoplayTest, NormalLevelRunsToTimeOverAndHandsBackItsResult)
{
    if (kSanitized) GTEST_SKIP() << "a whole level takes too long unoptimised; the optimised build plays it";
    const ToolResult r = Play("/level western1 /game 4242 /difficulty 1 /events events.txt");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const std::string events = ReadAll("events.txt");
    EXPECT_EQ(events.rfind("0\tgame\t4242\twestern1\t1\n", 0), 0u) << events.substr(0, 200);
    EXPECT_NE(events.find("\tmessage\tTIME OVER\n"), std::string::npos);
    EXPECT_NE(events.find("\ttimeover\t"), std::string::npos);
    EXPECT_NE(events.find("\tshot\t"), std::string::npos);
    EXPECT_NE(events.find("\ttarget\t"), std::string::npos);
    // The last line is the end with the score the program prints.
    const size_t last = events.rfind("end\t");
    ASSERT_NE(last, std::string::npos);
    const std::string score = events.substr(last + 4, events.find('\t', last + 4) - last - 4);
    EXPECT_EQ(r.out.rfind(score + " ", 0) == 0 || r.out.find("\n" + score + " ") != std::string::npos, true)
        << r.out;
    EXPECT_GT(std::stoi(score), 0);
}

TEST_F(AutoplayTest, SameGameGivesTheSameEvents)
{
    ASSERT_EQ(Play("/level horror1 /game 777 /frames " + kFrames + " /events a.txt").exitCode, 0);
    ASSERT_EQ(Play("/level horror1 /game 777 /frames " + kFrames + " /events b.txt").exitCode, 0);
    const std::string a = ReadAll("a.txt");
    EXPECT_GT(a.size(), kSanitized ? 100u : 1000u);
    EXPECT_EQ(a, ReadAll("b.txt"));
    ASSERT_EQ(Play("/level horror1 /game 778 /frames " + kFrames + " /events c.txt").exitCode, 0);
    EXPECT_NE(a, ReadAll("c.txt"));
}

TEST_F(AutoplayTest, EveryScenarioPlays)
{
    for (const char* level : {"western2", "horror2", "scifi1", "scifi2"}) {
        const ToolResult r = Play(std::string("/level ") + level + " /frames " + (kSanitized ? "60" : "1200") +
                                  " /events e.txt");
        EXPECT_EQ(r.exitCode, 0) << level << ": " << r.out;
        const std::string events = ReadAll("e.txt");
        EXPECT_NE(events.find(kSanitized ? "\ttarget\t" : "\thit\t"), std::string::npos) << level;
    }
}

TEST_F(AutoplayTest, BadSwitchesAreRefused)
{
    EXPECT_EQ(Play("/game 123456").exitCode, 2);
    EXPECT_EQ(Play("/difficulty 9").exitCode, 2);
    EXPECT_EQ(Play("/repeat 0").exitCode, 2);
}

TEST_F(AutoplayTest, RepeatedGamesFollowOneAnotherInOneProcessAsSingleGamesWould)
{
    const ToolResult soak = Play("/level scifi2 /game 99999 /frames 40 /repeat 3");
    ASSERT_EQ(soak.exitCode, 0) << soak.out;
    // One line per game: its place in the row, its game number (wrapping at 100000), score, result, memory.
    std::istringstream lines(soak.out);
    std::string line;
    std::vector<std::string> scores;
    for (const char* number : {"99999", "0", "1"}) {
        ASSERT_TRUE(std::getline(lines, line)) << soak.out;
        std::istringstream fields(line);
        std::string place, game, score;
        std::getline(fields, place, '\t');
        std::getline(fields, game, '\t');
        std::getline(fields, score, '\t');
        EXPECT_EQ(game, number) << line;
        EXPECT_NE(line.find(" KiB"), std::string::npos) << line;
        scores.push_back(score);
    }
    // The second game of the row is the game a fresh process plays with its number.
    const ToolResult single = Play("/level scifi2 /game 0 /frames 40");
    EXPECT_EQ(single.out.rfind(scores[1] + " ", 0), 0u) << single.out << " against " << scores[1];
}

TEST_F(AutoplayTest, ARecordedGamePlaysAgainToTheSameEventsAndSaysWhereAChangedOneDiverges)
{
    // Recorded in real time, with the display's pace, as a person's game is.
    const ToolResult recorded = RunTool("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quelvar /autoplay /level "
                                        "western1 /game 9 /frames 150 /record game.rec /events recorded.txt 2>&1");
    ASSERT_EQ(recorded.exitCode, 0) << recorded.out;
    const std::string replay = ReadAll("game.rec");
    ASSERT_EQ(replay.rfind("quelvar-replay 1\nlevel western1\ngame 9\ndifficulty 1\n", 0), 0u);
    const size_t click = replay.find(" m 513 1 ");
    ASSERT_NE(click, std::string::npos) << "the player never shot";

    const ToolResult replayed = RunTool("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quelvar /replay game.rec "
                                        "/events replayed.txt 2>&1");
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out;
    EXPECT_EQ(replayed.out, recorded.out);
    EXPECT_EQ(ReadAll("replayed.txt"), ReadAll("recorded.txt"));

    // The first shot elsewhere: the game goes another way from that event on.
    std::string changed = replay;
    changed.insert(click + std::strlen(" m 513 1 "), "9");
    std::ofstream("changed.rec", std::ios::binary) << changed;
    const ToolResult diverged =
        RunTool("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quelvar /replay changed.rec 2>&1");
    EXPECT_EQ(diverged.exitCode, 1) << diverged.out;
    EXPECT_NE(diverged.out.find("the replay diverged: event "), std::string::npos) << diverged.out;

    std::ofstream("bad.rec", std::ios::binary) << "quelvar-replay 1\nlevel western1\ngame 123456\n";
    const ToolResult bad = RunTool("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quelvar /replay bad.rec 2>&1");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.out.find("bad.rec:3: game number out of range"), std::string::npos) << bad.out;
}

// Games recorded in a window under a virtual display, a person's input typed by a tool, that once went wrong:
// each plays again headless to its recorded events and score.
TEST_F(AutoplayTest, RecordedGamesOfMendedFaultsPlayAgainAsRecorded)
{
    if (kSanitized) GTEST_SKIP() << "whole recorded games take minutes unoptimised; the optimised build plays them";
    const struct {
        const char* file;
        const char* what;
        const char* result; // the program's last line
    } cases[] = {
        // Twelve seconds of play with shots, reloads, a pause with clicks into it, then F5: the restarted
        // game's scenes came in another order once path targets had moved; the Escape that ends the
        // recording left a frame drawn after the game had ended in the replay.
        {"restart-pause-escape.qvr", "a restart keeps the scene order; Escape ends at once", "180 not passed"},
    };
    for (const auto& c : cases) {
        const ToolResult replayed =
            RunTool("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ./quelvar /replay " + std::string(QV_REPLAY_DIR) +
                    "/" + c.file + " 2>&1");
        EXPECT_EQ(replayed.exitCode, 0) << c.what << ": " << replayed.out;
        EXPECT_EQ(replayed.out, std::string(c.result) + "\n") << c.what;
    }
}

TEST_F(AutoplayTest, HelpDescribesTheSwitchesWithoutTheDataFiles)
{
    const ToolResult r = RunTool("./quelvar /help 2>&1");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* sw : {"/window", "/device", "/nodxcursor", "/integerscale", "/autoplay", "/level", "/game",
                           "/difficulty", "/events", "/fixedstep", "/frames", "/screenshots", "/repeat",
                           "/record", "/replay"})
        EXPECT_NE(r.out.find(sw), std::string::npos) << sw;
}
