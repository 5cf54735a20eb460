#pragma once
// Where a window's picture shows on a larger surface (a full-screen window on the desktop): centred and
// letter-boxed in black, its proportions kept; with whole-number scaling, at the largest whole multiple that
// fits (never smaller than the proportional fit when not even one whole multiple fits). Input on that surface
// maps back to the picture's pixels the same way.
#include "win32_base.h"

namespace platform::video {

struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
};

// Scaling of full-screen pictures for the whole process: proportional (the default) or whole multiples.
void SetWholeNumberScaling(bool on);
bool WholeNumberScaling();

Placement FitPicture(int surfaceWidth, int surfaceHeight, int pictureWidth, int pictureHeight,
                     bool wholeNumbers);

// The picture pixel under a surface pixel, clamped to the picture (the black borders map to its edges).
POINT SurfaceToPicture(const Placement& place, int pictureWidth, int pictureHeight, int x, int y);
// The surface pixel that shows the middle of a picture pixel.
POINT PictureToSurface(const Placement& place, int pictureWidth, int pictureHeight, int x, int y);

} // namespace platform::video
