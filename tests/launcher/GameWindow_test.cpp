// The game window beyond the original: Alt+Enter between window and full screen during play, and the pointer
// kept inside the window while a level is played in it.
#include "LauncherFixture.h"
#include "engine/GameWinMain.h"

using namespace launchertest;

namespace {

class GameWindowTest : public LauncherTest {
  protected:
    void SetUp() override
    {
        LauncherTest::SetUp();
        if (IsSkipped()) return;
        WNDCLASSEXA gameClass{};
        gameClass.cbSize = sizeof gameClass;
        gameClass.lpfnWndProc = GameWindowProc;
        gameClass.hInstance = GetModuleHandleA(nullptr);
        gameClass.lpszClassName = Text(23);
        ASSERT_NE(RegisterClassExA(&gameClass), 0);
    }
    void TearDown() override
    {
        gGame.DestroyGame();
        gGame.mWindowedMode = false;
        UnregisterClassA(Text(23), GetModuleHandleA(nullptr));
        LauncherTest::TearDown();
    }
    void StartLevel(bool windowed)
    {
        gGame.mWindowedMode = windowed;
        LevelInfo level;
        std::snprintf(level.name, sizeof level.name, "western1");
        LauncherOptions options;
        options.music = false;
        gGame.StartGame(1, level, options, {}, {}, false);
        gGame.Render();
        Idle();
    }
    void AltEnter()
    {
        pt::KeyDown(VK_MENU);
        pt::PressKey(VK_RETURN);
        pt::KeyUp(VK_MENU);
        Idle();
        gGame.Render();
    }
    RECT WindowRect()
    {
        RECT r{};
        GetWindowRect(gGame.Window(), &r);
        return r;
    }
};

} // namespace

TEST_F(GameWindowTest, AltEnterSwitchesBetweenWindowAndFullScreenAndBack)
{
    StartLevel(true);
    HWND window = gGame.Window();
    EXPECT_FALSE(pt::ShownFullscreen(window));
    EXPECT_NE(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    const RECT framed = WindowRect();
    const int presents = pt::PresentCount(window);

    AltEnter();
    EXPECT_TRUE(pt::ShownFullscreen(window));
    EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_NE(GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_GT(pt::PresentCount(window), presents); // the game goes on drawing after the reset
    EXPECT_FALSE(gGame.IsQuit());

    AltEnter();
    EXPECT_FALSE(pt::ShownFullscreen(window));
    const RECT again = WindowRect();
    EXPECT_EQ(again.right - again.left, framed.right - framed.left);
    EXPECT_EQ(again.bottom - again.top, framed.bottom - framed.top);
    // Enter alone is still the weapon's reload, not a switch.
    pt::PressKey(VK_RETURN);
    Idle();
    EXPECT_FALSE(pt::ShownFullscreen(window));
}

TEST_F(GameWindowTest, ThePointerStaysInTheWindowDuringPlayAndIsFreedOnPauseFocusLossAndTheEnd)
{
    StartLevel(true);
    HWND window = gGame.Window();
    EXPECT_EQ(pt::PointerConfinedTo(), window);

    pt::PressKey('P');
    Idle();
    EXPECT_EQ(pt::PointerConfinedTo(), nullptr);
    pt::PressKey('P');
    Idle();
    EXPECT_EQ(pt::PointerConfinedTo(), window);

    SendMessageA(window, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(pt::PointerConfinedTo(), nullptr);
    SendMessageA(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(pt::PointerConfinedTo(), window);

    AltEnter(); // full screen covers the display: nothing to keep the pointer in
    EXPECT_EQ(pt::PointerConfinedTo(), nullptr);
    AltEnter();
    EXPECT_EQ(pt::PointerConfinedTo(), window);

    gGame.DestroyGame();
    EXPECT_EQ(pt::PointerConfinedTo(), nullptr);
}

TEST_F(GameWindowTest, AFullScreenGameNeverHoldsThePointer)
{
    StartLevel(false);
    EXPECT_TRUE(pt::ShownFullscreen(gGame.Window()));
    EXPECT_EQ(pt::PointerConfinedTo(), nullptr);
}

TEST_F(GameWindowTest, TheDesktopEndingTheProgramEndsTheLevelAndTheLoopAroundIt)
{
    StartLevel(true);
    HWND window = gGame.Window();
    pt::EndProgram();
    int idles = 0;
    gGame.mIdle = [&] {
        if (++idles == 1000) gGame.SetQuit(); // the level did not end: a fault, but not a hang
    };
    gGame.RunLoop();
    gGame.mIdle = nullptr;
    EXPECT_LT(idles, 1000) << "the level went on";
    EXPECT_FALSE(IsWindow(window)) << "the game window is closed";
    // The launcher's own loop, waiting behind the game, is told to end as well.
    MSG message{};
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
}
