// The paint cycle: visible regions, update regions, BeginPaint and EndPaint, window device contexts, and
// showing the top-level surfaces through the backend.
#include <algorithm>
#include <cstring>

#include "gdi/DeviceContext.h"
#include "gdi/GdiObjects.h"
#include "user/Caret.h"
#include "user/WindowManager.h"

namespace platform::user {
namespace {

// Owns one pixman region for a scope: it is initialised on construction and freed on destruction,
// and copying is deleted so the storage is freed exactly once.
struct Region {
    Region() { pixman_region32_init(&r); }
    ~Region() { pixman_region32_fini(&r); }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    pixman_region32_t r;
};

// Replaces an already initialised region with a rectangle, freeing the old storage first. An empty
// or inverted rectangle (for example left 10, right 10) gives an empty region rather than a
// zero-width box.
void SetRect(pixman_region32_t& region, int left, int top, int right, int bottom)
{
    pixman_region32_fini(&region);
    if (right <= left || bottom <= top)
        pixman_region32_init(&region);
    else
        pixman_region32_init_rect(&region, left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top));
}

// The area a window covers (rectangle and region) in its top-level window's coordinates.
void Shape(const Window& window, pixman_region32_t& out)
{
    const POINT origin = WindowOriginInTopLevel(window);
    SetRect(out, origin.x, origin.y, origin.x + (window.rect.right - window.rect.left),
            origin.y + (window.rect.bottom - window.rect.top));
    // The window's own region is relative to its top-left corner, so it is moved by the origin
    // before it cuts the rectangle.
    if (window.hasRegion) {
        Region region;
        pixman_region32_copy(&region.r, &window.region);
        pixman_region32_translate(&region.r, origin.x, origin.y);
        pixman_region32_intersect(&out, &out, &region.r);
    }
}

// The client rectangle in the top-level window's coordinates. For example, origin (5,30) and
// client (3,22)-(203,122) give (8,52)-(208,152).
void ClientRectIn(const Window& window, pixman_region32_t& out)
{
    const POINT origin = WindowOriginInTopLevel(window);
    const RECT client = ClientInWindow(window);
    SetRect(out, origin.x + client.left, origin.y + client.top, origin.x + client.right,
            origin.y + client.bottom);
}

// Depth-first with a parent before its children, which is the order UpdateWindow paints in. A
// hidden or minimized window prunes its whole subtree.
void CollectToPaint(HWND handle, std::vector<HWND>& out)
{
    Window* window = FindLocal(handle);
    if (!window || !window->IsVisibleFlag() || (window->style & WS_MINIMIZE)) return;
    if (NeedsPaint(*window)) out.push_back(handle);
    for (HWND child : window->children)
        CollectToPaint(child, out);
}

// Returns the window itself when it has an update area or an internal paint pending. Otherwise it
// returns the first such window found among its children's subtrees, in child order; a hidden or
// minimized window and everything under it are skipped.
HWND FirstToPaint(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window || !window->IsVisibleFlag() || (window->style & WS_MINIMIZE)) return nullptr;
    if (!pixman_region32_not_empty(&window->update) && !window->internalPaint) {
        for (HWND child : window->children)
            if (HWND found = FirstToPaint(child)) return found;
        return nullptr;
    }
    return handle;
}

// Builds a drawing target into the top-level window's shared surface. The origin is at the client
// corner or the window corner, and drawing is clipped to the visible region in top-level
// coordinates. Without a top-level window, only the window handle is set on the target.
std::unique_ptr<gdi::WindowTarget> TargetFor(Window& window, bool clientOnly)
{
    auto target = std::make_unique<gdi::WindowTarget>();
    target->window = window.handle;
    Window* top = TopLevelOf(&window);
    if (!top) return target;
    // Sized before the buffer is taken, so the target draws into a surface that matches the
    // window's current size.
    EnsureSurface(*top);
    target->buffer = top->surface;
    POINT origin = WindowOriginInTopLevel(window);
    if (clientOnly) {
        const RECT client = ClientInWindow(window);
        origin.x += client.left;
        origin.y += client.top;
    }
    target->originX = origin.x;
    target->originY = origin.y;
    VisibleRegion(window, clientOnly, target->visible);
    return target;
}

} // namespace

