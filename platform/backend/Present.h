#pragma once
// How Direct3D hands a finished frame to a window. The window system (platform/user with the active backend)
// implements this; the Direct3D device calls it from Present.
#include <cstdint>

#include "win32_base.h"

namespace platform {

struct PresentRequest {
    const uint32_t* pixels = nullptr; // 32-bit X8R8G8B8 rows, top-down
    int width = 0;
    int height = 0;
    int pitchBytes = 0;
    // Full screen: the frame is scaled to fit the whole display and letter-boxed (never a mode change).
    bool fullscreen = false;
};

// Shows the frame in the window's client area. Returns false when the window does not exist.
bool PresentToWindow(HWND window, const PresentRequest& frame);

// The display's refresh rate in Hz (60 when headless), for presentation pacing and the display modes.
int DisplayRefreshRate();

} // namespace platform
