/*
 * Converts pixels between the surface formats and 0xAARRGGBB. ReadRow and WriteRow reach a run of
 * pixels through a base pointer, a row pitch in bytes, and x and y. For DXT1, the pitch from
 * RowPitch is one row of 4x4 blocks and StorageRows counts those block rows. Apart from
 * EncodeDxt1, these functions do not write DXT1: BlockPalette builds each block's colours for
 * reading, and EncodeDxt1 packs 4x4 tiles through EncodeDxt1Block.
 */
#include "d3d8/Formats.h"

#include <cstring>

namespace platform::d3d {
namespace {

// The low byte comes first whatever the host's order, so 16-bit pixels and DXT1 end points read
// the same everywhere.
uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Store16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// memcpy allows any alignment of p, as with the 3-byte and 2-byte steps of packed rows.
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Shift 0 gives blue, 8 green, 16 red and 24 alpha.
uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }

// The four colours of a DXT1 block as 0xAARRGGBB.
void BlockPalette(uint16_t c0, uint16_t c1, uint32_t colours[4])
{
    // The loop covers only shifts 0, 8 and 16, so alpha is added afterwards. With c0 > c1,
    // channels 255 and 0 mix to (510+1)/3 = 170 and (255+1)/3 = 85. Otherwise they mix to
    // (255+1)/2 = 128, and index 3 is transparent black.
    colours[0] = R5G6B5ToArgb(c0);
    colours[1] = R5G6B5ToArgb(c1);
    uint32_t mixed[2] = {0, 0};
    for (int s = 0; s < 24; s += 8) {
        const uint32_t a = Channel(colours[0], s), b = Channel(colours[1], s);
        if (c0 > c1) {
            mixed[0] |= ((2 * a + b + 1) / 3) << s;
            mixed[1] |= ((a + 2 * b + 1) / 3) << s;
        } else {
            mixed[0] |= ((a + b + 1) / 2) << s;
        }
    }
    colours[2] = 0xFF000000u | mixed[0];
    colours[3] = c0 > c1 ? 0xFF000000u | mixed[1] : 0u;
}

// Squared distance over red, green and blue only; the largest value, 3*255*255 = 195075, fits in
// an int.
int ColourDistance(uint32_t a, uint32_t b)
{
    int sum = 0;
    for (int s = 0; s < 24; s += 8) {
        const int d = static_cast<int>(Channel(a, s)) - static_cast<int>(Channel(b, s));
        sum += d * d;
    }
    return sum;
}

} // namespace

bool IsSurfaceFormat(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_P8:
    case D3DFMT_DXT1:
        return true;
    default:
        return false;
    }
}

// DXT1 counts because index 3 can be transparent, and P8 because its pixels take the palette's
// ARGB entries.
bool HasAlpha(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4 ||
           format == D3DFMT_DXT1 || format == D3DFMT_P8;
}

bool IsBlockCompressed(D3DFORMAT format) { return format == D3DFMT_DXT1; }

// Block formats and unknown formats give 0.
int BytesPerPixel(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R8G8B8:
        return 3;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
        return 2;
    case D3DFMT_P8:
        return 1;
    default:
        return 0;
    }
}

// 24-bit pixels at width 5 take 15 bytes, rounded up to 16.
size_t RowPitch(D3DFORMAT format, uint32_t width)
{
    // 8 bytes per 4x4 block: width 10 needs 3 blocks, which is 24 bytes.
    if (format == D3DFMT_DXT1) return size_t{(width + 3) / 4} * 8;
    // Rows start on 4-byte boundaries, as Windows lays out surfaces of 24-bit and 8-bit pixels.
    return (size_t{width} * BytesPerPixel(format) + 3) & ~size_t{3};
}

// Height 10 of DXT1 is 3 block rows.
uint32_t StorageRows(D3DFORMAT format, uint32_t height)
{
    return format == D3DFMT_DXT1 ? (height + 3) / 4 : height;
}

uint32_t R5G6B5ToArgb(uint16_t p)
{
    // Red sits in bits 11 to 15, green in bits 5 to 10, blue in bits 0 to 4; alpha is always
    // opaque.
    return Argb(0xFF, Widen5(p >> 11), Widen6((p >> 5) & 0x3F), Widen5(p & 0x1F));
}
uint32_t X1R5G5B5ToArgb(uint16_t p)
{
    return Argb(0xFF, Widen5((p >> 10) & 0x1F), Widen5((p >> 5) & 0x1F), Widen5(p & 0x1F));
}
uint32_t A1R5G5B5ToArgb(uint16_t p)
{
    // Bit 15 set gives alpha 0xFF, clear gives 0.
    return (X1R5G5B5ToArgb(p) & 0x00FFFFFFu) | ((p & 0x8000u) ? 0xFF000000u : 0u);
}
uint32_t A4R4G4B4ToArgb(uint16_t p)
{
    return Argb(Widen4(p >> 12), Widen4((p >> 8) & 0xF), Widen4((p >> 4) & 0xF), Widen4(p & 0xF));
}

