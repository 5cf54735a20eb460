// Test control of the window system.
#include "testing_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "backend/PictureFit.h"
#include "backend/headless/VideoHeadless.h"
#include "gdi/FontFace.h"
#include "gdi/GdiObjects.h"
#include "image/Picture.h"
#include "kernel/Clock.h"
#include "user/Caret.h"
#include "user/Dialogs.h"
#include "user/Input.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"

namespace platform::testing {
namespace {

// Every injection and pointer query goes through this. Without an active headless backend it
// prints to stderr and aborts rather than returning null, so a test that forgot UseHeadlessDisplay
// stops at once.
video::HeadlessVideo& Headless()
{
    video::HeadlessVideo* headless = video::ActiveHeadless();
    if (!headless) {
        std::fputs("platform::testing: the headless backend is not in use (call UseHeadlessDisplay first)\n",
                   stderr);
        std::abort();
    }
    return *headless;
}

// The event uses screen coordinates. Any Button other than Left or Right maps to the middle
// button.
void Inject(video::InputEvent::Type type, int x, int y, Button button = Button::Left)
{
    video::InputEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button == Button::Left    ? video::MouseButton::Left
               : button == Button::Right ? video::MouseButton::Right
                                         : video::MouseButton::Middle;
    Headless().Inject(e);
}

// Maps a character to the virtual key a keyboard would send. Lower-case letters become the
// upper-case key codes ('q' 0x71 gives 0x51), capitals and digits stay as they are, and four
// punctuation marks get their OEM keys. Everything else gets 0xE5, and the character itself still
// arrives through the Text event.
int KeyOf(char32_t c)
{
    if (c >= 'a' && c <= 'z') return static_cast<int>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<int>(c);
    switch (c) {
    case ' ':
        return VK_SPACE;
    case '.':
        return VK_OEM_PERIOD;
    case ',':
        return VK_OEM_COMMA;
    case '-':
        return VK_OEM_MINUS;
    default:
        return 0xE5; // VK_PROCESSKEY: typed through an input method
    }
}

// Decodes one UTF-8 character at i and moves i past it. The lead byte's top bits give the number
// of continuation bytes: for "€" (E2 82 AC), 0xE2>>4 is 14, so two follow, giving 0xE2&0x0F = 2,
// then 0x82 and finally 0x20AC. A byte that cannot lead a character gives U+FFFD after consuming
// only itself. A sequence cut short stops at the end of the string.
char32_t NextCharacter(const std::string& text, size_t& i)
{
    const auto c = static_cast<unsigned char>(text[i++]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t value = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 0; k < extra && i < text.size(); ++k)
        value = (value << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    return value;
}

// An event of the desktop itself (focus, the end of the program), for a top-level window or for all.
void InjectDesktopEvent(video::InputEvent::Type type, HWND topLevel)
{
    video::InputEvent e;
    e.type = type;
    e.window = topLevel;
    Headless().Inject(e);
}

} // namespace

// A backend opened under another choice is closed first. Headless() then aborts if still no
// headless backend is active.
void UseHeadlessDisplay(int width, int height, int bitsPerPixel, int refreshRate)
{
    video::SetVideoChoice(video::VideoChoice::Headless);
    if (!video::ActiveHeadless()) video::CloseVideo();
    Headless().SetDisplay(video::DisplayMode{width, height, bitsPerPixel, refreshRate});
}

void SetDisplayBitsPerPixel(int bitsPerPixel)
{
    // The current mode is kept and only its depth is changed.
    video::DisplayMode mode = Headless().Display();
    mode.bitsPerPixel = bitsPerPixel;
    Headless().SetDisplay(mode);
}

void MouseMove(int x, int y)
{
    Inject(video::InputEvent::Type::MouseMove, x, y);
}
void MouseDown(int x, int y, Button button)
{
    Inject(video::InputEvent::Type::ButtonDown, x, y, button);
}
void MouseUp(int x, int y, Button button)
{
    Inject(video::InputEvent::Type::ButtonUp, x, y, button);
}

void Click(int x, int y, Button button)
{
    // The move comes first so that the press lands where the pointer is; the window sees move,
    // down and up in that order.
    MouseMove(x, y);
    MouseDown(x, y, button);
    MouseUp(x, y, button);
}

// Turns the window's client coordinates into the screen coordinates that injected mouse events
// use.
POINT ClientToScreenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ::ClientToScreen(window, &p);
    return p;
}

void ClickWindow(HWND window, int x, int y, Button button)
{
    const POINT p = ClientToScreenPoint(window, x, y);
    Click(p.x, p.y, button);
}

void KeyDown(int virtualKey, char32_t text)
{
    video::InputEvent e;
    e.type = video::InputEvent::Type::KeyDown;
    e.virtualKey = virtualKey;
    Headless().Inject(e);
    // The key and its character are separate events; a text of 0 sends only the key.
    if (text) {
        video::InputEvent t;
        t.type = video::InputEvent::Type::Text;
        t.character = text;
        Headless().Inject(t);
    }
}

void KeyUp(int virtualKey)
{
    video::InputEvent e;
    e.type = video::InputEvent::Type::KeyUp;
    e.virtualKey = virtualKey;
    Headless().Inject(e);
}

void GiveDesktopFocus(HWND topLevel)
{
    InjectDesktopEvent(video::InputEvent::Type::FocusIn, topLevel);
}

void EndProgram()
{
    InjectDesktopEvent(video::InputEvent::Type::Quit, nullptr);
}

void TakeDesktopFocus(HWND topLevel)
{
    InjectDesktopEvent(video::InputEvent::Type::FocusOut, topLevel);
}

void PressKey(int virtualKey, char32_t text)
{
    KeyDown(virtualKey, text);
    KeyUp(virtualKey);
}

void TypeText(const std::string& utf8)
{
    // One key press is sent for each decoded character, with that character as its text. For
    // example, "é" sends key 0xE5 with text U+00E9.
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = NextCharacter(utf8, i);
        PressKey(KeyOf(c), c);
    }
}

