// Direct3D's presentation into a window: the frame becomes the window's client area (stretched to it when
// the sizes differ, as a windowed Present does) and is shown at once; full screen shows the window scaled to
// the whole display, letter-boxed.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "backend/PictureFit.h"
#include "backend/Present.h"
#include "qv_display.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

namespace platform {

bool PresentToWindow(HWND handle, const PresentRequest& frame)
{
    using namespace user;
    Window* window = FindLocal(handle);
    if (!window || !frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
    NoteActivity();
    Window* top = TopLevelOf(window);
    if (!top) return false;
    EnsureSurface(*top);
    if (top->fullscreen != frame.fullscreen) {
        top->fullscreen = frame.fullscreen;
        if (top->native) Backend().SetFullscreen(*top->native, frame.fullscreen);
    }
    const POINT origin = WindowOriginInTopLevel(*window);
    const RECT client = ClientInWindow(*window);
    const int width = client.right - client.left, height = client.bottom - client.top;
    gdi::PixelBuffer& surface = *top->surface;
    const int left = origin.x + client.left, topY = origin.y + client.top;
    // The client's columns inside the surface, and the frame's column shown in each (when stretched).
    const int xFirst = std::max(0, -left), xEnd = std::min(width, surface.width - left);
    std::vector<int> columns;
    if (width != frame.width) {
        columns.resize(static_cast<size_t>(std::max(width, 0)));
        for (int x = 0; x < width; ++x)
            columns[static_cast<size_t>(x)] = static_cast<int>(static_cast<int64_t>(x) * frame.width / width);
    }
    for (int y = 0; y < height && xFirst < xEnd; ++y) {
        const int sy =
            height == frame.height ? y : static_cast<int>(static_cast<int64_t>(y) * frame.height / height);
        const int py = topY + y;
        if (py < 0 || py >= surface.height) continue;
        const auto* source = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(frame.pixels) + sy * frame.pitchBytes);
        uint32_t* out = surface.pixels.data() + static_cast<size_t>(py) * surface.width + left;
        if (columns.empty()) {
            for (int x = xFirst; x < xEnd; ++x) out[x] = source[x] & 0xFFFFFF;
        } else {
            for (int x = xFirst; x < xEnd; ++x) out[x] = source[columns[static_cast<size_t>(x)]] & 0xFFFFFF;
        }
    }
    surface.dirty = true;
    PresentWindow(*top);
    return true;
}

int DisplayRefreshRate()
{
    return user::Backend().Display().refreshRate;
}

} // namespace platform

void WINAPI QvSetWholeNumberScaling(BOOL on)
{
    platform::video::SetWholeNumberScaling(on != FALSE);
}
