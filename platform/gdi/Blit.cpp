// Pixel copies and fills: BitBlt with the raster operations the program uses, StretchBlt, the colour-keyed
// TransparentBlt, PatBlt, FillRect and single pixels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/DeviceContext.h"
#include "gdi/GdiObjects.h"
#include "gdi/SystemColours.h"
#include "win32_kernel.h"

namespace platform::gdi {
namespace {

// The colour a brush paints with in a device context, as a pixel; false for a hollow brush or no brush.
bool BrushPixel(const DeviceContext& dc, HBRUSH handle, uint32_t& pixel)
{
    COLORREF colour = 0;
    // System colour brushes are recognised first; otherwise the handle must name a live brush that
    // is not hollow.
    if (SystemColourOfBrush(handle, colour)) {
        pixel = PixelFromColour(colour);
        return true;
    }
    Brush* brush = FindBrush(handle);
    if (!brush || brush->hollow) return false;
    // A DC brush paints with the device context's current DC brush colour, not a colour stored in
    // the brush.
    pixel = PixelFromColour(brush->dcColour ? dc.state.dcBrushColour : brush->colour);
    return true;
}

void FillCanvasRect(DrawTarget& target, int x0, int y0, int x1, int y1, uint32_t pixel)
{
    // Each piece ForEachRect hands over is filled row by row over half-open bounds, columns a to c
    // and rows b to d; the target is marked drawn once afterwards.
    target.ForEachRect(x0, y0, x1, y1, [&](int a, int b, int c, int d) {
        for (int y = b; y < d; ++y)
            std::fill(target.canvas().Row(y) + a, target.canvas().Row(y) + c, pixel);
    });
    target.MarkDrawn();
}

enum class Op { Copy, Or, And, Xor, NotCopy, Black, White, Pattern, Invert };

// Maps the supported raster operations. Any other value is refused, and BitBlt then returns FALSE.
bool OpOf(DWORD rop, Op& op)
{
    switch (rop) {
    case SRCCOPY:
        op = Op::Copy;
        return true;
    case SRCPAINT:
        op = Op::Or;
        return true;
    case SRCAND:
        op = Op::And;
        return true;
    case SRCINVERT:
        op = Op::Xor;
        return true;
    case NOTSRCCOPY:
        op = Op::NotCopy;
        return true;
    case BLACKNESS:
        op = Op::Black;
        return true;
    case WHITENESS:
        op = Op::White;
        return true;
    case PATCOPY:
        op = Op::Pattern;
        return true;
    case DSTINVERT:
        op = Op::Invert;
        return true;
    default:
        return false;
    }
}

bool NeedsSource(Op op)
{
    // Black, White, Pattern and Invert read no source, so BitBlt handles them without a source
    // device context.
    return op == Op::Copy || op == Op::Or || op == Op::And || op == Op::Xor || op == Op::NotCopy;
}

void ApplyRow(Op op, uint32_t* out, const uint32_t* in, int count, uint32_t pattern)
{
    switch (op) {
    case Op::Copy:
        std::memcpy(out, in, static_cast<size_t>(count) * 4);
        break;
    case Op::Or:
        for (int i = 0; i < count; ++i)
            out[i] |= in[i];
        break;
    case Op::And:
        for (int i = 0; i < count; ++i)
            out[i] &= in[i];
        break;
    case Op::Xor:
        for (int i = 0; i < count; ++i)
            out[i] ^= in[i];
        break;
    case Op::NotCopy:
        for (int i = 0; i < count; ++i)
            out[i] = ~in[i] & 0xFFFFFF;
        break;
    case Op::Black:
        std::fill(out, out + count, 0u);
        break;
    case Op::White:
        std::fill(out, out + count, 0xFFFFFFu);
        break;
    case Op::Pattern:
        std::fill(out, out + count, pattern);
        break;
    case Op::Invert:
        for (int i = 0; i < count; ++i)
            out[i] = ~out[i] & 0xFFFFFF;
        break;
    }
}

// A source rectangle in canvas coordinates, read before anything is written when source and destination
// share memory.
struct SourceRows {
    Canvas canvas;
    std::vector<uint32_t> copy;
    int x0 = 0;
    int y0 = 0;

    const uint32_t* At(int x, int y) const
    {
        // Without a copy, the source canvas is read in place. With a copy, x and y are still
        // source canvas coordinates shifted by the copy's origin, and canvas.width holds the
        // copy's width as its row stride.
        if (copy.empty()) return canvas.Row(y) + x;
        const int width = canvas.width;
        return copy.data() + static_cast<size_t>(y - y0) * static_cast<size_t>(width) + (x - x0);
    }
};

// Maps one destination coordinate of a stretch to its source coordinate: nearest pixel, counted from the
// side where each rectangle starts (a negative size starts from the far side, which mirrors).
struct Axis {
    int destStart; // first destination pixel (canvas coordinates)
    int destCount;
    int srcStart; // source pixel that the first destination pixel samples from the rectangle's own start
    int srcCount;
    bool mirrored;

