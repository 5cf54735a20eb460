// The whole program in one process: the launcher starts a real game from its main page, the game plays itself
// in its own window on the fixed step, and its result goes through the congratulations page into the
// high-score table and the player's files.
#include <fstream>

#include "LauncherFixture.h"
#include "engine/Autoplay.h"
#include "engine/GameWinMain.h"
#include "launcher/CongratulationsWindow.h"
#include "launcher/HighscoresWindow.h"
#include "startup/GameSeat.h"
#include "support/Sanitized.h"

using namespace launchertest;

namespace {

// The launcher's seat at the game, with the simulated player at the controls while the loop runs.
struct SelfPlayingSeat : GameSeat {
    SelfPlayingSeat() : GameSeat(gGame) {}
    void StartGame(uint32_t number, LevelInfo* level, const LauncherOptions& options,
                   const std::vector<TargetPictureSetting>& pictures, const ScoresToBeat& table,
                   bool campaign) override
    {
        gameNumber = number;
        GameSeat::StartGame(number, level, options, pictures, table, campaign);
    }
    void RunLoop() override
    {
        gameWindowShown = IsWindowVisible(gGame.Window()) != FALSE;
        frameShown = gFrame && IsWindowVisible(gFrame->GetHandle());
        // The launcher giving way to the game's window is no switch to another program.
        mutedInPlay = pt::AudioOutputMuted();
        AutoplaySettings settings;
        settings.gameNumber = gameNumber;
        settings.fixedStep = true;
        RunLoopSelfPlayed(settings);
        score = gGame.Score();
    }
    uint32_t gameNumber = 0;
    bool gameWindowShown = false, frameShown = true, mutedInPlay = true;
    int32_t score = -1;
};

std::string Read(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(LauncherTest, AGameStartedFromTheMainPagePlaysAndItsScoreReachesTheTableAndTheFiles)
{
    // A level abandoned half-way has no result for the launcher: the level is played to its end.
    if (kSanitized) GTEST_SKIP() << "a whole level takes too long unoptimised; the optimised build plays it";
    // The game's window class, as the start-up registers it.
    WNDCLASSEXA gameClass{};
    gameClass.cbSize = sizeof gameClass;
    gameClass.lpfnWndProc = GameWindowProc;
    gameClass.hInstance = GetModuleHandleA(nullptr);
    gameClass.lpszClassName = Text(23);
    ASSERT_NE(RegisterClassExA(&gameClass), 0);

    SelfPlayingSeat seat;
    gGameHost = &seat;
    gGame.mWindowedMode = true;
    Start();
    ClickControl(Main(), CMainWindow::DIFFICULTY_0);
    ClickControl(Main(), CMainWindow::DIGIT_UP_0 + 4);
    ClickControl(Main(), CMainWindow::START);

    EXPECT_EQ(seat.gameNumber, 1u);
    EXPECT_TRUE(seat.gameWindowShown);
    EXPECT_FALSE(seat.frameShown);
    EXPECT_FALSE(seat.mutedInPlay);
    EXPECT_EQ(gGame.Window(), nullptr); // the game is over and its window gone
    EXPECT_FALSE(pt::AudioOutputMuted());
    // Game 1 at difficulty 0 scores enough for the first level's table as it comes, passed or not.
    ASSERT_GT(seat.score, 1200);

    CCongratulationsWindow& congratulations = *Frame().GetCongratulations();
    ASSERT_TRUE(Visible(&congratulations));
    pt::TypeText("Tester");
    pt::PressKey(VK_RETURN);
    Idle();
    CHighscoresWindow& highscores = *Frame().GetHighscores();
    ASSERT_TRUE(Visible(&highscores));
    const std::string level = highscores.GetLevelName();
    int place = 0;
    for (int p = 1; p <= 7 && !place; ++p)
        if (std::string(highscores.GetEntry(level, p).name) == "Tester") place = p;
    ASSERT_NE(place, 0);
    const HighscoreEntry entry = highscores.GetEntry(level, place);
    EXPECT_EQ(Unscramble(entry.score), seat.score);
    EXPECT_EQ(entry.gameNumber, 1u);
    EXPECT_EQ(entry.difficulty, 0);

    CHighscores file;
    ASSERT_EQ(file.LoadFile(CHighscores::FILE_NAME), CHighscores::FileState::Ok);
    EXPECT_EQ(Unscramble(file.GetEntry(level, place).score), seat.score);
    EXPECT_NE(Read("users.ini").find("Tester"), std::string::npos);
    ClickControl(highscores, 1); // back
    EXPECT_TRUE(Visible(&Main()));
    Stop();
    UnregisterClassA(Text(23), GetModuleHandleA(nullptr));
}
