#pragma once
// Per-pixel arithmetic of the rasterizer on 8-bit channels: products, texture stage operations, texture
// addressing and filtering, alpha and depth comparisons, and blending. Every span loop, the general one and the
// specialised ones, is made of these functions, so all of them produce the same pixels.
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "d3d8types.h"

namespace platform::d3d {

constexpr uint32_t kAlphaMask = 0xFF000000u;

[[gnu::always_inline]] constexpr uint32_t ChannelOf(uint32_t c, int shift) { return (c >> shift) & 0xFF; }
[[gnu::always_inline]] constexpr uint32_t PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// a * b / 255, rounded to the nearest integer, exact for all 8-bit inputs (so x * 255 gives x back).
[[gnu::always_inline]] constexpr uint32_t Mul8(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

[[gnu::always_inline]] constexpr uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }
[[gnu::always_inline]] constexpr uint32_t Clamp255(int v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v)); }

// Channel-wise Mul8 of two 0xAARRGGBB values.
[[gnu::always_inline]] constexpr uint32_t Modulate(uint32_t a, uint32_t b)
{
    return PackArgb(Mul8(ChannelOf(a, 24), ChannelOf(b, 24)), Mul8(ChannelOf(a, 16), ChannelOf(b, 16)),
                    Mul8(ChannelOf(a, 8), ChannelOf(b, 8)), Mul8(ChannelOf(a, 0), ChannelOf(b, 0)));
}

// Linear mix of two 0xAARRGGBB values with weight f / 256 for b (f from 0 to 255), two channels per multiply.
[[gnu::always_inline]] inline uint32_t LerpArgb(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t g = 256 - f;
    const uint32_t rb = ((((a & 0x00FF00FFu) * g) + ((b & 0x00FF00FFu) * f)) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g) + (((b >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
    return rb | ag;
}

// Bilinear mix of four texels (t00 t10 on the upper row, t01 t11 below) with 8-bit fractions.
[[gnu::always_inline]] inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy)
{
    return LerpArgb(LerpArgb(t00, t10, fx), LerpArgb(t01, t11, fx), fy);
}

#if defined(__SSE2__)
// The same arithmetic four channels at a time in 16-bit lanes: every intermediate fits (at most 255 * 256, and
// 65153 + 254 in Mul8), so the results are those of LerpArgb, Bilinear and Modulate to the bit.
[[gnu::always_inline]] inline __m128i Widen(uint32_t a, uint32_t b)
{
    const __m128i pair = _mm_cvtsi64_si128(static_cast<long long>((uint64_t{b} << 32) | a));
    return _mm_unpacklo_epi8(pair, _mm_setzero_si128());
}

// The weights of a linear mix with fraction f / 256, as lanes: four times 256 - f, then four times f.
struct alignas(16) LerpWeights {
    uint16_t lane[8];
};
constexpr std::array<LerpWeights, 256> MakeLerpWeights()
{
    std::array<LerpWeights, 256> table{};
    for (int f = 0; f < 256; ++f)
        for (int i = 0; i < 8; ++i) table[f].lane[i] = static_cast<uint16_t>(i < 4 ? 256 - f : f);
    return table;
}
inline constexpr std::array<LerpWeights, 256> kLerpWeights = MakeLerpWeights();

[[gnu::always_inline]] inline __m128i Weights(uint32_t f)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(&kLerpWeights[f]));
}

// Four channels (in lanes 0 to 3) of the bilinear mix of two texel pairs, not yet packed. `top` and `bottom` hold
// the left texel in lanes 0 to 3 and the right one in lanes 4 to 7.
[[gnu::always_inline]] inline __m128i BilinearPairs(__m128i top, __m128i bottom, uint32_t fx, uint32_t fy)
{
    const __m128i wx = Weights(fx);
    top = _mm_mullo_epi16(top, wx);
    bottom = _mm_mullo_epi16(bottom, wx);
    const __m128i rows = _mm_srli_epi16(
        _mm_add_epi16(_mm_unpacklo_epi64(top, bottom), _mm_unpackhi_epi64(top, bottom)), 8);
    const __m128i weighted = _mm_mullo_epi16(rows, Weights(fy));
    return _mm_srli_epi16(_mm_add_epi16(weighted, _mm_unpackhi_epi64(weighted, weighted)), 8);
}

[[gnu::always_inline]] inline __m128i BilinearLanes(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx,
                                                    uint32_t fy)
{
    return BilinearPairs(Widen(t00, t10), Widen(t01, t11), fx, fy);
}

// The same from two rows of texels in memory, each pair side by side.
[[gnu::always_inline]] inline __m128i BilinearRows(const uint32_t* row0, const uint32_t* row1, uint32_t fx,
                                                   uint32_t fy)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)), zero);
    return BilinearPairs(top, bottom, fx, fy);
}

