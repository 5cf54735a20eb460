#pragma once
// Per-pixel arithmetic of the rasterizer on 8-bit channels: products, texture stage operations, texture
// addressing and filtering, alpha and depth comparisons, and blending. Every span loop, the general one and the
// specialised ones, is made of these functions, so all of them produce the same pixels.
#include <cstdint>

#include "d3d8types.h"

namespace platform::d3d {

constexpr uint32_t kAlphaMask = 0xFF000000u;

constexpr uint32_t ChannelOf(uint32_t c, int shift) { return (c >> shift) & 0xFF; }
constexpr uint32_t PackArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// a * b / 255, rounded to the nearest integer, exact for all 8-bit inputs (so x * 255 gives x back).
constexpr uint32_t Mul8(uint32_t a, uint32_t b)
{
    const uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

constexpr uint32_t Min255(uint32_t v) { return v > 255 ? 255 : v; }
constexpr uint32_t Clamp255(int v) { return v < 0 ? 0u : (v > 255 ? 255u : static_cast<uint32_t>(v)); }

// Channel-wise Mul8 of two 0xAARRGGBB values.
constexpr uint32_t Modulate(uint32_t a, uint32_t b)
{
    return PackArgb(Mul8(ChannelOf(a, 24), ChannelOf(b, 24)), Mul8(ChannelOf(a, 16), ChannelOf(b, 16)),
                    Mul8(ChannelOf(a, 8), ChannelOf(b, 8)), Mul8(ChannelOf(a, 0), ChannelOf(b, 0)));
}

// Linear mix of two 0xAARRGGBB values with weight f / 256 for b (f from 0 to 255), two channels per multiply.
inline uint32_t LerpArgb(uint32_t a, uint32_t b, uint32_t f)
{
    const uint32_t g = 256 - f;
    const uint32_t rb = ((((a & 0x00FF00FFu) * g) + ((b & 0x00FF00FFu) * f)) >> 8) & 0x00FF00FFu;
    const uint32_t ag = ((((a >> 8) & 0x00FF00FFu) * g) + (((b >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
    return rb | ag;
}

// Bilinear mix of four texels (t00 t10 on the upper row, t01 t11 below) with 8-bit fractions.
inline uint32_t Bilinear(uint32_t t00, uint32_t t10, uint32_t t01, uint32_t t11, uint32_t fx, uint32_t fy)
{
    return LerpArgb(LerpArgb(t00, t10, fx), LerpArgb(t01, t11, fx), fy);
}

// Texel index along one axis for an address mode; -1 means the border colour.
inline int AddressTexel(int64_t t, int size, DWORD mode)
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

inline bool Compare(DWORD func, uint32_t value, uint32_t reference)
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

inline uint32_t StageArgument(DWORD arg, const StageInputs& in)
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
inline uint32_t BlendWeight(DWORD op, const StageInputs& in)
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
inline uint32_t StageChannel(DWORD op, uint32_t a1, uint32_t a2, uint32_t weight)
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
inline bool OpReads(DWORD op, int which)
{
    if (op == D3DTOP_SELECTARG1) return which == 1;
    if (op == D3DTOP_SELECTARG2) return which == 2;
    return true;
}

// ---- blending

inline uint32_t BlendFactor(DWORD factor, uint32_t channelSrc, uint32_t srcAlpha, uint32_t channelDst,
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

inline uint32_t BlendChannel(DWORD op, uint32_t s, uint32_t d)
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
inline uint32_t Blend(uint32_t src, uint32_t dst, DWORD srcFactor, DWORD dstFactor, DWORD op)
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
inline uint32_t BlendSourceAlpha(uint32_t src, uint32_t dst)
{
    const uint32_t sa = src >> 24, ia = 255 - sa;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Min255(Mul8(ChannelOf(src, shift), sa) + Mul8(ChannelOf(dst, shift), ia)) << shift;
    return out;
}

} // namespace platform::d3d
