// The mouse cursor: the system cursors, the show count, the shape in use and the pointer's position; and
// icons, which are only remembered (nothing here draws them).
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "backend/VideoCursor.h"
#include "user/Input.h"
#include "user/WindowManager.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

// A system cursor's resource number and the shape name handed to the backend.
struct SystemCursor {
    WORD id;
    const char* shape;
};

// The cursor handles are the addresses of these entries.
const SystemCursor kCursors[] = {{32512, "arrow"},   {32513, "ibeam"}, {32514, "wait"}, {32515, "cross"},
                                 {32646, "sizeall"}, {32648, "no"},    {32649, "hand"}};

// Icon handles point at these entries; id is 0 for an icon loaded by name.
struct IconEntry {
    HINSTANCE module;
    uintptr_t id;
};

// Any handle that is not one of the kCursors entries, null included, gives nullptr, which
// ShowOnBackend treats as no shape and so hides the pointer.
const SystemCursor* CursorOf(HCURSOR cursor)
{
    for (const SystemCursor& c : kCursors)
        if (reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c)) == cursor) return &c;
    return nullptr;
}

// The program's own pointer picture; while shown and not empty it wins over the system shape and
// the show count.
struct HardwareCursor {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    bool shown = false;
};

// current is the handle last passed to SetCursor and known tells whether one was passed yet; the
// pointer counts as shown while showCount is zero or more.
struct CursorState {
    HardwareCursor hardware;
    int showCount = 0;
    HCURSOR current = nullptr;
    bool known = false;
    RECT clip{};
    bool clipped = false;
};

CursorState& Cursor()
{
    static CursorState state;
    return state;
}

void ShowOnBackend()
{
    CursorState& state = Cursor();
    const HardwareCursor& hardware = state.hardware;
    // The custom picture goes first; only without it do the show count and the system shape
    // decide.
    if (hardware.shown && !hardware.pixels.empty()) {
        Backend().SetCursorImage(hardware.pixels.data(), hardware.width, hardware.height, hardware.hotX,
                                 hardware.hotY);
        Backend().SetCursorVisible(true);
        return;
    }
    const SystemCursor* shape = CursorOf(state.current);
    const bool visible = state.showCount >= 0 && shape;
    Backend().SetCursorVisible(visible);
    if (visible) Backend().SetCursorShape(shape->shape);
}

} // namespace

void ResetCursor()
{
    Cursor() = CursorState{};
    // The backend is told only when open, so a reset before any window exists does not touch it.
    if (BackendOpen()) ShowOnBackend();
}

} // namespace platform::user

namespace platform {

void SetHardwareCursor(const uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    user::HardwareCursor& hardware = user::Cursor().hardware;
    // Null pixels or a size of zero or less clear the picture but keep the old size and hot spot;
    // with the pixels empty, ShowOnBackend falls back to the system shape.
    if (!pixels || width <= 0 || height <= 0) {
        hardware.pixels.clear();
    } else {
        // width * height is taken in size_t so that a large picture does not overflow int.
        hardware.pixels.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height));
        hardware.width = width;
        hardware.height = height;
        hardware.hotX = hotX;
        hardware.hotY = hotY;
    }
    user::ShowOnBackend();
}

void ShowHardwareCursor(bool show)
{
    user::Cursor().hardware.shown = show;
    user::ShowOnBackend();
}

} // namespace platform

using namespace platform;
using namespace platform::user;

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    // Only the system cursors exist; a program's own cursor resources are not turned into cursors.
    if (instance || !IS_INTRESOURCE(name)) return nullptr;
    // The low word of the integer resource is the number matched against kCursors, for example
    // 32513 for "ibeam".
    const auto id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (const SystemCursor& c : kCursors)
        if (c.id == id) return reinterpret_cast<HCURSOR>(const_cast<SystemCursor*>(&c));
    return nullptr;
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // Entries live as long as the process; DestroyIcon does nothing, so every handle given out
    // stays valid.
    static std::vector<std::unique_ptr<IconEntry>> icons;
    if (!instance) {
        if (!IS_INTRESOURCE(name)) return nullptr;
    } else if (!FindResourceA(instance, name, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */)) {
        return nullptr;
    }
    const uintptr_t id = IS_INTRESOURCE(name) ? reinterpret_cast<uintptr_t>(name) : 0;
    // The same module and numbered id give back the same handle; icons loaded by name (id 0) get a
    // new entry on every call.
    for (auto& icon : icons)
        if (icon->module == instance && icon->id == id && id) return reinterpret_cast<HICON>(icon.get());
    icons.push_back(std::make_unique<IconEntry>(IconEntry{instance, id}));
    return reinterpret_cast<HICON>(icons.back().get());
}

BOOL WINAPI DestroyIcon(HICON)
{
    return TRUE;
}
BOOL WINAPI DestroyCursor(HCURSOR)
{
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    CursorState& state = Cursor();
    const HCURSOR previous = state.current;
    // Setting the cursor already in use returns at once without telling the backend again.
    if (state.known && previous == cursor) return previous;
    state.current = cursor;
    state.known = true;
    ShowOnBackend();
    return previous;
}

HCURSOR WINAPI GetCursor()
{
    return Cursor().current;
}

int WINAPI ShowCursor(BOOL show)
{
    CursorState& state = Cursor();
    const bool wasVisible = state.showCount >= 0;
    state.showCount += show ? 1 : -1;
    if (!state.known) {
        // Until a window sets one, the pointer shows the arrow.
        state.current = LoadCursorA(nullptr, IDC_ARROW);
        state.known = true;
    }
    // The backend hears only when the count crosses from 0 to -1 or back; going from -1 to -2
    // changes nothing it shows.
    if (wasVisible != (state.showCount >= 0)) ShowOnBackend();
    return state.showCount;
}

BOOL WINAPI GetCursorPos(LPPOINT point)
{
    if (!point) return FALSE;
    *point = CursorPosition();
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    CursorState& state = Cursor();
    if (state.clipped) {
        // The position is kept inside the clip rectangle, whose right and bottom are exclusive:
        // clip {0,0,640,480} and SetCursorPos(700,-5) give (639,0).
        x = std::max<int>(state.clip.left, std::min<int>(x, state.clip.right - 1));
        y = std::max<int>(state.clip.top, std::min<int>(y, state.clip.bottom - 1));
    }
    Backend().WarpCursor(x, y);
    // Moving the pointer makes a mouse move, as on Windows.
    QueueMouseMove(POINT{x, y});
    return TRUE;
}

BOOL WINAPI ClipCursor(const RECT* rect)
{
    CursorState& state = Cursor();
    state.clipped = rect != nullptr;
    // ClipCursor(nullptr) frees the pointer; the old rectangle stays stored but is ignored while
    // clipped is false.
    if (rect) state.clip = *rect;
    // The desktop keeps the real pointer inside the top-level window under the rectangle's middle.
    video::NativeWindow* native = nullptr;
    if (rect) {
        // For example rect {100,50,740,530} has its middle at (420,290); with no window under that
        // point native stays null.
        const POINT middle{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2};
        if (Window* top = TopLevelOf(FindLocal(WindowFromPoint(middle)))) native = top->native.get();
    }
    if (BackendOpen()) Backend().ConfineCursor(native);
    return TRUE;
}
