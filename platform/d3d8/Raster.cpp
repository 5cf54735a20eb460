#include "d3d8/Raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d8/Formats.h"
#include "d3d8/SpanLoop.h"

namespace platform::d3d {
namespace {

constexpr int64_t kSubpixel = int64_t{1} << kSubpixelBits;

int64_t FloorDiv(int64_t a, int64_t b) // b > 0
{
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
}
int64_t CeilDiv(int64_t a, int64_t b) // b > 0
{
    int64_t q = a / b;
    if ((a % b) != 0 && a > 0) ++q;
    return q;
}

// A colour's channels (red, green, blue, alpha from 0 to 255) as 0xAARRGGBB, rounded; the specular colour's alpha
// counts as 0.
[[gnu::always_inline]] inline uint32_t PackColour(const float c[4], bool specular = false)
{
#if defined(__SSE2__)
    // The same steps on the four channels at once, blue first so that the bytes land as 0xAARRGGBB. (maxps
    // gives its second operand for NaN.)
    __m128 v = _mm_loadu_ps(c);
    if (specular) v = _mm_and_ps(v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0)));
    v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 0, 1, 2));
    v = _mm_add_ps(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f));
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(v), _mm_setzero_si128());
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
#else
    auto byte = [](float v) {
        if (!(v > 0.0f)) return 0u; // also NaN
        // Rounds to nearest: the value is positive here, so truncation is the floor (and needs no library call).
        return static_cast<uint32_t>(std::min(v, 255.0f) + 0.5f);
    };
    return PackArgb(specular ? 0u : byte(c[3]), byte(c[0]), byte(c[1]), byte(c[2]));
#endif
}

bool ReadsTexture(DWORD op, DWORD arg1, DWORD arg2)
{
    auto isTexture = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    return (OpReads(op, 1) && isTexture(arg1)) || (OpReads(op, 2) && isTexture(arg2)) ||
           op == D3DTOP_BLENDTEXTUREALPHA;
}

bool IsDiffuseArg(DWORD arg) { return arg == D3DTA_DIFFUSE || arg == D3DTA_CURRENT; }

bool IsModulateOfTextureAndDiffuse(DWORD op, DWORD arg1, DWORD arg2)
{
    return op == D3DTOP_MODULATE &&
           ((arg1 == D3DTA_TEXTURE && IsDiffuseArg(arg2)) || (arg2 == D3DTA_TEXTURE && IsDiffuseArg(arg1)));
}

bool IsSelectOfTexture(DWORD op, DWORD arg1, DWORD arg2)
{
    return (op == D3DTOP_SELECTARG1 && arg1 == D3DTA_TEXTURE) || (op == D3DTOP_SELECTARG2 && arg2 == D3DTA_TEXTURE);
}

// The span loop for these choices, or with kFlat the loop of a polygon's spans of one colour.
template <TexKind T, CombineKind C, AlphaKind A, DepthKind D, OutputKind O, bool kFlat> auto Loop()
{
    if constexpr (kFlat)
        return &FlatSpans<C, A, D, O>;
    else
        return &SpanLoop<T, C, A, D, O>;
}

template <TexKind T, CombineKind C, AlphaKind A, DepthKind D, bool kFlat> auto PickOutput(OutputKind o)
{
    switch (o) {
    case OutputKind::Write:
        return Loop<T, C, A, D, OutputKind::Write, kFlat>();
    case OutputKind::None:
        return Loop<T, C, A, D, OutputKind::None, kFlat>();
    default:
        return Loop<T, C, A, D, OutputKind::Any, kFlat>();
    }
}

template <TexKind T, CombineKind C, bool kFlat = false>
auto PickSpecialised(AlphaKind a, DepthKind d, OutputKind o)
{
    if (a == AlphaKind::Off) {
        return d == DepthKind::Off ? PickOutput<T, C, AlphaKind::Off, DepthKind::Off, kFlat>(o)
                                   : PickOutput<T, C, AlphaKind::Off, DepthKind::Any, kFlat>(o);
    }
    return d == DepthKind::Off ? PickOutput<T, C, AlphaKind::Any, DepthKind::Off, kFlat>(o)
                               : PickOutput<T, C, AlphaKind::Any, DepthKind::Any, kFlat>(o);
}

// The wide kernel's fill of small polygons of one colour, where the wide runs are on and the states are those
// it has.
template <CombineKind C> PolygonFunction PickPolygon(bool wide, AlphaKind a, DepthKind d, OutputKind o)
{
    if (!wide || d != DepthKind::Any || o != OutputKind::Write) return nullptr;
    return a == AlphaKind::Off ? &FlatPolygon<C, AlphaKind::Off> : &FlatPolygon<C, AlphaKind::Any>;
}

Plane ConstantPlane(double v) { return Plane{v, 0.0, 0.0}; }

