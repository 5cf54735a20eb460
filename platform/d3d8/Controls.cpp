/*
 * Keeps the process-wide test controls and the live-device list as function-local statics made on
 * first use, and derives from them the display rate (falling back to the window system's rate,
 * then 60 Hz) and the number of drawing threads.
 */
#include "d3d8/Controls.h"

#include <algorithm>

#include "d3d8/RasterThreads.h"
#include "d3d8/WindowSystem.h"

namespace platform::d3d {

Controls& CurrentControls()
{
    static Controls controls;
    return controls;
}

void ResetControls() { CurrentControls() = Controls{}; }

UINT ReportedRate()
{
    return CurrentControls().rateUnknown ? 0 : DisplayRate();
}

UINT DisplayRate()
{
    const Controls& c = CurrentControls();
    if (c.refreshRate != 0) return c.refreshRate;
    // The function's address is checked before the call, so a build without it falls back to 60.
    if (&platform::DisplayRefreshRate != nullptr) {
        const int rate = platform::DisplayRefreshRate();
        if (rate > 0) return static_cast<UINT>(rate);
    }
    return 60;
}

std::vector<Device*>& LiveDevices()
{
    static std::vector<Device*> devices;
    return devices;
}

int RasterThreadCount()
{
    const int count = CurrentControls().rasterThreads;
    // A positive setting is capped at kMaxRasterThreads; zero or a negative value takes the
    // default.
    return count > 0 ? std::min(count, kMaxRasterThreads) : DefaultRasterThreads();
}

} // namespace platform::d3d
