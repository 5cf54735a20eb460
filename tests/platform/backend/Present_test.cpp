// Direct3D's presentation into windows: the frame lands in the client area (stretched when the sizes differ)
// and is shown at once; full screen asks the backend to scale the window to the display.
#include <gtest/gtest.h>

#include <vector>

#include "backend/Present.h"
#include "platform_testing.h"
#include "win32.h"

namespace {

class Present : public ::testing::Test {
  protected:
    void SetUp() override
    {
        platform::testing::UseHeadlessDisplay(1024, 768, 32, 75);
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "PresentTarget";
        RegisterClassExA(&wc);
    }
    void TearDown() override { platform::testing::ResetWindows(); }
};

TEST_F(Present, FramesFillTheClientAreaAndShowAtOnce)
{
    // The game's windowed frame: caption and borders around an 800 x 600 client area.
    RECT frame{0, 0, 80, 60};
    AdjustWindowRectEx(&frame, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, FALSE, 0);
    HWND window = CreateWindowExA(
        0, "PresentTarget", "game", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, 0, 0,
        frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
    platform::testing::RunUntilIdle();
    std::vector<uint32_t> pixels(80 * 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x)
            pixels[static_cast<size_t>(y) * 80 + x] = 0xFF000000u | (x << 16) | (y << 8);
    platform::PresentRequest request;
    request.pixels = pixels.data();
    request.width = 80;
    request.height = 60;
    request.pitchBytes = 80 * 4;
    const int before = platform::testing::PresentCount(window);
    ASSERT_TRUE(platform::PresentToWindow(window, request));
    EXPECT_EQ(platform::testing::PresentCount(window), before + 1);
    EXPECT_EQ(platform::testing::WindowPixel(window, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(platform::testing::WindowPixel(window, 79, 59), RGB(79, 59, 0));

    // A smaller frame is stretched over the client area.
    std::vector<uint32_t> small = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    request.pixels = small.data();
    request.width = 2;
    request.height = 2;
    request.pitchBytes = 8;
    ASSERT_TRUE(platform::PresentToWindow(window, request));
    EXPECT_EQ(platform::testing::WindowPixel(window, 39, 29), RGB(255, 0, 0));
    EXPECT_EQ(platform::testing::WindowPixel(window, 40, 29), RGB(0, 255, 0));
    EXPECT_EQ(platform::testing::WindowPixel(window, 40, 30), RGB(255, 255, 255));

    // Full screen: the backend shows the window scaled to the display.
    request.fullscreen = true;
    ASSERT_TRUE(platform::PresentToWindow(window, request));
    EXPECT_TRUE(platform::testing::ShownFullscreen(window));

    EXPECT_FALSE(platform::PresentToWindow(nullptr, request));
    EXPECT_EQ(platform::DisplayRefreshRate(), 75);
    platform::testing::SetDisplayBitsPerPixel(16);
    HDC screen = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), 16);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    DeleteDC(screen);
}

} // namespace
