#pragma once
// The wide runs' kernels (see SpanWide.h), compiled once per instruction set: the file that includes this one
// defines QV_WIDE_TARGET, the instruction sets its functions may use, and QV_WIDE_AVX512: 1 for the runs
// sixteen pixels at a time in 512-bit registers, with mask registers and two-table permutes (AVX-512 F, VL,
// BW and DQ), 0 for the runs eight pixels at a time with AVX2. Everything here is private to the including file.
// Private to the rasterizer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include <immintrin.h>

#include "d3d8/Sampling.h"
#include "d3d8/SpanWide.h"

#if !defined(QV_WIDE_TARGET) || !defined(QV_WIDE_AVX512)
#error "define QV_WIDE_TARGET and QV_WIDE_AVX512 before including SpanWideKernels.h"
#endif

namespace platform::d3d {
namespace {

// Only these functions use the wide instructions; the rest of the library runs on any x86-64 processor.
#define QV_WIDE __attribute__((target(QV_WIDE_TARGET), always_inline)) inline

constexpr int64_t kHalf = int64_t{1} << 31;

// CompareByMask for values (0 to 65535) against references, set up once per call. The four
// orderings take one comparison: reference > value is "less", ~reference > ~value "greater", and their
// complements are "greater or equal" and "less or equal". The others look the relation's bit up in the mask.
struct Comparison {
    __m256i mask, flip, invert;
    bool ordered;
};

QV_WIDE Comparison MakeComparison(uint32_t mask)
{
    const bool greater = mask == 4 || mask == 3, invert = mask == 6 || mask == 3;
    return {_mm256_set1_epi32(static_cast<int>(mask)), _mm256_set1_epi32(greater ? -1 : 0),
            _mm256_set1_epi32(invert ? -1 : 0), mask == 1 || mask == 3 || mask == 4 || mask == 6};
}

// The first covered column of a small polygon's row (from the row's mask of columns) and the row's depth there,
// as StartDepth has it; the row's pixels are counted.
struct PolygonRow {
    int first;
    int64_t z;
};

// The depth plane over a small polygon's columns, set up once for all its rows: a row's depth at a column is then
// a few operations away, where worked out from the start it is a long chain that each row waits on.
struct PolygonDepth {
    double column[kWidePolygonColumns]; // zc + zdx x at each column's centre: the plane before the row's share
    // The plane stays well inside ToFixed's range over the polygon's rows and columns (and is a number), so
    // that ToFixed(v 65535) is floor(v 65535 2^32 + 1/2): no clamping, and scaling by 65535 and by the power of
    // two 2^32 rounds once.
    bool plain;
};

QV_WIDE void PrepareDepth(const WidePolygon& p, PolygonDepth& d)
{
    for (int i = 0; i < kWidePolygonColumns; ++i)
        d.column[i] = p.zc + p.zdx * static_cast<double>(p.colFirst + i);
    const double x = std::max(std::abs(p.colFirst), std::abs(p.colLast));
    const double y = std::max(std::abs(p.rowFirst), std::abs(p.rowLast));
    // 4096 is half of ToFixed's limit over 65535: rounding cannot carry a value that far.
    d.plain = std::fabs(p.zc) + std::fabs(p.zdx) * x + std::fabs(p.zdy) * y < 4096.0;
}

QV_WIDE PolygonRow RowStart(const WidePolygon& p, const PolygonDepth& d, unsigned covered, int row)
{
    const int first = __builtin_ctz(covered);
    // The sum StartDepth takes at the row's first covered pixel, (zc + zdx x) + zdy y, then its depth units.
    const double v = d.column[first] + p.zdy * static_cast<double>(row);
    if (d.plain) return {first, static_cast<int64_t>(std::floor(v * (65535.0 * kFixOne) + 0.5))};
    return {first, ToFixed(v * 65535.0)};
}

// RowStart, with the row's pixels counted (a convex polygon covers a run of each row's columns: its pixels are
// the bits).
QV_WIDE PolygonRow StartPolygonRow(const WidePolygon& p, const PolygonDepth& d, unsigned covered, int row,
                                   uint64_t& pixels)
{
    pixels += static_cast<uint64_t>(__builtin_popcount(covered));
    return RowStart(p, d, covered, row);
}

#if !QV_WIDE_AVX512
// ---- eight pixels at a time (AVX2)

// Eight 32.32 values stepping by `step` from `first`, as two registers of four 64-bit lanes.
struct Stepped {
    __m256i lo, hi, step8;
};

QV_WIDE Stepped StartSteps(int64_t first, int64_t step)
{
    // k * step for lanes k = 0 to 3 from two 32 x 32-bit products (the high half's product shifted up):
    // modulo 2^64 like the per-pixel additions, and without moving eight values from scalar registers one by
    // one.
    const __m256i s = _mm256_set1_epi64x(static_cast<long long>(step));
    const __m256i k = _mm256_setr_epi64x(0, 1, 2, 3);
    const __m256i ks = _mm256_add_epi64(_mm256_mul_epu32(s, k),
                                        _mm256_slli_epi64(_mm256_mul_epu32(_mm256_srli_epi64(s, 32), k), 32));
    const __m256i lo = _mm256_add_epi64(_mm256_set1_epi64x(static_cast<long long>(first)), ks);
    return {lo, _mm256_add_epi64(lo, _mm256_slli_epi64(s, 2)), _mm256_slli_epi64(s, 3)};
}

QV_WIDE void Advance(Stepped& s)
{
    s.lo = _mm256_add_epi64(s.lo, s.step8);
    s.hi = _mm256_add_epi64(s.hi, s.step8);
}

// Lanes of two registers by index (0 to 15: the first register's eight lanes, then the second's).
QV_WIDE __m256i Pick16(__m256i first, __m256i second, __m256i index)
{
    // Indices from 8 on have bit 3 set: shifted to the sign bit, it chooses the second register's lane.
    const __m256 a = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(first, index));
    const __m256 b = _mm256_castsi256_ps(_mm256_permutevar8x32_epi32(second, index));
    return _mm256_castps_si256(_mm256_blendv_ps(a, b, _mm256_castsi256_ps(_mm256_slli_epi32(index, 28))));
}

// The integer parts (high halves) of eight 32.32 values, in pixel order.
QV_WIDE __m256i High32(__m256i lo, __m256i hi)
{
    const __m256i odd = _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7);
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(lo, odd), _mm256_permutevar8x32_epi32(hi, odd),
                              0xF0);
}

QV_WIDE __m256i Low32(__m256i lo, __m256i hi)
{
    const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
    return _mm256_blend_epi32(_mm256_permutevar8x32_epi32(lo, even), _mm256_permutevar8x32_epi32(hi, even),
                              0xF0);
}

// Eight colours' channels as two registers of 16-bit lanes, kept apart from the texel reads to the store: rb
// holds 00RR00BB, ag 00AA00GG.
struct Channels {
    __m256i rb, ag;
};

QV_WIDE Channels Split(__m256i argb)
{
    return {_mm256_and_si256(argb, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(argb, 8)};
}

// LerpArgb of eight pairs channel by channel, with weights f (0 to 255) and g = 256 - f in every 16-bit lane.
QV_WIDE __m256i LerpLanes(__m256i a, __m256i b, __m256i f, __m256i g)
{
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, g), _mm256_mullo_epi16(b, f)), 8);
}

QV_WIDE Channels Lerp(const Channels& a, const Channels& b, __m256i f, __m256i g)
{
    return {LerpLanes(a.rb, b.rb, f, g), LerpLanes(a.ag, b.ag, f, g)};
}

