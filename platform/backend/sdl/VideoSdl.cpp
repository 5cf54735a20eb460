// The desktop window system on SDL2: each top-level window is a real SDL window showing the client area that
// the window manager composed; a window region shapes it where SDL can (shaped windows on X11); mouse,
// keyboard and text input come back as input events in screen coordinates.
#include <SDL.h>
#include <SDL_shape.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "backend/PictureFit.h"
#include "backend/VideoBackend.h"

namespace platform::video {
namespace {

// A top-level window's state as the window system last set it, kept even while there is no SDL
// window (creation failed or it is being made again), so Make can rebuild the SDL window from it
// and SetVisible, SetBounds and SetFullscreen can restore it.
class SdlWindow final : public NativeWindow {
  public:
    // Only the SDL window is owned here; owner is a handle passed in and is not released.
    ~SdlWindow() override
    {
        if (window) SDL_DestroyWindow(window);
    }
    SDL_Window* window = nullptr;
    // The handle every input event of this window carries; OwnerOf finds it by SDL window id.
    HWND owner = nullptr;
    std::string title;
    // The client area in desktop coordinates; SetBounds and Moved events update it, and it is kept
    // while full screen so leaving full screen can restore it.
    RECT bounds{};
    bool visible = false;
    // Made borderless; SetDecorated sets it to the opposite of decorated.
    bool popup = false;
    bool topmost = false;
    bool fullscreen = false;
    bool shaped = false;       // made with SDL_CreateShapedWindow
    bool shapeApplied = false; // SDL has been given a shape (it shows a shaped window only then)
    // Rectangles of the visible region in client coordinates, drawn opaque into ApplyShape's mask;
    // kept so a resize can draw the mask again at the new size.
    std::vector<RECT> shape;
    // Where the last picture was scaled to on a full-screen window (empty when shown unscaled), and its size.
    Placement shown;
    // Size of the frame that was scaled, which the picture and surface mappings need together with
    // shown.
    int pictureWidth = 0, pictureHeight = 0;
};

// Windows virtual-key codes of SDL's key codes (layout-dependent on both sides).
int VirtualKeyOf(SDL_Keycode key)
{
    // Letters map to the upper-case ASCII codes Windows uses, so SDLK_q becomes 'Q' (0x51)
    // whatever the Shift state.
    if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<int>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<int>(key - SDLK_0);
    // F1 to F12 run in order on both sides from 0x70; keypad digits 1 to 9 start at 0x61, and
    // keypad 0 is matched in the switch below.
    if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + static_cast<int>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + static_cast<int>(key - SDLK_KP_1);
    // Left and right modifier keys each collapse to the one generic Windows code.
    switch (key) {
    case SDLK_BACKSPACE:
        return 0x08;
    case SDLK_TAB:
        return 0x09;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 0x0D;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return 0x11;
    case SDLK_LALT:
    case SDLK_RALT:
        return 0x12;
    case SDLK_PAUSE:
        return 0x13;
    case SDLK_CAPSLOCK:
        return 0x14;
    case SDLK_ESCAPE:
        return 0x1B;
    case SDLK_SPACE:
        return 0x20;
    case SDLK_PAGEUP:
        return 0x21;
    case SDLK_PAGEDOWN:
        return 0x22;
    case SDLK_END:
        return 0x23;
    case SDLK_HOME:
        return 0x24;
    case SDLK_LEFT:
        return 0x25;
    case SDLK_UP:
        return 0x26;
    case SDLK_RIGHT:
        return 0x27;
    case SDLK_DOWN:
        return 0x28;
    case SDLK_PRINTSCREEN:
        return 0x2C;
    case SDLK_INSERT:
        return 0x2D;
    case SDLK_DELETE:
        return 0x2E;
    case SDLK_LGUI:
        return 0x5B;
    case SDLK_RGUI:
        return 0x5C;
    case SDLK_APPLICATION:
        return 0x5D;
    case SDLK_KP_0:
        return 0x60;
    case SDLK_KP_MULTIPLY:
        return 0x6A;
    case SDLK_KP_PLUS:
        return 0x6B;
    case SDLK_KP_MINUS:
        return 0x6D;
    case SDLK_KP_PERIOD:
        return 0x6E;
    case SDLK_KP_DIVIDE:
        return 0x6F;
    case SDLK_NUMLOCKCLEAR:
        return 0x90;
    case SDLK_SCROLLLOCK:
        return 0x91;
    case SDLK_SEMICOLON:
        return 0xBA;
    case SDLK_EQUALS:
        return 0xBB;
    case SDLK_COMMA:
        return 0xBC;
    case SDLK_MINUS:
        return 0xBD;
    case SDLK_PERIOD:
        return 0xBE;
    case SDLK_SLASH:
        return 0xBF;
    case SDLK_BACKQUOTE:
        return 0xC0;
    case SDLK_LEFTBRACKET:
        return 0xDB;
    case SDLK_BACKSLASH:
        return 0xDC;
    case SDLK_RIGHTBRACKET:
        return 0xDD;
    case SDLK_QUOTE:
        return 0xDE;
    // Any other key answers 0, which Translate takes as a key not to report.
    default:
        return 0;
    }
}

// Decodes the first UTF-8 character of text and advances past it; 0 at the end or on a broken sequence.
char32_t NextCharacter(const char*& text)
{
    // Read as unsigned so lead bytes from 0x80 up compare by value.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (!*p) return 0;
    // The lead byte's top bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3,
    // 11110xxx is 4; a stray continuation byte or anything from 0xF8 up gives 0.
    int length = *p < 0x80 ? 1 : (*p >> 5) == 6 ? 2 : (*p >> 4) == 14 ? 3 : (*p >> 3) == 30 ? 4 : 0;
    // An invalid lead byte is skipped alone and reported as U+FFFD, so decoding goes on at the
    // next byte.
    if (length == 0) {
        ++text;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte: 0x7F >> 2 is 0x1F, >> 3 is 0x0F, >> 4 is 0x07. For
    // 0xC3 0xA9, 0xC3 & 0x1F is 3, then (3 << 6) | 0x29 gives 0xE9.
    char32_t c = length == 1 ? *p : *p & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // A byte that is not 10xxxxxx ends the sequence early and text stops on that byte, so it
        // is read again as a new lead; the terminating zero fails this test too, so a cut-off
        // sequence never reads past the string.
        if ((p[i] & 0xC0) != 0x80) {
            text += i;
            return 0xFFFD;
        }
        c = (c << 6) | (p[i] & 0x3F);
    }
    text += length;
    return c;
}

// Window system on SDL: callers own the SdlWindow objects, while mWindows maps SDL window ids to
// them so events, cursor mapping and grabs can find them; WaitEvent pulls SDL events and Translate
// turns them into input events.
class SdlVideo final : public VideoBackend {
  public:
    // Reserves one user event type, which Wake pushes to end a wait in WaitEvent.
    SdlVideo() { mWakeEvent = SDL_RegisterEvents(1); }
    ~SdlVideo() override
    {
        // Frees every cached system cursor and the last custom one before the video subsystem that
        // made them shuts down.
        for (auto& [name, cursor] : mCursors)
            SDL_FreeCursor(cursor);
        if (mCustomCursor) SDL_FreeCursor(mCustomCursor);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* Name() const override { return "sdl"; }
    bool IsHeadless() const override { return false; }

    DisplayMode Display() const override
    {
        DisplayMode mode;
        SDL_DisplayMode current;
        // Only display 0 is asked; if the query fails, the default DisplayMode is returned
        // unchanged.
        if (SDL_GetCurrentDisplayMode(0, &current) == 0) {
            mode.width = current.w;
            mode.height = current.h;
            const int bits = static_cast<int>(SDL_BITSPERPIXEL(current.format));
            // A 24-bit colour display keeps its pixels in 32 bits, which is what Windows reports.
            mode.bitsPerPixel = bits >= 24 ? 32 : bits;
            // SDL reports 0 for a refresh rate it does not know; that is answered as 60.
            mode.refreshRate = current.refresh_rate > 0 ? current.refresh_rate : 60;
        }
        return mode;
    }

    std::unique_ptr<NativeWindow> OpenWindow(HWND window, const std::string& title,
                                             const RECT& clientOnScreen, bool popup, bool topmost) override
    {
        // The window is made hidden and appears only after SetVisible(true).
        auto native = std::make_unique<SdlWindow>();
        native->owner = window;
        native->title = title;
        native->bounds = clientOnScreen;
        native->popup = popup;
        native->topmost = topmost;
        Make(*native, false);
        return native;
    }

    void SetVisible(NativeWindow& window, bool visible) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        native.visible = visible;
        // The flag is kept even without an SDL window, so Make shows the window once it exists.
        if (!native.window) return;
        // A shaped window stays hidden until SDL has its shape.
        if (visible && (!native.shaped || native.shapeApplied)) {
            SDL_ShowWindow(native.window);
            SDL_SetWindowPosition(native.window, native.bounds.left, native.bounds.top);
        } else if (!visible) {
            SDL_HideWindow(native.window);
        }
    }

