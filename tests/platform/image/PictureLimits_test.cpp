// The size limits of the picture codecs: every format and compression refuses a picture that declares more
// than kMaxSide pixels on a side or kMaxPixels in all, and one whose data is too short for the size it
// declares, before allocating anything of that size. The table runs in a child process whose heap may only
// grow by a little, so a decoder that allocates first and checks afterwards fails it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../platform/image/Picture.h"
#include "support/HeapLimit.h"

namespace {

using platform::image::DecodePicture;
using platform::image::kMaxPixels;
using platform::image::kMaxSide;
using platform::image::Picture;
using platform::image::PictureInfo;
using platform::image::ReadPictureInfo;
using Bytes = std::vector<uint8_t>;

Bytes Fixture(const std::string& name)
{
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v);
    Put16(b, v >> 16);
}

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3;

struct Bmp {
    uint32_t width, height;
    uint16_t bits;
    uint32_t compression;
    Bytes pixels;
    bool fileHeader = true;
    bool os2 = false;     // the 12-byte header with 16-bit sides
    uint32_t colours = 0; // palette entries (0: all of them)
};

Bytes MakeBmp(const Bmp& b)
{
    Bytes info;
    if (b.os2) {
        Put32(info, 12);
        Put16(info, b.width);
        Put16(info, b.height);
        Put16(info, 1);
        Put16(info, b.bits);
    } else {
        Put32(info, 40);
        Put32(info, b.width);
        Put32(info, b.height);
        Put16(info, 1);
        Put16(info, b.bits);
        Put32(info, b.compression);
        Put32(info, static_cast<uint32_t>(b.pixels.size()));
        Put32(info, 0);
        Put32(info, 0);
        Put32(info, b.colours);
        Put32(info, 0);
    }
    if (b.compression == kBitfields) {
        for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu})
            Put32(info, b.bits == 16 ? mask : mask << 8);
    }
    if (b.bits <= 8) {
        const uint32_t entries = b.colours ? b.colours : 1u << b.bits;
        for (uint32_t i = 0; i < entries; ++i) {
            for (int c = 0; c < (b.os2 ? 3 : 4); ++c)
                info.push_back(static_cast<uint8_t>(i * 40));
        }
    }
    Bytes file;
    if (b.fileHeader) {
        file = {'B', 'M'};
        Put32(file, static_cast<uint32_t>(14 + info.size() + b.pixels.size()));
        Put32(file, 0);
        Put32(file, static_cast<uint32_t>(14 + info.size()));
    }
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), b.pixels.begin(), b.pixels.end());
    return file;
}

