// The picture codecs against small files written by other encoders (PIL, ImageMagick) and by hand; see
// fixtures/make_fixtures.py for what each file holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../../../platform/image/Picture.h"

namespace {

using platform::image::DecodePicture;
using platform::image::EncodeBmp;
using platform::image::FileFormat;
using platform::image::Picture;
using platform::image::PictureInfo;
using platform::image::PixelFormat;
using platform::image::ReadPictureInfo;
using Pixels = std::vector<uint32_t>;

// When the file cannot be opened, the expectation records the failure and the iterators yield an
// empty vector.
std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The 3 x 2 picture most fixtures show (row 0: red, green at alpha 128, blue at alpha 0; row 1: white, black
// at alpha 64, 0x123456), and what each kind of file keeps of it.
const Pixels kRgba = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFFFFFFFF, 0x40000000, 0xFF123456};
// kRgba with every alpha forced to 0xFF: what a file without alpha keeps.
const Pixels kOpaque = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF123456};
// With black as the transparent key colour, only the black pixel becomes fully transparent.
const Pixels kBlackKeyed = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0x00000000, 0xFF123456};
const Pixels kGrey = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFC0C0C0, 0xFFFFFFFF, 0xFF121212};
// The same grey levels as kGrey, carrying kRgba's alphas.
const Pixels kGreyAlpha = {0xFF000000, 0x80404040, 0x00808080, 0xFFC0C0C0, 0x40FFFFFF, 0xFF121212};
// One bit per pixel: black and white alternate.
const Pixels kMono = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
// Two palette colours alternating.
const Pixels kRedBlue = {0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000, 0xFF0000FF};
// 0x123456 through 5 bits per channel (6 for green in 5-6-5), widened back by repeating the top bits.
const Pixels k555 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF103152};
// Green keeps six bits: 0x34 is 001101 plus its top two bits 00, giving 0x34 again. In k555 it
// becomes 00110 widened to 0x31, red 0x12 becomes 0x10 and blue 0x56 becomes 0x52.
const Pixels k565 = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF000000, 0xFF103452};
// The single alpha bit makes alpha either 0xFF or 0x00. The fixture keeps it set for green and
// cleared for blue and black.
const Pixels k1555 = {0xFFFF0000, 0xFF00FF00, 0x000000FF, 0xFFFFFFFF, 0x00000000, 0xFF103152};
// Palettized fixtures store the colours out of order: pixel k has index kIndex[k].
const std::vector<uint8_t> kIndex = {1, 4, 3, 5, 0, 2};

// pixels points into the tables above, so that cases share them. indices and paletteColours are
// compared only for P8 pictures.
struct Case {
    const char* file;
    FileFormat format;
    PixelFormat pixelFormat;
    int bitsPerPixel;
    bool hasAlpha;
    const Pixels* pixels;
    std::vector<uint8_t> indices; // P8 only
    int paletteColours;           // P8 only
    size_t unneededTail;          // bytes at the end that a decoder may do without (TGA footers)
};

// Shorthand that keeps the table rows short.
const PixelFormat P8 = PixelFormat::P8;
const std::vector<uint8_t> kNone;

