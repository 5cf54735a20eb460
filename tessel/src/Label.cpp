/*
 * Implements a child window that draws its text centred horizontally and aligned to the top. It
 * uses the window's font and colours, and registers its class with the class style and icon of the
 * system's static control. It starts at 100 by 100 pixels, so callers resize it to fit.
 */
#include <cwchar>
#include <stdexcept>

#include "ControlPainting.h"
#include "tessel/Controls.h"
#include "tessel/WinApp.h"

namespace Tessel {

const char* CLabel::mpszClassName = "SkinLabel";

namespace {
bool gLabelClassRegistered = false;
constexpr DWORD LABEL_STYLE = WS_CHILD | WS_VISIBLE; // 0x50000000
} // namespace

CLabel::CLabel()
{
    // The class borrows the style and icon of the system's static control.
    WNDCLASSEXA system{};
    system.cbSize = sizeof system;
    GetClassInfoExA(nullptr, "STATIC", &system);
    RegisterOnce(gLabelClassRegistered, mpszClassName, system.style, system.hIcon, LoadCursorA(nullptr, IDC_ARROW),
                 nullptr);
}

void CLabel::Create(CWindow* parent, int controlId, int x, int y)
{
    if (mhWnd) throw std::runtime_error("Cannot create the window twice!");
    CWindow::Create(0, mpszClassName, "Label", LABEL_STYLE, x, y, 100, 100, parent ? parent->GetHandle() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

void CLabel::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    // The background colour shows only when the background is opaque.
    SetBkColor(dc, mBackgroundColor);
    HGDIOBJ previous = PrepareText(dc, mhFont, mbTransparent, mTextColor);
    if (mpText) {
        RECT client;
        ::GetClientRect(mhWnd, &client);
        const int length = static_cast<int>(std::wcslen(mpText));
        SIZE extent{};
        GetTextExtentPoint32W(dc, mpText, length, &extent);
        // Each half is truncated separately: a width of 301 and text 151 wide give 150 - 75 = 75.
        const int x = (client.right - client.left) / 2 - extent.cx / 2 + client.left;
        TextOutW(dc, x, client.top, mpText, length);
    }
    if (previous) SelectObject(dc, previous);
    EndPaint(mhWnd, &ps);
}

} // namespace Tessel