// Dispatches queued messages without waiting, at most maxMessages of them. WM_QUIT counts as
// handled but is not dispatched: it ends the loop and is reported through quit.
int RunUntilIdle(int maxMessages, bool* quit)
{
    if (quit) *quit = false;
    int handled = 0;
    MSG message;
    while (handled < maxMessages && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ++handled;
        if (message.message == WM_QUIT) {
            if (quit) *quit = true;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return handled;
}

int RunFor(uint32_t milliseconds, uint32_t stepMs)
{
    // A step of 0 is treated as 1. Messages already queued are handled before time moves. Then the
    // clock advances step by step, draining after each step: 25 ms at 10 ms steps advances 10, 10,
    // then 5.
    if (stepMs == 0) stepMs = 1;
    int handled = RunUntilIdle();
    for (uint32_t done = 0; done < milliseconds;) {
        const uint32_t step = std::min(stepMs, milliseconds - done);
        clock::Advance(uint64_t{step} * 1000);
        done += step;
        handled += RunUntilIdle();
    }
    return handled;
}

void SetIdleHook(std::function<void()> hook)
{
    user::SetIdleHook(std::move(hook));
}

// Copies the client area out of the top-level window's surface as 0xRRGGBB. Sizes are set to 0
// first, so an unknown window or one without a surface gives an empty vector and zero sizes.
std::vector<uint32_t> ReadWindowPixels(HWND handle, int* widthOut, int* heightOut)
{
    using namespace user;
    if (widthOut) *widthOut = 0;
    if (heightOut) *heightOut = 0;
    Window* window = FindLocal(handle);
    Window* top = TopLevelOf(window);
    if (!window || !top || !top->surface) return {};
    const POINT origin = WindowOriginInTopLevel(*window);
    const RECT client = ClientInWindow(*window);
    const int width = client.right - client.left, height = client.bottom - client.top;
    std::vector<uint32_t> pixels(
        static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)), 0);
    const gdi::PixelBuffer& surface = *top->surface;
    // The caret rectangle starts empty, so if CaretRectIn leaves it unchanged no pixel is
    // inverted.
    RECT caret{0, 0, 0, 0};
    CaretRectIn(*top, caret);
    const RECT topClient = ClientInWindow(*top);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int sx = origin.x + client.left + x, sy = origin.y + client.top + y;
            // Pixels outside the surface, or outside the window's region when it has one, stay 0.
            if (sx < 0 || sy < 0 || sx >= surface.width || sy >= surface.height) continue;
            if (top->hasRegion && !pixman_region32_contains_point(&top->region, sx, sy, nullptr)) continue;
            // The top byte is masked off, so only RGB is compared and returned.
            uint32_t pixel = surface.pixels[static_cast<size_t>(sy) * surface.width + sx] & 0xFFFFFF;
            // The caret rectangle is relative to the top-level window's client area, so surface
            // coordinates are shifted into that frame before the test.
            const int cx = sx - topClient.left, cy = sy - topClient.top;
            if (cx >= caret.left && cx < caret.right && cy >= caret.top && cy < caret.bottom)
                pixel ^= 0xFFFFFF;
            pixels[static_cast<size_t>(y) * width + x] = pixel;
        }
    if (widthOut) *widthOut = width;
    if (heightOut) *heightOut = height;
    return pixels;
}