// A nonzero unneededTail lets the truncation test stop short of bytes a decoder may ignore. Cases
// with 0 expect every shorter copy to fail.
const Case kCases[] = {
    {"png_rgb.png", FileFormat::Png, PixelFormat::R8G8B8, 24, false, &kOpaque, kNone, 0, 0},
    {"png_rgba.png", FileFormat::Png, PixelFormat::A8R8G8B8, 32, true, &kRgba, kNone, 0, 0},
    {"png_rgb16.png", FileFormat::Png, PixelFormat::R8G8B8, 48, false, &kOpaque, kNone, 0, 0},
    {"png_rgba16.png", FileFormat::Png, PixelFormat::A8R8G8B8, 64, true, &kRgba, kNone, 0, 0},
    {"png_rgba_interlaced.png", FileFormat::Png, PixelFormat::A8R8G8B8, 32, true, &kRgba, kNone, 0, 0},
    {"png_rgb_trns.png", FileFormat::Png, PixelFormat::A8R8G8B8, 24, true, &kBlackKeyed, kNone, 0, 0},
    {"png_grey.png", FileFormat::Png, PixelFormat::L8, 8, false, &kGrey, kNone, 0, 0},
    {"png_grey1.png", FileFormat::Png, PixelFormat::L8, 1, false, &kMono, kNone, 0, 0},
    {"png_grey_alpha.png", FileFormat::Png, PixelFormat::A8L8, 16, true, &kGreyAlpha, kNone, 0, 0},
    {"png_palette8_trns.png", FileFormat::Png, P8, 8, true, &kRgba, kIndex, 256, 0},
    {"png_palette4.png", FileFormat::Png, P8, 4, false, &kOpaque, kIndex, 6, 0},
    {"bmp_1bit.bmp", FileFormat::Bmp, P8, 1, false, &kRedBlue, {0, 1, 0, 1, 0, 1}, 2, 0},
    {"bmp_4bit.bmp", FileFormat::Bmp, P8, 4, false, &kOpaque, kIndex, 6, 0},
    {"bmp_8bit.bmp", FileFormat::Bmp, P8, 8, false, &kOpaque, kIndex, 256, 0},
    {"bmp_8bit_topdown.bmp", FileFormat::Bmp, P8, 8, false, &kOpaque, kIndex, 256, 0},
    {"bmp_os2.bmp", FileFormat::Bmp, P8, 8, false, &kOpaque, kIndex, 256, 0},
    {"dib_8bit.dib", FileFormat::Dib, P8, 8, false, &kOpaque, kIndex, 256, 0},
    {"bmp_16_555.bmp", FileFormat::Bmp, PixelFormat::X1R5G5B5, 16, false, &k555, kNone, 0, 0},
    {"bmp_16_565_topdown.bmp", FileFormat::Bmp, PixelFormat::R5G6B5, 16, false, &k565, kNone, 0, 0},
    {"bmp_24.bmp", FileFormat::Bmp, PixelFormat::R8G8B8, 24, false, &kOpaque, kNone, 0, 0},
    {"bmp_24_topdown.bmp", FileFormat::Bmp, PixelFormat::R8G8B8, 24, false, &kOpaque, kNone, 0, 0},
    {"bmp_32.bmp", FileFormat::Bmp, PixelFormat::X8R8G8B8, 32, false, &kOpaque, kNone, 0, 0},
    {"bmp_32_v5_alpha.bmp", FileFormat::Bmp, PixelFormat::A8R8G8B8, 32, true, &kRgba, kNone, 0, 0},
    {"tga_24.tga", FileFormat::Tga, PixelFormat::R8G8B8, 24, false, &kOpaque, kNone, 0, 26},
    {"tga_24_rle_topleft.tga", FileFormat::Tga, PixelFormat::R8G8B8, 24, false, &kOpaque, kNone, 0, 26},
    {"tga_32_topleft.tga", FileFormat::Tga, PixelFormat::A8R8G8B8, 32, true, &kRgba, kNone, 0, 26},
    {"tga_32_rle.tga", FileFormat::Tga, PixelFormat::A8R8G8B8, 32, true, &kRgba, kNone, 0, 26},
    {"tga_16_righttoleft.tga", FileFormat::Tga, PixelFormat::A1R5G5B5, 16, true, &k1555, kNone, 0, 0},
    {"tga_grey.tga", FileFormat::Tga, PixelFormat::L8, 8, false, &kGrey, kNone, 0, 26},
    {"tga_grey_rle.tga", FileFormat::Tga, PixelFormat::L8, 8, false, &kGrey, kNone, 0, 26},
    {"tga_palette.tga", FileFormat::Tga, P8, 8, false, &kOpaque, kIndex, 6, 26},
    {"tga_palette_rle.tga", FileFormat::Tga, P8, 8, false, &kOpaque, kIndex, 6, 26},
    // A colour map of 32-bit entries that starts at entry 2, so every index is 2 higher.
    {"tga_palette32_first2.tga", FileFormat::Tga, P8, 8, true, &kRgba, {3, 6, 5, 7, 2, 4}, 8, 0},
};

