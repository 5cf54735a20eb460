#pragma once
// The span loops: one template, instantiated once with every choice left to run time (the general loop) and
// several times with the common choices fixed at compile time. Because every instantiation runs the same code,
// the specialised loops give exactly the pixels of the general one, only faster. Private to the rasterizer.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "d3d8/LeanRun.h"
#include "d3d8/PixelOps.h"
#include "d3d8/Sampling.h"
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

// A span's depth at its first pixel and its step per pixel, 32.32 from 0 to 65535, and whether it stays
// within 0 to 1 over the span.
[[gnu::always_inline]] inline void StartDepth(const SpanContext& ctx, double py, int x0, int x1, int64_t& z,
                                              int64_t& dz, bool& inRange)
{
    z = ToFixed(ctx.z.At(x0, py) * 65535.0);
    dz = x1 > x0 ? ctx.zStep : 0;
    // Depth outside 0 to 1 is clamped; spans wholly inside need no clamping.
    const int64_t zEnd = z + dz * (x1 - x0), top = (int64_t{65535} << 32) + kFixHalf - 1;
    inRange = std::min(z, zEnd) >= -kFixHalf && std::max(z, zEnd) <= top;
}

// The depth plane's own step per pixel (a division per span would cost more than short spans take to fill),
// bounded so that a span's end value stays inside 64 bits: a step of the whole depth range clamps anyway.
inline int64_t DepthStep(const Plane& z)
{
    constexpr int64_t kStepLimit = int64_t{1} << 48;
    return std::clamp(ToFixed(z.dx * 65535.0), -kStepLimit, kStepLimit);
}

// The spans of untextured triangles of one colour (lit text, flat-shaded meshes): the colour and the alpha
// test's answer are the same for every pixel, so only depth and the output remain per pixel. The first span
// that needs the colour works it out.
template <CombineKind C> [[gnu::always_inline]] inline uint32_t FlatColour(const SpanContext& ctx)
{
    if (!ctx.flatColourReady) {
        Sampler none[1];
        ctx.flatColour =
            C == CombineKind::Diffuse ? ctx.diffuse : CombineGeneric(ctx, none, ctx.diffuse, ctx.specular);
        ctx.flatColourReady = true;
    }
    return ctx.flatColour;
}

// The pixels of one span of the colour, stored as the target holds it: depth tested and written as set up,
// the colour written or blended.
template <DepthKind D, OutputKind O>
[[gnu::always_inline]] inline void FillFlat(const SpanContext& ctx, uint32_t colour, uint32_t stored, int y,
                                            int x0, int x1)
{
    const PixelSetup& ps = *ctx.setup;
    const RenderTarget& rt = *ctx.target;
    uint32_t* const colourRow = rt.colour + static_cast<size_t>(y) * rt.width;
    uint16_t* const depthRow = rt.depth ? rt.depth + static_cast<size_t>(y) * rt.width : nullptr;
    int64_t z = 0, dz = 0;
    bool zInRange = false;
    if constexpr (D == DepthKind::Any) StartDepth(ctx, y, x0, x1, z, dz, zInRange);
    // Locals, not fields: the compiler must otherwise reload them after every pixel stored.
    const bool depthTest = ps.depthTest, depthWrite = ps.depthWrite;
    const uint32_t depthMask = ps.depthMask;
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
}

// One span of the colour (SpanLoop hands them here).
template <CombineKind C, AlphaKind A, DepthKind D, OutputKind O>
void FlatSpan(const SpanContext& ctx, int y, int x0, int x1)
{
    const PixelSetup& ps = *ctx.setup;
    const RenderTarget& rt = *ctx.target;
    if (ctx.pixelCounter) *ctx.pixelCounter += static_cast<uint64_t>(x1 - x0 + 1);
    const uint32_t colour = FlatColour<C>(ctx);
    if (A == AlphaKind::Any && ps.alphaTest && !ps.alphaPasses[colour >> 24]) return;
    const uint32_t stored =
        rt.format == D3DFMT_X8R8G8B8 ? (colour | kAlphaMask) : StoreForTarget(rt.format, colour);
    FillFlat<D, O>(ctx, colour, stored, y, x0, x1);
}

