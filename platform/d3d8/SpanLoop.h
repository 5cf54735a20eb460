#pragma once
// The span loops: one template, instantiated once with every choice left to run time (the general loop) and
// several times with the common choices fixed at compile time. Because every instantiation runs the same code,
// the specialised loops give exactly the pixels of the general one, only faster. Private to the rasterizer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "d3d8/PixelOps.h"
#include "d3d8/SpanContext.h"
#include "d3d8/SpanWide.h"

namespace platform::d3d {

enum class TexKind { None, Point, Linear, Any };
// Modulate: one textured stage, colour = texture x diffuse. ModulateTexAlpha takes the texture's alpha,
// ModulateBoth modulates alpha too. Diffuse: the diffuse colour passes unchanged.
enum class CombineKind { Generic, ModulateTexAlpha, ModulateBoth, Diffuse };
enum class AlphaKind { Off, Any };
enum class DepthKind { Off, Any };
// Write: plain writes. None: the colour buffer keeps its pixels (blend ZERO, ONE: depth-only passes).
enum class OutputKind { Write, None, Any };

// Perspective is exact at both ends of runs of at most this many pixels (a power of two) and linear inside them.
constexpr int kLongestRun = 64;
constexpr int kLongestRunShift = 6;

constexpr double kFixOne = 4294967296.0; // 32.32 fixed point
constexpr int64_t kFixHalf = int64_t{1} << 31;

[[gnu::always_inline]] inline int64_t ToFixed(double v)
{
    constexpr double kLimit = 536870912.0; // 2^29 keeps differences of two values inside 64 bits
    if (!(v == v)) return 0;               // NaN from degenerate input
    v = std::clamp(v, -kLimit, kLimit) * kFixOne + 0.5;
    // floor without a library call (baseline x86-64 has no rounding instruction); exact for these magnitudes.
    const int64_t i = static_cast<int64_t>(v);
    return v < static_cast<double>(i) ? i - 1 : i;
}

// The per-pixel step from `from` to `to` over `steps` steps, rounded up, so that stepped values never fall below
// the exact ones: a texel coordinate that is exactly an integer at a pixel centre selects that texel.
[[gnu::always_inline]] inline int64_t StepUp(int64_t from, int64_t to, int steps)
{
    if (steps <= 0) return 0;
    const int64_t d = to - from;
    int64_t q = d / steps;
    if (d % steps > 0) ++q;
    return q;
}

// StepUp for a power-of-two number of steps: an arithmetic shift rounds down, so adding steps - 1 first rounds up.
[[gnu::always_inline]] inline int64_t ShiftStepUp(int64_t from, int64_t to, int shift)
{
    return (to - from + ((int64_t{1} << shift) - 1)) >> shift;
}

// A pixel's 16-bit depth from its 32.32 value; `inRange` says the span stays within 0 to 1 and needs no clamping.
[[gnu::always_inline]] inline uint32_t DepthAt(int64_t z, bool inRange)
{
    const int64_t zi = (z + kFixHalf) >> 32;
    return inRange ? static_cast<uint32_t>(zi) : (zi < 0 ? 0u : (zi > 65535 ? 65535u : static_cast<uint32_t>(zi)));
}

[[gnu::always_inline]] inline uint32_t FixedToByte(int64_t v)
{
    const int64_t b = (v + kFixHalf) >> 32;
    return b < 0 ? 0u : (b > 255 ? 255u : static_cast<uint32_t>(b));
}

[[gnu::always_inline]] inline uint32_t Fetch(const Sampler& s, int64_t tx, int64_t ty)
{
    if (s.inside) return s.texels[static_cast<size_t>(ty) * s.width + static_cast<size_t>(tx)];
    const int x = AddressTexel(tx, s.width, s.addressU);
    const int y = AddressTexel(ty, s.height, s.addressV);
    if (x < 0 || y < 0) return s.border;
    return s.texels[static_cast<size_t>(y) * s.width + x];
}

// Texel coordinates u, v are 32.32 fixed point in texels of the run's level.
[[gnu::always_inline]] inline uint32_t SamplePoint(const Sampler& s, int64_t u, int64_t v)
{
    return Fetch(s, u >> 32, v >> 32);
}

[[gnu::always_inline]] inline uint32_t SampleLinear(const Sampler& s, int64_t u, int64_t v)
{
    u -= kFixHalf;
    v -= kFixHalf;
    const int64_t tx = u >> 32, ty = v >> 32;
    const uint32_t fx = static_cast<uint32_t>(u >> 24) & 0xFF;
    const uint32_t fy = static_cast<uint32_t>(v >> 24) & 0xFF;
    if (s.inside) {
        const uint32_t* p = s.texels + static_cast<size_t>(ty) * s.width + static_cast<size_t>(tx);
        return Bilinear(p[0], p[1], p[s.width], p[s.width + 1], fx, fy);
    }
    return Bilinear(Fetch(s, tx, ty), Fetch(s, tx + 1, ty), Fetch(s, tx, ty + 1), Fetch(s, tx + 1, ty + 1), fx,
                    fy);
}

[[gnu::always_inline]] inline uint32_t Sample(const Sampler& s)
{
    return s.linear ? SampleLinear(s, s.u, s.v) : SamplePoint(s, s.u, s.v);
}

// The level of a stage's texture and the filter for a footprint of rho2 (squared level-0 texels per pixel).
inline void ChooseLevel(const SpanContext& ctx, int stage, double rho2, Sampler& s)
{
    const StageSetup& st = ctx.setup->stages[stage];
    const TextureView& tex = st.texture;
    const StagePlan& plan = ctx.plans[stage];
    const bool minify = rho2 > plan.minifyAbove;
    const DWORD filter = minify ? st.minFilter : st.magFilter;
    s.linear = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
    int level = 0;
    if (st.mipFilter != D3DTEXF_NONE && tex.levels > 1) {
        if (minify)
            while (level + 1 < tex.levels && rho2 >= plan.levelFrom[level + 1]) ++level;
        level = std::clamp(level, std::min(st.maxMipLevel, tex.levels - 1), tex.levels - 1);
    }
    s.texels = tex.level[level];
    s.alpha = tex.alpha[level];
    s.width = tex.width[level];
    s.height = tex.height[level];
    s.addressU = st.addressU;
    s.addressV = st.addressV;
    s.border = st.border;
}

// Whether every texel a run of `steps` further pixels reads lies inside the level.
[[gnu::always_inline]] inline void FindInside(Sampler& s, int steps)
{
    const int64_t half = s.linear ? kFixHalf : 0, reach = s.linear ? 1 : 0;
    const int64_t a0 = (s.u - half) >> 32, a1 = (s.u + s.du * steps - half) >> 32;
    const int64_t b0 = (s.v - half) >> 32, b1 = (s.v + s.dv * steps - half) >> 32;
    s.inside = std::min(a0, a1) >= 0 && std::max(a0, a1) + reach < s.width && std::min(b0, b1) >= 0 &&
               std::max(b0, b1) + reach < s.height;
}

// The smallest 32.32 value not below v.
[[gnu::always_inline]] inline int64_t CeilFixed(double v)
{
    constexpr double kLimit = 536870912.0;
    if (!(v == v)) return 0;
    v = std::clamp(v, -kLimit, kLimit) * kFixOne;
    const int64_t i = static_cast<int64_t>(v);
    return static_cast<double>(i) < v ? i + 1 : i;
}

// An affine triangle's stage: the level from the constant derivatives, and the coordinate planes in its texels.
inline void PrepareAffineStage(const SpanContext& ctx, int stage, AffineStage& out)
{
    const TextureView& tex = ctx.setup->stages[stage].texture;
    const Plane& pu = ctx.attr[kAttrTex + 2 * stage];
    const Plane& pv = ctx.attr[kAttrTex + 2 * stage + 1];
    const double w0 = tex.width[0], h0 = tex.height[0];
    const double dudx = pu.dx * w0, dvdx = pv.dx * h0, dudy = pu.dy * w0, dvdy = pv.dy * h0;
    const double rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    ChooseLevel(ctx, stage, rho2, out.sampler);
    const double wl = out.sampler.width, hl = out.sampler.height;
    out.u = Plane{pu.c * wl, pu.dx * wl, pu.dy * wl};
    out.v = Plane{pv.c * hl, pv.dx * hl, pv.dy * hl};
    out.du = CeilFixed(out.u.dx);
    out.dv = CeilFixed(out.v.dx);
}

// Sets up a stage's sampler for a perspective run: the level of detail from the derivatives at the run's ends,
// and the texel coordinates at the run's first pixel (u0, v0, normalised) and at its end point (u1, v1) `steps`
// pixels further; `shift` >= 0 says steps == 1 << shift. `firstRun` says the sampler is new to the span: where
// the footprint decides nothing, its level is chosen then and kept for the span's other runs.
[[gnu::always_inline]] inline void PrepareSampler(const SpanContext& ctx, int stage, double u0, double v0, double u1,
                                                 double v1, double invQ0, double invQ1, int steps, int shift,
                                                 bool firstRun, Sampler& s)
{
    const TextureView& tex = ctx.setup->stages[stage].texture;
    const Plane& pu = ctx.attr[kAttrTex + 2 * stage];
    const Plane& pv = ctx.attr[kAttrTex + 2 * stage + 1];

    if (ctx.plans[stage].footprintMatters) {
        // Derivatives in level-0 texels per pixel, d(A / q) = (dA - (A / q) dq) / q, averaged over the run's ends.
        const double w0 = tex.width[0] * 0.5, h0 = tex.height[0] * 0.5;
        const Plane& q = ctx.q;
        const double dudx = ((pu.dx - u0 * q.dx) * invQ0 + (pu.dx - u1 * q.dx) * invQ1) * w0;
        const double dvdx = ((pv.dx - v0 * q.dx) * invQ0 + (pv.dx - v1 * q.dx) * invQ1) * h0;
        const double dudy = ((pu.dy - u0 * q.dy) * invQ0 + (pu.dy - u1 * q.dy) * invQ1) * w0;
        const double dvdy = ((pv.dy - v0 * q.dy) * invQ0 + (pv.dy - v1 * q.dy) * invQ1) * h0;
        ChooseLevel(ctx, stage, std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy), s);
    } else if (firstRun) {
        ChooseLevel(ctx, stage, 0.0, s);
    }

