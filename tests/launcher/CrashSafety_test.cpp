// A player file is never broken: a process killed while it saves leaves the old file or the new one.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/Highscores.h"
#include "launcher/PlayerFile.h"
#include "support/TempDir.h"

namespace {

CHighscores Table(int players, int levels)
{
    CHighscores table;
    for (int i = 0; i < players; ++i) {
        HighscoreEntry e;
        std::snprintf(e.name, sizeof e.name, "Player %d", i);
        e.score = Scramble(40000 + i);
        table.AddEntry("level " + std::to_string(i % levels), e);
    }
    return table;
}

} // namespace

TEST(CrashSafety, AKilledSaveLeavesTheOldOrTheNewHighScoreFile)
{
    TempDir dir;
    // Two tables of different sizes, so that a torn write would show.
    const CHighscores a = Table(200, 40), b = Table(400, 100);
    const std::string imageA = a.FileImage(), imageB = b.FileImage();
    ASSERT_NE(imageA.size(), imageB.size());
    a.Save();

    // The kills land anywhere in the child's first cycles of saving, however fast this build saves.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        b.Save();
        a.Save();
    }
    const auto cycle =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0) / 3;
    std::mt19937 random(20240613);
    std::uniform_int_distribution<long> delay(0, 3 * cycle.count() + 1000);
    int sawA = 0, sawB = 0, killedWhileWriting = 0;
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                b.Save();
                a.Save();
            }
        }
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::string bytes;
        ASSERT_TRUE(ReadPlayerFile(CHighscores::FILE_NAME, bytes)) << "round " << round;
        const bool isA = bytes == imageA, isB = bytes == imageB;
        ASSERT_TRUE(isA || isB) << "round " << round << ": a file of " << bytes.size() << " bytes";
        sawA += isA;
        sawB += isB;
        // A temporary file left behind means the kill came in the middle of a save.
        std::error_code ec;
        killedWhileWriting += std::filesystem::remove("highscores.dat.new", ec) ? 1 : 0;
        CHighscores loaded;
        EXPECT_EQ(loaded.LoadFile(CHighscores::FILE_NAME), CHighscores::FileState::Ok);
    }
    // The kills landed at different moments of the cycle, many of them inside a save.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    EXPECT_GT(killedWhileWriting, 0);
}

TEST(CrashSafety, AFailedWriteLeavesTheOldFile)
{
    TempDir dir;
    ASSERT_TRUE(WritePlayerFile("users.ini", "1\nAnn\n\n0\n"));
    // The temporary file's place is taken by a folder: the write fails and the old file stays as it was.
    std::filesystem::create_directory("users.ini.new");
    EXPECT_FALSE(WritePlayerFile("users.ini", "2\nAnn\n\n0\nBob\n\n0\n"));
    std::string bytes;
    ASSERT_TRUE(ReadPlayerFile("users.ini", bytes));
    EXPECT_EQ(bytes, "1\nAnn\n\n0\n");
}