// What every decoded picture must satisfy, whatever its source.
void ExpectConsistent(const Picture& p) {
    // One pixel per width * height. The ASSERT stops the function before the indexing below could
    // run past the vector.
    ASSERT_EQ(p.pixels.size(), size_t{p.info.width} * p.info.height);
    // Pictures that are not P8 must carry neither a palette nor indices.
    if (p.info.pixelFormat != PixelFormat::P8) {
        EXPECT_TRUE(p.palette.empty());
        EXPECT_TRUE(p.indices.empty());
        return;
    }
    // The palette always has 256 entries, however many colours are used, so every 8-bit index is
    // in range. paletteColours gives the count actually used.
    ASSERT_EQ(p.palette.size(), 256u);
    ASSERT_EQ(p.indices.size(), p.pixels.size());
    // Every pixel must equal the palette entry its index names.
    for (size_t i = 0; i < p.pixels.size(); ++i)
        ASSERT_EQ(p.pixels[i], p.palette[p.indices[i]]) << "pixel " << i;
}

TEST(PictureDecode, EveryFormatGivesTheKnownPixels) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        Picture p;
        std::string reason;
        ASSERT_TRUE(DecodePicture(bytes.data(), bytes.size(), p, &reason)) << reason;
        EXPECT_EQ(p.info.width, 3u);
        EXPECT_EQ(p.info.height, 2u);
        EXPECT_EQ(p.info.fileFormat, c.format);
        EXPECT_EQ(p.info.pixelFormat, c.pixelFormat);
        EXPECT_EQ(p.info.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(p.info.hasAlpha, c.hasAlpha);
        EXPECT_EQ(p.pixels, *c.pixels);
        ExpectConsistent(p);
        if (c.pixelFormat == P8) {
            EXPECT_EQ(p.indices, c.indices);
            EXPECT_EQ(p.info.paletteColours, c.paletteColours);
        }

        PictureInfo info;
        // Reading only the header must agree with the full decode on every field, so a caller can
        // size things before decoding.
        ASSERT_TRUE(ReadPictureInfo(bytes.data(), bytes.size(), info, &reason)) << reason;
        EXPECT_EQ(info.width, p.info.width);
        EXPECT_EQ(info.height, p.info.height);
        EXPECT_EQ(info.fileFormat, p.info.fileFormat);
        EXPECT_EQ(info.pixelFormat, p.info.pixelFormat);
        EXPECT_EQ(info.bitsPerPixel, p.info.bitsPerPixel);
        EXPECT_EQ(info.hasAlpha, p.info.hasAlpha);
        EXPECT_EQ(info.paletteColours, p.info.paletteColours);
    }
}

// Each cut-off copy sits in a buffer of exactly its size, so that the sanitizer build sees any read past it.
TEST(PictureDecode, EveryTruncationFailsCleanly) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        // Cuts at every length n with n + tail < size. For a TGA of N bytes with a tail of 26,
        // that is 0 to N - 27 bytes, each expected to fail.
        for (size_t n = 0; n + c.unneededTail < bytes.size(); ++n) {
            const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
            Picture p;
            std::string reason;
            EXPECT_FALSE(DecodePicture(cut.data(), cut.size(), p, &reason)) << n << " bytes";
            EXPECT_FALSE(reason.empty());
            // A failed decode must leave the picture with nothing in it.
            EXPECT_TRUE(p.pixels.empty() && p.palette.empty() && p.indices.empty());
        }
    }
}

// Random damage to every fixture: decoding may fail or succeed, but never crash, read out of bounds
// (sanitizer build) or give an inconsistent picture.
TEST(PictureDecode, DamagedDataNeverBreaksThePicture) {
    // A fixed seed makes every run apply the same damage.
    std::mt19937 random(20240611);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> damaged = bytes;
            // One to four bytes are replaced each round. A position may be hit twice, or get its
            // old value back.
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < changes; ++k)
                damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
            Picture p;
            std::string reason;
            if (DecodePicture(damaged.data(), damaged.size(), p, &reason)) {
                ExpectConsistent(p);
                PictureInfo info;
                // A file that decodes must also give up its header information, and the same
                // width.
                EXPECT_TRUE(ReadPictureInfo(damaged.data(), damaged.size(), info));
                EXPECT_EQ(info.width, p.info.width);
            } else {
                EXPECT_FALSE(reason.empty());
                EXPECT_TRUE(p.pixels.empty());
            }
        }
    }
}

