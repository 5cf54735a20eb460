/*
 * Fixture for the library's tests. SetUp switches to a headless display and a manual clock, then
 * packs six small skin bitmaps into a resource DLL. It writes that DLL into a temporary folder,
 * loads it, and creates the application object with the DLL as its resource module. TearDown
 * clears the windows, frees the DLL and restores the clock. Frame puts a test window on screen as
 * a popup, registering its window class the first time it is needed.
 */
#pragma once
// A headless desktop, an application object and a resource library of small skins for the library's tests.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <vector>

#include "ResourceWriter.h"
#include "image/Picture.h"
#include "platform_testing.h"
#include "support/TempDir.h"
#include "tessel/Tessel.h"

namespace tesseltest {

// The colours are 0x00RRGGBB. Magenta is the key colour, so those pixels are left out of a skin's
// shape.
constexpr uint32_t MAGENTA = 0xFF00FF, BLUE = 0x0000FF, GREEN = 0x00FF00, RED = 0xFF0000, GREY = 0x808080,
                   WHITE = 0xFFFFFF, BLACK = 0x000000;

// Resource ids of the skins below.
enum Skin : uint16_t { FRAME = 100, NORMAL = 101, HOVER = 102, PRESSED = 103, DISABLED = 104, ALL_KEY = 105 };

// A picture of w x h pixels: left half the colour, right half magenta (the shape is the left half), unless
// full is set.
inline std::vector<uint32_t> HalfShape(int w, int h, uint32_t colour, bool full = false)
{
    // The product is taken as size_t so that w*h cannot overflow int.
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p[static_cast<size_t>(y) * w + x] = (full || x < w / 2) ? colour : MAGENTA;
    return p;
}

inline std::vector<uint8_t> Bmp(const std::vector<uint32_t>& pixels, int w, int h)
{
    std::vector<uint8_t> file;
    // Writes a 24-bit file from 32-bit source pixels. The source stride is therefore w*4 bytes.
    platform::image::EncodeBmp(pixels.data(), w, h, static_cast<size_t>(w) * 4, 24, file);
    return file;
}

class TestApp : public Tessel::CWinApp {
public:
    // Points the application's resource module at the test DLL, so skins given by id are looked up
    // there.
    void UseResources(HINSTANCE module) { mhResource = module; }
};

class TesselTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::testing::UseHeadlessDisplay();
        platform::testing::UseManualClock(true);
        ResourceSet set;
        std::string error;
        const std::map<uint16_t, std::vector<uint32_t>> skins = {
            {FRAME, HalfShape(200, 100, WHITE, true)}, {NORMAL, HalfShape(40, 20, BLUE)},
            {HOVER, HalfShape(40, 20, GREEN)},         {PRESSED, HalfShape(40, 20, RED)},
            {DISABLED, HalfShape(40, 20, GREY)},       {ALL_KEY, HalfShape(8, 8, MAGENTA, true)},
        };
        for (const auto& [id, pixels] : skins) {
            // These sizes must match the HalfShape calls above. A new skin needs its size added in
            // both places.
            const int w = id == FRAME ? 200 : id == ALL_KEY ? 8 : 40;
            const int h = id == FRAME ? 100 : id == ALL_KEY ? 8 : 20;
            // Each bitmap is stored under its id with language 0x409.
            ASSERT_TRUE(set.AddBitmap(ResKey::Id(id), 0x409, Bmp(pixels, w, h), error)) << error;
        }
        const std::vector<uint8_t> dll = set.BuildDll();
        dir.Write("skins.dll", dll);
        mResources = LoadLibraryA("skins.dll");
        ASSERT_NE(mResources, nullptr);
        // The application object must exist before any control is built; the tests in Window_test
        // show that controls throw without one.
        app.Create(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        app.UseResources(mResources);
    }

    void TearDown() override
    {
        platform::testing::ResetWindows();
        if (mResources) FreeLibrary(mResources);
        platform::testing::UseManualClock(false);
    }

    // A plain top-level window to hold controls.
    HWND Frame(Tessel::CWindow& window, int w = 200, int h = 100)
    {
        // The flag is static, so the frame class is registered once and later tests reuse it.
        static bool registered = false;
        if (!registered) {
            app.RegisterWindowClass("TesselTestFrame", 0, nullptr, nullptr, nullptr);
            registered = true;
        }
        window.Create(0, "TesselTestFrame", "frame", WS_POPUP | WS_VISIBLE, 10, 10, w, h, nullptr, nullptr);
        return window.GetHandle();
    }

    TempDir dir;
    TestApp app;
    HMODULE mResources = nullptr;
};

} // namespace tesseltest
