#pragma once
// Process-wide settings of the Direct3D stand-in that the test-control API changes: the adapter's limits and
// display, failures to cause, and the list of live devices (for causing device loss).
#include <vector>

#include "d3d8types.h"

namespace platform::d3d {

class Device;

struct Controls {
    DWORD maxTextureSize = 2048;
    DWORD presentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    bool failDirect3DCreate = false;
    bool failCreateDevice = false;
    bool specialisedSpans = true;
    bool wideSpans = true;  // the AVX2 span runs, where the processor has them
    bool wideAvx512 = true; // their AVX-512 form, where the processor has it
    bool quads = true;      // pairs of triangles filled as one quadrilateral where they may be
    bool narrowWalks = true; // polygons' edges walked together in 32-bit lanes where they fit
    int rasterThreads = 0;  // threads that draw; 0: QV_RASTER_THREADS, else one per processor
    // The desktop as Direct3D reports it. The game's full screen is the desktop with the 800 x 600 frame scaled
    // into it, so the display mode is 800 x 600 of the desktop's 32-bit format.
    UINT displayWidth = 800;
    UINT displayHeight = 600;
    D3DFORMAT displayFormat = D3DFMT_X8R8G8B8;
    UINT refreshRate = 0; // 0: the real display's rate
    bool rateUnknown = false; // display modes tell no rate (0), as some displays do; pacing stays
};

Controls& CurrentControls();
void ResetControls();

// The display's refresh rate: the test setting, else the window system's, else 60 Hz.
UINT DisplayRate();
// The rate display modes report: the display's rate, or 0 for a display that tells none.
UINT ReportedRate();

std::vector<Device*>& LiveDevices();

// The number of threads that share the drawing: the test setting, else DefaultRasterThreads().
int RasterThreadCount();

} // namespace platform::d3d