TEST(PictureDecode, JpegBlocksKeepTheirColours) {
    struct JpegCase {
        const char* file;
        PixelFormat format;
        Pixels centres; // the middle of the red, green, blue and white 8 x 8 blocks
    };
    // For the grey file: 0.299 × 255 ≈ 76 (0x4C), 0.587 × 255 ≈ 149.7 (0x95 is 149) and 0.114 ×
    // 255 ≈ 29 (0x1D). The tolerance of 6 below absorbs the rounding.
    const JpegCase cases[] = {
        {"jpeg_baseline.jpg", PixelFormat::R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        {"jpeg_progressive.jpg", PixelFormat::R8G8B8, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}},
        // The grey version of the same blocks: 0.299 R + 0.587 G + 0.114 B.
        {"jpeg_grey.jpg", PixelFormat::L8, {0xFF4C4C4C, 0xFF959595, 0xFF1D1D1D, 0xFFFFFFFF}},
    };
    for (const JpegCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        Picture p;
        std::string reason;
        ASSERT_TRUE(DecodePicture(bytes.data(), bytes.size(), p, &reason)) << reason;
        EXPECT_EQ(p.info.fileFormat, FileFormat::Jpeg);
        EXPECT_EQ(p.info.pixelFormat, c.format);
        EXPECT_FALSE(p.info.hasAlpha);
        ASSERT_EQ(p.info.width, 16u);
        ASSERT_EQ(p.info.height, 16u);
        ExpectConsistent(p);
        // The centres of the four 8 x 8 blocks in a 16-wide picture: (4, 4), (12, 4), (4, 12) and
        // (12, 12), which are 68, 76, 196 and 204.
        const size_t at[4] = {4 * 16 + 4, 4 * 16 + 12, 12 * 16 + 4, 12 * 16 + 12};
        for (int b = 0; b < 4; ++b) {
            const uint32_t got = p.pixels[at[b]], want = c.centres[b];
            EXPECT_EQ(got >> 24, 0xFFu);
            // Each of blue, green and red must be within 6 of its target, since JPEG is lossy.
            for (int shift = 0; shift < 24; shift += 8) {
                const int diff =
                    static_cast<int>(got >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF);
                EXPECT_LE(std::abs(diff), 6) << "block " << b << std::hex << " got " << got;
            }
        }
    }
}

TEST(PictureDecode, CmykJpegIsRefused) {
    const std::vector<uint8_t> bytes = Fixture("jpeg_cmyk.jpg");
    Picture p;
    std::string reason;
    // Both the decoder and header reading refuse CMYK, and the reason names it.
    EXPECT_FALSE(DecodePicture(bytes.data(), bytes.size(), p, &reason));
    EXPECT_NE(reason.find("CMYK"), std::string::npos) << reason;
    PictureInfo info;
    EXPECT_FALSE(ReadPictureInfo(bytes.data(), bytes.size(), info));
}

TEST(PictureDecode, InterlacedPngMatchesThePlainOne) {
    const std::vector<uint8_t> plainBytes = Fixture("png_big_rgb.png");
    const std::vector<uint8_t> interlacedBytes = Fixture("png_big_interlaced.png");
    Picture plain, interlaced;
    ASSERT_TRUE(DecodePicture(plainBytes.data(), plainBytes.size(), plain));
    ASSERT_TRUE(DecodePicture(interlacedBytes.data(), interlacedBytes.size(), interlaced));
    ASSERT_EQ(plain.info.width, 19u);
    ASSERT_EQ(plain.info.height, 13u);
    // Each pixel follows a formula. For example, (2, 1) is red 26, green 19 and blue 21, so
    // 0xFF1A1315. The & 255 wraps larger products.
    for (uint32_t y = 0; y < 13; ++y) {
        for (uint32_t x = 0; x < 19; ++x) {
            const uint32_t want =
                0xFF000000 | ((x * 13) & 255) << 16 | ((y * 19) & 255) << 8 | (((x + y) * 7) & 255);
            ASSERT_EQ(plain.pixels[y * 19 + x], want) << x << "," << y;
        }
    }
    // The interlaced file must decode to exactly the same pixels.
    EXPECT_EQ(interlaced.pixels, plain.pixels);
}

