// Repainting a launcher-sized page on the headless backend with plain GDI calls: a 550 x 520 skinned frame
// shaped by its colour key, a page that copies its skin, 30 shaped buttons with a picture and text, two
// labels and a text box with its caret. Figures: the median time of a full repaint (invalidate the page and
// run the message loop until every window has painted), and its ratio to a plain copy of as many pixels.
// With "--png PATH" it also saves what the page shows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform_testing.h"
#include "win32.h"

namespace {

constexpr int kWidth = 550;
constexpr int kHeight = 520;
constexpr int kButtons = 30;
constexpr int kRepaints = 200;
constexpr COLORREF kKey = RGB(255, 0, 255);

struct Skin {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
};

// A picture with rounded, colour-keyed corners and a two-tone body, made as a 32-bit DIB section.
Skin MakeSkin(int width, int height, COLORREF top, COLORREF bottom, int corner)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Skin skin{CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), width, height};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, skin.bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int dx = std::max({corner - x, x - (width - 1 - corner), 0});
            const int dy = std::max({corner - y, y - (height - 1 - corner), 0});
            const bool outside = dx * dx + dy * dy > corner * corner;
            const COLORREF c = outside ? kKey : (y < height / 2 ? top : bottom);
            SetPixel(dc, x, y, c);
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    return skin;
}

// The shape of a skin: the union of its runs of pixels that are not the colour key.
HRGN RegionOf(const Skin& skin)
{
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, skin.bitmap);
    for (int y = 0; y < skin.height; ++y)
        for (int x = 0; x < skin.width;) {
            while (x < skin.width && GetPixel(dc, x, y) == kKey)
                ++x;
            const int start = x;
            while (x < skin.width && GetPixel(dc, x, y) != kKey)
                ++x;
            if (x > start) {
                HRGN run = CreateRectRgn(start, y, x, y + 1);
                CombineRgn(region, region, run, RGN_OR);
                DeleteObject(run);
            }
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    return region;
}

struct Resources {
    Skin frame, page, button, picture;
    HFONT buttonFont = nullptr, labelFont = nullptr, boxFont = nullptr;
} gResources;

void Blit(HDC dc, const Skin& skin, int x, int y)
{
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, skin.bitmap);
    BitBlt(dc, x, y, skin.width, skin.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
}

void CentredText(HDC dc, HWND window, const char* text, HFONT font, COLORREF colour)
{
    RECT client;
    GetClientRect(window, &client);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    SIZE extent;
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &extent);
    TextOutA(dc, (client.right - extent.cx) / 2, (client.bottom - extent.cy) / 2, text,
             static_cast<int>(std::strlen(text)));
    SelectObject(dc, old);
}

LRESULT CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    Blit(dc, gResources.page, 0, 0);
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    Blit(dc, gResources.button, 0, 0);
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, gResources.picture.bitmap);
    TransparentBlt(dc, 4, 4, 24, 24, memory, 0, 0, gResources.picture.width, gResources.picture.height, kKey);
    SelectObject(memory, old);
    DeleteDC(memory);
    char text[16];
    std::snprintf(text, sizeof text, "Button %d", GetDlgCtrlID(window));
    CentredText(dc, window, text, gResources.buttonFont, RGB(0, 0, 0));
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK LabelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    CentredText(dc, window, GetDlgCtrlID(window) == 100 ? "Western level 3" : "Best score 38400",
                gResources.labelFont, RGB(115, 45, 45));
    EndPaint(window, &paint);
    return 0;
}

LRESULT CALLBACK TextBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    HBRUSH brush = CreateSolidBrush(RGB(255, 245, 195));
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HGDIOBJ old = SelectObject(dc, gResources.boxFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(95, 80, 80));
    TextOutA(dc, 0, 0, "Player", 6);
    SIZE extent;
    GetTextExtentPoint32A(dc, "Player", 6, &extent);
    SelectObject(dc, old);
    SetCaretPos(extent.cx, 0);
    EndPaint(window, &paint);
    return 0;
}

void Register(const char* name, WNDPROC procedure)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = procedure;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

HWND Child(const char* className, HWND parent, int id, int x, int y, int width, int height)
{
    return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, width, height,
                           parent, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    platform::testing::UseHeadlessDisplay(1024, 768, 32, 60);
    platform::testing::UseManualClock(true);
    gResources.frame = MakeSkin(kWidth, kHeight, RGB(40, 90, 160), RGB(30, 60, 120), 40);
    gResources.page = MakeSkin(kWidth, kHeight, RGB(240, 200, 120), RGB(220, 170, 90), 40);
    gResources.button = MakeSkin(100, 32, RGB(250, 250, 240), RGB(200, 200, 190), 10);
    gResources.picture = MakeSkin(32, 32, RGB(0, 160, 0), RGB(0, 110, 0), 12);
    gResources.buttonFont =
        CreateFontA(20, 6, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial Black");
    gResources.labelFont =
        CreateFontA(24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Comic Sans MS");
    gResources.boxFont =
        CreateFontA(26, 8, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Comic Sans MS");
    Register("Frame", DefWindowProcA);
    Register("Page", PageProc);
    Register("Button", ButtonProc);
    Register("Label", LabelProc);
    Register("TextBox", TextBoxProc);

    HWND frame = CreateWindowExA(0, "Frame", "Launcher", WS_POPUP | WS_CLIPCHILDREN, 237, 124, kWidth,
                                 kHeight, nullptr, nullptr, nullptr, nullptr);
    SetWindowRgn(frame, RegionOf(gResources.frame), TRUE);
    HWND page = Child("Page", frame, 0, 0, 0, kWidth, kHeight);
    HRGN buttonShape = RegionOf(gResources.button);
    for (int i = 0; i < kButtons; ++i) {
        HWND button = Child("Button", page, i + 1, 30 + (i % 4) * 125, 60 + (i / 4) * 45, 100, 32);
        HRGN copy = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(copy, buttonShape, nullptr, RGN_COPY);
        SetWindowRgn(button, copy, TRUE);
    }
    DeleteObject(buttonShape);
    Child("Label", page, 100, 125, 10, 300, 40);
    Child("Label", page, 101, 125, 430, 300, 30);
    HWND box = Child("TextBox", page, 102, 179, 470, 211, 25);
    ShowWindow(frame, SW_SHOW);
    CreateCaret(box, nullptr, 2, 25);
    ShowCaret(box);
    platform::testing::RunUntilIdle();

    std::vector<double> repaints;
    for (int i = 0; i < kRepaints; ++i) {
        const auto start = std::chrono::steady_clock::now();
        InvalidateRect(page, nullptr, FALSE);
        platform::testing::RunUntilIdle();
        repaints.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::vector<uint32_t> source(static_cast<size_t>(kWidth) * kHeight, 0x123456), target(source.size());
    std::vector<double> copies;
    for (int i = 0; i < kRepaints; ++i) {
        source[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(target.data(), source.data(), source.size() * sizeof(uint32_t));
        copies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    volatile uint32_t sink = target[static_cast<size_t>(kRepaints) - 1];
    (void)sink;

    const double repaint = Median(repaints), copy = Median(copies);
    std::printf("full repaint (550 x 520, %d buttons, 2 labels, 1 text box): %.1f us\n", kButtons, repaint);
    std::printf("plain copy of the same pixels: %.1f us\n", copy);
    std::printf("repaint to copy: %.1f x\n", copy > 0 ? repaint / copy : 0.0);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--png") platform::testing::SaveWindowPng(frame, argv[i + 1]);
    DestroyWindow(frame);
    return 0;
}
