/*
 * Reads icon resources and writes PNG. ParseIconGroup lists a group's images with their sizes, bit
 * depths and ids. DecodeIconImage turns one image, whether PNG or bitmap form, into 0xAARRGGBB
 * pixels in top-down rows, and EncodePng writes such pixels out as PNG. Every function reports a
 * failure through the reason text and returns false.
 */
#include "IconImages.h"

#include <png.h>

#include "image/Picture.h"

namespace icons {
namespace {

constexpr uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The group header is 6 bytes (reserved, type, count) and each entry is 14 bytes; INFO_HEADER is
// the 40-byte bitmap info header.
constexpr size_t GROUP_HEADER = 6;
constexpr size_t GROUP_ENTRY = 14;
constexpr size_t INFO_HEADER = 40;

uint32_t Get16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Returns false so callers can set the reason and return in one statement.
bool Fail(std::string& reason, const char* text)
{
    reason = text;
    return false;
}

bool IsPng(const uint8_t* data, size_t size)
{
    if (size < sizeof PNG_SIGNATURE) return false;
    for (size_t i = 0; i < sizeof PNG_SIGNATURE; ++i)
        if (data[i] != PNG_SIGNATURE[i]) return false;
    return true;
}

bool DecodePngImage(const uint8_t* data, size_t size, IconImage& image, std::string& reason)
{
    platform::image::Picture picture;
    if (!platform::image::DecodePicture(data, size, picture, &reason)) return false;
    // Both image forms share the kMaxSide limit on each side.
    if (picture.info.width > kMaxSide || picture.info.height > kMaxSide)
        return Fail(reason, "image too large");
    image.width = picture.info.width;
    image.height = picture.info.height;
    image.pixels = std::move(picture.pixels);
    return true;
}

// The bitmap form: header, colour table (up to 8 bits per pixel), colour rows, then the mask rows (1 bit per
// pixel, set where the icon is transparent); both bottom row first, each row padded to 4 bytes.
bool DecodeBitmapImage(const uint8_t* data, size_t size, IconImage& image, std::string& reason)
{
    if (size < INFO_HEADER) return Fail(reason, "image header cut short");
    const uint32_t headerSize = Get32(data);
    const int32_t width = static_cast<int32_t>(Get32(data + 4));
    // The height field covers the colour rows and the mask rows together, so a 32x32 icon stores
    // 64.
    const int32_t doubleHeight = static_cast<int32_t>(Get32(data + 8));
    const uint32_t bitCount = Get16(data + 14), compression = Get32(data + 16),
                   coloursUsed = Get32(data + 32);
    if (headerSize < INFO_HEADER || headerSize > size) return Fail(reason, "bad image header size");
    if (width <= 0 || doubleHeight <= 0 || doubleHeight % 2 != 0) return Fail(reason, "bad image size");
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(doubleHeight) / 2;
    if (w > kMaxSide || h > kMaxSide) return Fail(reason, "image too large");
    if (compression != 0) return Fail(reason, "compressed icon bitmaps are not read");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return Fail(reason, "unsupported bits per pixel");

    size_t colours = 0;
    if (bitCount <= 8) {
        // Zero colours used means a full table: 16 entries (64 bytes) at 4 bits per pixel.
        colours = coloursUsed != 0 ? coloursUsed : size_t{1} << bitCount;
        if (colours > (size_t{1} << bitCount)) return Fail(reason, "too many colours");
    }
    const size_t tableAt = headerSize, colourAt = tableAt + 4 * colours;
    // Rows are padded to 4 bytes; a 20-pixel row takes 12 bytes at 4 bits per pixel, and its mask
    // row takes 4.
    const size_t colourStride = (size_t{w} * bitCount + 31) / 32 * 4, maskStride = (size_t{w} + 31) / 32 * 4;
    const size_t maskAt = colourAt + colourStride * h;
    // The check subtracts instead of adding so that a large stride times height cannot wrap past
    // size.
    if (maskAt > size || maskStride * h > size - maskAt) return Fail(reason, "image data cut short");

    image.width = w;
    image.height = h;
    image.pixels.assign(size_t{w} * h, 0);
    bool anyAlpha = false;
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are stored bottom first, so output row y comes from stored row h - 1 - y.
        const uint8_t* row = data + colourAt + colourStride * (h - 1 - y);
        uint32_t* out = image.pixels.data() + size_t{w} * y;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t pixel = 0;
            if (bitCount == 32) {
                const uint8_t* p = row + 4 * size_t{x};
                pixel = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 |
                        static_cast<uint32_t>(p[1]) << 8 | p[0];
                anyAlpha = anyAlpha || p[3] != 0;
            } else if (bitCount == 24) {
                const uint8_t* p = row + 3 * size_t{x};
                pixel = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
            } else {
                const size_t bit = size_t{x} * bitCount;
                // Packed pixels run from the high bit down; at 4 bits per pixel, x = 0 shifts by 4
                // (high nibble) and x = 1 by 0 (low nibble).
                const uint32_t index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                if (index >= colours) return Fail(reason, "colour index outside the table");
                // Table entries are blue, green, red, reserved; read little-endian and masked,
                // they give 0x00RRGGBB with alpha still zero.
                pixel = Get32(data + tableAt + 4 * size_t{index}) & 0xFFFFFF;
            }
            out[x] = pixel;
        }
    }
    // A 32-bit image with any non-zero alpha keeps its own alpha and ignores the mask; otherwise
    // the mask decides alpha for every pixel.
    if (bitCount == 32 && anyAlpha) return true;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = data + maskAt + maskStride * (h - 1 - y);
        uint32_t* out = image.pixels.data() + size_t{w} * y;
        for (uint32_t x = 0; x < w; ++x) {
            const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
            // Masked pixels become fully zero and the others become opaque.
            out[x] = transparent ? 0 : (out[x] & 0xFFFFFF) | 0xFF000000;
        }
    }
    return true;
}

} // namespace

