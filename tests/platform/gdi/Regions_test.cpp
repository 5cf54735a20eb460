// Regions as Windows defines them: rectangles include their left and top edges only, combinations report the
// type of the result, offsets move every point.
#include <gtest/gtest.h>

#include "win32.h"

namespace {

struct RegionHit {
    int x, y;
    bool inside;
};

TEST(Regions, RectangleEdgesAndHits)
{
    HRGN r = CreateRectRgn(0, 0, 10, 10);
    const RegionHit cases[] = {{0, 0, true},   {9, 9, true}, {10, 5, false}, {5, 10, false},
                               {-1, 5, false}, {9, 0, true}, {0, 9, true},   {10, 10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PtInRegion(r, c.x, c.y) != FALSE, c.inside) << c.x << "," << c.y;
    // Swapped corners are put in order.
    HRGN swapped = CreateRectRgn(10, 10, 0, 0);
    EXPECT_TRUE(EqualRgn(r, swapped));
    DeleteObject(swapped);
    DeleteObject(r);
}

TEST(Regions, CombineModesAndResultTypes)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 0, 15, 10);
    HRGN far = CreateRectRgn(20, 20, 30, 30);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    RECT box;

    // Two touching rows of the same band merge into one rectangle.
    EXPECT_EQ(CombineRgn(out, a, b, RGN_OR), SIMPLEREGION);
    GetRgnBox(out, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 15);

    EXPECT_EQ(CombineRgn(out, a, far, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(out, 25, 25));
    EXPECT_FALSE(PtInRegion(out, 15, 15));
    EXPECT_EQ(GetRgnBox(out, &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 30);

    EXPECT_EQ(CombineRgn(out, a, b, RGN_AND), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(out, 5, 5));
    EXPECT_FALSE(PtInRegion(out, 4, 5));

    EXPECT_EQ(CombineRgn(out, a, b, RGN_DIFF), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(out, 4, 5));
    EXPECT_FALSE(PtInRegion(out, 5, 5));

    EXPECT_EQ(CombineRgn(out, a, b, RGN_XOR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(out, 4, 5));
    EXPECT_FALSE(PtInRegion(out, 7, 5));
    EXPECT_TRUE(PtInRegion(out, 12, 5));

    EXPECT_EQ(CombineRgn(out, a, far, RGN_AND), NULLREGION);
    EXPECT_EQ(GetRgnBox(out, &box), NULLREGION);

    // The destination may be a source; RGN_COPY ignores the second source.
    EXPECT_EQ(CombineRgn(a, a, far, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(a, 25, 25));
    EXPECT_EQ(CombineRgn(out, far, nullptr, RGN_COPY), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(out, far));

    // A deleted or unknown handle is an error, not a crash.
    EXPECT_EQ(CombineRgn(out, a, nullptr, RGN_OR), ERROR);
    HRGN gone = CreateRectRgn(0, 0, 1, 1);
    DeleteObject(gone);
    EXPECT_EQ(CombineRgn(out, gone, a, RGN_OR), ERROR);
    EXPECT_FALSE(PtInRegion(gone, 0, 0));

    for (HRGN r : {a, b, far, out})
        EXPECT_TRUE(DeleteObject(r));
}

TEST(Regions, RunsUnionLikeASkinShape)
{
    // A ring of runs, built row by row the way a skin's shape is cut out of its picture.
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < 20; ++y) {
        const bool edge = y < 2 || y >= 18;
        HRGN left = CreateRectRgn(0, y, edge ? 20 : 2, y + 1);
        CombineRgn(shape, shape, left, RGN_OR);
        DeleteObject(left);
        if (!edge) {
            HRGN right = CreateRectRgn(18, y, 20, y + 1);
            CombineRgn(shape, shape, right, RGN_OR);
            DeleteObject(right);
        }
    }
    EXPECT_TRUE(PtInRegion(shape, 0, 0));
    EXPECT_TRUE(PtInRegion(shape, 19, 10));
    EXPECT_FALSE(PtInRegion(shape, 10, 10));
    RECT box;
    EXPECT_EQ(GetRgnBox(shape, &box), COMPLEXREGION);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 20);

    EXPECT_EQ(OffsetRgn(shape, 100, -5), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(shape, 100, -5));
    EXPECT_FALSE(PtInRegion(shape, 0, 0));
    EXPECT_FALSE(PtInRegion(shape, 110, 5));
    RECT probe{105, 0, 115, 10};
    EXPECT_FALSE(RectInRegion(shape, &probe));
    probe = RECT{99, 0, 102, 10};
    EXPECT_TRUE(RectInRegion(shape, &probe));
    DeleteObject(shape);
}

} // namespace