// A true-colour TGA of 24 bits, top row first (image type 2, or 10 for run-length packets).
Bytes MakeTga(uint32_t width, uint32_t height, bool rle, const Bytes& pixels)
{
    Bytes file = {0, 0, static_cast<uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(file, width);
    Put16(file, height);
    file.push_back(24);
    file.push_back(0x20);
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

void PutBe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A PNG fixture whose header declares another size, with a matching checksum.
Bytes PngOfSize(const char* fixture, uint32_t width, uint32_t height)
{
    Bytes png = Fixture(fixture);
    PutBe32(png.data() + 16, width);
    PutBe32(png.data() + 20, height);
    PutBe32(png.data() + 29, Crc32(png.data() + 12, 17));
    return png;
}

// A PNG fixture with a text chunk after its header that declares `length` bytes and holds `text`.
Bytes PngWithText(const char* fixture, uint32_t length, const std::string& text)
{
    Bytes png = Fixture(fixture);
    Bytes chunk(8, 0);
    PutBe32(chunk.data(), length);
    std::copy_n("tEXt", 4, chunk.begin() + 4);
    chunk.insert(chunk.end(), text.begin(), text.end());
    chunk.resize(chunk.size() + 4);
    PutBe32(chunk.data() + chunk.size() - 4, Crc32(chunk.data() + 4, chunk.size() - 8));
    png.insert(png.begin() + 33, chunk.begin(), chunk.end()); // after the signature and the header chunk
    return png;
}

// A JPEG fixture whose start-of-frame marker (baseline or progressive) declares another size.
Bytes JpegOfSize(const char* fixture, uint32_t width, uint32_t height)
{
    Bytes jpeg = Fixture(fixture);
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << fixture << " has no start of frame";
    return jpeg;
}

struct Case {
    std::string what;
    Bytes bytes;
    // Empty: the picture decodes. Otherwise decoding fails with a reason containing this text.
    std::string refusal;
    // The size alone is beyond the limits, so image information refuses it as well.
    bool overLimits = false;
};

// Just beyond the limits: one pixel too wide, or one row too many for the pixel count.
constexpr uint32_t kWide = kMaxSide + 1;
constexpr uint32_t kSquare = 8192; // kSquare x kSquare is exactly kMaxPixels
static_assert(uint64_t{kSquare} * kSquare == kMaxPixels);

std::vector<Case> Cases()
{
    const Bytes rle8 = {2, 1, 2, 2, 0, 0, 2, 3, 2, 4, 0, 1}; // 4 x 2: two runs a row, end of line, end
    const Bytes rle4 = {4, 0x12, 0, 0, 4, 0x34, 0, 1};
    const Bytes endOfBitmap = {0, 1};
    const Bytes tgaRun = {0x87, 10, 20, 30}; // one packet of eight pixels
    // Rows of one colour as an encoder writes them: runs of up to 255 pixels, then an end of line.
    auto rleOfOneColour = [](uint32_t width, uint32_t height) {
        Bytes codes;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; x += 255)
                codes.insert(codes.end(), {static_cast<uint8_t>(std::min<uint32_t>(255, width - x)), 1});
            codes.insert(codes.end(), {0, 0});
        }
        codes.insert(codes.end(), {0, 1});
        return codes;
    };
    std::vector<Case> cases = {
        // The file of 60 bytes that once made the bitmap loader fill 400 MB.
        {"RLE8 of 12552 x 7936 in 60 bytes", MakeBmp({12552, 7936, 8, kRle8, endOfBitmap, true, false, 1}),
         "too large", true},
        // A negative height is a top-down picture; the most negative one has no positive counterpart.
        {"BMP 24-bit of height -2^31", MakeBmp({4, 0x80000000u, 24, kRgb, Bytes(24, 0)}), "too large", true},
        // An RLE stream may end a picture of up to 1024 x 1024 pixels at once; beyond, it must hold a byte
        // for
        // every 256 pixels.
        {"RLE8 of 1024 x 1024 ended at once", MakeBmp({1024, 1024, 8, kRle8, endOfBitmap}), ""},
        {"RLE8 of 1025 x 1024 ended at once", MakeBmp({1025, 1024, 8, kRle8, endOfBitmap}), "too short"},
        {"RLE8 of 1025 x 1024 written row by row",
         MakeBmp({1025, 1024, 8, kRle8, rleOfOneColour(1025, 1024)}), ""},
    };

    struct Kind {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        bool fileHeader;
        bool os2;
        Bytes plausible; // the pixels of a 4 x 2 picture
    };
    const Kind kinds[] = {
        {"BMP 1-bit", 1, kRgb, true, false, Bytes(8, 0x50)},
        {"BMP 4-bit", 4, kRgb, true, false, Bytes(8, 0x12)},
        {"BMP 8-bit", 8, kRgb, true, false, Bytes(8, 3)},
        {"BMP 16-bit bit fields", 16, kBitfields, true, false, Bytes(16, 0xAA)},
        {"BMP 24-bit", 24, kRgb, true, false, Bytes(24, 0x77)},
        {"BMP 32-bit bit fields", 32, kBitfields, true, false, Bytes(32, 0x55)},
        {"BMP RLE8", 8, kRle8, true, false, rle8},
        {"BMP RLE4", 4, kRle4, true, false, rle4},
        {"headerless 8-bit", 8, kRgb, false, false, Bytes(8, 3)},
        {"headerless RLE8", 8, kRle8, false, false, rle8},
        {"OS/2 24-bit", 24, kRgb, true, true, Bytes(24, 0x77)},
    };
    for (const Kind& k : kinds) {
        const bool rle = k.compression == kRle8 || k.compression == kRle4;
        auto make = [&](uint32_t w, uint32_t h, const Bytes& pixels) {
            return MakeBmp({w, h, k.bits, k.compression, pixels, k.fileHeader, k.os2});
        };
        const std::string name = k.name;
        cases.push_back({name + ", 4 x 2", make(4, 2, k.plausible), ""});
        cases.push_back({name + ", one pixel too wide", make(kWide, 1, k.plausible), "too large", true});
        cases.push_back(
            {name + ", one row too many", make(kSquare, kSquare + 1, k.plausible), "too large", true});
        // At the limit but with a few bytes of data: refused for its length before any pixel is made.
        cases.push_back({name + ", at the limit in a few bytes", make(kSquare, kSquare, k.plausible),
                         rle ? "too short" : "truncated"});
    }

    cases.push_back({"TGA, 4 x 2", MakeTga(4, 2, false, Bytes(24, 9)), ""});
    cases.push_back({"TGA RLE, 4 x 2", MakeTga(4, 2, true, tgaRun), ""});
    for (bool rle : {false, true}) {
        const std::string name = rle ? "TGA RLE" : "TGA";
        cases.push_back({name + ", one pixel too wide", MakeTga(kWide, 1, rle, tgaRun), "too large", true});
        cases.push_back(
            {name + ", one row too many", MakeTga(kSquare, kSquare + 1, rle, tgaRun), "too large", true});
        cases.push_back(
            {name + ", at the limit in a few bytes", MakeTga(kSquare, kSquare, rle, tgaRun), "truncated"});
    }

    cases.push_back({"PNG, 3 x 2", Fixture("png_rgb.png"), ""});
    cases.push_back({"PNG, one pixel too wide", PngOfSize("png_rgb.png", kWide, 1), "IHDR", true});
    cases.push_back(
        {"PNG, one row too many", PngOfSize("png_rgb.png", kSquare, kSquare + 1), "too large", true});
    cases.push_back({"PNG, at the limit in a few bytes", PngOfSize("png_grey1.png", kSquare, kSquare),
                     "larger than its data"});

    const std::string comment = std::string("Comment") + '\0' + "drawn by hand";
    cases.push_back({"PNG with a text chunk", PngWithText("png_rgb.png", comment.size(), comment), ""});
    // Found by the fuzzer: libpng only warned about the length, then allocated it.
    cases.push_back({"PNG with a text chunk that declares 1.6 GB",
                     PngWithText("png_rgb.png", 0x6500FF00, comment), "longer than the data"});

    for (const char* fixture : {"jpeg_baseline.jpg", "jpeg_progressive.jpg"}) {
        const std::string name = fixture;
        cases.push_back({name, Fixture(fixture), ""});
        cases.push_back({name + ", one pixel too wide", JpegOfSize(fixture, kWide, 8), "too large", true});
        cases.push_back(
            {name + ", one row too many", JpegOfSize(fixture, kSquare, kSquare + 1), "too large", true});
    }
    // A progressive picture's data is all read before its pixels are made, so only the sequential one has
    // a length to be refused for.
    cases.push_back({"baseline JPEG, at the limit in a few bytes",
                     JpegOfSize("jpeg_baseline.jpg", kSquare, kSquare), "too short"});
    return cases;
}