uint16_t ArgbToR5G6B5(uint32_t c)
{
    return static_cast<uint16_t>((Narrow(Channel(c, 16), 31) << 11) | (Narrow(Channel(c, 8), 63) << 5) |
                                 Narrow(Channel(c, 0), 31));
}
uint16_t ArgbToX1R5G5B5(uint32_t c)
{
    return static_cast<uint16_t>((Narrow(Channel(c, 16), 31) << 10) | (Narrow(Channel(c, 8), 31) << 5) |
                                 Narrow(Channel(c, 0), 31));
}
uint16_t ArgbToA1R5G5B5(uint32_t c)
{
    // Alpha 128 or more sets the bit, so 127 is stored as transparent.
    return static_cast<uint16_t>(ArgbToX1R5G5B5(c) | (Channel(c, 24) >= 128 ? 0x8000u : 0u));
}
uint16_t ArgbToA4R4G4B4(uint32_t c)
{
    return static_cast<uint16_t>((Narrow(Channel(c, 24), 15) << 12) | (Narrow(Channel(c, 16), 15) << 8) |
                                 (Narrow(Channel(c, 8), 15) << 4) | Narrow(Channel(c, 0), 15));
}

void ReadRow(D3DFORMAT format, const uint8_t* storage, size_t pitch, uint32_t x, uint32_t y, uint32_t count,
             uint32_t* out, const uint32_t* palette)
{
    if (format == D3DFMT_DXT1) {
        // y/4 picks the block row and px/4 the block within it. The block's palette is rebuilt for
        // every pixel.
        const uint8_t* blockRow = storage + size_t{y / 4} * pitch;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t px = x + i;
            const uint8_t* block = blockRow + size_t{px / 4} * 8;
            uint32_t colours[4];
            BlockPalette(Load16(block), Load16(block + 2), colours);
            const uint32_t bits = Load32(block + 4);
            // Pixel (col, row) in the block uses bits 2*(row*4+col). For px=5 and y=6 that is col
            // 1, row 2, index 9, bits 18 and 19.
            const uint32_t index = (bits >> (2 * ((y % 4) * 4 + px % 4))) & 3;
            out[i] = colours[index];
        }
        return;
    }
    const uint8_t* row = storage + size_t{y} * pitch;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        // This layout is already 0xAARRGGBB, so the pixels are copied as they are.
        std::memcpy(out, row + size_t{x} * 4, size_t{count} * 4);
        break;
    case D3DFMT_X8R8G8B8:
        // The unused top byte is read as opaque.
        for (uint32_t i = 0; i < count; ++i) out[i] = Load32(row + size_t{x + i} * 4) | 0xFF000000u;
        break;
    case D3DFMT_R8G8B8:
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = row + size_t{x + i} * 3;
            // The bytes in storage run blue, green, red.
            out[i] = Argb(0xFF, p[2], p[1], p[0]);
        }
        break;
    case D3DFMT_R5G6B5:
        for (uint32_t i = 0; i < count; ++i) out[i] = R5G6B5ToArgb(Load16(row + size_t{x + i} * 2));
        break;
    case D3DFMT_X1R5G5B5:
        for (uint32_t i = 0; i < count; ++i) out[i] = X1R5G5B5ToArgb(Load16(row + size_t{x + i} * 2));
        break;
    case D3DFMT_A1R5G5B5:
        for (uint32_t i = 0; i < count; ++i) out[i] = A1R5G5B5ToArgb(Load16(row + size_t{x + i} * 2));
        break;
    case D3DFMT_A4R4G4B4:
        for (uint32_t i = 0; i < count; ++i) out[i] = A4R4G4B4ToArgb(Load16(row + size_t{x + i} * 2));
        break;
    case D3DFMT_P8:
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t index = row[x + i];
            // Without a palette, index n reads as the grey (n, n, n).
            out[i] = palette ? palette[index] : Argb(0xFF, index, index, index);
        }
        break;
    default:
        // Formats not handled read as transparent black.
        std::memset(out, 0, size_t{count} * 4);
        break;
    }
}

