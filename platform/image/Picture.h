#pragma once
// Picture codecs of the platform layer: PNG (libpng), JPEG (libjpeg-turbo), BMP and TGA read from memory, BMP
// written to memory. GDI's bitmap resources, Tessel's picture loading and D3DX's texture loading, image
// information and surface saving all stand on this one set of decoders.
//
// Every function reports failure by returning false with a short reason; no input, however broken, makes
// them crash or read outside the given bytes. A picture that declares a size beyond the limits below is
// refused from its header, before anything is allocated for it. Within them, each codec also refuses data
// too short for the size it declares, as far as its format allows telling (see each codec), so that a few
// bytes cannot make a decoder fill a large picture. The functions keep no state and may run on several
// threads at once.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::image {

// The container a picture came in. The numbers are those D3DX gives its image file formats, so that image
// information can hand the value on unchanged. Dib is a bitmap without the 14-byte file header, as bitmap
// resources store it.
enum class FileFormat : uint8_t { Bmp = 0, Jpeg = 1, Tga = 2, Png = 3, Dib = 6 };

// How the file stores its pixels, named after the Direct3D format that holds them (channels of more than 8
// bits are counted as 8, because decoding keeps 8 bits per channel):
//   P8        palette indices of 1, 2, 4 or 8 bits (the palette may carry alpha: PNG tRNS, 32-bit TGA maps)
//   L8        grey without alpha (PNG grey, greyscale JPEG, 8-bit grey TGA)
//   A8L8      grey with alpha (PNG grey with alpha or with a transparent grey, 16-bit grey TGA)
//   R8G8B8    three 8-bit channels, no alpha (24-bit BMP and TGA, colour JPEG, PNG RGB)
//   X8R8G8B8  32 bits whose fourth byte is not alpha (32-bit BMP, 32-bit TGA without alpha bits)
//   A8R8G8B8  colour with alpha (PNG RGBA or RGB with a transparent colour, 32-bit TGA, BMP with an alpha
//   mask) R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4  the 16-bit layouts of BMP bit fields and TGA
enum class PixelFormat : uint8_t {
    P8,
    L8,
    A8L8,
    R8G8B8,
    X8R8G8B8,
    A8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
};

// The largest picture any decoder accepts, from the information path (image information) to the decoding
// path (textures, surfaces, bitmaps, the launcher's pictures): at most kMaxSide pixels on a side, the largest
// texture the Direct3D device makes, and at most kMaxPixels pixels in all. The program's own pictures are far
// smaller (the widest, a level picture, is 2400 x 600), and a player's photograph for a target picture is at
// most a few tens of millions of pixels; 64 M pixels (8192 x 8192) leaves room for both while holding one
// decoded picture to 256 MB (320 MB with the palette indices) and well under a second of work.
constexpr uint32_t kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t{64} << 20;

// True when a picture of that size is within the limits above (and has pixels at all).
constexpr bool WithinPictureLimits(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

struct PictureInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    FileFormat fileFormat = FileFormat::Bmp;
    PixelFormat pixelFormat = PixelFormat::X8R8G8B8;
    // Bits per pixel as the file stores them: 1, 2, 4, 8, 15, 16, 24, 32, 48 or 64.
    uint8_t bitsPerPixel = 0;
    // True when some pixel can be less than opaque: an alpha channel, alpha bits, a transparent colour or a
    // palette with alpha.
    bool hasAlpha = false;
    // P8 only: how many palette entries the file defines (1 to 256).
    uint16_t paletteColours = 0;
};

struct Picture {
    PictureInfo info;
    // width x height pixels, 0xAARRGGBB, top row first, rows without padding. Formats without alpha give
    // 0xFF.
    std::vector<uint32_t> pixels;
    // P8 pictures only (empty otherwise): 256 entries 0xAARRGGBB (those the file leaves out are opaque
    // black), and the palette index of every pixel, laid out like pixels. pixels[i] == palette[indices[i]].
    std::vector<uint32_t> palette;
    std::vector<uint8_t> indices;
};

// Reads the width, height and formats of a picture without decoding its pixels. The format is found from the
// data itself: PNG and JPEG by their signatures, BMP by "BM", a headerless bitmap by its header size, and
// TGA, which has no signature, by a header that makes sense.
bool ReadPictureInfo(const void* data, size_t size, PictureInfo& info, std::string* reason = nullptr);

// Decodes a whole picture. On failure the picture is left empty.
bool DecodePicture(const void* data, size_t size, Picture& picture, std::string* reason = nullptr);

// Writes a Windows bitmap file (14-byte file header, 40-byte information header, bottom-up rows padded to 4
// bytes) of 24 or 32 bits per pixel from 0xAARRGGBB pixels given top row first, rowPitch bytes apart. The
// 32-bit form keeps each pixel's top byte in the byte that readers treat as unused.
bool EncodeBmp(const uint32_t* pixels, uint32_t width, uint32_t height, size_t rowPitch, int bitsPerPixel,
               std::vector<uint8_t>& file, std::string* reason = nullptr);

// Writes a PNG file (8-bit RGB, the top byte of each pixel dropped) of 0xAARRGGBB pixels given top row first,
// rowPitch bytes apart.
bool EncodePng(const uint32_t* pixels, uint32_t width, uint32_t height, size_t rowPitch, std::vector<uint8_t>& file);

} // namespace platform::image
