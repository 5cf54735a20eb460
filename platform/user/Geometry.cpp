// Window geometry: frames, client rectangles, coordinate conversion, system metrics, window regions and
// finding the window under a point.
#include <algorithm>

#include "user/WindowManager.h"
#include "gdi/GdiObjects.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

// Adjust's insets come from the border flags rather than from these pixel metrics; only caption,
// menu and client-edge heights use the constants here.
constexpr int kCaptionHeight = 19; // SM_CYCAPTION
constexpr int kSmallCaptionHeight = 15;
constexpr int kMenuHeight = 19; // SM_CYMENU
constexpr int kEdge = 2;        // SM_CXEDGE

// The frame widths from the styles, the way Windows sizes its non-client area.
void Adjust(RECT& rect, DWORD style, bool menu, DWORD exStyle)
{
    int adjust = 0;
    // A static edge alone gives a one-pixel inset; with WS_EX_DLGMODALFRAME as well, the
    // dialog-frame branch wins.
    if ((exStyle & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE)
        adjust = 1;
    else if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME)))
        adjust = 2;
    if (style & WS_THICKFRAME) adjust += 1; // the resize border
    if ((style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) ++adjust;
    rect.left -= adjust;
    rect.top -= adjust;
    rect.right += adjust;
    rect.bottom += adjust;
    if ((style & WS_CAPTION) == WS_CAPTION)
        rect.top -= (exStyle & WS_EX_TOOLWINDOW) ? kSmallCaptionHeight : kCaptionHeight;
    if (menu) rect.top -= kMenuHeight;
    if (exStyle & WS_EX_CLIENTEDGE) {
        rect.left -= kEdge;
        rect.top -= kEdge;
        rect.right += kEdge;
        rect.bottom += kEdge;
    }
}

// parentClient is in the parent's client coordinates, or in screen coordinates for a top-level
// window, matching window.rect. The test is half-open, so right and bottom are outside.
bool PointInWindow(const Window& window, POINT parentClient)
{
    if (parentClient.x < window.rect.left || parentClient.x >= window.rect.right ||
        parentClient.y < window.rect.top || parentClient.y >= window.rect.bottom)
        return false;
    if (!window.hasRegion) return true;
    // The region is stored relative to the window's top-left corner, hence the subtraction of
    // rect.left and rect.top.
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&window.region),
                                          parentClient.x - window.rect.left, parentClient.y - window.rect.top,
                                          nullptr) != 0;
}

// Searches the children of parent (client coordinates of parent) for the deepest window at the point.
HWND ChildAt(Window& parent, POINT point, bool skipDisabled)
{
    // Children are tried in list order and the first hit wins, with no search past it. A disabled
    // hit gives the parent when skipDisabled is set, or the disabled child itself otherwise. A
    // minimized hit is returned without descending. Any other hit recurses with the point moved
    // into that child's client coordinates.
    const POINT inClient = point;
    for (HWND handle : parent.children) {
        Window* child = FindLocal(handle);
        if (!child || !child->IsVisibleFlag() || (child->exStyle & WS_EX_TRANSPARENT)) continue;
        if (!PointInWindow(*child, inClient)) continue;
        if (child->style & WS_DISABLED) return skipDisabled ? parent.handle : handle;
        if (child->style & WS_MINIMIZE) return handle;
        const RECT childClient = ClientInWindow(*child);
        const POINT inner{inClient.x - child->rect.left - childClient.left,
                          inClient.y - child->rect.top - childClient.top};
        return ChildAt(*child, inner, skipDisabled);
    }
    return parent.handle;
}

} // namespace

// Adjust on an empty rectangle leaves negative left and top, which are negated so all four insets
// are positive. WS_OVERLAPPEDWINDOW gives {4,23,4,4}. The menu is never counted here.
RECT FrameInsets(DWORD style, DWORD exStyle)
{
    RECT r{0, 0, 0, 0};
    Adjust(r, style, false, exStyle);
    return RECT{-r.left, -r.top, r.right, r.bottom};
}

