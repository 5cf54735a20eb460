// A first look at Tessel: a frameless window shaped by its skin, with two skinned buttons, a label and a text
// box. The skins are drawn by this program and packed into a small resource library at start, so the example
// needs no files; a real program ships its skins in its resource library.
//
//   tessel_skinned_frame [--quit-after MS]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ResourceWriter.h"
#include "image/Picture.h"
#include "tessel/Tessel.h"

namespace {

// The skin's region is cut by magenta, so any pixel left at KEY lies outside the window's shape
// and takes no clicks.
constexpr uint32_t KEY = 0xFFFF00FF; // magenta: outside the shape
constexpr int FRAME_W = 360, FRAME_H = 240;
constexpr int BUTTON_W = 110, BUTTON_H = 36;
// The hover and pressed skins get the next IDs, 141 and 142; all four are bitmap resource IDs
// passed through MAKEINTRESOURCEA.
enum : uint16_t { SKIN_FRAME = 131, SKIN_BUTTON = 140, SKIN_BUTTON_HOVER, SKIN_BUTTON_PRESSED };
// TIMER_QUIT can share the value 1 with ID_GREET because timer IDs reach OnTimer and control IDs
// reach OnCommand.
enum : int { ID_GREET = 1, ID_QUIT = 2, ID_NAME = 3, ID_LABEL = 4, TIMER_QUIT = 1 };

// A rounded rectangle of the given size: fill inside, a darker rim, magenta outside the corners.
std::vector<uint32_t> RoundedRect(int w, int h, int radius, uint32_t fill, uint32_t rim, uint32_t top)
{
    // Every pixel starts as KEY, and only pixels inside the rounded outline are overwritten.
    std::vector<uint32_t> p(static_cast<size_t>(w) * h, KEY);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The point (cx, cy) is the nearest point of the rectangle shrunk by radius on each
            // side. For a 110-wide button with radius 17, x=3 gives cx=17 and x=100 gives cx=92.
            const int cx = x < radius ? radius : (x >= w - radius ? w - 1 - radius : x);
            const int cy = y < radius ? radius : (y >= h - radius ? h - 1 - radius : y);
            const double d = std::hypot(x - cx, y - cy);
            // Example with radius 17: the corner pixel (3, 3) has d = hypot(14, 14) ≈ 19.8, so it
            // stays KEY.
            if (d > radius) continue;
            // Pixels with d between radius-3 and radius form a rim 3 pixels wide along the whole
            // outline. With radius 40, x = 0, 1, 2 give d = 40, 39, 38 and become rim; x = 3 gives
            // 37 and becomes fill.
            uint32_t c = d > radius - 3 ? rim : fill;
            // The lighter band covers only fill pixels, so the rim keeps its colour. For a 36-high
            // button it covers rows 0 to 11.
            if (d <= radius - 3 && y < h / 3) c = top; // a lighter band at the top
            p[static_cast<size_t>(y) * w + x] = c;
        }
    return p;
}

// Packs the skins into a resource library in a temporary file and loads it.
HMODULE MakeSkinLibrary()
{
    struct Skin {
        uint16_t id;
        int w, h;
        std::vector<uint32_t> pixels;
    } skins[] = {
        {SKIN_FRAME, FRAME_W, FRAME_H, RoundedRect(FRAME_W, FRAME_H, 40, 0xFF2E3440, 0xFF88C0D0, 0xFF3B4252)},
        {SKIN_BUTTON, BUTTON_W, BUTTON_H, RoundedRect(BUTTON_W, BUTTON_H, 17, 0xFF5E81AC, 0xFFECEFF4, 0xFF6F90BA)},
        {SKIN_BUTTON_HOVER, BUTTON_W, BUTTON_H, RoundedRect(BUTTON_W, BUTTON_H, 17, 0xFF81A1C1, 0xFFECEFF4, 0xFF8FB0D0)},
        {SKIN_BUTTON_PRESSED, BUTTON_W, BUTTON_H, RoundedRect(BUTTON_W, BUTTON_H, 17, 0xFF4C6A92, 0xFFD8DEE9, 0xFF4C6A92)},
    };
    ResourceSet set;
    std::string error;
    for (const Skin& s : skins) {
        std::vector<uint8_t> bmp;
        // Rows are s.w * 4 bytes apart because each pixel is one uint32_t.
        platform::image::EncodeBmp(s.pixels.data(), s.w, s.h, static_cast<size_t>(s.w) * 4, 24, bmp);
        // If any skin fails to be added, the whole library is given up and main reports the error.
        if (!set.AddBitmap(ResKey::Id(s.id), 0x409, bmp, error)) return nullptr;
    }
    const std::vector<uint8_t> dll = set.BuildDll();
    char path[] = "/tmp/tessel-example-XXXXXX.dll";
    // The suffix length 4 keeps ".dll" after the replaced XXXXXX.
    const int fd = mkstemps(path, 4);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "wb");
    std::fwrite(dll.data(), 1, dll.size(), f);
    std::fclose(f);
    HMODULE module = LoadLibraryA(path);
    std::remove(path); // the library stays mapped
    return module;
}

class ExampleApp : public Tessel::CWinApp {
public:
    // Called before Create, so GetResourceHandle returns the skin library and every skin ID below
    // is looked up there.
    void UseResources(HINSTANCE module) { mhResource = module; }
};

// The frame: shaped by its skin, dragged by any point that is not a control.
class CFrameWindow : public Tessel::CWindow {
public:
    explicit CFrameWindow(HFONT font) : mhTextFont(font) {}

