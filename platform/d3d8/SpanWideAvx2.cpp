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

namespace {

__attribute__((target(QV_WIDE_TARGET), always_inline)) inline __m256i Magnitude(__m256i v)
{
    const __m256i sign = _mm256_cmpgt_epi64(_mm256_setzero_si256(), v);
    return _mm256_sub_epi64(_mm256_xor_si256(v, sign), sign);
}

// The low 32 bits of the four 64-bit lanes.
__attribute__((target(QV_WIDE_TARGET), always_inline)) inline __m128i LowHalves(__m256i v, __m256i low)
{
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(v, low));
}

} // namespace

namespace {

// WideSetUpPolygon's work from the corners' grid positions in 32-bit lanes.
__attribute__((target(QV_WIDE_TARGET), always_inline)) inline bool SetUpEdges(__m128i X, __m128i Y, int corners,
                                                                           int colFirst, int colLast,
                                                                           int rowFirst, int rowLast,
                                                                           WidePolygon& polygon)
{
    // The corners' 64-bit values, four lanes, and each one's next (for three, the third's next is the first,
    // and lane 3 repeats the first corner as an edge of no length that the kernel does not look at).
    const __m256i x = _mm256_cvtepi32_epi64(X);
    const __m256i y = _mm256_cvtepi32_epi64(Y);
    const __m256i next = corners == 4 ? _mm256_setr_epi32(2, 3, 4, 5, 6, 7, 0, 1) : _mm256_setr_epi32(2, 3, 4, 5, 0, 1, 0, 1);
    const __m256i first = corners == 4 ? _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7) : _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 0, 1);
    const __m256i x0 = _mm256_permutevar8x32_epi32(x, first), y0 = _mm256_permutevar8x32_epi32(y, first);
    const __m256i dx = _mm256_sub_epi64(_mm256_permutevar8x32_epi32(x, next), x0);
    const __m256i dy = _mm256_sub_epi64(_mm256_permutevar8x32_epi32(y, next), y0);
    // Edge k from corner k to the next is Fill's: A = -dy, B = dx, and its value at the first pixel centre
    // A colFirst 256 + B rowFirst 256 + C = dy (X - colFirst 256) + dx (rowFirst 256 - Y). Every factor fits in
    // 32 bits (grid positions lie inside 2^28), so the products are exact.
    const __m256i zero = _mm256_setzero_si256();
    const __m256i left = _mm256_set1_epi64x(int64_t{colFirst} * 256), top = _mm256_set1_epi64x(int64_t{rowFirst} * 256);
    const __m256i e = _mm256_add_epi64(_mm256_mul_epi32(dy, _mm256_sub_epi64(x0, left)),
                                       _mm256_mul_epi32(dx, _mm256_sub_epi64(top, y0)));
    const __m256i a = _mm256_slli_epi64(_mm256_sub_epi64(zero, dy), 8), b = _mm256_slli_epi64(dx, 8);
    // All the magnitudes over the columns and rows are below 2^30 exactly when none has a bit at or above it.
    const __m256i reachX = Magnitude(dy), reachY = Magnitude(dx);
    const __m256i spread = _mm256_add_epi64(_mm256_mul_epi32(reachX, _mm256_set1_epi64x(colLast - colFirst)),
                                            _mm256_mul_epi32(reachY, _mm256_set1_epi64x(int64_t{rowLast} - rowFirst)));
    const __m256i bits = _mm256_or_si256(_mm256_slli_epi64(_mm256_or_si256(reachX, reachY), 8),
                                         _mm256_add_epi64(Magnitude(e), _mm256_slli_epi64(spread, 8)));
    if (!_mm256_testz_si256(bits, _mm256_set1_epi64x(~((int64_t{1} << 30) - 1)))) return false;
    // Pixels on an edge count for top and left edges only: a bias of 0 for those, else 1.
    const __m256i topLeft = _mm256_or_si256(_mm256_cmpgt_epi64(zero, dy),
                                            _mm256_and_si256(_mm256_cmpeq_epi64(dy, zero), _mm256_cmpgt_epi64(dx, zero)));
    const __m256i bias = _mm256_andnot_si256(topLeft, _mm256_set1_epi64x(1));
    // The low halves of the lanes, then one edge {e, a, b, bias} per row.
    const __m256i low = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    const __m128i ve = LowHalves(e, low), va = LowHalves(a, low), vb = LowHalves(b, low), vbias = LowHalves(bias, low);
    const __m128i ea01 = _mm_unpacklo_epi32(ve, va), bs01 = _mm_unpacklo_epi32(vb, vbias);
    const __m128i ea23 = _mm_unpackhi_epi32(ve, va), bs23 = _mm_unpackhi_epi32(vb, vbias);
    static_assert(sizeof(WidePolygon::Edge) == 16);
    auto* edges = reinterpret_cast<__m128i*>(polygon.edges);
    _mm_storeu_si128(edges, _mm_unpacklo_epi64(ea01, bs01));
    _mm_storeu_si128(edges + 1, _mm_unpackhi_epi64(ea01, bs01));
    _mm_storeu_si128(edges + 2, _mm_unpacklo_epi64(ea23, bs23));
    _mm_storeu_si128(edges + 3, _mm_unpackhi_epi64(ea23, bs23));
    polygon.edgeCount = corners;
    polygon.colFirst = colFirst, polygon.colLast = colLast;
    polygon.rowFirst = rowFirst, polygon.rowLast = rowLast;
    return true;
}

} // namespace