// What the planes of a triangle's attributes are made from: its first vertex's position and the other two's
// relative to it, in pixels, from their grid positions, and twice its area. Of gives the plane of one
// attribute from its values at the three vertices.
#if defined(__SSE2__)
// The x and y parts side by side, the same operations two at a time (the grid positions of vertices the
// rasterizer interpolates from lie inside 2^28, so that their differences fit in 32 bits).
struct PlaneBasis {
    __m128d origin, first, second; // (x0, y0), (dx1, dy1), (dx2, dy2)
    __m128d area;                  // in both lanes
    PlaneBasis(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2)
    {
        const __m128d scale = _mm_set1_pd(1.0 / kSubpixel);
        auto pixels = [&](int64_t x, int64_t y) {
            return _mm_mul_pd(_mm_cvtepi32_pd(_mm_setr_epi32(static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0)),
                              scale);
        };
        origin = pixels(X0, Y0);
        first = pixels(X1 - X0, Y1 - Y0);
        second = pixels(X2 - X0, Y2 - Y0);
        // dx1 dy2 - dx2 dy1
        const __m128d cross = _mm_mul_pd(first, _mm_shuffle_pd(second, second, 1));
        const __m128d twice = _mm_sub_sd(cross, _mm_unpackhi_pd(cross, cross));
        area = _mm_unpacklo_pd(twice, twice);
    }
    Plane Of(double f0, double f1, double f2) const
    {
        // dxArea = (f1 - f0) dy2 - (f2 - f0) dy1 and dyArea = (f2 - f0) dx1 - (f1 - f0) dx2, then both divisions
        // in one instruction: the divider is slow, and a polygon's set-up waits for them.
        const __m128d f = _mm_sub_pd(_mm_setr_pd(f1, f2), _mm_set1_pd(f0));
        const __m128d areas = _mm_sub_pd(_mm_mul_pd(f, _mm_shuffle_pd(second, first, 1)),
                                         _mm_mul_pd(_mm_shuffle_pd(f, f, 1), _mm_shuffle_pd(first, second, 1)));
        const __m128d d = _mm_div_pd(areas, area);
        const __m128d at = _mm_mul_pd(d, origin); // dx x0, dy y0
        Plane p;
        p.dx = _mm_cvtsd_f64(d);
        p.dy = _mm_cvtsd_f64(_mm_unpackhi_pd(d, d));
        p.c = f0 - _mm_cvtsd_f64(at) - _mm_cvtsd_f64(_mm_unpackhi_pd(at, at));
        return p;
    }
};
#else
struct PlaneBasis {
    double x0, y0, dx1, dy1, dx2, dy2, area;
    PlaneBasis(int64_t X0, int64_t Y0, int64_t X1, int64_t Y1, int64_t X2, int64_t Y2)
        : x0(static_cast<double>(X0) / kSubpixel), y0(static_cast<double>(Y0) / kSubpixel),
          dx1(static_cast<double>(X1 - X0) / kSubpixel), dy1(static_cast<double>(Y1 - Y0) / kSubpixel),
          dx2(static_cast<double>(X2 - X0) / kSubpixel), dy2(static_cast<double>(Y2 - Y0) / kSubpixel),
          area(dx1 * dy2 - dx2 * dy1)
    {
    }
    Plane Of(double f0, double f1, double f2) const
    {
        Plane p;
        const double dxArea = (f1 - f0) * dy2 - (f2 - f0) * dy1, dyArea = (f2 - f0) * dx1 - (f1 - f0) * dx2;
        p.dx = dxArea / area;
        p.dy = dyArea / area;
        p.c = f0 - p.dx * x0 - p.dy * y0;
        return p;
    }
};
#endif

// The pixel centres a polygon's corners (grid positions) may cover inside the target's clip rectangle: rows and
// columns from first to last (none where a last comes before its first).
struct PixelBox {
    int rowFirst, rowLast, colFirst, colLast;
    bool Empty() const { return rowFirst > rowLast || colFirst > colLast; }
};

PixelBox Covering(const int64_t X[], const int64_t Y[], int corners, const RenderTarget& rt)
{
    int64_t minX = X[0], maxX = X[0], minY = Y[0], maxY = Y[0];
    for (int i = 1; i < corners; ++i) {
        minX = std::min(minX, X[i]), maxX = std::max(maxX, X[i]);
        minY = std::min(minY, Y[i]), maxY = std::max(maxY, Y[i]);
    }
    // (The first and last pixel centres: grid positions divided by 256, rounded up and down, by shifts.)
    return {static_cast<int>(std::max<int64_t>(-((-minY) >> kSubpixelBits), rt.clipTop)),
            static_cast<int>(std::min<int64_t>(maxY >> kSubpixelBits, rt.clipBottom - 1)),
            static_cast<int>(std::max<int64_t>(-((-minX) >> kSubpixelBits), rt.clipLeft)),
            static_cast<int>(std::min<int64_t>(maxX >> kSubpixelBits, rt.clipRight - 1))};
}

} // namespace

uint32_t QuantizeForTarget(D3DFORMAT format, uint32_t argb)
{
    switch (format) {
    case D3DFMT_R5G6B5:
        return R5G6B5ToArgb(ArgbToR5G6B5(argb));
    case D3DFMT_X1R5G5B5:
        return X1R5G5B5ToArgb(ArgbToX1R5G5B5(argb));
    case D3DFMT_A8R8G8B8:
        return argb;
    default:
        return argb | kAlphaMask;
    }
}

