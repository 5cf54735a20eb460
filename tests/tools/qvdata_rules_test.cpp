// qvdata rules: the level's generator, a group's wave and the bonus bag printed as the game's own code deals
// them, in their exact formats, and the errors of the wave command.
#include <gtest/gtest.h>

#include <string>

#include "support/RunTool.h"
#include "support/TempDir.h"
#include "support/WaveLevelText.h"

using namespace wavetest;

namespace {

ToolResult Rules(const std::string& args, bool withErrors = false)
{
    return RunTool(std::string(QVDATA_PATH) + " rules " + args + (withErrors ? " 2>&1" : " 2>/dev/null"));
}

// A level with an EnemyNormal (0), an EnemyHard (1) and an EnemyEasy (2), the groups {0, 1} and {0, 2},
// packed into "waves.cfs".
class QvdataRulesWave : public ::testing::Test {
  protected:
    void SetUp() override
    {
        WriteWaveLevel(dir, "stage", "gulch", Row({EnemyNormal, EnemyHard, EnemyEasy}), {{0, 1}, {0, 2}});
        const ToolResult packed = RunTool(std::string(QVDATA_PATH) + " cfs pack waves.cfs stage 2>&1");
        ASSERT_EQ(packed.exitCode, 0) << packed.out;
    }
    TempDir dir;
};

} // namespace

TEST(QvdataRules, RandomPrintsOneValuePerLine)
{
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        {"random 1 3", "16807\n282475249\n1622650073\n"},
        {"random 0 1", "16807\n"},
        {"random -42 2", "705894\n1126542223\n"},
        {"random 2147483646 1", "2147466840\n"},
        {"random 5 0", ""},
    };
    for (const auto& c : cases) {
        const ToolResult r = Rules(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

TEST(QvdataRules, BagPrintsTheKindsOnOneLineFirstDealtFirst)
{
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        {"bag 1 10", "4 7 2 8 6 3 1 4 6 8\n"},
        {"bag 0 3", "4 7 2\n"},
        {"bag 12345 0", "\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = Rules(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
    const ToolResult hundred = Rules("bag 99999 100");
    EXPECT_EQ(hundred.out.size(), 200u) << "100 digits and their separators";
    EXPECT_EQ(hundred.out, Rules("bag 99999 100").out);
}

TEST(QvdataRules, ArgumentsOutsideTheirRangesAreUsageErrors)
{
    for (const char* args : {"", "random", "random 1", "random x 3", "random 1 -1", "random 4294967296 1",
                             "bag 1 2 3", "dice 1 2", "wave gulch", "wave gulch 0 1 Cooking",
                             "wave gulch 0 1 6", "wave gulch 0 1 --archive"}) {
        const ToolResult r = Rules(args, true);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_NE(r.out.find("usage: qvdata rules"), std::string::npos) << args << "\n" << r.out;
    }
}

TEST_F(QvdataRulesWave, PrintsTheEntriesInTheWavesOrderThenTheEnd)
{
    const struct {
        const char* args;
        const char* out;
    } cases[] = {
        // The EnemyHard target alone, at 1144108930 mod 750 = 430, showing for 2500 ms.
        {"wave gulch 0 1", "1\t2\t430\t0\nend\t2930\n"},
        // HitEmAll, by number or by name: the normal enemy at once, the easy one after 230 ms for 4900 ms.
        {"wave gulch 1 1 1", "0\t1\t0\t1\n2\t0\t230\t2\nend\t5130\n"},
        {"wave gulch 1 1 HitEmAll", "0\t1\t0\t1\n2\t0\t230\t2\nend\t5130\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = Rules(std::string(c.args) + " --archive waves.cfs");
        EXPECT_EQ(r.exitCode, 0) << c.args;
        EXPECT_EQ(r.out, c.out) << c.args;
    }
}

TEST_F(QvdataRulesWave, NamesAMissingLevelOrGroup)
{
    const ToolResult group = Rules("wave gulch 2 1 --archive waves.cfs", true);
    EXPECT_EQ(group.exitCode, 1);
    EXPECT_NE(group.out.find("level \"gulch\" has 2 groups; there is no group 2"), std::string::npos)
        << group.out;
    const ToolResult level = Rules("wave nowhere 0 1 --archive waves.cfs", true);
    EXPECT_EQ(level.exitCode, 1);
    EXPECT_NE(level.out.find("holds no level \"nowhere\""), std::string::npos) << level.out;
}