COLORREF WindowPixel(HWND window, int x, int y)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadWindowPixels(window, &width, &height);
    // Out-of-range coordinates return CLR_INVALID, and so does a window that yielded no pixels,
    // because its width and height are 0.
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
    // Reorders 0xRRGGBB into COLORREF through RGB: 0x336699 gives red 0x33, green 0x66, blue 0x99.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

bool SaveWindowPng(HWND window, const std::string& path)
{
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = ReadWindowPixels(window, &width, &height);
    return SavePixelsPng(path, pixels, width, height);
}

bool SavePixelsPng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    // Non-positive sizes and buffers shorter than width×height are refused before encoding. The
    // row stride is width×4 bytes.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    std::vector<uint8_t> file;
    if (!image::EncodePng(pixels.data(), static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                          static_cast<size_t>(width) * 4, file))
        return false;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose is checked as well as fwrite, because buffered bytes are written out on close and
    // that can fail too.
    return std::fclose(out) == 0 && written;
}

int PresentCount(HWND handle)
{
    user::Window* window = user::FindLocal(handle);
    // The count is 0 for an unknown window and for one whose native window is not a headless
    // window.
    if (!window || !window->native) return 0;
    auto* native = dynamic_cast<video::HeadlessWindow*>(window->native.get());
    return native ? native->presents : 0;
}

std::string FontFamily(HFONT handle)
{
    gdi::Font* font = gdi::FindFont(handle);
    if (!font) return {};
    // The face is opened lazily and stored on the font, so later calls reuse it.
    if (!font->face) font->face = gdi::FontFace::Open(font->logFont);
    return font->face ? font->face->Metrics().family : std::string();
}

bool ShownFullscreen(HWND handle)
{
    user::Window* window = user::FindLocal(handle);
    auto* native = window ? dynamic_cast<video::HeadlessWindow*>(window->native.get()) : nullptr;
    return native && native->fullscreen;
}

std::string PointerShape()
{
    return Headless().CursorShape();
}

bool PointerVisible()
{
    return Headless().CursorVisible();
}

HWND PointerConfinedTo()
{
    return Headless().ConfinedTo();
}

bool WholeNumberScaling()
{
    return video::WholeNumberScaling();
}

std::vector<MessageBoxRecord> TakeMessageBoxes()
{
    std::vector<MessageBoxRecord> out;
    for (const user::MessageBoxRequest& r : user::TakeMessageBoxes())
        out.push_back(MessageBoxRecord{r.owner, r.text, r.caption, r.type});
    return out;
}

void SetMessageBoxAnswer(std::function<int(const MessageBoxRecord&)> answer)
{
    // A null answer removes the handler. Otherwise each request is converted into a
    // MessageBoxRecord and the test's answer is returned.
    if (!answer) {
        user::SetMessageBoxHandler(nullptr);
        return;
    }
    user::SetMessageBoxHandler([answer](const user::MessageBoxRequest& r) {
        return answer(MessageBoxRecord{r.owner, r.text, r.caption, r.type});
    });
}

void SetFileDialogAnswer(std::function<std::optional<std::string>(const FileDialogRecord&)> answer)
{
    // Works the same way as SetMessageBoxAnswer, for file dialogs.
    if (!answer) {
        user::SetFileDialogHandler(nullptr);
        return;
    }
    user::SetFileDialogHandler([answer](const user::FileDialogRequest& r) {
        return answer(FileDialogRecord{r.save, r.title, r.folder, r.patterns, r.initialName, r.files});
    });
}

void ResetWindows()
{
    using namespace user;
    // Destroys top-level windows one at a time and lists them again after each, since destroying
    // one can change the list. Windows already being destroyed are skipped, so the loop ends once
    // none remain to destroy.
    for (;;) {
        const std::vector<HWND> tops = TopLevelWindows();
        HWND victim = nullptr;
        // The last eligible window in the list is chosen.
        for (HWND h : tops)
            if (Window* w = FindLocal(h); w && !w->destroying) victim = h;
        if (!victim) break;
        DestroyWindow(victim);
    }
    ResetQueue();
    ResetInput();
    ResetCursor();
    DestroyCaret();
    Caret() = CaretState{};
    State() = UiState{};
    user::SetMessageBoxHandler(nullptr);
    user::SetFileDialogHandler(nullptr);
    // The result is thrown away; this only empties the record of message boxes.
    user::TakeMessageBoxes();
    SetIdleHook(nullptr);
    // Input events still pending in the headless backend are drained with a zero wait, so the next
    // test starts with no stale input.
    if (video::HeadlessVideo* headless = video::ActiveHeadless()) {
        video::InputEvent e;
        while (headless->WaitEvent(e, 0)) {
        }
    }
}

} // namespace platform::testing
