/*
 * Provides the helpers that the controls call while painting and while being constructed.
 * PrepareText sets up the device context and returns the old font so the caller can restore it.
 * DrawCentredText measures the string and centres it, and RegisterOnce registers a window class
 * behind a caller-owned flag.
 */
#include "ControlPainting.h"

#include <cwchar>

#include "tessel/WinApp.h"

namespace Tessel {

HGDIOBJ PrepareText(HDC dc, HFONT font, bool transparent, COLORREF textColour)
{
    SetBkMode(dc, transparent ? TRANSPARENT : OPAQUE);
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, textColour);
    return previous;
}

void DrawCentredText(HDC dc, const RECT& client, const wchar_t* text, int dx, int dy)
{
    if (!text) return;
    const int length = static_cast<int>(std::wcslen(text));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    // Example: in a client area 0..200 wide, text 80 pixels wide starts at (200 - 80 - 0) / 2 + 0
    // = 60.
    const int x = (client.right - extent.cx - client.left) / 2 + client.left;
    const int y = (client.bottom - extent.cy - client.top) / 2 + client.top;
    TextOutW(dc, x + dx, y + dy, text, length);
}

void RegisterOnce(bool& registered, LPCSTR className, UINT style, HICON icon, HCURSOR cursor, HBRUSH brush)
{
    // The application is looked up before the flag is checked, so constructing a control with no
    // application throws ENoApplication even when the class is already registered.
    CWinApp* app = CWinApp::GetWinApp();
    if (registered) return;
    app->RegisterWindowClass(className, style, icon, cursor, brush);
    registered = true;
}

} // namespace Tessel
