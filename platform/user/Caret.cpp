// The caret calls.
#include "user/Caret.h"

namespace platform::user {

// The one caret of the process, built on first use; CreateCaret and DestroyCaret reset it by
// assigning a fresh CaretState, which puts hideCount back to 1 (hidden).
CaretState& Caret()
{
    static CaretState caret;
    return caret;
}

void CaretRectIn(const Window& top, RECT& rect)
{
    // Starting empty means every early return below reports no caret for this top-level window.
    rect = RECT{0, 0, 0, 0};
    CaretState& caret = Caret();
    Window* owner = FindLocal(caret.owner);
    // The caret shows only while its owner exists, is not hidden, sits under this top-level window
    // and is itself visible.
    if (!owner || caret.hideCount > 0 || TopLevelOf(owner) != &top || !IsReallyVisible(*owner)) return;
    const POINT origin = WindowOriginInTopLevel(*owner);
    const RECT client = ClientInWindow(*owner);
    const RECT topClient = ClientInWindow(top);
    // The owner's client origin is converted into top-level client coordinates and the caret
    // position added; for example origin (10,20), client inset (2,3), top-level inset (4,25) and
    // caret x 5 give x = 10 + 2 - 4 + 5 = 13.
    const int x = origin.x + client.left - topClient.left + caret.position.x;
    const int y = origin.y + client.top - topClient.top + caret.position.y;
    rect = RECT{x, y, x + caret.width, y + caret.height};
    // The caret is clipped to its window's client area, as Windows draws it through the window's DC.
    const int left = origin.x + client.left - topClient.left, upper = origin.y + client.top - topClient.top;
    if (rect.left < left) rect.left = left;
    if (rect.top < upper) rect.top = upper;
    if (rect.right > left + (client.right - client.left)) rect.right = left + (client.right - client.left);
    if (rect.bottom > upper + (client.bottom - client.top))
        rect.bottom = upper + (client.bottom - client.top);
    // A caret lying wholly outside the client area is clipped to nothing, so it goes back to
    // empty.
    if (rect.right < rect.left || rect.bottom < rect.top) rect = RECT{0, 0, 0, 0};
}

bool CaretTakeChanged()
{
    CaretState& caret = Caret();
    const bool changed = caret.changed;
    // Clearing on read makes each change report true once only.
    caret.changed = false;
    return changed;
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

BOOL WINAPI CreateCaret(HWND window, HBITMAP, int width, int height)
{
    if (!FindLocal(window)) return FALSE;
    CaretState& caret = Caret();
    // A thread has one caret: making one replaces the old.
    caret = CaretState{};
    caret.owner = window;
    // Width or height 0 stands for the system's border size, as on Windows.
    caret.width = width > 0 ? width : 1;
    caret.height = height > 0 ? height : 1;
    caret.changed = true;
    return TRUE;
}

BOOL WINAPI DestroyCaret()
{
    CaretState& caret = Caret();
    if (!caret.owner) return FALSE;
    caret = CaretState{};
    caret.changed = true;
    return TRUE;
}

BOOL WINAPI ShowCaret(HWND window)
{
    CaretState& caret = Caret();
    // A null window matches whatever window owns the caret.
    if (!caret.owner || (window && window != caret.owner)) return FALSE;
    // The count stops at zero, so extra ShowCaret calls bank no shows against later HideCaret
    // calls.
    if (caret.hideCount > 0) --caret.hideCount;
    caret.changed = true;
    return TRUE;
}

BOOL WINAPI HideCaret(HWND window)
{
    CaretState& caret = Caret();
    if (!caret.owner || (window && window != caret.owner)) return FALSE;
    ++caret.hideCount;
    caret.changed = true;
    return TRUE;
}

BOOL WINAPI SetCaretPos(int x, int y)
{
    CaretState& caret = Caret();
    if (!caret.owner) return FALSE;
    caret.position = POINT{x, y};
    caret.changed = true;
    return TRUE;
}

BOOL WINAPI GetCaretPos(LPPOINT point)
{
    if (!point) return FALSE;
    *point = Caret().position;
    return TRUE;
}

UINT WINAPI GetCaretBlinkTime()
{
    return 530;
}
