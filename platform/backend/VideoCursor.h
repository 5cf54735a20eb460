#pragma once
// The Direct3D device's hardware cursor as the window system shows it: a picture with a hot spot that
// replaces the window system's pointer while the device shows it (IDirect3DDevice8::SetCursorProperties and
// ShowCursor call these). The pointer stays where the mouse put it; the picture only changes its look.
#include <cstdint>

namespace platform {

// pixels: width x height 0xAARRGGBB, top row first (copied). Null pixels forget the picture.
void SetHardwareCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY);
// While shown (and a picture is set), the pointer has the device's picture whatever SetCursor chose.
void ShowHardwareCursor(bool show);

} // namespace platform
