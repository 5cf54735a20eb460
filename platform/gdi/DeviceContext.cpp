// Device contexts: creation, deletion, saved states, colours and modes, clipping, and where drawing lands.
#include "gdi/DeviceContext.h"

#include <cstring>
#include <strings.h>
#include <unordered_map>

#include "win32_kernel.h"

namespace platform::gdi {
namespace {

// Owns every live device context, keyed by its handle's integer value, so erasing an entry
// destroys the context it holds.
struct DcTable {
    std::unordered_map<uintptr_t, std::unique_ptr<DeviceContext>> contexts;
    // Device context handles are 2 modulo 4, object handles 0 modulo 4: the two never meet.
    uintptr_t next = 0x10002;
};

DcTable& Contexts()
{
    // The table is allocated once and never freed, so it stays usable however late in shutdown a
    // context is looked up.
    static DcTable* table = new DcTable;
    return *table;
}

// Takes ownership of the context, replaces its brush, pen and font with the stock defaults and
// hands out the next handle: the first is 0x10002, the next 0x10006, and so on.
HDC AddDC(std::unique_ptr<DeviceContext> dc)
{
    // Every context starts with the default objects selected, as Windows' do.
    dc->state.brush = GetStockObject(WHITE_BRUSH);
    dc->state.pen = GetStockObject(BLACK_PEN);
    dc->state.font = GetStockObject(SYSTEM_FONT);
    // Each of the three objects gains one selection; ReleaseState gives the same three handles to
    // Deselect when the state goes away.
    for (HGDIOBJ h : {dc->state.brush, dc->state.pen, dc->state.font})
        if (Object* o = FindObject(h)) ++o->selections;
    DcTable& table = Contexts();
    const uintptr_t id = table.next;
    table.next += 4;
    // next only grows, so a handle is not handed out twice while the counter does not wrap.
    table.contexts[id] = std::move(dc);
    return reinterpret_cast<HDC>(id);
}

std::shared_ptr<pixman_region32_t> NewRegion()
{
    // The deleter calls pixman_region32_fini, so every region made here must be initialised before
    // its last owner lets go.
    return std::shared_ptr<pixman_region32_t>(new pixman_region32_t, [](pixman_region32_t* r) {
        pixman_region32_fini(r);
        delete r;
    });
}

// The device context's own clip, taken apart from the state that shares it with saved states.
pixman_region32_t& OwnClip(DcState& state)
{
    // A fresh copy is made even when nothing else shares the region, so a change through the
    // returned reference never reaches a state pushed by SaveDC; with no clip yet the copy starts
    // empty.
    auto copy = NewRegion();
    if (state.clip)
        pixman_region32_init(copy.get()), pixman_region32_copy(copy.get(), state.clip.get());
    else
        pixman_region32_init(copy.get());
    state.clip = copy;
    return *copy;
}

// SaveDC calls this before pushing a copy of the state, because the copy holds the same three
// handles and each holder is released on its own.
void SelectState(DcState& state)
{
    for (HGDIOBJ h : {state.brush, state.pen, state.font})
        if (Object* o = FindObject(h)) ++o->selections;
}

// Counterpart of SelectState: one Deselect for each object a state holds.
void ReleaseState(const DcState& state)
{
    for (HGDIOBJ h : {state.brush, state.pen, state.font})
        Deselect(h);
}

// A clip box in logical coordinates, or the whole canvas when there is no clip at all.
int ClipType(DeviceContext& dc)
{
    // Gives the type of the context's own clip only; a context without one reports SIMPLEREGION.
    return dc.state.hasClip ? RegionType(*dc.state.clip) : SIMPLEREGION;
}

} // namespace

// Unknown and already destroyed handles give null, which every caller checks before touching the
// context.
DeviceContext* FindDC(HDC handle)
{
    DcTable& table = Contexts();
    auto it = table.contexts.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.contexts.end() ? nullptr : it->second.get();
}

// Takes ownership of the target; AddDC selects the default objects as for any other context.
HDC CreateWindowDC(std::unique_ptr<WindowTarget> target)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->type = DeviceContext::Type::Window;
    dc->window = std::move(target);
    return AddDC(std::move(dc));
}