void PlanRaster(const PixelSetup& setup, const RenderTarget& target, const RasterOptions& options,
                RasterPlan& plan)
{
    const bool specialised = options.specialised;
    plan.setup = &setup;
    plan.quads = options.quads;
    plan.narrowWalks = options.narrowWalks;
    plan.target = target;
    for (int i = 0; i < setup.stageCount; ++i) {
        const StageSetup& st = setup.stages[i];
        StagePlan& p = plan.plans[i];
        p.colorPassThrough = !st.textured && ReadsTexture(st.colorOp, st.colorArg1, st.colorArg2);
        p.alphaDisabled = st.alphaOp == D3DTOP_DISABLE;
        p.alphaPassThrough = !st.textured && ReadsTexture(st.alphaOp, st.alphaArg1, st.alphaArg2);
        // (Only textured stages choose levels, among the texture's levels.)
        const double bias = static_cast<double>(st.lodBias);
        if (st.textured) p.minifyAbove = std::exp2(-2.0 * bias);
        for (int k = 0; k < (st.textured ? st.texture.levels : 0); ++k)
            p.levelFrom[k] = std::exp2(2.0 * k - 1.0 - 2.0 * bias);
        auto linear = [](DWORD f) { return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC; };
        p.footprintMatters = (st.mipFilter != D3DTEXF_NONE && st.texture.levels > 1) ||
                             linear(st.minFilter) != linear(st.magFilter);
    }

    const bool depth = target.depth && (setup.depthTest || setup.depthWrite);
    const DepthKind d = depth ? DepthKind::Any : DepthKind::Off;
    const AlphaKind a = setup.alphaTest ? AlphaKind::Any : AlphaKind::Off;
    OutputKind o = OutputKind::Any;
    if (!setup.blend)
        o = OutputKind::Write;
    else if (LeavesColour(setup))
        o = OutputKind::None;

    plan.span =
        &SpanLoop<TexKind::Any, CombineKind::Generic, AlphaKind::Any, DepthKind::Any, OutputKind::Any>;
    // Untextured loops fill spans of one colour with FlatSpan, which Fill may call directly.
    plan.flat = nullptr;
    plan.polygon = nullptr;
    plan.polygonFill = WidePolygonFiller();
    const bool shade = !(o == OutputKind::None && a == AlphaKind::Off);
    plan.wide = specialised && WideSpansAvailable();
    plan.textured = false;
    for (int i = 0; i < setup.stageCount; ++i) plan.textured = plan.textured || setup.stages[i].textured;
    if (!specialised || setup.addSpecular) return;

    const StageSetup& s0 = setup.stages[0];
    const StagePlan& p0 = plan.plans[0];
    if (setup.stageCount == 0 || (setup.stageCount == 1 && p0.colorPassThrough &&
                                  (p0.alphaDisabled || p0.alphaPassThrough))) {
        plan.span = PickSpecialised<TexKind::None, CombineKind::Diffuse>(a, d, o);
        if (shade) plan.flat = PickSpecialised<TexKind::None, CombineKind::Diffuse, true>(a, d, o);
        plan.polygon = PickPolygon<CombineKind::Diffuse>(plan.wide, a, d, o);
        return;
    }
    // Stages without any texture (lit text with a texture factor, say): the general cascade without samplers.
    if (!plan.textured) {
        plan.span = PickSpecialised<TexKind::None, CombineKind::Generic>(a, d, o);
        if (shade) plan.flat = PickSpecialised<TexKind::None, CombineKind::Generic, true>(a, d, o);
        plan.polygon = PickPolygon<CombineKind::Generic>(plan.wide, a, d, o);
        return;
    }
    if (setup.stageCount != 1 || !s0.textured) return;
    if (!IsModulateOfTextureAndDiffuse(s0.colorOp, s0.colorArg1, s0.colorArg2)) return;
    const bool alphaFromTexture = IsSelectOfTexture(s0.alphaOp, s0.alphaArg1, s0.alphaArg2);
    const bool alphaModulated = IsModulateOfTextureAndDiffuse(s0.alphaOp, s0.alphaArg1, s0.alphaArg2);
    if (!alphaFromTexture && !alphaModulated) return;

    auto isPoint = [](DWORD f) { return f == D3DTEXF_POINT || f == D3DTEXF_NONE; };
    auto isLinear = [](DWORD f) { return f == D3DTEXF_LINEAR || f == D3DTEXF_ANISOTROPIC; };
    if (isPoint(s0.minFilter) && isPoint(s0.magFilter)) {
        plan.span = alphaFromTexture ? PickSpecialised<TexKind::Point, CombineKind::ModulateTexAlpha>(a, d, o)
                                     : PickSpecialised<TexKind::Point, CombineKind::ModulateBoth>(a, d, o);
    } else if (isLinear(s0.minFilter) && isLinear(s0.magFilter)) {
        plan.span = alphaFromTexture
                        ? PickSpecialised<TexKind::Linear, CombineKind::ModulateTexAlpha>(a, d, o)
                        : PickSpecialised<TexKind::Linear, CombineKind::ModulateBoth>(a, d, o);
    }
}

void Rasterizer::Begin(const RasterPlan& plan, Band band)
{
    plan_ = &plan;
    band_ = band;
    const PixelSetup& ps = *plan.setup;
    smallFlat_ = plan.polygon && plan.flat && plan.quads && ps.depthTest && ps.depthWrite && !ps.flatShading;
    pixels_ = 0;
    quadsFilled_ = 0;
    // (Once every 2^32 draws the table starts afresh, rather than take an entry that old for new.)
    if (++generation_ == 0) {
        std::fill(std::begin(flatSeen_), std::end(flatSeen_), FlatColourSeen{});
        generation_ = 1;
    }
}

// ---- triangles

