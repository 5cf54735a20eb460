// Windows bitmaps, read by hand: files with the 14-byte "BM" header and the headerless form that bitmap
// resources store. Information headers of 12 (OS/2 1.x), 40, 52, 56, 64 (OS/2 2.x), 108 (V4) and 124 (V5)
// bytes; 1, 4 and 8 bits through a palette, 16 and 32 bits through bit fields, 24 bits; bottom-up and
// top-down rows; RLE8 and RLE4. Writing gives plain 24- or 32-bit bottom-up files.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "image/Codecs.h"

namespace platform::image {
namespace detail {
namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;
constexpr uint32_t kBiRle4 = 2;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
// The file header is two bytes "BM", the file size at offset 2 and the pixel offset at offset 10;
// of these, ParseHeaders reads only the magic and the pixel offset.
constexpr size_t kFileHeaderSize = 14;

// RLE codes may skip rows and end a picture early, so the format sets no least length for a picture of a
// given size; but encoders write every row, with runs of at most 255 pixels in two bytes, so real streams
// hold a byte for every 128 pixels or more. Beyond kRleFreePixels (1024 x 1024, 4 MB decoded), a stream
// holding less than a byte for every kRlePixelsPerByte pixels is refused rather than left to fill a large
// picture from a handful of codes; smaller pictures may lean on the skipping codes as much as they like.
constexpr uint64_t kRleFreePixels = uint64_t{1} << 20;
// Example: a 2048 x 2048 RLE picture has 4,194,304 pixels, over kRleFreePixels, so it needs at
// least 4,194,304 / 256 = 16,384 bytes after the pixel offset.
constexpr uint64_t kRlePixelsPerByte = 256;

// Both ParseHeaders and LooksLikeDib accept only these information-header sizes.
bool KnownHeaderSize(uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// One colour channel of a bit-field pixel: where it sits and how its value widens to 8 bits.
class Channel {
  public:
    // The mask's bits are contiguous (checked with the headers).
    void Set(uint32_t mask, uint8_t absent) {
        // absent is what Get returns when the mask is 0; ReadBmp passes 0xFF for alpha, so
        // pictures without an alpha mask decode opaque.
        absent_ = absent;
        mask_ = mask;
        bits_ = std::popcount(mask);
        if (mask == 0) return;
        // With a zero mask bits_ is 0 and Get returns absent_ before shift_ or the table is used,
        // so neither is set.
        shift_ = std::countr_zero(mask);
        // Fields of up to 8 bits get a table of widened values, e.g. a 5-bit field maps 16 to 132
        // and 31 to 255; wider fields are cut down in Get instead.
        if (bits_ <= 8) {
            for (uint32_t v = 0; v < (1u << bits_); ++v)
                lut_[v] = WidenChannel(v, bits_);
        }
    }
    uint32_t Get(uint32_t pixel) const {
        if (bits_ == 0) return absent_;
        const uint32_t v = (pixel & mask_) >> shift_;
        // A field wider than 8 bits keeps its top 8 bits, e.g. a 10-bit value 1023 >> 2 gives 255.
        return bits_ <= 8 ? lut_[v] : (v >> (bits_ - 8)) & 0xFF;
    }

  private:
    uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
    uint8_t absent_ = 0;
    // 256 entries cover every value of a field of 8 bits or fewer.
    std::array<uint8_t, 256> lut_{};
};

// What ParseHeaders learns about the file, used by Describe, ReadPalette and the decoders; offsets
// count from the start of data, file header included.
struct BmpLayout {
    uint32_t headerSize = 0;
    // Signed and 64-bit, so sign-extended header values fit and a negated height cannot overflow.
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    uint32_t bitsPerPixel = 0;
    uint32_t compression = kBiRgb;
    // masks[3] stays 0 unless a header of 56 bytes or more, or alpha bit fields after a 40-byte
    // header, supply it.
    uint32_t masks[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    size_t paletteOffset = 0;
    // For 8 bits and below ParseHeaders replaces 0 with the full table size; the count may still
    // exceed 2^bitsPerPixel.
    uint32_t paletteCount = 0; // entries declared in the file
    uint32_t paletteEntry = 4; // bytes per entry: 3 for OS/2 1.x headers
    size_t pixelOffset = 0;
};

bool ParseHeaders(const uint8_t* data, size_t size, bool withFileHeader, BmpLayout& bmp,
                  std::string& reason) {
    size_t header = 0;
    uint32_t fileOffBits = 0;
    if (withFileHeader) {
        // Needs the 14-byte file header plus the 4-byte size field of the information header.
        if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
            return Fail(reason, "BMP file header is missing or truncated");
        // Zero here means the pixels follow the palette directly, as for a headerless bitmap.
        fileOffBits = Le32(data + 10);
        header = kFileHeaderSize;
    } else if (size < 4) {
        return Fail(reason, "bitmap header is truncated");
    }
    const uint8_t* h = data + header;
    bmp.headerSize = Le32(h);
    if (!KnownHeaderSize(bmp.headerSize)) return Fail(reason, "unsupported BMP header size");
    // size >= header holds here, so the subtraction cannot wrap; once this passes, every field the
    // header size implies can be read.
    if (bmp.headerSize > size - header) return Fail(reason, "BMP header is truncated");

    if (bmp.headerSize == 12) {
        // OS/2 1.x headers hold unsigned 16-bit sizes, so they are never top-down, and have no
        // compression or palette-count field.
        bmp.width = Le16(h + 4);
        bmp.height = Le16(h + 6);
        bmp.bitsPerPixel = Le16(h + 10);
        bmp.paletteEntry = 3;
    } else {
        // The cast sign-extends: a stored 0xFFFFFF38 becomes -200, which the next step turns into
        // height 200, top-down.
        bmp.width = static_cast<int32_t>(Le32(h + 4));
        bmp.height = static_cast<int32_t>(Le32(h + 8));
        bmp.bitsPerPixel = Le16(h + 14);
        bmp.compression = Le32(h + 16);
        bmp.paletteCount = Le32(h + 32);
    }
    if (bmp.height < 0) {
        bmp.topDown = true;
        bmp.height = -bmp.height;
    }
    if (bmp.width < 0) return Fail(reason, "BMP width is negative");
    // Checked before any stride or pixel count is derived from the sizes.
    if (!CheckDimensions(static_cast<uint64_t>(bmp.width), static_cast<uint64_t>(bmp.height), reason))
        return false;

    switch (bmp.bitsPerPixel) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return Fail(reason, "unsupported BMP bit depth");
    }

    // OS/2 2.x headers number their compressions differently beyond RLE; only the common ones are read.
    if (bmp.headerSize == 64 && bmp.compression > kBiRle4) return Fail(reason, "unsupported BMP compression");
    switch (bmp.compression) {
    case kBiRgb:
        break;
    case kBiRle8:
        if (bmp.bitsPerPixel != 8) return Fail(reason, "RLE8 needs 8 bits per pixel");
        break;
    case kBiRle4:
        if (bmp.bitsPerPixel != 4) return Fail(reason, "RLE4 needs 4 bits per pixel");
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (bmp.bitsPerPixel != 16 && bmp.bitsPerPixel != 32)
            return Fail(reason, "BMP bit fields need 16 or 32 bits per pixel");
        break;
    default:
        return Fail(reason, "unsupported BMP compression");
    }
    // DecodeRle places rows from the bottom only.
    if ((bmp.compression == kBiRle8 || bmp.compression == kBiRle4) && bmp.topDown)
        return Fail(reason, "compressed BMP cannot be top-down");

    // Bit-field masks: inside headers of 52 bytes and more, otherwise right after a 40-byte header.
    size_t afterHeader = header + bmp.headerSize;
    const bool bitfields = bmp.compression == kBiBitfields || bmp.compression == kBiAlphaBitfields;
    if (bitfields) {
        // Headers of 52 bytes and more hold red, green and blue masks at offset 40; 56 and more
        // add alpha at offset 52.
        const uint8_t* m = h + 40;
        if (bmp.headerSize == 40) {
            const size_t count = bmp.compression == kBiAlphaBitfields ? 4 : 3;
            // afterHeader never exceeds size here, since the header was checked to fit.
            if (size - afterHeader < count * 4) return Fail(reason, "BMP bit-field masks are truncated");
            m = data + afterHeader;
            afterHeader += count * 4;
            for (size_t i = 0; i < count; ++i)
                bmp.masks[i] = Le32(m + 4 * i);
        } else {
            for (size_t i = 0; i < 3; ++i)
                bmp.masks[i] = Le32(m + 4 * i);
            if (bmp.headerSize >= 56) bmp.masks[3] = Le32(m + 12);
        }
    } else if (bmp.bitsPerPixel == 16) {
        // Without bit fields, 16 bits means 5-5-5 with the top bit unused, and 32 bits means
        // X8R8G8B8 with no alpha mask.
        bmp.masks[0] = 0x7C00;
        bmp.masks[1] = 0x03E0;
        bmp.masks[2] = 0x001F;
    } else if (bmp.bitsPerPixel == 32) {
        bmp.masks[0] = 0x00FF0000;
        bmp.masks[1] = 0x0000FF00;
        bmp.masks[2] = 0x000000FF;
    }
    for (uint32_t mask : bmp.masks) {
        // Shifting a mask down to its lowest set bit leaves 2^n - 1 when contiguous, e.g. 0x07E0
        // gives 0x3F and 0x3F & 0x40 is 0; 0x0500 gives 5 and 5 & 6 is 4, so it is refused. A zero
        // mask passes.
        const uint32_t field = mask == 0 ? 0 : mask >> std::countr_zero(mask);
        if ((field & (field + 1)) != 0) return Fail(reason, "BMP bit-field mask is not contiguous");
    }

    // The palette: every entry of 8 bits and below (all of them when the count is 0), and an optional
    // list of colours for deeper pictures that only moves where the pixels start.
    if (bmp.bitsPerPixel <= 8) {
        const uint32_t full = 1u << bmp.bitsPerPixel;
        // 12-byte headers have no count field, so they always carry a full table.
        if (bmp.paletteCount == 0 || bmp.headerSize == 12) bmp.paletteCount = full;
    }
    bmp.paletteOffset = afterHeader;
    const uint64_t paletteBytes = uint64_t{bmp.paletteCount} * bmp.paletteEntry;
    // Only the entries ReadPalette will read must be present, at most 2^bitsPerPixel; deeper
    // pictures need none.
    const uint32_t readable = bmp.bitsPerPixel <= 8 ? std::min(bmp.paletteCount, 1u << bmp.bitsPerPixel) : 0;
    if (uint64_t{readable} * bmp.paletteEntry > size - afterHeader)
        return Fail(reason, "BMP palette is truncated");

    if (withFileHeader && fileOffBits != 0) {
        // An explicit offset must lie between the end of the headers and masks and the end of the
        // data; the declared palette length then does not matter.
        if (fileOffBits < afterHeader || fileOffBits > size)
            return Fail(reason, "BMP pixel offset is out of range");
        bmp.pixelOffset = fileOffBits;
    } else {
        if (paletteBytes > size - afterHeader) return Fail(reason, "BMP palette is truncated");
        // Otherwise the pixels start after the whole declared palette, so it must fit in full.
        bmp.pixelOffset = afterHeader + static_cast<size_t>(paletteBytes);
    }
    // pixelOffset is at most size on both branches, so this does not wrap.
    const size_t available = size - bmp.pixelOffset;
    if (bmp.compression == kBiRle8 || bmp.compression == kBiRle4) {
        const uint64_t pixels = static_cast<uint64_t>(bmp.width) * static_cast<uint64_t>(bmp.height);
        if (pixels > kRleFreePixels && pixels / kRlePixelsPerByte > available)
            return Fail(reason, "BMP RLE data is too short for the picture's size");
    } else {
        // Rows are padded to 4 bytes: width 3 at 24 bits is 72 bits, (72 + 31) / 32 * 4 = 12
        // bytes; width 5 at 1 bit takes 4 bytes.
        const uint64_t stride = (static_cast<uint64_t>(bmp.width) * bmp.bitsPerPixel + 31) / 32 * 4;
        // Every row must be present, so DecodeIndexed and DecodeDirect read without further
        // checks.
        if (stride * static_cast<uint64_t>(bmp.height) > available)
            return Fail(reason, "BMP pixel data is truncated");
    }
    return true;
}

// Fills the picture's info from the layout alone, so it serves both the info-only and the decoding
// path; every depth of 8 bits and below reports P8.
void Describe(const BmpLayout& bmp, bool withFileHeader, PictureInfo& info) {
    info.width = static_cast<uint32_t>(bmp.width);
    info.height = static_cast<uint32_t>(bmp.height);
    info.fileFormat = withFileHeader ? FileFormat::Bmp : FileFormat::Dib;
    info.bitsPerPixel = static_cast<uint8_t>(bmp.bitsPerPixel);
    info.hasAlpha = false;
    info.paletteColours = 0;
    const uint32_t r = bmp.masks[0], g = bmp.masks[1], b = bmp.masks[2], a = bmp.masks[3];
    switch (bmp.bitsPerPixel) {
    case 16:
        info.hasAlpha = a != 0;
        // Only the exact 5-6-5 masks report R5G6B5; other masks without alpha report X1R5G5B5,
        // while decoding still follows the file's own masks through Channel.
        if (a == 0)
            info.pixelFormat =
                r == 0xF800 && g == 0x07E0 && b == 0x001F ? PixelFormat::R5G6B5 : PixelFormat::X1R5G5B5;
        else
            info.pixelFormat = a == 0xF000 ? PixelFormat::A4R4G4B4 : PixelFormat::A1R5G5B5;
        break;
    case 24:
        info.pixelFormat = PixelFormat::R8G8B8;
        break;
    case 32:
        info.hasAlpha = a != 0;
        info.pixelFormat = a != 0 ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
        break;
    default:
        info.pixelFormat = PixelFormat::P8;
        // At most 256, so the count fits in 16 bits.
        info.paletteColours = static_cast<uint16_t>(std::min(bmp.paletteCount, 1u << bmp.bitsPerPixel));
        break;
    }
}

// Entries are stored blue, green, red (a fourth byte in 4-byte entries is skipped) and made
// opaque; entries past paletteColours keep the opaque black that AllocatePixels set.
void ReadPalette(const uint8_t* data, const BmpLayout& bmp, Picture& picture) {
    const uint8_t* p = data + bmp.paletteOffset;
    for (uint32_t i = 0; i < picture.info.paletteColours; ++i, p += bmp.paletteEntry)
        picture.palette[i] = Argb(0xFF, p[2], p[1], p[0]);
}

// Uncompressed rows of 1, 4 or 8 bits per pixel.
void DecodeIndexed(const uint8_t* rows, size_t stride, const BmpLayout& bmp, Picture& picture) {
    const uint32_t w = picture.info.width, h = picture.info.height;
    const uint32_t bpp = bmp.bitsPerPixel;
    // Pixels per byte: 8 at 1 bit, 2 at 4 bits, 1 at 8 bits.
    const uint32_t perByte = 8 / bpp;
    const uint32_t mask = (1u << bpp) - 1;
    for (uint32_t fileRow = 0; fileRow < h; ++fileRow) {
        const uint8_t* src = rows + fileRow * stride;
        // In a bottom-up file, file row 0 becomes output row h - 1.
        const size_t out = size_t{bmp.topDown ? fileRow : h - 1 - fileRow} * w;
        uint8_t* idx = picture.indices.data() + out;
        uint32_t* px = picture.pixels.data() + out;
        for (uint32_t x = 0; x < w; ++x) {
            // Pixels are packed from the high bits down: at 4 bits, x = 0 uses shift 4 (high
            // nibble) and x = 3 uses shift 0, the low nibble of byte 1.
            const uint32_t shift = 8 - bpp * (x % perByte + 1);
            const uint8_t index = static_cast<uint8_t>(src[x / perByte] >> shift & mask);
            idx[x] = index;
            // Any 8-bit index is in range, as the palette always has 256 entries.
            px[x] = picture.palette[index];
        }
    }
}

void DecodeDirect(const uint8_t* rows, size_t stride, const BmpLayout& bmp, Picture& picture,
                  Channel (&ch)[4]) {
    const uint32_t w = picture.info.width, h = picture.info.height;
    // With these masks each little-endian word already has the A8R8G8B8 layout that Argb builds,
    // so it is copied as it is.
    const bool plain32 = bmp.bitsPerPixel == 32 && bmp.masks[0] == 0x00FF0000 && bmp.masks[1] == 0x0000FF00 &&
                         bmp.masks[2] == 0x000000FF && (bmp.masks[3] == 0 || bmp.masks[3] == 0xFF000000);
    for (uint32_t fileRow = 0; fileRow < h; ++fileRow) {
        const uint8_t* src = rows + fileRow * stride;
        uint32_t* px = picture.pixels.data() + size_t{bmp.topDown ? fileRow : h - 1 - fileRow} * w;
        if (bmp.bitsPerPixel == 24) {
            for (uint32_t x = 0; x < w; ++x, src += 3)
                px[x] = Argb(0xFF, src[2], src[1], src[0]);
        } else if (plain32) {
            // Without an alpha mask the top byte is forced to 0xFF; otherwise the file's alpha is
            // kept.
            const uint32_t opaque = bmp.masks[3] == 0 ? 0xFF000000u : 0;
            for (uint32_t x = 0; x < w; ++x, src += 4)
                px[x] = Le32(src) | opaque;
        } else {
            const uint32_t step = bmp.bitsPerPixel / 8;
            for (uint32_t x = 0; x < w; ++x, src += step) {
                const uint32_t v = step == 2 ? Le16(src) : Le32(src);
                // Other masks go through Channel; ch[3] yields 0xFF when there is no alpha mask.
                px[x] = Argb(ch[3].Get(v), ch[0].Get(v), ch[1].Get(v), ch[2].Get(v));
            }
        }
    }
}

// RLE8 and RLE4: runs and literal stretches of palette indices, with end-of-line, delta and end-of-bitmap
// escapes. Pixels the codes never reach keep index 0, as a freshly made bitmap would.
bool DecodeRle(const uint8_t* p, const uint8_t* end, const BmpLayout& bmp, Picture& picture,
               std::string& reason) {
    const uint32_t w = picture.info.width, h = picture.info.height;
    const bool four = bmp.compression == kBiRle4;
    // Unreached pixels must show palette entry 0, matching the zeroed indices from AllocatePixels.
    std::fill(picture.pixels.begin(), picture.pixels.end(), picture.palette[0]);
    uint32_t x = 0, y = 0; // y counts rows from the bottom
    // Writes only inside the picture but always advances x, so codes past the right edge or above
    // the top row are dropped.
    auto put = [&](uint8_t index) {
        if (x < w && y < h) {
            const size_t at = size_t{h - 1 - y} * w + x;
            picture.indices[at] = index;
            picture.pixels[at] = picture.palette[index];
        }
        ++x;
    };
    // Decoding stops when y reaches the top even without an end-of-bitmap code.
    while (y < h) {
        if (end - p < 2) return Fail(reason, "BMP RLE data is truncated");
        const uint8_t count = p[0], value = p[1];
        p += 2;
        if (count > 0) {
            // The run is clipped to the row and x moves by the rest, capped at w: with w = 10, x =
            // 8 and count 5, two pixels are written and x ends at 10.
            const uint32_t run = std::min<uint32_t>(count, x < w ? w - x : 0);
            for (uint32_t i = 0; i < run; ++i)
                put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            x = std::min(x + (count - run), w);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // delta
            if (end - p < 2) return Fail(reason, "BMP RLE data is truncated");
            x = std::min(x + p[0], w);
            // y may pass h here, which ends the loop.
            y += p[1];
            p += 2;
            break;
        default: { // literal pixels, padded to a 16-bit boundary
            // value counts pixels; RLE4 packs two per byte, so 5 pixels need 3 bytes, padded to 4
            // by the step below.
            const size_t bytes = four ? (value + 1u) / 2 : value;
            if (static_cast<size_t>(end - p) < bytes) return Fail(reason, "BMP RLE data is truncated");
            for (uint32_t i = 0; i < value; ++i)
                put(four ? (i % 2 ? p[i / 2] & 0x0F : p[i / 2] >> 4) : p[i]);
            // Keeps x at most w so the next run's w - x stays valid.
            x = std::min(x, w);
            // The padding step is cut short at the end of the data.
            p += std::min<size_t>((bytes + 1) & ~size_t{1}, static_cast<size_t>(end - p));
            break;
        }
        }
    }
    return true;
}

} // namespace

// A headerless bitmap is recognised by a known header size and a plane count of 1, read at offset
// 8 in 12-byte headers and 12 otherwise; 16 bytes make both readable.
bool LooksLikeDib(const uint8_t* data, size_t size) {
    if (size < 16) return false;
    const uint32_t headerSize = Le32(data);
    if (!KnownHeaderSize(headerSize)) return false;
    const uint16_t planes = headerSize == 12 ? Le16(data + 8) : Le16(data + 12);
    return planes == 1;
}

// ParseHeaders validates every offset and length first, so the decoders read without bounds checks
// except in RLE streams; the palette is read before pixels because the indexed decoders look
// colours up in it.
bool ReadBmp(const uint8_t* data, size_t size, bool withFileHeader, bool decode, Picture& picture,
             std::string& reason) {
    BmpLayout bmp;
    if (!ParseHeaders(data, size, withFileHeader, bmp, reason)) return false;
    Describe(bmp, withFileHeader, picture.info);
    if (!decode) return true;

    Channel channels[4];
    // Set for every picture, though only DecodeDirect uses the channels.
    for (int i = 0; i < 4; ++i)
        channels[i].Set(bmp.masks[i], i == 3 ? 0xFF : 0);
    AllocatePixels(picture);
    // Only P8 pictures have a palette buffer from AllocatePixels.
    if (picture.info.pixelFormat == PixelFormat::P8) ReadPalette(data, bmp, picture);

    const uint8_t* rows = data + bmp.pixelOffset;
    if (bmp.compression == kBiRle8 || bmp.compression == kBiRle4)
        return DecodeRle(rows, data + size, bmp, picture, reason);
    // The same stride ParseHeaders checked against the available bytes.
    const size_t stride = (static_cast<size_t>(bmp.width) * bmp.bitsPerPixel + 31) / 32 * 4;
    if (bmp.bitsPerPixel <= 8)
        DecodeIndexed(rows, stride, bmp, picture);
    else
        DecodeDirect(rows, stride, bmp, picture, channels);
    return true;
}

} // namespace detail

// Reads top-row-first 32-bit pixels, rowPitch bytes apart, and writes a bottom-up file with a
// 40-byte header and no compression; 32-bit output copies each word whole, 24-bit output keeps its
// low three bytes as blue, green, red.
bool EncodeBmp(const uint32_t* pixels, uint32_t width, uint32_t height, size_t rowPitch, int bitsPerPixel,
               std::vector<uint8_t>& file, std::string* reason) {
    using namespace detail;
    std::string scratch;
    // reason is optional; without one, the failure text goes into a local string.
    std::string& why = reason ? *reason : scratch;
    file.clear();
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return Fail(why, "BMP can be written with 24 or 32 bits only");
    if (pixels == nullptr) return Fail(why, "no pixels to write");
    if (!CheckDimensions(width, height, why)) return false;
    // The pitch is in bytes and is stepped through in 32-bit words, so it must be a multiple of 4
    // and hold a whole row.
    if (rowPitch < size_t{width} * 4 || rowPitch % 4 != 0) return Fail(why, "row pitch is too small");

    const size_t stride = (size_t{width} * bitsPerPixel + 31) / 32 * 4;
    const size_t imageSize = stride * height;
    const size_t offset = kFileHeaderSize + 40;
    // The file size field is 32 bits wide.
    if (offset + imageSize > 0xFFFFFFFFu) return Fail(why, "picture is too large for a BMP file");
    // Zero filling leaves the reserved fields, resolutions, colour counts and row padding at zero.
    file.assign(offset + imageSize, 0);

    uint8_t* f = file.data();
    f[0] = 'B';
    f[1] = 'M';
    PutLe32(f + 2, static_cast<uint32_t>(file.size()));
    PutLe32(f + 10, static_cast<uint32_t>(offset));
    uint8_t* info = f + kFileHeaderSize;
    PutLe32(info, 40);
    PutLe32(info + 4, width);
    // A positive height marks the rows as bottom-up.
    PutLe32(info + 8, height);
    PutLe16(info + 12, 1);
    PutLe16(info + 14, static_cast<uint32_t>(bitsPerPixel));
    PutLe32(info + 16, kBiRgb);
    PutLe32(info + 20, static_cast<uint32_t>(imageSize));

    const size_t pitch = rowPitch / 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint32_t* src = pixels + size_t{y} * pitch;
        // Source row 0, the top, goes to the last row of the file.
        uint8_t* dst = f + offset + size_t{height - 1 - y} * stride;
        if (bitsPerPixel == 32) {
            for (uint32_t x = 0; x < width; ++x, dst += 4)
                PutLe32(dst, src[x]);
        } else {
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                dst[0] = static_cast<uint8_t>(src[x]);
                dst[1] = static_cast<uint8_t>(src[x] >> 8);
                dst[2] = static_cast<uint8_t>(src[x] >> 16);
            }
        }
    }
    return true;
}

} // namespace platform::image
