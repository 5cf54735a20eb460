// The wide runs with AVX2.
#include "d3d8/SpanWide.h"

#if defined(QV_WIDE_SPANS_BUILT)
#define QV_WIDE_TARGET "avx2"
#define QV_WIDE_AVX512 0
#include "d3d8/SpanWideKernels.h"

namespace platform::d3d {

void WideSpanAvx2(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count)
{
    RunWideSpan(flags, span, runs, count);
}

uint64_t WidePolygonFillAvx2(const WidePolygon& polygon)
{
    return RunWidePolygon(polygon);
}

void WideDepthOnlySpanAvx2(const WideSpanArgs& span, const WideRun* runs, int count)
{
    RunWideDepthOnlySpan(span, runs, count);
}

void WideOwnSizeRowAvx2(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask,
                    uint32_t alphaRef)
{
    RunWideOwnSizeRow(texels, colours, count, alphaMask, alphaRef);
}

} // namespace platform::d3d
#endif
