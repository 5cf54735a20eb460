// The wide runs with AVX-512: sixteen pixels at a time.
#include "d3d8/SpanWide.h"

#if defined(QV_WIDE_SPANS_BUILT)
#if defined(__GNUC__) && !defined(__clang__)
// GCC 12 takes the undefined registers its own 512-bit intrinsics start from for uninitialised values.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#define QV_WIDE_TARGET "avx2,avx512f,avx512vl,avx512bw,avx512dq"
#define QV_WIDE_AVX512 1
#include "d3d8/SpanWideKernels.h"

namespace platform::d3d {

void WideSpanAvx512(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count)
{
    RunWideSpan(flags, span, runs, count);
}

uint64_t WidePolygonFillAvx512(const WidePolygon& polygon)
{
    return RunWidePolygon(polygon);
}

void WideDepthOnlySpanAvx512(const WideSpanArgs& span, const WideRun* runs, int count)
{
    RunWideDepthOnlySpan(span, runs, count);
}

void WideOwnSizeRowAvx512(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask,
                    uint32_t alphaRef)
{
    RunWideOwnSizeRow(texels, colours, count, alphaMask, alphaRef);
}

} // namespace platform::d3d
#endif