// Mul8 of two 16-bit lanes of 0 to 255 each.
QV_WIDE __m256i Mul8Lanes(__m256i a, __m256i b)
{
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// All ones where the comparison holds.
QV_WIDE __m256i Passes(const Comparison& c, __m256i value, __m256i reference)
{
    if (c.ordered) {
        const __m256i holds =
            _mm256_cmpgt_epi32(_mm256_xor_si256(reference, c.flip), _mm256_xor_si256(value, c.flip));
        return _mm256_xor_si256(holds, c.invert);
    }
    const __m256i one = _mm256_set1_epi32(1);
    // relation 0 less, 1 equal, 2 greater; the comparisons give -1 for true.
    const __m256i relation = _mm256_sub_epi32(_mm256_add_epi32(one, _mm256_cmpgt_epi32(reference, value)),
                                              _mm256_cmpgt_epi32(value, reference));
    return _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_srlv_epi32(c.mask, relation), one), one);
}

// Lanes below n: all ones.
QV_WIDE __m256i FirstLanes(int n)
{
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// A texel index along one axis, addressed as AddressTexel does for clamping and for wrapping a power of two.
QV_WIDE __m256i Address(__m256i t, __m256i wrap, __m256i last)
{
    return _mm256_min_epi32(_mm256_max_epi32(_mm256_and_si256(t, wrap), _mm256_setzero_si256()), last);
}

// Eight texels by index, read one by one (gathers are slow on many processors).
QV_WIDE __m256i LoadTexels(const uint32_t* texels, __m256i index)
{
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    return _mm256_setr_epi32(static_cast<int>(texels[at[0]]), static_cast<int>(texels[at[1]]),
                             static_cast<int>(texels[at[2]]), static_cast<int>(texels[at[3]]),
                             static_cast<int>(texels[at[4]]), static_cast<int>(texels[at[5]]),
                             static_cast<int>(texels[at[6]]), static_cast<int>(texels[at[7]]));
}

// The texel at each index and the one to its right, read as pairs side by side in memory.
QV_WIDE void LoadPairs(const uint32_t* texels, __m256i index, __m256i& left, __m256i& right)
{
    alignas(32) int32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    auto two = [&](int a, int b) {
        const __m128d low =
            _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(texels + at[a])));
        return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(texels + at[b])));
    };
    // Pairs 0 1 | 4 5 and 2 3 | 6 7: taking the even and the odd texels of the two gives pixel order.
    const __m256 first =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(0, 1)), two(4, 5), 1));
    const __m256 second =
        _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(two(2, 3)), two(6, 7), 1));
    left = _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0x88));
    right = _mm256_castps_si256(_mm256_shuffle_ps(first, second, 0xDD));
}

// A window of sixteen texels (or alpha bytes) per texel row for a group of eight: with the group's texels
// within a few columns of one or two rows, one read per row and a lookup by lane replace eight scattered
// reads.
struct GroupEnds { // the 32.32 coordinates of a group's first and last pixels
    uint64_t u0, v0, u7, v7;
};

struct WindowPlace {
    int32_t left, top; // the window's first column and row
    int32_t rows;      // 1 where the group's texels lie in two rows, else 0
};

// Where the window of a full group lies whose every texel is inside the level; `reach` is 1 when each sample
// also reads the texels to its right and below (bilinear), else 0. False where the group's texels are too far
// apart. (A window starts at a texel of the level; a narrow level's rows are shorter than one, and the last
// row's windows reach into the level's slack, kTexelSlack.)
QV_WIDE bool PlaceWindow(const GroupEnds& e, int reach, WindowPlace& w)
{
    auto whole = [](uint64_t f) { return static_cast<int32_t>(static_cast<int64_t>(f) >> 32); };
    const int32_t x0 = whole(e.u0), x7 = whole(e.u7), y0 = whole(e.v0), y7 = whole(e.v7);
    w.left = std::min(x0, x7);
    w.top = std::min(y0, y7);
    w.rows = std::max(y0, y7) - w.top;
    return std::max(x0, x7) - w.left + reach <= 15 && w.rows <= 1;
}

QV_WIDE void Window(const uint32_t* row, __m256i& first, __m256i& second)
{
    first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8));
}

// The four texels of a full group's bilinear samples (coordinates less half a texel), read through windows;
// `tx` and `ty` are the integer parts of the eight coordinates.
QV_WIDE bool WindowTexels(const WideRun& r, const GroupEnds& e, __m256i tx, __m256i ty, __m256i& t00,
                          __m256i& t10, __m256i& t01, __m256i& t11)
{
    WindowPlace w;
    if (!PlaceWindow(e, 1, w)) return false;
    const uint32_t* const row0 = r.texels + static_cast<ptrdiff_t>(w.top) * r.width + w.left;
    const __m256i at = _mm256_sub_epi32(tx, _mm256_set1_epi32(w.left));
    const __m256i right = _mm256_add_epi32(at, _mm256_set1_epi32(1));
    __m256i a0, a1, b0, b1;
    Window(row0, a0, a1);
    Window(row0 + r.width, b0, b1);
    // The next row of pixels will most likely read the texel rows below these: ask for them now.
    __builtin_prefetch(row0 + 2 * r.width);
    __builtin_prefetch(row0 + 2 * r.width + 15);
    const __m256i upper = Pick16(a0, a1, at), upperRight = Pick16(a0, a1, right);
    const __m256i lower = Pick16(b0, b1, at), lowerRight = Pick16(b0, b1, right);
    if (w.rows == 0) {
        t00 = upper, t10 = upperRight, t01 = lower, t11 = lowerRight;
        return true;
    }
    __m256i c0, c1;
    Window(row0 + 2 * r.width, c0, c1);
    const __m256i third = Pick16(c0, c1, at), thirdRight = Pick16(c0, c1, right);
    const __m256i down = _mm256_cmpgt_epi32(ty, _mm256_set1_epi32(w.top)); // lanes a row further down
    t00 = _mm256_blendv_epi8(upper, lower, down);
    t10 = _mm256_blendv_epi8(upperRight, lowerRight, down);
    t01 = _mm256_blendv_epi8(lower, third, down);
    t11 = _mm256_blendv_epi8(lowerRight, thirdRight, down);
    return true;
}

// The alpha bytes of a full group's point samples, read through windows, each in the low byte of its lane.
QV_WIDE bool WindowAlphas(const WideRun& r, const GroupEnds& e, __m256i tx, __m256i ty, __m256i& alpha)
{
    WindowPlace w;
    if (!PlaceWindow(e, 0, w)) return false;
    const uint8_t* const row0 = r.alphas + static_cast<ptrdiff_t>(w.top) * r.width + w.left;
    // The byte shuffle looks up within each 128-bit half: both halves hold the row's sixteen bytes. Each
    // lane's low byte selects its alpha, the others (0x80) select zero.
    const __m256i pick =
        _mm256_or_si256(_mm256_sub_epi32(tx, _mm256_set1_epi32(w.left)), _mm256_set1_epi32(0x80808000));
    auto row = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m256i upper = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(row(row0)), pick);
    if (w.rows == 0) {
        alpha = upper;
        return true;
    }
    const __m256i lower = _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(row(row0 + r.width)), pick);
    alpha = _mm256_blendv_epi8(upper, lower, _mm256_cmpgt_epi32(ty, _mm256_set1_epi32(w.top)));
    return true;
}

// The depth values of a group of eight from x on, of which the first `lanes` lie in the run. The others are
// neither read nor written: past the run they may lie in the next row, which another thread may be drawing.
QV_WIDE __m256i LoadDepth(const uint16_t* row, int x, int lanes)
{
    if (lanes >= 8) return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)));
    alignas(16) uint16_t part[8] = {};
    std::memcpy(part, row + x, sizeof(uint16_t) * static_cast<size_t>(lanes));
    return _mm256_cvtepu16_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(part)));
}

