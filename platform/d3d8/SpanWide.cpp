/*
 * Sends each wide-span call to its AVX2 or AVX-512 kernel, using the processor's features (probed
 * once) and the current controls. WideSpan, WideDepthOnlySpan and WideOwnSizeRow choose only
 * between the two kernels and never check for AVX2 themselves, so callers gate them with
 * WideSpansAvailable or a non-null WidePolygonFiller. Where the kernels are not built, the stubs
 * report no support and draw nothing.
 */
#include "d3d8/SpanWide.h"

#include "d3d8/Controls.h"

namespace platform::d3d {

#if defined(QV_WIDE_SPANS_BUILT)

namespace {

struct Processor {
    bool avx2 = false, avx512 = false;
};

const Processor& ThisProcessor()
{
    // The lambda runs once, at first use; C++ makes that initialisation thread-safe.
    static const Processor p = [] {
        __builtin_cpu_init();
        Processor q;
        q.avx2 = __builtin_cpu_supports("avx2") != 0;
        // The AVX-512 kernels' target needs AVX2 and all four of these subsets.
        q.avx512 = q.avx2 && __builtin_cpu_supports("avx512f") != 0 &&
                   __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0 &&
                   __builtin_cpu_supports("avx512dq") != 0;
        return q;
    }();
    return p;
}

bool UseAvx512()
{
    // The controls are read on every call, so switching them affects the next span; only the
    // processor probe is cached.
    return CurrentControls().wideAvx512 && ThisProcessor().avx512;
}

} // namespace

bool WideSpansAvailable()
{
    return CurrentControls().wideSpans && ThisProcessor().avx2;
}
bool WideAvx512Present()
{
    return ThisProcessor().avx512;
}

PolygonFill WidePolygonFiller()
{
    if (!WideSpansAvailable()) return nullptr;
    return UseAvx512() ? &WidePolygonFillAvx512 : &WidePolygonFillAvx2;
}

void WideSpan(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count)
{
    UseAvx512() ? WideSpanAvx512(flags, span, runs, count) : WideSpanAvx2(flags, span, runs, count);
}

void WideDepthOnlySpan(const WideSpanArgs& span, const WideRun* runs, int count)
{
    UseAvx512() ? WideDepthOnlySpanAvx512(span, runs, count) : WideDepthOnlySpanAvx2(span, runs, count);
}

void WideOwnSizeRow(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask,
                    uint32_t alphaRef)
{
    UseAvx512() ? WideOwnSizeRowAvx512(texels, colours, count, alphaMask, alphaRef)
                : WideOwnSizeRowAvx2(texels, colours, count, alphaMask, alphaRef);
}

#else

bool WideSpansAvailable()
{
    return false;
}
PolygonFill WidePolygonFiller()
{
    return nullptr;
}
bool WideSetUpPolygon(const int32_t*, const int32_t*, int, int, int, int, int, WidePolygon&)
{
    return false;
}
// TooWide makes callers take their other path.
WideQuad WideSetUpQuad(const ScreenVertex* const*, DWORD, const RenderTarget&, const Band&, WidePolygon&)
{
    return WideQuad::TooWide;
}
void WideOwnSizeRow(const uint32_t*, uint32_t*, int, uint32_t, uint32_t) {}
bool WideAvx512Present()
{
    return false;
}
void WideDepthOnlySpan(const WideSpanArgs&, const WideRun*, int) {}
void WideSpan(unsigned, const WideSpanArgs&, const WideRun*, int) {}

#endif

} // namespace platform::d3d