bool ParseIconGroup(const uint8_t* data, size_t size, std::vector<GroupEntry>& entries, std::string& reason)
{
    entries.clear();
    // The reserved word must be 0 and the type must be 1.
    if (size < GROUP_HEADER || Get16(data) != 0 || Get16(data + 2) != 1)
        return Fail(reason, "not an icon group");
    const uint32_t count = Get16(data + 4);
    if (count == 0) return Fail(reason, "an icon group without images");
    // Dividing instead of multiplying keeps count times 14 from overflowing when checking that all
    // entries fit.
    if ((size - GROUP_HEADER) / GROUP_ENTRY < count) return Fail(reason, "icon group cut short");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + GROUP_HEADER + GROUP_ENTRY * i;
        GroupEntry entry;
        // A stored width or height of 0 stands for 256.
        entry.width = e[0] != 0 ? e[0] : 256;
        entry.height = e[1] != 0 ? e[1] : 256;
        entry.bitCount = static_cast<uint16_t>(Get16(e + 6));
        entry.iconId = static_cast<uint16_t>(Get16(e + 12));
        entries.push_back(entry);
    }
    return true;
}

bool DecodeIconImage(const uint8_t* data, size_t size, IconImage& image, std::string& reason)
{
    // Cleared on entry and again on failure, so the caller never sees a partly decoded image.
    image = IconImage{};
    const bool ok = IsPng(data, size) ? DecodePngImage(data, size, image, reason)
                                      : DecodeBitmapImage(data, size, image, reason);
    if (!ok) image = IconImage{};
    return ok;
}

bool EncodePng(const IconImage& image, std::vector<uint8_t>& png, std::string& reason)
{
    png.clear();
    // Rejects a zero side or a pixel count that disagrees with width times height before any
    // conversion.
    if (image.width == 0 || image.height == 0 || image.pixels.size() != size_t{image.width} * image.height)
        return Fail(reason, "no image");
    // Unpacks 0xAARRGGBB into the red, green, blue, alpha byte order that PNG_FORMAT_RGBA expects.
    std::vector<uint8_t> rgba(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        rgba[4 * i] = static_cast<uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(p);
        rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_image info{};
    info.version = PNG_IMAGE_VERSION;
    info.width = image.width;
    info.height = image.height;
    info.format = PNG_FORMAT_RGBA;
    png_alloc_size_t bytes = 0;
    // The first call passes no buffer and only reports the size needed; the second writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&info, nullptr, &bytes, 0, rgba.data(), 0, nullptr))
        return Fail(reason, info.message);
    png.resize(bytes);
    if (!png_image_write_to_memory(&info, png.data(), &bytes, 0, rgba.data(), 0, nullptr)) {
        png.clear();
        return Fail(reason, info.message);
    }
    // Trims the buffer to the byte count the second call actually wrote.
    png.resize(bytes);
    return true;
}

} // namespace icons
