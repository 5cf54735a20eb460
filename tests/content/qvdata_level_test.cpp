/*
 * Runs the qvdata command-line tool as a child process through RunTool, with stderr merged into
 * stdout, and checks its exit code and printed lines. The subcommands tested are "level check" on
 * hand-written level files, "data check" on a loose data folder, "level list" and "level show" on
 * the demo archive, and "cfs pack" followed by "level show --time" on a small level built here.
 * The exit codes seen are 0 for success, 1 for problems found or an unknown level, 2 for rejected
 * command-line arguments, and 3 when reading raises a text, printed as "text N:" with its
 * arguments.
 */
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/GameFixture.h"
#include "support/LevelFiles.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

// Lines end in CRLF; Version=7 is the highest version the check accepts, as the "version above 7"
// case shows.
const std::string SETTINGS = "[LevelSettings]\r\nVersion=7\r\nScenario=Western\r\nLevelImage=town.png\r\n"
                             "BackgroundImage=town_bg.jpg\r\nDepthImage=town_depth.png\r\nMusic=western.ogg\r\n"
                             "PreviewImage=town.jpg\r\n";
// Two templates, ids 0 and 1, so a billboard that names template 2 points past the list.
const std::string TEMPLATES = "[Template0]\r\nImage=outlaw.png\r\nScore=150\r\nType=EnemyNormal\r\n"
                              "[Template1]\r\nImage=cat.png\r\nScore=500\r\nType=Gag\r\n";

// Only the section number and the template id vary; every other key is fixed.
std::string Billboard(int n, int templateId)
{
    return "[Billboard" + std::to_string(n) + "]\r\nTemplateID=" + std::to_string(templateId) +
           "\r\nName=b\r\nPosition=10 20\r\nScale=0.500000\r\nMoveType=SlideLeft\r\nLayer=20\r\n"
           "MoveBorders=0.000000 1.000000\r\nBonus=0\r\nFlipXY=0 0\r\nTwist=0.000000\r\nFade=0\r\nRotate=0\r\n";
}

// Quote wraps the path for the shell command, and "2>&1" puts problem lines and raised texts into
// r.out as well.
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
    // The scenario is printed by name together with its index, Western being 0, followed by the
    // counts of templates, billboards and groups.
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
    // Exit 1 means the file was read but breaks a rule the game would refuse. Exit 3 means reading
    // itself raised a text: both a last line without CRLF and an empty number give text 28 with
    // the key and section.
    for (const Case& c : cases) {
        ToolResult r = Check(dir.Write("bad.lvl", c.text));
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.name << "\n" << r.out;
    }
    // A file that does not exist gives text 25, with exit code 3.
    ToolResult missing = Check((dir.Path() / "nowhere.lvl").string());
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.out.find("text 25: "), std::string::npos) << missing.out;
}

TEST(QvdataData, NamesWhatIsMissingFromADataFolder)
{
    TempDir dir;
    // campaign.dat names Western and Horror but not ScienceFiction, and the only level present is
    // Western, so Horror has no level.
    dir.Write("Data/campaign.dat", "1\r\nWestern\r\nHorror");
    dir.Write("Data/Level/town.lvl", SETTINGS + TEMPLATES + Billboard(0, 0));
    ToolResult r = RunTool(std::string(QVDATA_PATH) + " data check " + Quote(dir.Path().string()) + " 2>&1");
    EXPECT_EQ(r.exitCode, 1);
    // Paths in the problem lines are printed with backslashes.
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
    const std::string archive = std::string(QV_CONTENT_DIR) + "/Quelvar.cfs";
    ToolResult list = RunTool(std::string(QVDATA_PATH) + " level list " + Quote(archive) + " 2>&1");
    ASSERT_EQ(list.exitCode, 0) << list.out;
    for (const char* level : {"western1", "western2", "horror1", "horror2", "scifi1", "scifi2"})
        EXPECT_NE(list.out.find(level), std::string::npos) << list.out;
    // The column spacing is matched exactly: name, scenario, then the picture size, such as 2400 x
    // 600 for western2.
    EXPECT_NE(list.out.find("western2         Western         2400 x 600"), std::string::npos) << list.out;

    TempDir dir;
    // The output format follows the extension, both .png and .bmp are accepted, and --x 1200 picks
    // the part of the level that is drawn.
    for (const char* out : {"w.png", "w.bmp"}) {
        ToolResult show = RunTool(std::string(QVDATA_PATH) + " level show western1 " + out + " --x 1200 --archive " +
                                  Quote(archive) + " 2>&1");
        EXPECT_EQ(show.exitCode, 0) << show.out;
        // More than 10000 bytes is taken as a drawn picture rather than an empty file.
        EXPECT_GT(std::filesystem::file_size(out), 10000u) << out;
    }
    ToolResult unknown = RunTool(std::string(QVDATA_PATH) + " level show nosuch x.png --archive " + Quote(archive) +
                                 " 2>&1");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.out.find("holds no level \"nosuch\""), std::string::npos) << unknown.out;
    // An unsupported extension such as .gif is refused as an argument, giving exit code 2.
    ToolResult badName = RunTool(std::string(QVDATA_PATH) + " level show western1 x.gif 2>&1");
    EXPECT_EQ(badName.exitCode, 2);
}

