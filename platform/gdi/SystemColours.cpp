// The colours of the classic Windows scheme, which the default window handling paints with.
#include "gdi/SystemColours.h"

#include <memory>

#include "gdi/GdiObjects.h"
#include "win32_user.h"

namespace platform::gdi {
namespace {

constexpr int kColourCount = 31;

constexpr COLORREF kColours[kColourCount] = {
    RGB(200, 200, 200), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(0, 0, 0),       // 3D dark shadow
    RGB(223, 223, 223), // 3D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(180, 180, 180), // (unused)
    RGB(0, 0, 255),     // hot-tracked item
    RGB(16, 132, 208),  // gradient of the active caption
    RGB(181, 181, 181), // gradient of the inactive caption
    RGB(0, 0, 128),     // menu highlight
    RGB(192, 192, 192), // menu bar
};

} // namespace

bool SystemColourOfBrush(HBRUSH brush, COLORREF& colour)
{
    const auto value = reinterpret_cast<uintptr_t>(brush);
    if (value < 1 || value > kColourCount) return false;
    colour = kColours[value - 1];
    return true;
}

} // namespace platform::gdi

using namespace platform::gdi;

DWORD WINAPI GetSysColor(int index)
{
    return index >= 0 && index < kColourCount ? kColours[index] : 0;
}

HBRUSH WINAPI GetSysColorBrush(int index)
{
    static HBRUSH brushes[kColourCount] = {};
    if (index < 0 || index >= kColourCount) return nullptr;
    if (!brushes[index]) {
        auto brush = std::make_unique<Brush>();
        brush->stock = true;
        brush->colour = kColours[index];
        brushes[index] = AddObject(std::move(brush));
    }
    return brushes[index];
}