    void SetBounds(NativeWindow& window, const RECT& clientOnScreen) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        // Only a change of size, not of position alone, resizes the window and redraws the shape
        // mask.
        const bool resized =
            Width(native.bounds) != Width(clientOnScreen) || Height(native.bounds) != Height(clientOnScreen);
        native.bounds = clientOnScreen;
        // While full screen, new bounds are only stored; SetFullscreen(false) applies them.
        if (!native.window || native.fullscreen) return;
        if (resized)
            SDL_SetWindowSize(native.window, std::max(1, Width(clientOnScreen)),
                              std::max(1, Height(clientOnScreen)));
        SDL_SetWindowPosition(native.window, clientOnScreen.left, clientOnScreen.top);
        // The mask is built at the bounds' size, so it has to be rebuilt whenever that size
        // changes.
        if (resized && native.shaped) ApplyShape(native);
    }

    void SetTitle(NativeWindow& window, const std::string& title) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        native.title = title;
        if (native.window) SDL_SetWindowTitle(native.window, Utf8(title).c_str());
    }

    void SetShape(NativeWindow& window, const RECT* rects, size_t count) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        // The rectangles are copied so a later resize can rebuild the mask; an empty list on a
        // window not yet shaped is stored and changes nothing else.
        native.shape.assign(rects, rects + count);
        if (!native.shaped && count > 0) {
            // SDL shapes only windows made as shaped windows: make this one again that way.
            Make(native, true);
            if (!native.shaped) return; // the desktop cannot shape windows: the outside stays black
        }
        if (native.shaped) ApplyShape(native);
    }

    void Raise(NativeWindow& window) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        // A hidden window is not raised, so raising never makes it show.
        if (native.window && native.visible) SDL_RaiseWindow(native.window);
    }

    void SetDecorated(NativeWindow& window, bool decorated) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        // Stored so Make and leaving full screen use it; shaped windows are borderless in any case
        // and are left as they are here.
        native.popup = !decorated;
        if (native.window && !native.fullscreen && !native.shaped)
            SDL_SetWindowBordered(native.window, decorated ? SDL_TRUE : SDL_FALSE);
    }

    void SetFullscreen(NativeWindow& window, bool fullscreen) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        native.fullscreen = fullscreen;
        if (!native.window) return;
        if (fullscreen) {
            // Cover the display ourselves first: without a window manager (or with one that ignores the
            // request) the fullscreen-desktop request alone leaves the window at its old size.
            SDL_Rect display{};
            // SDL_GetWindowDisplayIndex answers a negative number on failure; display 0 is used
            // then.
            if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(native.window)), &display) == 0) {
                SDL_SetWindowBordered(native.window, SDL_FALSE);
                SDL_SetWindowPosition(native.window, display.x, display.y);
                SDL_SetWindowSize(native.window, display.w, display.h);
            }
            SDL_SetWindowFullscreen(native.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            return;
        }
        // Leaving full screen puts back borders, size and position from the stored popup flag and
        // bounds, which SetBounds kept updating in the meantime.
        SDL_SetWindowFullscreen(native.window, 0);
        if (!native.shaped) SDL_SetWindowBordered(native.window, native.popup ? SDL_FALSE : SDL_TRUE);
        SDL_SetWindowSize(native.window, std::max(1, Width(native.bounds)), std::max(1, Height(native.bounds)));
        SDL_SetWindowPosition(native.window, native.bounds.left, native.bounds.top);
    }

    void Present(NativeWindow& window, const FrameView& frame, bool scaleToFit, const RECT& caret) override
    {
        auto& native = static_cast<SdlWindow&>(window);
        // Hidden windows and empty frames draw nothing and leave shown as it was.
        if (!native.window || !native.visible || frame.width <= 0 || frame.height <= 0) return;
        SDL_Surface* target = SDL_GetWindowSurface(native.window);
        if (!target) return;
        // Wraps the frame's pixels without copying them; stride counts pixels, so bytes per row
        // are stride * 4. The wrapper is freed below once blitted.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(frame.pixels), frame.width, frame.height, 32,
            static_cast<int>(frame.stride * 4), SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        SDL_Rect place{0, 0, frame.width, frame.height};
        // Reset on every presented frame, so only a window whose last frame was scaled counts for
        // ScaledWindow and the cursor mappings.
        native.shown = Placement{};
        // A frame of exactly the surface's size is copied unscaled even when scaleToFit is asked.
        if (scaleToFit && (target->w != frame.width || target->h != frame.height)) {
            // Keep the picture's proportions and letter-box it in black.
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
            native.shown = FitPicture(target->w, target->h, frame.width, frame.height, WholeNumberScaling());
            native.pictureWidth = frame.width;
            native.pictureHeight = frame.height;
            place = SDL_Rect{native.shown.x, native.shown.y, native.shown.width, native.shown.height};
            SDL_BlitScaled(source, nullptr, target, &place);
        } else {
            SDL_BlitSurface(source, nullptr, target, &place);
        }
        SDL_FreeSurface(source);
        // The caret is inverted in the window surface's pixels after the picture is drawn and
        // clipped to the surface; XOR with 0x00FFFFFF flips the colour bits and leaves the top
        // byte. A zero width draws nothing, and only 32-bit surfaces are touched.
        if (caret.right > caret.left && target->format->BytesPerPixel == 4 && SDL_LockSurface(target) == 0) {
            for (int y = std::max<int>(0, caret.top); y < std::min<int>(caret.bottom, target->h); ++y) {
                auto* row =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch);
                for (int x = std::max<int>(0, caret.left); x < std::min<int>(caret.right, target->w); ++x)
                    row[x] ^= 0x00FFFFFF;
            }
            SDL_UnlockSurface(target);
        }
        SDL_UpdateWindowSurface(native.window);
    }

    int ShowMessageBox(NativeWindow* owner, const std::string& text, const std::string& caption,
                       UINT type) override
    {
        // Buttons and their answers for each MB_ type, as Windows lays them out (left to right).
        static const struct {
            int count;
            int ids[3];
            const char* labels[3];
        } kLayouts[] = {
            {1, {1}, {"OK"}},
            {2, {1, 2}, {"OK", "Cancel"}},
            {3, {3, 4, 5}, {"Abort", "Retry", "Ignore"}},
            {3, {6, 7, 2}, {"Yes", "No", "Cancel"}},
            {2, {6, 7}, {"Yes", "No"}},
            {2, {4, 2}, {"Retry", "Cancel"}},
        };
        // The low four bits pick the button set: 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore, 3
        // Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel; any higher value falls back to OK.
        const unsigned layoutIndex = type & 0xF;
        const auto& layout = kLayouts[layoutIndex < 6 ? layoutIndex : 0];
        SDL_MessageBoxButtonData buttons[3] = {};
        // Bit 0x100 makes the second button the Return default; with a single button the first one
        // stays default.
        const int defaultButton = (type & 0x100) && layout.count > 1 ? 1 : 0;
        for (int i = 0; i < layout.count; ++i) {
            buttons[i].buttonid = layout.ids[i];
            buttons[i].text = layout.labels[i];
            if (i == defaultButton) buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            // Escape answers with the button whose answer is 2 (Cancel), or with the lone button.
            if (layout.ids[i] == 2 || (layout.count == 1))
                buttons[i].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        // The icon bits 0x10 and 0x30 choose the error and warning styles; every other value shows
        // as information. For example 0x114 is Yes/No in an error box with No as the Return
        // default.
        switch (type & 0xF0) {
        case 0x10:
            flags = SDL_MESSAGEBOX_ERROR;
            break;
        case 0x30:
            flags = SDL_MESSAGEBOX_WARNING;
            break;
        default:
            break;
        }
        SDL_MessageBoxData data{};
        data.flags = flags;
        data.window = owner ? static_cast<SdlWindow*>(owner)->window : nullptr;
        data.title = caption.c_str();
        data.message = text.c_str();
        data.numbuttons = layout.count;
        data.buttons = buttons;
        int chosen = 0;
        // If SDL cannot show the box, 0 is returned, which none of the buttons answers.
        if (SDL_ShowMessageBox(&data, &chosen) != 0) return 0;
        // Closing the box without a button answers as Escape would.
        if (chosen < 0) chosen = layout.count == 1 ? layout.ids[0] : 2;
        return chosen;
    }

    bool WaitEvent(InputEvent& event, int timeoutMs) override
    {
        // Characters queued from an earlier text event come out before any new SDL event, one per
        // call.
        if (!mPendingText.empty()) {
            event = mPendingText.front();
            mPendingText.pop_front();
            return true;
        }
        SDL_Event e;
        for (;;) {
            // A timeout of zero or less polls once without waiting.
            const int got = timeoutMs > 0 ? SDL_WaitEventTimeout(&e, timeoutMs) : SDL_PollEvent(&e);
            if (!got) return false;
            // The wake event ends the wait as a timeout does, with false and no event filled in.
            if (e.type == mWakeEvent) return false;
            if (Translate(e, event)) return true;
            timeoutMs = 0; // something came that means nothing here: only take what else is queued
        }
    }

    void Wake() override
    {
        SDL_Event e{};
        e.type = mWakeEvent;
        // The pushed event ends a WaitEvent blocked in SDL_WaitEventTimeout.
        SDL_PushEvent(&e);
    }

    void SetCursorVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

    void SetCursorShape(const char* name) override
    {
        // A null name hides the cursor; it stays hidden until SetCursorVisible(true), since
        // setting a named shape does not show it again.
        if (!name) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        // One SDL cursor per name, made on first use and kept until the backend goes; a failed
        // creation leaves null in the map, so the next call tries again.
        SDL_Cursor*& cursor = mCursors[name];
        if (!cursor) {
            // Names not listed below get the arrow.
            SDL_SystemCursor id = SDL_SYSTEM_CURSOR_ARROW;
            if (!std::strcmp(name, "ibeam"))
                id = SDL_SYSTEM_CURSOR_IBEAM;
            else if (!std::strcmp(name, "wait"))
                id = SDL_SYSTEM_CURSOR_WAIT;
            else if (!std::strcmp(name, "cross"))
                id = SDL_SYSTEM_CURSOR_CROSSHAIR;
            else if (!std::strcmp(name, "hand"))
                id = SDL_SYSTEM_CURSOR_HAND;
            else if (!std::strcmp(name, "sizeall"))
                id = SDL_SYSTEM_CURSOR_SIZEALL;
            else if (!std::strcmp(name, "no"))
                id = SDL_SYSTEM_CURSOR_NO;
            cursor = SDL_CreateSystemCursor(id);
        }
        if (cursor) SDL_SetCursor(cursor);
    }

    void SetCursorImage(const uint32_t* pixels, int width, int height, int hotX, int hotY) override
    {
        // The pixels are ARGB rows packed at width * 4 bytes; the surface only wraps them and is
        // freed once the cursor is made.
        SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!picture) return;
        SDL_Cursor* cursor = SDL_CreateColorCursor(picture, hotX, hotY);
        SDL_FreeSurface(picture);
        if (!cursor) return;
        // The new cursor is set before the previous custom one is freed, so SDL never has a freed
        // cursor as current; any failure above leaves the current cursor as it was.
        SDL_SetCursor(cursor);
        if (mCustomCursor) SDL_FreeCursor(mCustomCursor);
        mCustomCursor = cursor;
    }

    void WarpCursor(int x, int y) override
    {
        // On a scaled full-screen window the point is a pixel of its picture.
        if (SdlWindow* scaled = ScaledWindow()) {
            // The point is made relative to the client area, then mapped from picture pixels to
            // the surface pixel where that picture pixel is shown.
            const POINT at = PictureToSurface(scaled->shown, scaled->pictureWidth, scaled->pictureHeight,
                                              x - scaled->bounds.left, y - scaled->bounds.top);
            SDL_WarpMouseInWindow(scaled->window, at.x, at.y);
            return;
        }
        // Otherwise desktop coordinates go straight to SDL.
        SDL_WarpMouseGlobal(x, y);
    }

    bool QueryCursor(POINT& point) override
    {
        int x = 0, y = 0;
        // Answers true in every case.
        SDL_GetGlobalMouseState(&x, &y);
        point = POINT{x, y};
        if (SdlWindow* scaled = ScaledWindow()) {
            int left = 0, top = 0;
            // Uses the position SDL reports for the window, not bounds, to find the surface point;
            // PicturePoint then adds bounds back.
            SDL_GetWindowPosition(scaled->window, &left, &top);
            point = PicturePoint(*scaled, x - left, y - top);
        }
        return true;
    }

    void ConfineCursor(NativeWindow* window) override
    {
        // Grabs on all other windows are released first, so a null window releases every grab.
        for (auto& [id, each] : mWindows)
            if (each->window && each != window) SDL_SetWindowGrab(each->window, SDL_FALSE);
        auto* native = static_cast<SdlWindow*>(window);
        if (native && native->window) SDL_SetWindowGrab(native->window, SDL_TRUE);
    }

  private:
    static int Width(const RECT& r) { return r.right - r.left; }
    static int Height(const RECT& r) { return r.bottom - r.top; }

    // Window titles are Windows-1252 bytes; SDL wants UTF-8. The 0x80-0x9F block is shown as it is in
    // Latin-1, which is close enough for a title bar.
    static std::string Utf8(const std::string& text)
    {
        std::string out;
        // Each byte from 0x80 up is written as the two-byte UTF-8 form of the same code point:
        // 0xE9 becomes 0xC3 0xA9, and 0x80 becomes 0xC2 0x80.
        for (unsigned char c : text) {
            if (c < 0x80) {
                out += static_cast<char>(c);
            } else {
                out += static_cast<char>(0xC0 | (c >> 6));
                out += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return out;
    }

    void Make(SdlWindow& native, bool shaped)
    {
        // The old window's id leaves the map before it is destroyed, so events still queued for it
        // no longer reach this SdlWindow.
        if (native.window) {
            mWindows.erase(SDL_GetWindowID(native.window));
            SDL_DestroyWindow(native.window);
            native.window = nullptr;
        }
        // Always made hidden; the end of this method, SetVisible or ApplyShape decides when it
        // shows.
        Uint32 flags = SDL_WINDOW_HIDDEN;
        if (native.popup) flags |= SDL_WINDOW_BORDERLESS;
        if (native.topmost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // Empty or inverted bounds are made 1 by 1.
        const int w = std::max(1, Width(native.bounds)), h = std::max(1, Height(native.bounds));
        const std::string title = Utf8(native.title);
        if (shaped) {
            // Shaped windows are always borderless; SDL_CreateShapedWindow takes unsigned
            // coordinates, hence the casts.
            native.window =
                SDL_CreateShapedWindow(title.c_str(), static_cast<unsigned>(native.bounds.left),
                                       static_cast<unsigned>(native.bounds.top), static_cast<unsigned>(w),
                                       static_cast<unsigned>(h), flags | SDL_WINDOW_BORDERLESS);
            // If the desktop cannot make a shaped window, shaped ends false and an ordinary window
            // is made below instead.
            native.shaped = native.window != nullptr;
            native.shapeApplied = false;
        }
        if (!native.window)
            native.window =
                SDL_CreateWindow(title.c_str(), native.bounds.left, native.bounds.top, w, h, flags);
        if (!native.window) return;
        // Only a window that was made goes in the map; when both creations fail native.window
        // stays null and the other methods skip it.
        mWindows[SDL_GetWindowID(native.window)] = &native;
        // A window made again while full screen goes back to full screen.
        if (native.fullscreen) SDL_SetWindowFullscreen(native.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        // A shaped window waits for ApplyShape before it is shown.
        if (native.visible && !native.shaped) SDL_ShowWindow(native.window);
    }

    void ApplyShape(SdlWindow& native)
    {
        // The mask has the client area's size, matching the client coordinates of the shape
        // rectangles.
        const int w = std::max(1, Width(native.bounds)), h = std::max(1, Height(native.bounds));
        SDL_Surface* mask = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
        if (!mask) return;
        // Everything starts transparent and each rectangle is filled opaque white; with a cutoff
        // of 128, alphas of 0 and 255 split cleanly into outside and inside.
        SDL_FillRect(mask, nullptr, SDL_MapRGBA(mask->format, 0, 0, 0, 0));
        const Uint32 opaque = SDL_MapRGBA(mask->format, 255, 255, 255, 255);
        for (const RECT& r : native.shape) {
            SDL_Rect part{static_cast<int>(r.left), static_cast<int>(r.top),
                          static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top)};
            SDL_FillRect(mask, &part, opaque);
        }
        SDL_WindowShapeMode mode;
        mode.mode = ShapeModeBinarizeAlpha;
        mode.parameters.binarizationCutoff = 128;
        const bool first = !native.shapeApplied;
        // A refused shape leaves shapeApplied false, so SetVisible keeps the window hidden.
        if (SDL_SetWindowShape(native.window, mask, &mode) == 0) native.shapeApplied = true;
        SDL_FreeSurface(mask);
        // SDL shows a shaped window when it first gets its shape, at the place it was made for.
        if (first && native.shapeApplied) {
            SDL_SetWindowPosition(native.window, native.bounds.left, native.bounds.top);
            if (!native.visible) SDL_HideWindow(native.window);
        }
    }

    HWND OwnerOf(Uint32 windowId) const
    {
        // Null for an id not in the map, which makes Translate drop window events of that id.
        auto it = mWindows.find(windowId);
        return it == mWindows.end() ? nullptr : it->second->owner;
    }

    POINT Origin(Uint32 windowId) const
    {
        auto it = mWindows.find(windowId);
        // An unknown id gives 0,0, so its coordinates pass through unchanged.
        if (it == mWindows.end() || !it->second->window) return POINT{0, 0};
        int x = 0, y = 0;
        SDL_GetWindowPosition(it->second->window, &x, &y);
        return POINT{x, y};
    }

    // A full-screen window showing its picture scaled, if there is one.
    SdlWindow* ScaledWindow() const
    {
        // When several qualify, the one with the lowest SDL window id wins, as the map is ordered
        // by id.
        for (const auto& [id, each] : mWindows)
            if (each->window && each->fullscreen && each->visible && each->shown.width > 0) return each;
        return nullptr;
    }

    // The desktop point of the window system for a point of the window's surface: on a scaled full-screen
    // window, the picture pixel under it.
    POINT PicturePoint(const SdlWindow& window, int x, int y) const
    {
        // The picture pixel is offset by the client area's top-left, giving a point in the desktop
        // coordinates of the window system.
        const POINT p = SurfaceToPicture(window.shown, window.pictureWidth, window.pictureHeight, x, y);
        return POINT{window.bounds.left + p.x, window.bounds.top + p.y};
    }

    POINT ScreenPoint(Uint32 windowId, int x, int y) const
    {
        auto it = mWindows.find(windowId);
        // Mouse events of a full-screen window whose last frame was scaled map through its
        // picture.
        if (it != mWindows.end() && it->second->fullscreen && it->second->shown.width > 0)
            return PicturePoint(*it->second, x, y);
        const POINT o = Origin(windowId);
        return POINT{o.x + x, o.y + y};
    }

    bool Translate(const SDL_Event& e, InputEvent& out)
    {
        // Starts from a blank event so fields a type does not set are zero.
        out = InputEvent{};
        switch (e.type) {
        case SDL_MOUSEMOTION: {
            // SDL gives window-relative positions; they become desktop points, or picture points
            // on a scaled full-screen window.
            const POINT at = ScreenPoint(e.motion.windowID, e.motion.x, e.motion.y);
            out.type = InputEvent::Type::MouseMove;
            out.window = OwnerOf(e.motion.windowID);
            out.x = at.x;
            out.y = at.y;
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Any other button, such as a side button, is dropped.
            if (e.button.button != SDL_BUTTON_LEFT && e.button.button != SDL_BUTTON_RIGHT &&
                e.button.button != SDL_BUTTON_MIDDLE)
                return false;
            const POINT at = ScreenPoint(e.button.windowID, e.button.x, e.button.y);
            out.type =
                e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::ButtonDown : InputEvent::Type::ButtonUp;
            out.window = OwnerOf(e.button.windowID);
            out.x = at.x;
            out.y = at.y;
            out.button = e.button.button == SDL_BUTTON_LEFT    ? MouseButton::Left
                         : e.button.button == SDL_BUTTON_RIGHT ? MouseButton::Right
                                                               : MouseButton::Middle;
            return true;
        }
        case SDL_MOUSEWHEEL: {
            out.type = InputEvent::Type::Wheel;
            out.window = OwnerOf(e.wheel.windowID);
            int x = 0, y = 0;
            // The wheel reports SDL's global mouse position, without the picture mapping.
            SDL_GetGlobalMouseState(&x, &y);
            out.x = x;
            out.y = y;
            // Each notch counts 120, the Windows wheel unit, so y of -2 gives -240; scrolling only
            // sideways gives 0 and is dropped.
            out.wheelDelta = e.wheel.y * 120;
            return out.wheelDelta != 0;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
            out.window = OwnerOf(e.key.windowID);
            out.virtualKey = VirtualKeyOf(e.key.keysym.sym);
            // SDL's repeat flag marks auto-repeated key-downs.
            out.repeat = e.key.repeat != 0;
            // Keys with no Windows code are dropped; the text they type still comes through
            // SDL_TEXTINPUT.
            return out.virtualKey != 0;
        case SDL_TEXTINPUT: {
            // One event per character: the first now, the others before anything SDL reports next.
            const char* text = e.text.text;
            const HWND window = OwnerOf(e.text.windowID);
            // NextCharacter answers 0 at the end; broken bytes come out as U+FFFD characters.
            for (char32_t c = NextCharacter(text); c; c = NextCharacter(text)) {
                InputEvent character;
                character.type = InputEvent::Type::Text;
                character.window = window;
                character.character = c;
                mPendingText.push_back(character);
            }
            // A text event that holds no characters is dropped.
            if (mPendingText.empty()) return false;
            out = mPendingText.front();
            mPendingText.pop_front();
            return true;
        }
        case SDL_WINDOWEVENT: {
            out.window = OwnerOf(e.window.windowID);
            // Window events of windows not in the map are dropped.
            if (!out.window) return false;
            switch (e.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                out.type = InputEvent::Type::Close;
                return true;
            case SDL_WINDOWEVENT_MOVED: {
                auto it = mWindows.find(e.window.windowID);
                // A move keeps the stored size and updates only the position; while full screen
                // the stored bounds stay as they are for the return to windowed mode.
                if (it != mWindows.end() && !it->second->fullscreen) {
                    const int w = Width(it->second->bounds), h = Height(it->second->bounds);
                    it->second->bounds =
                        RECT{e.window.data1, e.window.data2, e.window.data1 + w, e.window.data2 + h};
                }
                out.type = InputEvent::Type::Moved;
                // data1 and data2 hold the new top-left in desktop coordinates.
                out.x = e.window.data1;
                out.y = e.window.data2;
                return true;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                out.type = InputEvent::Type::Exposed;
                return true;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                out.type = InputEvent::Type::FocusIn;
                return true;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                out.type = InputEvent::Type::FocusOut;
                return true;
            default:
                return false;
            }
        }
        // With the last-window hint off in OpenSdlVideo, closing windows does not bring this; it
        // comes from the desktop.
        case SDL_QUIT:
            out.type = InputEvent::Type::Quit;
            return true;
        default:
            return false;
        }
    }

    Uint32 mWakeEvent = 0;
    // SDL window id to its SdlWindow; the pointers are not owned.
    std::map<Uint32, SdlWindow*> mWindows;
    std::map<std::string, SDL_Cursor*> mCursors;
    SDL_Cursor* mCustomCursor = nullptr;
    // Characters of a text event still to be handed out by WaitEvent, oldest first.
    std::deque<InputEvent> mPendingText;
};

} // namespace

// Answers null when there is no usable display: a placeholder driver named in SDL_VIDEODRIVER,
// video failing to start, or no displays; after a start the subsystem is shut down again on
// failure.
std::unique_ptr<VideoBackend> OpenSdlVideo()
{
    // SDL's placeholder drivers show nothing: a machine whose only video driver is one of them has no
    // display.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (requested && (!std::strcmp(requested, "dummy") || !std::strcmp(requested, "offscreen")))
        return nullptr;
    // Pictures go to windows through SDL's own framebuffer (shared memory on X11). An accelerated one would
    // make SDL recreate the window, which loses its shape.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    // Checked again after start, covering a placeholder driver that SDL chose without
    // SDL_VIDEODRIVER naming it.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "dummy") || !std::strcmp(driver, "offscreen") ||
        SDL_GetNumVideoDisplays() < 1) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // A click that brings a window into focus is also delivered as a click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Closing a window is the program's business (the launcher hides while a game plays); the program is
    // told to end only by the desktop (a termination signal, the session ending).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Turns on the SDL_TEXTINPUT events that Translate makes text events from.
    SDL_StartTextInput();
    return std::make_unique<SdlVideo>();
}

} // namespace platform::video