// Channel-wise Mul8 of lanes 0 to 3 with the colour m (whose lanes hold 0 to 255).
[[gnu::always_inline]] inline __m128i ModulateLanes(__m128i c, __m128i m)
{
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(c, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

[[gnu::always_inline]] inline __m128i Lanes(uint32_t c) { return Widen(c, 0); }

[[gnu::always_inline]] inline uint32_t Pack(__m128i lanes)
{
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}
#endif

// Texel index along one axis for an address mode; -1 means the border colour.
[[gnu::always_inline]] inline int AddressTexel(int64_t t, int size, DWORD mode)
{
    switch (mode) {
    case D3DTADDRESS_CLAMP:
        return t < 0 ? 0 : (t >= size ? size - 1 : static_cast<int>(t));
    case D3DTADDRESS_MIRROR: {
        int64_t m = t % (2 * int64_t{size});
        if (m < 0) m += 2 * int64_t{size};
        return static_cast<int>(m < size ? m : 2 * int64_t{size} - 1 - m);
    }
    case D3DTADDRESS_BORDER:
        return (t < 0 || t >= size) ? -1 : static_cast<int>(t);
    case D3DTADDRESS_MIRRORONCE: {
        const int64_t m = t < 0 ? -t - 1 : t;
        return m >= size ? size - 1 : static_cast<int>(m);
    }
    default: { // D3DTADDRESS_WRAP
        int64_t m = t % size;
        if (m < 0) m += size;
        return static_cast<int>(m);
    }
    }
}

// A comparison function as a mask of the relations it accepts: bit 0 less, bit 1 equal, bit 2 greater. In
// Direct3D's numbering, NEVER (1) to ALWAYS (8), the function minus one is that mask.
[[gnu::always_inline]] inline uint32_t CompareMask(DWORD func)
{
    return (func >= D3DCMP_NEVER && func <= D3DCMP_ALWAYS) ? func - 1 : 7u;
}

[[gnu::always_inline]] inline bool CompareByMask(uint32_t mask, uint32_t value, uint32_t reference)
{
    // 0 for less, 1 for equal, 2 for greater: the bit of the mask to look at.
    const uint32_t relation = static_cast<uint32_t>(value >= reference) + static_cast<uint32_t>(value > reference);
    return (mask >> relation) & 1u;
}

#if defined(__SSE2__)
// CompareByMask of four values against four references (0 to 65535, in 32-bit lanes): all ones where it holds.
struct CompareLanes {
    __m128i less, equal, greater;
    explicit CompareLanes(uint32_t mask)
        : less(_mm_set1_epi32((mask & 1u) ? -1 : 0)), equal(_mm_set1_epi32((mask & 2u) ? -1 : 0)),
          greater(_mm_set1_epi32((mask & 4u) ? -1 : 0))
    {
    }
    [[gnu::always_inline]] __m128i Passes(__m128i value, __m128i reference) const
    {
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(value, reference), less),
                                         _mm_and_si128(_mm_cmpeq_epi32(value, reference), equal)),
                            _mm_and_si128(_mm_cmpgt_epi32(value, reference), greater));
    }
};

// The high halves of four 64-bit values (two in each register), in order: the integer parts of 32.32 values.
[[gnu::always_inline]] inline __m128i High32(__m128i first, __m128i second)
{
    return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(first), _mm_castsi128_ps(second), _MM_SHUFFLE(3, 1, 3, 1)));
}
#endif

[[gnu::always_inline]] inline bool Compare(DWORD func, uint32_t value, uint32_t reference)
{
    switch (func) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return value < reference;
    case D3DCMP_EQUAL:
        return value == reference;
    case D3DCMP_LESSEQUAL:
        return value <= reference;
    case D3DCMP_GREATER:
        return value > reference;
    case D3DCMP_NOTEQUAL:
        return value != reference;
    case D3DCMP_GREATEREQUAL:
        return value >= reference;
    default:
        return true;
    }
}

// ---- texture stage operations

struct StageInputs {
    uint32_t diffuse;
    uint32_t current;
    uint32_t texture;
    uint32_t factor;
    uint32_t specular;
};

[[gnu::always_inline]] inline uint32_t StageArgument(DWORD arg, const StageInputs& in)
{
    uint32_t v;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = in.diffuse;
        break;
    case D3DTA_CURRENT:
        v = in.current;
        break;
    case D3DTA_TEXTURE:
        v = in.texture;
        break;
    case D3DTA_TFACTOR:
        v = in.factor;
        break;
    case D3DTA_SPECULAR:
        v = in.specular;
        break;
    default:
        v = 0;
        break;
    }
    if (arg & D3DTA_COMPLEMENT) v = ~v;
    if (arg & D3DTA_ALPHAREPLICATE) {
        const uint32_t a = v >> 24;
        v = PackArgb(a, a, a, a);
    }
    return v;
}

