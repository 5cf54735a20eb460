#pragma once
// GDI objects (bitmaps, brushes, pens, fonts, regions) and their handles. A handle is a number that names an
// entry of one table, never a pointer, so that a stale or foreign handle is refused instead of followed.
// GDI is used from the one user-interface thread only.
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "gdi/Canvas.h"
#include "win32_gdi.h"

namespace platform::gdi {

class FontFace;
struct DeviceContext;

enum class Kind : uint8_t { Bitmap, Brush, Pen, Font, Region };

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const Kind kind;
    bool stock = false;
    // DeleteObject on an object that a device context still holds: it goes when it is deselected.
    bool deletePending = false;
    int selections = 0;
};

struct Bitmap final : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    std::vector<uint32_t> storage; // rows in memory order (bottom row first when bottomUp)
    int width = 0;
    int height = 0;
    bool dib = false;      // made by CreateDIBSection (or LoadImageA): its memory is the caller's too
    bool bottomUp = false; // memory holds the bottom row first
    DeviceContext* selectedInto = nullptr;

    Canvas View()
    {
        if (storage.empty()) return Canvas{};
        if (bottomUp)
            return Canvas{storage.data() + static_cast<ptrdiff_t>(height - 1) * width,
                          -static_cast<ptrdiff_t>(width), width, height};
        return Canvas{storage.data(), width, width, height};
    }
};

struct Brush final : Object {
    Brush() : Object(Kind::Brush) {}
    COLORREF colour = 0;
    bool hollow = false;
    // DC_BRUSH: takes the colour of the device context it is used with.
    bool dcColour = false;
};

struct Pen final : Object {
    Pen() : Object(Kind::Pen) {}
    COLORREF colour = 0;
    bool null = false;
};

struct Font final : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA logFont{};
    std::shared_ptr<FontFace> face;
};

struct Region final : Object {
    Region() : Object(Kind::Region) { pixman_region32_init(&region); }
    ~Region() override { pixman_region32_fini(&region); }
    pixman_region32_t region;
};

// Enters an object into the table and gives its handle.
HGDIOBJ AddObject(std::unique_ptr<Object> object);
// The object of a handle, or null for a handle that names none (deleted, never made, or a system colour).
Object* FindObject(HGDIOBJ handle);
Bitmap* FindBitmap(HGDIOBJ handle);
Brush* FindBrush(HGDIOBJ handle);
Font* FindFont(HGDIOBJ handle);
Region* FindRegion(HGDIOBJ handle);
HGDIOBJ HandleOf(const Object* object);
// Removes an object from the table now.
void DestroyObject(HGDIOBJ handle);
// A device context lets go of an object it had selected: a deletion that waited for it happens now.
void Deselect(HGDIOBJ handle);

// A new bitmap of 32-bit pixels, all 0; null (ERROR_INVALID_PARAMETER) for a size that is not positive or is
// larger than 16384 on a side.
HBITMAP NewBitmap(int width, int height, bool dib, bool bottomUp);

// The 1 x 1 bitmap every new memory device context starts with.
HBITMAP DefaultBitmap();

// Region type of a pixman region, as CombineRgn and friends return it.
int RegionType(const pixman_region32_t& region);

} // namespace platform::gdi