__attribute__((target(QV_WIDE_TARGET))) bool WideSetUpPolygon(const int32_t X[4], const int32_t Y[4], int corners,
                                                             int colFirst, int colLast, int rowFirst, int rowLast,
                                                             WidePolygon& polygon)
{
    return SetUpEdges(_mm_loadu_si128(reinterpret_cast<const __m128i*>(X)),
                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(Y)), corners, colFirst, colLast, rowFirst,
                      rowLast, polygon);
}

__attribute__((target(QV_WIDE_TARGET))) WideQuad WideSetUpQuad(const ScreenVertex* const outline[4],
                                                              DWORD cullMode, const RenderTarget& rt,
                                                              const Band& band, WidePolygon& polygon)
{
    // The corners' grid positions: each vertex's x and y lie side by side.
    static_assert(offsetof(ScreenVertex, gridY) == offsetof(ScreenVertex, gridX) + 4);
    auto corner = [&](int i) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&outline[i]->gridX));
    };
    const __m128 xy01 = _mm_castsi128_ps(_mm_unpacklo_epi64(corner(0), corner(1)));
    const __m128 xy23 = _mm_castsi128_ps(_mm_unpacklo_epi64(corner(2), corner(3)));
    __m128i X = _mm_castps_si128(_mm_shuffle_ps(xy01, xy23, _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i Y = _mm_castps_si128(_mm_shuffle_ps(xy01, xy23, _MM_SHUFFLE(3, 1, 3, 1)));
    // The turn at each corner, Area2 of it and the next two: with d the steps from corner to corner,
    // d[i].x d[i + 1].y - d[i + 1].x d[i].y, in 64 bits (the steps fit in 32).
    const __m256i dx = _mm256_cvtepi32_epi64(_mm_sub_epi32(_mm_shuffle_epi32(X, _MM_SHUFFLE(0, 3, 2, 1)), X));
    const __m256i dy = _mm256_cvtepi32_epi64(_mm_sub_epi32(_mm_shuffle_epi32(Y, _MM_SHUFFLE(0, 3, 2, 1)), Y));
    const __m256i nextDx = _mm256_permute4x64_epi64(dx, _MM_SHUFFLE(0, 3, 2, 1));
    const __m256i nextDy = _mm256_permute4x64_epi64(dy, _MM_SHUFFLE(0, 3, 2, 1));
    const __m256i turn = _mm256_sub_epi64(_mm256_mul_epi32(dx, nextDy), _mm256_mul_epi32(nextDx, dy));
    const __m256i none = _mm256_setzero_si256();
    const int positive = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(turn, none)));
    const int negative = _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(none, turn)));
    if (positive != 0xF && negative != 0xF) return WideQuad::NotConvex;
    const bool clockwise = positive == 0xF;
    if ((cullMode == D3DCULL_CW && clockwise) || (cullMode == D3DCULL_CCW && !clockwise)) return WideQuad::Culled;
    // Counter-clockwise, the corners go round the other way: 0 3 2 1.
    if (!clockwise) {
        X = _mm_shuffle_epi32(X, _MM_SHUFFLE(1, 2, 3, 0));
        Y = _mm_shuffle_epi32(Y, _MM_SHUFFLE(1, 2, 3, 0));
    }
    // Covering's box: the first and last pixel centres, the least position rounded up and the greatest down,
    // inside the clip rectangle (columns in the lower lanes, rows in the upper).
    const __m256i xy = _mm256_inserti128_si256(_mm256_castsi128_si256(X), Y, 1);
    __m256i least = _mm256_min_epi32(xy, _mm256_shuffle_epi32(xy, _MM_SHUFFLE(1, 0, 3, 2)));
    least = _mm256_min_epi32(least, _mm256_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
    __m256i most = _mm256_max_epi32(xy, _mm256_shuffle_epi32(xy, _MM_SHUFFLE(1, 0, 3, 2)));
    most = _mm256_max_epi32(most, _mm256_shuffle_epi32(most, _MM_SHUFFLE(2, 3, 0, 1)));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i firsts = _mm256_max_epi32(
        _mm256_sub_epi32(zero, _mm256_srai_epi32(_mm256_sub_epi32(zero, least), kSubpixelBits)),
        _mm256_setr_epi32(rt.clipLeft, 0, 0, 0, rt.clipTop, 0, 0, 0));
    const __m256i lasts = _mm256_min_epi32(_mm256_srai_epi32(most, kSubpixelBits),
                                           _mm256_setr_epi32(rt.clipRight - 1, 0, 0, 0, rt.clipBottom - 1, 0, 0, 0));
    const int colFirst = _mm256_extract_epi32(firsts, 0), rowFirst = _mm256_extract_epi32(firsts, 4);
    const int colLast = _mm256_extract_epi32(lasts, 0), rowLast = _mm256_extract_epi32(lasts, 4);
    if (rowFirst > rowLast || colFirst > colLast) return WideQuad::Empty;
    if (colLast - colFirst >= kWidePolygonColumns) return WideQuad::TooWide;
    const int bandFirst = band.FirstFrom(rowFirst);
    if (bandFirst > rowLast) return WideQuad::OutsideBand;
    if (!SetUpEdges(X, Y, 4, colFirst, colLast, bandFirst, rowLast, polygon)) return WideQuad::TooWide;
    polygon.band = band;
    return bandFirst == rowFirst ? WideQuad::FromFirstRow : WideQuad::FromLaterRow;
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