namespace {

// Twice the signed area of a triangle of snapped positions; with y pointing down, positive is clockwise.
int64_t Area2(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t x2, int64_t y2)
{
    return (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
}

// Indexed lists name a shared vertex by its index, so it is most often the very same vertex. (The values the
// grid position is made from decide it.)
[[gnu::always_inline]] inline bool SameVertex(const ScreenVertex& a, const ScreenVertex& b)
{
    constexpr size_t kColours = offsetof(ScreenVertex, diffuse);
    return &a == &b ||
           (a.x == b.x && a.y == b.y && std::memcmp(&a, &b, offsetof(ScreenVertex, drawable)) == 0 &&
            std::memcmp(a.diffuse, b.diffuse, sizeof a - kColours) == 0);
}

// Whether the first `channels` of three colours (four floats each) are equal as floats are.
[[gnu::always_inline]] inline bool SameChannels(const float a[4], const float b[4], const float c[4],
                                                int channels)
{
#if defined(__SSE2__)
    const __m128 x = _mm_loadu_ps(a), y = _mm_loadu_ps(b), z = _mm_loadu_ps(c);
    const int equal = _mm_movemask_ps(_mm_and_ps(_mm_cmpeq_ps(x, y), _mm_cmpeq_ps(y, z)));
    const int wanted = (1 << channels) - 1;
    return (equal & wanted) == wanted;
#else
    for (int i = 0; i < channels; ++i)
        if (!(a[i] == b[i] && b[i] == c[i])) return false;
    return true;
#endif
}

bool SameColours(const ScreenVertex& a, const ScreenVertex& b)
{
    return std::memcmp(a.diffuse, b.diffuse, sizeof a.diffuse) == 0 &&
           std::memcmp(a.specular, b.specular, sizeof a.specular) == 0;
}

// Whether vertex d lies on the triangle's planes in every attribute its fill uses, closely enough that the planes
// move no value of the second triangle by more than rounding: a quarter of a colour level, a quarter of a depth
// unit, 1/256 texel (the filter's weight step). `first` is the triangle's first vertex, whose values the
// attributes that do not vary over the triangle take.
[[gnu::always_inline]] inline bool OnPlanes(const SpanContext& ctx, const ScreenVertex& d,
                                            const ScreenVertex& first, bool textured)
{
    const PixelSetup& ps = *ctx.setup;
    const double x = static_cast<double>(d.gridX) / kSubpixel, y = static_cast<double>(d.gridY) / kSubpixel;
    // With perspective the planes hold attribute x rhw; `slack` is in attribute units.
    const double w = d.rhw, scale = ctx.perspective ? w : 1.0;
    auto near = [&](const Plane& p, double value, double slack) { return std::fabs(p.At(x, y) - value) <= slack * scale; };
    if (ctx.perspective ? !near(ctx.q, w, 0x1p-18) : d.rhw != first.rhw) return false;
    if (!near(ctx.z, d.z, 0x1p-18 / scale)) return false;
    if (!ps.flatShading) {
        // A colour that varies lies on its planes; one that does not is the vertex's own, channel for channel
        // (compared four at a time).
        if (ctx.diffuseVarying) {
            for (int c = 0; c < 4; ++c)
                if (!near(ctx.attr[kAttrDiffuse + c], d.diffuse[c] * scale, 0.25)) return false;
        } else if (!SameChannels(d.diffuse, first.diffuse, first.diffuse, 4)) {
            return false;
        }
        if (ctx.specularVarying) {
            for (int c = 0; c < 3; ++c)
                if (!near(ctx.attr[kAttrSpecular + c], d.specular[c] * scale, 0.25)) return false;
        } else if (!SameChannels(d.specular, first.specular, first.specular, 3)) {
            return false;
        }
    }
    for (int s = 0; textured && s < ps.stageCount; ++s) {
        const StageSetup& st = ps.stages[s];
        if (!st.textured) continue;
        const double size[2] = {static_cast<double>(st.texture.width[0]), static_cast<double>(st.texture.height[0])};
        for (int k = 0; k < 2; ++k)
            if (!near(ctx.attr[kAttrTex + 2 * s + k], d.tex[s][k] * scale, 1.0 / 256 / size[k])) return false;
    }
    return true;
}

// The bound an edge puts on a row's pixels, walked from row to row (see Fill): left N = q a - r, right
// M = q a + r, with 0 <= r < a.
struct EdgeWalk {
    int64_t q, r, a, dq, dr;
};

// The rows a polygon's edges are walked over: firstRow (the band's) to lastRow, inside columns colFirst to
// colLast.
struct RowWalk {
    EdgeWalk *lefts, *rights;
    int leftCount, rightCount;
    int firstRow, lastRow;
    int64_t colFirst, colLast;
    Band band;
    bool narrow; // WalkRowsNarrow may walk them
};

// Hands the band's rows that have covered pixels to spans(const RowSpan*, int count), a batch at a time.
// kLefts and kRights fix the numbers of left and right edges, or are 0 for numbers known only at run time.
template <int kLefts, int kRights, typename Spans> void WalkRows(const RowWalk& walk, const Spans& spans)
{
    constexpr int kMost = 4;
    const int leftCount = kLefts ? kLefts : walk.leftCount, rightCount = kRights ? kRights : walk.rightCount;
    EdgeWalk lefts[kLefts ? kLefts : kMost], rights[kRights ? kRights : kMost];
    for (int i = 0; i < leftCount; ++i)
        lefts[i] = walk.lefts[i];
    for (int i = 0; i < rightCount; ++i)
        rights[i] = walk.rights[i];
    // The band's rows come in strips with other bands' strips between them, which the walks step over.
    int ownedFrom = walk.firstRow, ownedTo = walk.band.StripEnd(walk.firstRow);
    constexpr int kBatch = 32;
    RowSpan batch[kBatch];
    int count = 0;
    for (int row = walk.firstRow; row <= walk.lastRow; ++row) {
        int64_t left = walk.colFirst, right = walk.colLast;
        for (int i = 0; i < leftCount; ++i) {
            EdgeWalk& w = lefts[i];
            left = std::max(left, w.q);
            // N' = N - step: q' = q - dq (- 1 when the remainders carry).
            w.r += w.dr;
            const bool carry = w.r >= w.a;
            w.q -= w.dq + carry;
            w.r -= carry ? w.a : 0;
        }
        for (int i = 0; i < rightCount; ++i) {
            EdgeWalk& w = rights[i];
            right = std::min(right, w.q);
            // M' = M + step: q' = q + dq (+ 1 when the remainders carry).
            w.r += w.dr;
            const bool carry = w.r >= w.a;
            w.q += w.dq + carry;
            w.r -= carry ? w.a : 0;
        }
        if (row == ownedTo) {
            ownedFrom = walk.band.FirstFrom(row);
            ownedTo = walk.band.StripEnd(ownedFrom);
        }
        // Kept when it has pixels and belongs to the band (without a branch: which rows do is hard to
        // foresee).
        batch[count] = RowSpan{row, static_cast<int>(left), static_cast<int>(right)};
        count += static_cast<int>(left <= right) & static_cast<int>(row >= ownedFrom);
        if (count == kBatch) {
            spans(batch, count);
            count = 0;
        }
    }
    if (count > 0) spans(batch, count);
}

#if defined(__SSE2__)
// Whether a polygon's walks fit in 31 bits from its first row to its last: then WalkRowsNarrow walks them.
bool WalkFitsNarrow(const RowWalk& walk)
{
    constexpr int64_t kLimit = int64_t{1} << 30;
    const int64_t rows = int64_t{walk.lastRow} - walk.firstRow + 2;
    auto fits = [&](const EdgeWalk& w) {
        return w.a <= kLimit && w.dq > -kLimit && w.dq < kLimit &&
               std::abs(w.q) + rows * (std::abs(w.dq) + 1) < kLimit;
    };
    for (int i = 0; i < walk.leftCount; ++i)
        if (!fits(walk.lefts[i])) return false;
    for (int i = 0; i < walk.rightCount; ++i)
        if (!fits(walk.rights[i])) return false;
    return true;
}

// WalkRows with every edge in a 32-bit lane of one register, stepped together: left edges in the first kLefts
// lanes, right edges in the next kRights. The same steps as WalkRows, for walks that fit (WalkFitsNarrow).
template <int kLefts, int kRights, typename Spans> void WalkRowsNarrow(const RowWalk& walk, const Spans& spans)
{
    static_assert(kLefts + kRights <= 4);
    alignas(16) int32_t q[4] = {}, r[4] = {}, a[4] = {}, aLess1[4], step[4] = {}, dr[4] = {};
    alignas(16) int32_t leftLanes[4] = {}, rightLanes[4] = {};
    std::fill(aLess1, aLess1 + 4, INT32_MAX); // lanes without an edge never carry
    auto lane = [&](int i, const EdgeWalk& w, int32_t sign) {
        q[i] = static_cast<int32_t>(w.q), r[i] = static_cast<int32_t>(w.r),
        dr[i] = static_cast<int32_t>(w.dr);
        a[i] = static_cast<int32_t>(w.a), aLess1[i] = static_cast<int32_t>(w.a - 1);
        step[i] = sign * static_cast<int32_t>(w.dq);
    };
    for (int i = 0; i < kLefts; ++i)
        lane(i, walk.lefts[i], -1), leftLanes[i] = -1;
    for (int i = 0; i < kRights; ++i)
        lane(kLefts + i, walk.rights[i], 1), rightLanes[kLefts + i] = -1;
    auto load = [](const int32_t* v) { return _mm_load_si128(reinterpret_cast<const __m128i*>(v)); };
    __m128i vq = load(q), vr = load(r);
    const __m128i va = load(a), vaLess1 = load(aLess1), vstep = load(step), vdr = load(dr);
    const __m128i vleft = load(leftLanes), vright = load(rightLanes);
    int ownedFrom = walk.firstRow, ownedTo = walk.band.StripEnd(walk.firstRow);
    const int colFirst = static_cast<int>(walk.colFirst), colLast = static_cast<int>(walk.colLast);
    constexpr int kBatch = 32;
    RowSpan batch[kBatch];
    int count = 0;
    for (int row = walk.firstRow; row <= walk.lastRow; ++row) {
        alignas(16) int32_t bounds[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(bounds), vq);
        int left = colFirst, right = colLast;
        for (int i = 0; i < kLefts; ++i)
            left = std::max(left, bounds[i]);
        for (int i = kLefts; i < kLefts + kRights; ++i)
            right = std::min(right, bounds[i]);
        // Left: q' = q - dq (- 1 when the remainders carry); right: q' = q + dq (+ 1 when they carry).
        vr = _mm_add_epi32(vr, vdr);
        const __m128i carry = _mm_cmpgt_epi32(vr, vaLess1);
        vr = _mm_sub_epi32(vr, _mm_and_si128(carry, va));
        vq = _mm_add_epi32(vq, vstep);
        vq = _mm_sub_epi32(_mm_add_epi32(vq, _mm_and_si128(carry, vleft)), _mm_and_si128(carry, vright));
        if (row == ownedTo) {
            ownedFrom = walk.band.FirstFrom(row);
            ownedTo = walk.band.StripEnd(ownedFrom);
        }
        batch[count] = RowSpan{row, left, right};
        count += static_cast<int>(left <= right) & static_cast<int>(row >= ownedFrom);
        if (count == kBatch) {
            spans(batch, count);
            count = 0;
        }
    }
    if (count > 0) spans(batch, count);
}
#endif

// The walk of a polygon's rows, by the numbers of its left and right edges.
template <typename Spans> void WalkPolygon(const RowWalk& walk, const Spans& spans)
{
    const int edges = walk.leftCount * 4 + walk.rightCount;
#if defined(__SSE2__)
    if (walk.narrow && walk.leftCount + walk.rightCount <= 4 && WalkFitsNarrow(walk)) {
        switch (edges) {
        case 4 + 1:
            return WalkRowsNarrow<1, 1>(walk, spans);
        case 4 + 2:
            return WalkRowsNarrow<1, 2>(walk, spans);
        case 4 + 3:
            return WalkRowsNarrow<1, 3>(walk, spans);
        case 8 + 1:
            return WalkRowsNarrow<2, 1>(walk, spans);
        case 8 + 2:
            return WalkRowsNarrow<2, 2>(walk, spans);
        case 12 + 1:
            return WalkRowsNarrow<3, 1>(walk, spans);
        default:
            break;
        }
    }
#endif
    // Triangles and quadrilaterals have one to three edges on each side: each case walks them in registers.
    switch (edges) {
    case 4 + 1:
        return WalkRows<1, 1>(walk, spans);
    case 4 + 2:
        return WalkRows<1, 2>(walk, spans);
    case 4 + 3:
        return WalkRows<1, 3>(walk, spans);
    case 8 + 1:
        return WalkRows<2, 1>(walk, spans);
    case 8 + 2:
        return WalkRows<2, 2>(walk, spans);
    case 12 + 1:
        return WalkRows<3, 1>(walk, spans);
    default:
        return WalkRows<0, 0>(walk, spans);
    }
}

} // namespace

void SnapToGrid(ScreenVertex& v)
{
    v.drawable = DrawablePosition(v.x, v.y, v.rhw);
    v.gridX = v.drawable ? GridCoordinate(v.x) : 0;
    v.gridY = v.drawable ? GridCoordinate(v.y) : 0;
}

void Rasterizer::Triangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c)
{
    if (Dropped(a, b, c, plan_->setup->cullMode)) return;
    const ScreenVertex* v[3] = {&a, &b, &c};
    if (GridArea(a, b, c) < 0) std::swap(v[1], v[2]);
    Fill<3>(v, 0, v, nullptr);
}