    int Source(int dest) const
    {
        int i = dest - destStart;
        if (mirrored) i = destCount - 1 - i;
        // The product is formed in 64 bits so that it cannot overflow. With 4 destination and 2
        // source pixels, i = 0 to 3 samples 0, 0, 1, 1 from the start, or 1, 1, 0, 0 when
        // mirrored.
        return srcStart + static_cast<int>((static_cast<int64_t>(i) * srcCount) / destCount);
    }
};

// Normalises a possibly negative extent: returns the first pixel and the count; flips reports the sign.
void Normalise(int start, int size, int& first, int& count, bool& flipped)
{
    // A negative size starts at the far side: start 10 with size -4 gives first 6, count 4,
    // flipped.
    flipped = size < 0;
    first = size < 0 ? start + size : start;
    count = size < 0 ? -size : size;
}

bool StretchCopy(HDC destinationHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX,
                 int sourceY, int sourceWidth, int sourceHeight, bool keyed, uint32_t keyPixel)
{
    DeviceContext* destination = FindDC(destinationHandle);
    DeviceContext* source = FindDC(sourceHandle);
    if (!destination || !source) return FALSE;
    // A zero size on either side draws nothing but succeeds, as does a source without pixels or a
    // destination with nothing to draw on.
    if (width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return TRUE;

    Canvas sourceCanvas;
    int sdx = 0, sdy = 0;
    if (!SourceCanvas(*source, sourceCanvas, sdx, sdy)) return TRUE;
    DrawTarget target(*destination);
    if (target.Empty()) return TRUE;

    int dx0, dw, dy0, dh, sx0, sw, sy0, sh;
    bool dfx, dfy, sfx, sfy;
    Normalise(x + target.dx(), width, dx0, dw, dfx);
    Normalise(y + target.dy(), height, dy0, dh, dfy);
    Normalise(sourceX + sdx, sourceWidth, sx0, sw, sfx);
    Normalise(sourceY + sdy, sourceHeight, sy0, sh, sfy);
    // Exactly one negative size on an axis mirrors that axis; two negative sizes cancel out.
    const Axis ax{dx0, dw, sx0, sw, dfx != sfx};
    const Axis ay{dy0, dh, sy0, sh, dfy != sfy};

    // Read the whole source rectangle first when both sides share memory.
    std::vector<uint32_t> copy;
    // Equal top pointers mean both canvases lie on the same memory, so the destination rows could
    // overwrite source pixels still to be read.
    const bool shared = sourceCanvas.top == target.canvas().top;
    if (shared) {
        copy.resize(static_cast<size_t>(sw) * static_cast<size_t>(sh));
        for (int row = 0; row < sh; ++row)
            for (int col = 0; col < sw; ++col) {
                const int px = sx0 + col, py = sy0 + row;
                copy[static_cast<size_t>(row) * sw + col] =
                    sourceCanvas.Contains(px, py) ? sourceCanvas.Row(py)[px] : keyPixel ^ 1u;
            }
    }
    target.ForEachRect(dx0, dy0, dx0 + dw, dy0 + dh, [&](int a, int b, int c, int d) {
        for (int py = b; py < d; ++py) {
            const int syy = ay.Source(py);
            // Destination pixels whose source falls outside the source canvas are left as they
            // are.
            if (syy < 0 || syy >= sourceCanvas.height) continue;
            uint32_t* out = target.canvas().Row(py);
            for (int px = a; px < c; ++px) {
                const int sxx = ax.Source(px);
                if (sxx < 0 || sxx >= sourceCanvas.width) continue;
                const uint32_t pixel = shared ? copy[static_cast<size_t>(syy - sy0) * sw + (sxx - sx0)]
                                              : sourceCanvas.Row(syy)[sxx];
                // Only the low 24 bits of a source pixel are compared with the key, and pixels
                // that match are not written.
                if (keyed && (pixel & 0xFFFFFF) == keyPixel) continue;
                out[px] = pixel;
            }
        }
    });
    target.MarkDrawn();
    return TRUE;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

BOOL WINAPI BitBlt(HDC destinationHandle, int x, int y, int width, int height, HDC sourceHandle, int sourceX,
                   int sourceY, DWORD rop)
{
    Op op;
    DeviceContext* destination = FindDC(destinationHandle);
    if (!destination || !OpOf(rop, op)) return FALSE;
    // A negative size moves both rectangles' starts back and is made positive, without mirroring:
    // x 50 with width -10 becomes x 40 with width 10, and sourceX moves back by 10 as well.
    if (width < 0) x += width, sourceX += width, width = -width;
    if (height < 0) y += height, sourceY += height, height = -height;

    DrawTarget target(*destination);
    uint32_t pattern = 0;
    // A pattern copy with a hollow or unknown brush succeeds without drawing.
    if (op == Op::Pattern && !BrushPixel(*destination, destination->state.brush, pattern)) return TRUE;
    if (!NeedsSource(op)) {
        if (target.Empty()) return TRUE;
        const int x0 = x + target.dx(), y0 = y + target.dy();
        target.ForEachRect(x0, y0, x0 + width, y0 + height, [&](int a, int b, int c, int d) {
            for (int py = b; py < d; ++py)
                ApplyRow(op, target.canvas().Row(py) + a, nullptr, c - a, pattern);
        });
        target.MarkDrawn();
        return TRUE;
    }

    DeviceContext* source = FindDC(sourceHandle);
    if (!source) return FALSE;
    SourceRows rows;
    int sdx = 0, sdy = 0;
    if (!SourceCanvas(*source, rows.canvas, sdx, sdy) || target.Empty()) return TRUE;

    // Destination rectangle in canvas coordinates, cut to where the source has pixels.
    int x0 = x + target.dx(), y0 = y + target.dy();
    // The offsets map destination canvas coordinates to source canvas coordinates, and the cuts
    // below keep the source inside its canvas. With offsetX -5, x0 is raised from 0 to 5, whose
    // source x is 0.
    const int offsetX = (sourceX + sdx) - x0, offsetY = (sourceY + sdy) - y0;
    int x1 = x0 + width, y1 = y0 + height;
    x0 = std::max(x0, -offsetX);
    y0 = std::max(y0, -offsetY);
    x1 = std::min(x1, rows.canvas.width - offsetX);
    y1 = std::min(y1, rows.canvas.height - offsetY);
    if (x0 >= x1 || y0 >= y1) return TRUE;

    if (rows.canvas.top == target.canvas().top) {
        // Source and destination share memory: read the source rectangle before writing.
        rows.x0 = x0 + offsetX;
        rows.y0 = y0 + offsetY;
        const int w = x1 - x0, h = y1 - y0;
        rows.copy.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
        for (int r = 0; r < h; ++r)
            std::memcpy(rows.copy.data() + static_cast<size_t>(r) * w, rows.canvas.Row(rows.y0 + r) + rows.x0,
                        static_cast<size_t>(w) * 4);
        // Only the rectangle just copied is read afterwards, so At uses w as the stride of the
        // copy's rows.
        rows.canvas.width = w;
    }
    target.ForEachRect(x0, y0, x1, y1, [&](int a, int b, int c, int d) {
        for (int py = b; py < d; ++py)
            ApplyRow(op, target.canvas().Row(py) + a, rows.At(a + offsetX, py + offsetY), c - a, 0);
    });
    target.MarkDrawn();
    return TRUE;
}

BOOL WINAPI StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                       int sourceY, int sourceWidth, int sourceHeight, DWORD rop)
{
    if (rop != SRCCOPY) {
        // Only plain copies scale; other operations are done unscaled when the sizes agree.
        if (width == sourceWidth && height == sourceHeight)
            return BitBlt(destination, x, y, width, height, source, sourceX, sourceY, rop);
        // Operations other than SRCCOPY fail when the sizes differ.
        return FALSE;
    }
    return StretchCopy(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                       false, 0);
}

BOOL WINAPI TransparentBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                           int sourceY, int sourceWidth, int sourceHeight, UINT transparent)
{
    // Negative sizes are refused, so a transparent copy never mirrors.
    if (width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The key is the low 24 bits of the colour turned into a pixel; source pixels that match it
    // are not drawn.
    return StretchCopy(destination, x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight,
                       true, PixelFromColour(transparent & 0xFFFFFF));
}

BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop)
{
    if (rop != PATCOPY && rop != BLACKNESS && rop != WHITENESS && rop != DSTINVERT) return FALSE;
    // No source handle is passed: each accepted operation reads only the destination or the brush.
    return BitBlt(dc, x, y, width, height, nullptr, 0, 0, rop);
}

int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc || !rect) return 0;
    uint32_t pixel = 0;
    // A hollow or unknown brush draws nothing. The result is still 1 for a non-null brush and 0
    // for a null one.
    if (!BrushPixel(*dc, brush, pixel)) return brush ? 1 : 0;
    DrawTarget target(*dc);
    if (target.Empty()) return 1;
    // The rectangle's corners are logical coordinates, moved into canvas coordinates by the
    // target's offsets.
    FillCanvasRect(target, rect->left + target.dx(), rect->top + target.dy(), rect->right + target.dx(),
                   rect->bottom + target.dy(), pixel);
    return 1;
}