QV_WIDE void StoreDepth(uint16_t* row, int x, int lanes, __m256i values)
{
    const __m128i packed =
        _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(values, values), 0x08));
    if (lanes >= 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), packed);
        return;
    }
    alignas(16) uint16_t part[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(part), packed);
    std::memcpy(row + x, part, sizeof(uint16_t) * static_cast<size_t>(lanes));
}

// The lanes of the group `done` pixels into a run of `count` that lie in the run: all ones there.
QV_WIDE __m256i GroupLanes(int done, int count)
{
    return count - done >= 8 ? _mm256_set1_epi32(-1) : FirstLanes(count - done);
}

// The depth test of a group from x on: reads the group's depth values and takes the lanes that fail out of
// `keep`; false when none is left.
QV_WIDE bool TestDepth(const WideSpanArgs& a, int x, int lanes, const Comparison& test, __m256i z16,
                       __m256i& depth, __m256i& keep)
{
    depth = LoadDepth(a.depthRow, x, lanes);
    keep = _mm256_and_si256(keep, Passes(test, z16, depth));
    return !_mm256_testz_si256(keep, keep);
}

// The bilinear runs of a span; the flags say whether depth is tested and written, whether the alpha test
// decides, and whether the colour is written.
template <bool kDepth, bool kAlphaTest, bool kWrite>
__attribute__((target(QV_WIDE_TARGET))) void Span(const WideSpanArgs& a, bool modulate, const WideRun* runs,
                                                  int runCount)
{
    const Channels diffuse = Split(_mm256_set1_epi32(static_cast<int>(a.diffuse)));
    const __m256i full = _mm256_set1_epi16(256); // the weights' sum
    const Comparison alphaTest = MakeComparison(a.alphaMask), depthTest = MakeComparison(a.depthMask);
    const __m256i alphaRef = _mm256_set1_epi32(static_cast<int>(a.alphaRef));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const __m256i one = _mm256_set1_epi32(1);
    // Depth steps along the whole span: where a run ends with a full group, the next one starts where its
    // depth lanes have got to.
    Stepped z{};
    int zAt = -1; // the pixel at which z's lanes start
    for (const WideRun* r = runs; r != runs + runCount; ++r) {
        const uint32_t* const texels = r->texels;
        const __m256i width = _mm256_set1_epi32(r->width);
        const __m256i wrapU = _mm256_set1_epi32(r->wrapU), wrapV = _mm256_set1_epi32(r->wrapV);
        const __m256i lastU = _mm256_set1_epi32(r->lastU), lastV = _mm256_set1_epi32(r->lastV);
        // Bilinear filtering reads from half a texel up and to the left; depth rounds to the nearest unit.
        Stepped u = StartSteps(r->u - kHalf, r->du);
        Stepped v = StartSteps(r->v - kHalf, r->dv);
        if (r->xs != zAt) z = StartSteps(r->z + kHalf, a.dz);
        zAt = r->xs + (r->count + 7) / 8 * 8;
        const uint64_t uFirst = static_cast<uint64_t>(r->u - kHalf),
                       vFirst = static_cast<uint64_t>(r->v - kHalf);
        const uint64_t du = static_cast<uint64_t>(r->du), dv = static_cast<uint64_t>(r->dv);
        for (int done = 0; done < r->count; done += 8, Advance(u), Advance(v), Advance(z)) {
            const int x = r->xs + done;
            __m256i keep = GroupLanes(done, r->count);
            const __m256i z16 = High32(z.lo, z.hi);
            __m256i depth;
            if constexpr (kDepth) {
                if (!TestDepth(a, x, r->count - done, depthTest, z16, depth, keep)) continue;
            }
            const __m256i fx = _mm256_srli_epi32(Low32(u.lo, u.hi), 24),
                          fy = _mm256_srli_epi32(Low32(v.lo, v.hi), 24);
            __m256i t00, t10, t01, t11;
            __m256i tx = High32(u.lo, u.hi), ty = High32(v.lo, v.hi);
            const uint64_t u0 = uFirst + static_cast<uint64_t>(done) * du,
                           v0 = vFirst + static_cast<uint64_t>(done) * dv;
            if (r->inside && r->count - done >= 8 &&
                WindowTexels(*r, GroupEnds{u0, v0, u0 + 7 * du, v0 + 7 * dv}, tx, ty, t00, t10, t01, t11)) {
                // read through the window
            } else if (r->inside) {
                // Lanes left out read texel 0 (their coordinates may be anywhere).
                tx = _mm256_and_si256(tx, keep);
                ty = _mm256_and_si256(ty, keep);
                const __m256i at = _mm256_add_epi32(_mm256_mullo_epi32(ty, width), tx);
                // The next row of pixels will most likely read the texel rows below these: ask for them now.
                const uint32_t* const below = texels + _mm256_cvtsi256_si32(at) + 2 * r->width;
                __builtin_prefetch(below);
                __builtin_prefetch(below + 7);
                LoadPairs(texels, at, t00, t10);
                LoadPairs(texels + r->width, at, t01, t11);
            } else {
                tx = _mm256_and_si256(tx, keep);
                ty = _mm256_and_si256(ty, keep);
                const __m256i x0 = Address(tx, wrapU, lastU),
                              x1 = Address(_mm256_add_epi32(tx, one), wrapU, lastU);
                const __m256i row0 = _mm256_mullo_epi32(Address(ty, wrapV, lastV), width);
                const __m256i row1 =
                    _mm256_mullo_epi32(Address(_mm256_add_epi32(ty, one), wrapV, lastV), width);
                t00 = LoadTexels(texels, _mm256_add_epi32(row0, x0));
                t10 = LoadTexels(texels, _mm256_add_epi32(row0, x1));
                t01 = LoadTexels(texels, _mm256_add_epi32(row1, x0));
                t11 = LoadTexels(texels, _mm256_add_epi32(row1, x1));
            }
            const __m256i fx16 = _mm256_or_si256(fx, _mm256_slli_epi32(fx, 16));
            const __m256i fy16 = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
            const __m256i gx16 = _mm256_sub_epi16(full, fx16), gy16 = _mm256_sub_epi16(full, fy16);
            Channels c = Lerp(Lerp(Split(t00), Split(t10), fx16, gx16),
                              Lerp(Split(t01), Split(t11), fx16, gx16), fy16, gy16);
            if (modulate) c = {Mul8Lanes(c.rb, diffuse.rb), Mul8Lanes(c.ag, diffuse.ag)};
            if constexpr (kAlphaTest)
                keep = _mm256_and_si256(keep, Passes(alphaTest, _mm256_srli_epi32(c.ag, 16), alphaRef));
            if constexpr (kWrite) {
                const __m256i colour =
                    _mm256_or_si256(_mm256_or_si256(c.rb, _mm256_slli_epi16(c.ag, 8)), opaque);
                _mm256_maskstore_epi32(reinterpret_cast<int*>(a.colourRow + x), keep, colour);
            }
            if constexpr (kDepth)
                StoreDepth(a.depthRow, x, r->count - done, _mm256_blendv_epi8(depth, z16, keep));
        }
    }
}

