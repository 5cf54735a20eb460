// Mouse and keyboard input: from backend events to Windows messages.
#include "user/Input.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "user/MessageQueue.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

using video::InputEvent;

constexpr UINT kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 2; // SM_CXDOUBLECLK / 2
// Moves a window without resizing it, changing z-order or activating it.
constexpr UINT SWP_MOVE_ONLY = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

// Characters the backend delivered with a key-down, kept until TranslateKey sees that exact
// message. The message is recognised by window, key, lParam and time.
struct PendingText {
    HWND window = nullptr;
    WPARAM key = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    std::u32string characters;
};

// keys changes only when a message is removed from the queue, or when an event reaches no window.
// asyncDown changes as soon as Enqueue takes an event from the backend.
struct InputState {
    std::deque<InputEvent> raw;
    BYTE keys[256] = {};      // bit 7 down, bit 0 toggled: as of the last input message handed out
    bool asyncDown[256] = {}; // as of the last event taken from the backend
    bool haveMouse = false;
    POINT mouse{0, 0}; // where the last mouse message was made

    // The last single click. Double-click detection compares the next button-down against it.
    HWND lastClickWindow = nullptr;
    UINT lastClickMessage = 0;
    DWORD lastClickTime = 0;
    POINT lastClickPoint{0, 0};

    PendingText text;

    // While moving is set, TakeInputMessage hands every raw event to TrackMove, and no message is
    // made from it.
    bool moving = false;
    HWND moveWindow = nullptr;
    POINT moveStart{0, 0};
    RECT moveStartRect{};
};

// Created once and never destroyed. ResetInput replaces its contents, not the object.
InputState& Input()
{
    static auto* input = new InputState;
    return *input;
}

int ButtonKey(video::MouseButton button)
{
    switch (button) {
    case video::MouseButton::Left:
        return VK_LBUTTON;
    case video::MouseButton::Right:
        return VK_RBUTTON;
    case video::MouseButton::Middle:
        return VK_MBUTTON;
    }
    // Reached only for a button value outside the three listed.
    return VK_LBUTTON;
}

bool Down(const BYTE* keys, int key)
{
    return (keys[key] & 0x80) != 0;
}