void WriteRow(D3DFORMAT format, uint8_t* storage, size_t pitch, uint32_t x, uint32_t y, uint32_t count,
              const uint32_t* in)
{
    // DXT1 and P8 reach the default case, which writes nothing.
    uint8_t* row = storage + size_t{y} * pitch;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        std::memcpy(row + size_t{x} * 4, in, size_t{count} * 4);
        break;
    case D3DFMT_X8R8G8B8:
        for (uint32_t i = 0; i < count; ++i) Store32(row + size_t{x + i} * 4, in[i] | 0xFF000000u);
        break;
    case D3DFMT_R8G8B8:
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* p = row + size_t{x + i} * 3;
            p[0] = static_cast<uint8_t>(in[i]);
            p[1] = static_cast<uint8_t>(in[i] >> 8);
            p[2] = static_cast<uint8_t>(in[i] >> 16);
        }
        break;
    case D3DFMT_R5G6B5:
        for (uint32_t i = 0; i < count; ++i) Store16(row + size_t{x + i} * 2, ArgbToR5G6B5(in[i]));
        break;
    case D3DFMT_X1R5G5B5:
        // The unused top bit is written as 1, as Windows' 16-bit surfaces do for opaque pixels.
        for (uint32_t i = 0; i < count; ++i)
            Store16(row + size_t{x + i} * 2, static_cast<uint16_t>(ArgbToX1R5G5B5(in[i]) | 0x8000u));
        break;
    case D3DFMT_A1R5G5B5:
        for (uint32_t i = 0; i < count; ++i) Store16(row + size_t{x + i} * 2, ArgbToA1R5G5B5(in[i]));
        break;
    case D3DFMT_A4R4G4B4:
        for (uint32_t i = 0; i < count; ++i) Store16(row + size_t{x + i} * 2, ArgbToA4R4G4B4(in[i]));
        break;
    default:
        break;
    }
}

void DecodeDxt1Block(const uint8_t block[8], uint32_t out[16])
{
    uint32_t colours[4];
    BlockPalette(Load16(block), Load16(block + 2), colours);
    const uint32_t bits = Load32(block + 4);
    // The 16 pixels run row by row, each taking the next 2 bits from the bottom.
    for (int i = 0; i < 16; ++i) out[i] = colours[(bits >> (2 * i)) & 3];
}

void EncodeDxt1Block(const uint32_t in[16], uint8_t block[8])
{
    // End points: the darkest and the brightest opaque pixel (by the sum of channels), a choice that keeps
    // flat and two-colour blocks exact, which is what pictures of flat vector art consist of.
    bool anyTransparent = false;
    // The starting sums lie outside 0 to 765, so the first opaque pixel becomes both low and high.
    int lowSum = 1 << 30, highSum = -1;
    uint32_t low = 0, high = 0;
    for (int i = 0; i < 16; ++i) {
        if ((in[i] >> 24) < 128) {
            anyTransparent = true;
            continue;
        }
        const int sum = static_cast<int>(Channel(in[i], 16) + Channel(in[i], 8) + Channel(in[i], 0));
        // Strict comparisons keep the first of pixels with equal sums.
        if (sum < lowSum) lowSum = sum, low = in[i];
        if (sum > highSum) highSum = sum, high = in[i];
    }
    uint16_t c0 = ArgbToR5G6B5(high), c1 = ArgbToR5G6B5(low);
    // highSum still at -1 means no opaque pixel, so both end points are 0.
    if (highSum < 0) c0 = c1 = 0;
    // Four-colour blocks need c0 > c1, three-colour blocks (with the transparent index) c0 <= c1.
    if (anyTransparent ? c0 > c1 : c0 < c1) {
        const uint16_t t = c0;
        c0 = c1;
        c1 = t;
    }
    uint32_t colours[4];
    BlockPalette(c0, c1, colours);
    // Opaque blocks whose end points convert to the same value get c0 == c1 and use three-colour
    // mode, which still matches that colour exactly.
    const bool fourColours = c0 > c1;
    uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t best = 0;
        if ((in[i] >> 24) < 128) {
            // Here anyTransparent has made c0 <= c1, so index 3 is the transparent one.
            best = 3;
        } else {
            int bestDistance = 1 << 30;
            // In three-colour mode only indices 0 to 2 are searched, so an opaque pixel never
            // takes the transparent index.
            const uint32_t candidates = fourColours ? 4 : 3;
            for (uint32_t k = 0; k < candidates; ++k) {
                const int d = ColourDistance(in[i], colours[k]);
                // Ties go to the lower index.
                if (d < bestDistance) bestDistance = d, best = k;
            }
        }
        bits |= best << (2 * i);
    }
    Store16(block, c0);
    Store16(block + 2, c1);
    Store32(block + 4, bits);
}

void EncodeDxt1(const uint32_t* in, size_t inPitch, uint32_t width, uint32_t height, uint8_t* storage,
                size_t pitch)
{
    // inPitch counts pixels, not bytes; block (bx/4, by/4) lands 8 bytes per block into its block
    // row.
    for (uint32_t by = 0; by < height; by += 4) {
        for (uint32_t bx = 0; bx < width; bx += 4) {
            uint32_t pixels[16];
            // Pixels beyond the picture repeat its last column and row, so they do not spoil the end points.
            for (uint32_t j = 0; j < 4; ++j) {
                // With height 6, the block row at by=4 maps rows 6 and 7 back to row 5.
                const uint32_t sy = by + j < height ? by + j : height - 1;
                for (uint32_t i = 0; i < 4; ++i) {
                    const uint32_t sx = bx + i < width ? bx + i : width - 1;
                    pixels[j * 4 + i] = in[size_t{sy} * inPitch + sx];
                }
            }
            EncodeDxt1Block(pixels, storage + size_t{by / 4} * pitch + size_t{bx / 4} * 8);
        }
    }
}

} // namespace platform::d3d
