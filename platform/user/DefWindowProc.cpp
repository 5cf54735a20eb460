// The default window procedure: what a window does with the messages its own procedure passes on.
#include <algorithm>
#include <cstring>

#include "user/Input.h"
#include "user/WindowManager.h"

namespace platform::user {
namespace {

// The answer when no parent gives a nonzero one: activate the window.
constexpr LRESULT MA_ACTIVATE = 1;

// HTNOWHERE outside the window rectangle, HTCLIENT inside the client, HTCAPTION only for
// WS_CAPTION windows in the band SM_CYCAPTION tall just above the client and within its width,
// HTBORDER for the rest of the frame.
LRESULT HitTest(Window& window, POINT screen)
{
    const RECT onScreen = WindowRectOnScreen(window);
    if (screen.x < onScreen.left || screen.y < onScreen.top || screen.x >= onScreen.right ||
        screen.y >= onScreen.bottom)
        return HTNOWHERE;
    const RECT client = ClientInWindow(window);
    // Relative to the window's top-left corner, the coordinates ClientInWindow uses.
    const int x = screen.x - onScreen.left, y = screen.y - onScreen.top;
    if (x >= client.left && x < client.right && y >= client.top && y < client.bottom) return HTCLIENT;
    if ((window.style & WS_CAPTION) == WS_CAPTION && y < client.top && x >= client.left && x < client.right &&
        y >= client.top - GetSystemMetrics(SM_CYCAPTION))
        return HTCAPTION;
    return HTBORDER;
}

void SetTitle(Window& window, const char* text)
{
    window.title = text ? text : "";
    // Only a top-level window with a native window passes its title to the backend; a child's text
    // is only stored.
    if (!window.IsChild() && window.native) Backend().SetTitle(*window.native, window.title);
}

LRESULT EraseBackground(Window& window, HDC dc)
{
    HBRUSH brush = window.windowClass ? window.windowClass->background : nullptr;
    // Returning 0 without a class brush tells the caller the background was not erased.
    if (!brush) return 0;
    RECT client;
    GetClientRect(window.handle, &client);
    FillRect(dc, &client, brush);
    return 1;
}

} // namespace
} // namespace platform::user

using namespace platform;
using namespace platform::user;

LRESULT WINAPI DefWindowProcA(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = FindLocal(handle);
    // Handles unknown to this layer get 0 for every message.
    if (!window) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetTitle(*window, create ? create->lpszName : nullptr);
        // TRUE lets creation go on; a missing name leaves an empty title.
        return TRUE;
    }
    case WM_CLOSE:
        DestroyWindow(handle);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // Draws nothing; on Windows the BeginPaint and EndPaint pair validates the update region,
        // so the window stops asking to be painted.
        BeginPaint(handle, &paint);
        EndPaint(handle, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return EraseBackground(*window, reinterpret_cast<HDC>(wParam));
    case WM_SETTEXT:
        SetTitle(*window, reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXT: {
        auto* out = reinterpret_cast<char*>(lParam);
        if (!out || wParam == 0) return 0;
        // At most wParam - 1 characters are copied and a terminator always written: a buffer of 5
        // and the title "Quelvar" give "Quel" and a result of 4.
        const size_t count = std::min(window->title.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(out, window->title.data(), count);
        out[count] = 0;
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->title.size());
    case WM_NCHITTEST:
        // The screen point is packed as two signed 16-bit values, so points left of or above the
        // display stay negative.
        return HitTest(*window, POINT{static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                                      static_cast<short>(HIWORD(static_cast<DWORD_PTR>(lParam)))});
    case WM_MOUSEACTIVATE: {
        // A child asks its parent first, as Windows does.
        if (window->IsChild() && window->parent) {
            const LRESULT answer = SendMessageA(window->parent, WM_MOUSEACTIVATE, wParam, lParam);
            // A parent's nonzero answer decides for the child; zero falls through to activation.
            if (answer) return answer;
        }
        return MA_ACTIVATE;
    }
    case WM_SETCURSOR: {
        if (window->IsChild() && window->parent && SendMessageA(window->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // The class cursor is set only over the client area (the hit-test code is in the low word
        // of lParam); FALSE lets the caller carry on choosing.
        if (static_cast<short>(LOWORD(static_cast<DWORD_PTR>(lParam))) == HTCLIENT && window->windowClass &&
            window->windowClass->cursor) {
            SetCursor(window->windowClass->cursor);
            return TRUE;
        }
        return FALSE;
    }
    case WM_ACTIVATE:
        // Activation hands the keyboard focus to the window itself unless it is minimized.
        if (LOWORD(wParam) != WA_INACTIVE && !(window->style & WS_MINIMIZE)) SetFocus(handle);
        return 0;
    case WM_NCLBUTTONDOWN:
        // A press on the caption becomes SC_MOVE plus HTCAPTION in the low bits, which the 0xFFF0
        // mask below turns back into SC_MOVE.
        if (wParam == HTCAPTION) SendMessageA(handle, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lParam);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MOVE:
            BeginMoveTracking(handle);
            return 0;
        case SC_CLOSE:
            SendMessageA(handle, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            ShowWindow(handle, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(handle, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window, as the system menu would.
        if (wParam == VK_F4 && (HIWORD(static_cast<DWORD_PTR>(lParam)) & 0x2000)) {
            Window* top = TopLevelOf(window);
            if (top) PostMessageA(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        const RECT client = ClientInWindow(*window);
        // WM_MOVE carries the client area's top-left corner: the window rectangle's corner plus
        // the client inset, each cut to 16 bits.
        if (!(pos->flags & 0x1000 /* client did not move */))
            SendMessageA(handle, WM_MOVE, 0,
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(window->rect.left + client.left),
                                                      static_cast<WORD>(window->rect.top + client.top))));
        // The window is looked up again because the WM_MOVE handler may have destroyed it.
        if (Window* w = FindLocal(handle); w && !(pos->flags & 0x0800 /* client kept its size */))
            SendMessageA(handle, WM_SIZE, (w->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED,
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.right - client.left),
                                                      static_cast<WORD>(client.bottom - client.top))));
        return 0;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        // Edit controls get the window colour and static controls the button face; the returned
        // brush paints their background.
        SetBkColor(dc, GetSysColor(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(
            GetSysColorBrush(message == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_NCACTIVATE:
        // TRUE lets the change of active state go ahead.
        return TRUE;
    default:
        return 0;
    }
}
