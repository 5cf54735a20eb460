#pragma once
// A small level for the wave tests (support/WaveLevelText.h), written as loose files into a fresh folder and
// read by the game's renderer on a headless device.
#include <gtest/gtest.h>

#include "engine/DXGameRenderer.h"
#include "platform_testing.h"
#include "support/WaveLevelText.h"
#include "targets/BillboardSprite.h"
#include "win32_user.h"

namespace wavetest {

class WaveTestLevel {
  public:
    // Each group lists billboard numbers; an empty list of groups makes one group of every billboard.
    explicit WaveTestLevel(const std::vector<Placed>& billboards,
                           std::vector<std::vector<uint32_t>> groups = {})
    {
        if (groups.empty()) {
            groups.emplace_back();
            for (uint32_t n = 0; n < billboards.size(); ++n)
                groups.back().push_back(n);
        }
        WriteWaveLevel(mDir, "", "waves", billboards, groups);
        platform::testing::UseHeadlessDisplay(800, 600, 32, 60);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "WaveTestLevel";
        RegisterClassExA(&windowClass);
        mWindow = CreateWindowExA(0, "WaveTestLevel", "waves", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr,
                                  nullptr, nullptr);
        mRenderer.Init(mWindow, true, false, 0, false, 0, 0);
        mRenderer.LoadLevel("Data\\Level\\waves.lvl");
    }
    ~WaveTestLevel()
    {
        mRenderer.Release();
        DestroyWindow(mWindow);
    }
    WaveTestLevel(const WaveTestLevel&) = delete;
    WaveTestLevel& operator=(const WaveTestLevel&) = delete;

    const BillboardPlayGroup& Group(size_t g = 0) const { return *mRenderer.Groups().at(g); }
    BillboardSprite* Billboard(size_t n) const { return mRenderer.Billboards().at(n).get(); }
    // The billboard's number in the level, or -1.
    int Number(const BillboardSprite* billboard) const
    {
        const auto& all = mRenderer.Billboards();
        for (size_t n = 0; n < all.size(); ++n)
            if (all[n].get() == billboard) return static_cast<int>(n);
        return -1;
    }

  private:
    TempDir mDir;
    HWND mWindow = nullptr;
    DXGameRenderer mRenderer;
};

} // namespace wavetest