    const double wl = s.width, hl = s.height;
    s.u = ToFixed(u0 * wl);
    s.v = ToFixed(v0 * hl);
    const int64_t ue = ToFixed(u1 * wl), ve = ToFixed(v1 * hl);
    s.du = shift >= 0 ? ShiftStepUp(s.u, ue, shift) : StepUp(s.u, ue, steps);
    s.dv = shift >= 0 ? ShiftStepUp(s.v, ve, shift) : StepUp(s.v, ve, steps);
    FindInside(s, steps);
}

// The general texture cascade.
[[gnu::always_inline]] inline uint32_t CombineGeneric(const SpanContext& ctx, const Sampler* samplers, uint32_t diffuse,
                               uint32_t specular)
{
    const PixelSetup& ps = *ctx.setup;
    StageInputs in{diffuse, diffuse, 0, ps.textureFactor, specular};
    for (int i = 0; i < ps.stageCount; ++i) {
        const StageSetup& st = ps.stages[i];
        const StagePlan& plan = ctx.plans[i];
        in.texture = st.textured ? Sample(samplers[i]) : 0xFF000000u;
        uint32_t rgb;
        if (plan.colorPassThrough) {
            rgb = in.current & 0x00FFFFFFu;
        } else {
            const uint32_t a1 = StageArgument(st.colorArg1, in), a2 = StageArgument(st.colorArg2, in);
            const uint32_t w = BlendWeight(st.colorOp, in);
            rgb = (StageChannel(st.colorOp, ChannelOf(a1, 16), ChannelOf(a2, 16), w) << 16) |
                  (StageChannel(st.colorOp, ChannelOf(a1, 8), ChannelOf(a2, 8), w) << 8) |
                  StageChannel(st.colorOp, ChannelOf(a1, 0), ChannelOf(a2, 0), w);
        }
        uint32_t alpha;
        if (plan.alphaDisabled || plan.alphaPassThrough) {
            alpha = in.current >> 24;
        } else {
            const uint32_t a1 = StageArgument(st.alphaArg1, in), a2 = StageArgument(st.alphaArg2, in);
            alpha = StageChannel(st.alphaOp, a1 >> 24, a2 >> 24, BlendWeight(st.alphaOp, in));
        }
        in.current = (alpha << 24) | rgb;
    }
    uint32_t out = in.current;
    if (ps.addSpecular) {
        out = (out & kAlphaMask) | (Min255(ChannelOf(out, 16) + ChannelOf(specular, 16)) << 16) |
              (Min255(ChannelOf(out, 8) + ChannelOf(specular, 8)) << 8) |
              Min255(ChannelOf(out, 0) + ChannelOf(specular, 0));
    }
    return out;
}

