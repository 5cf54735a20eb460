// Showing, hiding, moving, sizing and stacking windows; enabling; activation, focus and capture.
#include <algorithm>
#include <mutex>

#include "user/Caret.h"
#include "user/Input.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

// Windows' own flags in WINDOWPOS for WM_WINDOWPOSCHANGED: the client area kept its size or place.
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;
// Both flags are set only in the copy of WINDOWPOS handed to WM_WINDOWPOSCHANGED, after
// SetWindowPos compares the client rectangle before and after the change.
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;

// Set by the first call to Backend(), which also starts the remote window service at that moment;
// BackendOpen reports it without opening anything.
bool gBackendOpen = false;

// The native window covers only the client area, so the client rectangle, which ClientInWindow
// gives in window coordinates, is shifted by the top-level window's screen rectangle: rect
// (100,50)-(500,350) with client (4,24)-(396,296) gives (104,74)-(496,346).
RECT ClientOnScreen(const Window& top)
{
    const RECT client = ClientInWindow(top);
    return RECT{top.rect.left + client.left, top.rect.top + client.top, top.rect.left + client.right,
                top.rect.top + client.bottom};
}

// Hands the window region to the backend as rectangles in client coordinates, since the native
// window starts at the client origin. Nothing happens until the native window exists.
void ApplyShape(Window& top)
{
    if (!top.native) return;
    const RECT client = ClientInWindow(top);
    std::vector<RECT> rects;
    if (top.hasRegion) {
        int count = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&top.region, &count);
        rects.reserve(static_cast<size_t>(count));
        // Each pixman box is shifted by the client origin, so a box starting at window x 4 with
        // client.left 4 starts at 0 in the native window.
        for (int i = 0; i < count; ++i)
            rects.push_back(RECT{boxes[i].x1 - client.left, boxes[i].y1 - client.top,
                                 boxes[i].x2 - client.left, boxes[i].y2 - client.top});
        if (rects.empty()) rects.push_back(RECT{0, 0, 0, 0}); // an empty region: nothing of the window shows
    }
    // A window without a region passes zero rectangles, while an empty region passes one empty
    // rectangle, so the backend can tell "rectangular" from "nothing shows".
    Backend().SetShape(*top.native, rects.data(), rects.size());
}

// Opens the backend window on first need, which SetWindowPos reaches only for a visible top-level
// window. The window is left undecorated unless every bit of WS_CAPTION is set. A region or
// fullscreen state set before the native window existed is applied here.
void EnsureNative(Window& top)
{
    if (top.native) return;
    const bool decorated = (top.style & WS_CAPTION) == WS_CAPTION;
    top.native = Backend().OpenWindow(top.handle, top.title, ClientOnScreen(top), !decorated,
                                      (top.exStyle & WS_EX_TOPMOST) != 0);
    if (top.hasRegion) ApplyShape(top);
    if (top.fullscreen) Backend().SetFullscreen(*top.native, true);
}

// Moves the window within its sibling list (the parent's children, or the top-level list), both
// kept topmost first. For a top-level window, HWND_TOPMOST and HWND_NOTOPMOST first change
// WS_EX_TOPMOST, so the placement below already sees the new state. A child whose parent is not
// found is left where it was.
void Reorder(Window& window, HWND after)
{
    std::vector<HWND>* list = nullptr;
    if (window.IsChild()) {
        Window* parent = Find(window.parent);
        if (!parent) return;
        list = &parent->children;
    } else {
        list = &TopLevelWindows();
        if (after == HWND_TOPMOST) window.exStyle |= WS_EX_TOPMOST;
        if (after == HWND_NOTOPMOST) window.exStyle &= ~WS_EX_TOPMOST;
    }
    // The window is taken out first so that the insertion point found below never refers to its
    // own old slot.
    list->erase(std::remove(list->begin(), list->end(), window.handle), list->end());
    auto isTopmost = [](HWND h) {
        Window* w = Find(h);
        return w && (w->exStyle & WS_EX_TOPMOST);
    };
    auto position = list->begin();
    if (after == HWND_BOTTOM) {
        position = list->end();
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
        // Top-level windows: a normal window stays below every topmost one.
        if (!window.IsChild() && !(window.exStyle & WS_EX_TOPMOST))
            position = std::find_if(list->begin(), list->end(), [&](HWND h) { return !isTopmost(h); });
    } else {
        // A named window: the new place is just after it; a handle not among the siblings puts the
        // window at the front.
        auto it = std::find(list->begin(), list->end(), after);
        position = it == list->end() ? list->begin() : it + 1;
    }
    list->insert(position, window.handle);
}

