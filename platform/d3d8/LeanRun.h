#pragma once
// The lean runs: the pixels of one run of a one-texture triangle of one colour, with every choice fixed at
// compile time, and the dispatch that turns run-time flags into those choices. Private to the rasterizer.
#include <cstdint>
#include <type_traits>

#include "d3d8/PixelOps.h"
#include "d3d8/Sampling.h"
#include "d3d8/SpanWide.h"

namespace platform::d3d {

[[gnu::always_inline]] inline uint32_t StoreForTarget(D3DFORMAT format, uint32_t c)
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

// The pixels of one run of a triangle with one texture and a flat colour (the sprites and targets of the game),
// written plainly: everything lives in locals, and each flag is fixed at compile time. It computes what the
// general loop computes, with the same functions.
struct LeanRunArgs {
    const Sampler* sampler; // with the run's first coordinates and steps
    int64_t z, dz;
    bool zInRange;
    bool depthTest, depthWrite;
    uint32_t depthMask;
    const bool* alphaPasses;
    uint32_t alphaMask, alphaRef; // the alpha test as a comparison (for testing four pixels at once)
    uint32_t diffuse;
    uint32_t* colourRow;
    uint16_t* depthRow;
    D3DFORMAT format;
    bool wide; // the wide runs may draw (see SpanWide.h)
};

template <bool kLinear, bool kModulateAlpha, bool kInside, bool kWhite, bool kDepth, bool kAlphaTest, bool kWrite,
          bool kOpaque, bool kPlainDepth>
void LeanRun(LeanRunArgs& a, int xs, int xl)
{
    // kPlainDepth: depth is tested and written, and stays within 0 to 1 over the run (the usual case).
    static_assert(!kPlainDepth || kDepth);
    const Sampler& s = *a.sampler;
    const uint32_t* const texels = s.texels;
    const uint8_t* const alphas = s.alpha;
    const size_t width = static_cast<size_t>(s.width), height = static_cast<size_t>(s.height);
    // Read field by field: the sampler was just written that way, and wider reads would wait for the stores.
    int64_t u = s.u, v = s.v, z = a.z;
    const int64_t du = s.du, dv = s.dv, dz = a.dz;
    const bool depthTest = kPlainDepth || a.depthTest, depthWrite = kPlainDepth || a.depthWrite;
    const bool zInRange = kPlainDepth || a.zInRange;
    const uint32_t depthMask = a.depthMask;
    const bool* const alphaPasses = a.alphaPasses;
    const uint32_t diffuse = a.diffuse;
    uint32_t* const colourRow = a.colourRow;
    uint16_t* const depthRow = a.depthRow;
#if defined(__SSE2__)
    const __m128i diffuseLanes = Lanes(kModulateAlpha ? diffuse : (diffuse | kAlphaMask));
#endif
    // A texel times the diffuse colour (its alpha kept unless both alphas are modulated).
    [[maybe_unused]] auto modulated = [&](uint32_t texel) {
#if defined(__SSE2__)
        return Pack(ModulateLanes(Lanes(texel), diffuseLanes));
#else
        return kModulateAlpha ? Modulate(texel, diffuse) : Modulate(texel, diffuse | kAlphaMask);
#endif
    };
    // Pictures drawn at their own size step exactly one texel per pixel along a row: the texels of the run are
    // then a plain row of the level (when the fraction of u stays clear of the next texel over the run).
    if constexpr (!kLinear && kInside && !kDepth) {
        const int64_t one = int64_t{1} << 32, frac = u & (one - 1), drift = (du - one) * (xl - xs);
        if (dv == 0 && frac + drift >= 0 && frac + drift < one && du >= one - (one >> 8) && du <= one + (one >> 8)) {
            const uint32_t* row = texels + static_cast<size_t>(v >> 32) * width + static_cast<size_t>(u >> 32);
            // Alpha-tested ones with masked stores that leave the failing pixels alone (without a test, the plain
            // copy below is as fast).
            if constexpr (kWhite && kWrite && kOpaque && kAlphaTest) {
                if (a.wide) {
                    WideOwnSizeRow(row, colourRow + xs, xl - xs + 1, a.alphaMask, a.alphaRef);
                    return;
                }
            }
            int x = xs;
#if defined(__SSE2__)
            // Unchanged texels onto an opaque target, four at a time; pixels that fail the alpha test get their
            // own colour back.
            if constexpr (kWhite && kWrite && kOpaque) {
                const __m128i opaque = _mm_set1_epi32(static_cast<int>(kAlphaMask));
                const CompareLanes test(a.alphaMask);
                const __m128i alphaRef = _mm_set1_epi32(static_cast<int>(a.alphaRef));
                for (; x + 3 <= xl; x += 4, row += 4) {
                    __builtin_prefetch(row + width); // the next row's texels
                    const __m128i texels4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row));
                    __m128i out = _mm_or_si128(texels4, opaque);
                    __m128i* const to = reinterpret_cast<__m128i*>(colourRow + x);
                    if constexpr (kAlphaTest) {
                        const __m128i pass = test.Passes(_mm_srli_epi32(texels4, 24), alphaRef);
                        out = _mm_or_si128(_mm_and_si128(pass, out), _mm_andnot_si128(pass, _mm_loadu_si128(to)));
                    }
                    _mm_storeu_si128(to, out);
                }
            }
#endif
            for (; x <= xl; ++x, ++row) {
                uint32_t colour = *row;
                if constexpr (!kWhite && kWrite) colour = modulated(colour);
                if constexpr (kAlphaTest) {
                    const uint32_t alpha = (kModulateAlpha && !kWhite && !kWrite) ? Mul8(colour >> 24, diffuse >> 24)
                                                                                 : colour >> 24;
                    if (!alphaPasses[alpha]) continue;
                }
                if constexpr (kWrite) colourRow[x] = kOpaque ? (colour | kAlphaMask) : StoreForTarget(a.format, colour);
            }
            return;
        }
    }