WPARAM MouseKeys(const BYTE* keys)
{
    WPARAM flags = 0;
    if (Down(keys, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (Down(keys, VK_RBUTTON)) flags |= MK_RBUTTON;
    if (Down(keys, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (Down(keys, VK_SHIFT)) flags |= MK_SHIFT;
    if (Down(keys, VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Low word x, high word y, each cut to 16 bits, so -1 becomes 0xFFFF.
LPARAM PointParam(int x, int y)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void SetKey(BYTE* keys, int key, bool down)
{
    if (key <= 0 || key > 255) return;
    // The toggle bit flips only on an up-to-down transition, so auto-repeat does not flip it. For
    // VK_CAPITAL, 0 becomes 0x81 on press, 0x01 on release, and 0x80 on the next press.
    if (down && !(keys[key] & 0x80)) keys[key] ^= 0x01; // the toggle flips on each press
    keys[key] = static_cast<BYTE>(down ? (keys[key] | 0x80) : (keys[key] & ~0x80));
    // The left and right variants and the generic key move together.
    if (key == VK_LSHIFT || key == VK_RSHIFT) SetKey(keys, VK_SHIFT, down);
    if (key == VK_LCONTROL || key == VK_RCONTROL) SetKey(keys, VK_CONTROL, down);
    if (key == VK_LMENU || key == VK_RMENU) SetKey(keys, VK_MENU, down);
}

// Window events (close, quit, move, expose, focus) are acted on at once and never queued. Button
// and key events update asyncDown on arrival and then wait in raw, like every other event, for
// TakeInputMessage.
void Enqueue(const InputEvent& e)
{
    InputState& in = Input();
    switch (e.type) {
    case InputEvent::Type::Close:
        if (FindLocal(e.window)) PostMessageA(e.window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return;
    case InputEvent::Type::Quit:
        // The desktop ends the program (a termination signal, the session ending): the windows on show
        // are closed as their close boxes would, and the program's loop is told to end, so that a program
        // whose main window hides behind another loop's window ends too.
        for (HWND top : TopLevelWindows())
            if (Window* w = FindLocal(top); w && w->IsVisibleFlag()) PostMessageA(top, WM_CLOSE, 0, 0);
        PostQuitMessage(0);
        return;
    case InputEvent::Type::Moved: {
        Window* w = FindLocal(e.window);
        if (!w || w->IsChild() || w->fullscreen) return;
        const RECT client = ClientInWindow(*w);
        // e.x and e.y locate the native client area. Subtracting the client insets gives the
        // window's own origin: a client at (104,123) with insets (4,23) puts rect at (100,100).
        // The move is skipped when the origin already matches. Child and fullscreen windows are
        // left alone.
        const int x = e.x - client.left, y = e.y - client.top;
        if (x != w->rect.left || y != w->rect.top) SetWindowPos(e.window, nullptr, x, y, 0, 0, SWP_MOVE_ONLY);
        return;
    }
    case InputEvent::Type::Exposed:
        if (Window* w = FindLocal(e.window); w && !w->IsChild()) PresentWindow(*w);
        return;
    case InputEvent::Type::FocusIn:
        // Activation happens only for a visible, enabled top-level window that is not already
        // active.
        if (Window* w = FindLocal(e.window); w && !w->IsChild() && State().active != e.window &&
                                             w->IsVisibleFlag() && !(w->style & WS_DISABLED))
            ActivateWindow(e.window);
        return;
    case InputEvent::Type::FocusOut:
        // The keyboard went to another program (a move between our own windows activates the new one first,
        // so the window losing the focus is no longer the active one then).
        if (Window* w = FindLocal(e.window); w && !w->IsChild()) DeactivateApplication(e.window);
        return;
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::ButtonUp:
        in.asyncDown[ButtonKey(e.button)] = e.type == InputEvent::Type::ButtonDown;
        break;
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp:
        if (e.virtualKey > 0 && e.virtualKey < 256)
            in.asyncDown[e.virtualKey] = e.type == InputEvent::Type::KeyDown;
        break;
    default:
        break;
    }
    in.raw.push_back(e);
}

// The window a mouse event goes to and the hit-test code, honouring capture. Null when nobody gets it.
HWND MouseTarget(const InputEvent& e, int& hit)
{
    // Capture takes every mouse event as HTCLIENT, with no hit test. Otherwise the deepest enabled
    // window under the point is chosen within e.window, or across all top-level windows when
    // e.window is null. WM_NCHITTEST is sent only when the point lies outside that window's client
    // area.
    hit = HTCLIENT;
    if (HWND capture = State().capture; capture && FindLocal(capture)) return capture;
    HWND target = WindowAtPoint(e.window, POINT{e.x, e.y}, true);
    Window* w = FindLocal(target);
    if (!w || (w->style & WS_DISABLED)) return nullptr;
    const POINT origin = ClientOriginOnScreen(*w);
    const RECT client = ClientInWindow(*w);
    const int x = e.x - origin.x, y = e.y - origin.y;
    if (x < 0 || y < 0 || x >= client.right - client.left || y >= client.bottom - client.top)
        hit = static_cast<int>(Send(target, WM_NCHITTEST, 0, PointParam(e.x, e.y)));
    return target;
}

// Builds the message of a raw event; false when the event goes nowhere.
bool MakeMessage(const InputEvent& e, MSG& m, int& hit)
{
    InputState& in = Input();
    // Builds the message without touching InputState, so peeking leaves state as it was. keys is a
    // copy carrying only this event's button change.
    m = MSG{};
    m.time = GetTickCount();
    hit = HTCLIENT;
    switch (e.type) {
    case InputEvent::Type::MouseMove:
    case InputEvent::Type::ButtonDown:
    case InputEvent::Type::ButtonUp: {
        m.pt = POINT{e.x, e.y};
        m.hwnd = MouseTarget(e, hit);
        if (!m.hwnd) return false;
        UINT message = WM_MOUSEMOVE;
        if (e.type != InputEvent::Type::MouseMove) {
            const UINT base = e.button == video::MouseButton::Left    ? WM_LBUTTONDOWN
                              : e.button == video::MouseButton::Right ? WM_RBUTTONDOWN
                                                                      : WM_MBUTTONDOWN;
            // Up is base+1 and double-click is base+2, the layout of the Windows button messages.
            // A double-click needs the same window and button, at most 500 ms since the last click
            // (unsigned, so tick wraparound still subtracts correctly), at most 2 pixels on each
            // axis, and a class with CS_DBLCLKS.
            message = e.type == InputEvent::Type::ButtonDown ? base : base + 1;
            if (e.type == InputEvent::Type::ButtonDown) {
                Window* w = FindLocal(m.hwnd);
                const bool quick = in.lastClickWindow == m.hwnd && in.lastClickMessage == base &&
                                   m.time - in.lastClickTime <= kDoubleClickMs &&
                                   std::abs(e.x - in.lastClickPoint.x) <= kDoubleClickDistance &&
                                   std::abs(e.y - in.lastClickPoint.y) <= kDoubleClickDistance;
                if (quick && w && (w->windowClass->style & CS_DBLCLKS)) message = base + 2;
            }
        }
        BYTE keys[256];
        std::memcpy(keys, in.keys, sizeof keys);
        if (e.type != InputEvent::Type::MouseMove)
            SetKey(keys, ButtonKey(e.button), e.type == InputEvent::Type::ButtonDown);
        if (hit == HTCLIENT) {
            POINT client{e.x, e.y};
            ScreenToClient(m.hwnd, &client);
            m.message = message;
            m.wParam = MouseKeys(keys);
            m.lParam = PointParam(client.x, client.y);
        } else {
            if (hit == HTNOWHERE || hit == HTERROR || hit == HTTRANSPARENT) return false;
            // Non-client messages carry the hit-test code and screen coordinates.
            m.message = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            m.wParam = static_cast<WPARAM>(hit);
            m.lParam = PointParam(e.x, e.y);
        }
        return true;
    }
    case InputEvent::Type::Wheel: {
        m.pt = POINT{e.x, e.y};
        // The wheel goes to the keyboard focus, or to the active window when there is none, and
        // not to the window under the pointer. The high word of wParam carries the delta.
        m.hwnd = State().focus ? State().focus : State().active;
        if (!m.hwnd) return false;
        m.message = WM_MOUSEWHEEL;
        m.wParam = MAKELONG(static_cast<WORD>(MouseKeys(in.keys)), static_cast<WORD>(e.wheelDelta));
        m.lParam = PointParam(e.x, e.y);
        return true;
    }
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp: {
        const bool down = e.type == InputEvent::Type::KeyDown;
        m.pt = CursorPosition();
        HWND focus = State().focus;
        // Alt held down, or Alt or F10 itself, turns the message into a system key message.
        const bool alt = Down(in.keys, VK_MENU) || e.virtualKey == VK_MENU || e.virtualKey == VK_F10;
        if (focus && FindLocal(focus)) {
            m.hwnd = focus;
            m.message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        } else {
            // Without a focus window, keys go to the active window as system keys.
            m.hwnd = State().active;
            if (!m.hwnd || !FindLocal(m.hwnd)) return false;
            m.message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
        }
        Window* w = FindLocal(m.hwnd);
        if (!w || (w->style & WS_DISABLED)) return false;
        m.wParam = static_cast<WPARAM>(e.virtualKey);
        LPARAM l = 1; // repeat count
        if (alt) l |= LPARAM{1} << 29;
        // On a key-down, bit 30 is set when keys already shows the key down, so auto-repeat
        // reports a previous state of down. A key-up always has bits 30 and 31 set.
        if (!down || Down(in.keys, e.virtualKey)) l |= LPARAM{1} << 30; // the key was down before
        if (!down) l |= LPARAM{1} << 31;
        m.lParam = static_cast<LPARAM>(static_cast<uint32_t>(l));
        return true;
    }
    case InputEvent::Type::Text: {
        // Text that came without a key of its own (an input method): a character message straight away.
        m.pt = CursorPosition();
        m.hwnd = State().focus;
        if (!m.hwnd || !FindLocal(m.hwnd)) return false;
        // Converted through the ANSI code page. narrow starts as '?' and stays so if the
        // conversion writes nothing.
        wchar_t wide = static_cast<wchar_t>(e.character);
        char narrow = '?';
        WideCharToMultiByte(CP_ACP, 0, &wide, 1, &narrow, 1, nullptr, nullptr);
        m.message = WM_CHAR;
        m.wParam = static_cast<unsigned char>(narrow);
        m.lParam = 1;
        return true;
    }
    default:
        return false;
    }
}

// The tracking state is cleared before the window is checked, so a destroyed window still ends the
// move. Escape puts the window back at its starting position. Capture is released only if this
// window still holds it.
void EndMove(bool cancel)
{
    InputState& in = Input();
    const HWND window = in.moveWindow;
    in.moving = false;
    in.moveWindow = nullptr;
    if (!FindLocal(window)) return;
    if (cancel)
        SetWindowPos(window, nullptr, in.moveStartRect.left, in.moveStartRect.top, 0, 0, SWP_MOVE_ONLY);
    if (State().capture == window) ReleaseCapture();
    Send(window, WM_EXITSIZEMOVE, 0, 0);
}

// While a window is moved by the mouse, input moves it and goes nowhere else.
void TrackMove(const InputEvent& e)
{
    InputState& in = Input();
    if (!FindLocal(in.moveWindow)) {
        in.moving = false;
        return;
    }
    switch (e.type) {
    case InputEvent::Type::MouseMove: {
        // A desktop knows where the pointer is now; its events are relative to a window that is moving.
        POINT now{e.x, e.y};
        // On a desktop the backend's pointer position is used instead of the event's coordinates.
        // A headless backend uses the event's own.
        if (!Backend().IsHeadless()) Backend().QueryCursor(now);
        in.mouse = now;
        in.haveMouse = true;
        // The window moves by the pointer's offset from where tracking began. Starting at
        // (200,150) with rect.left 100, a pointer at (230,160) puts the window's left edge at 130
        // and moves its top down by 10.
        SetWindowPos(in.moveWindow, nullptr, in.moveStartRect.left + now.x - in.moveStart.x,
                     in.moveStartRect.top + now.y - in.moveStart.y, 0, 0, SWP_MOVE_ONLY);
        break;
    }
    case InputEvent::Type::ButtonUp:
        SetKey(in.keys, ButtonKey(e.button), false);
        if (e.button == video::MouseButton::Left) EndMove(false);
        break;
    case InputEvent::Type::ButtonDown:
        SetKey(in.keys, ButtonKey(e.button), true);
        break;
    case InputEvent::Type::KeyDown:
        SetKey(in.keys, e.virtualKey, true);
        if (e.virtualKey == VK_ESCAPE) EndMove(true);
        break;
    case InputEvent::Type::KeyUp:
        SetKey(in.keys, e.virtualKey, false);
        break;
    default:
        break;
    }
}

} // namespace

// Takes everything the backend has ready, with no wait, and does nothing when no backend is open.
void PumpBackend()
{
    if (!BackendOpen()) return;
    video::InputEvent e;
    while (Backend().WaitEvent(e, 0))
        Enqueue(e);
}

// Waits up to timeoutMs for one event and then drains whatever else is ready. It returns false
// only when the wait produced nothing.
bool WaitForBackend(int timeoutMs)
{
    video::InputEvent e;
    if (!Backend().WaitEvent(e, timeoutMs)) return false;
    Enqueue(e);
    PumpBackend();
    return true;
}

bool HasRawInput()
{
    return !Input().raw.empty();
}

// Only the front event is ever looked at. When its message fails the window or range filter, false
// is returned and the event stays queued, so later input is not reordered. With remove false, a
// copy is returned and both the event and the state are left as they were.
bool TakeInputMessage(MSG& out, HWND filter, UINT filterMin, UINT filterMax, bool remove)
{
    InputState& in = Input();
    while (!in.raw.empty()) {
        const InputEvent e = in.raw.front();
        if (in.moving) {
            in.raw.pop_front();
            TrackMove(e);
            continue;
        }
        // Windows makes no mouse move message when the pointer did not move.
        if (e.type == InputEvent::Type::MouseMove && in.haveMouse && e.x == in.mouse.x && e.y == in.mouse.y) {
            in.raw.pop_front();
            continue;
        }
        MSG m;
        int hit = HTCLIENT;
        if (!MakeMessage(e, m, hit)) {
            // Input that reaches no window still changes the state of keys and buttons.
            in.raw.pop_front();
            if (e.type == InputEvent::Type::ButtonDown || e.type == InputEvent::Type::ButtonUp)
                SetKey(in.keys, ButtonKey(e.button), e.type == InputEvent::Type::ButtonDown);
            if (e.type == InputEvent::Type::KeyDown || e.type == InputEvent::Type::KeyUp)
                SetKey(in.keys, e.virtualKey, e.type == InputEvent::Type::KeyDown);
            // The position is still recorded, so a later move to the same point is dropped as
            // unchanged.
            if (e.type == InputEvent::Type::MouseMove) in.mouse = POINT{e.x, e.y}, in.haveMouse = true;
            continue;
        }
        // In Windows' order, a message for another window keeps its place and holds back what follows.
        if (filter == reinterpret_cast<HWND>(-1)) return false;
        if (filter && m.hwnd != filter && !IsDescendant(filter, m.hwnd)) return false;
        if (!(filterMin == 0 && filterMax == 0) && (m.message < filterMin || m.message > filterMax))
            return false;
        if (!remove) {
            out = m;
            return true;
        }
        in.raw.pop_front();
        switch (e.type) {
        case InputEvent::Type::MouseMove:
        case InputEvent::Type::ButtonDown:
        case InputEvent::Type::ButtonUp: {
            in.mouse = POINT{e.x, e.y};
            in.haveMouse = true;
            if (e.type != InputEvent::Type::MouseMove)
                SetKey(in.keys, ButtonKey(e.button), e.type == InputEvent::Type::ButtonDown);
            if (e.type == InputEvent::Type::ButtonDown) {
                // Non-client messages are mapped back to their client ids, so click memory always
                // holds WM_*BUTTONDOWN or WM_*BUTTONDBLCLK values.
                const UINT base = m.message >= WM_NCMOUSEMOVE && m.message < WM_MOUSEFIRST
                                      ? m.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE
                                      : m.message;
                const bool doubleClick =
                    base == WM_LBUTTONDBLCLK || base == WM_RBUTTONDBLCLK || base == WM_MBUTTONDBLCLK;
                // A double-click clears the memory. Down at 1000 ms and again at 1300 ms makes a
                // double-click, and a third at 1500 ms meets no stored window, so it is a plain
                // click.
                in.lastClickWindow = doubleClick ? nullptr : m.hwnd;
                in.lastClickMessage = doubleClick ? 0 : base;
                in.lastClickTime = m.time;
                in.lastClickPoint = POINT{e.x, e.y};
                // A click on a window of an inactive top-level window activates it first.
                Window* top = TopLevelOf(FindLocal(m.hwnd));
                if (top && State().active != top->handle && !State().capture) {
                    const LRESULT answer = Send(m.hwnd, WM_MOUSEACTIVATE,
                                                reinterpret_cast<WPARAM>(top->handle), MAKELONG(hit, base));
                    if (answer == 1 /* MA_ACTIVATE */ || answer == 2 /* MA_ACTIVATEANDEAT */)
                        ActivateWindow(top->handle);
                    // MA_ACTIVATEANDEAT and MA_NOACTIVATEANDEAT discard the click after the state
                    // above has been updated, so it never reaches the window.
                    if (answer == 2 || answer == 4 /* MA_NOACTIVATEANDEAT */) continue;
                }
            }
            // The window under the pointer chooses the cursor shape before it gets the mouse message.
            if (!State().capture && FindLocal(m.hwnd))
                Send(m.hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(m.hwnd), MAKELONG(hit, m.message));
            // The window may have gone during WM_MOUSEACTIVATE or WM_SETCURSOR. The event is then
            // dropped.
            if (!FindLocal(m.hwnd)) continue;
            break;
        }
        case InputEvent::Type::KeyDown: {
            SetKey(in.keys, e.virtualKey, true);
            // The characters typed with this key wait for TranslateMessage.
            in.text = PendingText{m.hwnd, m.wParam, m.lParam, m.time, {}};
            // Only text events directly behind the key-down belong to it. They leave the queue
            // here, so they never become separate WM_CHAR messages.
            while (!in.raw.empty() && in.raw.front().type == InputEvent::Type::Text) {
                in.text.characters.push_back(in.raw.front().character);
                in.raw.pop_front();
            }
            break;
        }
        case InputEvent::Type::KeyUp:
            SetKey(in.keys, e.virtualKey, false);
            break;
        default:
            break;
        }
        out = m;
        NoteMessage(out);
        return true;
    }
    return false;
}

// Text collected with this exact key-down is posted once, character by character, and the pending
// text is cleared so a second translation posts nothing of it. Without it, only Backspace, Tab,
// Enter and Escape give a character, their ASCII codes. Posts are WM_SYSCHAR for a WM_SYSKEYDOWN
// and WM_CHAR otherwise, reusing the key message's lParam.
bool TranslateKey(const MSG& m)
{
    InputState& in = Input();
    const UINT charMessage = m.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    if (in.text.window == m.hwnd && in.text.key == m.wParam && in.text.time == m.time &&
        in.text.lParam == m.lParam && !in.text.characters.empty()) {
        const std::u32string characters = in.text.characters;
        in.text = PendingText{};
        for (char32_t c : characters) {
            wchar_t wide = static_cast<wchar_t>(c);
            char narrow = '?';
            WideCharToMultiByte(CP_ACP, 0, &wide, 1, &narrow, 1, nullptr, nullptr);
            PostMessageA(m.hwnd, charMessage, static_cast<unsigned char>(narrow), m.lParam);
        }
        return true;
    }
    // Keys that type a control character without text of their own.
    int code = 0;
    switch (m.wParam) {
    case VK_BACK:
        code = 8;
        break;
    case VK_TAB:
        code = 9;
        break;
    case VK_RETURN:
        code = 13;
        break;
    case VK_ESCAPE:
        code = 27;
        break;
    default:
        return false;
    }
    PostMessageA(m.hwnd, charMessage, static_cast<WPARAM>(code), m.lParam);
    return true;
}

// Bypasses Enqueue, so asyncDown is not touched. Like any move, it is dropped if the last mouse
// message was already at this point.
void QueueMouseMove(POINT screen)
{
    InputEvent e;
    e.type = InputEvent::Type::MouseMove;
    e.x = screen.x;
    e.y = screen.y;
    Input().raw.push_back(e);
}

POINT CursorPosition()
{
    POINT p{0, 0};
    // The backend's live pointer is preferred. Without one, the position of the last mouse message
    // is used.
    if (BackendOpen() && Backend().QueryCursor(p)) return p;
    return Input().mouse;
}

// Starts only when the window exists, no move is under way, and keys shows the left button down.
// The start point is the last mouse message position when there is one. WM_ENTERSIZEMOVE is sent
// before capture is set.
void BeginMoveTracking(HWND window)
{
    InputState& in = Input();
    Window* w = FindLocal(window);
    if (!w || in.moving || !Down(in.keys, VK_LBUTTON)) return;
    in.moving = true;
    in.moveWindow = window;
    in.moveStart = in.haveMouse ? in.mouse : CursorPosition();
    in.moveStartRect = w->rect;
    Send(window, WM_ENTERSIZEMOVE, 0, 0);
    SetCapture(window);
}

bool MoveTrackingActive()
{
    return Input().moving;
}

// Any move in progress is forgotten without sending WM_EXITSIZEMOVE or releasing capture.
void ResetInput()
{
    Input() = InputState{};
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// Reflects input as of the last message taken from the queue: 0x8000 when down, plus the toggle in
// bit 0.
SHORT WINAPI GetKeyState(int key)
{
    if (key <= 0 || key > 255) return 0;
    const BYTE state = Input().keys[key];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

// Drains the backend first, so keys still waiting in the queue already count. There is no toggle
// bit.
SHORT WINAPI GetAsyncKeyState(int key)
{
    if (key <= 0 || key > 255) return 0;
    PumpBackend();
    return static_cast<SHORT>(Input().asyncDown[key] ? 0x8000 : 0);
}
