#pragma once
// The triangle and point rasterizer: screen-space vertices in, pixels of the render target and depth buffer out.
//
// Conventions, as Direct3D has them: pixel centres lie on integer coordinates; a pixel is covered when its centre
// is inside the triangle, or on a top or left edge. Vertex positions are snapped to 1/256 pixel first, so that
// coverage is decided exactly in integers. Colours and texture coordinates are interpolated perspective-correctly
// (through rhw), exactly at the ends of runs of at most 64 pixels and linearly inside them; depth is interpolated
// linearly in screen space and stored in 16 bits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "d3d8types.h"

#include "d3d8/RasterThreads.h"

namespace platform::d3d {

constexpr int kMaxStages = 8;
constexpr int kMaxLevels = 16;

// A vertex after transformation, lighting and clipping.
struct ScreenVertex {
    float x, y, z, rhw;
    // From the values above, by SnapToGrid: whether the rasterizer can interpolate from the vertex at all,
    // and then its position in 1/256 pixels, on which coverage is decided. (Here, with what most triangles
    // read, at the front.)
    int32_t drawable;
    int32_t gridX, gridY;
    float diffuse[4];  // red, green, blue, alpha from 0 to 255
    float specular[4]; // red, green, blue (alpha unused) from 0 to 255
    float tex[kMaxStages][2];
};

// The grid coverage is decided on: positions in 1/256 pixel, at most kCoordinateLimit pixels from the origin
// (triangles must be clipped that far before they reach the rasterizer, so that edge functions stay inside
// 64-bit integers).
constexpr int kSubpixelBits = 8;
constexpr float kCoordinateLimit = 1 << 20;

// Whether the rasterizer can interpolate from a vertex at (x, y) with this rhw: inside the coordinate limit,
// with a positive, finite rhw. (No library calls, so that loops over many vertices vectorise.)
inline bool DrawablePosition(float x, float y, float rhw)
{
    const int inside = static_cast<int>(std::fabs(x) < kCoordinateLimit) &
                       static_cast<int>(std::fabs(y) < kCoordinateLimit) & static_cast<int>(rhw > 0.0f) &
                       static_cast<int>(std::fabs(rhw) <= std::numeric_limits<float>::max());
    return inside != 0;
}

// A coordinate inside the limit on the grid: floor(v * 256 + 1/2), exactly. v * 256 is exact, and so is its
// fraction past the integer it truncates to (which floats hold exactly: from 2^23 on they are all integers).
inline int32_t GridCoordinate(float v)
{
    const float t = v * static_cast<float>(1 << kSubpixelBits);
    const int32_t i = static_cast<int32_t>(t);
    const float fraction = t - static_cast<float>(i);
    return i + static_cast<int32_t>(fraction >= 0.5f) - static_cast<int32_t>(fraction < -0.5f);
}

// Works out the vertex's grid position; whoever makes a vertex for the rasterizer calls it once its position
// and rhw are final.
void SnapToGrid(ScreenVertex& v);

// Twice the signed area of a triangle of grid positions; with y pointing down, positive is clockwise.
inline int64_t GridArea(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    return (int64_t{b.gridX} - a.gridX) * (int64_t{c.gridY} - a.gridY) -
           (int64_t{c.gridX} - a.gridX) * (int64_t{b.gridY} - a.gridY);
}

// Whether the cull mode culls a triangle of this signed area.
inline bool Culled(DWORD cullMode, int64_t area)
{
    return (cullMode == D3DCULL_CW && area > 0) || (cullMode == D3DCULL_CCW && area < 0);
}

// Whether the rasterizer drops the triangle before filling it: a vertex it cannot interpolate from, no area
// on the grid, or facing away under the cull mode.
inline bool Dropped(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, DWORD cullMode)
{
    if (!(a.drawable & b.drawable & c.drawable)) return true;
    const int64_t area = GridArea(a, b, c);
    return area == 0 || Culled(cullMode, area);
}

// A texture as the rasterizer samples it: 0xAARRGGBB levels.
struct TextureView {
    const uint32_t* level[kMaxLevels] = {};
    // The levels' alpha alone, for depth-only passes that test alpha (null otherwise).
    const uint8_t* alpha[kMaxLevels] = {};
    int width[kMaxLevels] = {};
    int height[kMaxLevels] = {};
    int levels = 0;
};

struct StageSetup {
    DWORD colorOp, colorArg1, colorArg2;
    DWORD alphaOp, alphaArg1, alphaArg2;
    bool textured;
    TextureView texture;
    DWORD addressU, addressV;
    uint32_t border;
    DWORD magFilter, minFilter, mipFilter;
    float lodBias;
    int maxMipLevel;
};

// Everything that decides a pixel, resolved from the device's states at the time of a draw.
struct PixelSetup {
    StageSetup stages[kMaxStages];
    int stageCount = 0; // stages before the first whose colour operation is DISABLE
    uint32_t textureFactor = 0xFFFFFFFFu;
    bool addSpecular = false;
    bool flatShading = false;
    bool alphaTest = false;
    DWORD alphaFunc = D3DCMP_ALWAYS;
    uint32_t alphaRef = 0;
    uint32_t alphaMask = 7; // CompareMask(alphaFunc)
    bool alphaPasses[256] = {}; // the alpha test's answer for each alpha
    uint32_t alphaPassesKey = ~0u; // alphaMask << 8 | alphaRef the table was made for (none yet)
    bool depthTest = false;
    DWORD depthFunc = D3DCMP_LESSEQUAL;
    uint32_t depthMask = 3; // CompareMask(depthFunc)
    bool depthWrite = false;
    bool blend = false;
    DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO, blendOp = D3DBLENDOP_ADD;
    DWORD cullMode = D3DCULL_CCW;
};

// The blend keeps the target's colours (ZERO, ONE with addition): the draw changes only depth.
inline bool LeavesColour(const PixelSetup& setup)
{
    return setup.blend && setup.srcBlend == D3DBLEND_ZERO && setup.destBlend == D3DBLEND_ONE &&
           setup.blendOp == D3DBLENDOP_ADD;
}

struct RenderTarget {
    uint32_t* colour = nullptr; // 0xAARRGGBB values, rows of `width`
    uint16_t* depth = nullptr;  // null without a depth buffer; rows of `width`
    int width = 0;
    int height = 0;
    D3DFORMAT format = D3DFMT_X8R8G8B8;
    // Drawing is clipped to this rectangle (the viewport): left, top inclusive, right, bottom exclusive.
    int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};

// Stores a colour the way the target format holds it: 16-bit formats lose their low bits, formats without alpha
// read back as opaque.
uint32_t QuantizeForTarget(D3DFORMAT format, uint32_t argb);

// A stage's decisions that do not change during a draw.
struct StagePlan {
    // The operation reads the texture while no texture is bound: the stage passes its input through.
    bool colorPassThrough;
    bool alphaPassThrough;
    bool alphaDisabled;
    // Level of detail without logarithms: with rho the texels per pixel, lod = log2(rho) + bias minifies when
    // rho^2 > minifyAbove, and point mip selection, level = floor(lod + 0.5), picks level k when rho^2 reaches
    // levelFrom[k].
    double minifyAbove;
    double levelFrom[kMaxLevels];
    // The texels per pixel decide something: a level among several, or a minifying filter other than the
    // magnifying one. Otherwise level 0 and either filter serve every pixel.
    bool footprintMatters;
};

struct SpanContext;
struct RowSpan;
struct WidePolygon;
using SpanFunction = void (*)(const SpanContext&, int y, int x0, int x1);
using RowSpansFunction = void (*)(const SpanContext&, const RowSpan* spans, int count);
using PolygonFunction = void (*)(const SpanContext&, WidePolygon& polygon);
// The wide kernel's fill of a polygon set up for it; answers the pixels covered in the band's rows.
using PolygonFill = uint64_t (*)(const WidePolygon& polygon);

// What a draw's states decide for all its triangles, worked out once per draw: the stages' plans and the span
// loop. Every band of the draw reads it.
struct RasterPlan {
    const PixelSetup* setup = nullptr;
    RenderTarget target;
    StagePlan plans[kMaxStages] = {};
    SpanFunction span = nullptr;
    // For untextured triangles of one colour: what `span` itself would do with their spans, for all the spans
    // of a polygon at once (or null).
    RowSpansFunction flat = nullptr;
    // With `flat`, where depth is tested and written and the colour written: what it would do with the spans
    // of a polygon few columns wide, done by the wide kernel from the polygon's edges (or null).
    PolygonFunction polygon = nullptr;
    PolygonFill polygonFill = nullptr; // the kernel behind `polygon`
    bool textured = false; // some stage samples a texture
    bool wide = false;
    bool quads = false;
    bool narrowWalks = true;
};

// Choices the tests compare (each way must give the same pixels).
struct RasterOptions {
    bool specialised = true; // the specialised span loops, else the general one only
    bool quads = true;       // TrianglePair may fill pairs as one polygon
    bool narrowWalks = true; // edges whose walks fit in 31 bits are walked in 32-bit lanes together
};

// Chooses the span loop for these states. The plan keeps a pointer to `setup`.
void PlanRaster(const PixelSetup& setup, const RenderTarget& target, const RasterOptions& options,
                RasterPlan& plan);

// Each band draws with its own rasterizer, which counts pixels as it goes: a cache line each, so that threads
// do not share one.
class alignas(64) Rasterizer {
public:
  // Draws with the plan (which must outlive the drawing) into the rows of `band`.
  void Begin(const RasterPlan& plan, Band band = Band{});
  // Culls by the current cull mode, then fills the triangle.
  void Triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c);
  // Two consecutive triangles of a list. When they share an edge, make a convex quadrilateral and lie on the
  // first one's plane in every attribute they are drawn with, they are filled as one polygon with the first
  // one's planes: the same pixels covered, but one set-up and one span per row instead of two. Without
  // perspective the colours are the same too; with it, the runs of a row end elsewhere than the triangles'
  // would, so texels along run ends may differ within the runs' rounding. Otherwise each triangle is drawn as
  // Triangle draws it. (The corners come one by one, in registers: arrays of them would be read back before the
  // caller's stores of them could be.)
  void TrianglePair(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c, const ScreenVertex& d,
                    const ScreenVertex& e, const ScreenVertex& f);
  // A square point of the given size in pixels, centred on the vertex, in the vertex's colour.
  void Point(const ScreenVertex& v, float size);