void Rasterizer::TrianglePair(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                              const ScreenVertex& d, const ScreenVertex& e, const ScreenVertex& f)
{
    const ScreenVertex* const first[3] = {&a, &b, &c};
    const ScreenVertex* const second[3] = {&d, &e, &f};
    auto oneByOne = [&] {
        Triangle(*first[0], *first[1], *first[2]);
        Triangle(*second[0], *second[1], *second[2]);
    };
    // The shared edge: first's edge from p to q is second's edge from q to p. Most often the two triangles name
    // its ends by the same indices, so the same vertices are looked for first.
    if (!plan_->quads) return oneByOne();
    constexpr int kNext[3] = {1, 2, 0}, kPrevious[3] = {2, 0, 1};
    int edge = -1, across = -1;
    // (Lists of quadrilaterals mostly go a b c, a c d: the first's last edge is the second's first, which is
    // looked at first. Two triangles sharing more than one edge make no quadrilateral, whichever is found.)
    auto findEdge = [&](auto same) {
        for (const int i : {2, 0, 1})
            for (int j = 0; j < 3; ++j)
                if (same(second[j], first[kNext[i]]) && same(second[kNext[j]], first[i])) {
                    edge = i, across = j;
                    return true;
                }
        return false;
    };
    if (!findEdge([](const ScreenVertex* u, const ScreenVertex* w) { return u == w; }) &&
        !findEdge([](const ScreenVertex* u, const ScreenVertex* w) { return SameVertex(*u, *w); }))
        return oneByOne();
    const ScreenVertex& p = *first[edge];
    const ScreenVertex& q = *first[kNext[edge]];
    const ScreenVertex* outline[4] = {&p, second[kPrevious[across]], &q, first[kPrevious[edge]]};
    for (const ScreenVertex* v : outline)
        if (!v->drawable) return oneByOne();
    if (smallFlat_) {
        const SmallFlat done = FillSmallFlat(first, outline);
        if (done == SmallFlat::OneByOne) return oneByOne();
        if (done == SmallFlat::Done) return;
    }

    // Both triangles turn the same way and the quadrilateral is strictly convex: every corner turns alike. The
    // triangles are corners 0 1 2 and 2 3 0, so their areas are among the turns.
    int64_t X[4], Y[4], turn[4];
    for (int i = 0; i < 4; ++i)
        X[i] = outline[i]->gridX, Y[i] = outline[i]->gridY;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4, k = (i + 2) % 4;
        turn[i] = Area2(X[i], Y[i], X[j], Y[j], X[k], Y[k]);
    }
    const bool clockwise = turn[0] > 0;
    for (int i = 0; i < 4; ++i)
        if (turn[i] == 0 || (turn[i] > 0) != clockwise) return oneByOne();
    // With flat shading each triangle takes its first vertex's colours.
    if (plan_->setup->flatShading && !SameColours(*first[0], *second[0])) return oneByOne();
    if (Culled(plan_->setup->cullMode, turn[0])) return;

    // The first triangle's vertices as Triangle orders them give the planes; the polygon goes clockwise. It
    // covers exactly the pixels the two triangles cover, also where a shared corner lies on a pixel centre: the
    // fill rule gives such a pixel to one of the triangles exactly when both outer edges there take it.
    const ScreenVertex* planes[3] = {first[0], first[1], first[2]};
    const ScreenVertex* fourth = outline[1];
    if (!clockwise) {
        std::swap(planes[1], planes[2]);
        std::swap(outline[1], outline[3]);
    }
    if (!Fill<4>(planes, 0, outline, fourth)) oneByOne();
}

