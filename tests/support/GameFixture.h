#pragma once
// Fixtures for the game's tests: the headless display with a window of the game's size, the game's renderer
// on it, and small picture and level files written into a temporary data folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/DXGameRenderer.h"
#include "platform_testing.h"
#include "support/TempDir.h"
#include "support/TestTexts.h"
#include "win32_user.h"

namespace gametest {

// A window whose client area has the given size, on the headless display.
inline HWND MakeWindow(int width = 800, int height = 600)
{
    static const char* const kClass = "QuelvarGameTest";
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = kClass;
        RegisterClassExA(&windowClass);
        registered = true;
    }
    return CreateWindowExA(0, kClass, "game", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
}

// A picture file: a BMP of 24 bits a pixel from colour(x, y) as 0xRRGGBB.
inline std::vector<uint8_t> Bmp24(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> b(54 + static_cast<size_t>(stride) * height, 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size())), put(10, 54), put(14, 40), put(18, static_cast<uint32_t>(width));
    put(22, static_cast<uint32_t>(height)), b[26] = 1, b[28] = 24;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.data() + 54 + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t c = colour(x, y);
            row[3 * x] = static_cast<uint8_t>(c), row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return b;
}

// A depth picture: an 8-bit palettized BMP whose indexes are depth(x, y) (the palette is a grey ramp).
inline std::vector<uint8_t> DepthBmp(int width, int height, const std::function<uint8_t(int, int)>& depth)
{
    const int stride = (width + 3) & ~3;
    const size_t offset = 54 + 1024;
    std::vector<uint8_t> b(offset + static_cast<size_t>(stride) * height, 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size())), put(10, static_cast<uint32_t>(offset)), put(14, 40);
    put(18, static_cast<uint32_t>(width)), put(22, static_cast<uint32_t>(height)), b[26] = 1, b[28] = 8;
    put(46, 256);
    for (int i = 0; i < 256; ++i)
        put(54 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(i * 0x010101));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = b.data() + offset + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x)
            row[x] = depth(x, y);
    }
    return b;
}

// The game's renderer (or a test's subclass of it), initialised in a window on the headless display, with the
// game's camera.
template <class Renderer> class GameRendererFixtureOf : public ::testing::Test {
  protected:
    void SetUp() override
    {
        platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
        platform::testing::UseManualClock(true);
        LoadTestTexts();
        window = MakeWindow();
        renderer.Init(window, true, false, 0, false, 0, 0);
        renderer.PlaceCamera(0);
    }
    void TearDown() override
    {
        renderer.Release();
        DestroyWindow(window);
        TextTable::FreeTexts();
        platform::testing::UseManualClock(false);
        platform::testing::ResetD3D();
    }

    // The frame drawn last, 0xFFRRGGBB.
    std::vector<uint32_t> Frame()
    {
        std::vector<uint32_t> pixels;
        UINT width = 0, height = 0;
        platform::testing::ReadFrontBuffer(renderer.Device(), pixels, width, height);
        return pixels;
    }

    TempDir dir;
    HWND window = nullptr;
    Renderer renderer;
};

using GameRendererFixture = GameRendererFixtureOf<DXGameRenderer>;

} // namespace gametest