  // How many pixels of the band passed through span loops since Begin (for the benchmark's figures).
  uint64_t PixelsVisited() const { return pixels_; }
  // How many triangle pairs were filled as one quadrilateral since Begin, each counted by one band only.
  uint64_t QuadsFilled() const { return quadsFilled_; }

private:
    // Fills the convex polygon `outline` (kCorners of 3 or 4, clockwise on the screen) with the attribute planes of
    // the clockwise triangle `planes`. With `onPlane`, first makes sure that vertex lies on those planes closely
    // enough to change no pixel by more than rounding, and fills nothing and answers false when it does not.
    template <int kCorners>
    bool Fill(const ScreenVertex* const planes[3], int provoking, const ScreenVertex* const outline[kCorners],
              const ScreenVertex* onPlane);
    // What FillSmallFlat did with a quadrilateral.
    enum class SmallFlat { Done, OneByOne, General };
    // TrianglePair and Fill<4> for the common quadrilateral of lit text: one colour, no perspective, few
    // columns, filled by the wide kernel. `outline` goes round the pair's corners from the shared edge's first
    // end, all of them drawable. It decides and fills exactly as TrianglePair would, with only the work this case
    // needs (corners in 32 bits, the depth plane alone, no span context beyond the kernel's). It answers
    // General, having changed nothing, for a quadrilateral that is not such a case, and OneByOne where the
    // triangles are to be drawn one by one.
    SmallFlat FillSmallFlat(const ScreenVertex* const first[3], const ScreenVertex* const outline[4]);
    // What a span context takes from the draw's plan and this rasterizer.
    void StartContext(SpanContext& ctx);
    // The colour of a polygon of one colour, when the stage cascade has worked it out for the same diffuse and
    // specular colours during the draw; answers whether it had.
    bool FindFlatColour(SpanContext& ctx);
    void RememberFlatColour(const SpanContext& ctx);

    const RasterPlan* plan_ = nullptr;
    // The draw's quadrilaterals may go to FillSmallFlat (the states allow the wide kernel's polygons of one
    // colour, and the pairs are filled as one).
    bool smallFlat_ = false;
    Band band_;
    // The colours of one-colour polygons the stage cascade worked out during the draw, with the diffuse and
    // specular colours they came from, in a table indexed by those: the draw's states are the same for all its
    // polygons, and a lit mesh's faces that point the same way have one colour (a glyph's front, between its
    // walls). An entry of an earlier draw has an older generation.
    struct FlatColourSeen {
        uint32_t diffuse, specular, colour, generation;
    };
    static constexpr int kFlatColourBits = 5;
    static int FlatColourSlot(uint32_t diffuse, uint32_t specular)
    {
        return static_cast<int>(((diffuse * 0x9E3779B1u) ^ specular) >> (32 - kFlatColourBits));
    }
    FlatColourSeen flatSeen_[1 << kFlatColourBits] = {};
    uint32_t generation_ = 0;
    uint64_t pixels_ = 0;
    uint64_t quadsFilled_ = 0;
};

} // namespace platform::d3d