// Walks the top-level list in Z order and returns the first other window of this process that has
// WS_VISIBLE, is neither disabled nor minimised and is not being destroyed, or null when none
// qualifies.
HWND NextTopLevelToActivate(HWND leaving)
{
    for (HWND h : TopLevelWindows()) {
        if (h == leaving) continue;
        Window* w = FindLocal(h);
        if (w && w->IsVisibleFlag() && !(w->style & (WS_DISABLED | WS_MINIMIZE)) && !w->destroying) return h;
    }
    return nullptr;
}

} // namespace

// One shared instance holds focus, activation, foreground and capture for the whole user-interface
// thread.
UiState& State()
{
    static UiState state;
    return state;
}

// Every backend use goes through here, so the first one starts the remote window service; the flag
// is set before that call, so a nested Backend() does not start it again.
video::VideoBackend& Backend()
{
    if (!gBackendOpen) {
        gBackendOpen = true;
        StartRemoteWindowService();
    }
    return video::Video();
}

bool BackendOpen()
{
    return gBackendOpen;
}

// Makes a top-level window of this process active and foreground. The previous active window hears
// WM_NCACTIVATE FALSE and WM_ACTIVATE WA_INACTIVE naming the new one; when there was none or it is
// gone, the application was inactive, so the new window gets WM_ACTIVATEAPP TRUE instead. Children
// and the already active window are ignored.
void ActivateWindow(HWND handle)
{
    UiState& state = State();
    Window* window = FindLocal(handle);
    if (!window || window->IsChild()) return;
    if (state.active == handle) return;
    const HWND previous = state.active;
    if (previous && FindLocal(previous)) {
        Send(previous, WM_NCACTIVATE, FALSE, 0);
        Send(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(handle));
    } else {
        Send(handle, WM_ACTIVATEAPP, TRUE, 0);
    }
    // A handler of the messages above may have destroyed the new window; the state is changed only
    // if it still exists.
    if (!FindLocal(handle)) return;
    state.active = handle;
    state.foreground = handle;
    Send(handle, WM_NCACTIVATE, TRUE, 0);
    // Looked up again because the WM_NCACTIVATE handler may destroy the window and free the Window
    // object.
    window = FindLocal(handle);
    if (!window) return;
    // The high word of wParam tells whether the window is minimised; lParam names the window that
    // lost activation, null when there was none.
    const WORD minimized = (window->style & WS_MINIMIZE) ? 1 : 0;
    Send(handle, WM_ACTIVATE, MAKELONG(WA_ACTIVE, minimized), reinterpret_cast<LPARAM>(previous));
}

// Acts only when leaving is the active window: activation passes to the next eligible top-level
// window in Z order, or, when there is none, the whole application becomes inactive.
void DeactivateFor(HWND leaving)
{
    UiState& state = State();
    if (state.active != leaving) return;
    const HWND next = NextTopLevelToActivate(leaving);
    if (next) {
        ActivateWindow(next);
        return;
    }
    DeactivateApplication(leaving);
}