// Eight alpha bytes by index, each in the low byte of its lane.
QV_WIDE __m256i LoadAlphas(const uint8_t* alphas, __m256i index)
{
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    __m128i bytes = _mm_cvtsi32_si128(alphas[at[0]]);
    bytes = _mm_insert_epi8(bytes, alphas[at[1]], 1);
    bytes = _mm_insert_epi8(bytes, alphas[at[2]], 2);
    bytes = _mm_insert_epi8(bytes, alphas[at[3]], 3);
    bytes = _mm_insert_epi8(bytes, alphas[at[4]], 4);
    bytes = _mm_insert_epi8(bytes, alphas[at[5]], 5);
    bytes = _mm_insert_epi8(bytes, alphas[at[6]], 6);
    bytes = _mm_insert_epi8(bytes, alphas[at[7]], 7);
    return _mm256_cvtepu8_epi32(bytes);
}

__attribute__((target(QV_WIDE_TARGET))) void RunWideDepthOnlySpan(const WideSpanArgs& a, const WideRun* runs,
                                                                  int runCount)
{
    const Comparison alphaTest = MakeComparison(a.alphaMask), depthTest = MakeComparison(a.depthMask);
    const __m256i alphaRef = _mm256_set1_epi32(static_cast<int>(a.alphaRef));
    // Depth steps along the whole span: where a run ends with a full group, the next one starts where its
    // depth lanes have got to.
    Stepped z{};
    int zAt = -1; // the pixel at which z's lanes start
    for (const WideRun* r = runs; r != runs + runCount; ++r) {
        const __m256i width = _mm256_set1_epi32(r->width);
        Stepped u = StartSteps(r->u, r->du);
        Stepped v = StartSteps(r->v, r->dv);
        if (r->xs != zAt) z = StartSteps(r->z + kHalf, a.dz);
        zAt = r->xs + (r->count + 7) / 8 * 8;
        const uint64_t uFirst = static_cast<uint64_t>(r->u), vFirst = static_cast<uint64_t>(r->v);
        const uint64_t du = static_cast<uint64_t>(r->du), dv = static_cast<uint64_t>(r->dv);
        for (int done = 0; done < r->count; done += 8, Advance(u), Advance(v), Advance(z)) {
            const int x = r->xs + done;
            __m256i keep = GroupLanes(done, r->count);
            const __m256i z16 = High32(z.lo, z.hi);
            __m256i depth;
            if (!TestDepth(a, x, r->count - done, depthTest, z16, depth, keep)) continue;
            __m256i tx = High32(u.lo, u.hi), ty = High32(v.lo, v.hi), alpha;
            const uint64_t u0 = uFirst + static_cast<uint64_t>(done) * du,
                           v0 = vFirst + static_cast<uint64_t>(done) * dv;
            if (r->count - done < 8 ||
                !WindowAlphas(*r, GroupEnds{u0, v0, u0 + 7 * du, v0 + 7 * dv}, tx, ty, alpha)) {
                // Lanes left out read texel 0 (their coordinates may be anywhere).
                tx = _mm256_and_si256(tx, keep);
                ty = _mm256_and_si256(ty, keep);
                alpha = LoadAlphas(r->alphas, _mm256_add_epi32(_mm256_madd_epi16(ty, width), tx));
            }
            keep = _mm256_and_si256(keep, Passes(alphaTest, alpha, alphaRef));
            StoreDepth(a.depthRow, x, r->count - done, _mm256_blendv_epi8(depth, z16, keep));
        }
    }
}

__attribute__((target(QV_WIDE_TARGET))) void
RunWideOwnSizeRow(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask, uint32_t alphaRef)
{
    const Comparison test = MakeComparison(alphaMask);
    const __m256i reference = _mm256_set1_epi32(static_cast<int>(alphaRef));
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (int done = 0; done < count; done += 8) {
        __m256i keep = GroupLanes(done, count);
        const __m256i t = _mm256_maskload_epi32(reinterpret_cast<const int*>(texels + done), keep);
        keep = _mm256_and_si256(keep, Passes(test, _mm256_srli_epi32(t, 24), reference));
        _mm256_maskstore_epi32(reinterpret_cast<int*>(colours + done), keep, _mm256_or_si256(t, opaque));
    }
}

// The rows of a small polygon of one colour (see WidePolygon), its columns in the lanes of one register or two:
// each row's covered pixels are the lanes where every edge holds, and each row's depth starts from the plane at
// its first covered pixel and steps from there, exactly as StartDepth and FlatSpans have it. (DepthAt clamps
// only spans that leave the range 0 to 1; the lanes are always clamped, which changes nothing inside it.) The
// depth of the columns not kept is written back as it was.
template <int kEdges, int kHalves>
__attribute__((target(QV_WIDE_TARGET))) uint64_t WidePolygonRows(const WidePolygon& p)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i laneBit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
    __m256i e[kHalves][kEdges], step[kEdges], atLeast[kEdges];
    for (int k = 0; k < kEdges; ++k) {
        const WidePolygon::Edge& edge = p.edges[k];
        for (int h = 0; h < kHalves; ++h)
            e[h][k] = _mm256_add_epi32(_mm256_set1_epi32(edge.e),
                                       _mm256_mullo_epi32(_mm256_add_epi32(lane, _mm256_set1_epi32(8 * h)),
                                                          _mm256_set1_epi32(edge.a)));
        step[k] = _mm256_set1_epi32(edge.b);
        atLeast[k] = _mm256_set1_epi32(edge.bias - 1); // the bias is 0 or 1
    }
    const int count = p.colLast - p.colFirst + 1;
    const unsigned columns = (1u << count) - 1;
    const Comparison depthTest = MakeComparison(p.depthMask);
    const Stepped offsets = StartSteps(0, p.zStep); // lane i: i steps
    const __m256i colour = _mm256_set1_epi32(static_cast<int>(p.stored));
    const __m256i zero = _mm256_setzero_si256(), deepest = _mm256_set1_epi32(65535);
    PolygonDepth depth;
    PrepareDepth(p, depth);
    uint64_t pixels = 0;
    for (int row = p.rowFirst; row <= p.rowLast; ++row) {
        unsigned covered = columns;
        for (int h = 0; h < kHalves; ++h) {
            __m256i inside = _mm256_set1_epi32(-1);
            for (int k = 0; k < kEdges; ++k) {
                inside = _mm256_and_si256(inside, _mm256_cmpgt_epi32(e[h][k], atLeast[k]));
                e[h][k] = _mm256_add_epi32(e[h][k], step[k]);
            }
            covered &= ~(0xFFu << (8 * h)) | static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(inside)))
                                                  << (8 * h);
        }
        if (!covered || !p.band.Owns(row)) continue;
        const PolygonRow start = StartPolygonRow(p, depth, covered, row, pixels);
        if (!p.write) continue;
        const int first = start.first;
        const int64_t z = start.z;
        uint16_t* const depthRow = p.depths + static_cast<size_t>(row) * p.width;
        uint32_t* const colourRow = p.colours + static_cast<size_t>(row) * p.width;
        for (int h = 0; h < kHalves; ++h) {
            const unsigned laneMask = (covered >> (8 * h)) & 0xFFu;
            if (!laneMask) continue;
            // Lane i holds the depth at column colFirst + 8 h + i: z plus (8 h + i - first) steps, and half a
            // unit to round.
            const __m256i base = _mm256_set1_epi64x(z + kHalf + (8 * h - first) * p.zStep);
            const __m256i z16 = _mm256_min_epi32(
                _mm256_max_epi32(High32(_mm256_add_epi64(base, offsets.lo), _mm256_add_epi64(base, offsets.hi)), zero),
                deepest);
            // Eight columns from x, as far as the row goes: the row is this thread's alone.
            const int x = p.colFirst + 8 * h, lanes = std::min(static_cast<int>(p.width) - x, 8);
            const __m256i held = LoadDepth(depthRow, x, lanes);
            const __m256i in = _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(laneMask)), laneBit),
                                                  laneBit);
            const __m256i keep = _mm256_and_si256(in, Passes(depthTest, z16, held));
            _mm256_maskstore_epi32(reinterpret_cast<int*>(colourRow + x), keep, colour);
            StoreDepth(depthRow, x, lanes, _mm256_blendv_epi8(held, z16, keep));
        }
    }
    return pixels;
}

