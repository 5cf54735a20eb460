#pragma once
// Texture sampling for the span loops: 32.32 fixed point, texel reads with the address modes, point and bilinear
// samples, the choice of level, and the set-up of a stage's coordinates for a whole triangle (affine) or for
// one run of pixels (perspective). Private to the rasterizer.
#include <algorithm>
#include <cstdint>

#include "d3d8/PixelOps.h"
#include "d3d8/SpanContext.h"

namespace platform::d3d {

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
    const uint32_t* const previousLevel = firstRun ? nullptr : s.texels;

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
    // A run starts where the previous one ended: at the same level its start is that run's end point.
    const bool sameLevel = s.texels == previousLevel;
    s.u = sameLevel ? s.uEnd : ToFixed(u0 * wl);
    s.v = sameLevel ? s.vEnd : ToFixed(v0 * hl);
    const int64_t ue = ToFixed(u1 * wl), ve = ToFixed(v1 * hl);
    s.uEnd = ue;
    s.vEnd = ve;
    s.du = shift >= 0 ? ShiftStepUp(s.u, ue, shift) : StepUp(s.u, ue, steps);
    s.dv = shift >= 0 ? ShiftStepUp(s.v, ve, shift) : StepUp(s.v, ve, steps);
    FindInside(s, steps);
}

} // namespace platform::d3d