void Rasterizer::StartContext(SpanContext& ctx)
{
    ctx.setup = plan_->setup;
    ctx.target = &plan_->target;
    ctx.plans = plan_->plans;
    ctx.pixelCounter = &pixels_;
    ctx.wide = plan_->wide;
    ctx.polygonFill = plan_->polygonFill;
}

bool Rasterizer::FindFlatColour(SpanContext& ctx)
{
    const FlatColourSeen& seen = flatSeen_[FlatColourSlot(ctx.diffuse, ctx.specular)];
    if (seen.generation != generation_ || seen.diffuse != ctx.diffuse || seen.specular != ctx.specular) return false;
    ctx.flatColourReady = true;
    ctx.flatColour = seen.colour;
    return true;
}

void Rasterizer::RememberFlatColour(const SpanContext& ctx)
{
    flatSeen_[FlatColourSlot(ctx.diffuse, ctx.specular)] = {ctx.diffuse, ctx.specular, ctx.flatColour, generation_};
}

Rasterizer::SmallFlat Rasterizer::FillSmallFlat(const ScreenVertex* const first[3],
                                                const ScreenVertex* const outline[4])
{
    // The corners' turns, as TrianglePair decides on them, with the box of pixel centres and the edges for the
    // kernel (grid positions lie inside 2^28, so that their differences fit in 32 bits).
    WidePolygon polygon;
    const PixelSetup& ps = *plan_->setup;
    const WideQuad quad = WideSetUpQuad(outline, ps.cullMode, plan_->target, band_, polygon);
    if (quad == WideQuad::NotConvex) return SmallFlat::OneByOne;
    if (quad == WideQuad::Culled) return SmallFlat::Done;

    // One colour and no perspective, else the general fill with its planes.
    const ScreenVertex &v0 = *first[0], &v1 = *first[1], &v2 = *first[2];
    if (!(v0.rhw == v1.rhw && v1.rhw == v2.rhw) || !SameChannels(v0.diffuse, v1.diffuse, v2.diffuse, 4) ||
        !SameChannels(v0.specular, v1.specular, v2.specular, 3))
        return SmallFlat::General;
    switch (quad) {
    case WideQuad::Empty:
        if (band_.index == 0) ++quadsFilled_;
        return SmallFlat::Done;
    case WideQuad::TooWide:
        return SmallFlat::General;
    case WideQuad::OutsideBand:
        return SmallFlat::Done;
    default:
        break;
    }

    // The depth plane of the first triangle (its colours do not vary, and without perspective it needs no
    // other), and the fourth corner on it. (Its vertices in either order give the same plane to the bit: the
    // differences and products only change sign.)
    SpanContext ctx;
    StartContext(ctx);
    ctx.q = ConstantPlane(1.0);
    ctx.z = PlaneBasis(v0.gridX, v0.gridY, v1.gridX, v1.gridY, v2.gridX, v2.gridY).Of(v0.z, v1.z, v2.z);
    if (!OnPlanes(ctx, *outline[1], v0, false)) return SmallFlat::OneByOne;
    if (quad == WideQuad::FromFirstRow) ++quadsFilled_;

    ctx.zStep = DepthStep(ctx.z);
    ctx.diffuse = PackColour(v0.diffuse);
    ctx.specular = PackColour(v0.specular, true);
    if (FindFlatColour(ctx)) {
        FillFlatPolygon(ctx, ctx.flatColour, ps.alphaTest, polygon);
        return SmallFlat::Done;
    }
    plan_->polygon(ctx, polygon);
    if (ctx.flatColourReady) RememberFlatColour(ctx);
    return SmallFlat::Done;
}

