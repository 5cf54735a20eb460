// How a full-screen window's 800 x 600 picture sits on larger desktops, with proportional and whole-number
// scaling, and how pointer positions on the desktop map back to the picture's pixels.
#include <gtest/gtest.h>

#include "backend/PictureFit.h"

namespace {

using platform::video::FitPicture;
using platform::video::Placement;

struct FitCase {
    int surfaceWidth, surfaceHeight;
    bool wholeNumbers;
    Placement expected;
};

TEST(PictureFit, PicturesAreCentredLetterBoxedAndWholeNumberScaledWhenAsked)
{
    // For 1280x1024 the proportional scale is min(1.6, 1.71) = 1.6, giving 1280x960 at
    // y=(1024-960)/2=32. The whole-number scale is floor 1.6 = 1, giving 800x600 at (240,212). For
    // 2560x1440 the scale is min(3.2, 2.4) floored to 2, giving 1600x1200 at (480,120). Below 1x,
    // as at 640x480, the fit falls back to proportional, and a zero width gives an empty
    // placement.
    const FitCase cases[] = {
        {800, 600, false, {0, 0, 800, 600}},
        {1280, 1024, false, {0, 32, 1280, 960}},   // bars above and below
        {1280, 1024, true, {240, 212, 800, 600}},  // one whole multiple fits
        {1600, 1200, true, {0, 0, 1600, 1200}},    // twice
        {1920, 1080, false, {240, 0, 1440, 1080}}, // bars left and right
        {1920, 1080, true, {560, 240, 800, 600}},
        {2560, 1440, true, {480, 120, 1600, 1200}},
        {640, 480, true, {0, 0, 640, 480}}, // not even once: proportional
        {0, 480, false, {0, 0, 0, 0}},
    };
    for (const FitCase& c : cases) {
        const Placement p = FitPicture(c.surfaceWidth, c.surfaceHeight, 800, 600, c.wholeNumbers);
        EXPECT_EQ(p.x, c.expected.x) << c.surfaceWidth << "x" << c.surfaceHeight << " " << c.wholeNumbers;
        EXPECT_EQ(p.y, c.expected.y) << c.surfaceWidth << "x" << c.surfaceHeight << " " << c.wholeNumbers;
        EXPECT_EQ(p.width, c.expected.width) << c.surfaceWidth << "x" << c.surfaceHeight;
        EXPECT_EQ(p.height, c.expected.height) << c.surfaceWidth << "x" << c.surfaceHeight;
    }
}

TEST(PictureFit, EveryPicturePixelIsReachedAndTheBordersClampToTheEdges)
{
    for (const FitCase& c : {FitCase{1280, 1024, false, {}}, FitCase{1920, 1080, false, {}},
                             FitCase{1600, 1200, true, {}}, FitCase{1366, 768, false, {}}}) {
        const Placement p = FitPicture(c.surfaceWidth, c.surfaceHeight, 800, 600, c.wholeNumbers);
        // Every seventh row and every column goes to the desktop and back, including 1366x768,
        // whose scale of 1.28 is not a whole number.
        for (int y = 0; y < 600; y += 7)
            for (int x = 0; x < 800; ++x) {
                const POINT shown = platform::video::PictureToSurface(p, 800, 600, x, y);
                const POINT back = platform::video::SurfaceToPicture(p, 800, 600, shown.x, shown.y);
                ASSERT_EQ(back.x, x) << c.surfaceWidth << "x" << c.surfaceHeight << " at " << x << "," << y;
                ASSERT_EQ(back.y, y) << c.surfaceWidth << "x" << c.surfaceHeight << " at " << x << "," << y;
            }
        // Positions in the bars clamp, so the desktop's corners map to the picture's corners (0,0)
        // and (799,599).
        const POINT corner = platform::video::SurfaceToPicture(p, 800, 600, 0, 0);
        EXPECT_EQ(corner.x, 0);
        EXPECT_EQ(corner.y, 0);
        const POINT far =
            platform::video::SurfaceToPicture(p, 800, 600, c.surfaceWidth - 1, c.surfaceHeight - 1);
        EXPECT_EQ(far.x, 799);
        EXPECT_EQ(far.y, 599);
    }
}

} // namespace