// Gives the client area in coordinates relative to the window's top-left corner. Too small a
// window clamps to zero size rather than inverting. A 10x10 overlapped window gets bottom 10-4=6,
// below top 23, so bottom becomes 23.
RECT ClientInWindow(const Window& window)
{
    const RECT insets = FrameInsets(window.style, window.exStyle);
    const int width = window.rect.right - window.rect.left;
    const int height = window.rect.bottom - window.rect.top;
    RECT client{insets.left, insets.top, width - insets.right, height - insets.bottom};
    if (client.right < client.left) client.right = client.left;
    if (client.bottom < client.top) client.bottom = client.top;
    return client;
}

// Each step adds the child's rect (in its parent's client coordinates) plus the parent's client
// inset. The walk stops at the top-level window, whose rect is already on screen. If a parent
// lookup fails, the partial sum is returned.
POINT WindowOriginInTopLevel(const Window& window)
{
    POINT origin{0, 0};
    const Window* w = &window;
    while (w && w->IsChild()) {
        const Window* parent = Find(w->parent);
        if (!parent) break;
        const RECT parentClient = ClientInWindow(*parent);
        origin.x += w->rect.left + parentClient.left;
        origin.y += w->rect.top + parentClient.top;
        w = parent;
    }
    return origin;
}

// The top-level window's screen position plus the accumulated offset. For a top-level window the
// offset is zero and the result is its own rect.
RECT WindowRectOnScreen(const Window& window)
{
    const POINT origin = WindowOriginInTopLevel(window);
    const Window* top = TopLevelOf(const_cast<Window*>(&window));
    const int left = (top ? top->rect.left : 0) + origin.x;
    const int topY = (top ? top->rect.top : 0) + origin.y;
    return RECT{left, topY, left + (window.rect.right - window.rect.left),
                topY + (window.rect.bottom - window.rect.top)};
}

POINT ClientOriginOnScreen(const Window& window)
{
    const RECT onScreen = WindowRectOnScreen(window);
    const RECT client = ClientInWindow(window);
    return POINT{onScreen.left + client.left, onScreen.top + client.top};
}

// Walks up through the parents. Any hidden or minimized ancestor gives false, and so does a parent
// chain that breaks before reaching a top-level window.
bool IsReallyVisible(const Window& window)
{
    for (const Window* w = &window; w; w = w->IsChild() ? Find(w->parent) : nullptr) {
        if (!w->IsVisibleFlag() || (w->style & WS_MINIMIZE)) return false;
        if (!w->IsChild()) return true;
    }
    return false;
}

