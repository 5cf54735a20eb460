// Input: capture and WM_CAPTURECHANGED, focus, keys and the characters they type, double clicks, the cursor
// and moving a window by dragging it.
#include "WindowTestSupport.h"

#include "backend/VideoCursor.h"

namespace windows_test {
namespace {

using platform::testing::RunUntilIdle;

class Input : public WindowTest {
  protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        top = TopLevel(100, 100, 400, 300);
        left = Child(top, 0, 0, 100, 100, WS_CHILD | WS_VISIBLE, 1);
        right = Child(top, 200, 0, 100, 100, WS_CHILD | WS_VISIBLE, 2);
        RunUntilIdle();
        Log().clear();
    }
    HWND top = nullptr, left = nullptr, right = nullptr;
};

TEST_F(Input, CaptureRoutesTheMouseAndReportsItsLoss)
{
    EXPECT_EQ(SetCapture(left), nullptr);
    // Outside every window of ours, the move still goes to the capture, in its client coordinates.
    platform::testing::MouseMove(50, 60);
    RunUntilIdle();
    auto moves = Only({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].window, left);
    EXPECT_EQ(static_cast<short>(LOWORD(moves[0].lParam)), -50);
    EXPECT_EQ(static_cast<short>(HIWORD(moves[0].lParam)), -40);

    // Another window taking the capture tells the first one who has it now.
    Log().clear();
    EXPECT_EQ(SetCapture(right), left);
    auto changes = Only({WM_CAPTURECHANGED});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].window, left);
    EXPECT_EQ(reinterpret_cast<HWND>(changes[0].lParam), right);
    // Taking it again changes nothing.
    SetCapture(right);
    EXPECT_EQ(Only({WM_CAPTURECHANGED}).size(), 1u);

    Log().clear();
    EXPECT_TRUE(ReleaseCapture());
    changes = Only({WM_CAPTURECHANGED});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].window, right);
    EXPECT_EQ(changes[0].lParam, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    ReleaseCapture();
    EXPECT_EQ(Only({WM_CAPTURECHANGED}).size(), 1u);

    // Hiding the capture window releases the capture.
    SetCapture(left);
    ShowWindow(left, SW_HIDE);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, FocusMovesWithKillThenSet)
{
    SetFocus(left);
    Log().clear();
    HWND seenDuringKill = reinterpret_cast<HWND>(1);
    Behaviour() = [&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_KILLFOCUS) seenDuringKill = GetFocus();
        return false;
    };
    EXPECT_EQ(SetFocus(right), left);
    const auto focus = Only({WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].window, left);
    EXPECT_EQ(focus[0].message, WM_KILLFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(focus[0].wParam), right);
    EXPECT_EQ(focus[1].window, right);
    EXPECT_EQ(reinterpret_cast<HWND>(focus[1].wParam), left);
    EXPECT_EQ(seenDuringKill, right);

    // Hiding the focus window gives the focus to its parent.
    ShowWindow(right, SW_HIDE);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Input, KeysGoToTheFocusAndTranslateIntoCharacters)
{
    SetFocus(left);
    Log().clear();
    platform::testing::PressKey('A', U'a');
    platform::testing::PressKey(VK_BACK);
    platform::testing::PressKey(VK_RETURN);
    platform::testing::PressKey('E', U'\u00E9'); // é is 0xE9 in the ANSI code page
    platform::testing::PressKey('X', U'\u4E2D'); // not in the code page
    RunUntilIdle();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const Received& r : Only({WM_KEYDOWN, WM_KEYUP, WM_CHAR})) {
        EXPECT_EQ(r.window, left);
        seen.emplace_back(r.message, r.wParam);
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'},     {WM_CHAR, 'a'},      {WM_KEYUP, 'A'},         {WM_KEYDOWN, VK_BACK},
        {WM_CHAR, 8},          {WM_KEYUP, VK_BACK}, {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 13},
        {WM_KEYUP, VK_RETURN}, {WM_KEYDOWN, 'E'},   {WM_CHAR, 0xE9},         {WM_KEYUP, 'E'},
        {WM_KEYDOWN, 'X'},     {WM_CHAR, '?'},      {WM_KEYUP, 'X'}};
    EXPECT_EQ(seen, expected);
    // The key-up message says the key was down before and is released.
    const auto ups = Only({WM_KEYUP});
    EXPECT_EQ(static_cast<uint32_t>(ups[0].lParam) & 0xC0000000u, 0xC0000000u);
    EXPECT_EQ(GetKeyState('A') & 0x8000, 0);

    // Without a focus window keys reach the active window as system keys.
    SetFocus(nullptr);
    Log().clear();
    platform::testing::PressKey(VK_F12);
    RunUntilIdle();
    ASSERT_EQ(Only({WM_SYSKEYDOWN}).size(), 1u);
    EXPECT_EQ(Only({WM_SYSKEYDOWN})[0].window, top);
    EXPECT_EQ(Only({WM_SYSKEYDOWN})[0].wParam, static_cast<WPARAM>(VK_F12));
}