[[gnu::always_inline]] inline uint32_t StoreForTarget(D3DFORMAT format, uint32_t c)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return c;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        return QuantizeForTarget(format, c);
    default:
        return c | kAlphaMask;
    }
}

// The pixels of one run of a triangle with one texture and a flat colour (the sprites and targets of the game),
// written plainly: everything lives in locals, and each flag is fixed at compile time. It computes what the
// general loop computes, with the same functions.
struct LeanRunArgs {
    const Sampler* sampler; // with the run's first coordinates and steps
    int64_t z, dz;
    bool zInRange;
    bool depthTest, depthWrite;
    uint32_t depthMask;
    const bool* alphaPasses;
    uint32_t alphaMask, alphaRef; // the alpha test as a comparison (for testing four pixels at once)
    uint32_t diffuse;
    uint32_t* colourRow;
    uint16_t* depthRow;
    D3DFORMAT format;
};

// The wide runs' addressing of one axis (see WideRun), or false for the modes they do not have.
[[gnu::always_inline]] inline bool WideAddressing(bool inside, DWORD mode, int size, int32_t& wrap)
{
    if (inside || mode == D3DTADDRESS_CLAMP) {
        wrap = -1;
        return true;
    }
    if (mode == D3DTADDRESS_WRAP && (size & (size - 1)) == 0) {
        wrap = size - 1;
        return true;
    }
    return false;
}

template <bool kLinear, bool kModulateAlpha, bool kInside, bool kWhite, bool kDepth, bool kAlphaTest, bool kWrite,
          bool kOpaque, bool kPlainDepth>
void LeanRun(LeanRunArgs& a, int xs, int xl)
{
    // kPlainDepth: depth is tested and written, and stays within 0 to 1 over the run (the usual case).
    static_assert(!kPlainDepth || kDepth);
    const Sampler& s = *a.sampler;
    const uint32_t* const texels = s.texels;
    const uint8_t* const alphas = s.alpha;
    const size_t width = static_cast<size_t>(s.width), height = static_cast<size_t>(s.height);
    // Read field by field: the sampler was just written that way, and wider reads would wait for the stores.
    int64_t u = s.u, v = s.v, z = a.z;
    const int64_t du = s.du, dv = s.dv, dz = a.dz;
    const bool depthTest = kPlainDepth || a.depthTest, depthWrite = kPlainDepth || a.depthWrite;
    const bool zInRange = kPlainDepth || a.zInRange;
    const uint32_t depthMask = a.depthMask;
    const bool* const alphaPasses = a.alphaPasses;
    const uint32_t diffuse = a.diffuse;
    uint32_t* const colourRow = a.colourRow;
    uint16_t* const depthRow = a.depthRow;
#if defined(__SSE2__)
    const __m128i diffuseLanes = Lanes(kModulateAlpha ? diffuse : (diffuse | kAlphaMask));
#endif
    // Pictures drawn at their own size step exactly one texel per pixel along a row: the texels of the run are
    // then a plain row of the level (when the fraction of u stays clear of the next texel over the run).
    if constexpr (!kLinear && kInside && !kDepth) {
        const int64_t one = int64_t{1} << 32, frac = u & (one - 1), drift = (du - one) * (xl - xs);
        if (dv == 0 && frac + drift >= 0 && frac + drift < one && du >= one - (one >> 8) && du <= one + (one >> 8)) {
            const uint32_t* row = texels + static_cast<size_t>(v >> 32) * width + static_cast<size_t>(u >> 32);
            int x = xs;
#if defined(__SSE2__)
            // Unchanged texels onto an opaque target, four at a time; pixels that fail the alpha test get their
            // own colour back.
            if constexpr (kWhite && kWrite && kOpaque) {
                const __m128i opaque = _mm_set1_epi32(static_cast<int>(kAlphaMask));
                const CompareLanes test(a.alphaMask);
                const __m128i alphaRef = _mm_set1_epi32(static_cast<int>(a.alphaRef));
                for (; x + 3 <= xl; x += 4, row += 4) {
                    __builtin_prefetch(row + width); // the next row's texels
                    const __m128i texels4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                    __m128i out = _mm_or_si128(texels4, opaque);
                    __m128i* const to = reinterpret_cast<__m128i*>(colourRow + x);
                    if constexpr (kAlphaTest) {
                        const __m128i pass = test.Passes(_mm_srli_epi32(texels4, 24), alphaRef);
                        out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, _mm_loadu_si128(to)));
                    }
                    _mm_storeu_si128(to, out);
                }
            }
#endif
            for (; x <= xl; ++x, ++row) {
                uint32_t colour = *row;
                if constexpr (!kWhite && kWrite) {
#if defined(__SSE2__)
                    colour = Pack(ModulateLanes(Lanes(colour), diffuseLanes));
#else
                    colour = kModulateAlpha ? Modulate(colour, diffuse) : Modulate(colour, diffuse | kAlphaMask);
#endif
                }
                if constexpr (kAlphaTest) {
                    const uint32_t alpha = (kModulateAlpha && !kWhite && !kWrite) ? Mul8(colour >> 24, diffuse >> 24)
                                                                                 : colour >> 24;
                    if (!alphaPasses[alpha]) continue;
                }
                if constexpr (kWrite) colourRow[x] = kOpaque ? (colour | kAlphaMask) : StoreForTarget(a.format, colour);
            }
            return;
        }
    }
