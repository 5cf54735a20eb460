/*
 * Tests skin building and the picture helpers. One group checks that a CSkin's region covers
 * exactly the pixels that are not the magenta key, and that failed loads leave it empty but
 * reusable. Another checks that the mirror and grey filters rewrite pixels in place. A last group
 * checks that LoadPicture returns a bottom-up 32-bit section or throws EFailed. Section builds
 * top-down test bitmaps from 0x00RRGGBB values, and Pixels reads them back through GDI in the same
 * layout.
 */
#include <cstring>

#include "TesselFixture.h"

using namespace tesseltest;

namespace {

// A 32-bit section bitmap with the given 0x00RRGGBB pixels, rows top first.
HBITMAP Section(const std::vector<uint32_t>& pixels, int w, int h)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so element 0 of the vector is the top-left
    // pixel.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Copies w*h 32-bit pixels, so pixels must hold at least w*h entries.
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    return bitmap;
}

std::vector<uint32_t> Pixels(HBITMAP bitmap, int w, int h)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            // GetPixel returns red in the low byte. The value is repacked to 0x00RRGGBB so it
            // compares directly with the input constants.
            out.push_back(uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c));
        }
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

} // namespace

TEST_F(TesselTest, RegionsFollowTheColourKey)
{
    struct Case {
        std::vector<uint32_t> pixels;
        int w, h;
        RECT box;
        bool empty;
    } cases[] = {
        {HalfShape(6, 4, MAGENTA, true), 6, 4, {0, 0, 0, 0}, true},
        {HalfShape(6, 4, BLUE, true), 6, 4, {0, 0, 6, 4}, false},
        {HalfShape(6, 4, BLUE), 6, 4, {0, 0, 3, 4}, false},
        {{MAGENTA, BLUE, MAGENTA, BLUE, MAGENTA, MAGENTA}, 3, 2, {0, 0, 2, 2}, false},
    };
    // Each case checks the skin size and whether the key-coloured pixels are left out of the
    // region. For HalfShape(6, 4, BLUE) only x < 3 is blue, so the box ends at right 3. The fourth
    // case, 3x2, has blue only at (1, 0) and (0, 1), which gives a 2x2 box.
    for (const Case& c : cases) {
        CSkin skin;
        ASSERT_TRUE(skin.UseBitmap(nullptr, true, Section(c.pixels, c.w, c.h)));
        EXPECT_EQ(skin.GetXSize(), c.w);
        EXPECT_EQ(skin.GetYSize(), c.h);
        RECT box{};
        int kind = GetRgnBox(skin.GetRegion(), &box);
        EXPECT_EQ(kind == NULLREGION, c.empty);
        if (!c.empty) {
            EXPECT_EQ(box.left, c.box.left);
            EXPECT_EQ(box.right, c.box.right);
            EXPECT_EQ(box.bottom, c.box.bottom);
        }
    }
    // The fourth case is two single pixels: (1, 0) and (0, 1).
    CSkin skin;
    skin.UseBitmap(nullptr, true, Section({MAGENTA, BLUE, MAGENTA, BLUE, MAGENTA, MAGENTA}, 3, 2));
    EXPECT_TRUE(PtInRegion(skin.GetRegion(), 1, 0));
    EXPECT_TRUE(PtInRegion(skin.GetRegion(), 0, 1));
    EXPECT_FALSE(PtInRegion(skin.GetRegion(), 0, 0));
    EXPECT_FALSE(PtInRegion(skin.GetRegion(), 2, 1));
}

TEST_F(TesselTest, MissingSkinsLeaveAnEmptySkin)
{
    CSkin skin;
    // Three failures: resource id 999 does not exist, the file is missing, and the file holds text
    // instead of a picture.
    EXPECT_FALSE(skin.Load(nullptr, mResources, MAKEINTRESOURCEA(999), true, false));
    EXPECT_FALSE(skin.Load(nullptr, nullptr, "no/such/file.png", true, true));
    dir.Write("junk.png", "not a picture");
    EXPECT_FALSE(skin.Load(nullptr, nullptr, "junk.png", true, true));
    EXPECT_EQ(skin.GetBitmap(), nullptr);
    RECT box{};
    EXPECT_EQ(GetRgnBox(skin.GetRegion(), &box), NULLREGION);
    // After those failures the same skin object still loads a valid skin.
    EXPECT_TRUE(skin.Load(nullptr, mResources, MAKEINTRESOURCEA(NORMAL), true, false));
    EXPECT_EQ(skin.GetXSize(), 40);
}

TEST_F(TesselTest, MirrorAndGreyFilters)
{
    HBITMAP one = Section({0x112233, 0x445566}, 1, 2);
    // A one-pixel-wide image has nothing to swap, so it comes back unchanged.
    Tools::MirrorImage(one);
    EXPECT_EQ(Pixels(one, 1, 2), (std::vector<uint32_t>{0x112233, 0x445566}));
    HBITMAP three = Section({1, 2, 3, 4, 5, 6}, 3, 2);
    Tools::MirrorImage(three);
    // Each row is reversed on its own. {1, 2, 3} becomes {3, 2, 1}, and the rows do not change
    // places.
    EXPECT_EQ(Pixels(three, 3, 2), (std::vector<uint32_t>{3, 2, 1, 6, 5, 4}));

    HBITMAP colours = Section({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000}, 5, 1);
    Tools::GrayFilterImage(colours);
    // Pure red, green and blue each become a different grey level, so the channels are weighted
    // unequally. White and black stay as they are.
    EXPECT_EQ(Pixels(colours, 5, 1), (std::vector<uint32_t>{0x4C4C4C, 0x959595, 0x1D1D1D, 0xFFFFFF, 0x000000}));
    // Null bitmaps are accepted without throwing.
    Tools::MirrorImage(nullptr);
    Tools::GrayFilterImage(nullptr);
    for (HBITMAP b : {one, three, colours}) DeleteObject(b);
}

TEST_F(TesselTest, LoadPictureGivesABottomUpSectionWithBlackAsZero)
{
    const std::vector<uint32_t> argb = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF, 0xFF102030};
    std::vector<uint8_t> file;
    // 3x2 at 32 bits gives a stride of 12 bytes, so the rows have no padding.
    ASSERT_TRUE(platform::image::EncodeBmp(argb.data(), 3, 2, 12, 32, file));
    HBITMAP bitmap = Tools::LoadPicture(file.data(), static_cast<unsigned>(file.size()));
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBmih.biHeight, 2); // bottom-up
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    const auto* bits = static_cast<const uint32_t*>(section.dsBm.bmBits);
    // The first row in memory is the picture's bottom row.
    EXPECT_EQ(bits[0] & 0xFFFFFF, 0x0000FFu);
    // argb[0] is opaque black, so the whole 32-bit value is zero, alpha included.
    EXPECT_EQ(bits[3], 0u); // opaque black is the colour key of the load
    // bits[4] is the second pixel of the top row, argb[1], which is red.
    EXPECT_EQ(bits[4] & 0xFFFFFF, 0xFF0000u);
    DeleteObject(bitmap);

    dir.Write("pic.bmp", file);
    bitmap = Tools::LoadPicture("pic.bmp");
    EXPECT_NE(bitmap, nullptr);
    DeleteObject(bitmap);
    // A missing file and a buffer of non-picture bytes both throw EFailed instead of returning
    // null.
    EXPECT_THROW(Tools::LoadPicture("missing.png"), Tools::EFailed);
    const char junk[] = "definitely not a picture";
    EXPECT_THROW(Tools::LoadPicture(junk, sizeof junk), Tools::EFailed);
}