template <int kCorners>
bool Rasterizer::Fill(const ScreenVertex* const v[3], int provoking, const ScreenVertex* const outline[kCorners],
                      const ScreenVertex* onPlane)
{
    constexpr int corners = kCorners;
    const PixelSetup& ps = *plan_->setup;
    int64_t X[4], Y[4];
    for (int i = 0; i < corners; ++i) {
        X[i] = outline[i]->gridX;
        Y[i] = outline[i]->gridY;
    }

    // Edge functions E(P) = A * Px + B * Py + C, positive inside; a pixel on an edge counts for top and left
    // edges only, which the bias expresses: covered when E >= bias.
    int64_t A[4], B[4], C[4], bias[4];
    for (int k = 0; k < corners; ++k) {
        const int n = (k + 1) % corners;
        const int64_t dx = X[n] - X[k], dy = Y[n] - Y[k];
        A[k] = -dy;
        B[k] = dx;
        C[k] = dy * X[k] - dx * Y[k];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        bias[k] = topLeft ? 0 : 1;
    }

    const RenderTarget& rt = plan_->target;
    const PixelBox box = Covering(X, Y, corners, rt);
    const int rowFirst = box.rowFirst, rowLast = box.rowLast, colFirst = box.colFirst, colLast = box.colLast;
    if (box.Empty()) {
        if (kCorners == 4 && band_.index == 0) ++quadsFilled_;
        return true;
    }
    // The rows of other bands are theirs: a band that has none here is done (whatever the fourth vertex's
    // planes, the triangles lie in these rows too).
    const int bandFirst = band_.FirstFrom(rowFirst);
    if (bandFirst > rowLast) return true;

    // Attribute planes, from the snapped positions of the plane triangle (a triangle's own outline).
    int64_t PX[3] = {X[0], X[1], X[2]}, PY[3] = {Y[0], Y[1], Y[2]};
    if (outline != v)
        for (int i = 0; i < 3; ++i)
            PX[i] = v[i]->gridX, PY[i] = v[i]->gridY;
    SpanContext ctx;
    StartContext(ctx);
    const PlaneBasis basis(PX[0], PY[0], PX[1], PY[1], PX[2], PY[2]);
    auto plane = [&](double f0, double f1, double f2) { return basis.Of(f0, f1, f2); };

    const float w0 = v[0]->rhw, w1 = v[1]->rhw, w2 = v[2]->rhw;
    ctx.perspective = !(w0 == w1 && w1 == w2);
    ctx.q = ctx.perspective ? plane(w0, w1, w2) : ConstantPlane(1.0);
    ctx.z = plane(v[0]->z, v[1]->z, v[2]->z);
    ctx.zStep = DepthStep(ctx.z);
    auto attributePlane = [&](float f0, float f1, float f2) {
        if (ctx.perspective) return plane(double(f0) * w0, double(f1) * w1, double(f2) * w2);
        return plane(f0, f1, f2);
    };
    // Colours: constant when flat shading or when all three vertices agree.
    const ScreenVertex& pv = *v[provoking];
    ctx.diffuseVarying = false;
    ctx.specularVarying = false;
    if (!ps.flatShading) {
        ctx.diffuseVarying = !SameChannels(v[0]->diffuse, v[1]->diffuse, v[2]->diffuse, 4);
        ctx.specularVarying = !SameChannels(v[0]->specular, v[1]->specular, v[2]->specular, 3);
    }
    ctx.diffuse = PackColour(pv.diffuse);
    ctx.specular = PackColour(pv.specular, true);
    if (ctx.diffuseVarying)
        for (int c = 0; c < 4; ++c)
            ctx.attr[kAttrDiffuse + c] = attributePlane(v[0]->diffuse[c], v[1]->diffuse[c], v[2]->diffuse[c]);
    if (ctx.specularVarying)
        for (int c = 0; c < 3; ++c)
            ctx.attr[kAttrSpecular + c] = attributePlane(v[0]->specular[c], v[1]->specular[c], v[2]->specular[c]);
    if (!ctx.perspective) {
        if (ctx.diffuseVarying)
            for (int c = 0; c < 4; ++c) ctx.diffuseStep[c] = CeilFixed(ctx.attr[kAttrDiffuse + c].dx);
        if (ctx.specularVarying)
            for (int c = 0; c < 3; ++c) ctx.specularStep[c] = CeilFixed(ctx.attr[kAttrSpecular + c].dx);
    }
    const bool textured = plan_->textured;
    for (int s = 0; textured && s < ps.stageCount; ++s) {
        if (!ps.stages[s].textured) continue;
        for (int k = 0; k < 2; ++k)
            ctx.attr[kAttrTex + 2 * s + k] = attributePlane(v[0]->tex[s][k], v[1]->tex[s][k], v[2]->tex[s][k]);
    }
    if (onPlane && !OnPlanes(ctx, *onPlane, *v[0], textured)) return false;
    // A polygon is counted by the band of its first row.
    if (kCorners == 4 && bandFirst == rowFirst) ++quadsFilled_;
    if (!ctx.perspective)
        for (int s = 0; textured && s < ps.stageCount; ++s)
            if (ps.stages[s].textured) PrepareAffineStage(ctx, s, ctx.affine[s]);

    // Each edge bounds the covered pixels of a row on one side: a left edge (A > 0) from x >= ceil(N / a)
    // with N = bias - (B py + C), a right edge (A < 0) to x <= floor(M / a) with M = B py + C - bias, a = |A|
    // * 256. From row to row N and M change by the same amount, so the bounds are walked with a quotient and
    // a remainder instead of dividing on every row. A horizontal edge (A = 0) takes whole rows, E = B py + C
    // >= bias: it bounds the rows instead.
    const RowSpansFunction flat =
        !ctx.diffuseVarying && !(ctx.specularVarying && ps.addSpecular) ? plan_->flat : nullptr;
    bool colourSeen = flat && FindFlatColour(ctx);
    auto rememberFlatColour = [&] {
        if (colourSeen || !ctx.flatColourReady) return;
        RememberFlatColour(ctx);
        colourSeen = true;
    };
    // Few columns wide: the wide kernel takes the polygon whole, its rows' pixels straight from the edges.
    if (flat && plan_->polygon && ps.depthTest && ps.depthWrite && colLast - colFirst < kWidePolygonColumns) {
        WidePolygon polygon;
        const int32_t corner[2][4] = {{static_cast<int32_t>(X[0]), static_cast<int32_t>(X[1]), static_cast<int32_t>(X[2]),
                                       static_cast<int32_t>(X[corners - 1])},
                                      {static_cast<int32_t>(Y[0]), static_cast<int32_t>(Y[1]), static_cast<int32_t>(Y[2]),
                                       static_cast<int32_t>(Y[corners - 1])}};
        if (WideSetUpPolygon(corner[0], corner[1], corners, colFirst, colLast, bandFirst, rowLast, polygon)) {
            polygon.band = band_;
            plan_->polygon(ctx, polygon);
            rememberFlatColour();
            return true;
        }
    }
    const SpanFunction spanLoop = plan_->span;
    auto span = [&](const RowSpan* spans, int count) {
        if (flat) {
            flat(ctx, spans, count);
            rememberFlatColour();
            return;
        }
        for (int i = 0; i < count; ++i)
            spanLoop(ctx, spans[i].y, spans[i].x0, spans[i].x1);
    };
    int firstRow = bandFirst, lastRow = rowLast;
    for (int k = 0; k < corners; ++k) {
        if (A[k] != 0) continue;
        const int64_t b = B[k] * kSubpixel;
        if (b > 0)
            firstRow = static_cast<int>(std::max<int64_t>(firstRow, CeilDiv(bias[k] - C[k], b)));
        else if (b < 0)
            lastRow = static_cast<int>(std::min<int64_t>(lastRow, FloorDiv(C[k] - bias[k], -b)));
        else if (C[k] < bias[k])
            return true;
    }
    firstRow = band_.FirstFrom(firstRow);
    if (firstRow > lastRow) return true;
    EdgeWalk lefts[4], rights[4];
    int leftCount = 0, rightCount = 0;
    const int64_t py0 = int64_t{firstRow} * kSubpixel;
    for (int k = 0; k < corners; ++k) {
        const int64_t K = B[k] * py0 + C[k];
        const int64_t step = B[k] * kSubpixel; // change of K per row
        if (A[k] > 0) {
            EdgeWalk& w = lefts[leftCount++];
            w.a = A[k] * kSubpixel;
            const int64_t n = bias[k] - K;
            w.q = CeilDiv(n, w.a);
            w.r = w.q * w.a - n;
            // N decreases by step per row.
            w.dq = FloorDiv(step, w.a);
            w.dr = step - w.dq * w.a;
        } else if (A[k] < 0) {
            EdgeWalk& w = rights[rightCount++];
            w.a = -A[k] * kSubpixel;
            const int64_t m = K - bias[k];
            w.q = FloorDiv(m, w.a);
            w.r = m - w.q * w.a;
            // M increases by step per row.
            w.dq = FloorDiv(step, w.a);
            w.dr = step - w.dq * w.a;
        }
    }
    const RowWalk walk{lefts,   rights,   leftCount, rightCount, firstRow,
                       lastRow, colFirst, colLast,   band_,      plan_->narrowWalks};
    WalkPolygon(walk, span);
    return true;
}