#if defined(__SSE2__)
    // Depth-only passes that test the texture's alpha, four pixels at a time: coordinates, tests and depth writes
    // in vectors, only the alpha bytes read one by one. (Products of texel rows and the row length are taken
    // in 16-bit halves, so the level must be narrower than 32768 texels.)
    if constexpr (!kWrite && kPlainDepth && kAlphaTest && !kLinear && kInside && (kWhite || !kModulateAlpha)) {
        if (alphas && width < 32768) {
            const CompareLanes alphaLanes(a.alphaMask), depthLanes(depthMask);
            const __m128i alphaRef = _mm_set1_epi32(static_cast<int>(a.alphaRef));
            const __m128i rowLength = _mm_set1_epi32(static_cast<int>(width));
            const __m128i zero = _mm_setzero_si128(), bias = _mm_set1_epi32(0x8000), unbias = _mm_set1_epi16(-32768);
            // Two pixels' 32.32 values in each register; unsigned arithmetic gives the bits of the additions.
            auto at = [](int64_t first, int64_t step, uint64_t k) {
                return static_cast<long long>(static_cast<uint64_t>(first) + k * static_cast<uint64_t>(step));
            };
            auto pairs = [&](int64_t first, int64_t step, __m128i& low, __m128i& high, __m128i& step4) {
                low = _mm_set_epi64x(at(first, step, 1), at(first, step, 0));
                high = _mm_set_epi64x(at(first, step, 3), at(first, step, 2));
                step4 = _mm_set1_epi64x(at(0, step, 4));
            };
            __m128i u01, u23, du4, v01, v23, dv4, z01, z23, dz4;
            pairs(u, du, u01, u23, du4);
            pairs(v, dv, v01, v23, dv4);
            pairs(z + kFixHalf, dz, z01, z23, dz4);
            const int start = xs;
            for (; xs + 3 <= xl; xs += 4) {
                const __m128i index = _mm_add_epi32(_mm_madd_epi16(High32(v01, v23), rowLength), High32(u01, u23));
                const uint32_t i0 = static_cast<uint32_t>(_mm_cvtsi128_si32(index));
                const uint32_t i1 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 1)));
                const uint32_t i2 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 2)));
                const uint32_t i3 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(index, 3)));
                __builtin_prefetch(alphas + i0 + width); // the texel row the next row of pixels will read
                const __m128i alpha = _mm_setr_epi32(alphas[i0], alphas[i1], alphas[i2], alphas[i3]);
                const __m128i z16 = High32(z01, z23);
                uint16_t* const depth = depthRow + xs;
                const __m128i old = _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(depth)), zero);
                const __m128i keep = _mm_and_si128(alphaLanes.Passes(alpha, alphaRef), depthLanes.Passes(z16, old));
                const __m128i merged = _mm_or_si128(_mm_and_si128(keep, z16), _mm_andnot_si128(keep, old));
                // Narrowed through signed saturation, which the offset keeps out of the way.
                const __m128i packed = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(merged, bias), zero), unbias);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(depth), packed);
                u01 = _mm_add_epi64(u01, du4), u23 = _mm_add_epi64(u23, du4);
                v01 = _mm_add_epi64(v01, dv4), v23 = _mm_add_epi64(v23, dv4);
                z01 = _mm_add_epi64(z01, dz4), z23 = _mm_add_epi64(z23, dz4);
            }
            const uint64_t done = static_cast<uint64_t>(xs - start);
            u = at(u, du, done), v = at(v, dv, done), z = at(z, dz, done);
        }
    }
