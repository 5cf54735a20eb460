// qvdata res icon: an icon of a resource library written as PNG files, one per size, from each form an icon
// image takes (32-bit with alpha, 32-bit whose transparency is in the mask, paletted with a mask, PNG).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "image/Picture.h"
#include "QvdataTool.h"
#include "platform_testing.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

// An icon image in its bitmap form: the header (height counting the mask too), the colour table, the colour
// rows and the mask rows, both bottom row first. `colour` gives 0xAARRGGBB (32 bits) or a palette index.
struct DibImage {
    // Width and height in pixels; the header states twice this as the height, to cover the mask
    // rows.
    int size;
    // Bits per pixel, 32 or up to 8 for palette indices.
    int bits;
    std::vector<uint32_t> palette; // up to 8 bits per pixel
    // For 32 bits, 0xAARRGGBB; below that, an index into palette.
    std::function<uint32_t(int x, int y)> colour;
    // True where the mask bit is set, which marks the pixel as transparent.
    std::function<bool(int x, int y)> transparent;

    std::string Bytes() const
    {
        std::string s;
        // Header size 40, width, and the doubled height.
        for (uint32_t v : {40u, static_cast<uint32_t>(size), static_cast<uint32_t>(2 * size)})
            Put(s, v, 4);
        Put(s, 1, 2);
        Put(s, static_cast<uint32_t>(bits), 2);
        // The fifth field is the number of palette entries, which is 0 for 32-bit images.
        for (uint32_t v : {0u, 0u, 0u, 0u, static_cast<uint32_t>(palette.size()), 0u})
            Put(s, v, 4);
        for (uint32_t c : palette)
            Put(s, c & 0xFFFFFF, 4);
        // Rows are padded to whole 32-bit words. For example, 8 pixels at 4 bits make 32 bits,
        // giving 4 bytes; 16 pixels at 32 bits give 64 bytes.
        const size_t stride = (static_cast<size_t>(size) * bits + 31) / 32 * 4;
        // Rows are written from the bottom up, so y = size - 1 comes first.
        for (int y = size - 1; y >= 0; --y) {
            std::string row(stride, '\0');
            for (int x = 0; x < size; ++x) {
                const uint32_t c = colour(x, y);
                // Little-endian order writes a 32-bit pixel as blue, green, red, alpha.
                if (bits == 32)
                    for (int k = 0; k < 4; ++k)
                        row[4 * static_cast<size_t>(x) + k] = static_cast<char>(c >> (8 * k));
                else
                    row[static_cast<size_t>(x) * bits / 8] |=
                        static_cast<char>(c << (8 - bits - static_cast<size_t>(x) * bits % 8));
            }
            s += row;
        }
        // The mask has 1 bit per pixel, also padded to words, so 16 or 32 pixels take 4 bytes per
        // row.
        const size_t maskStride = (static_cast<size_t>(size) + 31) / 32 * 4;
        for (int y = size - 1; y >= 0; --y) {
            std::string row(maskStride, '\0');
            for (int x = 0; x < size; ++x)
                if (transparent(x, y)) row[static_cast<size_t>(x) / 8] |= static_cast<char>(0x80 >> (x % 8));
            s += row;
        }
        return s;
    }
};

// An ICO file of the given images (bytes) with the sizes and depths its directory states.
std::string Ico(const std::vector<std::tuple<int, int, std::string>>& images)
{
    std::string s, data;
    Put(s, 0, 2);
    Put(s, 1, 2);
    Put(s, static_cast<uint32_t>(images.size()), 2);
    // The first image starts after the 6-byte header and one 16-byte directory entry per image.
    // The images then follow in the order given.
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(images.size());
    for (const auto& [size, bits, bytes] : images) {
        // Width and height as single bytes, so sizes must stay below 256 here.
        s += static_cast<char>(size);
        s += static_cast<char>(size);
        // The colour count and the reserved byte are both zero.
        s += std::string("\0\0", 2);
        Put(s, 1, 2);
        Put(s, static_cast<uint32_t>(bits), 2);
        Put(s, static_cast<uint32_t>(bytes.size()), 4);
        Put(s, offset + static_cast<uint32_t>(data.size()), 4);
        data += bytes;
    }
    return s + data;
}

std::vector<uint32_t> Decode(const std::filesystem::path& png)
{
    const std::string bytes = ReadFile(png);
    platform::image::Picture picture;
    // EXPECT rather than ASSERT lets the helper still return, with whatever pixels were decoded.
    EXPECT_TRUE(platform::image::DecodePicture(bytes.data(), bytes.size(), picture)) << png;
    return picture.pixels;
}

} // namespace

