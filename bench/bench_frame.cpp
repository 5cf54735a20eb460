// The game's frame: a demo level played by the self-playing mode on the fixed step, headless, 800 x 600: the
// whole frame, its drawing alone and the heads-up display's share (median and 99th percentile), as played and
// with everything drawn (the frame rate shown, the shared list of impact points full), and the process's peak
// resident memory.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <vector>

#include "archive/CFSReader.h"
#include "engine/Autoplay.h"
#include "engine/GameWinMain.h"
#include "fsound.h"
#include "targets/ImpactEffect.h"
#include "platform_testing.h"
#include "text/TextTable.h"
#include "win32_gdi.h"
#include "win32_kernel.h"
#include "win32_user.h"

namespace {

// Works on its own copy, so sorting leaves the caller's vector as it was. The index is floor(p ×
// n), capped at n − 1: with 3000 frames, p = 0.99 gives index 2970 and p = 0.5 gives 1500. An
// empty vector gives 0.
double Percentile(std::vector<double> values, double p)
{
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())))];
}

void LoadTexts(const char* dll)
{
    // Each step runs only if the one before it succeeded; on any failure the table is given no
    // bytes and a size of 0.
    HMODULE module = LoadLibraryA(dll);
    HRSRC found =
        module ? FindResourceA(module, MAKEINTRESOURCEA(TEXT_RESOURCE_ID), TEXT_RESOURCE_TYPE) : nullptr;
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    TextTable::LoadTexts(bytes, bytes ? SizeofResource(module, found) : 0);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string content = QV_BINARY_DIR "/content/";
    const char* level = argc > 1 ? argv[1] : "western2";
    // Defaults are the level western2 and 3000 frames; an argument that is not a number gives 0
    // frames.
    const uint32_t frames = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 3000;
    TextTable texts;
    LoadTexts((content + "Quelvar.dll").c_str());
    gArchive.Open((content + "Quelvar.cfs").c_str());
    platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
    FSOUND_Init(44100, 16, 1);

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GameWindowProc;
    windowClass.lpszClassName = Text(23);
    RegisterClassExA(&windowClass);

    const auto run = [&](bool everything) {
        std::vector<double> frame, drawing, hud, points;
        AutoplaySettings settings;
        settings.level = level;
        settings.fixedStep = true;
        settings.maxFrames = frames;
        // The generator state carries over from frame to frame but starts at 1 in each run, so
        // both runs get the same sequence of burst spots.
        uint32_t spot = 1;
        settings.afterFrame = [&] {
            // The game reports microseconds, so dividing by 1000 gives milliseconds.
            frame.push_back(gGame.LastFrameMicroseconds() / 1000.0);
            drawing.push_back(gGame.LastDrawMicroseconds() / 1000.0);
            hud.push_back(gGame.LastHudMicroseconds() / 1000.0);
            points.push_back(ImpactEffect::PointsDrawn());
            if (!everything) return;
            // Toggled only on the first frame; a second toggle would hide the frame rate again.
            if (frame.size() == 1) gGame.ToggleFrameRate();
            // A new burst every frame keeps the shared list of points full: each lives a second.
            for (int tries = 0; tries < 32; ++tries) {
                spot = spot * 1103515245u + 12345u;
                // x comes from bits 8 and up and y from bits 20 and up. The first try from spot 1
                // gives 1103527590, that is (254, 452). The loop stops at the first burst that is
                // accepted, or after 32 tries.
                if (gGame.BurstAt(static_cast<int>(spot >> 8) % 800, static_cast<int>(spot >> 20) % 600)) break;
            }
        };
        bool passed = false;
        RunAutoplay(settings, passed);
        std::printf("%s: %s, %zu frames\n", everything ? "everything drawn (F9, 180 points)" : "as played", level,
                    frame.size());
        std::printf("  frame median: %.2f ms, 99th percentile: %.2f ms\n", Percentile(frame, 0.5),
                    Percentile(frame, 0.99));
        std::printf("  drawing median: %.2f ms, 99th percentile: %.2f ms\n", Percentile(drawing, 0.5),
                    Percentile(drawing, 0.99));
        std::printf("  heads-up display median: %.3f ms (%.0f %% of the frame), 99th percentile: %.3f ms\n",
                    Percentile(hud, 0.5), 100.0 * Percentile(hud, 0.5) / Percentile(frame, 0.5),
                    Percentile(hud, 0.99));
        std::printf("  impact points drawn, median: %.0f\n", Percentile(points, 0.5));
    };
    run(false);
    run(true);
    FSOUND_Close();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is given in kilobytes on Linux, so this truncates to MB; it is the peak over both
    // runs.
    std::printf("peak resident memory: %ld MB\n", usage.ru_maxrss / 1024);
    return 0;
}