TEST_F(Input, ButtonStatesClicksAndDoubleClicks)
{
    platform::testing::MouseMove(150, 150);
    platform::testing::MouseDown(150, 150);
    RunUntilIdle();
    EXPECT_NE(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    auto downs = Only({WM_LBUTTONDOWN});
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    platform::testing::MouseUp(150, 150);
    RunUntilIdle();
    EXPECT_EQ(GetKeyState(VK_LBUTTON) & 0x8000, 0);
    EXPECT_EQ(Only({WM_LBUTTONUP})[0].wParam & MK_LBUTTON, 0u);

    // The class asks for double clicks: a second quick click at the same place is one.
    platform::testing::AdvanceClock(100);
    platform::testing::Click(150, 150);
    platform::testing::AdvanceClock(600);
    platform::testing::Click(150, 150);
    RunUntilIdle();
    EXPECT_EQ(Only({WM_LBUTTONDBLCLK}).size(), 1u);
    EXPECT_EQ(Only({WM_LBUTTONDOWN}).size(), 2u);
    // No move message when the pointer did not move.
    EXPECT_EQ(Only({WM_MOUSEMOVE}).size(), 1u);
}

TEST_F(Input, CursorCountShapeAndPosition)
{
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(platform::testing::PointerVisible());
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_FALSE(platform::testing::PointerVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(platform::testing::PointerVisible());

    // The window under the pointer sets its class cursor through WM_SETCURSOR; null hides the pointer.
    SetCursor(nullptr);
    platform::testing::MouseMove(120, 120);
    RunUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_FALSE(Only({WM_SETCURSOR}).empty());
    EXPECT_EQ(LOWORD(Only({WM_SETCURSOR})[0].lParam), HTCLIENT);
    EXPECT_EQ(SetCursor(nullptr), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_FALSE(platform::testing::PointerVisible());

    // The Direct3D device's cursor picture replaces the pointer while the device shows it.
    const std::vector<uint32_t> crosshair(32 * 32, 0xFFFF0000u);
    platform::SetHardwareCursor(crosshair.data(), 32, 32, 16, 16);
    platform::ShowHardwareCursor(true);
    EXPECT_TRUE(platform::testing::PointerVisible());
    EXPECT_EQ(platform::testing::PointerShape(), "custom 32x32 at 16,16");
    platform::ShowHardwareCursor(false);
    EXPECT_FALSE(platform::testing::PointerVisible()); // back to SetCursor(nullptr)
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(platform::testing::PointerShape(), "arrow");

    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 120);
    Log().clear();
    SetCursorPos(300, 150);
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 300);
    RunUntilIdle();
    ASSERT_EQ(Only({WM_MOUSEMOVE}).size(), 1u);
    EXPECT_EQ(Only({WM_MOUSEMOVE})[0].window, right);
}

TEST_F(Input, CaptionDragMovesTheWindow)
{
    // A click anywhere turned into a caption click drags the borderless window, as the launcher does.
    Behaviour() = [](HWND window, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_LBUTTONDOWN) PostMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, lParam);
        return false;
    };
    platform::testing::MouseMove(250, 250);
    platform::testing::MouseDown(250, 250);
    platform::testing::MouseMove(260, 255);
    platform::testing::MouseMove(290, 270);
    platform::testing::MouseUp(290, 270);
    RunUntilIdle();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 120);
    EXPECT_EQ(Only({WM_ENTERSIZEMOVE}).size(), 1u);
    EXPECT_EQ(Only({WM_EXITSIZEMOVE}).size(), 1u);
    // The drag's moves and release went to the move, not to the window.
    EXPECT_EQ(Only({WM_LBUTTONUP}).size(), 0u);
    EXPECT_EQ(GetCapture(), nullptr);
    const auto moved = Only({WM_MOVE});
    ASSERT_FALSE(moved.empty());
    EXPECT_EQ(moved.back().lParam, static_cast<LPARAM>(MAKELONG(140, 120)));

    // A quick click whose release came before the caption message was handled does not start a drag.
    Behaviour() = nullptr;
    platform::testing::Click(250, 250);
    RunUntilIdle();
    PostMessageA(top, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    RunUntilIdle();
    EXPECT_EQ(Only({WM_ENTERSIZEMOVE}).size(), 1u);
}

TEST_F(Input, DisabledAndHiddenTopLevelWindowsGetNoInput)
{
    EnableWindow(top, FALSE);
    platform::testing::Click(150, 150);
    RunUntilIdle();
    EXPECT_TRUE(Only({WM_LBUTTONDOWN}).empty());
    const auto enable = Only({WM_ENABLE});
    ASSERT_EQ(enable.size(), 1u);
    EXPECT_EQ(enable[0].wParam, 0u);
    EnableWindow(top, TRUE);
    ShowWindow(top, SW_HIDE);
    platform::testing::Click(160, 160);
    RunUntilIdle();
    EXPECT_TRUE(Only({WM_LBUTTONDOWN}).empty());
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

} // namespace
} // namespace windows_test