// The spans of a polygon of one colour at once, exactly as FlatSpan fills them one by one.
template <CombineKind C, AlphaKind A, DepthKind D, OutputKind O>
void FlatSpans(const SpanContext& ctx, const RowSpan* spans, int count)
{
    const PixelSetup& ps = *ctx.setup;
    const RenderTarget& rt = *ctx.target;
    if (ctx.pixelCounter) {
        uint64_t pixels = 0;
        for (int i = 0; i < count; ++i)
            pixels += static_cast<uint64_t>(spans[i].x1 - spans[i].x0 + 1);
        *ctx.pixelCounter += pixels;
    }
    const uint32_t colour = FlatColour<C>(ctx);
    if (A == AlphaKind::Any && ps.alphaTest && !ps.alphaPasses[colour >> 24]) return;
    const uint32_t stored =
        rt.format == D3DFMT_X8R8G8B8 ? (colour | kAlphaMask) : StoreForTarget(rt.format, colour);
    if constexpr (D == DepthKind::Any && O == OutputKind::Write) {
        // Depth tested and written, the colour written (lit text): what FillFlat does, with the states read
        // once for all the spans rather than once a span.
        if (ps.depthTest && ps.depthWrite) {
            uint32_t* const colours = rt.colour;
            uint16_t* const depths = rt.depth;
            const size_t width = static_cast<size_t>(rt.width);
            const uint32_t depthMask = ps.depthMask;
            for (int i = 0; i < count; ++i) {
                const RowSpan& span = spans[i];
                int64_t z, dz;
                bool zInRange;
                StartDepth(ctx, span.y, span.x0, span.x1, z, dz, zInRange);
                uint32_t* const colourRow = colours + static_cast<size_t>(span.y) * width;
                uint16_t* const depthRow = depths + static_cast<size_t>(span.y) * width;
                // Without a branch per pixel: which pixels pass is hard to foresee, and a failing pixel
                // keeps its values (the band alone writes its rows).
                for (int x = span.x0; x <= span.x1; ++x) {
                    const uint32_t z16 = DepthAt(z, zInRange);
                    z += dz;
                    const uint32_t held = depthRow[x];
                    const bool pass = CompareByMask(depthMask, z16, held);
                    colourRow[x] = pass ? stored : colourRow[x];
                    depthRow[x] = static_cast<uint16_t>(pass ? z16 : held);
                }
            }
            return;
        }
    }
    for (int i = 0; i < count; ++i)
        FillFlat<D, O>(ctx, colour, stored, spans[i].y, spans[i].x0, spans[i].x1);
}

// Fills a small polygon of one colour, depth tested and written, its colour written: the wide kernel finds and
// fills its rows (the same pixels as FlatSpans with the spans of the edge walk). The caller has set the
// polygon's edges, rows and columns; the rest comes from here. The alpha test decides with the colour itself
// (`alphaTest` false where it is off).
[[gnu::always_inline]] inline void FillFlatPolygon(const SpanContext& ctx, uint32_t colour, bool alphaTest,
                                                   WidePolygon& polygon)
{
    const PixelSetup& ps = *ctx.setup;
    const RenderTarget& rt = *ctx.target;
    polygon.write = !(alphaTest && !ps.alphaPasses[colour >> 24]);
    polygon.stored = rt.format == D3DFMT_X8R8G8B8 ? (colour | kAlphaMask) : StoreForTarget(rt.format, colour);
    polygon.depthMask = ps.depthMask;
    polygon.zc = ctx.z.c, polygon.zdx = ctx.z.dx, polygon.zdy = ctx.z.dy;
    polygon.zStep = ctx.zStep;
    polygon.colours = rt.colour;
    polygon.depths = rt.depth;
    polygon.width = static_cast<size_t>(rt.width);
    const uint64_t pixels = ctx.polygonFill(polygon);
    if (ctx.pixelCounter) *ctx.pixelCounter += pixels;
}

