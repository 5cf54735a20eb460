/*
 * Scrolls the credits. OnCreate renders all lines once into a 216 x 3132 off-screen bitmap. Each
 * timer tick then copies that bitmap straight onto the parent page's DC at a vertical offset that
 * falls by one pixel, bypassing WM_PAINT. Start and Stop govern the timer, and the off-screen DC
 * and bitmap live until the destructor.
 */
#include "launcher/ScrollingWindow.h"

#include <cstring>

namespace {
constexpr COLORREF PAPER = RGB(255, 197, 0);
constexpr COLORREF SHADOW = RGB(37, 23, 0);
constexpr COLORREF FACE = RGB(255, 230, 165);
} // namespace

CScrollingWindow::CScrollingWindow(const char* const* lines, HFONT font) : mLines(lines), mhLineFont(font) {}

CScrollingWindow::~CScrollingWindow()
{
    // The DC's original bitmap is selected back before DeleteDC, so the off-screen bitmap is no
    // longer selected when DeleteObject frees it.
    if (mhOffscreenDC) {
        SelectObject(mhOffscreenDC, mhPreviousBitmap);
        DeleteDC(mhOffscreenDC);
    }
    if (mhOffscreenBitmap) DeleteObject(mhOffscreenBitmap);
}

void CScrollingWindow::OnCreate()
{
    CImage::OnCreate();
    HDC screen = GetDC(nullptr);
    mhOffscreenDC = CreateCompatibleDC(screen);
    // The bitmap is made compatible with the screen DC. A bitmap made from the new memory DC would
    // be monochrome.
    mhOffscreenBitmap = CreateCompatibleBitmap(screen, WIDTH, HEIGHT);
    ReleaseDC(nullptr, screen);
    mhPreviousBitmap = SelectObject(mhOffscreenDC, mhOffscreenBitmap);
    RECT all{0, 0, WIDTH, HEIGHT};
    HBRUSH paper = CreateSolidBrush(PAPER);
    FillRect(mhOffscreenDC, &all, paper);
    DeleteObject(paper);
    // The caller's font stays selected until DeleteDC and is not deleted here.
    if (mhLineFont) SelectObject(mhOffscreenDC, mhLineFont);
    // Each line raised: a shadow behind, three outline copies, the face on top.
    for (int i = 0; i < LINE_COUNT; ++i) {
        const char* line = mLines[i] ? mLines[i] : "";
        const int length = static_cast<int>(std::strlen(line));
        // Line i starts at 31 * i - 1, so the last line (i = 100) starts at 3099, within the 3132
        // rows.
        const int y = -1 + LINE_HEIGHT * i;
        SIZE extent{};
        GetTextExtentPoint32A(mhOffscreenDC, line, length, &extent);
        // A line wider than 216 pixels gets a negative x and is clipped on both sides.
        const int x0 = (WIDTH - extent.cx) / 2;
        ::SetTextColor(mhOffscreenDC, SHADOW);
        SetBkColor(mhOffscreenDC, PAPER);
        // Only the shadow is drawn opaque, so its background paints paper behind the line. The
        // outline and face copies are transparent, so they do not erase one another.
        SetBkMode(mhOffscreenDC, OPAQUE);
        TextOutA(mhOffscreenDC, x0 - 2, y + 3, line, length);
        SetBkMode(mhOffscreenDC, TRANSPARENT);
        TextOutA(mhOffscreenDC, x0 + 1, y, line, length);
        TextOutA(mhOffscreenDC, x0 - 1, y, line, length);
        TextOutA(mhOffscreenDC, x0 + 1, y + 2, line, length);
        ::SetTextColor(mhOffscreenDC, FACE);
        TextOutA(mhOffscreenDC, x0, y + 1, line, length);
    }
}

void CScrollingWindow::OnPaint()
{
    CImage::OnPaint();
}

void CScrollingWindow::Start()
{
    // Every start begins from the top of the list.
    miOffset = 0;
    SetTimer(TIMER, PERIOD_MS);
    mbRunning = true;
}

void CScrollingWindow::Stop()
{
    // The library refuses to kill a timer that does not run.
    if (mbRunning) KillTimer(TIMER);
    mbRunning = false;
}

void CScrollingWindow::OnTimer(unsigned int timerId)
{
    if (timerId != TIMER) return;
    if (HWND page = GetParent(mhWnd)) {
        HDC dc = GetDC(page);
        // The copy goes to the page at x 179 and y = offset, not into this control, so the list
        // moves up one pixel per tick.
        BitBlt(dc, PAGE_X, miOffset, WIDTH, HEIGHT, mhOffscreenDC, 0, 0, SRCCOPY);
        ReleaseDC(page, dc);
    }
    // The offset runs 0, -1, ..., -3131, and the step to -3132 resets it to 0. That is 3132
    // positions, about 62.6 seconds per pass at 20 ms each.
    if (--miOffset < -(HEIGHT - 1)) miOffset = 0;
}