    void OnCreate() override
    {
        CWindow::OnCreate();
        mSkin.Load(mhWnd, Tessel::CWinApp::GetWinApp()->GetResourceHandle(), MAKEINTRESOURCEA(SKIN_FRAME), true,
                   false);
        // Resizing to the skin gives the window a 360 by 240 size, the same as main asks for.
        mSkin.AssignToWindow(mhWnd, true);

        // The controls are never deleted here; the CWindow destructor deletes the objects of all
        // child windows.
        auto* title = new Tessel::CLabel();
        title->Create(this, ID_LABEL, 30, 28);
        title->Resize(FRAME_W - 60, 30);
        title->SetFont(mhTextFont);
        title->SetTransparentBackground(true);
        title->SetTextColor(RGB(236, 239, 244));
        title->SetText("Hello from Tessel");
        mpLabel = title;

        mpName = new Tessel::CTextBox();
        mpName->Create(this, ID_NAME, 60, 92);
        mpName->Resize(FRAME_W - 120, 24);
        mpName->SetFont(mhTextFont);
        mpName->SetBackgroundColor(RGB(229, 233, 240));
        mpName->SetTransparentBackground(true);
        // The pixel limit of 230 is 10 less than the box's width of 240.
        mpName->SetMaxTextLengthInPixels(FRAME_W - 130);
        mpName->SetText("your name");

        MakeButton(ID_GREET, 60, "Greet");
        // Placing Quit at 360 - 60 - 110 = 190 puts both buttons 60 pixels from their edges. Both
        // sit at y = 240 - 36 - 40 = 164.
        MakeButton(ID_QUIT, FRAME_W - 60 - BUTTON_W, "Quit");
    }

    void OnPaint() override
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(mhWnd, &ps);
        mSkin.Blit(dc, 0, 0);
        EndPaint(mhWnd, &ps);
    }

    void OnLButtonDown(unsigned int flags, int x, int y) override
    {
        CWindow::OnLButtonDown(flags, x, y);
        // A frameless window moves when the system thinks its caption was grabbed.
        ReleaseCapture();
        SendMessageA(mhWnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
    }

    void OnKeyDown(int key) override
    {
        // A text box hands Enter to its parent as OnKeyDown(13), so pressing Enter in the name box
        // greets.
        if (key == 13) Greet();
        else if (key == VK_ESCAPE) Quit();
        else CWindow::OnKeyDown(key);
    }

    void OnCommand(unsigned int first, long second) override
    {
        CWindow::OnCommand(first, second);
        // The low word of first carries the ID of the clicked button.
        if (LOWORD(first) == ID_GREET) Greet();
        if (LOWORD(first) == ID_QUIT) Quit();
    }

    void OnTimer(unsigned int id) override
    {
        // This timer exists only when --quit-after was given.
        if (id == TIMER_QUIT) Quit();
    }

    void OnDestroy() override
    {
        CWindow::OnDestroy();
        // Posting the quit message ends app.Run with exit code 0.
        PostQuitMessage(0);
    }

private:
    void MakeButton(int id, int x, const char* text)
    {
        auto* button = new Tessel::CSkinButton();
        button->Create(this, id, x, FRAME_H - BUTTON_H - 40, MAKEINTRESOURCEA(SKIN_BUTTON),
                       MAKEINTRESOURCEA(SKIN_BUTTON_HOVER), MAKEINTRESOURCEA(SKIN_BUTTON_PRESSED), nullptr);
        button->SetFont(mhTextFont);
        button->SetTextColor(RGB(255, 255, 255));
        button->SetText(text);
    }

    void Greet()
    {
        const wchar_t* name = mpName->GetText();
        // A null or empty text falls back to "stranger"; the untouched box gives "Hello, your
        // name!".
        std::wstring text = L"Hello, " + std::wstring(name && *name ? name : L"stranger") + L"!";
        mpLabel->SetText(text.c_str());
        mpLabel->Invalidate();
        // The label draws with a transparent background, so the frame is repainted as well,
        // restoring the skin behind the old text.
        InvalidateRect(mhWnd, nullptr, FALSE);
    }

    CSkin mSkin;
    // The font belongs to main, which deletes it after Run returns.
    HFONT mhTextFont;
    Tessel::CLabel* mpLabel = nullptr;
    Tessel::CTextBox* mpName = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    int quitAfter = 0;
    // The flag counts only when a value follows it, and the last occurrence wins. A value atoi
    // cannot read gives 0, which sets no timer.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--quit-after") == 0) quitAfter = std::atoi(argv[i + 1]);

    // The skin library must exist before the app, because UseResources hands it over before
    // Create.
    HMODULE skins = MakeSkinLibrary();
    if (!skins) {
        std::fputs("tessel_skinned_frame: cannot make the skin library\n", stderr);
        return 1;
    }
    try {
        ExampleApp app;
        app.UseResources(skins);
        app.Create(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOWNORMAL);
        // The class must be registered before frame->Create names it.
        app.RegisterWindowClass("TesselExample", CS_HREDRAW | CS_VREDRAW, nullptr, LoadCursorA(nullptr, IDC_ARROW),
                                nullptr);
        HFONT font = CreateFontA(20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        auto* frame = new CFrameWindow(font);
        // WS_POPUP gives no caption or border, so the skin's region alone shapes the window.
        frame->Create(0, "TesselExample", "Tessel example", WS_POPUP | WS_VISIBLE, 200, 150, FRAME_W, FRAME_H,
                      nullptr, nullptr);
        if (quitAfter > 0) frame->SetTimer(TIMER_QUIT, quitAfter);
        const int code = app.Run();
        // The frame object is deleted only after Run has returned.
        delete frame;
        DeleteObject(font);
        FreeLibrary(skins);
        return code;
    } catch (const Tessel::EFailed&) {
        std::fputs("tessel_skinned_frame: a window could not be made\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tessel_skinned_frame: %s\n", e.what());
    }
    return 1;
}