// With a handle, only that top-level window is tested, and minimized or transparent styles are not
// checked. Without one, the first qualifying entry of TopLevelWindows() is taken. The screen point
// is then moved into the top window's client coordinates for ChildAt.
HWND WindowAtPoint(HWND topLevelHandle, POINT screen, bool skipDisabled)
{
    Window* top = nullptr;
    if (topLevelHandle) {
        top = FindLocal(topLevelHandle);
        if (top && (!top->IsVisibleFlag() || !PointInWindow(*top, screen))) top = nullptr;
    } else {
        for (HWND handle : TopLevelWindows()) {
            Window* w = FindLocal(handle);
            if (!w || !w->IsVisibleFlag() || (w->style & WS_MINIMIZE) || (w->exStyle & WS_EX_TRANSPARENT))
                continue;
            if (!PointInWindow(*w, screen)) continue;
            top = w;
            break;
        }
    }
    if (!top) return nullptr;
    // With skipDisabled, a disabled top-level window hides everything beneath it and gives null,
    // not its children.
    if (top->style & WS_DISABLED) return skipDisabled ? nullptr : top->handle;
    const RECT client = ClientInWindow(*top);
    const POINT inClient{screen.x - top->rect.left - client.left, screen.y - top->rect.top - client.top};
    return ChildAt(*top, inClient, skipDisabled);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect)
{
    // The desktop handle is answered from the display size before any window lookup, but only when
    // rect is non-null.
    if (handle == GetDesktopWindow() && rect) {
        // The desktop window covers the display.
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    Window* window = FindLocal(handle);
    if (!window || !rect) return FALSE;
    *rect = WindowRectOnScreen(*window);
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND handle, LPRECT rect)
{
    // The client rectangle always starts at 0,0, and only its size comes from ClientInWindow.
    if (handle == GetDesktopWindow()) return GetWindowRect(handle, rect);
    Window* window = FindLocal(handle);
    if (!window || !rect) return FALSE;
    const RECT client = ClientInWindow(*window);
    *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point)
{
    Window* window = FindLocal(handle);
    if (!window || !point) return FALSE;
    const POINT origin = ClientOriginOnScreen(*window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point)
{
    Window* window = FindLocal(handle);
    if (!window || !point) return FALSE;
    const POINT origin = ClientOriginOnScreen(*window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

// An unknown or null handle adds no offset, so it acts as the screen. From a client origin at
// (100,50) to one at (30,20), each point gains (70,30), and the result is MAKELONG(70,30). Each
// offset is cut to 16 bits in the result. The last error is cleared so that a zero return can be
// told apart from a failure.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT offset{0, 0};
    if (Window* f = FindLocal(from)) {
        const POINT o = ClientOriginOnScreen(*f);
        offset.x += o.x;
        offset.y += o.y;
    }
    if (Window* t = FindLocal(to)) {
        const POINT o = ClientOriginOnScreen(*t);
        offset.x -= o.x;
        offset.y -= o.y;
    }
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += offset.x;
        points[i].y += offset.y;
    }
    SetLastError(ERROR_SUCCESS);
    return static_cast<int>(MAKELONG(static_cast<WORD>(offset.x), static_cast<WORD>(offset.y)));
}

BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) return FALSE;
    Adjust(*rect, style, menu != FALSE, exStyle);
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// Disabled children resolve to their parent, and a disabled top-level window yields null.
HWND WINAPI WindowFromPoint(POINT point)
{
    return WindowAtPoint(nullptr, point, true);
}

// point is in the parent's client coordinates. Only direct children are tested, by rectangle
// alone, whatever their visibility, state or region. A point outside the client area gives null,
// and a point in no child gives the parent.
HWND WINAPI ChildWindowFromPoint(HWND parentHandle, POINT point)
{
    Window* parent = FindLocal(parentHandle);
    if (!parent) return nullptr;
    const RECT client = ClientInWindow(*parent);
    if (point.x < 0 || point.y < 0 || point.x >= client.right - client.left ||
        point.y >= client.bottom - client.top)
        return nullptr;
    for (HWND handle : parent->children) {
        Window* child = FindLocal(handle);
        if (child && point.x >= child->rect.left && point.x < child->rect.right &&
            point.y >= child->rect.top && point.y < child->rect.bottom)
            return handle;
    }
    return parentHandle;
}

int WINAPI GetSystemMetrics(int index)
{
    // The display mode is read on every call, so the screen sizes follow mode changes. Indices not
    // listed return 0.
    const video::DisplayMode mode = Backend().Display();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
    case SM_CXFULLSCREEN:
        return mode.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return mode.height;
    case SM_CYFULLSCREEN:
        return mode.height - kCaptionHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return kCaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdge;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return kMenuHeight;
    case SM_MOUSEPRESENT:
        return 1;
    case SM_SWAPBUTTON:
        return 0;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_CMONITORS:
        return 1;
    default:
        return 0;
    }
}