__attribute__((target(QV_WIDE_TARGET))) uint64_t RunWidePolygon(const WidePolygon& p)
{
    const bool two = p.colLast - p.colFirst >= 8;
    if (p.edgeCount == 3) return two ? WidePolygonRows<3, 2>(p) : WidePolygonRows<3, 1>(p);
    return two ? WidePolygonRows<4, 2>(p) : WidePolygonRows<4, 1>(p);
}

#else
// ---- sixteen pixels at a time (AVX-512): the same steps, tests, arithmetic and writes as the eight-wide
// loops, with the comparisons' verdicts in mask registers.

// Sixteen 32.32 values stepping by `step` from `first`, as two registers of eight 64-bit lanes.
struct Stepped16 {
    __m512i lo, hi, step16;
};

// A row of a polygon at most eight columns wide with a plain depth plane, as StartPolygonRow starts it: in lane
// i, the 32.32 depth at the row's first covered column plus (i - first) steps, and half a unit to round
// (`offsets`: lane i, i steps; `halfOffsets` the same and the half). The row's depth is worked out at all eight
// columns at once, the same operations lane by lane, and the first covered one picked, less its own steps: the
// coverage then waits on a pick, not on the chain.
QV_WIDE __m512i PlainRowDepths8(const WidePolygon& p, const PolygonDepth& d, __m512i offsets, __m512i halfOffsets,
                                unsigned covered, int row)
{
    if (!covered) return _mm512_setzero_si512();
    const __m512d v = _mm512_add_pd(_mm512_loadu_pd(d.column), _mm512_set1_pd(p.zdy * static_cast<double>(row)));
    const __m512d scaled = _mm512_add_pd(_mm512_mul_pd(v, _mm512_set1_pd(65535.0 * kFixOne)), _mm512_set1_pd(0.5));
    const __m512i z = _mm512_cvttpd_epi64(_mm512_roundscale_pd(scaled, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
    const __m512i first = _mm512_set1_epi64(__builtin_ctz(covered));
    return _mm512_add_epi64(_mm512_permutexvar_epi64(first, _mm512_sub_epi64(z, offsets)), halfOffsets);
}

QV_WIDE Stepped16 StartSteps16(int64_t first, int64_t step)
{
    const __m512i s = _mm512_set1_epi64(step);
    const __m512i k = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512i ks = _mm512_add_epi64(_mm512_mul_epu32(s, k),
                                        _mm512_slli_epi64(_mm512_mul_epu32(_mm512_srli_epi64(s, 32), k), 32));
    const __m512i lo = _mm512_add_epi64(_mm512_set1_epi64(first), ks);
    return {lo, _mm512_add_epi64(lo, _mm512_slli_epi64(s, 3)), _mm512_slli_epi64(s, 4)};
}

QV_WIDE void Advance(Stepped16& s)
{
    s.lo = _mm512_add_epi64(s.lo, s.step16);
    s.hi = _mm512_add_epi64(s.hi, s.step16);
}

QV_WIDE __m512i High32(const Stepped16& s)
{
    const __m512i odd = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
    return _mm512_permutex2var_epi32(s.lo, odd, s.hi);
}

// Comparison::Passes for sixteen lanes, as a mask.
QV_WIDE __mmask16 Passes16(const Comparison& c, __m512i value, __m512i reference)
{
    if (c.ordered) {
        const __m512i flip = _mm512_broadcastd_epi32(_mm256_castsi256_si128(c.flip));
        const __mmask16 holds =
            _mm512_cmpgt_epi32_mask(_mm512_xor_si512(reference, flip), _mm512_xor_si512(value, flip));
        return _mm256_testz_si256(c.invert, c.invert) ? holds : static_cast<__mmask16>(~holds);
    }
    const __m512i one = _mm512_set1_epi32(1);
    const __m512i less = _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(reference, value), one);
    const __m512i greater = _mm512_maskz_mov_epi32(_mm512_cmpgt_epi32_mask(value, reference), one);
    // relation 0 less, 1 equal, 2 greater
    const __m512i relation = _mm512_add_epi32(_mm512_sub_epi32(one, less), greater);
    const __m512i mask = _mm512_broadcastd_epi32(_mm256_castsi256_si128(c.mask));
    return _mm512_test_epi32_mask(_mm512_srlv_epi32(mask, relation), one);
}

// Bytes at 32-bit indices from 0 to 31 after `row`, as 32-bit lanes.
QV_WIDE __m512i LookUpBytes(const uint8_t* row, __m512i at)
{
    const __m512i first = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
    const __m512i second = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16)));
    return _mm512_permutex2var_epi32(first, at, second);
}

// The alpha bytes of the active lanes of a group of sixteen point samples in a run inside the level, through
// windows of 32 bytes per texel row, as 32-bit lanes; `first` and `last` are the 32.32 coordinates of the
// first and the last active lane. Inactive lanes read the window's first byte. False where the texels are too
// far apart. (The windows reach at most 31 bytes past a texel of the level: kTexelSlack.)
QV_WIDE bool WindowAlphas16(const WideRun& r, uint64_t u0, uint64_t v0, uint64_t uLast, uint64_t vLast,
                            __mmask16 active, __m512i tx, __m512i ty, __m512i& alpha)
{
    auto whole = [](uint64_t f) { return static_cast<int32_t>(static_cast<int64_t>(f) >> 32); };
    const int32_t x0 = whole(u0), xl = whole(uLast), y0 = whole(v0), yl = whole(vLast);
    const int32_t left = std::min(x0, xl), top = std::min(y0, yl);
    if (std::max(x0, xl) - left > 31 || std::max(y0, yl) - top > 1) return false;
    const uint8_t* const row0 = r.alphas + static_cast<ptrdiff_t>(top) * r.width + left;
    const __m512i at = _mm512_maskz_sub_epi32(active, tx, _mm512_set1_epi32(left));
    alpha = LookUpBytes(row0, at);
    if (y0 != yl)
        alpha = _mm512_mask_blend_epi32(_mm512_cmpgt_epi32_mask(ty, _mm512_set1_epi32(top)), alpha,
                                        LookUpBytes(row0 + r.width, at));
    return true;
}

QV_WIDE __m512i Low32(const Stepped16& s)
{
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    return _mm512_permutex2var_epi32(s.lo, even, s.hi);
}

// Channels of sixteen colours (see Channels).
struct Channels16 {
    __m512i rb, ag;
};

QV_WIDE Channels16 Split(__m512i argb)
{
    return {_mm512_and_si512(argb, _mm512_set1_epi32(0x00FF00FF)), _mm512_srli_epi16(argb, 8)};
}

QV_WIDE __m512i LerpLanes(__m512i a, __m512i b, __m512i f, __m512i g)
{
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, g), _mm512_mullo_epi16(b, f)), 8);
}

QV_WIDE Channels16 Lerp(const Channels16& a, const Channels16& b, __m512i f, __m512i g)
{
    return {LerpLanes(a.rb, b.rb, f, g), LerpLanes(a.ag, b.ag, f, g)};
}

QV_WIDE __m512i Mul8Lanes(__m512i a, __m512i b)
{
    const __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(a, b), _mm512_set1_epi16(128));
    return _mm512_srli_epi16(_mm512_add_epi16(t, _mm512_srli_epi16(t, 8)), 8);
}