int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brush)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc || !rect) return 0;
    uint32_t pixel = 0;
    if (!BrushPixel(*dc, brush, pixel)) return brush ? 1 : 0;
    // A rectangle with no width or no height draws nothing.
    if (rect->right <= rect->left || rect->bottom <= rect->top) return 1;
    DrawTarget target(*dc);
    if (target.Empty()) return 1;
    const int l = rect->left + target.dx(), t = rect->top + target.dy();
    const int r = rect->right + target.dx(), b = rect->bottom + target.dy();
    // The border is one pixel wide and drawn as four strips: top, bottom, left and right. For
    // (0,0)-(3,2) the top row is y 0, the bottom row y 1, and the sides are x 0 and x 2.
    FillCanvasRect(target, l, t, r, t + 1, pixel);
    FillCanvasRect(target, l, b - 1, r, b, pixel);
    FillCanvasRect(target, l, t, l + 1, b, pixel);
    FillCanvasRect(target, r - 1, t, r, b, pixel);
    return 1;
}

BOOL WINAPI FillRgn(HDC handle, HRGN regionHandle, HBRUSH brush)
{
    DeviceContext* dc = FindDC(handle);
    Region* region = FindRegion(regionHandle);
    if (!dc || !region) return FALSE;
    uint32_t pixel = 0;
    if (!BrushPixel(*dc, brush, pixel)) return TRUE;
    DrawTarget target(*dc);
    if (target.Empty()) return TRUE;
    int count = 0;
    // Each box of the pixman region is filled on its own, offset the same way as FillRect's
    // rectangle.
    const pixman_box32_t* boxes = pixman_region32_rectangles(&region->region, &count);
    for (int i = 0; i < count; ++i)
        FillCanvasRect(target, boxes[i].x1 + target.dx(), boxes[i].y1 + target.dy(),
                       boxes[i].x2 + target.dx(), boxes[i].y2 + target.dy(), pixel);
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC handle, int x, int y)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return CLR_INVALID;
    // Memory device contexts without a clip are the common case (pictures read pixel by pixel): no region.
    if (dc->type == DeviceContext::Type::Memory && !dc->state.hasClip) {
        Bitmap* bitmap = FindBitmap(dc->bitmap);
        if (!bitmap) return CLR_INVALID;
        const Canvas canvas = bitmap->View();
        // In this path x and y index the bitmap directly with no offset. A point outside the
        // bitmap gives CLR_INVALID.
        if (!canvas.Contains(x, y)) return CLR_INVALID;
        return ColourFromPixel(canvas.Row(y)[x]);
    }
    DrawTarget target(*dc);
    const int cx = x + target.dx(), cy = y + target.dy();
    // Otherwise the point is moved by the target's offsets and must lie inside the target's
    // drawable area.
    if (target.Empty() || !target.Inside(cx, cy)) return CLR_INVALID;
    return ColourFromPixel(target.canvas().Row(cy)[cx]);
}

