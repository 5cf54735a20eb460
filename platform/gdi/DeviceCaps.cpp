// What a device context says about its device: every context here answers for the display.
#include "backend/VideoBackend.h"
#include "gdi/DeviceContext.h"

using namespace platform::gdi;

int WINAPI GetDeviceCaps(HDC dc, int index)
{
    if (!FindDC(dc)) return 0;
    const platform::video::DisplayMode mode = platform::video::Video().Display();
    // The physical size is given for 96 pixels per inch.
    constexpr int kDotsPerInch = 96;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZSIZE:
        return mode.width * 254 / (kDotsPerInch * 10);
    case VERTSIZE:
        return mode.height * 254 / (kDotsPerInch * 10);
    case HORZRES:
    case DESKTOPHORZRES:
        return mode.width;
    case VERTRES:
    case DESKTOPVERTRES:
        return mode.height;
    case BITSPIXEL:
        return mode.bitsPerPixel;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return mode.bitsPerPixel <= 8 ? (1 << mode.bitsPerPixel) : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT | RC_DI_BITMAP | RC_DIBTODEV;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kDotsPerInch;
    case SIZEPALETTE:
        return 0;
    case VREFRESH:
        return mode.refreshRate;
    default:
        return 0;
    }
}