// The state is cleared before any message goes out, so the handlers already see no active window;
// the focus is dropped last, through SetFocus, which sends WM_KILLFOCUS.
void DeactivateApplication(HWND leaving)
{
    UiState& state = State();
    if (state.active != leaving) return;
    state.active = nullptr;
    state.foreground = nullptr;
    if (FindLocal(leaving)) {
        Send(leaving, WM_NCACTIVATE, FALSE, 0);
        Send(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
        Send(leaving, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (state.focus) SetFocus(nullptr);
}

// Acts only when the focus is on the window or one of its descendants. Focus then moves to the
// window's parent when it is a child whose parent still exists, otherwise it is cleared: with a
// dialog D holding group G holding a focused button B, hiding G hands the focus to D.
void FocusLeaves(HWND handle)
{
    UiState& state = State();
    if (!state.focus || !IsDescendant(handle, state.focus)) return;
    Window* window = FindLocal(handle);
    if (window && window->IsChild() && FindLocal(window->parent))
        SetFocus(window->parent);
    else
        SetFocus(nullptr);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// Applies a move, size, Z-order change, show or hide as one step, bracketed by
// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. The CHANGING handler may rewrite pos, so the new
// rectangle and insert-after come from pos, not the arguments. Children never take activation, and
// negative sizes become 0.
BOOL WINAPI SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    Window* window = FindLocal(handle);
    // A window in teardown may still be moved or hidden, but not shown again.
    if (!window || (window->destroying && (flags & SWP_SHOWWINDOW))) return FALSE;
    if (window->IsChild()) flags |= SWP_NOACTIVATE;
    WINDOWPOS pos{handle, insertAfter, x, y, std::max(width, 0), std::max(height, 0), flags};
    if (!(flags & SWP_NOSENDCHANGING)) Send(handle, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The WM_WINDOWPOSCHANGING handler may have destroyed the window.
    window = FindLocal(handle);
    if (!window) return FALSE;

    const RECT before = window->rect;
    const RECT clientBefore = ClientInWindow(*window);
    const bool wasVisible = window->IsVisibleFlag();
    RECT after = before;
    if (!(flags & SWP_NOMOVE)) {
        after.left = pos.x;
        after.top = pos.y;
    }
    // SWP_NOSIZE keeps the old size even when the origin moves: (10,10)-(110,60) moved to (30,40)
    // becomes (30,40)-(130,90).
    const int newWidth = (flags & SWP_NOSIZE) ? before.right - before.left : pos.cx;
    const int newHeight = (flags & SWP_NOSIZE) ? before.bottom - before.top : pos.cy;
    after.right = after.left + newWidth;
    after.bottom = after.top + newHeight;
    window->rect = after;
    if (!(flags & SWP_NOZORDER)) Reorder(*window, pos.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW) window->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) window->style &= ~WS_VISIBLE;
    const bool visible = window->IsVisibleFlag();
    const bool moved = after.left != before.left || after.top != before.top;
    const bool resized = newWidth != before.right - before.left || newHeight != before.bottom - before.top;
    const bool shown = visible && !wasVisible;
    const bool hidden = !visible && wasVisible;
    // True whenever a Z order was requested, even if the window's place in the list did not
    // change.
    const bool restacked = !(flags & SWP_NOZORDER);
    const bool reframed = (flags & SWP_FRAMECHANGED) != 0;

    // Only top-level windows have a surface and a native window; EnsureSurface is called for them
    // whether or not they are visible.
    if (!window->IsChild()) {
        EnsureSurface(*window);
        if (visible) {
            EnsureNative(*window);
            if (moved || resized || reframed) Backend().SetBounds(*window->native, ClientOnScreen(*window));
            if (reframed) ApplyShape(*window);
            if (shown) Backend().SetVisible(*window->native, true);
            // Only HWND_TOP and HWND_TOPMOST raise the native window; other placements change only
            // the internal list.
            if (restacked && (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST))
                Backend().Raise(*window->native);
        } else if (window->native) {
            // A hidden window's native bounds are still kept in step with its rectangle.
            if (hidden) Backend().SetVisible(*window->native, false);
            if (moved || resized) Backend().SetBounds(*window->native, ClientOnScreen(*window));
        }
    }

    if (!(flags & SWP_NOREDRAW)) {
        if (window->IsChild()) {
            // What the window uncovered or changed in its parent is painted again, and the window itself.
            if (wasVisible && (moved || resized || hidden || reframed || restacked))
                InvalidateArea(window->parent, before);
            // Both rectangles are in the parent's client coordinates, which is what InvalidateArea
            // takes; the old one counts only if the window was visible, the new one only if it is
            // now.
            if (visible && (moved || resized || shown || reframed || restacked))
                InvalidateArea(window->parent, after);
        } else if (visible && (shown || resized || reframed)) {
            Invalidate(*window, nullptr, true, true);
        }
    }

    // Hiding takes focus, activation and capture away from the window and its descendants before
    // WM_WINDOWPOSCHANGED is sent.
    if (hidden) {
        FocusLeaves(handle);
        if (!window->IsChild()) DeactivateFor(handle);
        if (UiState& state = State(); state.capture && IsDescendant(handle, state.capture)) ReleaseCapture();
    }
    // Any handler above may have destroyed the window; WM_WINDOWPOSCHANGED is then skipped, but
    // the call still succeeds.
    window = FindLocal(handle);
    if (!window) return TRUE;
    if (shown && !window->IsChild() && !(flags & SWP_NOACTIVATE)) ActivateWindow(handle);
    const RECT clientAfter = ClientInWindow(*window);
    // pos is refreshed from the stored rectangle, so WM_WINDOWPOSCHANGED reports where the window
    // actually ended up.
    pos.x = window->rect.left;
    pos.y = window->rect.top;
    pos.cx = window->rect.right - window->rect.left;
    pos.cy = window->rect.bottom - window->rect.top;
    // A plain move sets SWP_NOCLIENTSIZE but not SWP_NOCLIENTMOVE; dragging only the right edge
    // sets SWP_NOCLIENTMOVE but not SWP_NOCLIENTSIZE; SWP_FRAMECHANGED always withholds
    // SWP_NOCLIENTSIZE.
    if (clientAfter.right - clientAfter.left == clientBefore.right - clientBefore.left &&
        clientAfter.bottom - clientAfter.top == clientBefore.bottom - clientBefore.top && !reframed)
        pos.flags |= SWP_NOCLIENTSIZE;
    if (!moved && clientAfter.left == clientBefore.left && clientAfter.top == clientBefore.top)
        pos.flags |= SWP_NOCLIENTMOVE;
    Send(handle, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

// Never restacks or activates; repaint FALSE becomes SWP_NOREDRAW, so the move invalidates
// nothing.
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A window of another process gets the command through its channel. Otherwise the result is
// whether the window had WS_VISIBLE before the call, and FALSE when a WM_SHOWWINDOW handler
// destroys it.
BOOL WINAPI ShowWindow(HWND handle, int command)
{
    Window* window = Find(handle);
    if (!window) return FALSE;
    if (window->remote) return RemoteWindowRequest(*window, "show", command) ? TRUE : FALSE;
    const bool wasVisible = window->IsVisibleFlag();
    const bool minimized = (window->style & WS_MINIMIZE) != 0;
    // Place and size never change here; children also never activate or restack.
    UINT flags = SWP_NOSIZE | SWP_NOMOVE;
    if (window->IsChild()) flags |= SWP_NOACTIVATE | SWP_NOZORDER;

    switch (command) {
    case SW_HIDE:
        // Hiding a hidden window sends no message at all.
        if (!wasVisible) return FALSE;
        Send(handle, WM_SHOWWINDOW, FALSE, 0);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
    // The first minimise sets WS_MINIMIZE directly, moves the focus away, hides the native window
    // and passes activation on; SetWindowPos then sets WS_VISIBLE with SWP_NOACTIVATE, so the
    // window does not take activation back. WM_SIZE SIZE_MINIMIZED, with lParam 0, comes only on
    // that first minimise.
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
        if (!wasVisible) Send(handle, WM_SHOWWINDOW, TRUE, 0);
        // Handles are never reused, so while the handle still resolves, window still points at the
        // same object.
        if (!FindLocal(handle)) return FALSE;
        if (!minimized) {
            window->style |= WS_MINIMIZE;
            FocusLeaves(handle);
            if (!window->IsChild()) {
                if (window->native) Backend().SetVisible(*window->native, false);
                DeactivateFor(handle);
            }
        }
        SetWindowPos(handle, nullptr, 0, 0, 0, 0, flags | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
        if (!minimized) Send(handle, WM_SIZE, SIZE_MINIMIZED, 0);
        return wasVisible ? TRUE : FALSE;
    }
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
    case SW_SHOW:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE: {
        // Only a minimised window is restored, and never by SW_SHOW, SW_SHOWNA or
        // SW_SHOWNOACTIVATE, which show it still minimised.
        const bool restore =
            minimized && command != SW_SHOW && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE;
        if (command == SW_SHOWNA || command == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        if (!wasVisible) Send(handle, WM_SHOWWINDOW, TRUE, 0);
        window = FindLocal(handle);
        if (!window) return FALSE;
        // Restoring clears WS_MINIMIZE, shows the native window again and repaints the window with
        // all its children.
        if (restore) {
            window->style &= ~WS_MINIMIZE;
            if (window->native) Backend().SetVisible(*window->native, true);
            Invalidate(*window, nullptr, true, true);
        }
        // SetWindowPos runs only when something changes: the window was hidden, is being restored,
        // or is to be raised. An already visible window given SW_SHOWNA, or any visible child not
        // being restored, is left alone.
        if (!wasVisible || restore || !(flags & SWP_NOZORDER))
            SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, flags | SWP_SHOWWINDOW);
        if (restore) {
            if (Window* w = FindLocal(handle)) {
                const RECT client = ClientInWindow(*w);
                // The client size goes in lParam with the width in the low word: a 392 by 272
                // client gives 0x01100188.
                Send(handle, WM_SIZE, SIZE_RESTORED,
                     static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.right - client.left),
                                                  static_cast<WORD>(client.bottom - client.top))));
            }
        }
        // Activation comes last and also covers SW_SHOW on a window that was already visible.
        if (Window* w = FindLocal(handle); w && !w->IsChild() && !(flags & SWP_NOACTIVATE))
            ActivateWindow(handle);
        return wasVisible ? TRUE : FALSE;
    }
    default:
        return wasVisible ? TRUE : FALSE;
    }
}

// Minimises a top-level window; a child fails, and the result is TRUE whatever ShowWindow
// returned.
BOOL WINAPI CloseWindow(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window || window->IsChild()) return FALSE;
    ShowWindow(handle, SW_MINIMIZE);
    return TRUE;
}

BOOL WINAPI IsWindowVisible(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    // Climbs through the parents checking only WS_VISIBLE, not minimisation; a parent that is not
    // found ends the climb as visible.
    for (Window* w = window; w; w = w->IsChild() ? Find(w->parent) : nullptr)
        if (!w->IsVisibleFlag()) return FALSE;
    return TRUE;
}

BOOL WINAPI IsIconic(HWND handle)
{
    Window* window = FindLocal(handle);
    return window && (window->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND handle)
{
    Window* window = FindLocal(handle);
    return window && (window->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before. Disabling clears a focus on the window or its
// descendants and releases a capture held by the window itself before WM_ENABLE FALSE. No message
// is sent when the state already matches.
BOOL WINAPI EnableWindow(HWND handle, BOOL enable)
{
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    const bool wasDisabled = (window->style & WS_DISABLED) != 0;
    if (enable && wasDisabled) {
        window->style &= ~WS_DISABLED;
        Send(handle, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        if (Window* w = FindLocal(handle)) w->style |= WS_DISABLED;
        if (UiState& state = State(); state.focus && IsDescendant(handle, state.focus)) SetFocus(nullptr);
        if (UiState& state = State(); state.capture == handle) ReleaseCapture();
        Send(handle, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND handle)
{
    Window* window = FindLocal(handle);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

// SetWindowPos activates only a window it shows, so raising an already visible window does not
// activate it.
BOOL WINAPI BringWindowToTop(HWND handle)
{
    Window* window = Find(handle);
    if (!window) return FALSE;
    if (window->remote) return RemoteWindowRequest(*window, "top", 0) ? TRUE : FALSE;
    return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Activates the top-level window that holds the given window and raises its native window if
// visible; the result is TRUE even when ActivateWindow ignores the call.
BOOL WINAPI SetForegroundWindow(HWND handle)
{
    Window* window = Find(handle);
    if (!window) return FALSE;
    if (window->remote) return RemoteWindowRequest(*window, "foreground", 0) ? TRUE : FALSE;
    Window* top = TopLevelOf(window);
    if (!top) return FALSE;
    ActivateWindow(top->handle);
    if (top->native && top->IsVisibleFlag()) Backend().Raise(*top->native);
    return TRUE;
}

HWND WINAPI GetForegroundWindow()
{
    return State().foreground;
}
HWND WINAPI GetActiveWindow()
{
    return State().active;
}

// Returns the previously active window, or null for a child or an unknown handle, in which case
// nothing changes.
HWND WINAPI SetActiveWindow(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window || window->IsChild()) return nullptr;
    const HWND previous = State().active;
    ActivateWindow(handle);
    return previous;
}

// Null clears the focus and sends WM_KILLFOCUS naming no window. Otherwise the window's top-level
// window is activated first; if the activation handlers already put the focus on the window, the
// focus from before the call is returned. The result is the window that lost the focus.
HWND WINAPI SetFocus(HWND handle)
{
    UiState& state = State();
    const HWND previous = state.focus;
    if (!handle) {
        state.focus = nullptr;
        if (previous && FindLocal(previous)) Send(previous, WM_KILLFOCUS, 0, 0);
        return previous;
    }
    Window* window = FindLocal(handle);
    if (!window || window->destroying) {
        // The same code as ERROR_INVALID_WINDOW_HANDLE in Windows.cpp.
        SetLastError(1400);
        return nullptr;
    }
    if (Window* top = TopLevelOf(window); top && state.active != top->handle) {
        ActivateWindow(top->handle);
        if (state.focus == handle) return previous;
    }
    // Setting the focus to the window that already has it sends nothing and returns that window.
    if (state.focus == handle) return handle;
    const HWND leaving = state.focus;
    // The focus is switched before WM_KILLFOCUS, so the losing window already sees the new focus;
    // WM_SETFOCUS is skipped if that handler moved the focus elsewhere or destroyed the target.
    state.focus = handle;
    if (leaving && FindLocal(leaving)) Send(leaving, WM_KILLFOCUS, reinterpret_cast<WPARAM>(handle), 0);
    if (state.focus == handle && FindLocal(handle))
        Send(handle, WM_SETFOCUS, reinterpret_cast<WPARAM>(leaving), 0);
    return leaving;
}

HWND WINAPI GetFocus()
{
    return State().focus;
}

// Only a window of this process can take the capture; the previous holder hears WM_CAPTURECHANGED
// naming the new one, and setting the same window again sends nothing. The previous holder is
// returned even on failure.
HWND WINAPI SetCapture(HWND handle)
{
    UiState& state = State();
    const HWND previous = state.capture;
    if (!FindLocal(handle)) return previous;
    state.capture = handle;
    if (previous && previous != handle && FindLocal(previous))
        Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(handle));
    return previous;
}

// The state is cleared before WM_CAPTURECHANGED, and the result is TRUE even when nothing was
// captured.
BOOL WINAPI ReleaseCapture()
{
    UiState& state = State();
    const HWND previous = state.capture;
    state.capture = nullptr;
    if (previous && FindLocal(previous)) Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture()
{
    return State().capture;
}
