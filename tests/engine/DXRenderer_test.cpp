// The renderer base: device set-up and its failures, the frame pace, the pausable clock, lost devices, tile
// sizes and screenshots.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/DXRenderer.h"
#include "platform_testing.h"
#include "support/GameFixture.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TestTexts.h"

namespace {

// Counts the frames that reach Draw, which shows when Render skips drawing, as it does while the
// device is lost.
class CountingRenderer : public DXRenderer {
  public:
    void Draw() override { ++draws; }
    int draws = 0;
};

class DXRendererTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Time moves only through AdvanceClock, which lets each test state frame times exactly.
        platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
        platform::testing::UseManualClock(true);
        LoadTestTexts({{18, "The window is too small."}, {8, "No device."}});
    }
    void TearDown() override
    {
        renderer.Release();
        for (HWND w : windows)
            DestroyWindow(w);
        TextTable::FreeTexts();
        platform::testing::UseManualClock(false);
        platform::testing::ResetD3D();
    }
    HWND Window(int width = 800, int height = 600)
    {
        // Each window is kept so TearDown can destroy it after the renderer is released.
        windows.push_back(gametest::MakeWindow(width, height));
        return windows.back();
    }

    CountingRenderer renderer;
    std::vector<HWND> windows;
};

} // namespace

TEST_F(DXRendererTest, FrameIntervalFollowsTheDisplayWithoutVsync)
{
    struct Case {
        UINT displayHz;
        bool vsync;
        DWORD interval;
    };
    // Without vsync, the interval is 1000 ms divided by the rate, truncated and at least 1: 60 Hz
    // gives 16, 75 Hz gives 13, 4000 Hz gives 1. An unknown rate gives 3, and so does vsync at 60
    // Hz.
    const Case cases[] = {{0, false, 3},    {60, false, 16},  {75, false, 13},
                          {1000, false, 1}, {4000, false, 1}, {60, true, 3}};
    for (const Case& c : cases) {
        platform::testing::ReportUnknownRefreshRate(c.displayHz == 0);
        platform::testing::SetDisplayRefreshRate(c.displayHz);
        renderer.Init(Window(), true, false, 0, c.vsync, 0, 0);
        EXPECT_EQ(renderer.FrameInterval(), c.interval) << c.displayHz << " Hz, vsync " << c.vsync;
        renderer.Release();
    }
}

TEST_F(DXRendererTest, WindowedStartNeedsAFullClientArea)
{
    // One pixel short in either width or height is enough to be refused.
    EXPECT_EQ(RaisedText([&] { renderer.Init(Window(799, 600), true, false, 0, true, 0, 0); }),
              "The window is too small.");
    renderer.Release();
    EXPECT_EQ(RaisedText([&] { renderer.Init(Window(800, 599), true, false, 0, true, 0, 0); }),
              "The window is too small.");
    renderer.Release();
    platform::testing::FailCreateDevice(true);
    EXPECT_EQ(RaisedText([&] { renderer.Init(Window(), true, false, 0, true, 0, 0); }), "No device.");
}

TEST_F(DXRendererTest, TileSizesBalanceWasteAgainstTileCount)
{
    struct Case {
        DWORD limit;
        UINT width, height;
        UINT tileWidth, tileHeight;
    };
    // The limit caps each side, as 512 under a 128 limit becomes 128, and a side never falls below
    // 2, as 1 becomes 2.
    const Case cases[] = {
        {256, 300, 200, 64, 256},                              // worked out by hand from the cost rule
        {2048, 256, 128, 256, 128},                            // a power of two keeps its size
        {2048, 64, 2048, 64, 2048}, {128, 512, 512, 128, 128}, // never above the limit
        {2048, 1, 1, 2, 2},                                    // never below 2
    };
    for (const Case& c : cases) {
        platform::testing::SetMaxTextureSize(c.limit);
        renderer.Init(Window(), true, false, 0, true, 0, 0);
        // FitTextureSize rewrites the width and height it is given in place.
        UINT width = c.width, height = c.height;
        renderer.FitTextureSize(width, height);
        EXPECT_EQ(width, c.tileWidth) << c.width << " x " << c.height << " limit " << c.limit;
        EXPECT_EQ(height, c.tileHeight) << c.width << " x " << c.height << " limit " << c.limit;
        renderer.Release();
    }
}

