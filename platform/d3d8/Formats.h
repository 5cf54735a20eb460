#pragma once
// Pixel formats of surfaces and textures: their sizes and bit layouts, and conversion of whole rows to and from
// 32-bit 0xAARRGGBB. The rasterizer samples every texture through its A8R8G8B8 form, and D3DX converts pictures
// between formats with the same functions, so one set of rules decides every format's look.
#include <cstddef>
#include <cstdint>

#include "d3d8types.h"

namespace platform::d3d {

// True for the formats that surfaces and textures can be created in.
bool IsSurfaceFormat(D3DFORMAT format);
// False for the formats whose pixels carry no alpha (they read as opaque).
bool HasAlpha(D3DFORMAT format);
bool IsBlockCompressed(D3DFORMAT format);
// Bytes per pixel (0 for DXT1, whose 4 x 4 blocks take 8 bytes).
int BytesPerPixel(D3DFORMAT format);
// Bytes of one row of pixels, or of one row of 4 x 4 blocks for DXT1.
size_t RowPitch(D3DFORMAT format, uint32_t width);
// Rows of storage: the pixel rows, or the block rows for DXT1.
uint32_t StorageRows(D3DFORMAT format, uint32_t height);

// Channel widening by bit repetition, so that zero stays zero and the largest value becomes 255.
constexpr uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
constexpr uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }
constexpr uint32_t Widen4(uint32_t v) { return v * 17; }
// Narrowing rounds to the nearest representable value; widening then narrowing gives the value back.
constexpr uint32_t Narrow(uint32_t v8, uint32_t maxValue) { return (v8 * maxValue + 127) / 255; }

uint32_t R5G6B5ToArgb(uint16_t p);
uint32_t X1R5G5B5ToArgb(uint16_t p);
uint32_t A1R5G5B5ToArgb(uint16_t p);
uint32_t A4R4G4B4ToArgb(uint16_t p);
uint16_t ArgbToR5G6B5(uint32_t c);
uint16_t ArgbToX1R5G5B5(uint32_t c);
// One bit of alpha: set from alpha 128 up.
uint16_t ArgbToA1R5G5B5(uint32_t c);
uint16_t ArgbToA4R4G4B4(uint32_t c);

// Reads pixels [x, x + count) of pixel row y of a surface's storage into 0xAARRGGBB values. Alpha-less formats
// read with alpha 0xFF. P8 rows look their indices up in palette (256 entries, 0xAARRGGBB); without a palette
// an index i reads as opaque grey i. DXT1 rows are decoded from their blocks.
void ReadRow(D3DFORMAT format, const uint8_t* storage, size_t pitch, uint32_t x, uint32_t y, uint32_t count,
             uint32_t* out, const uint32_t* palette = nullptr);

// Writes pixels [x, x + count) of row y from 0xAARRGGBB values. Not for P8 or DXT1 (see the block functions
// and WritePaletteIndices).
void WriteRow(D3DFORMAT format, uint8_t* storage, size_t pitch, uint32_t x, uint32_t y, uint32_t count,
              const uint32_t* in);

// DXT1: a block is two R5G6B5 colours and sixteen 2-bit indices (row by row, low bits first). With colour 0
// greater than colour 1 the block has four opaque colours; otherwise three, and index 3 is transparent black.
void DecodeDxt1Block(const uint8_t block[8], uint32_t out[16]);
// Encodes 16 pixels (row by row). Pixels with alpha below 128 become transparent in a three-colour block.
void EncodeDxt1Block(const uint32_t in[16], uint8_t block[8]);
// Encodes a whole picture (width x height pixels, 0xAARRGGBB, rows `inPitch` pixels apart) into DXT1 storage.
void EncodeDxt1(const uint32_t* in, size_t inPitch, uint32_t width, uint32_t height, uint8_t* storage,
                size_t pitch);

} // namespace platform::d3d