HDC CreateScreenDC()
{
    auto dc = std::make_unique<DeviceContext>();
    dc->type = DeviceContext::Type::Screen;
    return AddDC(std::move(dc));
}

// Unknown handles are ignored. The type is not checked here, so window contexts can be given back
// through this path.
void DestroyDC(HDC handle)
{
    DcTable& table = Contexts();
    auto it = table.contexts.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.contexts.end()) return;
    // The context is moved out before its entry is erased, so it stays alive while its objects are
    // released and FindDC no longer finds it.
    std::unique_ptr<DeviceContext> dc = std::move(it->second);
    table.contexts.erase(it);
    ReleaseState(dc->state);
    for (const DcState& saved : dc->saved)
        ReleaseState(saved);
    // Memory contexts hold a selection on their bitmap, taken in CreateCompatibleDC.
    if (dc->bitmap) Deselect(dc->bitmap);
}

DrawTarget::DrawTarget(DeviceContext& dc)
{
    // The clip is initialised first so the destructor's fini is valid after every early return
    // below.
    pixman_region32_init(&mClip);
    switch (dc.type) {
    case DeviceContext::Type::Screen:
        // A screen context keeps no pixels: the canvas stays null, so Empty() is true and nothing
        // is drawn.
        return;
    case DeviceContext::Type::Memory: {
        Bitmap* bitmap = FindBitmap(dc.bitmap);
        if (!bitmap) return;
        mCanvas = bitmap->View();
        // Memory contexts draw at offset zero, clipped to the whole bitmap.
        pixman_region32_init_rect(&mClip, 0, 0, static_cast<unsigned>(mCanvas.width),
                                  static_cast<unsigned>(mCanvas.height));
        break;
    }
    case DeviceContext::Type::Window: {
        WindowTarget& target = *dc.window;
        if (!target.buffer) return;
        mBuffer = target.buffer.get();
        mCanvas = mBuffer->View();
        mDx = target.originX;
        mDy = target.originY;
        // The visible region is already in buffer coordinates; it is cut down to the buffer in
        // case it reaches past it.
        pixman_region32_copy(&mClip, &target.visible);
        pixman_region32_intersect_rect(&mClip, &mClip, 0, 0, static_cast<unsigned>(mCanvas.width),
                                       static_cast<unsigned>(mCanvas.height));
        break;
    }
    }
    if (dc.state.hasClip) {
        pixman_region32_t user;
        pixman_region32_init(&user);
        pixman_region32_copy(&user, dc.state.clip.get());
        // Logical to canvas coordinates: with origin (10, 20), a user clip of (0,0)-(5,5) becomes
        // (10,20)-(15,25) before it is intersected.
        pixman_region32_translate(&user, mDx, mDy);
        pixman_region32_intersect(&mClip, &mClip, &user);
        pixman_region32_fini(&user);
    }
}

bool SourceCanvas(DeviceContext& dc, Canvas& canvas, int& dx, int& dy)
{
    // The offsets are zeroed first so every false return leaves them at zero.
    dx = dy = 0;
    switch (dc.type) {
    case DeviceContext::Type::Screen:
        return false;
    case DeviceContext::Type::Memory: {
        Bitmap* bitmap = FindBitmap(dc.bitmap);
        if (!bitmap) return false;
        canvas = bitmap->View();
        // A bitmap without pixel storage counts as no source.
        return canvas.top != nullptr;
    }
    case DeviceContext::Type::Window:
        if (!dc.window->buffer) return false;
        canvas = dc.window->buffer->View();
        dx = dc.window->originX;
        dy = dc.window->originY;
        return canvas.top != nullptr;
    }
    // Reached only for a type value outside the enumeration.
    return false;
}

} // namespace platform::gdi

using namespace platform::gdi;

