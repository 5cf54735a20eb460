/*
 * Fits a picture into a larger surface and maps points between the two. FitPicture returns a
 * centred Placement, and the two mappers convert coordinates through it using pixel centres. The
 * whole-number flag is a process-wide atomic that callers read through WholeNumberScaling and pass
 * to FitPicture. A Placement left all zero makes both mappers return the point unchanged.
 */
#include "backend/PictureFit.h"

#include <algorithm>
#include <atomic>

namespace platform::video {
namespace {

std::atomic<bool> gWholeNumbers{false};

} // namespace

void SetWholeNumberScaling(bool on)
{
    gWholeNumbers = on;
}

bool WholeNumberScaling()
{
    return gWholeNumbers;
}

Placement FitPicture(int surfaceWidth, int surfaceHeight, int pictureWidth, int pictureHeight,
                     bool wholeNumbers)
{
    Placement place;
    // A non-positive size gives an all-zero placement, which the mappers treat as "no fit" and
    // pass points through.
    if (surfaceWidth <= 0 || surfaceHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return place;
    // Compare the two ratios exactly: surfaceWidth / pictureWidth against surfaceHeight / pictureHeight.
    const bool widthLimits = int64_t{surfaceWidth} * pictureHeight <= int64_t{surfaceHeight} * pictureWidth;
    const int whole = std::min(surfaceWidth / pictureWidth, surfaceHeight / pictureHeight);
    // When the picture is larger than the surface, whole is 0, so even with whole numbers the
    // picture shrinks proportionally instead of vanishing.
    if (wholeNumbers && whole >= 1) {
        place.width = pictureWidth * whole;
        place.height = pictureHeight * whole;
    } else if (widthLimits) {
        place.width = surfaceWidth;
        place.height = static_cast<int>(int64_t{pictureHeight} * surfaceWidth / pictureWidth);
    } else {
        place.height = surfaceHeight;
        place.width = static_cast<int>(int64_t{pictureWidth} * surfaceHeight / pictureHeight);
    }
    // An odd leftover truncates, so the extra border pixel goes to the right or bottom.
    place.x = (surfaceWidth - place.width) / 2;
    place.y = (surfaceHeight - place.height) / 2;
    return place;
}

POINT SurfaceToPicture(const Placement& place, int pictureWidth, int pictureHeight, int x, int y)
{
    if (place.width <= 0 || place.height <= 0) return POINT{x, y};
    // The picture pixel under the middle of the surface pixel. Points on the borders are clamped to the edge
    // pixels (the rounding of negative values does not matter).
    const int64_t px = ((int64_t{x} - place.x) * 2 + 1) * pictureWidth / (2 * int64_t{place.width});
    const int64_t py = ((int64_t{y} - place.y) * 2 + 1) * pictureHeight / (2 * int64_t{place.height});
    return POINT{static_cast<LONG>(std::clamp<int64_t>(px, 0, pictureWidth - 1)),
                 static_cast<LONG>(std::clamp<int64_t>(py, 0, pictureHeight - 1))};
}

POINT PictureToSurface(const Placement& place, int pictureWidth, int pictureHeight, int x, int y)
{
    if (place.width <= 0 || place.height <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return POINT{x, y};
    return POINT{
        static_cast<LONG>(place.x + (int64_t{x} * 2 + 1) * place.width / (2 * int64_t{pictureWidth})),
        static_cast<LONG>(place.y + (int64_t{y} * 2 + 1) * place.height / (2 * int64_t{pictureHeight}))};
}

} // namespace platform::video