// Checks every case and returns a line for each one that went wrong.
std::string CheckAll(const std::vector<Case>& cases)
{
    std::string failures;
    for (const Case& c : cases) {
        Picture picture;
        std::string reason;
        const bool decoded = DecodePicture(c.bytes.data(), c.bytes.size(), picture, &reason);
        if (c.refusal.empty() && !decoded) failures += c.what + ": refused (" + reason + ")\n";
        if (!c.refusal.empty() && decoded) failures += c.what + ": decoded\n";
        if (!c.refusal.empty() && !decoded && reason.find(c.refusal) == std::string::npos)
            failures += c.what + ": refused for \"" + reason + "\", not \"" + c.refusal + "\"\n";
        PictureInfo info;
        if (c.overLimits && ReadPictureInfo(c.bytes.data(), c.bytes.size(), info))
            failures += c.what + ": image information accepted it\n";
    }
    return failures;
}

TEST(PictureLimits, EveryFormatRefusesSizesBeyondTheLimitsOrItsData)
{
    const std::vector<Case> cases = Cases();
    // A failing case shows up in the child's output, which the failure message quotes.
    EXPECT_EXIT(
        {
            LimitHeapGrowth(uint64_t{64} << 20);
            const std::string failures = CheckAll(cases);
            std::fputs(failures.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
