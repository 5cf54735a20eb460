/*
 * Tests of the qvdata "scores" commands against the high-score file format that the launcher's
 * CHighscores reads. Each command's stderr goes to err.txt, and Err reads it back so reasons can
 * be checked. add prints the place it won or "not placed", dump prints one tab-separated line per
 * entry, and verify prints "ok". A file that CHighscores would reject makes dump and verify fail
 * with a reason on stderr and print nothing, and it is never overwritten by add. Values outside
 * their ranges give the usage exit code 2.
 */
#include <gtest/gtest.h>

#include "launcher/Highscores.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

std::string Qvdata(const std::string& args)
{
    // Each command's stderr is sent to err.txt in the current folder, replacing the last run's, so
    // Err reads only the latest command's errors.
    return std::string(QVDATA_PATH) + " " + args + " 2>err.txt";
}

std::string Err()
{
    std::ifstream in("err.txt");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(QvdataScores, AddThenDumpAndVerifyAsTheLauncherReadsIt)
{
    TempDir dir;
    // The single quotes make "Ann Lee" one shell argument. The fields are the level, the name, two
    // numbers and the score.
    ToolResult r = RunTool(Qvdata("scores add hs.dat western1 'Ann Lee' 4711 2 50000"));
    ASSERT_EQ(r.exitCode, 0) << Err();
    EXPECT_EQ(r.out, "1\n");
    r = RunTool(Qvdata("scores add hs.dat western1 Bob 1 0 600")); // equal to place 7
    EXPECT_EQ(r.out, "not placed\n");
    // Ties rank below the entries already there, so Cy's 2400 goes after the default 2400, at
    // place 7.
    r = RunTool(Qvdata("scores add hs.dat western1 Cy 2 1 2400")); // ties go below
    EXPECT_EQ(r.out, "7\n");

    r = RunTool(Qvdata("scores dump hs.dat"));
    ASSERT_EQ(r.exitCode, 0);
    // The dump shows Ann first and Cy at place 7 below the default entries, each printed as level,
    // place, name, the two numbers and score.
    EXPECT_EQ(r.out, "western1\t1\tAnn Lee\t4711\t2\t50000\n"
                     "western1\t2\tJohn Doe\t0\t0\t38400\n"
                     "western1\t3\tJohn Doe\t0\t0\t19200\n"
                     "western1\t4\tJohn Doe\t0\t0\t9600\n"
                     "western1\t5\tJohn Doe\t0\t0\t4800\n"
                     "western1\t6\tJohn Doe\t0\t0\t2400\n"
                     "western1\t7\tCy\t2\t1\t2400\n");
    r = RunTool(Qvdata("scores verify hs.dat"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "ok\n");

    // The launcher's own reader must take the file that the tool wrote.
    CHighscores launcher;
    ASSERT_EQ(launcher.LoadFile("hs.dat"), CHighscores::FileState::Ok);
    EXPECT_EQ(Unscramble(launcher.GetEntry("western1", 1).score), 50000);
}

TEST(QvdataScores, FilesTheLauncherIgnoresSayWhyAndFail)
{
    TempDir dir;
    ASSERT_EQ(RunTool(Qvdata("scores add hs.dat western1 Ann 1 0 50000")).exitCode, 0);
    std::string good;
    {
        std::ifstream in("hs.dat", std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string edited = good;
    // Flipping between 'A' and 'B' always changes that byte, whatever it was, so the digest check
    // must fail.
    edited[40] = edited[40] == 'A' ? 'B' : 'A';
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"first line", "256" + good.substr(3), "first line is not 257"},
        {"short", good.substr(0, 12), "too short for the digest"},
        {"edited", edited, "digest does not match"},
    };
    for (const auto& c : cases) {
        dir.Write("bad.dat", c.bytes);
        // dump and verify must reject the same files with the same reason.
        for (const char* command : {"dump", "verify"}) {
            ToolResult r = RunTool(Qvdata(std::string("scores ") + command + " bad.dat"));
            EXPECT_EQ(r.exitCode, 1) << c.what;
            EXPECT_EQ(r.out, "") << c.what;
            EXPECT_NE(Err().find(c.reason), std::string::npos) << c.what << ": " << Err();
        }
    }
    ToolResult r = RunTool(Qvdata("scores verify missing.dat"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(Err().find("missing"), std::string::npos);
    // A file that is not missing but ignored is not overwritten by add.
    r = RunTool(Qvdata("scores add bad.dat western1 Ann 1 0 50000"));
    EXPECT_EQ(r.exitCode, 1);
    // 123456 and 4 are out of range for the fourth and fifth fields, so both fail as usage errors.
    EXPECT_EQ(RunTool(Qvdata("scores add hs.dat western1 Ann 123456 0 1")).exitCode, 2);
    EXPECT_EQ(RunTool(Qvdata("scores add hs.dat western1 Ann 1 4 1")).exitCode, 2);
}

// Without a text library in the current folder, fatal errors print the text number and its
// argument. With the library copied there, the sentence itself is printed.
TEST(QvdataTexts, FatalErrorsReadAsSentencesFromALibraryInTheCurrentFolder)
{
    TempDir dir;
    ToolResult r = RunTool(std::string(QVDATA_PATH) + " level check nothere.lvl 2>&1");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("text 25: \"nothere.lvl\""), std::string::npos) << r.out;
    const std::string library = std::string(QV_CONTENT_DIR) + "/Quelvar.dll";
    // The rest of the test needs the built demo library and is skipped without it.
    if (!std::filesystem::exists(library)) GTEST_SKIP() << "the demo data set is not built";
    std::filesystem::copy_file(library, "Quelvar.dll");
    r = RunTool(std::string(QVDATA_PATH) + " level check nothere.lvl 2>&1");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("Unable to read the file nothere.lvl."), std::string::npos) << r.out;
}