#if defined(__SSE2__)
    // Depth-only passes that test the texture's alpha, four pixels at a time: coordinates, tests and depth writes
    // in vectors, only the alpha bytes read one by one. (Products of texel rows and the row length are taken
    // in 16-bit halves, so the level must be narrower than 32768 texels.)
    if constexpr (!kWrite && kPlainDepth && kAlphaTest && !kLinear && kInside && (kWhite || !kModulateAlpha)) {
        if (alphas && width < 32768) {
            const CompareLanes alphaLanes(a.alphaMask), depthLanes(depthMask);
            const __m128i alphaRef = _mm_set1_epi32(static_cast<int>(a.alphaRef));
            const __m128i rowLength = _mm_set1_epi32(static_cast<int>(width));
            const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi32(0x8000), unbias = _mm_set1_epi16(-32768);
            // Two pixels' 32.32 values in each register; unsigned arithmetic gives the bits of the additions.
            auto at = [](int64_t first, int64_t step, uint64_t k) {
                return static_cast<long long>(static_cast<uint64_t>(first) + k * static_cast<uint64_t>(step));
            };
            auto pairs = [&](int64_t first, int64_t step, __m128i& low, __m128i& high, __m128i& step4) {
                low = _mm_set_epi64x(at(first, step, 1), at(first, step, 0));
                high = _mm_set_epi64x(at(first, step, 3), at(first, step, 2));
                step4 = _mm_set1_epi64x(at(0, step, 4));
            };
            __m128i u01, u23, du4, v01, v23, dv4, z01, z23, dz4;
            pairs(u, du, u01, u23, du4);
            pairs(v, dv, v01, v23, dv4);
            pairs(z + kFixHalf, dz, z01, z23, dz4);
            const int start = xs;
            for (; xs + 3 <= xl; xs += 4) {
                const __m128i index = _mm_add_epi32(_mm_madd_epi16(High32(v01, v23), rowLength), High32(u01, u23));
                const uint32_t i0 = static_cast<uint32_t>(_mm_cvtsi128_si32(index));
                const uint32_t i1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
                const uint32_t i2 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2)));
                const uint32_t i3 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3)));
                __builtin_prefetch(alphas + i0 + width); // the texel row the next row of pixels will read
                const __m128i alpha = _mm_setr_epi32(alphas[i0], alphas[i1], alphas[i2], alphas[i3]);
                const __m128i z16 = High32(z01, z23);
                uint16_t* const depth = depthRow + xs;
                const __m128i old = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth)), zero);
                const __m128i keep = _mm_and_si128(alphaLanes.Passes(alpha, alphaRef), depthLanes.Passes(z16, old));
                const __m128i merged = _mm_or_si128(_mm_and_si128(keep, z16), _mm_andnot_si128(keep, old));
                // Narrowed through signed saturation, which the offset keeps out of the way.
                const __m128i packed = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(merged, bias), zero), unbias);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(depth), packed);
                u01 = _mm_add_epi64(u01, du4), u23 = _mm_add_epi64(u23, du4);
                v01 = _mm_add_epi64(v01, dv4), v23 = _mm_add_epi64(v23, dv4);
                z01 = _mm_add_epi64(z01, dz4), z23 = _mm_add_epi64(z23, dz4);
            }
            const uint64_t done = static_cast<uint64_t>(xs - start);
            u = at(u, du, done), v = at(v, dv, done), z = at(z, dz, done);
        }
    }
#endif
    for (int x = xs; x <= xl; ++x, u += du, v += dv, z += dz) {
        uint32_t z16 = 0;
        if constexpr (kDepth) {
            z16 = DepthAt(z, zInRange);
            if (depthTest && !CompareByMask(depthMask, z16, depthRow[x])) continue;
        }
        uint32_t colour;
        if constexpr (kLinear) {
            const int64_t su = u - kFixHalf, sv = v - kFixHalf;
            const int64_t tx = su >> 32, ty = sv >> 32;
            const uint32_t fx = static_cast<uint32_t>(su >> 24) & 0xFF;
            const uint32_t fy = static_cast<uint32_t>(sv >> 24) & 0xFF;
#if defined(__SSE2__)
            __m128i lanes;
            // Runs that may leave the texture still read most pixels straight from it.
            if (kInside || (static_cast<uint64_t>(tx) < width - 1 && static_cast<uint64_t>(ty) < height - 1)) {
                const uint32_t* p = texels + static_cast<size_t>(ty) * width + static_cast<size_t>(tx);
                // The next row of pixels will most likely read the texel row below these two: ask for it now,
                // so that it comes from the cache rather than from memory.
                __builtin_prefetch(p + 2 * width);
                lanes = BilinearRows(p, p + width, fx, fy);
            } else {
                lanes = BilinearLanes(Fetch(s, tx, ty), Fetch(s, tx + 1, ty), Fetch(s, tx, ty + 1),
                                      Fetch(s, tx + 1, ty + 1), fx, fy);
            }
            if constexpr (kWhite || !kWrite)
                colour = Pack(lanes);
            else
                colour = Pack(ModulateLanes(lanes, diffuseLanes));
#else
            uint32_t t00, t10, t01, t11;
            if constexpr (kInside) {
                const uint32_t* p = texels + static_cast<size_t>(ty) * width + static_cast<size_t>(tx);
                t00 = p[0], t10 = p[1], t01 = p[width], t11 = p[width + 1];
            } else {
                t00 = Fetch(s, tx, ty), t10 = Fetch(s, tx + 1, ty), t01 = Fetch(s, tx, ty + 1);
                t11 = Fetch(s, tx + 1, ty + 1);
            }
            colour = Bilinear(t00, t10, t01, t11, fx, fy);
            if constexpr (!kWhite && kWrite)
                colour = kModulateAlpha ? Modulate(colour, diffuse) : (Modulate(colour, diffuse | kAlphaMask));
#endif
        } else {
            const int64_t tx = u >> 32, ty = v >> 32;
            if (kInside || (static_cast<uint64_t>(tx) < width && static_cast<uint64_t>(ty) < height)) {
                const size_t at = static_cast<size_t>(ty) * width + static_cast<size_t>(tx);
                // Without a colour to write only the alpha is looked at.
                if constexpr (!kWrite) {
                    if (alphas) {
                        __builtin_prefetch(alphas + at + width);
                        colour = uint32_t{alphas[at]} << 24;
                    } else {
                        colour = texels[at];
                    }
                } else {
                    __builtin_prefetch(texels + at + width);
                    colour = texels[at];
                }
            } else {
                colour = Fetch(s, tx, ty);
            }
            if constexpr (!kWhite && kWrite) {
#if defined(__SSE2__)
                colour = Pack(ModulateLanes(Lanes(colour), diffuseLanes));
#else
                colour = kModulateAlpha ? Modulate(colour, diffuse) : Modulate(colour, diffuse | kAlphaMask);
#endif
            }
        }
        if constexpr (kAlphaTest) {
            const uint32_t alpha = (kModulateAlpha && !kWhite) ? (kWrite ? colour >> 24 : Mul8(colour >> 24, diffuse >> 24))
                                                               : colour >> 24;
            if (!alphaPasses[alpha]) continue;
        }
        if constexpr (kWrite) colourRow[x] = kOpaque ? (colour | kAlphaMask) : StoreForTarget(a.format, colour);
        if constexpr (kDepth) {
            if (depthWrite) depthRow[x] = static_cast<uint16_t>(z16);
        }
    }
    a.z = z;
}

