// Bitmaps and blits: DIB section memory in both row orders, copies clipped to source and destination,
// scaling, the colour key of TransparentBlt, fills and object selection rules.
#include <gtest/gtest.h>

#include <vector>

#include "win32.h"

namespace {

// A 32-bit DIB section of the given size (positive height: bottom-up) selected into its own memory DC.
struct Dib {
    Dib(int width, int height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap =
            CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, bitmap);
    }
    ~Dib()
    {
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    void Fill(COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, 1000, 1000};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
    uint32_t* bits = nullptr;
};

TEST(Bitmaps, DibSectionRowOrderAndPixelFormat)
{
    Dib bottomUp(3, 2);
    Dib topDown(3, -2);
    ASSERT_TRUE(bottomUp.bitmap && topDown.bitmap && bottomUp.bits && topDown.bits);
    for (Dib* d : {&bottomUp, &topDown})
        SetPixel(d->dc, 1, 0, RGB(0x12, 0x34, 0x56));
    // COLORREF 0x00BBGGRR becomes the pixel 0x00RRGGBB; row 0 is the last in bottom-up memory.
    EXPECT_EQ(bottomUp.bits[3 + 1], 0x123456u);
    EXPECT_EQ(topDown.bits[1], 0x123456u);
    EXPECT_EQ(GetPixel(bottomUp.dc, 1, 0), RGB(0x12, 0x34, 0x56));
    // Reading ignores the top byte that picture loading leaves in the pixels.
    topDown.bits[0] = 0xFF00FF00u;
    EXPECT_EQ(GetPixel(topDown.dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(topDown.dc, 3, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(topDown.dc, -1, 0, 0), CLR_INVALID);

    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(bottomUp.bitmap, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 3);
    EXPECT_EQ(section.dsBm.bmHeight, 2);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(section.dsBm.bmBits, bottomUp.bits);
    EXPECT_EQ(section.dsBmih.biHeight, 2);
    BITMAP plain{};
    ASSERT_EQ(GetObjectA(topDown.bitmap, sizeof plain, &plain), static_cast<int>(sizeof plain));
    EXPECT_EQ(plain.bmHeight, 2);
}

TEST(Bitmaps, OnlyThirtyTwoBitSectionsAndSaneSizes)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 5), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 5), nullptr);
}

TEST(Blits, CopyIsClippedToSourceAndDestination)
{
    Dib source(4, 4);
    Dib target(6, 6);
    source.Fill(RGB(255, 0, 0));
    target.Fill(RGB(0, 0, 255));
    // The source rectangle hangs two pixels over the source's right and bottom edges.
    EXPECT_TRUE(BitBlt(target.dc, 1, 1, 5, 5, source.dc, 1, 1, SRCCOPY));
    EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 3, 3), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 4, 4), RGB(0, 0, 255)); // beyond the source: untouched
    // Negative destination coordinates are cut, not wrapped.
    EXPECT_TRUE(BitBlt(target.dc, -2, -2, 4, 4, source.dc, 0, 0, SRCCOPY));

    // A clip region on the destination limits the copy.
    target.Fill(RGB(0, 0, 255));
    HRGN clip = CreateRectRgn(0, 0, 2, 6);
    SelectClipRgn(target.dc, clip);
    DeleteObject(clip); // the device context keeps its own copy
    BitBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(target.dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(target.dc, 2, 1), CLR_INVALID); // outside the clip reads nothing
    SelectClipRgn(target.dc, nullptr);
    EXPECT_EQ(GetPixel(target.dc, 2, 1), RGB(0, 0, 255));
}

TEST(Blits, OverlappingCopyWithinOneBitmap)
{
    Dib d(5, 1);
    for (int x = 0; x < 5; ++x)
        SetPixel(d.dc, x, 0, RGB(x, 0, 0));
    BitBlt(d.dc, 1, 0, 4, 1, d.dc, 0, 0, SRCCOPY);
    for (int x = 1; x < 5; ++x)
        EXPECT_EQ(GetPixel(d.dc, x, 0), RGB(x - 1, 0, 0)) << x;
}

TEST(Blits, RasterOperations)
{
    Dib source(1, 1);
    Dib target(1, 1);
    struct Case {
        DWORD rop;
        uint32_t expected;
    } cases[] = {{SRCCOPY, 0x0F00F0},    {SRCPAINT, 0x0F0FF0}, {SRCAND, 0x0000F0},   {SRCINVERT, 0x0F0F00},
                 {NOTSRCCOPY, 0xF0FF0F}, {BLACKNESS, 0},       {WHITENESS, 0xFFFFFF}};
    for (const Case& c : cases) {
        source.bits[0] = 0x0F00F0;
        target.bits[0] = 0x000FF0;
        EXPECT_TRUE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, c.rop));
        EXPECT_EQ(target.bits[0], c.expected) << std::hex << c.rop;
    }
    EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00AA0029));
}