#endif
    for (int x = xs; x <= xl; ++x, u += du, v += dv, z += dz) {
        uint32_t z16 = 0;
        if constexpr (kDepth) {
            z16 = DepthAt(z, zInRange);
            if (depthTest && !CompareByMask(depthMask, z16, depthRow[x])) continue;
        }
        uint32_t colour;
        if constexpr (kLinear) {
            const int64_t su = u - kFixHalf, sv = v - kFixHalf;
            const int64_t tx = su >> 32, ty = sv >> 32;
            const uint32_t fx = static_cast<uint32_t>(su >> 24) & 0xFF;
            const uint32_t fy = static_cast<uint32_t>(sv >> 24) & 0xFF;
#if defined(__SSE2__)
            __m128i lanes;
            // Runs that may leave the texture still read most pixels straight from it.
            if (kInside || (static_cast<uint64_t>(tx) < width - 1 && static_cast<uint64_t>(ty) < height - 1)) {
                const uint32_t* p = texels + static_cast<size_t>(ty) * width + static_cast<size_t>(tx);
                // The next row of pixels will most likely read the texel row below these two: ask for it now,
                // so that it comes from the cache rather than from memory.
                __builtin_prefetch(p + 2 * width);
                lanes = BilinearRows(p, p + width, fx, fy);
            } else {
                lanes = BilinearLanes(Fetch(s, tx, ty), Fetch(s, tx + 1, ty), Fetch(s, tx, ty + 1),
                                      Fetch(s, tx + 1, ty + 1), fx, fy);
            }
            if constexpr (kWhite || !kWrite)
                colour = Pack(lanes);
            else
                colour = Pack(ModulateLanes(lanes, diffuseLanes));
#else
            uint32_t t00, t10, t01, t11;
            if constexpr (kInside) {
                const uint32_t* p = texels + static_cast<size_t>(ty) * width + static_cast<size_t>(tx);
                t00 = p[0], t10 = p[1], t01 = p[width], t11 = p[width + 1];
            } else {
                t00 = Fetch(s, tx, ty), t10 = Fetch(s, tx + 1, ty), t01 = Fetch(s, tx, ty + 1);
                t11 = Fetch(s, tx + 1, ty + 1);
            }
            colour = Bilinear(t00, t10, t01, t11, fx, fy);
            if constexpr (!kWhite && kWrite)
                colour = kModulateAlpha ? Modulate(colour, diffuse) : (Modulate(colour, diffuse | kAlphaMask));
#endif
        } else {
            const int64_t tx = u >> 32, ty = v >> 32;
            if (kInside || (static_cast<uint64_t>(tx) < width && static_cast<uint64_t>(ty) < height)) {
                const size_t at = static_cast<size_t>(ty) * width + static_cast<size_t>(tx);
                // Without a colour to write only the alpha is looked at.
                if constexpr (!kWrite) {
                    if (alphas) {
                        __builtin_prefetch(alphas + at + width);
                        colour = uint32_t{alphas[at]} << 24;
                    } else {
                        colour = texels[at];
                    }
                } else {
                    __builtin_prefetch(texels + at + width);
                    colour = texels[at];
                }
            } else {
                colour = Fetch(s, tx, ty);
            }
            if constexpr (!kWhite && kWrite) colour = modulated(colour);
        }
        if constexpr (kAlphaTest) {
            const uint32_t alpha = (kModulateAlpha && !kWhite) ? (kWrite ? colour >> 24 : Mul8(colour >> 24, diffuse >> 24))
                                                               : colour >> 24;
            if (!alphaPasses[alpha]) continue;
        }
        if constexpr (kWrite) colourRow[x] = kOpaque ? (colour | kAlphaMask) : StoreForTarget(a.format, colour);
        if constexpr (kDepth) {
            if (depthWrite) depthRow[x] = static_cast<uint16_t>(z16);
        }
    }
    a.z = z;
}

// Calls f with the three flags as compile-time constants (std::true_type or std::false_type).
template <typename F>
[[gnu::always_inline]] inline void WithFlags(F&& f, bool a, bool b, bool c)
{
    using Yes = std::true_type;
    using No = std::false_type;
    if (a) {
        if (b)
            c ? f(Yes{}, Yes{}, Yes{}) : f(Yes{}, Yes{}, No{});
        else
            c ? f(Yes{}, No{}, Yes{}) : f(Yes{}, No{}, No{});
    } else {
        if (b)
            c ? f(No{}, Yes{}, Yes{}) : f(No{}, Yes{}, No{});
        else
            c ? f(No{}, No{}, Yes{}) : f(No{}, No{}, No{});
    }
}

} // namespace platform::d3d