// Calls f with the three flags as compile-time constants (std::true_type or std::false_type).
template <typename F>
[[gnu::always_inline]] inline void WithFlags(F&& f, bool a, bool b, bool c)
{
    using Yes = std::true_type;
    using No = std::false_type;
    if (a) {
        if (b)
            c ? f(Yes{}, Yes{}, Yes{}) : f(Yes{}, Yes{}, No{});
        else
            c ? f(Yes{}, No{}, Yes{}) : f(Yes{}, No{}, No{});
    } else {
        if (b)
            c ? f(No{}, Yes{}, Yes{}) : f(No{}, Yes{}, No{});
        else
            c ? f(No{}, No{}, Yes{}) : f(No{}, No{}, No{});
    }
}

template <TexKind T, CombineKind C, AlphaKind A, DepthKind D, OutputKind O>
void SpanLoop(const SpanContext& ctx, int y, int x0, int x1)
{
    const PixelSetup& ps = *ctx.setup;
    const RenderTarget& rt = *ctx.target;
    uint32_t* const colourRow = rt.colour + static_cast<size_t>(y) * rt.width;
    uint16_t* const depthRow = rt.depth ? rt.depth + static_cast<size_t>(y) * rt.width : nullptr;
    const double py = y;
    if (ctx.pixelCounter) *ctx.pixelCounter += static_cast<uint64_t>(x1 - x0 + 1);

    int64_t z = 0, dz = 0;
    bool zInRange = false;
    if constexpr (D == DepthKind::Any) {
        z = ToFixed(ctx.z.At(x0, py) * 65535.0);
        // The plane's own step (a division per span would cost more than short spans take to fill), bounded so
        // that the span's end value stays inside 64 bits: a step of the whole depth range clamps anyway.
        constexpr int64_t kStepLimit = int64_t{1} << 48;
        dz = x1 > x0 ? std::clamp(ToFixed(ctx.z.dx * 65535.0), -kStepLimit, kStepLimit) : 0;
        // Depth outside 0 to 1 is clamped; spans wholly inside need no clamping.
        const int64_t zEnd = z + dz * (x1 - x0), top = (int64_t{65535} << 32) + kFixHalf - 1;
        zInRange = std::min(z, zEnd) >= -kFixHalf && std::max(z, zEnd) <= top;
    }
    // Shading is needed unless the colour is thrown away and no alpha test looks at it.
    constexpr bool kShade = !(O == OutputKind::None && A == AlphaKind::Off);
    // The specialised loops sample one stage and keep its coordinates in locals.
    constexpr bool kOneStage = T == TexKind::Point || T == TexKind::Linear;
    const int stageCount = (T == TexKind::Any) ? ps.stageCount : 1;
    const bool opaqueTarget = rt.format == D3DFMT_X8R8G8B8;
    // Locals, not fields: the compiler must otherwise reload them after every pixel stored.
    const bool depthTest = ps.depthTest, depthWrite = ps.depthWrite, alphaTest = ps.alphaTest;
    const uint32_t depthMask = ps.depthMask;
    const bool* const alphaPasses = ps.alphaPasses;
    const bool diffuseVarying = ctx.diffuseVarying;
    const uint32_t flatDiffuse = ctx.diffuse;

    Sampler samplers[T == TexKind::Any ? kMaxStages : 1];
    int64_t diff[4] = {}, ddiff[4] = {}, specularAcc[3] = {}, specularStep[3] = {};

    // Untextured spans of one colour (lit text, flat-shaded meshes): the colour and the alpha test's answer are
    // the same for every pixel, so only depth and the output remain per pixel.
    if constexpr (T == TexKind::None && kShade) {
        if (!diffuseVarying && !(ctx.specularVarying && ps.addSpecular)) {
            if (!ctx.flatColourReady) {
                ctx.flatColour =
                    C == CombineKind::Diffuse ? flatDiffuse : CombineGeneric(ctx, samplers, flatDiffuse, ctx.specular);
                ctx.flatColourReady = true;
            }
            const uint32_t colour = ctx.flatColour;
            if (A == AlphaKind::Any && alphaTest && !alphaPasses[colour >> 24]) return;
            const uint32_t stored = opaqueTarget ? (colour | kAlphaMask) : StoreForTarget(rt.format, colour);
            for (int x = x0; x <= x1; ++x) {
                uint32_t z16 = 0;
                if constexpr (D == DepthKind::Any) {
                    z16 = DepthAt(z, zInRange);
                    z += dz;
                    if (depthTest && !CompareByMask(depthMask, z16, depthRow[x])) continue;
                }
                if constexpr (O == OutputKind::Write) {
                    colourRow[x] = stored;
                } else if constexpr (O == OutputKind::Any) {
                    colourRow[x] = ps.blend ? StoreForTarget(rt.format, Blend(colour, colourRow[x], ps.srcBlend,
                                                                              ps.destBlend, ps.blendOp))
                                            : stored;
                }
                if constexpr (D == DepthKind::Any) {
                    if (depthWrite) depthRow[x] = static_cast<uint16_t>(z16);
                }
            }
            return;
        }
    }

    // Runs: with perspective, the longest power of two n for which linear steps stay within a quarter of a pixel
    // of the exact values (they are off by up to n * n / 4 * |dq/dx| / q pixels); without, the whole span.
    int runShift = -1;
    if (ctx.perspective) {
        const double qmin = std::min(ctx.q.At(x0, py), ctx.q.At(x1, py));
        const double slope = std::fabs(ctx.q.dx);
        runShift = kLongestRunShift;
        while (runShift > 0 && double(int64_t{1} << (2 * runShift)) * slope > qmin) --runShift;
    }
    const int runLength = runShift >= 0 ? 1 << runShift : x1 - x0 + 1;

    // The attributes' exact values at the current run's first pixel; each run's end point is the next one's start.
    const int stages = kShade && T != TexKind::None ? stageCount : 0;
    double invQ0 = ctx.perspective ? 1.0 / ctx.q.At(x0, py) : 1.0;
    double start[kAttrCount];
    auto evaluate = [&](double x, double invQ, double* out) {
        if (ctx.diffuseVarying)
            for (int c = 0; c < 4; ++c) out[kAttrDiffuse + c] = ctx.attr[kAttrDiffuse + c].At(x, py) * invQ;
        if (C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular)
            for (int c = 0; c < 3; ++c) out[kAttrSpecular + c] = ctx.attr[kAttrSpecular + c].At(x, py) * invQ;
        if (ctx.perspective) {
            for (int i = 0; i < stages; ++i) {
                if (!ps.stages[i].textured) continue;
                out[kAttrTex + 2 * i] = ctx.attr[kAttrTex + 2 * i].At(x, py) * invQ;
                out[kAttrTex + 2 * i + 1] = ctx.attr[kAttrTex + 2 * i + 1].At(x, py) * invQ;
            }
        }
    };
    // Moves a run's end values to the next run's start (only the attributes in use).
    auto CopyUsed = [&](const double* from, double* to) {
        if (ctx.diffuseVarying)
            for (int c = 0; c < 4; ++c) to[kAttrDiffuse + c] = from[kAttrDiffuse + c];
        if (C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular)
            for (int c = 0; c < 3; ++c) to[kAttrSpecular + c] = from[kAttrSpecular + c];
        if (ctx.perspective)
            for (int i = 0; i < stages; ++i) {
                to[kAttrTex + 2 * i] = from[kAttrTex + 2 * i];
                to[kAttrTex + 2 * i + 1] = from[kAttrTex + 2 * i + 1];
            }
    };
    if constexpr (kShade) evaluate(x0, invQ0, start);

    // Runs for the wide loops, passed together once the span's runs are known: the wide loops set up their
    // constants once per call. They take filtered runs, and the depth-only runs that test the texture's alpha;
    // other point-sampled runs have quicker loops of their own below.
    constexpr bool kLean = kShade && kOneStage && (C == CombineKind::ModulateTexAlpha || C == CombineKind::ModulateBoth);
    constexpr bool kLinearRuns = T == TexKind::Linear, kDepthRuns = D == DepthKind::Any;
    constexpr bool kWriteRuns = O == OutputKind::Write;
    constexpr bool kBoth = C == CombineKind::ModulateBoth;
    constexpr bool kDepthOnlyRuns = !kLinearRuns && !kWriteRuns && kDepthRuns && A == AlphaKind::Any;
    const bool whiteRuns = ctx.diffuse == 0xFFFFFFFFu;
    const bool wideSpan = kLean && (kLinearRuns || (kDepthOnlyRuns && alphaTest && (whiteRuns || !kBoth))) &&
                          ctx.wide && !ctx.diffuseVarying && (opaqueTarget || !kWriteRuns) &&
                          (!kDepthRuns || (depthTest && depthWrite && zInRange));
    [[maybe_unused]] WideRun wideRuns[kLean ? 16 : 1];
    size_t wideCount = 0;
    auto FlushWide = [&] {
        if (wideCount == 0) return;
        const bool modulate = !whiteRuns && (kWriteRuns || kBoth);
        const unsigned flags = (kDepthRuns ? kWideDepth : 0u) |
                               (A == AlphaKind::Any && alphaTest ? kWideAlphaTest : 0u) |
                               (kWriteRuns ? kWideWrite : 0u) | (modulate ? kWideModulate : 0u);
        const WideSpanArgs span{dz,        kBoth ? ctx.diffuse : (ctx.diffuse | kAlphaMask),
                                depthMask, ps.alphaMask,
                                ps.alphaRef, colourRow,
                                depthRow,  static_cast<int>(rt.width)};
        if constexpr (kLinearRuns)
            WideSpan(flags, span, wideRuns, static_cast<int>(wideCount));
        else
            WideDepthOnlySpan(span, wideRuns, static_cast<int>(wideCount));
        wideCount = 0;
    };

    for (int xs = x0; xs <= x1;) {
        // A run covers [xs, xs + steps] when it is the last, else [xs, xs + steps) with its end at the next start.
        const bool last = xs + runLength > x1;
        const int steps = last ? x1 - xs : runLength;
        const int count = last ? steps + 1 : steps;
        const int shift = last ? -1 : runShift;
        double end[kAttrCount];
        double invQ1 = 1.0;
        if constexpr (kShade) {
            const int xe = xs + steps;
            const bool specular = C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular;
            if (ctx.perspective) {
                invQ1 = 1.0 / ctx.q.At(xe, py);
                evaluate(xe, invQ1, end);
                auto step = [&](int64_t a, int64_t b) {
                    return shift >= 0 ? ShiftStepUp(a, b, shift) : StepUp(a, b, steps);
                };
                if (ctx.diffuseVarying) {
                    for (int c = 0; c < 4; ++c) {
                        diff[c] = ToFixed(std::clamp(start[kAttrDiffuse + c], 0.0, 255.0));
                        ddiff[c] = step(diff[c], ToFixed(std::clamp(end[kAttrDiffuse + c], 0.0, 255.0)));
                    }
                }
                if (specular) {
                    for (int c = 0; c < 3; ++c) {
                        specularAcc[c] = ToFixed(std::clamp(start[kAttrSpecular + c], 0.0, 255.0));
                        specularStep[c] = step(specularAcc[c], ToFixed(std::clamp(end[kAttrSpecular + c], 0.0, 255.0)));
                    }
                }
            } else {
                // One run per span, with the triangle's constant steps.
                if (ctx.diffuseVarying) {
                    for (int c = 0; c < 4; ++c) {
                        diff[c] = ToFixed(std::clamp(start[kAttrDiffuse + c], 0.0, 255.0));
                        ddiff[c] = ctx.diffuseStep[c];
                    }
                }
                if (specular) {
                    for (int c = 0; c < 3; ++c) {
                        specularAcc[c] = ToFixed(std::clamp(start[kAttrSpecular + c], 0.0, 255.0));
                        specularStep[c] = ctx.specularStep[c];
                    }
                }
            }
            for (int i = 0; i < stages; ++i) {
                if (!ps.stages[i].textured) continue;
                if (ctx.perspective) {
                    PrepareSampler(ctx, i, start[kAttrTex + 2 * i], start[kAttrTex + 2 * i + 1], end[kAttrTex + 2 * i],
                                   end[kAttrTex + 2 * i + 1], invQ0, invQ1, steps, shift, xs == x0, samplers[i]);
                } else {
                    const AffineStage& a = ctx.affine[i];
                    Sampler& smp = samplers[i];
                    smp = a.sampler;
                    smp.u = ToFixed(a.u.At(xs, py));
                    smp.v = ToFixed(a.v.At(xs, py));
                    smp.du = a.du;
                    smp.dv = a.dv;
                    FindInside(smp, steps);
                }
            }
        }
        const int xl = xs + count - 1;
        const Sampler& s0 = samplers[0];
        // The pixels of the run; the flags, fixed per run, let the compiler drop what a run does not need.
        auto pixels = [&](auto insideTag, auto opaqueTag, auto whiteTag) {
            constexpr bool kInside = decltype(insideTag)::value;   // no texture addressing
            constexpr bool kOpaque = decltype(opaqueTag)::value;   // X8R8G8B8 target
            constexpr bool kWhite = decltype(whiteTag)::value;     // constant white diffuse: texel unchanged
            int64_t u = 0, v = 0, du = 0, dv = 0;
            if constexpr (kOneStage && kShade) u = s0.u, v = s0.v, du = s0.du, dv = s0.dv;
            const Sampler& direct = s0;
            const uint32_t* const texels = s0.texels;
            const size_t texWidth = static_cast<size_t>(s0.width);
            // Texel reads: straight from the level when the run stays inside it.
            auto point = [&]() {
                if constexpr (kInside)
                    return texels[static_cast<size_t>(v >> 32) * texWidth + static_cast<size_t>(u >> 32)];
                else
                    return SamplePoint(direct, u, v);
            };
#if defined(__SSE2__)
            const __m128i diffuseLanes = Lanes(C == CombineKind::ModulateTexAlpha ? (ctx.diffuse | kAlphaMask) : ctx.diffuse);
#endif
            auto advance = [&] {
                if constexpr (D == DepthKind::Any) z += dz;
                if constexpr (kShade) {
                    if (diffuseVarying)
                        for (int c = 0; c < 4; ++c) diff[c] += ddiff[c];
                    if (C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular)
                        for (int c = 0; c < 3; ++c) specularAcc[c] += specularStep[c];
                    if constexpr (kOneStage) {
                        u += du;
                        v += dv;
                    } else if constexpr (T != TexKind::None) {
                        for (int i = 0; i < stageCount; ++i) {
                            if (!ps.stages[i].textured) continue; // (only textured stages have samplers)
                            samplers[i].u += samplers[i].du;
                            samplers[i].v += samplers[i].dv;
                        }
                    }
                }
            };
            for (int x = xs; x <= xl; ++x, advance()) {
                uint32_t z16 = 0;
                if constexpr (D == DepthKind::Any) {
                    z16 = DepthAt(z, zInRange);
                    if (depthTest && !CompareByMask(depthMask, z16, depthRow[x])) continue;
                }
                uint32_t colour = 0;
                if constexpr (kShade) {
                    const uint32_t diffuse =
                        diffuseVarying ? PackArgb(FixedToByte(diff[3]), FixedToByte(diff[0]), FixedToByte(diff[1]),
                                                  FixedToByte(diff[2]))
                                       : flatDiffuse;
                    if constexpr (C == CombineKind::Diffuse) {
                        colour = diffuse;
                    } else if constexpr (C == CombineKind::Generic) {
                        const uint32_t specular =
                            ctx.specularVarying
                                ? PackArgb(0, FixedToByte(specularAcc[0]), FixedToByte(specularAcc[1]), FixedToByte(specularAcc[2]))
                                : ctx.specular;
                        colour = CombineGeneric(ctx, samplers, diffuse, specular);
                    } else if constexpr (O == OutputKind::None) {
                        // Only the alpha test looks at the result.
                        const uint32_t texel = T == TexKind::Linear ? SampleLinear(direct, u, v) : point();
                        colour = (C == CombineKind::ModulateBoth && !kWhite) ? Mul8(texel >> 24, diffuse >> 24) << 24
                                                                             : (texel & kAlphaMask);
                    } else if constexpr (T == TexKind::Linear) {
                #if defined(__SSE2__)
                        const int64_t su = u - kFixHalf, sv = v - kFixHalf;
                        const int64_t tx = su >> 32, ty = sv >> 32;
                        const uint32_t fx = static_cast<uint32_t>(su >> 24) & 0xFF;
                        const uint32_t fy = static_cast<uint32_t>(sv >> 24) & 0xFF;
                        __m128i lanes;
                        if (kInside) {
                            const uint32_t* p = texels + static_cast<size_t>(ty) * texWidth + static_cast<size_t>(tx);
                            lanes = BilinearLanes(p[0], p[1], p[texWidth], p[texWidth + 1], fx, fy);
                        } else {
                            lanes = BilinearLanes(Fetch(direct, tx, ty), Fetch(direct, tx + 1, ty), Fetch(direct, tx, ty + 1),
                                                  Fetch(direct, tx + 1, ty + 1), fx, fy);
                        }
                        if (!kWhite && !diffuseVarying) {
                            colour = Pack(ModulateLanes(lanes, diffuseLanes));
                        } else {
                            const uint32_t texel = Pack(lanes);
                            colour = kWhite ? texel
                                            : (C == CombineKind::ModulateBoth
                                                   ? Modulate(texel, diffuse)
                                                   : (Modulate(texel, diffuse) & 0x00FFFFFFu) | (texel & kAlphaMask));
                        }
#else
                        const uint32_t texel = SampleLinear(direct, u, v);
                        colour = kWhite ? texel
                                        : (C == CombineKind::ModulateBoth
                                               ? Modulate(texel, diffuse)
                                               : (Modulate(texel, diffuse) & 0x00FFFFFFu) | (texel & kAlphaMask));
#endif
                    } else {
                        const uint32_t texel = point();
                        if constexpr (kWhite) {
                            colour = texel;
                        } else {
#if defined(__SSE2__)
                            if (!diffuseVarying) {
                                colour = Pack(ModulateLanes(Lanes(texel), diffuseLanes));
                            } else
#endif
                                colour = C == CombineKind::ModulateBoth
                                             ? Modulate(texel, diffuse)
                                             : (Modulate(texel, diffuse) & 0x00FFFFFFu) | (texel & kAlphaMask);
                        }
                    }
                    if constexpr (A == AlphaKind::Any) {
                        if (alphaTest && !alphaPasses[colour >> 24]) continue;
                    }
                }
                if constexpr (O == OutputKind::Write) {
                    colourRow[x] = kOpaque ? (colour | kAlphaMask) : StoreForTarget(rt.format, colour);
                } else if constexpr (O == OutputKind::Any) {
                    const uint32_t out =
                        ps.blend ? Blend(colour, colourRow[x], ps.srcBlend, ps.destBlend, ps.blendOp) : colour;
                    colourRow[x] = StoreForTarget(rt.format, out);
                }
                if constexpr (D == DepthKind::Any) {
                    if (depthWrite) depthRow[x] = static_cast<uint16_t>(z16);
                }
            }
        };
        // Without shading no sampler was set up: only the general pixel loop's depth work remains.
        if constexpr (kShade && kOneStage && (C == CombineKind::ModulateTexAlpha || C == CombineKind::ModulateBoth)) {
            if (!ctx.diffuseVarying) {
                LeanRunArgs args{&s0,         z,            dz,          zInRange,  depthTest, depthWrite, depthMask,
                                 alphaPasses,
                                 ps.alphaMask, ps.alphaRef, ctx.diffuse, colourRow, depthRow, rt.format};
                constexpr bool kLinear = T == TexKind::Linear;
                constexpr bool kDepth = D == DepthKind::Any, kAlpha = A == AlphaKind::Any;
                constexpr bool kWrite = O == OutputKind::Write;
                const bool white = ctx.diffuse == 0xFFFFFFFFu;
                const bool plainDepth = kDepth && depthTest && depthWrite && zInRange;
                auto run = [&](auto inside, auto opaque, auto whiteTag) {
                    constexpr bool kInsideRun = decltype(inside)::value, kWhiteRun = decltype(whiteTag)::value;
                    constexpr bool kOpaqueRun = decltype(opaque)::value;
                    if (plainDepth)
                        LeanRun<kLinear, kBoth, kInsideRun, kWhiteRun, kDepth, kAlpha, kWrite, kOpaqueRun, kDepth>(args, xs,
                                                                                                                  xl);
                    else
                        LeanRun<kLinear, kBoth, kInsideRun, kWhiteRun, kDepth, kAlpha, kWrite, kOpaqueRun, false>(args, xs,
                                                                                                                 xl);
                };
                int32_t wrapU = -1, wrapV = -1;
                const bool wideRun = kLinearRuns ? WideAddressing(s0.inside, s0.addressU, s0.width, wrapU) &&
                                                       WideAddressing(s0.inside, s0.addressV, s0.height, wrapV)
                                                 : s0.inside && s0.alpha && s0.width < 32768 && s0.height < 32768;
                if (wideSpan && wideRun) {
                    // Kept for one call with the span's other runs.
                    if (wideCount == std::size(wideRuns)) FlushWide();
                    wideRuns[wideCount++] = WideRun{s0.texels, s0.alpha, s0.width, s0.inside, wrapU, wrapV,
                                                    s0.width - 1, s0.height - 1, s0.u, s0.v, s0.du, s0.dv, z, xs,
                                                    xl - xs + 1};
                    const uint64_t n = static_cast<uint64_t>(xl - xs + 1);
                    args.z = static_cast<int64_t>(static_cast<uint64_t>(z) + n * static_cast<uint64_t>(dz));
                } else {
                    WithFlags(run, s0.inside, opaqueTarget, white);
                }
                z = args.z;
                xs = xl + 1;
                if constexpr (kShade) {
                    CopyUsed(end, start);
                    invQ0 = invQ1;
                }
                continue;
            }
            WithFlags(pixels, s0.inside, opaqueTarget, false); // the diffuse colour varies here
        } else if (opaqueTarget) {
            pixels(std::false_type{}, std::true_type{}, std::false_type{});
        } else {
            pixels(std::false_type{}, std::false_type{}, std::false_type{});
        }
        xs = xl + 1;
        if constexpr (kShade) {
            CopyUsed(end, start);
            invQ0 = invQ1;
        }
    }
    FlushWide();
}

} // namespace platform::d3d