// ---- points

void Rasterizer::Point(const ScreenVertex& v, float size)
{
    if (!(std::fabs(v.x) < kCoordinateLimit && std::fabs(v.y) < kCoordinateLimit)) return;
    if (!(size > 0.0f)) size = 1.0f;
    const double half = static_cast<double>(size) * 0.5;
    // The square's left and top edges are inclusive, its right and bottom edges exclusive.
    const int left = std::max(static_cast<int>(std::ceil(v.x - half)), plan_->target.clipLeft);
    const int right = std::min(static_cast<int>(std::ceil(v.x + half)) - 1, plan_->target.clipRight - 1);
    const int top = std::max(static_cast<int>(std::ceil(v.y - half)), plan_->target.clipTop);
    const int bottom = std::min(static_cast<int>(std::ceil(v.y + half)) - 1, plan_->target.clipBottom - 1);
    const int first = band_.FirstFrom(top);
    if (left > right || first > bottom) return;

    SpanContext ctx;
    StartContext(ctx);
    ctx.perspective = false;
    ctx.q = ConstantPlane(1.0);
    ctx.z = ConstantPlane(v.z);
    ctx.zStep = DepthStep(ctx.z);
    ctx.diffuse = PackColour(v.diffuse);
    ctx.specular = PackColour(v.specular, true);
    for (int s = 0; s < kMaxStages; ++s)
        for (int k = 0; k < 2; ++k) ctx.attr[kAttrTex + 2 * s + k] = ConstantPlane(v.tex[s][k]);
    for (int s = 0; s < plan_->setup->stageCount; ++s)
        if (plan_->setup->stages[s].textured) PrepareAffineStage(ctx, s, ctx.affine[s]);
    for (int row = first; row <= bottom; ++row)
        if (band_.Owns(row)) plan_->span(ctx, row, left, right);
}

} // namespace platform::d3d
