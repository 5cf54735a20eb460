#pragma once
// The span loops: one template, instantiated once with every choice left to run time (the general loop) and
// several times with the common choices fixed at compile time. Because every instantiation runs the same code,
// the specialised loops give exactly the pixels of the general one, only faster. Private to the rasterizer.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "d3d8/PixelOps.h"
#include "d3d8/SpanContext.h"

namespace platform::d3d {

enum class TexKind { None, Point, Linear, Any };
// Modulate: one textured stage, colour = texture x diffuse. ModulateTexAlpha takes the texture's alpha,
// ModulateBoth modulates alpha too. Diffuse: the diffuse colour passes unchanged.
enum class CombineKind { Generic, ModulateTexAlpha, ModulateBoth, Diffuse };
enum class AlphaKind { Off, Any };
enum class DepthKind { Off, Any };
// Write: plain writes. None: the colour buffer keeps its pixels (blend ZERO, ONE: depth-only passes).
enum class OutputKind { Write, None, Any };

// Perspective is exact at both ends of runs of at most this many pixels and linear inside them.
constexpr int kPerspectiveRun = 16;

constexpr double kFixOne = 4294967296.0; // 32.32 fixed point
constexpr int64_t kFixHalf = int64_t{1} << 31;

inline int64_t ToFixed(double v)
{
    constexpr double kLimit = 536870912.0; // 2^29 keeps differences of two values inside 64 bits
    if (!(v == v)) return 0;               // NaN from degenerate input
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int64_t>(std::floor(v * kFixOne + 0.5));
}

// The per-pixel step from `from` to `to` over `steps` steps, rounded up, so that stepped values never fall below
// the exact ones: a texel coordinate that is exactly an integer at a pixel centre selects that texel.
inline int64_t StepUp(int64_t from, int64_t to, int steps)
{
    if (steps <= 0) return 0;
    const int64_t d = to - from;
    int64_t q = d / steps;
    if (d % steps > 0) ++q;
    return q;
}

inline uint32_t FixedToByte(int64_t v)
{
    const int64_t b = (v + kFixHalf) >> 32;
    return b < 0 ? 0u : (b > 255 ? 255u : static_cast<uint32_t>(b));
}

// A texture stage's sampling state for one run of pixels.
struct Sampler {
    const uint32_t* texels = nullptr;
    int width = 1, height = 1;
    bool linear = false;
    DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
    uint32_t border = 0;
    int64_t u = 0, v = 0, du = 0, dv = 0;
};

inline uint32_t Fetch(const Sampler& s, int64_t tx, int64_t ty)
{
    const int x = AddressTexel(tx, s.width, s.addressU);
    const int y = AddressTexel(ty, s.height, s.addressV);
    if (x < 0 || y < 0) return s.border;
    return s.texels[static_cast<size_t>(y) * s.width + x];
}

inline uint32_t SamplePoint(const Sampler& s) { return Fetch(s, s.u >> 32, s.v >> 32); }

inline uint32_t SampleLinear(const Sampler& s)
{
    const int64_t u = s.u - kFixHalf, v = s.v - kFixHalf;
    const int64_t tx = u >> 32, ty = v >> 32;
    const uint32_t fx = static_cast<uint32_t>(u >> 24) & 0xFF;
    const uint32_t fy = static_cast<uint32_t>(v >> 24) & 0xFF;
    return Bilinear(Fetch(s, tx, ty), Fetch(s, tx + 1, ty), Fetch(s, tx, ty + 1), Fetch(s, tx + 1, ty + 1), fx,
                    fy);
}

inline uint32_t Sample(const Sampler& s) { return s.linear ? SampleLinear(s) : SamplePoint(s); }

// Sets up a stage's sampler for the run from xs to xl on row y: level of detail at the run's middle, the level
// and filter it selects, and the texel coordinates at both ends.
inline void PrepareSampler(const SpanContext& ctx, int stage, double xs, double xl, double y, double invQs,
                           double invQl, int steps, Sampler& s)
{
    const StageSetup& st = ctx.setup->stages[stage];
    const TextureView& tex = st.texture;
    const Plane& pu = ctx.attr[kAttrTex + 2 * stage];
    const Plane& pv = ctx.attr[kAttrTex + 2 * stage + 1];

    const double xm = (xs + xl) * 0.5;
    const double qm = ctx.q.At(xm, y);
    const double um = pu.At(xm, y) / qm, vm = pv.At(xm, y) / qm;
    const double w0 = tex.width[0], h0 = tex.height[0];
    const double dudx = (pu.dx - um * ctx.q.dx) / qm * w0, dvdx = (pv.dx - vm * ctx.q.dx) / qm * h0;
    const double dudy = (pu.dy - um * ctx.q.dy) / qm * w0, dvdy = (pv.dy - vm * ctx.q.dy) / qm * h0;
    const double rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    const double lod = (rho2 > 0 ? 0.5 * std::log2(rho2) : -64.0) + st.lodBias;

    const DWORD filter = lod > 0 ? st.minFilter : st.magFilter;
    s.linear = filter == D3DTEXF_LINEAR || filter == D3DTEXF_ANISOTROPIC;
    int level = 0;
    if (st.mipFilter != D3DTEXF_NONE && tex.levels > 1) {
        level = lod > 0 ? static_cast<int>(std::floor(lod + 0.5)) : 0;
        level = std::clamp(level, std::min(st.maxMipLevel, tex.levels - 1), tex.levels - 1);
    }
    s.texels = tex.level[level];
    s.width = tex.width[level];
    s.height = tex.height[level];
    s.addressU = st.addressU;
    s.addressV = st.addressV;
    s.border = st.border;

    const double wl = s.width, hl = s.height;
    s.u = ToFixed(pu.At(xs, y) * invQs * wl);
    s.v = ToFixed(pv.At(xs, y) * invQs * hl);
    s.du = StepUp(s.u, ToFixed(pu.At(xl, y) * invQl * wl), steps);
    s.dv = StepUp(s.v, ToFixed(pv.At(xl, y) * invQl * hl), steps);
}

// The general texture cascade.
inline uint32_t CombineGeneric(const SpanContext& ctx, const Sampler* samplers, uint32_t diffuse,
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

inline uint32_t StoreForTarget(D3DFORMAT format, uint32_t c)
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
    if constexpr (D == DepthKind::Any) {
        z = ToFixed(ctx.z.At(x0, py) * 65535.0);
        dz = x1 > x0 ? (ToFixed(ctx.z.At(x1, py) * 65535.0) - z) / (x1 - x0) : 0;
    }
    // Shading is needed unless the colour is thrown away and no alpha test looks at it.
    constexpr bool kShade = !(O == OutputKind::None && A == AlphaKind::Off);
    const int stageCount = (T == TexKind::Any) ? ps.stageCount : 1;
    const int runLength = ctx.perspective ? kPerspectiveRun : (x1 - x0 + 1);

    Sampler samplers[kMaxStages];
    int64_t diff[4] = {}, ddiff[4] = {}, spec[3] = {}, dspec[3] = {};

    for (int xs = x0; xs <= x1;) {
        int xl = std::min(xs + runLength - 1, x1);
        double invQs = 1.0, invQl = 1.0;
        if (kShade && ctx.perspective) {
            // Linear steps inside a run of n pixels are off the exact values by up to n * n / 4 * |dq/dx| / q
            // pixels; runs are halved until that is at most a quarter of a pixel.
            const double qs = ctx.q.At(xs, py);
            double ql = ctx.q.At(xl, py);
            const double slope = std::fabs(ctx.q.dx);
            while (xl > xs) {
                const double n = xl - xs + 1;
                if (n * n * slope <= std::min(qs, ql)) break;
                xl = xs + (xl - xs + 1) / 2 - 1;
                ql = ctx.q.At(xl, py);
            }
            invQs = 1.0 / qs;
            invQl = 1.0 / ql;
        }
        const int steps = xl - xs;
        if constexpr (kShade) {
            if (ctx.diffuseVarying) {
                for (int c = 0; c < 4; ++c) {
                    const Plane& p = ctx.attr[kAttrDiffuse + c];
                    diff[c] = ToFixed(std::clamp(p.At(xs, py) * invQs, 0.0, 255.0));
                    ddiff[c] = StepUp(diff[c], ToFixed(std::clamp(p.At(xl, py) * invQl, 0.0, 255.0)), steps);
                }
            }
            if (C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular) {
                for (int c = 0; c < 3; ++c) {
                    const Plane& p = ctx.attr[kAttrSpecular + c];
                    spec[c] = ToFixed(std::clamp(p.At(xs, py) * invQs, 0.0, 255.0));
                    dspec[c] = StepUp(spec[c], ToFixed(std::clamp(p.At(xl, py) * invQl, 0.0, 255.0)), steps);
                }
            }
            if constexpr (T != TexKind::None) {
                for (int i = 0; i < stageCount; ++i)
                    if (ps.stages[i].textured) PrepareSampler(ctx, i, xs, xl, py, invQs, invQl, steps, samplers[i]);
            }
        }

        for (int x = xs; x <= xl; ++x) {
            uint32_t z16 = 0;
            bool visible = true;
            if constexpr (D == DepthKind::Any) {
                const int64_t zi = (z + kFixHalf) >> 32;
                z16 = zi < 0 ? 0u : (zi > 65535 ? 65535u : static_cast<uint32_t>(zi));
                if (ps.depthTest && !Compare(ps.depthFunc, z16, depthRow[x])) visible = false;
            }
            uint32_t colour = 0;
            if (kShade && visible) {
                const uint32_t diffuse = ctx.diffuseVarying ? PackArgb(FixedToByte(diff[3]), FixedToByte(diff[0]),
                                                                       FixedToByte(diff[1]), FixedToByte(diff[2]))
                                                            : ctx.diffuse;
                if constexpr (C == CombineKind::Diffuse) {
                    colour = diffuse;
                } else if constexpr (C == CombineKind::Generic) {
                    const uint32_t specular =
                        ctx.specularVarying
                            ? PackArgb(0, FixedToByte(spec[0]), FixedToByte(spec[1]), FixedToByte(spec[2]))
                            : ctx.specular;
                    colour = CombineGeneric(ctx, samplers, diffuse, specular);
                } else {
                    const uint32_t texel =
                        T == TexKind::Linear ? SampleLinear(samplers[0])
                                             : (T == TexKind::Point ? SamplePoint(samplers[0]) : Sample(samplers[0]));
                    if constexpr (O == OutputKind::None) {
                        // Only the alpha test looks at the result.
                        colour = C == CombineKind::ModulateBoth ? Mul8(texel >> 24, diffuse >> 24) << 24
                                                                : (texel & kAlphaMask);
                    } else if constexpr (C == CombineKind::ModulateBoth) {
                        colour = Modulate(texel, diffuse);
                    } else {
                        colour = (Modulate(texel, diffuse) & 0x00FFFFFFu) | (texel & kAlphaMask);
                    }
                }
                if constexpr (A == AlphaKind::Any) {
                    if (ps.alphaTest && !Compare(ps.alphaFunc, colour >> 24, ps.alphaRef)) visible = false;
                }
            }
            if (visible) {
                if constexpr (O == OutputKind::Write) {
                    colourRow[x] = StoreForTarget(rt.format, colour);
                } else if constexpr (O == OutputKind::Any) {
                    const uint32_t out =
                        ps.blend ? Blend(colour, colourRow[x], ps.srcBlend, ps.destBlend, ps.blendOp) : colour;
                    colourRow[x] = StoreForTarget(rt.format, out);
                }
                if constexpr (D == DepthKind::Any) {
                    if (ps.depthWrite) depthRow[x] = static_cast<uint16_t>(z16);
                }
            }
            if constexpr (D == DepthKind::Any) z += dz;
            if constexpr (kShade) {
                if (ctx.diffuseVarying)
                    for (int c = 0; c < 4; ++c) diff[c] += ddiff[c];
                if (C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular)
                    for (int c = 0; c < 3; ++c) spec[c] += dspec[c];
                if constexpr (T != TexKind::None) {
                    for (int i = 0; i < stageCount; ++i) {
                        samplers[i].u += samplers[i].du;
                        samplers[i].v += samplers[i].dv;
                    }
                }
            }
        }
        xs = xl + 1;
    }
}

} // namespace platform::d3d