TEST(QvdataResIcon, EachSizeComesOutAsAPngWithItsTransparency)
{
    TempDir dir;
    // Alpha rises with x (x * 16) and the colour changes with y, so a pixel that is misplaced or
    // has lost its alpha shows up.
    const DibImage withAlpha{16,
                             32,
                             {},
                             [](int x, int y) { return uint32_t(x * 16) << 24 | (0x102030u + uint32_t(y)); },
                             [](int, int) { return false; }};
    // Has the same size, 16, as withAlpha. Only one 16x16.png comes out, and it is checked against
    // withAlpha, so this 8-bit image is not the one written.
    const DibImage fewerColours{
        16, 8, {0xFF0000}, [](int, int) { return 0u; }, [](int, int) { return false; }};
    // The colour bytes carry alpha 0, so only the mask gives transparency, here in the top-left
    // 16x16 quarter.
    const DibImage maskOnly{32,
                            32,
                            {},
                            [](int x, int y) { return 0x00A0B0C0u + x; },
                            [](int x, int y) { return x < 16 && y < 16; }};
    // 4 bits per pixel with three palette colours; the rightmost column is transparent.
    const DibImage paletted{8,
                            4,
                            {0x000000, 0xFFFFFF, 0x00FF00},
                            [](int x, int y) { return uint32_t((x + y) % 3); },
                            [](int x, int) { return x == 7; }};
    // 240 opaque pixels whose colour differs for each index.
    std::vector<uint32_t> pngPixels(20 * 12);
    for (size_t i = 0; i < pngPixels.size(); ++i)
        pngPixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 977);
    ASSERT_TRUE(platform::testing::SavePixelsPng("wide.png", pngPixels, 20, 12));

    // The PNG entry's directory says 20x20 while the PNG itself is 20x12. The file name printed,
    // 20x12, shows the tool takes the size from the image.
    dir.Write("app.ico", Ico({{16, 32, withAlpha.Bytes()},
                              {16, 8, fewerColours.Bytes()},
                              {32, 32, maskOnly.Bytes()},
                              {8, 4, paletted.Bytes()},
                              {20, 32, ReadFile("wide.png")}}));
    dir.Write("manifest.txt", "ICON 101 app.ico\n");
    ASSERT_EQ(RunTool(Qvdata("res pack out.dll manifest.txt")).exitCode, 0);
    std::filesystem::create_directory("icons");
    const ToolResult r = RunTool(Qvdata("res icon out.dll 101 icons"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // Files are listed by size, smallest first, with 20x12 between 16 and 32.
    EXPECT_EQ(r.out, "icons/8x8.png\nicons/16x16.png\nicons/20x12.png\nicons/32x32.png\n");

    const struct {
        const char* file;
        const DibImage* image;
    } cases[] = {
        {"icons/16x16.png", &withAlpha}, {"icons/32x32.png", &maskOnly}, {"icons/8x8.png", &paletted}};
    for (const auto& c : cases) {
        const std::vector<uint32_t> pixels = Decode(c.file);
        const int n = c.image->size;
        ASSERT_EQ(pixels.size(), static_cast<size_t>(n * n)) << c.file;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                uint32_t want = c.image->colour(x, y);
                // Palette images give the palette colour, made opaque.
                if (c.image->bits < 32) want = c.image->palette[want] | 0xFF000000u;
                // A 32-bit image whose transparency lies only in the mask is made opaque wherever
                // the mask is clear.
                if (c.image->bits == 32 && c.image != &withAlpha) want |= 0xFF000000u;
                // Transparent pixels come out as 0, colour and alpha both.
                if (c.image->transparent(x, y)) want = 0;
                ASSERT_EQ(pixels[static_cast<size_t>(y * n + x)], want) << c.file << " at " << x << "," << y;
            }
    }
    // A PNG image keeps its exact pixels.
    EXPECT_EQ(Decode("icons/20x12.png"), pngPixels);
}

TEST(QvdataResIcon, BrokenOrMissingIconsFailWithAReason)
{
    TempDir dir;
    const DibImage image{16, 32, {}, [](int, int) { return 0xFF000000u; }, [](int, int) { return false; }};
    std::string cut = image.Bytes();
    // A 16-pixel mask is 16 rows of 4 bytes, 64 bytes in all, so removing 40 leaves it short.
    cut.resize(cut.size() - 40); // the mask cut short
    dir.Write("cut.ico", Ico({{16, 32, cut}}));
    dir.Write("manifest.txt", "ICON 101 cut.ico\n");
    ASSERT_EQ(RunTool(Qvdata("res pack out.dll manifest.txt")).exitCode, 0);
    ToolResult r = RunTool(Qvdata("res icon out.dll 101 . 2>&1"));
    EXPECT_EQ(r.exitCode, 1);
    // Images are counted from 1 in messages.
    EXPECT_EQ(r.out, "qvdata: icon 101: image 1: image data cut short\n");
    r = RunTool(Qvdata("res icon out.dll 7 . 2>&1"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "qvdata: out.dll has no icon 7\n");
    // A failed icon writes no files at all.
    EXPECT_FALSE(std::filesystem::exists("16x16.png"));
}