TEST(Blits, StretchBltScalesByNearestPixel)
{
    Dib source(2, 2);
    SetPixel(source.dc, 0, 0, RGB(1, 0, 0));
    SetPixel(source.dc, 1, 0, RGB(2, 0, 0));
    SetPixel(source.dc, 0, 1, RGB(3, 0, 0));
    SetPixel(source.dc, 1, 1, RGB(4, 0, 0));
    Dib target(4, 4);
    EXPECT_TRUE(StretchBlt(target.dc, 0, 0, 4, 4, source.dc, 0, 0, 2, 2, SRCCOPY));
    const int expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetRValue(GetPixel(target.dc, x, y)), expected[y][x]) << x << "," << y;
    // Shrinking picks every other pixel; a negative width mirrors.
    Dib small(1, 1);
    EXPECT_TRUE(StretchBlt(small.dc, 0, 0, 1, 1, target.dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_EQ(GetRValue(GetPixel(small.dc, 0, 0)), 1);
    Dib mirrored(2, 1);
    EXPECT_TRUE(StretchBlt(mirrored.dc, 2, 0, -2, 1, source.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(GetRValue(GetPixel(mirrored.dc, 0, 0)), 2);
    EXPECT_EQ(GetRValue(GetPixel(mirrored.dc, 1, 0)), 1);
}

TEST(Blits, TransparentBltSkipsTheColourKeyAndScales)
{
    Dib picture(2, 1);
    SetPixel(picture.dc, 0, 0, RGB(255, 0, 255)); // magenta: the key
    SetPixel(picture.dc, 1, 0, RGB(10, 20, 30));
    // Picture loading leaves an alpha byte above the colour: the key still matches.
    picture.bits[0] |= 0xFF000000u;
    Dib target(4, 2);
    target.Fill(RGB(0, 128, 0));
    EXPECT_TRUE(TransparentBlt(target.dc, 0, 0, 4, 2, picture.dc, 0, 0, 2, 1, RGB(255, 0, 255)));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(GetPixel(target.dc, 0, y), RGB(0, 128, 0));
        EXPECT_EQ(GetPixel(target.dc, 1, y), RGB(0, 128, 0));
        EXPECT_EQ(GetPixel(target.dc, 2, y), RGB(10, 20, 30));
        EXPECT_EQ(GetPixel(target.dc, 3, y), RGB(10, 20, 30));
    }
    EXPECT_FALSE(TransparentBlt(target.dc, 0, 0, -1, 1, picture.dc, 0, 0, 2, 1, 0));
}

TEST(Blits, FillsWithBrushesAndSystemColours)
{
    Dib d(3, 3);
    RECT all{0, 0, 3, 3};
    EXPECT_TRUE(FillRect(d.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    EXPECT_EQ(GetPixel(d.dc, 2, 2), 0u);
    // A class brush may be a system colour number plus one.
    FillRect(d.dc, &all, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1)));
    EXPECT_EQ(GetPixel(d.dc, 1, 1), GetSysColor(COLOR_WINDOW));
    // A hollow brush paints nothing; right and bottom edges are outside.
    RECT one{0, 0, 1, 1};
    FillRect(d.dc, &one, static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    EXPECT_EQ(GetPixel(d.dc, 0, 0), GetSysColor(COLOR_WINDOW));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(d.dc, &one, red);
    EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(d.dc, 1, 0), GetSysColor(COLOR_WINDOW));
    DeleteObject(red);
}

TEST(Objects, SelectionAndDeletion)
{
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(first, 2, 2);
    HGDIOBJ original = SelectObject(first, bitmap);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(GetObjectType(original), OBJ_BITMAP);
    // A bitmap lives in one device context at a time.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    // Deleting a selected bitmap waits until it is deselected: drawing still works meanwhile.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_EQ(SetPixel(first, 1, 1, RGB(9, 9, 9)), RGB(9, 9, 9));
    EXPECT_EQ(SelectObject(first, original), bitmap);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    EXPECT_FALSE(DeleteObject(bitmap));
    // Stock objects survive deletion.
    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    EXPECT_TRUE(DeleteObject(white));
    EXPECT_EQ(GetObjectType(white), OBJ_BRUSH);
    EXPECT_EQ(GetObjectType(first), OBJ_MEMDC);
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_FALSE(DeleteDC(first));
    EXPECT_EQ(SetPixel(first, 0, 0, 0), CLR_INVALID);
}

} // namespace