COLORREF WINAPI SetPixel(HDC handle, int x, int y, COLORREF colour)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return CLR_INVALID;
    // The top byte is dropped, and the masked colour is what a successful call returns.
    colour &= 0xFFFFFF;
    if (dc->type == DeviceContext::Type::Memory && !dc->state.hasClip) {
        Bitmap* bitmap = FindBitmap(dc->bitmap);
        if (!bitmap) return CLR_INVALID;
        const Canvas canvas = bitmap->View();
        if (!canvas.Contains(x, y)) return CLR_INVALID;
        // Written straight into the bitmap; only the general path below marks the target drawn.
        canvas.Row(y)[x] = PixelFromColour(colour);
        return colour;
    }
    DrawTarget target(*dc);
    const int cx = x + target.dx(), cy = y + target.dy();
    if (target.Empty() || !target.Inside(cx, cy)) return CLR_INVALID;
    target.canvas().Row(cy)[cx] = PixelFromColour(colour);
    target.MarkDrawn();
    return colour;
}

BOOL WINAPI SetPixelV(HDC dc, int x, int y, COLORREF colour)
{
    // Because SetPixel masks the colour, even white (0xFFFFFF) differs from CLR_INVALID, so this
    // returns FALSE only when SetPixel fails.
    return SetPixel(dc, x, y, colour) != CLR_INVALID;
}