QV_WIDE __m512i Address(__m512i t, __m512i wrap, __m512i last)
{
    return _mm512_min_epi32(_mm512_max_epi32(_mm512_and_si512(t, wrap), _mm512_setzero_si512()), last);
}

// The texels at 32-bit indices from 0 to 31 after `row`.
QV_WIDE __m512i LookUpTexels(const uint32_t* row, __m512i at)
{
    return _mm512_permutex2var_epi32(_mm512_loadu_si512(row), at, _mm512_loadu_si512(row + 16));
}

// The four texels of the active lanes of a group of sixteen bilinear samples (coordinates less half a texel)
// in a run inside the level, through windows of 32 texels per texel row; `first` and `last` are the 32.32
// coordinates of the first and the last active lane. Inactive lanes read the window's first texel. False
// where the texels are too far apart. (The windows reach at most 31 texels past a texel of the level:
// kTexelSlack.)
QV_WIDE bool WindowTexels16(const WideRun& r, uint64_t u0, uint64_t v0, uint64_t uLast, uint64_t vLast,
                            __mmask16 active, __m512i tx, __m512i ty, __m512i& t00, __m512i& t10,
                            __m512i& t01, __m512i& t11)
{
    auto whole = [](uint64_t f) { return static_cast<int32_t>(static_cast<int64_t>(f) >> 32); };
    const int32_t x0 = whole(u0), xl = whole(uLast), y0 = whole(v0), yl = whole(vLast);
    const int32_t left = std::min(x0, xl), top = std::min(y0, yl);
    if (std::max(x0, xl) - left > 30 || std::max(y0, yl) - top > 1) return false;
    const uint32_t* const row0 = r.texels + static_cast<ptrdiff_t>(top) * r.width + left;
    const __m512i at = _mm512_maskz_sub_epi32(active, tx, _mm512_set1_epi32(left));
    const __m512i right = _mm512_add_epi32(at, _mm512_set1_epi32(1));
    __builtin_prefetch(row0 + 2 * r.width);
    __builtin_prefetch(row0 + 2 * r.width + 31);
    const __m512i upper = LookUpTexels(row0, at), upperRight = LookUpTexels(row0, right);
    const __m512i lower = LookUpTexels(row0 + r.width, at), lowerRight = LookUpTexels(row0 + r.width, right);
    if (y0 == yl) {
        t00 = upper, t10 = upperRight, t01 = lower, t11 = lowerRight;
        return true;
    }
    const __m512i third = LookUpTexels(row0 + 2 * r.width, at),
                  thirdRight = LookUpTexels(row0 + 2 * r.width, right);
    const __mmask16 down = _mm512_cmpgt_epi32_mask(ty, _mm512_set1_epi32(top)); // lanes a row further down
    t00 = _mm512_mask_blend_epi32(down, upper, lower);
    t10 = _mm512_mask_blend_epi32(down, upperRight, lowerRight);
    t01 = _mm512_mask_blend_epi32(down, lower, third);
    t11 = _mm512_mask_blend_epi32(down, lowerRight, thirdRight);
    return true;
}

// Span sixteen pixels at a time.
template <bool kDepth, bool kAlphaTest, bool kWrite>
__attribute__((target(QV_WIDE_TARGET))) void Span16(const WideSpanArgs& a, bool modulate, const WideRun* runs,
                                                    int runCount)
{
    const Channels16 diffuse = Split(_mm512_set1_epi32(static_cast<int>(a.diffuse)));
    const __m512i full = _mm512_set1_epi16(256); // the weights' sum
    const Comparison alphaTest = MakeComparison(a.alphaMask), depthTest = MakeComparison(a.depthMask);
    const __m512i alphaRef = _mm512_set1_epi32(static_cast<int>(a.alphaRef));
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    const __m512i one = _mm512_set1_epi32(1);
    Stepped16 z{};
    int zAt = -1; // the pixel at which z's lanes start
    for (const WideRun* r = runs; r != runs + runCount; ++r) {
        const uint32_t* const texels = r->texels;
        const __m512i width = _mm512_set1_epi32(r->width);
        const __m512i wrapU = _mm512_set1_epi32(r->wrapU), wrapV = _mm512_set1_epi32(r->wrapV);
        const __m512i lastU = _mm512_set1_epi32(r->lastU), lastV = _mm512_set1_epi32(r->lastV);
        // Bilinear filtering reads from half a texel up and to the left; depth rounds to the nearest unit.
        Stepped16 u = StartSteps16(r->u - kHalf, r->du);
        Stepped16 v = StartSteps16(r->v - kHalf, r->dv);
        if (r->xs != zAt) z = StartSteps16(r->z + kHalf, a.dz);
        zAt = r->xs + (r->count + 15) / 16 * 16;
        const uint64_t du = static_cast<uint64_t>(r->du), dv = static_cast<uint64_t>(r->dv);
        uint64_t u0 = static_cast<uint64_t>(r->u - kHalf), v0 = static_cast<uint64_t>(r->v - kHalf);
        for (int done = 0; done < r->count;
             done += 16, Advance(u), Advance(v), Advance(z), u0 += 16 * du, v0 += 16 * dv) {
            const int x = r->xs + done;
            const int lanes = std::min(r->count - done, 16);
            const __mmask16 active = static_cast<__mmask16>((1u << lanes) - 1);
            __mmask16 keep = active;
            const __m512i z16 = High32(z);
            __m512i depth = _mm512_setzero_si512();
            uint16_t* const depthAt = kDepth ? a.depthRow + x : nullptr; // (no depth buffer without depth)
            if constexpr (kDepth) {
                // Only the run's own depth values: past it they may lie in another thread's row.
                depth = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(active, depthAt));
                keep &= Passes16(depthTest, z16, depth);
                if (!keep) continue;
            }
            const __m512i fx = _mm512_srli_epi32(Low32(u), 24), fy = _mm512_srli_epi32(Low32(v), 24);
            const __m512i tx = High32(u), ty = High32(v);
            __m512i t00, t10, t01, t11;
            const uint64_t k = static_cast<uint64_t>(lanes - 1);
            if (r->inside &&
                WindowTexels16(*r, u0, v0, u0 + k * du, v0 + k * dv, active, tx, ty, t00, t10, t01, t11)) {
                // read through the windows
            } else {
                // Lanes left out read texel 0 (their coordinates may be anywhere).
                const __m512i x0 = Address(_mm512_maskz_mov_epi32(keep, tx), wrapU, lastU);
                const __m512i x1 = Address(_mm512_maskz_add_epi32(keep, tx, one), wrapU, lastU);
                const __m512i row0 =
                    _mm512_mullo_epi32(Address(_mm512_maskz_mov_epi32(keep, ty), wrapV, lastV), width);
                const __m512i row1 =
                    _mm512_mullo_epi32(Address(_mm512_maskz_add_epi32(keep, ty, one), wrapV, lastV), width);
                t00 = _mm512_i32gather_epi32(_mm512_add_epi32(row0, x0), texels, 4);
                t10 = _mm512_i32gather_epi32(_mm512_add_epi32(row0, x1), texels, 4);
                t01 = _mm512_i32gather_epi32(_mm512_add_epi32(row1, x0), texels, 4);
                t11 = _mm512_i32gather_epi32(_mm512_add_epi32(row1, x1), texels, 4);
            }
            const __m512i fx16 = _mm512_or_si512(fx, _mm512_slli_epi32(fx, 16));
            const __m512i fy16 = _mm512_or_si512(fy, _mm512_slli_epi32(fy, 16));
            const __m512i gx16 = _mm512_sub_epi16(full, fx16), gy16 = _mm512_sub_epi16(full, fy16);
            Channels16 c = Lerp(Lerp(Split(t00), Split(t10), fx16, gx16),
                                Lerp(Split(t01), Split(t11), fx16, gx16), fy16, gy16);
            if (modulate) c = {Mul8Lanes(c.rb, diffuse.rb), Mul8Lanes(c.ag, diffuse.ag)};
            if constexpr (kAlphaTest) keep &= Passes16(alphaTest, _mm512_srli_epi32(c.ag, 16), alphaRef);
            if constexpr (kWrite) {
                const __m512i colour =
                    _mm512_or_si512(_mm512_or_si512(c.rb, _mm512_slli_epi16(c.ag, 8)), opaque);
                _mm512_mask_storeu_epi32(a.colourRow + x, keep, colour);
            }
            if constexpr (kDepth) {
                const __m512i merged = _mm512_mask_blend_epi32(keep, depth, z16);
                _mm256_mask_storeu_epi16(depthAt, active, _mm512_cvtepi32_epi16(merged));
            }
        }
    }
}