TEST_F(DXRendererTest, PausedClockStandsStillAndContinuesWhereItStopped)
{
    renderer.Init(Window(), true, false, 0, true, 0, 0);
    platform::testing::AdvanceClock(100);
    renderer.Render();
    // The clock started at 0 when Init ran, so the first frame's delta is the whole 100 ms.
    EXPECT_EQ(renderer.FrameTime(), 100u);
    EXPECT_EQ(renderer.FrameDelta(), 100u);

    renderer.SetPause(true);
    platform::testing::AdvanceClock(5000);
    renderer.Render();
    EXPECT_EQ(renderer.FrameDelta(), 0u);
    EXPECT_EQ(renderer.FrameTime(), 100u);

    renderer.SetPause(false);
    // The 5000 ms spent paused are dropped: the clock picks up again at 100.
    EXPECT_EQ(renderer.GetTime(), 100u);
    platform::testing::AdvanceClock(20);
    renderer.Render();
    EXPECT_EQ(renderer.FrameTime(), 120u);
    EXPECT_EQ(renderer.FrameDelta(), 20u);
}

TEST_F(DXRendererTest, FramesAreDueAtTheIntervalAndALateFrameShortensTheNextWait)
{
    // At 60 Hz without vsync, the interval is 16 ms.
    platform::testing::SetDisplayRefreshRate(60);
    renderer.Init(Window(), true, false, 0, false, 0, 0);
    renderer.Render();
    platform::testing::AdvanceClock(15);
    EXPECT_FALSE(renderer.IsFrameDue());
    platform::testing::AdvanceClock(1);
    EXPECT_TRUE(renderer.IsFrameDue());
    // Frames are due every 16 ms from the last due time, not from when a frame actually ran: the
    // frame due at 16 runs at 20, so the next one is due at 32, which is 11 ms later and not 16.
    platform::testing::AdvanceClock(4); // 20 ms: 4 late
    renderer.Render();
    platform::testing::AdvanceClock(11);
    EXPECT_FALSE(renderer.IsFrameDue());
    platform::testing::AdvanceClock(1);
    EXPECT_TRUE(renderer.IsFrameDue());
}

TEST_F(DXRendererTest, LostDevicePausesUntilItIsResetAndDrawingResumes)
{
    // The last argument sets the vertex buffer's capacity, which must still be 64 after the reset.
    renderer.Init(Window(), true, false, 0, true, 0, 64);
    renderer.Render();
    EXPECT_EQ(renderer.draws, 1);
    platform::testing::LoseDevice(renderer.Device());
    platform::testing::AdvanceClock(50);
    // While the device is lost, Render neither draws nor moves the clock on, and it pauses the
    // renderer.
    renderer.Render();
    EXPECT_EQ(renderer.draws, 1);
    EXPECT_TRUE(renderer.IsPaused());
    platform::testing::AdvanceClock(1000);
    platform::testing::RestoreDevice(renderer.Device());
    renderer.Render();
    EXPECT_EQ(renderer.draws, 2);
    EXPECT_FALSE(renderer.IsPaused());
    EXPECT_EQ(renderer.Device()->TestCooperativeLevel(), D3D_OK);
    EXPECT_NE(renderer.VertexBuffer(), nullptr);
    EXPECT_EQ(renderer.VertexCapacity(), 64u);
    // The clock lost the time the device was gone.
    EXPECT_EQ(renderer.FrameTime(), 0u);
}

TEST_F(DXRendererTest, ScreenshotIsABitmapOfTheFrontBuffer)
{
    TempDir dir;
    renderer.Init(Window(), true, false, 0, true, 0, 0);
    renderer.Render();
    ASSERT_TRUE(renderer.SaveFrontBuffer("screenshot1.bmp"));
    // A bitmap's file and info headers take 54 bytes, so a larger file also holds pixels.
    EXPECT_TRUE(std::filesystem::file_size("screenshot1.bmp") > 54);
    ASSERT_TRUE(renderer.SaveFrontBuffer("screenshot1.png", D3DXIFF_PNG));
    D3DXIMAGE_INFO bmp{}, png{};
    ASSERT_EQ(D3DXGetImageInfoFromFileA("screenshot1.bmp", &bmp), D3D_OK);
    ASSERT_EQ(D3DXGetImageInfoFromFileA("screenshot1.png", &png), D3D_OK);
    EXPECT_EQ(png.ImageFileFormat, D3DXIFF_PNG);
    EXPECT_EQ(png.Width, bmp.Width);
    EXPECT_EQ(png.Height, bmp.Height);
    renderer.Release();
    // Once released there is no device to read from, and saving reports failure.
    EXPECT_FALSE(renderer.SaveFrontBuffer("screenshot2.bmp"));
}
