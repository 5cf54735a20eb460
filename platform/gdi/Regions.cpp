// Regions on pixman's banded 32-bit regions: rectangles, combination, offsets, hit tests, bounding boxes.
#include <algorithm>

#include "gdi/GdiObjects.h"
#include "win32_kernel.h"

using namespace platform::gdi;

namespace {

// Keeps coordinates where pixman's 32-bit boxes and their widths stay exact.
constexpr int kLimit = 1 << 27;
// The bound 1 << 27 is 134217728, so two clamped coordinates differ by at most 2^28, well inside
// 32 bits.
int Limit(int v)
{
    return std::clamp(v, -kLimit, kLimit);
}

// Edges given in either order are put in order, so (30, 0, 10, 5) becomes a 20 x 5 rectangle
// starting at x 10. A zero width or height gives an empty region, as for (10, 5, 10, 20).
void SetRect(pixman_region32_t& region, int left, int top, int right, int bottom)
{
    left = Limit(left), top = Limit(top), right = Limit(right), bottom = Limit(bottom);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    // The Region constructor has already initialised the region, so it is finalised before being
    // initialised again.
    pixman_region32_fini(&region);
    if (left == right || top == bottom)
        pixman_region32_init(&region);
    else
        pixman_region32_init_rect(&region, left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top));
}

} // namespace

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom)
{
    auto region = std::make_unique<Region>();
    SetRect(region->region, left, top, right, bottom);
    return AddObject(std::move(region));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* rect)
{
    // A null rectangle gives a null handle.
    if (!rect) return nullptr;
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL WINAPI SetRectRgn(HRGN handle, int left, int top, int right, int bottom)
{
    Region* region = FindRegion(handle);
    if (!region) return FALSE;
    SetRect(region->region, left, top, right, bottom);
    return TRUE;
}

int WINAPI CombineRgn(HRGN destinationHandle, HRGN aHandle, HRGN bHandle, int mode)
{
    Region* destination = FindRegion(destinationHandle);
    Region* a = FindRegion(aHandle);
    if (!destination || !a) return ERROR;
    // RGN_COPY reads only the first source, so bHandle is not looked at; copying a region onto
    // itself is skipped.
    if (mode == RGN_COPY) {
        if (destination != a) pixman_region32_copy(&destination->region, &a->region);
        return RegionType(destination->region);
    }
    Region* b = FindRegion(bHandle);
    // Every other mode needs a valid second region; an unknown mode then returns ERROR without
    // touching the destination.
    if (!b) return ERROR;
    switch (mode) {
    case RGN_AND:
        pixman_region32_intersect(&destination->region, &a->region, &b->region);
        break;
    case RGN_OR:
        pixman_region32_union(&destination->region, &a->region, &b->region);
        break;
    case RGN_DIFF:
        pixman_region32_subtract(&destination->region, &a->region, &b->region);
        break;
    case RGN_XOR: {
        // (a - b) united with (b - a); the parts are made first because destination may be a or b.
        pixman_region32_t aOnly, bOnly;
        pixman_region32_init(&aOnly);
        pixman_region32_init(&bOnly);
        pixman_region32_subtract(&aOnly, &a->region, &b->region);
        pixman_region32_subtract(&bOnly, &b->region, &a->region);
        pixman_region32_union(&destination->region, &aOnly, &bOnly);
        pixman_region32_fini(&aOnly);
        pixman_region32_fini(&bOnly);
        break;
    }
    default:
        return ERROR;
    }
    return RegionType(destination->region);
}

int WINAPI OffsetRgn(HRGN handle, int dx, int dy)
{
    Region* region = FindRegion(handle);
    if (!region) return ERROR;
    pixman_region32_translate(&region->region, dx, dy);
    return RegionType(region->region);
}

BOOL WINAPI PtInRegion(HRGN handle, int x, int y)
{
    Region* region = FindRegion(handle);
    if (!region) return FALSE;
    return pixman_region32_contains_point(&region->region, x, y, nullptr) ? TRUE : FALSE;
}

BOOL WINAPI RectInRegion(HRGN handle, const RECT* rect)
{
    Region* region = FindRegion(handle);
    if (!region || !rect) return FALSE;
    // The rectangle is put in order as SetRect does; one of zero width or height overlaps nothing
    // and gives FALSE.
    pixman_box32_t box{std::min(rect->left, rect->right), std::min(rect->top, rect->bottom),
                       std::max(rect->left, rect->right), std::max(rect->top, rect->bottom)};
    if (box.x1 == box.x2 || box.y1 == box.y2) return FALSE;
    // Partial overlap counts: any answer other than PIXMAN_REGION_OUT gives TRUE.
    return pixman_region32_contains_rectangle(&region->region, &box) != PIXMAN_REGION_OUT ? TRUE : FALSE;
}

BOOL WINAPI EqualRgn(HRGN aHandle, HRGN bHandle)
{
    Region* a = FindRegion(aHandle);
    Region* b = FindRegion(bHandle);
    if (!a || !b) return ERROR;
    return pixman_region32_equal(&a->region, &b->region) ? TRUE : FALSE;
}

int WINAPI GetRgnBox(HRGN handle, LPRECT rect)
{
    Region* region = FindRegion(handle);
    if (!region || !rect) return ERROR;
    // An empty region reports an all-zero rectangle and NULLREGION rather than pixman's extents.
    if (!pixman_region32_not_empty(&region->region)) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // The extents are the bounding box of all the region's rectangles, with right and bottom
    // exclusive as in RECT.
    const pixman_box32_t* box = pixman_region32_extents(&region->region);
    *rect = RECT{box->x1, box->y1, box->x2, box->y2};
    return RegionType(region->region);
}