namespace {

// The colour setters: store the colour's RGB in one of the DC's colours and give the previous one back.
COLORREF ReplaceColour(HDC handle, COLORREF DcState::*colour, COLORREF value)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return CLR_INVALID;
    const COLORREF previous = dc->state.*colour;
    // Only the low 24 bits are kept: 0x01FF0000 is stored as 0xFF0000. An unknown handle gives
    // CLR_INVALID and changes nothing.
    dc->state.*colour = value & 0xFFFFFF;
    return previous;
}

} // namespace

// The given context is ignored; the new one starts with DefaultBitmap selected and counted, and
// DestroyDC releases that selection.
HDC WINAPI CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<DeviceContext>();
    dc->type = DeviceContext::Type::Memory;
    dc->bitmap = DefaultBitmap();
    if (Object* o = FindObject(dc->bitmap)) ++o->selections;
    return AddDC(std::move(dc));
}

HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR, LPCSTR, const void*)
{
    // Only "DISPLAY", in any case, makes a context; a null driver gives null.
    if (!driver || strcasecmp(driver, "DISPLAY") != 0) return nullptr;
    return CreateScreenDC();
}

BOOL WINAPI DeleteDC(HDC dc)
{
    DeviceContext* context = FindDC(dc);
    // Window device contexts are given back with ReleaseDC or EndPaint.
    if (!context || context->type == DeviceContext::Type::Window) return FALSE;
    DestroyDC(dc);
    return TRUE;
}

int WINAPI SaveDC(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return 0;
    // The counts go up before the push because the saved copy and the live state are released
    // separately. The clip pointer is shared, not copied; OwnClip separates them on the next
    // change.
    SelectState(dc->state);
    dc->saved.push_back(dc->state);
    // The result is the new depth: the first save returns 1.
    return static_cast<int>(dc->saved.size());
}

BOOL WINAPI RestoreDC(HDC handle, int level)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // A negative level counts back from the top: with 3 saved, -1 means 3 and -3 means 1; anything
    // outside 1 to count fails and changes nothing.
    if (level < 0) level = count + 1 + level;
    if (level < 1 || level > count) return FALSE;
    // States saved above the level asked for are released and dropped: with 3 saved and level 2,
    // state 3 goes, state 2 becomes live and 1 stays saved.
    while (static_cast<int>(dc->saved.size()) > level) {
        ReleaseState(dc->saved.back());
        dc->saved.pop_back();
    }
    // Only the live state's selections are released; the restored state keeps the counts SaveDC
    // took for it.
    ReleaseState(dc->state);
    dc->state = dc->saved.back();
    dc->saved.pop_back();
    return TRUE;
}

BOOL WINAPI GdiFlush()
{
    return TRUE;
}

int WINAPI SetBkMode(HDC handle, int mode)
{
    DeviceContext* dc = FindDC(handle);
    // Any mode other than TRANSPARENT or OPAQUE fails with 0 and leaves the mode as it was.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->state.backgroundMode;
    dc->state.backgroundMode = mode;
    return previous;
}

int WINAPI GetBkMode(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->state.backgroundMode : 0;
}

COLORREF WINAPI SetBkColor(HDC handle, COLORREF colour) { return ReplaceColour(handle, &DcState::backgroundColour, colour); }

COLORREF WINAPI GetBkColor(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->state.backgroundColour : CLR_INVALID;
}

COLORREF WINAPI SetTextColor(HDC handle, COLORREF colour) { return ReplaceColour(handle, &DcState::textColour, colour); }

COLORREF WINAPI GetTextColor(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->state.textColour : CLR_INVALID;
}

COLORREF WINAPI SetDCBrushColor(HDC handle, COLORREF colour) { return ReplaceColour(handle, &DcState::dcBrushColour, colour); }

UINT WINAPI SetTextAlign(HDC handle, UINT align)
{
    DeviceContext* dc = FindDC(handle);
    // Any flags are stored unchecked.
    if (!dc) return GDI_ERROR;
    const UINT previous = dc->state.textAlign;
    dc->state.textAlign = align;
    return previous;
}

