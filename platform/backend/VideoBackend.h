#pragma once
// The video and input side of a backend: the window system under user32. The window manager (platform/user)
// keeps every window, message and pixel itself; a backend only shows the top-level windows' client areas,
// reports input, and tells what the display is. Each backend fills this one interface, so nothing above it
// knows whether a desktop or memory receives the pictures.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "win32_base.h"

namespace platform::video {

struct DisplayMode {
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 32;
    int refreshRate = 60;
};

// Mouse buttons as the layer numbers them.
enum class MouseButton : uint8_t { Left, Right, Middle };

// One input event, in screen coordinates. A desktop backend names the top-level window that received it (the
// window under the pointer, or the one with the keyboard focus); the headless backend leaves it null and the
// window manager finds the window under the point itself.
struct InputEvent {
    enum class Type : uint8_t {
        MouseMove,
        ButtonDown,
        ButtonUp,
        Wheel,
        KeyDown, // virtualKey set; repeat for auto-repeat
        KeyUp,
        Text,    // one character of typed text (after the KeyDown that produced it)
        Close,   // the user asked to close the window (title-bar button)
        Moved,   // the desktop moved the window; x, y = new client origin
        Exposed, // the desktop lost the window's pixels; show them again
        FocusIn, // the window got the desktop's keyboard focus
        FocusOut,
        Quit, // the desktop session asks the program to end
    };
    Type type = Type::MouseMove;
    HWND window = nullptr;
    int x = 0;
    int y = 0;
    MouseButton button = MouseButton::Left;
    int wheelDelta = 0; // multiples of 120, positive away from the user
    int virtualKey = 0;
    bool repeat = false;
    char32_t character = 0;
};

// A backend's own record of a shown window.
class NativeWindow {
  public:
    virtual ~NativeWindow() = default;
};

struct FrameView {
    const uint32_t* pixels = nullptr; // 0x00RRGGBB (top byte ignored), top row first
    int width = 0;
    int height = 0;
    ptrdiff_t stride = 0; // in pixels
};

class VideoBackend {
  public:
    virtual ~VideoBackend() = default;
    // "sdl" or "headless".
    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;
    virtual DisplayMode Display() const = 0;

    // A top-level window whose client area covers clientOnScreen. Popup windows get no desktop decoration.
    virtual std::unique_ptr<NativeWindow> OpenWindow(HWND window, const std::string& title,
                                                     const RECT& clientOnScreen, bool popup,
                                                     bool topmost) = 0;
    virtual void SetVisible(NativeWindow& window, bool visible) = 0;
    virtual void SetBounds(NativeWindow& window, const RECT& clientOnScreen) = 0;
    virtual void SetTitle(NativeWindow& window, const std::string& title) = 0;
    // The window's visible shape as rectangles in client coordinates (count 0 with null: rectangular).
    virtual void SetShape(NativeWindow& window, const RECT* rects, size_t count) = 0;
    virtual void Raise(NativeWindow& window) = 0;
    // The desktop's frame around the window (title bar and borders) on or off, after a change of style.
    virtual void SetDecorated(NativeWindow& window, bool decorated) = 0;
    // Covers the whole display (fullscreen-desktop), or back to its bounds.
    virtual void SetFullscreen(NativeWindow& window, bool fullscreen) = 0;
    // Shows a new picture of the client area; with scaleToFit, the picture is scaled to the window's size
    // keeping its proportions, letter-boxed in black. The caret rectangle (client coordinates, empty when
    // none) is drawn inverted over it.
    virtual void Present(NativeWindow& window, const FrameView& frame, bool scaleToFit,
                         const RECT& caret) = 0;

    // A modal message box in the desktop's own style (text and caption in UTF-8, MB_ flags of user32).
    // Returns the button chosen (IDOK ...), or 0 when the backend cannot show one.
    virtual int ShowMessageBox(NativeWindow* owner, const std::string& text, const std::string& caption,
                               UINT type) = 0;

    // Next input event; waits at most timeoutMs (0: only what is already there). False when none came.
    virtual bool WaitEvent(InputEvent& event, int timeoutMs) = 0;
    // Ends a WaitEvent early. Safe from any thread.
    virtual void Wake() = 0;

    virtual void SetCursorVisible(bool visible) = 0;
    // A null cursor name hides the pointer; otherwise one of "arrow", "ibeam", "wait", "cross", "hand",
    // "sizeall", "no".
    virtual void SetCursorShape(const char* name) = 0;
    // A pointer picture of the program's own (0xAARRGGBB, top row first, hot spot inside it); it stays until
    // SetCursorShape picks a system shape again.
    virtual void SetCursorImage(const uint32_t* pixels, int width, int height, int hotX, int hotY) = 0;
    virtual void WarpCursor(int x, int y) = 0;
    // Keeps the pointer inside the window (null: free again). The desktop may refuse; nothing is reported.
    virtual void ConfineCursor(NativeWindow* window) = 0;
    // The pointer's screen position as the desktop knows it; false when the backend cannot tell.
    virtual bool QueryCursor(POINT& point) = 0;
};

// Which backend the window system uses. Automatic picks the desktop when a display opens and headless
// otherwise; tests choose Headless. Changing it only takes effect while no window exists.
enum class VideoChoice { Automatic, Headless };
void SetVideoChoice(VideoChoice choice);
VideoChoice GetVideoChoice();

// The active backend, opened on first use.
VideoBackend& Video();
// Closes the backend (no window may exist); the next Video() opens one again by the current choice.
void CloseVideo();

// The backends' own openers. The SDL opener returns null when no display can be opened.
std::unique_ptr<VideoBackend> OpenSdlVideo();
std::unique_ptr<VideoBackend> OpenHeadlessVideo();

} // namespace platform::video
