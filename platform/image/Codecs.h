#pragma once
// What the picture codecs share inside the image module: the per-format readers behind DecodePicture and
// ReadPictureInfo, and the small helpers they all use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/Picture.h"

namespace platform::image::detail {

// Each reader fills picture.info; with decode it also fills the pixels (and palette and indices for P8).
// On failure it sets reason and returns false; the caller empties the picture.
bool ReadBmp(const uint8_t* data, size_t size, bool withFileHeader, bool decode, Picture& picture,
             std::string& reason);
bool ReadTga(const uint8_t* data, size_t size, bool decode, Picture& picture, std::string& reason);
bool ReadPng(const uint8_t* data, size_t size, bool decode, Picture& picture, std::string& reason);
bool ReadJpeg(const uint8_t* data, size_t size, bool decode, Picture& picture, std::string& reason);

// Format detection for the two formats without a magic number of their own.
bool LooksLikeDib(const uint8_t* data, size_t size);
bool LooksLikeTga(const uint8_t* data, size_t size);

inline uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void PutLe16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, v);
    PutLe16(p + 2, v >> 16);
}

inline bool Fail(std::string& reason, const char* text) {
    reason = text;
    return false;
}

// Rejects empty pictures and those beyond the limits of Picture.h before anything is allocated for them.
inline bool CheckDimensions(uint64_t width, uint64_t height, std::string& reason) {
    if (width == 0 || height == 0) return Fail(reason, "picture has no pixels");
    if (!WithinPictureLimits(width, height)) return Fail(reason, "picture is too large");
    return true;
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

// Widens an n-bit channel value (n from 1 to 8) to 8 bits by repeating its bits, so that 0 stays 0 and the
// largest value becomes 255.
inline uint8_t WidenChannel(uint32_t value, int bits) {
    uint32_t out = 0;
    for (int pos = 8 - bits; pos > -bits; pos -= bits)
        out |= pos >= 0 ? value << pos : value >> -pos;
    return static_cast<uint8_t>(out);
}

// Sizes the pixel (and, for P8, palette and index) buffers of a picture whose info is filled in.
inline void AllocatePixels(Picture& picture) {
    const size_t count = size_t{picture.info.width} * picture.info.height;
    picture.pixels.assign(count, 0);
    if (picture.info.pixelFormat == PixelFormat::P8) {
        picture.palette.assign(256, 0xFF000000u);
        picture.indices.assign(count, 0);
    }
}

} // namespace platform::image::detail