// The result is in top-level coordinates and starts empty, so a window that is not really visible
// gets an empty region.
void VisibleRegion(const Window& window, bool clientOnly, pixman_region32_t& out)
{
    pixman_region32_fini(&out);
    pixman_region32_init(&out);
    if (!IsReallyVisible(window)) return;
    if (clientOnly)
        ClientRectIn(window, out);
    else
        Shape(window, out);
    // In the client-only case this also cuts the client rectangle to the window's own shape.
    if (window.hasRegion) {
        Region shape;
        Shape(window, shape.r);
        pixman_region32_intersect(&out, &out, &shape.r);
    }
    Region part;
    // Walks up to the top-level window (or to a parent that cannot be found). Each ancestor's
    // client area and shape clip the result, and with WS_CLIPSIBLINGS the visible siblings listed
    // before the current window in its parent's children are removed.
    for (const Window* child = &window; child->IsChild();) {
        const Window* parent = Find(child->parent);
        if (!parent) break;
        ClientRectIn(*parent, part.r);
        pixman_region32_intersect(&out, &out, &part.r);
        if (parent->hasRegion) {
            Shape(*parent, part.r);
            pixman_region32_intersect(&out, &out, &part.r);
        }
        if (child->style & WS_CLIPSIBLINGS) {
            for (HWND siblingHandle : parent->children) {
                if (siblingHandle == child->handle) break; // only siblings above clip
                const Window* sibling = Find(siblingHandle);
                if (!sibling || !sibling->IsVisibleFlag()) continue;
                Shape(*sibling, part.r);
                pixman_region32_subtract(&out, &out, &part.r);
            }
        }
        child = parent;
    }
    // Removes only the direct visible children; deeper descendants lie inside them anyway.
    if (window.style & WS_CLIPCHILDREN) {
        for (HWND childHandle : window.children) {
            const Window* c = Find(childHandle);
            if (!c || !c->IsVisibleFlag()) continue;
            Shape(*c, part.r);
            pixman_region32_subtract(&out, &out, &part.r);
        }
    }
}

// The area is in client coordinates and is first clipped to the client size. If nothing is left,
// the function returns before any flag or child changes. Children are skipped under
// WS_CLIPCHILDREN unless allChildren is set.
void Invalidate(Window& window, const pixman_region32_t* area, bool erase, bool allChildren)
{
    const RECT client = ClientInWindow(window);
    Region part;
    SetRect(part.r, 0, 0, client.right - client.left, client.bottom - client.top);
    if (area) pixman_region32_intersect(&part.r, &part.r, area);
    if (!pixman_region32_not_empty(&part.r)) return;
    pixman_region32_union(&window.update, &window.update, &part.r);
    if (erase) window.erasePending = true;
    if (!allChildren && (window.style & WS_CLIPCHILDREN)) return;
    for (HWND childHandle : window.children) {
        Window* child = FindLocal(childHandle);
        if (!child || !child->IsVisibleFlag()) continue;
        const RECT childClient = ClientInWindow(*child);
        Region inChild;
        pixman_region32_copy(&inChild.r, &part.r);
        // Moves the area into the child's client coordinates. For example, part (0,0)-(100,100), a
        // child at (20,10) with client offset (2,2) gives (-22,-12)-(78,88), which the recursive
        // call clips to the child's client size.
        pixman_region32_translate(&inChild.r, -(child->rect.left + childClient.left),
                                  -(child->rect.top + childClient.top));
        Invalidate(*child, &inChild.r, erase, allChildren);
    }
}

// The rectangle is in the parent's client coordinates, and it is always invalidated with erase,
// through every visible child.
void InvalidateArea(HWND parentHandle, const RECT& area)
{
    Window* parent = FindLocal(parentHandle);
    if (!parent) return;
    Region part;
    SetRect(part.r, area.left, area.top, area.right, area.bottom);
    Invalidate(*parent, &part.r, true, true);
}

