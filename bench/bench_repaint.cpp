// Repainting a launcher-sized page on the headless backend, built the way the launcher builds its pages:
// a 550 x 520 frame shaped by its skin, a page that copies its skin, 30 Tessel skinned buttons with text,
// two labels and a text box with its caret. Figures: the median time of a full repaint (invalidate the page
// and all its children, then run the message loop until every window has painted), and its ratio to a plain
// copy of as many pixels. With "--png PATH" it also saves what the page shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ResourceWriter.h"
#include "image/Picture.h"
#include "platform_testing.h"
#include "tessel/Tessel.h"

namespace {

// Builds a launcher-style page on the headless display and times how long a full repaint of it
// takes. SkinLibrary draws five rounded pictures, packs them as bitmaps into a resource DLL and
// loads it. BenchApp hands that module to the app, so each SkinnedWindow can load its skin by id
// in OnCreate. main creates the frame and page from those skins, adds buttons, labels and a text
// box, and drains the first paint. It then times repaint rounds and plain memcpy rounds and prints
// their medians and their ratio.
constexpr int kWidth = 550;
constexpr int kHeight = 520;
constexpr int kButtons = 30;
constexpr int kRepaints = 200;
constexpr uint32_t kKey = 0xFFFF00FF;
// SKIN_HOVER and SKIN_PRESSED follow SKIN_BUTTON as 141 and 142; these ids name the bitmaps
// SkinLibrary stores, and the windows and buttons load them back through MAKEINTRESOURCEA.
enum : uint16_t { SKIN_FRAME = 131, SKIN_PAGE = 256, SKIN_BUTTON = 140, SKIN_HOVER, SKIN_PRESSED };

// A picture with rounded, colour-keyed corners and a two-tone body.
std::vector<uint32_t> Rounded(int width, int height, uint32_t top, uint32_t bottom, int corner)
{
    std::vector<uint32_t> p(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // dx is how far x lies past the corner band on either side, and zero in the middle;
            // with width 100 and corner 10, x = 0 gives 10 and x = 95 gives 95 - 89 = 6.
            const int dx = std::max({corner - x, x - (width - 1 - corner), 0});
            const int dy = std::max({corner - y, y - (height - 1 - corner), 0});
            // A pixel is keyed when it falls outside the quarter circle of radius corner: at x = y
            // = 0 with corner 10, 10*10 + 10*10 = 200 > 100, so it gets kKey. Rows above height /
            // 2 take top and the rest take bottom, which is rows 0 to 15 of a 32-row button.
            p[static_cast<size_t>(y) * width + x] =
                dx * dx + dy * dy > corner * corner ? kKey : (y < height / 2 ? top : bottom);
        }
    return p;
}

HMODULE SkinLibrary()
{
    struct Skin {
        uint16_t id;
        int w, h;
        std::vector<uint32_t> pixels;
    } skins[] = {
        {SKIN_FRAME, kWidth, kHeight, Rounded(kWidth, kHeight, 0xFF285AA0, 0xFF1E3C78, 40)},
        {SKIN_PAGE, kWidth, kHeight, Rounded(kWidth, kHeight, 0xFFF0C878, 0xFFDCAA5A, 40)},
        {SKIN_BUTTON, 100, 32, Rounded(100, 32, 0xFFFAFAF0, 0xFFC8C8BE, 10)},
        {SKIN_HOVER, 100, 32, Rounded(100, 32, 0xFFFFFFFF, 0xFFDDDDD0, 10)},
        {SKIN_PRESSED, 100, 32, Rounded(100, 32, 0xFFC8C8BE, 0xFFFAFAF0, 10)},
    };
    ResourceSet set;
    std::string error;
    for (const Skin& s : skins) {
        std::vector<uint8_t> bmp;
        // The pixels are uint32_t, so each source row is w * 4 bytes apart.
        platform::image::EncodeBmp(s.pixels.data(), s.w, s.h, static_cast<size_t>(s.w) * 4, 24, bmp);
        set.AddBitmap(ResKey::Id(s.id), 0x409, bmp, error);
    }
    const std::vector<uint8_t> dll = set.BuildDll();
    // mkstemps replaces the six X's and keeps the last 4 characters, ".dll", as a suffix.
    char path[] = "/tmp/bench-repaint-XXXXXX.dll";
    const int fd = mkstemps(path, 4);
    // Either failure returns nullptr, which main reports before stopping.
    if (fd < 0) return nullptr;
    if (write(fd, dll.data(), dll.size()) != static_cast<ssize_t>(dll.size())) return nullptr;
    close(fd);
    HMODULE module = LoadLibraryA(path);
    // The name is unlinked once LoadLibraryA has returned, whether or not the load succeeded.
    unlink(path);
    return module;
}

class BenchApp : public Tessel::CWinApp {
public:
    // Stores the skin module in mhResource; main calls this before creating any window, because
    // each SkinnedWindow's OnCreate loads its skin through the app's resource handle.
    void UseResources(HINSTANCE module) { mhResource = module; }
};

// A window that copies its skin, as every launcher page and the frame do.
class SkinnedWindow : public Tessel::CWindow {
public:
    explicit SkinnedWindow(uint16_t skin) : mSkinId(skin) {}
    void OnCreate() override
    {
        // The base OnCreate runs first, then the skin is loaded, since Load needs mhWnd.
        CWindow::OnCreate();
        mSkin.Load(mhWnd, Tessel::CWinApp::GetWinApp()->GetResourceHandle(), MAKEINTRESOURCEA(mSkinId), true,
                   false);
    }
    void OnPaint() override
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(mhWnd, &ps);
        // The whole skin is blitted at the origin whatever the invalid region is, so every paint
        // of this window costs a full-size copy.
        mSkin.Blit(dc, 0, 0);
        EndPaint(mhWnd, &ps);
    }
    // Public so that main can call AssignToWindow on the frame's skin.
    CSkin mSkin;

private:
    uint16_t mSkinId;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The values are taken by copy and sorted; with an even count this picks the upper middle
    // entry, index 100 of 200 here. An empty vector must not be passed.
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
    platform::testing::UseManualClock(true);
    HMODULE skins = SkinLibrary();
    // Nothing can be drawn without the skin library, so main prints a message and exits with
    // status 0.
    if (!skins) {
        std::fputs("bench_repaint: cannot make the skin library\n", stderr);
        return 0;
    }
    BenchApp app;
    app.UseResources(skins);
    app.Create(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
    // One class, registered once, serves both the frame and the page.
    app.RegisterWindowClass("BenchFrame", 0, nullptr, nullptr, nullptr);
    HFONT buttonFont = CreateFontA(20, 6, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial Black");
    HFONT labelFont = CreateFontA(24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Comic Sans MS");

    auto* frame = new SkinnedWindow(SKIN_FRAME);
    frame->Create(0, "BenchFrame", "Launcher", WS_POPUP | WS_CLIPCHILDREN, 237, 124, kWidth, kHeight, nullptr,
                  nullptr);
    // Shapes the frame window by its skin's keyed corners.
    frame->mSkin.AssignToWindow(frame->GetHandle(), true);
    auto* page = new SkinnedWindow(SKIN_PAGE);
    // The page has the frame's exact size and position, so its skin covers the frame's.
    page->Create(0, "BenchFrame", "Page", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, kWidth, kHeight,
                 frame->GetHandle(), nullptr);
    for (int i = 0; i < kButtons; ++i) {
        auto* button = new Tessel::CSkinButton();
        // Buttons sit in a grid of 4 columns 125 pixels apart and rows 45 apart: i = 29 lands in
        // column 1, row 7, at (155, 375). Their ids run from 1 to 30, the labels take 100 and 101,
        // and the text box takes 102.
        button->Create(page, i + 1, 30 + (i % 4) * 125, 60 + (i / 4) * 45, MAKEINTRESOURCEA(SKIN_BUTTON),
                       MAKEINTRESOURCEA(SKIN_HOVER), MAKEINTRESOURCEA(SKIN_PRESSED), nullptr);
        button->SetFont(buttonFont);
        button->SetText(("Button " + std::to_string(i + 1)).c_str());
    }
    for (int i = 0; i < 2; ++i) {
        auto* label = new Tessel::CLabel();
        label->Create(page, 100 + i, 125, i == 0 ? 10 : 430);
        label->Resize(300, 36);
        label->SetFont(labelFont);
        label->SetTransparentBackground(true);
        label->SetText(i == 0 ? "Quelvar" : "Game number 12345");
    }
    auto* box = new Tessel::CTextBox();
    box->Create(page, 102, 179, 470);
    box->Resize(211, 25);
    box->SetFont(labelFont);
    box->SetText("Player");
    // The frame is shown after all its children exist, and then the text box takes focus so that
    // its caret appears on the page.
    ShowWindow(frame->GetHandle(), SW_SHOW);
    box->SetFocus();
    // Drains the first painting so that the timed rounds measure only repaints.
    platform::testing::RunUntilIdle();

    std::vector<double> repaints;
    for (int i = 0; i < kRepaints; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Only the page and its descendants are invalidated, not the frame; RunUntilIdle then
        // handles every pending paint, so each sample covers one whole repaint.
        RedrawWindow(page->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        platform::testing::RunUntilIdle();
        repaints.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // The copy moves the same 550 * 520 = 286,000 pixels (1,144,000 bytes) that the page covers.
    std::vector<uint32_t> source(static_cast<size_t>(kWidth) * kHeight, 0x123456), target(source.size());
    std::vector<double> copies;
    for (int i = 0; i < kRepaints; ++i) {
        // Changing one source pixel in each round makes every copy's input differ.
        source[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), source.data(), source.size() * sizeof(uint32_t));
        copies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    // Reading the last written pixel through a volatile keeps the copies' result in use.
    volatile uint32_t sink = target[static_cast<size_t>(kRepaints) - 1];
    (void)sink;

    const double repaint = Median(repaints), copy = Median(copies);
    std::printf("full repaint (550 x 520, %d skinned buttons, 2 labels, 1 text box): %.1f us\n", kButtons, repaint);
    std::printf("plain copy of the same pixels: %.1f us\n", copy);
    // A median copy time of 0 would divide by zero, so the ratio is printed as 0 in that case.
    std::printf("repaint to copy: %.1f x\n", copy > 0 ? repaint / copy : 0.0);
    // The loop stops one short of the last argument so that "--png" always has a path after it; a
    // trailing "--png" is ignored.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--png") platform::testing::SaveWindowPng(frame->GetHandle(), argv[i + 1]);
    delete frame;
    DeleteObject(buttonFont);
    DeleteObject(labelFont);
    FreeLibrary(skins);
    return 0;
}