// Runs, literal stretches (with their padding), deltas and early ends of line; pixels the codes skip keep
// index 0.
TEST(PictureDecode, RunLengthBitmaps) {
    const std::vector<uint8_t> rle8 = {0, 0, 0, 0, 0, 4, 4, 0, //
                                       3, 3, 0, 0, 0, 0, 0, 0, //
                                       2, 2, 2, 2, 2, 2, 2, 2, //
                                       1, 1, 1, 2, 3, 4, 5, 5};
    const std::vector<uint8_t> rle4 = {0, 0, 0, 0, 0, 0, 0, 0, //
                                       1, 2, 3, 4, 0, 4, 0, 4, //
                                       5, 5, 5, 5, 5, 5, 5, 5, //
                                       1, 2, 1, 2, 3, 4, 5, 0};
    for (const auto& [file, want] : {std::pair{"bmp_rle8.bmp", rle8}, std::pair{"bmp_rle4.bmp", rle4}}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = Fixture(file);
        Picture p;
        std::string reason;
        ASSERT_TRUE(DecodePicture(bytes.data(), bytes.size(), p, &reason)) << reason;
        EXPECT_EQ(p.info.width, 8u);
        EXPECT_EQ(p.info.height, 4u);
        EXPECT_EQ(p.info.pixelFormat, PixelFormat::P8);
        EXPECT_EQ(p.indices, want);
        ExpectConsistent(p);
        EXPECT_EQ(p.palette[1], 0xFFFF0000u);
        EXPECT_EQ(p.palette[9], 0xFF090909u);
    }
}

// Writes in place, little-endian. The vector must already hold at + 4 bytes.
void PutLe32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(PictureDecode, DamagedHeadersAndDataFail) {
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        bool headerIntact; // the damage lies past what image information reads
    };
    std::vector<Bad> cases;
    std::vector<uint8_t> png = Fixture("png_rgba.png");
    png[png.size() - 20] ^= 0x55; // inside the compressed data: its checksum no longer matches
    cases.push_back({"PNG with a damaged data chunk", png, true});

    std::vector<uint8_t> jpeg = Fixture("jpeg_baseline.jpg");
    for (size_t i = 2; i + 4 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) { // start of scan: keep its header and 8 bytes of data
            // The segment length at i + 2 counts its own two bytes, so i + 2 + length is the first
            // data byte, and 8 more are kept. A marker at 600 with length 12 leaves 622 bytes.
            jpeg.resize(i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]) + 8);
            break;
        }
    }
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9); // the picture ends in the middle of its scan
    cases.push_back({"JPEG whose scan stops early", jpeg, true});

    std::vector<uint8_t> bmp = Fixture("bmp_16_565_topdown.bmp");
    // Offset 54 follows the 14-byte file header and the 40-byte information header, where the
    // first (red) mask sits. The zero bits between the two groups in 0xF0F0 make it
    // non-contiguous.
    PutLe32(bmp, 54, 0xF0F0); // a red mask with a hole
    cases.push_back({"BMP with a broken bit-field mask", bmp, false});
    bmp = Fixture("bmp_24.bmp");
    // Offset 28 is the low byte of the bit count in the information header (14 + 14).
    bmp[28] = 7; // 7 bits per pixel
    cases.push_back({"BMP of 7 bits per pixel", bmp, false});
    bmp = Fixture("bmp_rle8.bmp");
    // Offset 22 is the height, and -4 asks for four rows stored top-down.
    PutLe32(bmp, 22, static_cast<uint32_t>(-4)); // compressed rows cannot run top-down
    cases.push_back({"top-down RLE8", bmp, false});

    const std::string text = "Just some words, not a picture at all.";
    cases.push_back({"text", std::vector<uint8_t>(text.begin(), text.end()), false});
    cases.push_back({"empty", {}, false});

    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        Picture p;
        std::string reason;
        EXPECT_FALSE(DecodePicture(c.bytes.data(), c.bytes.size(), p, &reason));
        EXPECT_FALSE(reason.empty());
        PictureInfo info;
        // Header reading must succeed exactly when the damage lies beyond the header.
        EXPECT_EQ(ReadPictureInfo(c.bytes.data(), c.bytes.size(), info), c.headerIntact);
    }
    Picture p;
    // A null buffer with a nonzero length must fail rather than be read.
    EXPECT_FALSE(DecodePicture(nullptr, 100, p));
}