bool NeedsPaint(const Window& window)
{
    // pixman takes a non-const pointer, so const is cast away for this read-only test.
    return IsReallyVisible(window) &&
           (pixman_region32_not_empty(const_cast<pixman_region32_t*>(&window.update)) ||
            window.internalPaint);
}

// With a filter, only that window's subtree is searched. Otherwise the top-level windows are
// searched in order and the first hit wins.
HWND FindWindowToPaint(HWND filter)
{
    if (filter) return FirstToPaint(filter);
    for (HWND top : TopLevelWindows())
        if (HWND found = FirstToPaint(top)) return found;
    return nullptr;
}

// The surface covers the whole window rectangle, and a negative width or height is clamped to
// zero.
void EnsureSurface(Window& top)
{
    const int width = std::max(0, static_cast<int>(top.rect.right - top.rect.left));
    const int height = std::max(0, static_cast<int>(top.rect.bottom - top.rect.top));
    if (!top.surface) {
        top.surface = std::make_shared<gdi::PixelBuffer>();
        top.surface->Resize(width, height);
        return;
    }
    if (top.surface->width == width && top.surface->height == height) return;
    // Keep what was drawn where it still fits; the rest is black until painted.
    gdi::PixelBuffer resized;
    resized.Resize(width, height);
    const int w = std::min(width, top.surface->width), h = std::min(height, top.surface->height);
    // Copies row by row, 4 bytes per pixel, over the overlap. For example, going from 300x200 to
    // 200x250 copies 200 columns of 200 rows, and the new rows stay black.
    for (int y = 0; y < h; ++y)
        std::memcpy(resized.pixels.data() + static_cast<size_t>(y) * width,
                    top.surface->pixels.data() + static_cast<size_t>(y) * top.surface->width,
                    static_cast<size_t>(w) * 4);
    // DCs handed out earlier keep the old buffer; new ones get the new one.
    top.surface = std::make_shared<gdi::PixelBuffer>(std::move(resized));
}

// Only the client area is shown. The frame points into the surface at the client corner and uses
// the surface width as its stride, so no pixels are copied here. The dirty flag is cleared after
// the backend call.
void PresentWindow(Window& top)
{
    if (!top.native || !top.surface || !top.IsVisibleFlag() || (top.style & WS_MINIMIZE)) return;
    const RECT client = ClientInWindow(top);
    video::FrameView frame;
    frame.width = client.right - client.left;
    frame.height = client.bottom - client.top;
    frame.stride = top.surface->width;
    if (frame.width <= 0 || frame.height <= 0) return;
    frame.pixels =
        top.surface->pixels.data() + static_cast<size_t>(client.top) * top.surface->width + client.left;
    RECT caret{0, 0, 0, 0};
    CaretRectIn(top, caret);
    Backend().Present(*top.native, frame, top.fullscreen, caret);
    top.surface->dirty = false;
}

