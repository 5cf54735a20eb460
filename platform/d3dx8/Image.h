#pragma once
// Pictures inside D3DX: decoding into 0xAARRGGBB (keeping palette indices), colour keys, rectangles, filtered
// scaling, and reading and writing surfaces of every format.
#include <cstdint>
#include <string>
#include <vector>

#include "d3dx8.h"

namespace platform::d3d {
class PixelLevel;
}

namespace platform::d3dx {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> argb; // width x height, top row first
    // Palettized pictures keep their indices; argb[i] == palette[indices[i]].
    bool indexed = false;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette; // 256 entries
};

// Decodes a picture file in memory; the format information of the file goes to info when given.
bool DecodeImage(const void* data, size_t size, Image& image, D3DXIMAGE_INFO* info);
bool ReadImageInfo(const void* data, size_t size, D3DXIMAGE_INFO& info);
// Reads a whole file through the layer's path rules (either separator, case-blind components).
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes);

// A rectangle inside the image (null: all of it); false when it does not fit.
bool Crop(const Image& in, const RECT* rect, Image& out);
// Pixels equal to the key (0xAARRGGBB) become transparent black; 0 is no key.
void ApplyColourKey(Image& image, D3DCOLOR key);
// Scales to the given size with a D3DX filter (low bits). D3DX_FILTER_NONE does not scale: the picture lands at
// the top-left and the rest is transparent black.
Image Resample(const Image& in, uint32_t width, uint32_t height, DWORD filter);
// A filter value whose low bits name one of the five filters; D3DX_DEFAULT stands for `fallback`.
bool ValidFilter(DWORD filter, DWORD fallback, DWORD& out);

// Reads a rectangle of a surface level (null: all of it); P8 levels look up `palette` (or read as grey).
bool ReadLevel(const d3d::PixelLevel& level, const RECT* rect, const PALETTEENTRY* palette, Image& out);
// Writes the image into a rectangle of the level (null: all of it); the image has the rectangle's size.
bool WriteLevel(d3d::PixelLevel& level, const RECT* rect, const Image& image);

} // namespace platform::d3dx
