// The targets' share of a frame: 60 billboards shown at once (flaps, slides, twists, rotating fades and path
// targets whose z-modifiers move with them) updated and projected for one frame, over the frames of a whole
// showing. The level is written into a temporary folder and read by the game's renderer on the headless
// device.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/DXGameRenderer.h"
#include "platform_testing.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/ZModifierSprite.h"
#include "text/TextTable.h"
#include "win32_user.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes a 60-billboard level into a temporary folder, loads it into the game renderer on the
// headless display, and times the targets' per-frame update. Bmp and Keys build the BMP files and
// INI-style sections that WriteLevel lays out under Data, and Write creates any missing folders
// before each file. main moves into a fresh temporary folder so these relative paths land there,
// fills the text table and makes a window. It then starts every billboard in one wave and calls
// each target's Update at 16 ms steps. Only the Update calls are timed; the shown and moving
// counts are gathered outside the timing.
void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A BMP of 24 bits a pixel (colour 0xRRGGBB) or of 8 with a grey palette (the value is the index).
std::vector<uint8_t> Bmp(int width, int height, int bits, const std::function<uint32_t(int, int)>& pixel)
{
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits needs 15 bytes and gets a
    // stride of 16, while 800 pixels need 2400 bytes and no padding.
    const int bytes = bits / 8, stride = (width * bytes + 3) & ~3;
    // Pixels start after the 14-byte file header and the 40-byte info header, plus a 256-entry,
    // 4-byte palette for 8-bit images.
    const size_t offset = 54 + (bits == 8 ? 1024 : 0);
    std::vector<uint8_t> b(offset + static_cast<size_t>(stride) * height, 0);
    // Stores v as four little-endian bytes starting at the given offset.
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size())), put(10, static_cast<uint32_t>(offset)), put(14, 40);
    // The height is written as a positive value, so rows are stored bottom-up; this is why row y
    // lands at height - 1 - y below.
    put(18, static_cast<uint32_t>(width)), put(22, static_cast<uint32_t>(height)), b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    if (bits == 8) {
        put(46, 256);
        for (uint32_t i = 0; i < 256; ++i)
            put(54 + 4 * i, i * 0x010101u);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = b.data() + offset + static_cast<size_t>(height - 1 - y) * stride + x * bytes;
            const uint32_t c = pixel(x, y);
            // The low bytes of c go first, so 0xRRGGBB is stored as blue, green, red; an 8-bit
            // image keeps only the low byte, which is its palette index.
            for (int k = 0; k < bytes; ++k)
                p[k] = static_cast<uint8_t>(c >> (8 * k));
        }
    return b;
}

std::string Keys(const std::string& section, const std::vector<std::string>& lines)
{
    std::string text = "[" + section + "]\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// The scene: scenery at depths 0 to 240 in blocks, four target pictures, 60 billboards.
std::string WriteLevel()
{
    // Blocks of 100 x 75 pixels where (x / 100 + y / 75) % 3 == 0 hold scenery; the depth image
    // below marks those same blocks as 240.
    Write("Data/LevelImage/level.bmp", Bmp(800, 600, 24, [](int x, int y) -> uint32_t {
              return (x / 100 + y / 75) % 3 == 0 ? 0x806040 : 0xFF00FF;
          }));
    Write("Data/LevelImage/LevelBackground/sky.bmp",
          Bmp(800, 600, 24, [](int, int) -> uint32_t { return 0x6080B0; }));
    Write("Data/LevelImage/DepthBuffer/depth.bmp", Bmp(800, 600, 8, [](int x, int y) -> uint32_t {
              // Outside the blocks the depth cycles through 0, 20, 40 and 60 in stripes 50 pixels
              // wide.
              return (x / 100 + y / 75) % 3 == 0 ? 240u : static_cast<uint32_t>((x / 50) % 4 * 20);
          }));
    const struct {
        const char* name;
        int w, h;
    } pictures[] = {{"a.bmp", 64, 128}, {"b.bmp", 128, 128}, {"c.bmp", 32, 64}, {"d.bmp", 256, 256}};
    std::string level =
        Keys("LevelSettings", {"Version=7", "Scenario=Western", "LevelImage=level.bmp",
                               "BackgroundImage=sky.bmp", "DepthImage=depth.bmp", "Music=none.ogg"});
    for (int t = 0; t < 4; ++t) {
        Write(std::string("Data/BillboardGfx/") + pictures[t].name,
              Bmp(pictures[t].w, pictures[t].h, 24,
                  [](int x, int y) -> uint32_t { return (x / 8 + y / 8) % 5 == 0 ? 0xFF00FF : 0x30C030; }));
        level += Keys("Template" + std::to_string(t),
                      {std::string("Image=") + pictures[t].name, "Score=100", "Type=EnemyEasy"});
    }
    // Template 4 reuses a.bmp for the path targets.
    level += Keys("Template4", {"Image=a.bmp", "Score=100", "Type=EnemyPath"});
    const char* moves[] = {"FlapLeft",   "FlapRight",   "FlapBottom", "FlapTop", "SlideLeft",
                           "SlideRight", "SlideBottom", "SlideTop",   "None"};
    for (int n = 0; n < 60; ++n) {
        // Billboards 0 to 31 cycle through the flaps and slides. Billboards 32 to 39 stand still
        // with Fade and Rotate 2000, 40 to 47 flap through moves[n % 4] with a twist of 0.3, and
        // 48 to 59 follow paths on template 4.
        const bool path = n >= 48;
        const int templateId = path ? 4 : n % 4;
        const char* move = n < 32 ? moves[n % 8] : n < 40 ? "None" : path ? "None" : moves[n % 4];
        // Ten billboards to a row, 75 apart starting at x = 20, with rows 90 apart starting at y =
        // 20: n = 47 sits at (545, 380).
        const int x = 20 + (n % 10) * 75, y = 20 + (n / 10) * 90;
        // Layer spreads over 10 to 239, so n = 1 gives 10 + 37 = 47. Template 3, the 256 x 256
        // picture, is scaled by half.
        std::vector<std::string> lines = {
            "TemplateID=" + std::to_string(templateId),
            "Position=" + std::to_string(path ? -40 : x) + " " + std::to_string(y),
            std::string("Scale=") + (templateId == 3 ? "0.500000" : "1.000000"),
            std::string("MoveType=") + move,
            "Layer=" + std::to_string(10 + (n * 37) % 230),
            "MoveBorders=0.000000 1.000000",
            "Bonus=0",
            std::string("FlipXY=") + (n % 3 == 0 ? "1" : "0") + " 0",
            std::string("Twist=") + (n >= 40 && !path ? "0.300000" : "0.000000"),
            std::string("Fade=") + (n >= 32 && n < 40 ? "1" : "0"),
            std::string("Rotate=") + (n >= 32 && n < 40 ? "2000"
                                      : path            ? "-1"
                                                        : "0")};
        if (path) {
            lines.push_back("PathKeyCnt=2");
            // A path billboard starts at x = -40 and has two keys, from (400, y + 40) to (840, y);
            // for n = 48, y is 380, so the keys read 400 420 840 380.
            lines.push_back("PathKeys=400 " + std::to_string(y + 40) + " 840 " + std::to_string(y));
        }
        level += Keys("Billboard" + std::to_string(n), lines);
    }
    Write("Data/Level/bench.lvl", std::vector<uint8_t>(level.begin(), level.end()));
    // The returned name is relative, so it resolves inside the folder main has moved into.
    return "Data\\Level\\bench.lvl";
}

} // namespace