// FillFlatPolygon with the polygon's colour from the stage cascade.
template <CombineKind C, AlphaKind A> void FlatPolygon(const SpanContext& ctx, WidePolygon& polygon)
{
    FillFlatPolygon(ctx, FlatColour<C>(ctx), A == AlphaKind::Any && ctx.setup->alphaTest, polygon);
}

template <TexKind T, CombineKind C, AlphaKind A, DepthKind D, OutputKind O>
void SpanLoop(const SpanContext& ctx, int y, int x0, int x1)
{
    const PixelSetup& ps = *ctx.setup;
    // Shading is needed unless the colour is thrown away and no alpha test looks at it.
    constexpr bool kShade = !(O == OutputKind::None && A == AlphaKind::Off);
    if constexpr (T == TexKind::None && kShade) {
        if (!ctx.diffuseVarying && !(ctx.specularVarying && ps.addSpecular))
            return FlatSpan<C, A, D, O>(ctx, y, x0, x1);
    }
    const RenderTarget& rt = *ctx.target;
    uint32_t* const colourRow = rt.colour + static_cast<size_t>(y) * rt.width;
    uint16_t* const depthRow = rt.depth ? rt.depth + static_cast<size_t>(y) * rt.width : nullptr;
    const double py = y;
    if (ctx.pixelCounter) *ctx.pixelCounter += static_cast<uint64_t>(x1 - x0 + 1);

    int64_t z = 0, dz = 0;
    bool zInRange = false;
    if constexpr (D == DepthKind::Any) StartDepth(ctx, py, x0, x1, z, dz, zInRange);
    // The specialised loops sample one stage and keep its coordinates in locals.
    constexpr bool kOneStage = T == TexKind::Point || T == TexKind::Linear;
    const int stageCount = (T == TexKind::Any) ? ps.stageCount : 1;
    const bool opaqueTarget = rt.format == D3DFMT_X8R8G8B8;
    // Locals, not fields: the compiler must otherwise reload them after every pixel stored.
    const bool depthTest = ps.depthTest, depthWrite = ps.depthWrite, alphaTest = ps.alphaTest;
    const uint32_t depthMask = ps.depthMask;
    const bool* const alphaPasses = ps.alphaPasses;
    const bool diffuseVarying = ctx.diffuseVarying, perspective = ctx.perspective;
    const bool specularVarying = C == CombineKind::Generic && ctx.specularVarying && ps.addSpecular;
    const uint32_t flatDiffuse = ctx.diffuse;

    Sampler samplers[T == TexKind::Any ? kMaxStages : 1];
    int64_t diff[4] = {}, ddiff[4] = {}, specularAcc[3] = {}, specularStep[3] = {};

    // Runs: with perspective, the longest power of two n for which linear steps stay within a quarter of a pixel
    // of the exact values (they are off by up to n * n / 4 * |dq/dx| / q pixels); without, the whole span.
    int runShift = -1;
    if (perspective) {
        const double qmin = std::min(ctx.q.At(x0, py), ctx.q.At(x1, py));
        const double slope = std::fabs(ctx.q.dx);
        runShift = kLongestRunShift;
        while (runShift > 0 && double(int64_t{1} << (2 * runShift)) * slope > qmin) --runShift;
    }
    const int runLength = runShift >= 0 ? 1 << runShift : x1 - x0 + 1;

    // The attributes' exact values at the current run's first pixel and at its end point, which is the next run's
    // start: the two buffers change places after each run.
    const int stages = kShade && T != TexKind::None ? stageCount : 0;
    double invQ0 = perspective ? 1.0 / ctx.q.At(x0, py) : 1.0;
    double attrA[kAttrCount], attrB[kAttrCount];
    double *start = attrA, *end = attrB;
    auto evaluate = [&](double x, double invQ, double* out) {
        if (diffuseVarying)
            for (int c = 0; c < 4; ++c) out[kAttrDiffuse + c] = ctx.attr[kAttrDiffuse + c].At(x, py) * invQ;
        if (specularVarying)
            for (int c = 0; c < 3; ++c) out[kAttrSpecular + c] = ctx.attr[kAttrSpecular + c].At(x, py) * invQ;
        if (perspective) {
            for (int i = 0; i < stages; ++i) {
                if (!kOneStage && !ps.stages[i].textured) continue; // (the one stage is textured)
                out[kAttrTex + 2 * i] = ctx.attr[kAttrTex + 2 * i].At(x, py) * invQ;
                out[kAttrTex + 2 * i + 1] = ctx.attr[kAttrTex + 2 * i + 1].At(x, py) * invQ;
            }
        }
    };
    if constexpr (kShade) evaluate(x0, invQ0, start);

    // The lean runs: one textured stage times a flat colour, every choice fixed at compile time. They write or
    // keep the colour; blended output goes through the general pixel loop below.
    constexpr bool kLean = kShade && kOneStage && O != OutputKind::Any &&
                           (C == CombineKind::ModulateTexAlpha || C == CombineKind::ModulateBoth);
    constexpr bool kLinear = T == TexKind::Linear, kDepth = D == DepthKind::Any, kAlpha = A == AlphaKind::Any;
    constexpr bool kWrite = O == OutputKind::Write, kBoth = C == CombineKind::ModulateBoth;
    const bool white = ctx.diffuse == 0xFFFFFFFFu;
    // Depth tested and written, within 0 to 1 over the span (the usual case).
    const bool plainDepth = kDepth && depthTest && depthWrite && zInRange;

    // Runs for the wide loops, passed together once the span's runs are known: the wide loops set up their
    // constants once per call. They take filtered runs, and the depth-only runs that test the texture's alpha;
    // other point-sampled runs have quicker loops of their own below.
    constexpr bool kDepthOnlyAlpha = !kLinear && !kWrite && kDepth && kAlpha;
    const bool wideSpan = kLean && (kLinear || (kDepthOnlyAlpha && alphaTest && (white || !kBoth))) && ctx.wide &&
                          !diffuseVarying && (opaqueTarget || !kWrite) && (!kDepth || plainDepth);
    [[maybe_unused]] WideRun wideRuns[kLean ? 16 : 1];
    size_t wideCount = 0;
    auto FlushWide = [&] {
        if (wideCount == 0) return;
        const bool modulate = !white && (kWrite || kBoth);
        const unsigned flags = (kDepth ? kWideDepth : 0u) | (kAlpha && alphaTest ? kWideAlphaTest : 0u) |
                               (kWrite ? kWideWrite : 0u) | (modulate ? kWideModulate : 0u);
        const WideSpanArgs span{dz,          kBoth ? ctx.diffuse : (ctx.diffuse | kAlphaMask),
                                depthMask,   ps.alphaMask,
                                ps.alphaRef, colourRow,
                                depthRow};
        if constexpr (kLinear)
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
        double invQ1 = 1.0;
        if constexpr (kShade) {
            const int xe = xs + steps;
            if (perspective) {
                invQ1 = 1.0 / ctx.q.At(xe, py);
                evaluate(xe, invQ1, end);
                auto step = [&](int64_t a, int64_t b) {
                    return shift >= 0 ? ShiftStepUp(a, b, shift) : StepUp(a, b, steps);
                };
                if (diffuseVarying) {
                    for (int c = 0; c < 4; ++c) {
                        diff[c] = ToFixed(std::clamp(start[kAttrDiffuse + c], 0.0, 255.0));
                        ddiff[c] = step(diff[c], ToFixed(std::clamp(end[kAttrDiffuse + c], 0.0, 255.0)));
                    }
                }
                if (specularVarying) {
                    for (int c = 0; c < 3; ++c) {
                        specularAcc[c] = ToFixed(std::clamp(start[kAttrSpecular + c], 0.0, 255.0));
                        specularStep[c] = step(specularAcc[c], ToFixed(std::clamp(end[kAttrSpecular + c], 0.0, 255.0)));
                    }
                }
            } else {
                // One run per span, with the triangle's constant steps.
                if (diffuseVarying) {
                    for (int c = 0; c < 4; ++c) {
                        diff[c] = ToFixed(std::clamp(start[kAttrDiffuse + c], 0.0, 255.0));
                        ddiff[c] = ctx.diffuseStep[c];
                    }
                }
                if (specularVarying) {
                    for (int c = 0; c < 3; ++c) {
                        specularAcc[c] = ToFixed(std::clamp(start[kAttrSpecular + c], 0.0, 255.0));
                        specularStep[c] = ctx.specularStep[c];
                    }
                }
            }
            for (int i = 0; i < stages; ++i) {
                if (!ps.stages[i].textured) continue;
                if (perspective) {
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
        // The lean runs of one colour: into the wide runs' list, else filled by LeanRun. (Before the general
        // pixel loop's lambda below, which the compiler would otherwise build for every run.)
        if constexpr (kLean) {
            if (!diffuseVarying) {
                int32_t wrapU = -1, wrapV = -1;
                const bool wideRun =
                    wideSpan && (kLinear ? WideAddressing(s0.inside, s0.addressU, s0.width, wrapU) &&
                                               WideAddressing(s0.inside, s0.addressV, s0.height, wrapV)
                                         : s0.inside && s0.alpha && s0.width < 32768 && s0.height < 32768);
                if (wideRun) {
                    // Kept for one call with the span's other runs.
                    if (wideCount == std::size(wideRuns)) FlushWide();
                    wideRuns[wideCount++] = WideRun{s0.texels, s0.alpha, s0.width, s0.inside, wrapU, wrapV,
                                                    s0.width - 1, s0.height - 1, s0.u, s0.v, s0.du, s0.dv, z, xs,
                                                    xl - xs + 1};
                    const uint64_t n = static_cast<uint64_t>(xl - xs + 1);
                    z = static_cast<int64_t>(static_cast<uint64_t>(z) + n * static_cast<uint64_t>(dz));
                } else {
                    LeanRunArgs args{&s0,         z,           dz,          zInRange,  depthTest, depthWrite,
                                     depthMask,   alphaPasses, ps.alphaMask, ps.alphaRef, ctx.diffuse, colourRow,
                                     depthRow,    rt.format,   ctx.wide};
                    auto run = [&](auto inside, auto opaque, auto whiteTag) {
                        constexpr bool kInsideRun = decltype(inside)::value, kWhiteRun = decltype(whiteTag)::value;
                        constexpr bool kOpaqueRun = decltype(opaque)::value;
                        if (plainDepth)
                            LeanRun<kLinear, kBoth, kInsideRun, kWhiteRun, kDepth, kAlpha, kWrite, kOpaqueRun, kDepth>(
                                args, xs, xl);
                        else
                            LeanRun<kLinear, kBoth, kInsideRun, kWhiteRun, kDepth, kAlpha, kWrite, kOpaqueRun, false>(
                                args, xs, xl);
                    };
                    WithFlags(run, s0.inside, opaqueTarget, white);
                    z = args.z;
                }
                xs = xl + 1;
                if constexpr (kShade) {
                    std::swap(start, end);
                    invQ0 = invQ1;
                }
                continue;
            }
        }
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
                    if (specularVarying)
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
        if constexpr (kLean) {
            WithFlags(pixels, s0.inside, opaqueTarget, false); // the diffuse colour varies here
        } else if (opaqueTarget) {
            pixels(std::false_type{}, std::true_type{}, std::false_type{});
        } else {
            pixels(std::false_type{}, std::false_type{}, std::false_type{});
        }
        xs = xl + 1;
        if constexpr (kShade) {
            std::swap(start, end);
            invQ0 = invQ1;
        }
    }
    FlushWide();
}

} // namespace platform::d3d