// A null region handle removes the window's region. A non-null handle that is not a region fails
// with 0 and leaves the old region in place. The old region is released before the new one is
// copied in, and the copy is relative to the window's top-left corner.
int WINAPI SetWindowRgn(HWND handle, HRGN regionHandle, BOOL redraw)
{
    Window* window = FindLocal(handle);
    gdi::Region* region = regionHandle ? gdi::FindRegion(regionHandle) : nullptr;
    if (!window || (regionHandle && !region)) return 0;
    const RECT before = window->rect;
    if (window->hasRegion) {
        pixman_region32_fini(&window->region);
        window->hasRegion = false;
    }
    if (region) {
        pixman_region32_init(&window->region);
        pixman_region32_copy(&window->region, &region->region);
        window->hasRegion = true;
        // The system owns the region now: the handle is no longer the caller's.
        DeleteObject(regionHandle);
    }
    // SWP_FRAMECHANGED with no move, size or z-order change makes the window recompute its frame
    // for the new shape.
    SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED |
                     (redraw ? 0 : SWP_NOREDRAW));
    // The window is looked up again rather than reusing the earlier pointer. If the handle no
    // longer resolves, the call still reports success.
    window = FindLocal(handle);
    if (!window) return 1;
    if (!window->IsChild() && window->native) {
        const RECT client = ClientInWindow(*window);
        std::vector<RECT> rects;
        if (window->hasRegion) {
            int count = 0;
            // The native shape is given in client coordinates. With client insets (4,23), a box
            // starting at (0,0) becomes (-4,-23). With no region the list is empty and a zero
            // count is passed.
            const pixman_box32_t* boxes = pixman_region32_rectangles(&window->region, &count);
            for (int i = 0; i < count; ++i)
                rects.push_back(RECT{boxes[i].x1 - client.left, boxes[i].y1 - client.top,
                                     boxes[i].x2 - client.left, boxes[i].y2 - client.top});
        }
        Backend().SetShape(*window->native, rects.data(), rects.size());
    }
    // before is the rect from before the change, in the parent's client coordinates, so the parent
    // repaints the area the child covered.
    if (redraw && window->IsChild()) InvalidateArea(window->parent, before);
    return 1;
}

int WINAPI GetWindowRgn(HWND handle, HRGN regionHandle)
{
    Window* window = FindLocal(handle);
    gdi::Region* region = gdi::FindRegion(regionHandle);
    // A window without a region gives ERROR and leaves the caller's region untouched.
    if (!window || !region || !window->hasRegion) return ERROR;
    pixman_region32_copy(&region->region, &window->region);
    return gdi::RegionType(region->region);
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI SetRectEmpty(LPRECT rect)
{
    return SetRect(rect, 0, 0, 0, 0);
}

BOOL WINAPI CopyRect(LPRECT destination, const RECT* source)
{
    if (!destination || !source) return FALSE;
    *destination = *source;
    return TRUE;
}

BOOL WINAPI OffsetRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// Negative dx or dy shrinks the rectangle, and nothing stops it from inverting.
BOOL WINAPI InflateRect(LPRECT rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE;
}

BOOL WINAPI IsRectEmpty(const RECT* rect)
{
    // A null pointer counts as empty, and zero width or height is empty.
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

// Inputs that do not overlap, or only touch, zero the destination and return FALSE. For example,
// {0,0,10,10} and {10,0,20,10} give an empty {10,0,10,10}.
BOOL WINAPI IntersectRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b) return FALSE;
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        *destination = RECT{0, 0, 0, 0};
        return FALSE;
    }
    *destination = r;
    return TRUE;
}

// Empty inputs are ignored rather than widening the union. When both are empty, the destination is
// zeroed and FALSE is returned.
BOOL WINAPI UnionRect(LPRECT destination, const RECT* a, const RECT* b)
{
    if (!destination || !a || !b) return FALSE;
    if (IsRectEmpty(a)) {
        *destination = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    } else if (IsRectEmpty(b)) {
        *destination = *a;
    } else {
        *destination = RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                            std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
    }
    return !IsRectEmpty(destination);
}

BOOL WINAPI EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// Half-open like the hit tests above: a point on the right or bottom edge is outside.
BOOL WINAPI PtInRect(const RECT* rect, POINT point)
{
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}