TEST(BmpWrite, WrittenFilesReadBackBottomUp) {
    // 5 x 3 pixels (rows need padding at 24 bits) in a source whose rows are 7 pixels apart.
    const uint32_t width = 5, height = 3, pitch = 7;
    // Every slot, including the two unused ones at the end of each 7-pixel row, starts as
    // 0xDEADBEEF, so a stray read of them would show up as wrong colours.
    std::vector<uint32_t> source(pitch * height, 0xDEADBEEF);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            source[y * pitch + x] = (x * 40) << 24 | (y * 80) << 16 | x << 8 | (x + y);

    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        std::vector<uint8_t> file;
        std::string reason;
        ASSERT_TRUE(EncodeBmp(source.data(), width, height, pitch * 4, bits, file, &reason)) << reason;
        // At 24 bits, 5 pixels take 15 bytes, padded to 16. At 32 bits, 20 bytes are already a
        // multiple of 4.
        const size_t stride = bits == 24 ? 16 : 20;
        // The 54 header bytes plus three padded rows.
        ASSERT_EQ(file.size(), 54 + stride * height);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        // The low bytes of the pixel data offset (54), the information header size (40), the
        // height and the bit count.
        EXPECT_EQ(file[10], 54);
        EXPECT_EQ(file[14], 40);
        EXPECT_EQ(file[22], height); // positive height: bottom-up
        EXPECT_EQ(file[28], bits);
        // The first stored row is the picture's bottom row: pixel (0, 2) is blue 2, green 0, red 160.
        EXPECT_EQ(file[54], 2);
        EXPECT_EQ(file[55], 0);
        EXPECT_EQ(file[56], 160);

        Picture back;
        ASSERT_TRUE(DecodePicture(file.data(), file.size(), back, &reason)) << reason;
        EXPECT_EQ(back.info.pixelFormat, bits == 24 ? PixelFormat::R8G8B8 : PixelFormat::X8R8G8B8);
        ASSERT_EQ(back.info.width, width);
        ASSERT_EQ(back.info.height, height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                EXPECT_EQ(back.pixels[y * width + x], source[y * pitch + x] | 0xFF000000) << x << "," << y;
        if (bits == 32) {
            EXPECT_EQ(file[54 + 4 * 3 + 3], 120); // the top byte is kept: pixel (3, 2) has 3 * 40
        }
    }
}

TEST(BmpWrite, RefusesWhatItCannotWrite) {
    const uint32_t pixels[4] = {};
    std::vector<uint8_t> file{1, 2, 3};
    std::string reason;
    // 16 bits per pixel is refused, and the failure empties the output, which was filled
    // beforehand to show it.
    EXPECT_FALSE(EncodeBmp(pixels, 2, 2, 8, 16, file, &reason));
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(EncodeBmp(pixels, 0, 2, 8, 24, file, &reason));
    // A pitch of 4 bytes is less than two 4-byte pixels.
    EXPECT_FALSE(EncodeBmp(pixels, 2, 2, 4, 24, file, &reason)); // rows overlap
    EXPECT_FALSE(EncodeBmp(nullptr, 2, 2, 8, 24, file, &reason));
    EXPECT_FALSE(reason.empty());
}

} // namespace