UINT WINAPI GetTextAlign(HDC handle)
{
    DeviceContext* dc = FindDC(handle);
    return dc ? dc->state.textAlign : GDI_ERROR;
}

BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return FALSE;
    // The previous position is written only when a place for it is given.
    if (previous) *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

int WINAPI SetStretchBltMode(HDC handle, int mode)
{
    DeviceContext* dc = FindDC(handle);
    // The mode must lie between BLACKONWHITE and HALFTONE inclusive.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    const int previous = dc->state.stretchMode;
    dc->state.stretchMode = mode;
    return previous;
}

int WINAPI SelectClipRgn(HDC handle, HRGN regionHandle)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return ERROR;
    // A null region removes the clip entirely and always reports SIMPLEREGION.
    if (!regionHandle) {
        dc->state.hasClip = false;
        dc->state.clip.reset();
        return SIMPLEREGION;
    }
    Region* region = FindRegion(regionHandle);
    if (!region) return ERROR;
    pixman_region32_t& clip = OwnClip(dc->state);
    // The region is copied, so later changes to it do not reach this context.
    pixman_region32_copy(&clip, &region->region);
    dc->state.hasClip = true;
    return RegionType(clip);
}

int WINAPI IntersectClipRect(HDC handle, int left, int top, int right, int bottom)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return ERROR;
    // An inverted rectangle collapses to zero size at (left, top), so the clip becomes empty:
    // (10,10,5,20) becomes (10,10,10,10).
    if (right < left || bottom < top) right = left, bottom = top;
    if (!dc->state.hasClip) {
        pixman_region32_t& clip = OwnClip(dc->state);
        // OwnClip returned an initialised empty region; it is finished before being set up again
        // as the rectangle so nothing leaks.
        pixman_region32_fini(&clip);
        pixman_region32_init_rect(&clip, left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top));
        dc->state.hasClip = true;
        return RegionType(clip);
    }
    pixman_region32_t& clip = OwnClip(dc->state);
    pixman_region32_intersect_rect(&clip, &clip, left, top, static_cast<unsigned>(right - left),
                                   static_cast<unsigned>(bottom - top));
    return RegionType(clip);
}

int WINAPI ExcludeClipRect(HDC handle, int left, int top, int right, int bottom)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return ERROR;
    // An empty or inverted rectangle changes nothing and reports the current clip type.
    if (right <= left || bottom <= top) return ClipType(*dc);
    if (!dc->state.hasClip) {
        // Without a clip of its own the context may draw everywhere: start from a very large rectangle.
        pixman_region32_t& clip = OwnClip(dc->state);
        pixman_region32_fini(&clip);
        // The rectangle runs from -134217728 to 134217728 on each axis, far beyond any canvas, so
        // the hole can be cut from it.
        pixman_region32_init_rect(&clip, -(1 << 27), -(1 << 27), 1u << 28, 1u << 28);
        dc->state.hasClip = true;
    }
    pixman_region32_t& clip = OwnClip(dc->state);
    pixman_region32_t hole;
    pixman_region32_init_rect(&hole, left, top, static_cast<unsigned>(right - left),
                              static_cast<unsigned>(bottom - top));
    pixman_region32_subtract(&clip, &clip, &hole);
    pixman_region32_fini(&hole);
    return RegionType(clip);
}

int WINAPI GetClipBox(HDC handle, LPRECT rect)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc || !rect) return ERROR;
    // The box comes from the target's clip, so it is also limited by the canvas and the window's
    // visible region; a screen context has an empty clip and gives NULLREGION.
    DrawTarget target(*dc);
    const pixman_box32_t* box = pixman_region32_extents(const_cast<pixman_region32_t*>(&target.clip()));
    if (!pixman_region32_not_empty(const_cast<pixman_region32_t*>(&target.clip()))) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    *rect = RECT{box->x1 - target.dx(), box->y1 - target.dy(), box->x2 - target.dx(), box->y2 - target.dy()};
    return RegionType(target.clip());
}