__attribute__((target(QV_WIDE_TARGET))) void RunWideDepthOnlySpan(const WideSpanArgs& a, const WideRun* runs,
                                                                  int runCount)
{
    const Comparison alphaTest = MakeComparison(a.alphaMask), depthTest = MakeComparison(a.depthMask);
    const __m512i alphaRef = _mm512_set1_epi32(static_cast<int>(a.alphaRef));
    Stepped16 z{};
    int zAt = -1; // the pixel at which z's lanes start
    for (const WideRun* r = runs; r != runs + runCount; ++r) {
        const __m512i width = _mm512_set1_epi32(r->width);
        Stepped16 u = StartSteps16(r->u, r->du);
        Stepped16 v = StartSteps16(r->v, r->dv);
        if (r->xs != zAt) z = StartSteps16(r->z + kHalf, a.dz);
        zAt = r->xs + (r->count + 15) / 16 * 16;
        const uint64_t du = static_cast<uint64_t>(r->du), dv = static_cast<uint64_t>(r->dv);
        uint64_t u0 = static_cast<uint64_t>(r->u), v0 = static_cast<uint64_t>(r->v);
        for (int done = 0; done < r->count;
             done += 16, Advance(u), Advance(v), Advance(z), u0 += 16 * du, v0 += 16 * dv) {
            const int x = r->xs + done;
            const int lanes = std::min(r->count - done, 16);
            const __mmask16 active = static_cast<__mmask16>((1u << lanes) - 1);
            __mmask16 keep = active;
            const __m512i z16 = High32(z);
            // The run's own depth values only: past it they may lie in another thread's row.
            uint16_t* const depthAt = a.depthRow + x;
            const __m512i depth = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(active, depthAt));
            keep &= Passes16(depthTest, z16, depth);
            if (!keep) continue;
            const __m512i tx = High32(u), ty = High32(v);
            __m512i alpha;
            const uint64_t k = static_cast<uint64_t>(lanes - 1);
            if (!WindowAlphas16(*r, u0, v0, u0 + k * du, v0 + k * dv, active, tx, ty, alpha)) {
                // Lanes left out read texel 0 (their coordinates may be anywhere); four bytes are read for
                // each alpha, the last within the level's slack.
                const __m512i at = _mm512_maskz_add_epi32(keep, _mm512_mullo_epi32(ty, width), tx);
                alpha = _mm512_and_si512(_mm512_i32gather_epi32(at, r->alphas, 1), _mm512_set1_epi32(0xFF));
            }
            keep &= Passes16(alphaTest, alpha, alphaRef);
            const __m512i merged = _mm512_mask_blend_epi32(keep, depth, z16);
            _mm256_mask_storeu_epi16(depthAt, active, _mm512_cvtepi32_epi16(merged));
        }
    }
}

__attribute__((target(QV_WIDE_TARGET))) void
RunWideOwnSizeRow(const uint32_t* texels, uint32_t* colours, int count, uint32_t alphaMask, uint32_t alphaRef)
{
    const Comparison test = MakeComparison(alphaMask);
    const __m512i reference = _mm512_set1_epi32(static_cast<int>(alphaRef));
    const __m512i opaque = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    for (int done = 0; done < count; done += 16) {
        const int lanes = std::min(count - done, 16);
        __mmask16 keep = static_cast<__mmask16>((1u << lanes) - 1);
        const __m512i t = _mm512_maskz_loadu_epi32(keep, texels + done);
        keep &= Passes16(test, _mm512_srli_epi32(t, 24), reference);
        _mm512_mask_storeu_epi32(colours + done, keep, _mm512_or_si512(t, opaque));
    }
}

// The rows of a small polygon of one colour (see WidePolygon), its columns in the lanes of one register: each
// row's covered pixels are the lanes where every edge holds, and each row's depth starts from the plane at its
// first covered pixel and steps from there, exactly as StartDepth and FlatSpans have it. (DepthAt clamps only
// spans that leave the range 0 to 1; the lanes are always clamped, which changes nothing inside it.)
template <int kEdges>
__attribute__((target(QV_WIDE_TARGET))) uint64_t WidePolygonRows(const WidePolygon& p)
{
    const __m512i lane = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m512i e[kEdges], step[kEdges], bias[kEdges];
    for (int k = 0; k < kEdges; ++k) {
        const WidePolygon::Edge& edge = p.edges[k];
        e[k] = _mm512_add_epi32(_mm512_set1_epi32(edge.e), _mm512_mullo_epi32(lane, _mm512_set1_epi32(edge.a)));
        step[k] = _mm512_set1_epi32(edge.b);
        bias[k] = _mm512_set1_epi32(edge.bias);
    }
    const __mmask16 columns = static_cast<__mmask16>((1u << (p.colLast - p.colFirst + 1)) - 1);
    const Comparison depthTest = MakeComparison(p.depthMask);
    const Stepped16 offsets = StartSteps16(0, p.zStep); // lane i: i steps
    const __m512i colour = _mm512_set1_epi32(static_cast<int>(p.stored));
    const __m512i zero = _mm512_setzero_si512(), deepest = _mm512_set1_epi32(65535);
    PolygonDepth depth;
    PrepareDepth(p, depth);
    uint64_t pixels = 0;
    for (int row = p.rowFirst; row <= p.rowLast; ++row) {
        __mmask16 covered = columns;
        for (int k = 0; k < kEdges; ++k) {
            covered &= _mm512_cmpge_epi32_mask(e[k], bias[k]);
            e[k] = _mm512_add_epi32(e[k], step[k]);
        }
        if (!covered || !p.band.Owns(row)) continue;
        const PolygonRow start = StartPolygonRow(p, depth, covered, row, pixels);
        if (!p.write) continue;
        const int first = start.first;
        const int64_t z = start.z;
        // Lane i holds the depth at column colFirst + i: z plus (i - first) steps, and half a unit to round.
        const __m512i base = _mm512_set1_epi64(z + kHalf - first * p.zStep);
        const Stepped16 values{_mm512_add_epi64(base, offsets.lo), _mm512_add_epi64(base, offsets.hi), offsets.step16};
        const __m512i z16 = _mm512_min_epi32(_mm512_max_epi32(High32(values), zero), deepest);
        const size_t at = static_cast<size_t>(row) * p.width + static_cast<size_t>(p.colFirst);
        const __m512i held = _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(covered, p.depths + at));
        const __mmask16 keep = covered & Passes16(depthTest, z16, held);
        _mm512_mask_storeu_epi32(p.colours + at, keep, colour);
        _mm256_mask_storeu_epi16(p.depths + at, keep, _mm512_cvtepi32_epi16(z16));
    }
    return pixels;
}

