#pragma once
// What Direct3D asks of the window system: presenting a frame, the display's refresh rate, a window's client
// size and the hardware cursor's picture. The window system (platform/user with its backends) provides them; they are declared weak here so that a
// build without it (a subset of the modules, or a machine with no windows at all) still links, and Direct3D then
// presents into memory only. Test the address before calling.
#include "backend/Present.h"
#include "backend/VideoCursor.h"
#include "win32_base.h"

namespace platform {
[[gnu::weak]] bool PresentToWindow(HWND window, const PresentRequest& frame);
[[gnu::weak]] int DisplayRefreshRate();
[[gnu::weak]] void SetHardwareCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY);
[[gnu::weak]] void ShowHardwareCursor(bool show);
} // namespace platform

// A windowed device with a back buffer of 0 x 0 takes its window's client size.
[[gnu::weak]] BOOL WINAPI GetClientRect(HWND window, LPRECT rect);
