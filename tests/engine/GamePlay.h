#pragma once
// Games played in-process by the program's own game object (gGame) on the headless display: the demo data
// set's archive and texts, the game window's class as the entry point registers it, and the manual clock, so
// that a test decides when each frame comes and what the player does between frames. Input arrives as the
// window messages a person's mouse and keyboard cause.
//
// The rules level is a small level of loose files whose targets no schedule starts: a test shows the ones it
// wants, when it wants, and shoots at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "archive/CFSReader.h"
#include "crt.h"
#include "engine/GameWinMain.h"
#include "engine/MessageDisplay.h"
#include "platform_testing.h"
#include "support/DemoData.h"
#include "support/GameFixture.h"
#include "support/Sanitized.h"
#include "support/TempDir.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/BonusObject.h"
#include "text/TextTable.h"
#include "win32_user.h"

namespace playtest {

namespace pt = platform::testing;


// The billboards of the rules level, by their number in the level file. The level is 1000 pixels wide and the
// camera stays at its left edge: the edge enemy straddles the screen's right edge, the far enemy is off
// screen.
enum RulesBillboard : size_t {
    ENEMY_0, // six enemies in a row along the top, 100 pixels apart
    ENEMY_1,
    ENEMY_2,
    ENEMY_3,
    ENEMY_4,
    ENEMY_5,
    CLUSTER_0, // four enemies side by side, all within the spread weapon's 150 x 150 pixels of one shot
    CLUSTER_1,
    CLUSTER_2,
    CLUSTER_3,
    FRIEND,
    CARRIER, // a bonus carrier
    GAG,
    EDGE_ENEMY, // from x 780 to 811
    FAR_ENEMY,  // at x 900, beyond the screen
    FLAP_ENEMY, // the one that flaps up from its bottom edge and turns back when hit while it comes out
    HUGE_ENEMY, // an enemy worth a billion points
    RULES_BILLBOARDS
};
constexpr int ENEMY_SCORE = 100, FRIEND_SCORE = 300;
// The centre of the cluster: a shot there reaches all four with the spread weapon.
constexpr int CLUSTER_X = 418, CLUSTER_Y = 402;
// A point of the screen where no target of the rules level ever stands.
constexpr int EMPTY_X = 700, EMPTY_Y = 500;

// The rules level's text: billboard pictures of 32 x 64 pixels, placed at scale 1, all but one without
// movement (each shows at once and leaves at once), no groups.
inline std::string RulesLevelText()
{
    struct Placed {
        int templateId, x, y;
    };
    const Placed placed[RULES_BILLBOARDS] = {
        {0, 40, 100},  {0, 140, 100}, {0, 240, 100}, {0, 340, 100}, {0, 440, 100}, {0, 540, 100},
        {0, 350, 370}, {0, 385, 370}, {0, 420, 370}, {0, 455, 370}, {1, 40, 300},  {2, 140, 300},
        {3, 240, 300}, {0, 780, 250}, {0, 900, 250}, {0, 600, 200}, {4, 700, 100},
    };
    std::string t = "[LevelSettings]\r\nVersion=7\r\nScenario=Western\r\nLevelImage=rules.bmp\r\n"
                    "BackgroundImage=rules_bg.bmp\r\nDepthImage=rules_depth.bmp\r\nMusic=western.ogg\r\n";
    const char* templates[5][3] = {{"rules_enemy.bmp", "100", "EnemyEasy"},
                                   {"rules_friend.bmp", "300", "FriendHard"},
                                   {"rules_carrier.bmp", "100", "BonusHard"},
                                   {"rules_gag.bmp", "500", "Gag"},
                                   {"rules_enemy.bmp", "1000000000", "EnemyEasy"}};
    for (int n = 0; n < 5; ++n)
        t += "[Template" + std::to_string(n) + "]\r\nImage=" + templates[n][0] +
             "\r\nScore=" + templates[n][1] + "\r\nType=" + templates[n][2] + "\r\n";
    for (size_t n = 0; n < RULES_BILLBOARDS; ++n)
        t += "[Billboard" + std::to_string(n) + "]\r\nTemplateID=" + std::to_string(placed[n].templateId) +
             "\r\nPosition=" + std::to_string(placed[n].x) + " " + std::to_string(placed[n].y) +
             "\r\nScale=1.000000\r\nMoveType=" + (n == FLAP_ENEMY ? "FlapBottom" : "None") +
             "\r\nLayer=100\r\nMoveBorders=0.000000 1.000000\r\nBonus=0\r\nFlipXY=0 0\r\nTwist=0.000000\r\n"
             "Fade=0\r\nRotate=0\r\n";
    return t;
}

class GamePlay : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!DemoDataBuilt())
            GTEST_SKIP() << "the demo data set is not built (" << QV_CONTENT_DIR << ")";
        pt::UseHeadlessDisplay();
        pt::UseManualClock(true);
        pt::UseAudioOutput(pt::AudioOutput::None);
        FSOUND_Init(44100, 16, 1);
        mResources = LoadDemoTexts();
        ASSERT_NE(mResources, nullptr);
        gArchive.Open(ContentFile("Quelvar.cfs").c_str());

        // The game window's class, as the entry point registers it.
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = GameWindowProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = Text(23);
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        gGame.mInstance = GetModuleHandleA(nullptr);
        gGame.mWindowedMode = true;
        gGame.SetEventSink([this](const std::string& line) { events.push_back(line); });
    }

    void TearDown() override
    {
        if (!mResources) return;
        gGame.SetEventSink(nullptr);
        gGame.DestroyGame();
        pt::ResetWindows();
        pt::ResetD3D();
        UnregisterClassA(Text(23), GetModuleHandleA(nullptr));
        TextTable::FreeTexts();
        FreeLibrary(mResources);
        // The process's archive reader closes the archive again: the program's other tests read loose files
        // of the names the archive holds.
        std::destroy_at(&gArchive);
        std::construct_at(&gArchive);
        FSOUND_Close();
        pt::UseManualClock(false);
    }

    // Starts a level as the launcher does, then runs its first frame.
    void Start(const std::string& level, uint32_t gameNumber, int difficulty,
               const DXGameRenderer::ScoreTable& highScores = {})
    {
        crt::srand(gameNumber);
        LevelInfo info;
        std::snprintf(info.name, sizeof info.name, "%s", level.c_str());
        LauncherOptions options;
        options.music = false;
        options.verticalSync = false;
        options.difficulty = difficulty;
        gGame.StartGame(gameNumber, info, options, {}, highScores, false);
        Frame();
    }

    // The rules level with its loose pictures: a scenery picture whose ground (from y 560) takes holes, a
    // grey sky, a depth picture of nothing in front, and one plain colour for each kind of target.
    void StartRules(int difficulty = 1, const DXGameRenderer::ScoreTable& highScores = {})
    {
        for (const auto& [path, bytes] : RulesFiles())
            dir.Write(path, bytes);
        Start("rules", 4711, difficulty, highScores);
    }
    static const std::vector<std::pair<std::string, std::vector<uint8_t>>>& RulesFiles()
    {
        using gametest::Bmp24;
        static const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = [] {
            std::vector<std::pair<std::string, std::vector<uint8_t>>> made = {
                {"Data/LevelImage/rules.bmp",
                 Bmp24(1000, 600, [](int, int y) { return y >= 560 ? 0x407030u : 0xFF00FFu; })},
                {"Data/LevelImage/LevelBackground/rules_bg.bmp",
                 Bmp24(1000, 600, [](int, int) { return 0x6080B0u; })},
                {"Data/LevelImage/DepthBuffer/rules_depth.bmp",
                 gametest::DepthBmp(1000, 600, [](int, int) -> uint8_t { return 0; })},
                {"Data/Level/rules.lvl", Bytes(RulesLevelText())},
            };
            const std::pair<const char*, uint32_t> pictures[] = {{"rules_enemy.bmp", 0xE03030},
                                                                 {"rules_friend.bmp", 0x3030E0},
                                                                 {"rules_carrier.bmp", 0xE0E030},
                                                                 {"rules_gag.bmp", 0x30E0E0}};
            for (const auto& [name, colour] : pictures)
                made.emplace_back(std::string("Data/BillboardGfx/") + name,
                                  Bmp24(32, 64, [colour = colour](int, int) { return colour; }));
            return made;
        }();
        return files;
    }
    // The level starts again (F5) and its first frame runs.
    void Restart()
    {
        Press(VK_F5);
        Frame();
    }

    // The next frame, ms after the last one; the input queued before it is handled first, as the game's loop
    // does.
    void Frame(DWORD ms = 16)
    {
        pt::AdvanceClock(ms);
        pt::RunUntilIdle();
        gGame.Render();
    }
    // The next frame when the game clock reads this time (outside slow motion it runs with the frames).
    void FrameAt(DWORD gameTime) { Frame(gameTime - gGame.GameTime(false)); }
    // Frames of step ms until ms have passed.
    void Run(DWORD ms, DWORD step = 16)
    {
        for (DWORD t = 0; t < ms; t += step)
            Frame(std::min<DWORD>(step, ms - t));
    }

    BillboardSprite& Billboard(size_t n) { return *gGame.Billboards().at(n); }

    // Billboards of the level begin a showing now (at the timeline's present time, with the difficulty's
    // showing time), and a frame later they show.
    void Show(std::initializer_list<size_t> billboards, uint32_t difficulty = 2)
    {
        const DWORD now = gGame.GameTime(true);
        for (size_t n : billboards) {
            mWaves.emplace_back(std::make_unique<BillboardWave>());
            mWaves.back()->AddEntry({&Billboard(n), now, difficulty}, true);
            Billboard(n).Start(*mWaves.back(), 0, gGame);
        }
        Frame();
    }

    // A point of the screen where the game's hit test meets this target (and not one in front of it): the
    // middle of its drawing when that will do, else the first of a grid over it.
    bool PointOn(BillboardSprite& target, POINT& at)
    {
        RECT r{};
        if (!gGame.TargetScreenRect(target, r)) return false;
        r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
        r.right = std::min<LONG>(r.right, 800), r.bottom = std::min<LONG>(r.bottom, 600);
        const auto meets = [&](int x, int y) {
            for (auto it = gGame.Targets().rbegin(); it != gGame.Targets().rend(); ++it)
                if (gGame.PictureHit(*it->second, x, y)) return it->second == &target;
            return false;
        };
        at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        if (r.left < r.right && r.top < r.bottom && meets(at.x, at.y)) return true;
        for (at.y = r.top; at.y < r.bottom; at.y += 2)
            for (at.x = r.left; at.x < r.right; at.x += 2)
                if (meets(at.x, at.y)) return true;
        return false;
    }
    POINT AimAt(BillboardSprite& target)
    {
        POINT at{};
        EXPECT_TRUE(PointOn(target, at)) << "the target shows on screen";
        return at;
    }
    // A target showing on screen whose type is of a kind, with a point to hit it; null when none shows.
    BillboardSprite* ShownTarget(bool (*kind)(uint32_t), POINT& at)
    {
        for (const auto& [depth, target] : gGame.Targets())
            if (kind(target->Type()) && PointOn(*target, at)) return target;
        return nullptr;
    }
    // A point of the screen where a shot hits nothing.
    POINT EmptyPoint()
    {
        for (int y = 5; y < 600; y += 10)
            for (int x = 5; x < 800; x += 10) {
                const bool empty =
                    std::none_of(gGame.Targets().begin(), gGame.Targets().end(),
                                 [&](const auto& t) { return gGame.PictureHit(*t.second, x, y); });
                if (empty) return {x, y};
            }
        ADD_FAILURE() << "no empty point on the screen";
        return {0, 0};
    }

    // A click of the player's mouse at a point of the game window's client area, handled at once.
    void Click(int x, int y, pt::Button button = pt::Button::Left)
    {
        pt::ClickWindow(gGame.Window(), x, y, button);
        pt::RunUntilIdle();
    }
    void Shoot(size_t billboard)
    {
        const POINT at = AimAt(Billboard(billboard));
        Click(at.x, at.y);
    }
    // The button message itself, for points the mouse cannot reach inside the client area.
    void Post(UINT message, int x, int y)
    {
        PostMessageA(
            gGame.Window(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
            static_cast<LPARAM>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(x) & 0xFFFF)));
        pt::RunUntilIdle();
    }
    void Press(int virtualKey)
    {
        pt::PressKey(virtualKey);
        pt::RunUntilIdle();
    }

    // Event lines whose fields after the game time begin with these.
    size_t Count(const std::string& fields) const
    {
        return static_cast<size_t>(std::count_if(events.begin(), events.end(), [&](const std::string& line) {
            const size_t tab = line.find('\t');
            return tab != std::string::npos && line.compare(tab + 1, fields.size(), fields) == 0;
        }));
    }
    // Combination messages shown so far.
    size_t Combinations() const
    {
        size_t n = 0;
        for (int entry = 0; entry < MESSAGES[10].count; ++entry)
            n += Count(std::string("message\t") + MESSAGES[10].entries[entry].text);
        return n;
    }
    // The flying bonus objects in the scene, by kind.
    std::vector<int32_t> FlyingBonuses() const
    {
        std::vector<int32_t> kinds;
        for (const auto& [depth, target] : gGame.Targets())
            if (target->Type() == BonusFlying)
                kinds.push_back(static_cast<const BonusObject*>(target)->mBonus);
        return kinds;
    }

    TempDir dir;
    std::vector<std::string> events;

  private:
    HMODULE mResources = nullptr;
    std::vector<std::unique_ptr<BillboardWave>> mWaves;
};

} // namespace playtest
