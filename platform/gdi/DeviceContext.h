#pragma once
// Device contexts: where drawing goes (a memory bitmap, a window's part of its top-level surface, or the
// screen, which keeps nothing) and the drawing state (objects, colours, modes, alignment, clip).
#include <pixman.h>

#include <memory>
#include <vector>

#include "gdi/Canvas.h"
#include "gdi/GdiObjects.h"
#include "win32_gdi.h"

namespace platform::gdi {

// A window's drawing area, made by the window manager when it hands out a device context: the top-level
// window's surface, the window's client origin in it, and the part of the surface the window may draw on
// (its visible region, already clipped by parents, siblings, children and window regions).
struct WindowTarget {
    WindowTarget() { pixman_region32_init(&visible); }
    ~WindowTarget() { pixman_region32_fini(&visible); }
    WindowTarget(const WindowTarget&) = delete;
    WindowTarget& operator=(const WindowTarget&) = delete;

    std::shared_ptr<PixelBuffer> buffer;
    int originX = 0;
    int originY = 0;
    pixman_region32_t visible; // buffer coordinates
    HWND window = nullptr;
};

struct DcState {
    HGDIOBJ brush = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ font = nullptr;
    COLORREF textColour = 0;
    COLORREF backgroundColour = 0xFFFFFF;
    COLORREF dcBrushColour = 0xFFFFFF;
    int backgroundMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = BLACKONWHITE;
    POINT position{0, 0};
    bool hasClip = false;
    std::shared_ptr<pixman_region32_t> clip; // logical coordinates, when hasClip
};

struct DeviceContext {
    enum class Type : uint8_t { Memory, Window, Screen };
    Type type = Type::Memory;
    HBITMAP bitmap = nullptr; // memory device contexts
    std::unique_ptr<WindowTarget> window;
    DcState state;
    std::vector<DcState> saved;
};

DeviceContext* FindDC(HDC dc);
// Used by the window manager for GetDC and BeginPaint; ReleaseDC and EndPaint go through DestroyDC.
HDC CreateWindowDC(std::unique_ptr<WindowTarget> target);
HDC CreateScreenDC();
void DestroyDC(HDC dc);

// Where one drawing call lands: the canvas, the offset from logical to canvas coordinates, and the clip in
// canvas coordinates (never beyond the canvas).
class DrawTarget {
  public:
    explicit DrawTarget(DeviceContext& dc);
    ~DrawTarget() { pixman_region32_fini(&mClip); }
    DrawTarget(const DrawTarget&) = delete;
    DrawTarget& operator=(const DrawTarget&) = delete;

    bool Empty() const { return mCanvas.top == nullptr || !pixman_region32_not_empty(&mClip); }
    const Canvas& canvas() const { return mCanvas; }
    int dx() const { return mDx; }
    int dy() const { return mDy; }
    const pixman_region32_t& clip() const { return mClip; }
    bool Inside(int canvasX, int canvasY) const
    {
        return pixman_region32_contains_point(&mClip, canvasX, canvasY, nullptr) != 0;
    }
    // Calls f(x0, y0, x1, y1) for each clip rectangle inside the canvas rectangle given (exclusive ends).
    template <class F> void ForEachRect(int x0, int y0, int x1, int y1, F f) const
    {
        if (x0 >= x1 || y0 >= y1) return;
        pixman_region32_t part;
        pixman_region32_init_rect(&part, x0, y0, static_cast<unsigned>(x1 - x0),
                                  static_cast<unsigned>(y1 - y0));
        pixman_region32_intersect(&part, &part, &mClip);
        int count = 0;
        const pixman_box32_t* boxes = pixman_region32_rectangles(&part, &count);
        for (int i = 0; i < count; ++i)
            f(boxes[i].x1, boxes[i].y1, boxes[i].x2, boxes[i].y2);
        pixman_region32_fini(&part);
    }
    void MarkDrawn()
    {
        if (mBuffer) mBuffer->dirty = true;
    }

  private:
    Canvas mCanvas;
    int mDx = 0;
    int mDy = 0;
    pixman_region32_t mClip;
    PixelBuffer* mBuffer = nullptr;
};

// The canvas a device context reads from (for BitBlt sources and GetPixel): the same as it draws on, but
// without the clip. Offsets map logical to canvas coordinates.
bool SourceCanvas(DeviceContext& dc, Canvas& canvas, int& dx, int& dy);

} // namespace platform::gdi