// WidePolygonRows for polygons at most eight columns wide, two rows at a time: row r in lanes 0 to 7 and row
// r + 1 in lanes 8 to 15. Each row keeps its own first covered pixel and depth start. With kLessEqual the depth
// comparison is D3DCMP_LESSEQUAL (every depth test of the game's): the depths on both sides lie in 0 to 65535, so
// one signed comparison decides.
constexpr uint32_t kLessEqualMask = D3DCMP_LESSEQUAL - 1; // CompareMask(D3DCMP_LESSEQUAL): less and equal

template <int kEdges, bool kLessEqual>
__attribute__((target(QV_WIDE_TARGET))) uint64_t WidePolygonRowPairs(const WidePolygon& p)
{
    const __m512i column = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    constexpr __mmask16 kLower = 0xFF00;
    __m512i e[kEdges], step[kEdges], bias[kEdges];
    for (int k = 0; k < kEdges; ++k) {
        // (The rasterizer keeps |e| + columns |a| + rows |b| under 2^30: the values one row past the last, and a
        // step of two rows, still fit in 32 bits.)
        const WidePolygon::Edge& edge = p.edges[k];
        const __m512i upper =
            _mm512_add_epi32(_mm512_set1_epi32(edge.e), _mm512_mullo_epi32(column, _mm512_set1_epi32(edge.a)));
        e[k] = _mm512_mask_add_epi32(upper, kLower, upper, _mm512_set1_epi32(edge.b)); // the lower row: one b more
        step[k] = _mm512_set1_epi32(2 * edge.b);
        bias[k] = _mm512_set1_epi32(edge.bias);
    }
    const unsigned row = (1u << (p.colLast - p.colFirst + 1)) - 1;
    const __mmask16 both = static_cast<__mmask16>(row | row << 8);
    const Comparison depthTest = MakeComparison(p.depthMask);
    const __m512i offsets = StartSteps16(0, p.zStep).lo; // lane i: i steps
    const __m512i halfOffsets = _mm512_add_epi64(offsets, _mm512_set1_epi64(kHalf));
    const __m256i colour = _mm256_set1_epi32(static_cast<int>(p.stored));
    const __m512i zero = _mm512_setzero_si512(), deepest = _mm512_set1_epi32(65535);
    // (Locals: the stores below could otherwise change them, for all the compiler knows.)
    uint32_t* const colours = p.colours + p.colFirst;
    uint16_t* const depths = p.depths + p.colFirst;
    const size_t width = p.width;
    const bool write = p.write;
    const Band band = p.band;
    PolygonDepth depth;
    PrepareDepth(p, depth);
    uint64_t pixels = 0;
    for (int top = p.rowFirst; top <= p.rowLast; top += 2) {
        __mmask16 covered = top < p.rowLast ? both : static_cast<__mmask16>(row);
        for (int k = 0; k < kEdges; ++k) {
            covered &= _mm512_cmpge_epi32_mask(e[k], bias[k]);
            e[k] = _mm512_add_epi32(e[k], step[k]);
        }
        const unsigned first = band.Owns(top) ? covered & 0xFFu : 0u;
        const unsigned second = band.Owns(top + 1) ? covered >> 8 : 0u;
        const unsigned pair = first | second << 8;
        if (!pair) continue;
        pixels += static_cast<uint64_t>(__builtin_popcount(pair)); // (as StartPolygonRow counts them)
        // Each row's lanes hold the depth at its columns: its start plus (i - first) steps, and half a unit to
        // round.
        Stepped16 values{_mm512_setzero_si512(), _mm512_setzero_si512(), offsets};
        if (depth.plain) {
            values.lo = PlainRowDepths8(p, depth, offsets, halfOffsets, first, top);
            values.hi = PlainRowDepths8(p, depth, offsets, halfOffsets, second, top + 1);
        } else {
            int64_t base[2] = {0, 0};
            if (first) {
                const PolygonRow start = RowStart(p, depth, first, top);
                base[0] = start.z - start.first * p.zStep;
            }
            if (second) {
                const PolygonRow start = RowStart(p, depth, second, top + 1);
                base[1] = start.z - start.first * p.zStep;
            }
            values.lo = _mm512_add_epi64(_mm512_set1_epi64(base[0]), halfOffsets);
            values.hi = _mm512_add_epi64(_mm512_set1_epi64(base[1]), halfOffsets);
        }
        if (!write) continue;
        const __m512i z16 = _mm512_min_epi32(_mm512_max_epi32(High32(values), zero), deepest);
        const size_t at = static_cast<size_t>(top) * width;
        const size_t below = second ? at + width : at;
        const __m256i held16 = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_maskz_loadu_epi16(static_cast<__mmask8>(first), depths + at)),
            _mm_maskz_loadu_epi16(static_cast<__mmask8>(second), depths + below), 1);
        const __m512i held = _mm512_cvtepu16_epi32(held16);
        const __mmask16 passes = kLessEqual ? _mm512_cmple_epi32_mask(z16, held) : Passes16(depthTest, z16, held);
        const __mmask16 keep = static_cast<__mmask16>(pair) & passes;
        const __m256i stored16 = _mm512_cvtepi32_epi16(z16);
        _mm256_mask_storeu_epi32(colours + at, static_cast<__mmask8>(keep), colour);
        _mm256_mask_storeu_epi32(colours + below, static_cast<__mmask8>(keep >> 8), colour);
        _mm_mask_storeu_epi16(depths + at, static_cast<__mmask8>(keep), _mm256_castsi256_si128(stored16));
        _mm_mask_storeu_epi16(depths + below, static_cast<__mmask8>(keep >> 8),
                              _mm256_extracti128_si256(stored16, 1));
    }
    return pixels;
}

__attribute__((target(QV_WIDE_TARGET))) uint64_t RunWidePolygon(const WidePolygon& p)
{
    if (p.colLast - p.colFirst < 8) {
        if (p.depthMask == kLessEqualMask)
            return p.edgeCount == 3 ? WidePolygonRowPairs<3, true>(p) : WidePolygonRowPairs<4, true>(p);
        return p.edgeCount == 3 ? WidePolygonRowPairs<3, false>(p) : WidePolygonRowPairs<4, false>(p);
    }
    return p.edgeCount == 3 ? WidePolygonRows<3>(p) : WidePolygonRows<4>(p);
}
#endif

void RunWideSpan(unsigned flags, const WideSpanArgs& span, const WideRun* runs, int count)
{
    const bool modulate = flags & kWideModulate;
    const bool depth = flags & kWideDepth, alphaTest = flags & kWideAlphaTest, write = flags & kWideWrite;
    auto span3 = [&](auto depthTag, auto alphaTag, auto writeTag) {
#if QV_WIDE_AVX512
        Span16<decltype(depthTag)::value, decltype(alphaTag)::value, decltype(writeTag)::value>(
            span, modulate, runs, count);
#else
        Span<decltype(depthTag)::value, decltype(alphaTag)::value, decltype(writeTag)::value>(span, modulate,
                                                                                              runs, count);
#endif
    };
    auto yesNo = [](bool b, auto&& f) { b ? f(std::true_type{}) : f(std::false_type{}); };
    yesNo(depth,
          [&](auto d) { yesNo(alphaTest, [&](auto a) { yesNo(write, [&](auto w) { span3(d, a, w); }); }); });
}

#undef QV_WIDE

} // namespace
} // namespace platform::d3d
