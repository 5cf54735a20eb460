// A whole level read by the game's renderer from arbitrary level-file bytes, over a small fixed set of
// pictures: the settings, pictures and their size checks, templates, billboards with their path keys, borders
// and layers, and groups; then every billboard placed at rest, started and moved through a showing, and the
// scene drawn. Fatal errors are the level's own and end the input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/DXGameRenderer.h"
#include "platform_testing.h"
#include "startup/MsgException.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/LevelReader.h"
#include "text/TextTable.h"
#include "win32_user.h"

namespace {

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A BMP of 24 bits (colour) or 8 bits with a grey palette (indexes) from a pattern.
std::vector<uint8_t> Bmp(int width, int height, int bits, uint32_t (*pixel)(int, int))
{
    const int bytes = bits / 8, stride = (width * bytes + 3) & ~3;
    const size_t offset = 54 + (bits == 8 ? 1024 : 0);
    std::vector<uint8_t> b(offset + static_cast<size_t>(stride) * height, 0);
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put(2, static_cast<uint32_t>(b.size())), put(10, static_cast<uint32_t>(offset)), put(14, 40);
    put(18, static_cast<uint32_t>(width)), put(22, static_cast<uint32_t>(height)), b[26] = 1;
    b[28] = static_cast<uint8_t>(bits);
    if (bits == 8) {
        put(46, 256);
        for (uint32_t i = 0; i < 256; ++i)
            put(54 + 4 * i, i * 0x010101u);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = pixel(x, y);
            uint8_t* p = b.data() + offset + static_cast<size_t>(height - 1 - y) * stride + x * bytes;
            for (int k = 0; k < bytes; ++k)
                p[k] = static_cast<uint8_t>(c >> (8 * k));
        }
    return b;
}

struct Game {
    HWND window = nullptr;
    DXGameRenderer renderer;
};

// The data folder of the run: the game reads its loose files relative to the current directory, which each
// input enters and leaves again (libFuzzer reads its corpus relative to the directory it started in).
std::string gFolder;

struct InFolder {
    InFolder()
    {
        if (!getcwd(previous, sizeof previous) || chdir(gFolder.c_str()) != 0) std::abort();
    }
    ~InFolder()
    {
        if (chdir(previous) != 0) std::abort();
    }
    char previous[4096];
};

Game& Setup()
{
    static Game* game = [] {
        char folder[] = "/tmp/quelvar-fuzz-level-XXXXXX";
        if (!mkdtemp(folder)) std::abort();
        gFolder = folder;
        InFolder here;
        Write("Data/LevelImage/level.bmp", Bmp(800, 600, 24, [](int x, int y) -> uint32_t {
                  return (x / 50 + y / 50) % 3 ? 0xFF00FF : 0x806040;
              }));
        Write("Data/LevelImage/small.bmp", Bmp(64, 600, 24, [](int, int) -> uint32_t { return 0x808080; }));
        Write("Data/LevelImage/LevelBackground/sky.bmp",
              Bmp(64, 64, 24, [](int, int) -> uint32_t { return 0x4080C0; }));
        Write("Data/LevelImage/DepthBuffer/depth.bmp", Bmp(800, 600, 8, [](int x, int y) -> uint32_t {
                  return static_cast<uint32_t>((x / 40 * 7 + y / 30) % 256);
              }));
        Write("Data/BillboardGfx/target.bmp",
              Bmp(32, 64, 24, [](int x, int) -> uint32_t { return x < 4 ? 0xFF00FF : 0x20C020; }));
        Write("Data/BillboardGfx/NoExchange/gag.bmp",
              Bmp(16, 8, 24, [](int, int) -> uint32_t { return 0xC0C020; }));
        Write("Data/BillboardGfx/tiny.bmp", Bmp(4, 4, 24, [](int, int) -> uint32_t { return 0; }));
        std::string texts;
        for (int n = 0; n < TEXT_COUNT; ++n)
            texts += "text %s %s %u\n";
        TextTable::LoadTexts(texts.data(), texts.size());
        platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
        platform::testing::UseManualClock(true);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "fuzz";
        RegisterClassExA(&windowClass);
        auto* g = new Game;
        g->window =
            CreateWindowExA(0, "fuzz", "fuzz", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
        g->renderer.Init(g->window, true, false, 0, false, 0, 0);
        g->renderer.PlaceCamera(0);
        return g;
    }();
    return *game;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Game& game = Setup();
    InFolder here;
    DXGameRenderer& renderer = game.renderer;
    Write("Data/Level/fuzz.lvl", std::vector<uint8_t>(data, data + size));
    try {
        renderer.LoadLevel("Data\\Level\\fuzz.lvl");
    } catch (const MsgException&) {
        return 0;
    } catch (const std::out_of_range&) {
        return 0;
    }
    for (const auto& billboard : renderer.Billboards())
        billboard->PlaceAtRest(renderer);
    renderer.Render();
    BillboardWave wave;
    for (const auto& billboard : renderer.Billboards())
        wave.AddEntry({billboard.get(), static_cast<DWORD>(wave.mEntries.size() * 97 % 700),
                       static_cast<uint32_t>(wave.mEntries.size() % 3)},
                      true);
    for (UINT i = 0; i < wave.mEntries.size(); ++i)
        wave.mEntries[i].billboard->Start(wave, i, renderer);
    for (DWORD time : {0u, 150u, 900u, 1700u, 4000u, 60000u, 0xFFFFFF00u}) {
        for (const auto& [depth, target] : renderer.Targets()) {
            target->Update(time, renderer);
            UINT x = 0, y = 0;
            target->HitTest(D3DXVECTOR3(400.5f, 300.5f, 16640.0f), D3DXVECTOR3(0, 0, -1), x, y);
        }
        renderer.Render();
    }
    return 0;
}