void PresentWindows(bool force)
{
    // Read once before the loop: a caret change makes every top-level window present, and the flag
    // is consumed.
    const bool caretChanged = CaretTakeChanged();
    for (HWND handle : TopLevelWindows()) {
        Window* top = FindLocal(handle);
        if (!top || !top->surface) continue;
        if (force || caretChanged || top->surface->dirty) PresentWindow(*top);
    }
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// A null handle gives a screen DC. The target covers only the client area, without the BeginPaint
// update clip.
HDC WINAPI GetDC(HWND handle)
{
    if (!handle) return gdi::CreateScreenDC();
    Window* window = FindLocal(handle);
    if (!window) return nullptr;
    return gdi::CreateWindowDC(TargetFor(*window, true));
}

// Same as GetDC, but the origin and clip cover the whole window, frame included.
HDC WINAPI GetWindowDC(HWND handle)
{
    if (!handle) return gdi::CreateScreenDC();
    Window* window = FindLocal(handle);
    if (!window) return nullptr;
    return gdi::CreateWindowDC(TargetFor(*window, false));
}

// Memory DCs are refused with 0; any other DC is destroyed and the call returns 1. The window
// argument is not checked.
int WINAPI ReleaseDC(HWND, HDC dc)
{
    gdi::DeviceContext* context = gdi::FindDC(dc);
    if (!context || context->type == gdi::DeviceContext::Type::Memory) return 0;
    gdi::DestroyDC(dc);
    return 1;
}

HWND WINAPI WindowFromDC(HDC dc)
{
    gdi::DeviceContext* context = gdi::FindDC(dc);
    return context && context->window ? context->window->window : nullptr;
}

// The PAINTSTRUCT is zeroed, so rcPaint stays empty when nothing is waiting.
HDC WINAPI BeginPaint(HWND handle, LPPAINTSTRUCT paint)
{
    Window* window = FindLocal(handle);
    if (!window || !paint) return nullptr;
    std::memset(paint, 0, sizeof *paint);
    auto target = TargetFor(*window, true);
    // Drawing reaches only the part waiting to be painted.
    const RECT client = ClientInWindow(*window);
    Region update;
    pixman_region32_copy(&update.r, &window->update);
    Region bounds;
    SetRect(bounds.r, 0, 0, client.right - client.left, client.bottom - client.top);
    pixman_region32_intersect(&update.r, &update.r, &bounds.r);
    if (pixman_region32_not_empty(&update.r)) {
        const pixman_box32_t* box = pixman_region32_extents(&update.r);
        paint->rcPaint = RECT{box->x1, box->y1, box->x2, box->y2};
    }
    // The update area moves from client coordinates into top-level coordinates before it narrows
    // the target's visible region.
    pixman_region32_translate(&update.r, target->originX, target->originY);
    pixman_region32_intersect(&target->visible, &target->visible, &update.r);
    // Update, internal paint and erase state are cleared before WM_ERASEBKGND is sent, so anything
    // invalidated during erasing survives for the next paint.
    pixman_region32_clear(&window->update);
    window->internalPaint = false;
    const bool erase = window->erasePending;
    window->erasePending = false;

    HDC dc = gdi::CreateWindowDC(std::move(target));
    paint->hdc = dc;
    // fErase is TRUE when an erase was pending and the handler returned zero, meaning it did not
    // erase.
    paint->fErase = erase ? (Send(handle, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0) : FALSE;
    return dc;
}

// Only the DC is destroyed; the window argument is ignored.
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* paint)
{
    if (!paint) return FALSE;
    gdi::DestroyDC(paint->hdc);
    return TRUE;
}

// A null handle invalidates every top-level window. An unknown region handle counts as the whole
// client area.
BOOL WINAPI InvalidateRgn(HWND handle, HRGN regionHandle, BOOL erase)
{
    if (!handle) {
        for (HWND top : TopLevelWindows())
            if (Window* w = FindLocal(top)) Invalidate(*w, nullptr, erase != FALSE, false);
        return TRUE;
    }
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    gdi::Region* region = regionHandle ? gdi::FindRegion(regionHandle) : nullptr;
    Invalidate(*window, region ? &region->region : nullptr, erase != FALSE, false);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND handle, const RECT* rect, BOOL erase)
{
    if (!rect) return InvalidateRgn(handle, nullptr, erase);
    Window* window = FindLocal(handle);
    // An unknown non-null handle fails. A null handle invalidates all top-level windows entirely,
    // ignoring the rectangle.
    if (!window) return handle ? FALSE : InvalidateRgn(nullptr, nullptr, erase);
    Region area;
    SetRect(area.r, rect->left, rect->top, rect->right, rect->bottom);
    Invalidate(*window, &area.r, erase != FALSE, false);
    return TRUE;
}

BOOL WINAPI ValidateRgn(HWND handle, HRGN regionHandle)
{
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    gdi::Region* region = regionHandle ? gdi::FindRegion(regionHandle) : nullptr;
    // With no region, everything is validated, including the internal paint and erase flags. With
    // a region, only that area is subtracted and the flags stay.
    if (!region) {
        pixman_region32_clear(&window->update);
        window->internalPaint = false;
        window->erasePending = false;
    } else {
        pixman_region32_subtract(&window->update, &window->update, &region->region);
    }
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND handle, const RECT* rect)
{
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    // A null rectangle validates everything, as ValidateRgn does. A rectangle only subtracts area
    // and leaves the flags.
    if (!rect) return ValidateRgn(handle, nullptr);
    Region area;
    SetRect(area.r, rect->left, rect->top, rect->right, rect->bottom);
    pixman_region32_subtract(&window->update, &window->update, &area.r);
    return TRUE;
}

// Reports the bounding box of the update region in client coordinates. The erase argument is
// ignored.
BOOL WINAPI GetUpdateRect(HWND handle, LPRECT rect, BOOL)
{
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    const bool any = pixman_region32_not_empty(&window->update);
    if (rect) {
        if (any) {
            const pixman_box32_t* box = pixman_region32_extents(&window->update);
            *rect = RECT{box->x1, box->y1, box->x2, box->y2};
        } else {
            *rect = RECT{0, 0, 0, 0};
        }
    }
    return any ? TRUE : FALSE;
}

int WINAPI GetUpdateRgn(HWND handle, HRGN regionHandle, BOOL)
{
    Window* window = FindLocal(handle);
    gdi::Region* region = gdi::FindRegion(regionHandle);
    if (!window || !region) return ERROR;
    pixman_region32_copy(&region->region, &window->update);
    // Returns the kind of the copied region, or ERROR when the window or region handle is unknown.
    return gdi::RegionType(region->region);
}

BOOL WINAPI UpdateWindow(HWND handle)
{
    if (!FindLocal(handle)) return FALSE;
    // The window and then its children, each once, straight to the window procedure.
    std::vector<HWND> toPaint;
    // The windows are collected first, then each is checked again before painting, so a window
    // already validated by an earlier WM_PAINT in the same pass is skipped.
    CollectToPaint(handle, toPaint);
    for (HWND h : toPaint)
        if (Window* w = FindLocal(h); w && NeedsPaint(*w)) Send(h, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND handle, const RECT* rect, HRGN regionHandle, UINT flags)
{
    Window* window = FindLocal(handle);
    if (!window) return FALSE;
    Region area;
    const pixman_region32_t* areaPointer = nullptr;
    // A valid region handle takes precedence over the rectangle. With neither, the whole client
    // area is used.
    if (gdi::Region* region = regionHandle ? gdi::FindRegion(regionHandle) : nullptr) {
        pixman_region32_copy(&area.r, &region->region);
        areaPointer = &area.r;
    } else if (rect) {
        SetRect(area.r, rect->left, rect->top, rect->right, rect->bottom);
        areaPointer = &area.r;
    }
    if (flags & RDW_INVALIDATE) {
        const bool allChildren = (flags & RDW_ALLCHILDREN) != 0;
        // RDW_NOCHILDREN briefly sets WS_CLIPCHILDREN so that Invalidate stops at this window. The
        // saved style is restored right after.
        if (flags & RDW_NOCHILDREN) {
            const DWORD style = window->style;
            window->style |= WS_CLIPCHILDREN;
            Invalidate(*window, areaPointer, (flags & RDW_ERASE) != 0, false);
            window->style = style;
        } else {
            Invalidate(*window, areaPointer, (flags & RDW_ERASE) != 0, allChildren);
        }
    }
    if (flags & RDW_INTERNALPAINT) window->internalPaint = true;
    if (flags & RDW_VALIDATE) {
        if (areaPointer)
            pixman_region32_subtract(&window->update, &window->update, &area.r);
        else
            pixman_region32_clear(&window->update);
        // The pending erase is dropped only when RDW_NOERASE accompanies the validation.
        if (flags & RDW_NOERASE) window->erasePending = false;
    }
    // Both flags run a full UpdateWindow on this window and its children.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateWindow(handle);
    return TRUE;
}
