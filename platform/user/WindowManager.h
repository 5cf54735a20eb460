#pragma once
// The window manager behind user32: window classes, the window tree, geometry, regions, surfaces and the
// state the message queue and input share (focus, capture, activation). Everything here runs on the one
// user-interface thread; only PostMessageA and the cross-thread tasks of MessageQueue.h take locks.
//
// Coordinates: a window's rectangle is kept relative to its parent's client area (screen coordinates for a
// top-level window). Each top-level window owns one surface as large as its window rectangle; child windows
// draw into their top-level window's surface, clipped by their visible region.
#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/VideoBackend.h"
#include "gdi/Canvas.h"
#include "win32_user.h"

namespace platform::user {

struct WindowClass {
    std::string name;
    HINSTANCE instance = nullptr;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int windows = 0; // windows of the class that exist: it cannot be unregistered meanwhile
    bool system = false;
};

struct Window {
    Window() { pixman_region32_init(&update); }
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;      // child windows only
    HWND owner = nullptr;       // top-level windows only
    std::vector<HWND> children; // Z order, topmost first
    RECT rect{};                // parent's client coordinates, or the screen's
    std::string title;
    HINSTANCE instance = nullptr;
    LONG_PTR userData = 0;
    LONG_PTR id = 0; // a child's control identifier (the menu argument of CreateWindowExA)
    bool destroying = false;

    // Painting: the part of the client area waiting for WM_PAINT, and whether WM_ERASEBKGND is due first.
    pixman_region32_t update;
    bool erasePending = false;
    bool internalPaint = false;

    // The window region (window coordinates); hasRegion false means rectangular.
    bool hasRegion = false;
    pixman_region32_t region{};

    // Top-level windows: the surface (window rectangle size) and the backend's window, made when first shown.
    std::shared_ptr<gdi::PixelBuffer> surface;
    std::unique_ptr<video::NativeWindow> native;
    bool fullscreen = false; // shown scaled to the whole display by PresentToWindow

    // A window of another process, found through the single-instance channel.
    bool remote = false;
    std::string remoteChannel;
    uint64_t remoteHandle = 0;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
    bool IsVisibleFlag() const { return (style & WS_VISIBLE) != 0; }
};

// ---- the window table
Window* Find(HWND window);
// Finds a window of this process that is not being torn down past WM_NCDESTROY.
Window* FindLocal(HWND window);
std::vector<HWND>& TopLevelWindows(); // Z order, topmost first
HWND AddWindow(std::unique_ptr<Window> window);
void RemoveWindow(HWND window);
Window* TopLevelOf(Window* window);
bool IsDescendant(HWND ancestor, HWND window); // window itself counts

// ---- classes
std::shared_ptr<WindowClass> FindClass(const char* name, HINSTANCE instance);

// ---- geometry
// The client area's insets from the window rectangle (non-client frame), from the styles.
RECT FrameInsets(DWORD style, DWORD exStyle);
// Client rectangle in the window's own window coordinates (origin at the window's top-left corner).
RECT ClientInWindow(const Window& window);
// The window's top-left corner in its top-level window's coordinates (0, 0 for a top-level window).
POINT WindowOriginInTopLevel(const Window& window);
// The client origin in screen coordinates.
POINT ClientOriginOnScreen(const Window& window);
// The window rectangle in screen coordinates.
RECT WindowRectOnScreen(const Window& window);
// Visible: the window and all its ancestors have WS_VISIBLE, none is minimised.
bool IsReallyVisible(const Window& window);
// The window under a screen point among the children of parent (or the top-level windows), honouring
// visibility, window regions and WS_EX_TRANSPARENT. Descends into children.
HWND WindowAtPoint(HWND topLevel, POINT screen, bool skipDisabled);

// ---- painting
// The part of the top-level surface where the window may draw (top-level window coordinates).
void VisibleRegion(const Window& window, bool clientOnly, pixman_region32_t& out);
// Adds to the update region (client coordinates; null = all of it) and, unless the window clips its children
// (or allChildren), to the children's.
void Invalidate(Window& window, const pixman_region32_t* area, bool erase, bool allChildren);
// After a window changed its place, size, visibility or shape: everything its old and new rectangles cover in
// its parent (or the whole top-level window) is painted again.
void InvalidateArea(HWND parentOrNull, const RECT& parentClientArea);
bool NeedsPaint(const Window& window);
// The first window (top-level windows in Z order, parents before children) that needs WM_PAINT, limited to
// the filter window and its descendants when one is given.
HWND FindWindowToPaint(HWND filter);
void EnsureSurface(Window& topLevel);
// Shows every top-level window whose surface changed (or all visible ones when force).
void PresentWindows(bool force);
void PresentWindow(Window& topLevel);

// ---- shared state
struct UiState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND foreground = nullptr;
    HWND capture = nullptr;
};
UiState& State();

// Activation and focus (WindowPos.cpp, Input.cpp).
void ActivateWindow(HWND window);
void DeactivateFor(HWND leaving);
// The desktop made another program active: the active window, when it is `leaving`, loses activation and
// hears that its application is no longer the active one (WM_ACTIVATEAPP FALSE).
void DeactivateApplication(HWND leaving);
// Focus leaves a window that is hidden or destroyed (or one of its descendants).
void FocusLeaves(HWND window);

// Sends a message to a window of this process; 0 for a window that does not exist.
LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The backend, opened on first use.
video::VideoBackend& Backend();
bool BackendOpen();

// The modal move of a window by the mouse (DefWindowProc's SC_MOVE), driven by Input.cpp.
void BeginMoveTracking(HWND window);
bool MoveTrackingActive();

// Clean starts for tests: the queue (posted messages, timers, quit), input (raw events, key states, a move in
// progress) and the cursor (show count, shape).
void ResetQueue();
void ResetInput();
void ResetCursor();

} // namespace platform::user
