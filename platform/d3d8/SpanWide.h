#pragma once
// Runs of a one-texture triangle eight pixels at a time on processors with AVX2, sixteen with AVX-512 (bilinear
// runs, and depth-only runs that test the texture's alpha), all the runs of a span in one call: texels are read, filtered,
// modulated, tested and written in vector registers. They compute exactly what LeanRun computes pixel by pixel
// (the same fixed-point steps, the same 8-bit arithmetic), so a frame is the same whichever loop draws it.
// Private to the rasterizer.
#include <cstddef>
#include <cstdint>

#include "d3d8/Raster.h"
#include "d3d8/RasterThreads.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QV_WIDE_SPANS_BUILT 1
#endif

namespace platform::d3d {

enum WideFlag : unsigned {
    kWideDepth = 1,     // depth tested and written, within 0 to 1 over the span
    kWideAlphaTest = 2, // the alpha test decides which pixels are kept
    kWideWrite = 4,     // the colour is written to an X8R8G8B8 target, else the colour buffer is left alone
    kWideModulate = 8,  // the texel is multiplied by `diffuse`, else it is used as it is (white diffuse)
};

// One run of a span: its level, addressing, and first coordinates and steps.
struct WideRun {
    const uint32_t* texels; // the level
    const uint8_t* alphas;  // its alpha plane (depth-only runs)
    int32_t width;
    bool inside; // every texel the run reads lies inside the level
    // Texel addressing per axis, as texel = min(max(t & wrap, 0), last): wrap is -1 for clamping (and for runs
    // that stay inside the level), size - 1 for wrapping a power-of-two size; last is size - 1.
    int32_t wrapU, wrapV, lastU, lastV;
    int64_t u, v, du, dv; // 32.32 texel coordinates and steps
    int64_t z;            // 32.32 depth from 0 to 65535 at the run's first pixel
    int xs, count;        // the run's first pixel and its length
};

// What the runs of a span share.
struct WideSpanArgs {
    int64_t dz; // the depth's step
    // What the texel is multiplied by: the diffuse colour, with alpha 255 when the texture's alpha is kept.
    uint32_t diffuse;
    uint32_t depthMask;           // the depth comparison as CompareMask gives it
    uint32_t alphaMask, alphaRef; // the alpha test likewise
    uint32_t* colourRow;
    uint16_t* depthRow;
};

// A small convex polygon of one colour, depth tested and written and its colour written (lit text): the kernel
// finds each row's covered pixels from the edge functions directly, for all the polygon's columns at once, and
// fills them as FlatSpans fills the spans the edge walk would give.
constexpr int kWidePolygonColumns = 16;
struct WidePolygon {
    // Edge k at column colFirst + i of row r (from rowFirst): e + a i + b (r - rowFirst), in 32 bits; the pixel
    // is covered where every edge is at least its bias.
    struct Edge {
        int32_t e, a, b, bias;
    };
    Edge edges[4];
    int edgeCount;
    int colFirst, colLast; // at most kWidePolygonColumns columns
    int rowFirst, rowLast;
    Band band;
    // The depth plane (Plane: c + dx x + dy y) and its step per pixel, as the span loops take them.
    double zc, zdx, zdy;
    int64_t zStep;
    uint32_t depthMask;
    uint32_t stored; // the colour as the target holds it
    bool write;      // false: the alpha test rejects the colour, and only the pixels are counted
    uint32_t* colours;
    uint16_t* depths;
    size_t width;
};

// Whether this processor has the instructions, and the wide runs are not switched off (the test-control API
// compares frames with and without them).
bool WideSpansAvailable();
// Whether this processor has AVX-512 (F, VL, BW and DQ) as well: the runs then use it, unless the test-control API
// asks for the AVX2 kernels (they must give the same pixels).
bool WideAvx512Present();

// Fills the pixels of `count` runs of one span, eight pixels at a time.
void WideSpan(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count);

// A row of `count` texels drawn at its own size onto an X8R8G8B8 target: each pixel takes its texel, made
// opaque, where the alpha test passes. What LeanRun does with such rows pixel by pixel.
void WideOwnSizeRow(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask,
                    uint32_t alphaRef);

// Depth-only runs that test the texture's alpha: point sampled, inside a level narrower than 32768 texels, with
// depth plainly tested and written; the alpha is the texture's.
void WideDepthOnlySpan(const WideSpanArgs& span, const WideRun* runs, int count);

// The edges, columns and rows of a convex polygon of `corners` (3 or 4) corners, clockwise, in grid positions
// (for three, X[3] and Y[3] are not looked at), for the wide kernel: the edges relative to the pixel centre of
// column colFirst and row rowFirst, as Fill defines them. False, having set nothing, where the values over the
// columns and rows may not fit in 32 bits. (Where the wide runs are available.)
bool WideSetUpPolygon(const int32_t X[4], const int32_t Y[4], int corners, int colFirst, int colLast, int rowFirst,
                      int rowLast, WidePolygon& polygon);
// What WideSetUpQuad made of a quadrilateral.
enum class WideQuad {
    NotConvex,    // not strictly convex, or its two triangles turn different ways
    Culled,       // facing away under the cull mode
    Empty,        // it covers no pixel centre inside the clip rectangle
    TooWide,      // its columns or edge values are too many for the kernel
    OutsideBand,  // it covers no row of the band
    FromFirstRow, // set up, from its first row
    FromLaterRow, // set up, from the band's first row after its first
};
// WideSetUpPolygon for a quadrilateral from its corners in turn, all of them drawable: first whether every
// corner turns alike (the turns of TrianglePair) and the way it faces, then, going round it clockwise, the
// columns and rows its corners may cover inside the target's clip rectangle (as Covering has them), from the
// band's first row among them.
WideQuad WideSetUpQuad(const ScreenVertex* const outline[4], DWORD cullMode, const RenderTarget& rt,
                       const Band& band, WidePolygon& polygon);
// The fill for this processor as the controls stand now, where the wide runs are available (else null).
PolygonFill WidePolygonFiller();

#if defined(QV_WIDE_SPANS_BUILT)
uint64_t WidePolygonFillAvx2(const WidePolygon& polygon);
uint64_t WidePolygonFillAvx512(const WidePolygon& polygon);
// The kernels behind WideSpan and WideDepthOnlySpan, once per instruction set.
void WideSpanAvx2(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count);
void WideDepthOnlySpanAvx2(const WideSpanArgs& span, const WideRun* runs, int count);
void WideOwnSizeRowAvx2(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask,
                        uint32_t alphaRef);
void WideSpanAvx512(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count);
void WideDepthOnlySpanAvx512(const WideSpanArgs& span, const WideRun* runs, int count);
void WideOwnSizeRowAvx512(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask,
                          uint32_t alphaRef);
#endif

} // namespace platform::d3d
