// Truevision TGA, read by hand: colour-mapped (types 1 and 9), true-colour (2 and 10) and grey (3 and 11)
// pictures, uncompressed or run-length encoded; 8-bit indices into 15-, 16-, 24- or 32-bit colour maps,
// 15-, 16-, 24- and 32-bit colours, 8-bit grey and 16-bit grey with alpha; any of the four origins.
#include <algorithm>

#include "image/Codecs.h"

namespace platform::image::detail {
namespace {

// The fixed header is followed by the ID field, then the colour map, then the pixels.
constexpr size_t kHeaderSize = 18;

struct TgaHeader {
    uint8_t idLength;
    uint8_t colourMapType;
    uint8_t imageType;
    uint16_t mapFirst;
    uint16_t mapLength;
    uint8_t mapEntryBits;
    uint16_t width;
    uint16_t height;
    uint8_t pixelBits;
    uint8_t alphaBits;
    bool rightToLeft;
    bool topToBottom;
};

// The caller must hold at least 18 bytes. 16-bit fields are little-endian at offsets 3, 5, 12 and
// 14, and bytes 8 to 11 are not read. Byte 17 gives the alpha bits from its low nibble and the
// origin from bits 4 and 5.
TgaHeader ParseHeader(const uint8_t* d) {
    return TgaHeader{
        d[0],         d[1],         d[2],  Le16(d + 3),           Le16(d + 5),         d[7],
        Le16(d + 12), Le16(d + 14), d[16], uint8_t(d[17] & 0x0F), (d[17] & 0x10) != 0, (d[17] & 0x20) != 0};
}

bool ColourMapped(const TgaHeader& t) {
    // The low three bits give the base type, and bit 8 marks run-length data; type 9 is 1 | 8, a
    // colour-mapped picture that is compressed.
    return (t.imageType & 7) == 1;
}
bool Grey(const TgaHeader& t) {
    return (t.imageType & 7) == 3;
}
bool Compressed(const TgaHeader& t) {
    return (t.imageType & 8) != 0;
}
bool EntryBitsValid(uint8_t bits) {
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool HeaderValid(const TgaHeader& t, const uint8_t* d) {
    if (t.colourMapType > 1) return false;
    // Only types 1 to 3 and 9 to 11 pass. Type 0 (no image) and every other value are refused.
    if ((t.imageType & ~8) < 1 || (t.imageType & ~8) > 3) return false;
    if ((d[17] & 0xC0) != 0) return false; // interleaved rows belong to long-gone hardware
    // A colour map that is present must be well formed even when the picture is not colour-mapped;
    // ReadTga then only skips past it.
    if (t.colourMapType == 1 && (!EntryBitsValid(t.mapEntryBits) || t.mapLength == 0)) return false;
    if (ColourMapped(t)) return t.colourMapType == 1 && t.pixelBits == 8;
    if (Grey(t)) return t.pixelBits == 8 || t.pixelBits == 16;
    return EntryBitsValid(t.pixelBits);
}

// A 15-, 16-, 24- or 32-bit colour as the file stores it (blue first), widened to 0xAARRGGBB.
uint32_t ReadColour(const uint8_t* p, uint8_t bits, bool alpha) {
    if (bits == 15 || bits == 16) {
        const uint32_t v = Le16(p);
        // A 16-bit colour is transparent when its top bit is clear and the header declares alpha
        // bits; 15-bit colours are always opaque. With alpha, 0x7C00 gives alpha 0 and full red.
        const uint32_t a = alpha && bits == 16 && !(v & 0x8000) ? 0 : 0xFF;
        return Argb(a, WidenChannel(v >> 10 & 31, 5), WidenChannel(v >> 5 & 31, 5), WidenChannel(v & 31, 5));
    }
    // 24- and 32-bit colours are stored B, G, R, then A; the fourth byte counts as alpha only when
    // alpha bits are declared.
    return Argb(bits == 32 && alpha ? p[3] : 0xFF, p[2], p[1], p[0]);
}

void Describe(const TgaHeader& t, PictureInfo& info) {
    info.width = t.width;
    info.height = t.height;
    info.fileFormat = FileFormat::Tga;
    info.bitsPerPixel = t.pixelBits;
    info.paletteColours = 0;
    const bool alpha = t.alphaBits > 0;
    if (ColourMapped(t)) {
        info.pixelFormat = PixelFormat::P8;
        info.hasAlpha = alpha && (t.mapEntryBits == 16 || t.mapEntryBits == 32);
        // The count is taken up to the last entry the map reaches, capped at 256: first 250 with
        // 10 entries gives 256.
        info.paletteColours = static_cast<uint16_t>(std::min(t.mapFirst + t.mapLength, 256));
    } else if (Grey(t)) {
        info.hasAlpha = t.pixelBits == 16;
        info.pixelFormat = info.hasAlpha ? PixelFormat::A8L8 : PixelFormat::L8;
    } else {
        switch (t.pixelBits) {
        case 15:
            info.hasAlpha = false;
            info.pixelFormat = PixelFormat::X1R5G5B5;
            break;
        case 16:
            info.hasAlpha = alpha;
            info.pixelFormat = alpha ? PixelFormat::A1R5G5B5 : PixelFormat::X1R5G5B5;
            break;
        case 24:
            info.hasAlpha = false;
            info.pixelFormat = PixelFormat::R8G8B8;
            break;
        default:
            info.hasAlpha = alpha;
            info.pixelFormat = alpha ? PixelFormat::A8R8G8B8 : PixelFormat::X8R8G8B8;
            break;
        }
    }
}

// Turns the raw bytes of one pixel into its colour (and index for colour-mapped pictures).
class PixelReader {
  public:
    // The reader keeps references, so the header and the picture must outlive it. Put writes the
    // pixel (and index) at position at in file order.
    PixelReader(const TgaHeader& t, Picture& picture) : t_(t), picture_(picture) {}
    void Put(size_t at, const uint8_t* p) const {
        if (ColourMapped(t_)) {
            // An 8-bit index is always inside the 256-entry palette; entries the map leaves out
            // are opaque black.
            picture_.indices[at] = p[0];
            picture_.pixels[at] = picture_.palette[p[0]];
        } else if (Grey(t_)) {
            picture_.pixels[at] = Argb(t_.pixelBits == 16 ? p[1] : 0xFF, p[0], p[0], p[0]);
        } else {
            picture_.pixels[at] = ReadColour(p, t_.pixelBits, t_.alphaBits > 0);
        }
    }

  private:
    const TgaHeader& t_;
    Picture& picture_;
};

// The decoders fill pixels in file order; this puts the rows and columns the way round the origin says.
void Reorient(const TgaHeader& t, Picture& picture) {
    // Rows stored bottom to top are swapped pairwise: with h = 3, rows 0 and 2 trade places and
    // row 1 stays. Right-to-left rows are reversed in place.
    const size_t w = t.width, h = t.height;
    auto flip = [&](auto& v) {
        if (!t.topToBottom) {
            for (size_t y = 0; y < h / 2; ++y)
                std::swap_ranges(v.begin() + y * w, v.begin() + (y + 1) * w, v.begin() + (h - 1 - y) * w);
        }
        if (t.rightToLeft) {
            for (size_t y = 0; y < h; ++y)
                std::reverse(v.begin() + y * w, v.begin() + (y + 1) * w);
        }
    };
    flip(picture.pixels);
    // Indices are turned the same way, so pixels[i] == palette[indices[i]] still holds.
    if (!picture.indices.empty()) flip(picture.indices);
}

} // namespace

bool LooksLikeTga(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return false;
    const TgaHeader t = ParseHeader(data);
    // TGA has no signature, so only a header that passes every check and has a nonzero size counts
    // as TGA.
    return HeaderValid(t, data) && t.width > 0 && t.height > 0;
}

bool ReadTga(const uint8_t* data, size_t size, bool decode, Picture& picture, std::string& reason) {
    if (size < kHeaderSize) return Fail(reason, "TGA header is truncated");
    const TgaHeader t = ParseHeader(data);
    if (!HeaderValid(t, data)) return Fail(reason, "not a supported TGA picture");
    if (!CheckDimensions(t.width, t.height, reason)) return false;

    const size_t mapOffset = kHeaderSize + t.idLength;
    // 15-bit entries take 2 bytes, so 256 entries of 24 bits give a map of 768 bytes.
    const size_t entryBytes = (t.mapEntryBits + 7u) / 8;
    const size_t mapBytes = t.colourMapType == 1 ? t.mapLength * entryBytes : 0;
    const size_t pixelOffset = mapOffset + mapBytes;
    if (pixelOffset > size) return Fail(reason, "TGA colour map is truncated");
    const size_t pixelBytes = (t.pixelBits + 7u) / 8;
    const size_t count = size_t{t.width} * t.height;
    const size_t available = size - pixelOffset;
    // A run packet of one header byte and one pixel stands for at most 128 pixels.
    if (Compressed(t) ? count / 128 > available : count * pixelBytes > available)
        return Fail(reason, "TGA pixel data is truncated");

    Describe(t, picture.info);
    if (!decode) return true;
    AllocatePixels(picture);
    if (ColourMapped(t)) {
        const bool alpha = t.alphaBits > 0;
        // Entries placed beyond index 255 are dropped. Every read stays inside the map, which was
        // checked to fit in the data.
        for (size_t i = 0; i < t.mapLength && t.mapFirst + i < 256; ++i)
            picture.palette[t.mapFirst + i] =
                ReadColour(data + mapOffset + i * entryBytes, t.mapEntryBits, alpha);
    }

    const PixelReader reader(t, picture);
    const uint8_t* p = data + pixelOffset;
    const uint8_t* end = data + size;
    if (!Compressed(t)) {
        // Uncompressed reads stay in bounds because count * pixelBytes was checked against the
        // bytes available.
        for (size_t i = 0; i < count; ++i, p += pixelBytes)
            reader.Put(i, p);
    } else {
        // Packets may run on from one row into the next.
        size_t i = 0;
        while (i < count) {
            if (end - p < 1) return Fail(reason, "TGA run-length data is truncated");
            const uint8_t packet = *p++;
            // A packet stands for 1 to 128 pixels and is clipped to those left: a run of 6 with 3
            // pixels remaining fills only 3.
            const size_t n = std::min<size_t>((packet & 0x7F) + 1u, count - i);
            if (packet & 0x80) {
                if (static_cast<size_t>(end - p) < pixelBytes)
                    return Fail(reason, "TGA run-length data is truncated");
                reader.Put(i, p);
                // A run packet stores one pixel; it is decoded once, then its colour and index are
                // copied across the run.
                std::fill_n(picture.pixels.begin() + i + 1, n - 1, picture.pixels[i]);
                if (!picture.indices.empty())
                    std::fill_n(picture.indices.begin() + i + 1, n - 1, picture.indices[i]);
                p += pixelBytes;
            } else {
                // Dividing instead of multiplying keeps the check from overflowing.
                if (static_cast<size_t>(end - p) / pixelBytes < n)
                    return Fail(reason, "TGA run-length data is truncated");
                for (size_t k = 0; k < n; ++k, p += pixelBytes)
                    reader.Put(i + k, p);
            }
            i += n;
        }
    }
    // Reorient runs after every pixel is filled, because packets fill pixels in file order.
    Reorient(t, picture);
    return true;
}

} // namespace platform::image::detail
