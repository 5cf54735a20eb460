#pragma once
// Test control of the window system: run on the headless backend, inject mouse and keyboard input, run the
// message loop until nothing is left to do, read what a window shows, answer message boxes and file dialogs,
// and set the display's size and bit depth.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32_user.h"

namespace platform::testing {

// Chooses the headless backend (before any window exists) with this display.
void UseHeadlessDisplay(int width = 1024, int height = 768, int bitsPerPixel = 32, int refreshRate = 60);
// Changes the headless display's colour depth (for the start-up check of 16 bits).
void SetDisplayBitsPerPixel(int bitsPerPixel);

enum class Button { Left, Right, Middle };

// Input at screen coordinates, queued as a real desktop would queue it.
void MouseMove(int x, int y);
void MouseDown(int x, int y, Button button = Button::Left);
void MouseUp(int x, int y, Button button = Button::Left);
void Click(int x, int y, Button button = Button::Left);
// The same at a window's client coordinates.
POINT ClientToScreenPoint(HWND window, int x, int y);
void ClickWindow(HWND window, int x, int y, Button button = Button::Left);
// A key press (virtual-key code), with the text it types (UTF-32 character; 0 for none).
void KeyDown(int virtualKey, char32_t text = 0);
void KeyUp(int virtualKey);
void PressKey(int virtualKey, char32_t text = 0);
// Types text (UTF-8) key by key: each character comes with a key press of its own.
void TypeText(const std::string& utf8);

// The desktop gives the keyboard focus to a top-level window (which becomes the active one), or takes it from
// the window to another program's window, as when the player switches programs.
void GiveDesktopFocus(HWND topLevel);
void TakeDesktopFocus(HWND topLevel);
// The desktop asks the program to end (a termination signal or the end of the session).
void EndProgram();

// Runs the message loop (PeekMessage, TranslateMessage, DispatchMessage) until no message, input, paint or
// due timer is left, at most maxMessages messages. Returns the number handled. Sets *quit (when given) if
// WM_QUIT came, and then stops.
int RunUntilIdle(int maxMessages = 100000, bool* quit = nullptr);
// Advances the manual clock in steps (at most stepMs each), running the loop after each step, so that
// timers fire as they would in real time.
int RunFor(uint32_t milliseconds, uint32_t stepMs = 1);
// Called when GetMessageA (or a modal dialog) would wait; empty to wait for real.
void SetIdleHook(std::function<void()> hook);

// What a window shows: its client area (0x00RRGGBB, rows top first) as composed into its top-level window,
// with the top-level window's region applied (outside it is black, as on a desktop that cannot shape
// windows) and the caret drawn inverted where it shows.
std::vector<uint32_t> ReadWindowPixels(HWND window, int* width = nullptr, int* height = nullptr);
COLORREF WindowPixel(HWND window, int x, int y);
// Saves the same as a PNG picture, for looking at.
bool SaveWindowPng(HWND window, const std::string& path);
// Pixels (0x??RRGGBB, rows top first) as an RGB PNG picture.
bool SavePixelsPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
// How many times the backend was given a new picture of a top-level window, and whether it shows the window
// scaled over the whole display.
int PresentCount(HWND topLevel);
bool ShownFullscreen(HWND topLevel);
// The family of the face that serves a font ("Liberation Sans" for "Arial" ...), empty for no font.
std::string FontFamily(HFONT font);
// The pointer shape and visibility as the backend was last told.
bool PointerVisible();
// The top-level window the desktop keeps the pointer in (ClipCursor), null when it is free.
HWND PointerConfinedTo();
// Whether full screen shows whole multiples of the picture only (QvSetWholeNumberScaling).
bool WholeNumberScaling();
// "arrow", "ibeam" ... for the system shapes, "custom WxH at X,Y" for a picture of the program's own.
std::string PointerShape();

struct MessageBoxRecord {
    HWND owner = nullptr;
    std::string text;
    std::string caption;
    UINT type = 0;
};
// Message boxes shown since the last call, oldest first.
std::vector<MessageBoxRecord> TakeMessageBoxes();
// Answers message boxes (empty: the first button, IDOK for MB_OK).
void SetMessageBoxAnswer(std::function<int(const MessageBoxRecord&)> answer);

struct FileDialogRecord {
    bool save = false;
    std::string title;
    std::string folder;
    std::vector<std::string> patterns;
    std::string initialName;
    std::vector<std::string> files;
};
// Answers the open and save dialogs: a name, or nothing for Cancel. Empty: the dialog window runs and is
// driven by input like any window.
void SetFileDialogAnswer(std::function<std::optional<std::string>(const FileDialogRecord&)> answer);

// Destroys every window, empties the queue (posted messages, input, timers, quit) and resets focus, capture,
// the caret and the cursor: a clean start for the next test.
void ResetWindows();

} // namespace platform::testing
