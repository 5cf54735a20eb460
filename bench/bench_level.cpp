// Level loading: the widest demo level read through the game's renderer on the headless device (all pictures,
// the depth picture and the templates), against the plain decoding of the same picture files by the codecs.
#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "archive/CFSReader.h"
#include "engine/DXGameRenderer.h"
#include "image/Picture.h"
#include "platform_testing.h"
#include "targets/BillboardSprite.h"
#include "targets/LevelReader.h"
#include "text/TextTable.h"
#include "toolbox/DataFolders.h"
#include "win32_user.h"

namespace {

using Clock = std::chrono::steady_clock;

// Returns the upper middle of the sorted timings; runs must be at least 1.
template <class F> double MedianMs(int runs, F f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// The picture files a level names, with their folders.
std::vector<std::string> PictureFiles(const std::string& level)
{
    LevelReader reader;
    reader.Open(level.c_str());
    reader.SelectSection("LevelSettings");
    // The three fixed pictures come from LevelSettings, each with its own folder put in front of
    // the name.
    std::vector<std::string> files = {Folders::LevelImage + reader.GetString("LevelImage"),
                                      Folders::LevelBackground + reader.GetString("BackgroundImage"),
                                      Folders::DepthImage + reader.GetString("DepthImage")};
    // Stops at the first missing TemplateN section, so templates after a gap in the numbering are
    // not listed.
    for (unsigned n = 0; reader.SelectSection("Template%u", n); ++n) {
        const std::string image = reader.GetString("Image");
        DWORD size = 0;
        const BYTE* found = gArchive.LoadFile(Folders::BillboardGfx + image, &size);
        // A template image that is not in BillboardGfx is listed under NoExchangeGfx instead.
        files.push_back((found ? Folders::BillboardGfx : Folders::NoExchangeGfx) + image);
        gArchive.ReleaseFile(found);
    }
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string archive = argc > 1 ? argv[1] : QV_BINARY_DIR "/content/Quelvar.cfs";
    std::string texts;
    // TEXT_COUNT lines of the same pattern fill the text table without the resource library that
    // the game uses.
    for (int n = 0; n < TEXT_COUNT; ++n)
        texts += "text %s\n";
    TextTable::LoadTexts(texts.data(), texts.size());
    gArchive.Open(archive.c_str());
    platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);

    // The widest level of the archive.
    std::vector<std::string> names;
    gArchive.ListFiles(Folders::Level, ".lvl", names, false);
    std::string widest;
    UINT widestWidth = 0;
    for (const std::string& name : names) {
        const std::string level = Folders::Level + name;
        LevelReader reader;
        reader.Open(level.c_str());
        reader.SelectSection("LevelSettings");
        D3DXIMAGE_INFO info{};
        DWORD size = 0;
        const BYTE* picture = gArchive.LoadFile(Folders::LevelImage + reader.GetString("LevelImage"), &size);
        // Only the picture's header is read for its size, which is cheaper than decoding the whole
        // picture.
        D3DXGetImageInfoFromFileInMemory(picture, size, &info);
        gArchive.ReleaseFile(picture);
        // Because the test is strictly greater, a tie keeps the first level listed. A picture
        // whose width stays 0 never wins, so widest stays empty if no picture has a width.
        if (info.Width > widestWidth) widestWidth = info.Width, widest = level;
    }

    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "bench";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    DXGameRenderer renderer;
    renderer.Init(window, true, false, 0, false, 0, 0);

    // Any second argument, whatever its value, turns on gLazyZModifiers for every timed load.
    if (argc > 2) gLazyZModifiers = true;
    // QV_BENCH_RUNS replaces the default of 15 runs for both timings.
    const int runs = getenv("QV_BENCH_RUNS") ? atoi(getenv("QV_BENCH_RUNS")) : 15;
    // Every run loads the same level again on the same renderer, so runs after the first replace
    // what the earlier load left.
    const double load = MedianMs(runs, [&] { renderer.LoadLevel(widest); });
    // The file list is gathered after the load is timed, so reading the level a second time stays
    // out of the load figure.
    const std::vector<std::string> files = PictureFiles(widest);
    // Only the decoding of each file is timed: no textures, tiles or masks are made here.
    const double decode = MedianMs(runs, [&] {
        for (const std::string& file : files) {
            DWORD size = 0;
            const BYTE* bytes = gArchive.LoadFile(file, &size);
            platform::image::Picture picture;
            platform::image::DecodePicture(bytes, size, picture);
            gArchive.ReleaseFile(bytes);
        }
    });
    std::printf("level: %s (%u pixels wide, %zu picture files)\n", widest.c_str(), widestWidth, files.size());
    std::printf("level load: %.2f ms\n", load);
    std::printf("picture decoding alone: %.2f ms\n", decode);
    // For example, a 40 ms load with 30 ms of decoding prints a 75 % share, 10.00 ms for the rest
    // and a ratio of 1.33.
    std::printf("decoding share of the load: %.0f %%\n", 100.0 * decode / load);
    std::printf("textures, tiles, masks and the rest: %.2f ms\n", load - decode);
    std::printf("load : decoding: %.2f x\n", load / decode);
    // The renderer is released while the window it was set up with still exists.
    renderer.Release();
    DestroyWindow(window);
    return 0;
}
