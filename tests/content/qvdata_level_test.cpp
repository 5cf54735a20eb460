#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

const std::string SETTINGS = "[LevelSettings]\r\nVersion=7\r\nScenario=Western\r\nLevelImage=town.png\r\n"
                             "BackgroundImage=town_bg.jpg\r\nDepthImage=town_depth.png\r\nMusic=western.ogg\r\n"
                             "PreviewImage=town.jpg\r\n";
const std::string TEMPLATES = "[Template0]\r\nImage=outlaw.png\r\nScore=150\r\nType=EnemyNormal\r\n"
                              "[Template1]\r\nImage=cat.png\r\nScore=500\r\nType=Gag\r\n";

std::string Billboard(int n, int templateId)
{
    return "[Billboard" + std::to_string(n) + "]\r\nTemplateID=" + std::to_string(templateId) +
           "\r\nName=b\r\nPosition=10 20\r\nScale=0.500000\r\nMoveType=SlideLeft\r\nLayer=20\r\n"
           "MoveBorders=0.000000 1.000000\r\nBonus=0\r\nFlipXY=0 0\r\nTwist=0.000000\r\nFade=0\r\nRotate=0\r\n";
}

ToolResult Check(const std::string& file) { return RunTool(std::string(QVDATA_PATH) + " level check " + Quote(file) + " 2>&1"); }

} // namespace

TEST(QvdataLevel, PrintsWhatTheGameReads)
{
    TempDir dir;
    std::string path = dir.Write("Data/Level/town.lvl",
                                 SETTINGS + TEMPLATES + Billboard(0, 0) + Billboard(1, 1) +
                                     "[BillboardGroup0]\r\nName=g\r\nIDCnt=2\r\nBillboardIDs=0 1\r\nFocusCnt=2\r\n"
                                     "Focus0=Duel\r\nFocus1=Sniper\r\n");
    ToolResult r = Check(path);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("version 7, scenario Western (0), 2 templates, 2 billboards, 1 groups"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("[BillboardGroup0] [LevelSettings] [Template0] [Template1]"), std::string::npos) << r.out;
}

TEST(QvdataLevel, ReportsWhatTheGameWouldRefuse)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        int exitCode;
        const char* expected;
    } cases[] = {
        {"member beyond the list",
         SETTINGS + TEMPLATES + Billboard(0, 0) + "[BillboardGroup0]\r\nIDCnt=1\r\nBillboardIDs=5\r\nFocusCnt=0\r\n", 1,
         "problem: BillboardGroup0: billboard 5 does not exist"},
        {"template beyond the list", SETTINGS + TEMPLATES + Billboard(0, 2), 1,
         "problem: Billboard0: template 2 does not exist"},
        {"version above 7", "[LevelSettings]\r\nVersion=8\r\n", 1, "problem: version 8 is above 7"},
        // Without a resource library qvdata names the text and its arguments.
        {"lost last line", SETTINGS + TEMPLATES + Billboard(0, 0) + "[BillboardGroup0]\r\nBillboardIDs=0\r\nIDCnt=1", 3,
         "text 28: \"IDCnt\", \"BillboardGroup0\""},
        {"empty number", "[LevelSettings]\r\nVersion=\r\n", 3, "text 28: \"Version\", \"LevelSettings\""},
    };
    for (const Case& c : cases) {
        ToolResult r = Check(dir.Write("bad.lvl", c.text));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << "\n" << r.out;
    }
    ToolResult missing = Check((dir.Path() / "nowhere.lvl").string());
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.out.find("text 25: "), std::string::npos) << missing.out;
}

TEST(QvdataData, NamesWhatIsMissingFromADataFolder)
{
    TempDir dir;
    dir.Write("Data/campaign.dat", "1\r\nWestern\r\nHorror");
    dir.Write("Data/Level/town.lvl", SETTINGS + TEMPLATES + Billboard(0, 0));
    ToolResult r = RunTool(std::string(QVDATA_PATH) + " data check " + Quote(dir.Path().string()) + " 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    for (const char* expected :
         {"problem: Data\\Interfacegfx\\kreuz_bigempty.tga is missing", "problem: Data\\SoundFX\\duell.wav is missing",
          "problem: Data\\Font\\font.tbl is missing", "problem: campaign.dat does not name ScienceFiction",
          "problem: level town: template picture outlaw.png is in neither billboard folder",
          "problem: level town: no group for the mode Duel", "problem: level town: no bonus carrier",
          "problem: no level of the scenario Horror"})
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
}

// Every demo level, read by the game's renderer through qvdata: listed with its counts, and drawn.
TEST(QvdataLevel, DemoLevelsAreListedAndDrawn)
{
    const std::string archive = std::string(QV_BINARY_DIR) + "/content/Quelvar.cfs";
    ToolResult list = RunTool(std::string(QVDATA_PATH) + " level list " + Quote(archive) + " 2>&1");
    ASSERT_EQ(list.exitCode, 0) << list.out;
    for (const char* level : {"western1", "western2", "horror1", "horror2", "scifi1", "scifi2"})
        EXPECT_NE(list.out.find(level), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("western2         Western         2400 x 600"), std::string::npos) << list.out;

    TempDir dir;
    for (const char* out : {"w.png", "w.bmp"}) {
        ToolResult show = RunTool(std::string(QVDATA_PATH) + " level show western1 " + out + " --x 1200 --archive " +
                                  Quote(archive) + " 2>&1");
        EXPECT_EQ(show.exitCode, 0) << show.out;
        EXPECT_GT(std::filesystem::file_size(out), 10000u) << out;
    }
    ToolResult unknown = RunTool(std::string(QVDATA_PATH) + " level show nosuch x.png --archive " + Quote(archive) +
                                 " 2>&1");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.out.find("holds no level \"nosuch\""), std::string::npos) << unknown.out;
    ToolResult badName = RunTool(std::string(QVDATA_PATH) + " level show western1 x.gif 2>&1");
    EXPECT_EQ(badName.exitCode, 2);
}