namespace {

// The pixel (0xRRGGBB) at (x, y) of a BMP of 24 or 32 bits a pixel.
uint32_t BmpPixel(const std::vector<uint8_t>& bmp, int x, int y)
{
    // Reads the given number of bytes little-endian from position at; bmp.at throws instead of
    // reading past the end.
    auto get = [&bmp](size_t at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(bmp.at(at + i)) << (8 * i);
        return v;
    };
    // These are the standard BMP header fields: pixel data offset at 10, width at 18, height at
    // 22, and bits per pixel at 28.
    const size_t offset = get(10, 4);
    const int width = static_cast<int>(get(18, 4)), height = static_cast<int>(get(22, 4));
    const int bytes = static_cast<int>(get(28, 2)) / 8;
    // Rows are padded to a multiple of 4 bytes: 800 pixels of 3 bytes make 2400, already aligned,
    // while 3 pixels would make 9, padded to 12.
    const int stride = (width * bytes + 3) & ~3;
    // A positive height means rows are stored bottom-up, so y = 0 is the last stored row.
    const int row = height > 0 ? height - 1 - y : y;
    // The stored bytes are blue, green, red, so three bytes read little-endian give 0xRRGGBB.
    return get(offset + static_cast<size_t>(row) * stride + static_cast<size_t>(x) * bytes, 3);
}

} // namespace

// "level show --time": every billboard set out at 0 and drawn as it is that many milliseconds later.
TEST(QvdataLevel, ShowsTheBillboardsAtAMomentOfTheirShowing)
{
    TempDir dir;
    const uint32_t sky = 0x6080B0, target = 0x30C030;
    // The level picture is 0xFF00FF above y = 560, and the checks at y 302 to 362 expect the sky
    // there, so the tool shows the background through that colour.
    dir.Write("d/Data/LevelImage/level.bmp", gametest::Bmp24(800, 600, [](int, int y) {
                  return y >= 560 ? 0x407030u : 0xFF00FFu;
              }));
    dir.Write("d/Data/LevelImage/LevelBackground/sky.bmp", gametest::Bmp24(800, 600, [&](int, int) { return sky; }));
    dir.Write("d/Data/BillboardGfx/t.bmp", gametest::Bmp24(32, 64, [&](int, int) { return target; }));
    std::map<std::string, std::string> sections = {
        {"Template0", gametest::TemplateKeys("t.bmp", 100, "EnemyEasy")}};
    const char* moves[] = {"FlapLeft", "SlideBottom", "None"};
    // The billboards stand at x 100, 300 and 500 with y 300; the sample points 116 + 200n at y 310
    // fall inside the 32 by 64 target picture.
    for (int n = 0; n < 3; ++n) {
        gametest::BillboardKeys b;
        b.x = 100 + 200 * n, b.y = 300, b.layer = 10, b.move = moves[n];
        sections["Billboard" + std::to_string(n)] = b.Text();
    }
    const std::string level = gametest::LevelText(
        7, sections, "LevelImage=level.bmp\r\nBackgroundImage=sky.bmp\r\nDepthImage=\r\nMusic=none.ogg\r\n");
    dir.Write("d/Data/Level/t.lvl", level);
    // Packs the folder d into t.cfs, which "level show" then reads with --archive.
    ToolResult pack = RunTool(std::string(QVDATA_PATH) + " cfs pack t.cfs d 2>&1");
    ASSERT_EQ(pack.exitCode, 0) << pack.out;
    auto show = [](const std::string& options) {
        ToolResult r = RunTool(std::string(QVDATA_PATH) + " level show t t.bmp --archive t.cfs " + options + " 2>&1");
        EXPECT_EQ(r.exitCode, 0) << options << "\n" << r.out;
        std::ifstream file("t.bmp", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
    };
    // Each colour channel may differ by up to 10 from the expected colour.
    auto shows = [](const std::vector<uint8_t>& bmp, int x, int y, uint32_t colour) {
        const uint32_t pixel = BmpPixel(bmp, x, y);
        for (int shift : {0, 8, 16})
            if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) > 10)
                return false;
        return true;
    };
    // At rest, all three are out; at 0 none has come out yet.
    const std::vector<uint8_t> rest = show(""), start = show("--time 0");
    for (int n = 0; n < 3; ++n) {
        EXPECT_TRUE(shows(rest, 116 + 200 * n, 310, target)) << n;
        EXPECT_TRUE(shows(start, 116 + 200 * n, 310, sky)) << n;
    }
    // Appearing (1000 ms at speed factor 1.4): the slide comes up from below, "None" is out at once.
    const std::vector<uint8_t> appearing = show("--time 400");
    // At 400 ms the SlideBottom billboard at x 316 shows the target at y 362 but sky at y 302, so
    // it is still rising; the None billboard at x 516 is already fully out.
    EXPECT_TRUE(shows(appearing, 316, 302, sky));
    EXPECT_TRUE(shows(appearing, 316, 362, target));
    EXPECT_TRUE(shows(appearing, 516, 302, target));
    // Out for 1200 ms at difficulty 0: "None" is gone by 2000, the others after 2500.
    const std::vector<uint8_t> out = show("--time 2000");
    EXPECT_TRUE(shows(out, 116, 310, target));
    EXPECT_TRUE(shows(out, 316, 310, target));
    EXPECT_TRUE(shows(out, 516, 310, sky));
    const std::vector<uint8_t> gone = show("--time 2500");
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(shows(gone, 116 + 200 * n, 310, sky)) << n;
    // A negative time and 4294967296, one more than the largest unsigned 32-bit value, are both
    // refused as arguments with exit code 2.
    EXPECT_EQ(RunTool(std::string(QVDATA_PATH) + " level show t t.bmp --time -5 --archive t.cfs 2>&1").exitCode, 2);
    EXPECT_EQ(RunTool(std::string(QVDATA_PATH) + " level show t t.bmp --time 4294967296 --archive t.cfs 2>&1").exitCode,
              2);
}
