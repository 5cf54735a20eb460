// Bitmaps from resources and files: the DIB section LoadImageA makes, its rows and colours, and refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/Picture.h"
#include "support/TempDir.h"
#include "user/LoadImage.h"
#include "win32.h"

namespace {

// A 3 x 2 picture: top row red, magenta (the skins' colour key), blue; bottom row white, black, grey.
const std::vector<uint32_t> kPixels = {0xFFFF0000, 0xFFFF00FF, 0xFF0000FF,
                                       0xFFFFFFFF, 0xFF000000, 0xFF808080};
const COLORREF kColours[6] = {RGB(255, 0, 0),     RGB(255, 0, 255), RGB(0, 0, 255),
                              RGB(255, 255, 255), RGB(0, 0, 0),     RGB(128, 128, 128)};

std::vector<uint8_t> BmpFile(int bits)
{
    std::vector<uint8_t> file;
    EXPECT_TRUE(platform::image::EncodeBmp(kPixels.data(), 3, 2, 3 * 4, bits, file));
    return file;
}

void ExpectPicture(HBITMAP bitmap)
{
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetPixel(dc, i % 3, i / 3), kColours[i]) << i;
    SelectObject(dc, old);
    DeleteDC(dc);
}

TEST(LoadImage, BitmapFilesBecomeBottomUpDibSections)
{
    TempDir dir;
    const std::string path = dir.Path().string() + "/skin.bmp";
    for (int bits : {24, 32}) {
        const std::vector<uint8_t> bytes = BmpFile(bits);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ExpectPicture(bitmap);
        DIBSECTION section{};
        ASSERT_EQ(GetObjectA(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
        EXPECT_EQ(section.dsBm.bmWidth, 3);
        EXPECT_EQ(section.dsBmih.biHeight, 2); // bottom-up, as the file
        // The first row in memory is the bottom row; the fourth byte of each pixel is 0.
        EXPECT_EQ(static_cast<const uint32_t*>(section.dsBm.bmBits)[0], 0xFFFFFFu);
        EXPECT_EQ(static_cast<const uint32_t*>(section.dsBm.bmBits)[3], 0xFF0000u);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(LoadImageA(nullptr, (dir.Path().string() + "/missing.bmp").c_str(), IMAGE_BITMAP, 0, 0,
                         LR_LOADFROMFILE),
              nullptr);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST(LoadImage, ResourceBitmapsHaveNoFileHeader)
{
    const std::vector<uint8_t> file = BmpFile(24);
    const std::vector<uint8_t> resource(file.begin() + 14, file.end());
    ExpectPicture(platform::user::BitmapFromBytes(resource.data(), resource.size(), false, 0, 0, true));
    // A resource with a file header, or a file without one, is not what was asked for.
    EXPECT_EQ(platform::user::BitmapFromBytes(file.data(), file.size(), false, 0, 0, true), nullptr);
    EXPECT_EQ(platform::user::BitmapFromBytes(resource.data(), resource.size(), true, 0, 0, true), nullptr);

    // An 8-bit bitmap takes its colours from its table.
    std::vector<uint8_t> indexed(40 + 2 * 4 + 2 * 4, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            indexed[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, 2);                      // width
    put32(8, 2);                      // height, bottom-up
    indexed[12] = 1;                  // planes
    indexed[14] = 8;                  // bits
    put32(32, 2);                     // colours used
    put32(40, 0x00FF00FF);            // colour 0: magenta (B, G, R, 0)
    put32(44, 0x0000FF00);            // colour 1: green
    indexed[48] = 1, indexed[49] = 0; // bottom row: green, magenta
    indexed[52] = 0, indexed[53] = 1; // top row: magenta, green
    HBITMAP bitmap = platform::user::BitmapFromBytes(indexed.data(), indexed.size(), false, 0, 0, true);
    ASSERT_NE(bitmap, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 0, 1), RGB(0, 255, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);

    // Asked for another size, the picture is scaled to it.
    HBITMAP scaled = platform::user::BitmapFromBytes(resource.data(), resource.size(), false, 6, 4, false);
    BITMAP info{};
    GetObjectA(scaled, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 6);
    EXPECT_EQ(info.bmHeight, 4);
    EXPECT_EQ(info.bmBits, nullptr); // not a DIB section
    DeleteObject(scaled);
}

TEST(LoadImage, BrokenBytesFailCleanly)
{
    const std::vector<uint8_t> file = BmpFile(24);
    const std::vector<uint8_t> resource(file.begin() + 14, file.end());
    for (size_t cut : {size_t{0}, size_t{10}, size_t{39}, size_t{41}, resource.size() - 1}) {
        const std::vector<uint8_t> truncated(resource.begin(),
                                             resource.begin() + static_cast<ptrdiff_t>(cut));
        EXPECT_EQ(platform::user::BitmapFromBytes(truncated.data(), truncated.size(), false, 0, 0, true),
                  nullptr)
            << cut;
    }
    std::vector<uint8_t> huge = resource;
    huge[4] = 0xFF, huge[5] = 0xFF, huge[6] = 0xFF, huge[7] = 0x7F; // an absurd width
    EXPECT_EQ(platform::user::BitmapFromBytes(huge.data(), huge.size(), false, 0, 0, true), nullptr);
    EXPECT_EQ(platform::user::BitmapFromBytes(nullptr, 10, false, 0, 0, true), nullptr);
}

// 8192 x 8193 pixels of RLE8 in 60 bytes: beyond the pixels any picture may have, so no bitmap, whether from
// a file or as a resource.
TEST(LoadImage, BitmapsBeyondTheSizeLimitAreRefused)
{
    const std::vector<uint8_t> file = {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0, 0, 0, 0x20,
                                       0,   0,   1,  0x20, 0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0,
                                       0,   0,   0,  0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    TempDir dir;
    const std::string path = dir.Path().string() + "/huge.bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
    EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION),
              nullptr);
    EXPECT_EQ(platform::user::BitmapFromBytes(file.data() + 14, file.size() - 14, false, 0, 0, true), nullptr);
}

} // namespace
