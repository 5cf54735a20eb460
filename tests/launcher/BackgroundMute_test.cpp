// Muting while the player is in another program: focus changes from the desktop reach the launcher's frame
// and the game's window, and the headless output shows what a player would hear.
#include <algorithm>
#include <fstream>

#include "LauncherFixture.h"
#include "engine/GameWinMain.h"
#include "launcher/OptionsWindow.h"

using namespace launchertest;

namespace {

bool Silent(const std::vector<int16_t>& frames)
{
    return std::all_of(frames.begin(), frames.end(), [](int16_t v) { return v == 0; });
}

// What the output plays over the next moment of the clock.
std::vector<int16_t> Listen()
{
    pt::TakeMixedAudio();
    pt::RunFor(200, 20);
    return pt::TakeMixedAudio();
}

std::string Read(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(LauncherTest, AnotherProgramTakingTheFocusSilencesTheLauncherUntilThePlayerComesBack)
{
    Start();
    pt::RunFor(300, 20); // the menu music fades in
    const int channel = Main().GetMusicChannel() & 0xFFF;
    ASSERT_FALSE(Silent(Listen()));

    pt::TakeDesktopFocus(Frame().GetHandle());
    Idle();
    EXPECT_TRUE(pt::AudioOutputMuted());
    EXPECT_TRUE(Silent(Listen()));
    EXPECT_TRUE(pt::GetAudioChannel(channel).playing) << "the music goes on, unheard";
    EXPECT_FALSE(pt::GetAudioChannel(channel).muted) << "the channel's own switch is the player's";

    pt::GiveDesktopFocus(Frame().GetHandle());
    Idle();
    EXPECT_FALSE(pt::AudioOutputMuted());
    EXPECT_FALSE(Silent(Listen()));

    // Music the player switched off stays off when the launcher comes back to the front.
    ClickControl(Main(), CMainWindow::OPTIONS);
    ClickControl(*Frame().GetOptionsPage(), 4); // music off
    ASSERT_TRUE(pt::GetAudioChannel(channel).muted);
    pt::TakeDesktopFocus(Frame().GetHandle());
    Idle();
    pt::GiveDesktopFocus(Frame().GetHandle());
    Idle();
    EXPECT_TRUE(pt::GetAudioChannel(channel).muted);
    pt::RunFor(300, 20); // the buttons' clicks are over
    EXPECT_TRUE(Silent(Listen()));
}

TEST_F(LauncherTest, WithMutingOffInTheOptionsFileTheSoundPlaysOnInTheBackground)
{
    dir.Write("options.ini", "0\n1\n1\n0\n0\n0\nSome Device\n0\n");
    Start();
    pt::TakeDesktopFocus(Frame().GetHandle());
    Idle();
    EXPECT_FALSE(pt::AudioOutputMuted());
    EXPECT_FALSE(Silent(Listen()));
    pt::GiveDesktopFocus(Frame().GetHandle());
    Idle();
    Stop();
    // The frame writes the lines it read back, unchanged.
    EXPECT_EQ(Read("options.ini"), "0\n1\n1\n0\n0\n0\nSome Device\n0\n");
}

TEST_F(LauncherTest, TheGameWindowMutesInTheBackgroundToo)
{
    // A window of the game's class, as the start-up registers it; it plays no level here.
    WNDCLASSEXA gameClass{};
    gameClass.cbSize = sizeof gameClass;
    gameClass.lpfnWndProc = GameWindowProc;
    gameClass.hInstance = GetModuleHandleA(nullptr);
    gameClass.lpszClassName = "QuelvarGameTest";
    ASSERT_NE(RegisterClassExA(&gameClass), 0);
    HWND game = CreateWindowExA(0, "QuelvarGameTest", "game", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(game, nullptr);
    Idle();
    ASSERT_EQ(GetActiveWindow(), game);

    pt::TakeDesktopFocus(game);
    Idle();
    EXPECT_TRUE(pt::AudioOutputMuted());
    pt::GiveDesktopFocus(game);
    Idle();
    EXPECT_FALSE(pt::AudioOutputMuted());

    DestroyWindow(game);
    UnregisterClassA("QuelvarGameTest", GetModuleHandleA(nullptr));
}