// The alpha that the blending operations take their weight from.
[[gnu::always_inline]] inline uint32_t BlendWeight(DWORD op, const StageInputs& in)
{
    switch (op) {
    case D3DTOP_BLENDDIFFUSEALPHA:
        return in.diffuse >> 24;
    case D3DTOP_BLENDTEXTUREALPHA:
        return in.texture >> 24;
    case D3DTOP_BLENDFACTORALPHA:
        return in.factor >> 24;
    default: // D3DTOP_BLENDCURRENTALPHA
        return in.current >> 24;
    }
}

// One channel of a stage operation.
[[gnu::always_inline]] inline uint32_t StageChannel(DWORD op, uint32_t a1, uint32_t a2, uint32_t weight)
{
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return Mul8(a1, a2);
    case D3DTOP_MODULATE2X:
        return Min255(2 * Mul8(a1, a2));
    case D3DTOP_MODULATE4X:
        return Min255(4 * Mul8(a1, a2));
    case D3DTOP_ADD:
        return Min255(a1 + a2);
    case D3DTOP_ADDSIGNED:
        return Clamp255(static_cast<int>(a1 + a2) - 128);
    case D3DTOP_ADDSIGNED2X:
        return Clamp255(2 * (static_cast<int>(a1 + a2) - 128));
    case D3DTOP_SUBTRACT:
        return a1 > a2 ? a1 - a2 : 0;
    case D3DTOP_ADDSMOOTH:
        return Min255(a1 + a2 - Mul8(a1, a2));
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA:
        return Min255(Mul8(a1, weight) + Mul8(a2, 255 - weight));
    default:
        return a1;
    }
}

// True when an operation looks at its first (which == 1) or second (which == 2) argument.
[[gnu::always_inline]] inline bool OpReads(DWORD op, int which)
{
    if (op == D3DTOP_SELECTARG1) return which == 1;
    if (op == D3DTOP_SELECTARG2) return which == 2;
    return true;
}

// ---- blending

[[gnu::always_inline]] inline uint32_t BlendFactor(DWORD factor, uint32_t channelSrc, uint32_t srcAlpha, uint32_t channelDst,
                            uint32_t dstAlpha, bool isAlphaChannel)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 255;
    case D3DBLEND_SRCCOLOR:
        return channelSrc;
    case D3DBLEND_INVSRCCOLOR:
        return 255 - channelSrc;
    case D3DBLEND_SRCALPHA:
        return srcAlpha;
    case D3DBLEND_INVSRCALPHA:
        return 255 - srcAlpha;
    case D3DBLEND_DESTALPHA:
        return dstAlpha;
    case D3DBLEND_INVDESTALPHA:
        return 255 - dstAlpha;
    case D3DBLEND_DESTCOLOR:
        return channelDst;
    case D3DBLEND_INVDESTCOLOR:
        return 255 - channelDst;
    case D3DBLEND_SRCALPHASAT:
        return isAlphaChannel ? 255 : (srcAlpha < 255 - dstAlpha ? srcAlpha : 255 - dstAlpha);
    default:
        return 255;
    }
}

[[gnu::always_inline]] inline uint32_t BlendChannel(DWORD op, uint32_t s, uint32_t d)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return s > d ? s - d : 0;
    case D3DBLENDOP_REVSUBTRACT:
        return d > s ? d - s : 0;
    case D3DBLENDOP_MIN:
        return s < d ? s : d;
    case D3DBLENDOP_MAX:
        return s > d ? s : d;
    default:
        return Min255(s + d);
    }
}

// src and dst are 0xAARRGGBB; the result is the blended colour. MIN and MAX ignore the factors.
[[gnu::always_inline]] inline uint32_t Blend(uint32_t src, uint32_t dst, DWORD srcFactor, DWORD dstFactor, DWORD op)
{
    const uint32_t sa = src >> 24, da = dst >> 24;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const bool alpha = shift == 24;
        const uint32_t s = ChannelOf(src, shift), d = ChannelOf(dst, shift);
        if (op == D3DBLENDOP_MIN || op == D3DBLENDOP_MAX) {
            out |= BlendChannel(op, s, d) << shift;
            continue;
        }
        const uint32_t fs = BlendFactor(srcFactor, s, sa, d, da, alpha);
        const uint32_t fd = BlendFactor(dstFactor, s, sa, d, da, alpha);
        out |= BlendChannel(op, Mul8(s, fs), Mul8(d, fd)) << shift;
    }
    return out;
}

// The classic transparency blend, source alpha and inverse source alpha with addition, as Blend computes it.
[[gnu::always_inline]] inline uint32_t BlendSourceAlpha(uint32_t src, uint32_t dst)
{
    const uint32_t sa = src >> 24, ia = 255 - sa;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Min255(Mul8(ChannelOf(src, shift), sa) + Mul8(ChannelOf(dst, shift), ia)) << shift;
    return out;
}

} // namespace platform::d3d