int main()
{
    char folder[] = "/tmp/quelvar-bench-targets-XXXXXX";
    // Every Data path is relative, so moving into a fresh mkdtemp folder keeps the level files
    // there; if either step fails, main returns 0 without running.
    if (!mkdtemp(folder) || chdir(folder) != 0) return 0;
    std::string texts;
    // The text table is given TEXT_COUNT identical lines.
    for (int n = 0; n < TEXT_COUNT; ++n)
        texts += "text %s\n";
    TextTable::LoadTexts(texts.data(), texts.size());
    platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "bench";
    RegisterClassExA(&windowClass);
    HWND window =
        CreateWindowExA(0, "bench", "bench", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    {
        DXGameRenderer renderer;
        renderer.Init(window, true, false, 0, false, 0, 0);
        renderer.PlaceCamera(0);
        renderer.LoadLevel(WriteLevel());

        // All set out at once at difficulty 0: out from 1 ms to 2500 ms, the paths for 9 ms a unit.
        BillboardWave wave;
        for (const auto& billboard : renderer.Billboards())
            wave.AddEntry({billboard.get(), 0, 0}, true);
        // Each billboard is started with its index in the wave, after all of them have been added.
        for (UINT i = 0; i < wave.mEntries.size(); ++i)
            wave.mEntries[i].billboard->Start(wave, i, renderer);

        // QV_BENCH_RUNS sets the number of rounds; values below 1 and non-numbers become 1, and 5
        // rounds run when it is unset.
        const int rounds = getenv("QV_BENCH_RUNS") ? std::max(1, atoi(getenv("QV_BENCH_RUNS"))) : 5;
        std::vector<double> frames;
        size_t fewestShown = renderer.Billboards().size(), moving = 0;
        for (int round = 0; round < rounds; ++round) {
            // Each round takes 156 frame times, from 16 to 2496 ms, so 5 rounds give 780 samples.
            for (DWORD time = 16; time < 2500; time += 16) {
                const auto start = Clock::now();
                for (const auto& [depth, target] : renderer.Targets())
                    target->Update(time, renderer);
                frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                size_t shown = 0;
                // moving is reset every frame, so the printed count is the last frame's, while
                // fewestShown keeps the minimum over all frames.
                moving = 0;
                for (const auto& billboard : renderer.Billboards()) {
                    shown += billboard->IsShown();
                    moving += billboard->ZModifier() && billboard->ZModifier()->IsMoving();
                }
                fewestShown = std::min(fewestShown, shown);
            }
        }
        // The sorted samples give the median at index size / 2 and the slowest tenth's boundary at
        // size * 9 / 10: with 780 samples these are indices 390 and 702.
        std::sort(frames.begin(), frames.end());
        std::printf("billboards shown in every frame: %zu\n", fewestShown);
        std::printf("moving z-modifiers: %zu\n", moving);
        std::printf("targets update and projection, median frame: %.1f us\n", frames[frames.size() / 2]);
        std::printf("targets update and projection, slowest tenth: %.1f us\n",
                    frames[frames.size() * 9 / 10]);
        renderer.Release();
    }
    DestroyWindow(window);
    std::error_code ec;
    // Passing the error code means a failed removal is ignored.
    std::filesystem::remove_all(folder, ec);
    return 0;
}
