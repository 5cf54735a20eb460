// Fonts and text, checked as relations between calls rather than one font's pixels: sizes as GDI defines
// them, alignment points, DrawText's placement and clipping, background modes, the ANSI code page.
#include <gtest/gtest.h>

#include <vector>

#include "platform_testing.h"
#include "win32.h"

namespace {

// A white 200 x 80 bitmap in a memory DC with a font selected.
struct Canvas {
    // Keeps the previously selected bitmap and font so the destructor can select them back before
    // deleting. The font stays the caller's to delete; the Canvas only selects it.
    Canvas(HFONT font, int width = 200, int height = 80) : width(width), height(height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, width, height);
        oldBitmap = SelectObject(dc, bitmap);
        oldFont = SelectObject(dc, font);
        // Starts every canvas white, because Ink treats any non-white pixel as ink and the pixel
        // comparisons assume both canvases begin alike.
        Clear();
    }
    // Undoes the selections before deleting, so that the bitmap is no longer selected into the DC
    // when DeleteObject runs.
    ~Canvas()
    {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Clear()
    {
        RECT all{0, 0, width, height};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    std::vector<COLORREF> Pixels() const
    {
        std::vector<COLORREF> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out.push_back(GetPixel(dc, x, y));
        return out;
    }
    // The box of pixels that are not white: {left, top, right, bottom}, empty when none.
    RECT Ink() const
    {
        // Starts with an inverted box, so the first ink pixel sets all four sides. A single dark
        // pixel at (3, 5) gives {3, 5, 4, 6}. With no ink, left stays greater than right.
        RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    int width, height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ oldBitmap, oldFont;
};

// A positive height asks for the cell height and a negative one for the em height, as the metrics
// test checks. A width of 0 leaves the width to the font mapper.
HFONT Font(const char* face, int height, int width = 0, int weight = FW_NORMAL)
{
    return CreateFontA(height, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

// Each requested face must resolve to the family the platform puts in its place, and a face that
// does not exist must fall back to one default.
TEST(Fonts, FacesStandInForTheNamedOnes)
{
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {{"Arial", "Liberation Sans"},
                 {"Arial Black", "Liberation Sans"},
                 {"Comic Sans MS", "Comic Neue"},
                 {"Impact", "Bebas Neue"},
                 {"No Such Face At All", "DejaVu Sans"}};
    for (const Case& c : cases) {
        HFONT font = Font(c.face, 20);
        ASSERT_NE(font, nullptr) << c.face;
        EXPECT_EQ(platform::testing::FontFamily(font), c.family) << c.face;
        DeleteObject(font);
    }
}

TEST(Fonts, MetricsFollowTheRequestedSizes)
{
    struct Case {
        const char* face;
        int height;
        int width;
    } cases[] = {{"Arial", 24, 0},       {"Comic Sans MS", 24, 0}, {"Impact", 32, 0},
                 {"Arial Black", 34, 9}, {"Comic Sans MS", 17, 8}, {"Arial", -20, 0}};
    for (const Case& c : cases) {
        HFONT font = Font(c.face, c.height, c.width);
        Canvas canvas(font);
        TEXTMETRICA tm;
        ASSERT_TRUE(GetTextMetricsA(canvas.dc, &tm));
        // For every case the cell is exactly ascent plus descent.
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight) << c.face;
        if (c.height > 0) {
            EXPECT_EQ(tm.tmHeight, c.height) << c.face; // a positive height is the cell
        } else {
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << c.face; // a negative one the em
        }
        if (c.width > 0) {
            // Within one pixel, because the average width the mapper produces need not equal the
            // requested width exactly.
            EXPECT_NEAR(tm.tmAveCharWidth, c.width, 1) << c.face;
        }
        SIZE ab, a, b;
        // Measures the pair and each letter alone, so that the widths can be compared.
        GetTextExtentPoint32A(canvas.dc, "ab", 2, &ab);
        GetTextExtentPoint32A(canvas.dc, "a", 1, &a);
        GetTextExtentPoint32A(canvas.dc, "b", 1, &b);
        EXPECT_EQ(ab.cx, a.cx + b.cx) << c.face; // advances add up, no kerning
        // The extent's height is the full cell whatever letters the string holds.
        EXPECT_EQ(ab.cy, tm.tmHeight) << c.face;
        DeleteObject(font);
    }
    // A narrower width makes narrower text; bold is wider than regular.
    HFONT narrow = Font("Arial Black", 34, 9), wide = Font("Arial Black", 34, 14);
    HFONT regular = Font("Arial", 26, 0, FW_NORMAL), bold = Font("Arial", 26, 0, FW_BOLD);
    SIZE s1, s2, s3, s4;
    {
        Canvas c(narrow);
        GetTextExtentPoint32A(c.dc, "Options", 7, &s1);
    }
    {
        Canvas c(wide);
        GetTextExtentPoint32A(c.dc, "Options", 7, &s2);
    }
    {
        Canvas c(regular);
        GetTextExtentPoint32A(c.dc, "Options", 7, &s3);
    }
    {
        Canvas c(bold);
        GetTextExtentPoint32A(c.dc, "Options", 7, &s4);
    }
    EXPECT_LT(s1.cx, s2.cx);
    EXPECT_LT(s3.cx, s4.cx);
    for (HFONT f : {narrow, wide, regular, bold})
        DeleteObject(f);
}

TEST(Text, RightBaselineAlignmentEndsAtThePoint)
{
    HFONT font = Font("Arial Black", 34, 9);
    // Two canvases with one font: one draws with the alignment flags, and the other draws top-left
    // at a corner worked out by hand. Equal pixels show the alignment arithmetic.
    Canvas aligned(font), plain(font);
    TEXTMETRICA tm;
    GetTextMetricsA(aligned.dc, &tm);
    SIZE extent;
    GetTextExtentPoint32A(aligned.dc, "Music", 5, &extent);
    // Transparent mode leaves only glyph pixels on the canvas, which the Ink bounds below rely on.
    for (Canvas* c : {&aligned, &plain})
        SetBkMode(c->dc, TRANSPARENT);
    SetTextAlign(aligned.dc, TA_RIGHT | TA_BASELINE);
    ASSERT_TRUE(TextOutA(aligned.dc, 180, 60, "Music", 5));
    // The same text placed by its top-left corner: the right end on the point, the baseline through it.
    SetTextAlign(plain.dc, TA_LEFT | TA_TOP);
    // For the point (180, 60), the left edge is 180 - extent.cx and the top is 60 - ascent, so top
    // plus ascent puts the baseline on y = 60.
    TextOutA(plain.dc, 180 - extent.cx, 60 - tm.tmAscent, "Music", 5);
    EXPECT_EQ(aligned.Pixels(), plain.Pixels());
    const RECT ink = aligned.Ink();
    EXPECT_LE(ink.right, 180);
    EXPECT_LE(ink.bottom, 60 + 1); // no descender in "Music"
    // The lowest ink sits within three pixels above the baseline, so the glyphs really rest on it.
    EXPECT_GT(ink.bottom, 60 - 3);

    // Centre alignment halves the extent; bottom alignment puts the cell above the point.
    Canvas centred(font), bottom(font);
    SetBkMode(centred.dc, TRANSPARENT);
    SetBkMode(bottom.dc, TRANSPARENT);
    SetTextAlign(centred.dc, TA_CENTER | TA_BOTTOM);
    TextOutA(centred.dc, 100, 70, "Music", 5);
    // Reuses plain, which still has TA_LEFT | TA_TOP from above.
    plain.Clear();
    // TA_BOTTOM puts the cell's bottom on y = 70, so its top is 70 - tmHeight. For an odd extent,
    // halving truncates, and the test expects centring to truncate the same way.
    TextOutA(plain.dc, 100 - extent.cx / 2, 70 - tm.tmHeight, "Music", 5);
    EXPECT_EQ(centred.Pixels(), plain.Pixels());
    DeleteObject(font);
}

TEST(Text, DrawTextCentresOnAPointAndClipsUnlessTold)
{
    HFONT font = Font("Arial Black", 24);
    Canvas drawn(font), reference(font);
    SetBkMode(drawn.dc, TRANSPARENT);
    SetBkMode(reference.dc, TRANSPARENT);
    SIZE extent;
    GetTextExtentPoint32A(drawn.dc, "Game pictures", 13, &extent);
    // An empty rectangle at (100, 10): with DT_NOCLIP, DT_CENTER centres the line on x = 100 with
    // its top at y = 10.
    RECT point{100, 10, 100, 10};
    // DrawText returns the height of what it drew, and one line is one cell.
    const int height = DrawTextA(drawn.dc, "Game pictures", -1, &point, DT_CENTER | DT_NOCLIP);
    EXPECT_EQ(height, extent.cy);
    TextOutA(reference.dc, 100 - extent.cx / 2, 10, "Game pictures", 13);
    EXPECT_EQ(drawn.Pixels(), reference.Pixels());

    // Without DT_NOCLIP nothing lands outside the rectangle.
    drawn.Clear();
    RECT box{60, 10, 140, 30};
    // Anything wider than the 80-pixel box is cut off, so the ink box must stay inside it.
    DrawTextA(drawn.dc, "Game pictures", -1, &box, DT_CENTER);
    const RECT ink = drawn.Ink();
    EXPECT_GE(ink.left, 60);
    EXPECT_LE(ink.right, 140);
    EXPECT_LE(ink.bottom, 30);

    // Measuring, vertical centring and word breaks.
    RECT measure{0, 0, 0, 0};
    // DT_CALCRECT measures without drawing. The newline makes two lines of one cell each, and both
    // the return value and the widened rectangle report that.
    EXPECT_EQ(DrawTextA(drawn.dc, "one\ntwo", -1, &measure, DT_CALCRECT), 2 * extent.cy);
    EXPECT_EQ(measure.bottom, 2 * extent.cy);
    // Half the string's width is too narrow for both words, so the test expects DT_WORDBREAK to
    // put them on two lines.
    RECT narrow{0, 0, extent.cx / 2, 0};
    EXPECT_EQ(DrawTextA(drawn.dc, "Game pictures", -1, &narrow, DT_CALCRECT | DT_WORDBREAK), 2 * extent.cy);
    drawn.Clear();
    RECT tall{0, 0, 200, 80};
    // DT_VCENTER centres vertically only together with DT_SINGLELINE.
    DrawTextA(drawn.dc, "Mid", -1, &tall, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    reference.Clear();
    SIZE mid;
    GetTextExtentPoint32A(reference.dc, "Mid", 3, &mid);
    // The same centring done by hand. With halves truncated, this must match DrawText pixel for
    // pixel.
    TextOutA(reference.dc, (200 - mid.cx) / 2, (80 - mid.cy) / 2, "Mid", 3);
    EXPECT_EQ(drawn.Pixels(), reference.Pixels());
    DeleteObject(font);
}

TEST(Text, BackgroundModesColoursAndTheAnsiCodePage)
{
    HFONT font = Font("Arial", 20);
    Canvas c(font);
    // Blue background and red text, so each kind of pixel is recognisable.
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetTextColor(c.dc, RGB(255, 0, 0));
    // OPAQUE is the default: the whole cell takes the background colour.
    TextOutA(c.dc, 10, 10, "i", 1);
    SIZE extent;
    GetTextExtentPoint32A(c.dc, "i", 1, &extent);
    // Both the cell's top-left and bottom-right pixels take the background colour.
    EXPECT_EQ(GetPixel(c.dc, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(c.dc, 10 + extent.cx - 1, 10 + extent.cy - 1), RGB(0, 0, 255));
    // One pixel past the cell is still the white from Clear.
    EXPECT_EQ(GetPixel(c.dc, 10 + extent.cx, 10), RGB(255, 255, 255));
    c.Clear();
    SetBkMode(c.dc, TRANSPARENT);
    TextOutA(c.dc, 10, 10, "W", 1);
    // The bottom row of a cell lies below the W's baseline. The cell height from "i" holds for any
    // string in this font, and in transparent mode that pixel stays white.
    EXPECT_EQ(GetPixel(c.dc, 10, 10 + extent.cy - 1), RGB(255, 255, 255));
    // Red anywhere shows that the glyph was drawn in the text colour.
    bool red = false;
    for (COLORREF p : c.Pixels())
        red |= p == RGB(255, 0, 0);
    EXPECT_TRUE(red);

    // Narrow text is Windows-1252: 0xE9 is é, and 0x80 the euro sign.
    Canvas narrow(font), wide(font);
    TextOutA(narrow.dc, 5, 5, "caf\xE9 \x80", 6);
    TextOutW(wide.dc, 5, 5, L"caf\u00E9 \u20AC", 6);
    // Both canvases keep the DC's default colours and mode, so only the string encoding differs
    // between them.
    EXPECT_EQ(narrow.Pixels(), wide.Pixels());
    DeleteObject(font);
}

} // namespace
