/*
 * Wraps a native window in a CWindow whose virtual On handlers subclasses override. Create passes
 * this object as the creation parameter so that WinApp's WindowProc can attach it and route
 * messages into Dispatch. Dispatch saves the current message in mMessage, turns it into a handler
 * call, and returns the result that handler left there. The default handlers forward to
 * DefWindowProcA through DefaultWindowProc. When the native window is destroyed, the attachment is
 * cleared and the objects of child library windows are deleted, so a parent owns its library
 * children. Most other members wrap single Win32 calls and throw ENoWindow while no window exists.
 */
#include "tessel/Window.h"

#include <cstring>
#include <cwchar>
#include <stdexcept>
#include <vector>

#include "tessel/Exceptions.h"
#include "tessel/WinApp.h"

namespace Tessel {

namespace {

// Compared with the high word of WM_COMMAND's wParam to notice focus changes in child controls.
constexpr UINT EN_SETFOCUS_CODE = 0x100;
constexpr UINT EN_KILLFOCUS_CODE = 0x200;

// The object attached to a window, when the window is one of the library's.
CWindow* AttachedObject(HWND window)
{
    // The window procedure is checked because only windows that use CWinApp::WindowProc keep a
    // CWindow pointer in their user data. Any other window gives null.
    if (!window || !IsWindow(window)) return nullptr;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) != &CWinApp::WindowProc) return nullptr;
    return reinterpret_cast<CWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

// Mouse coordinates in lParam are signed 16-bit values. Casting to short keeps negatives, so a low
// word of 0xFFFF gives -1, as happens left of the client area while the mouse is captured.
short SignedLow(LPARAM v) { return static_cast<short>(LOWORD(static_cast<DWORD_PTR>(v))); }
short SignedHigh(LPARAM v) { return static_cast<short>(HIWORD(static_cast<DWORD_PTR>(v))); }

} // namespace

CWindow::CWindow() = default;

// Only the appearance settings are copied; the new object has no window and no text.
CWindow::CWindow(const CWindow& other)
    : mhFont(other.mhFont), mTextColor(other.mTextColor), mBackgroundColor(other.mBackgroundColor),
      mbTransparent(other.mbTransparent)
{
}

CWindow& CWindow::operator=(const CWindow&) { throw std::runtime_error("This is forbidden to copy a window!"); }

CWindow::~CWindow()
{
    // Children are deleted first, while mhWnd can still list them.
    DeleteChildObjects();
    if (mhWnd) DestroyWindow(mhWnd);
    delete[] mpText;
    mpText = nullptr;
}

void CWindow::DeleteChildObjects()
{
    if (!mhWnd) return;
    // Collect first: deleting a child changes the list of children.
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(mhWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children)
        if (CWindow* object = AttachedObject(child)) delete object;
}

// ---- the dispatcher

LRESULT CWindow::Dispatch(HWND window, UINT message, WPARAM first, LPARAM second)
{
    // A handler may send further messages to this window; each keeps its own current message.
    const Message outer = mMessage;
    // The result starts at zero, so a handler that never calls DefaultWindowProc returns 0.
    mMessage = {0, window, message, first, second};
    switch (message) {
    case WM_CREATE:
        // mhWnd is set from the message so that OnCreate can use it before CreateWindowExA has
        // returned.
        mhWnd = window;
        OnCreate();
        break;
    case WM_DESTROY: OnDestroy(); break;
    // The low and high words of lParam are the new client width and height.
    case WM_SIZE: OnResize(LOWORD(static_cast<DWORD_PTR>(second)), HIWORD(static_cast<DWORD_PTR>(second))); break;
    case WM_ACTIVATE:
        // Any nonzero low word of wParam, whether activated by click or otherwise, counts as
        // activation.
        if (LOWORD(first) != 0)
            OnActivate();
        else
            OnDeactivate();
        break;
    case WM_SETFOCUS: OnGotFocus(); break;
    case WM_KILLFOCUS: OnLosingFocus(); break;
    case WM_ENABLE:
        if (first == 1)
            OnEnable();
        else
            OnDisable();
        break;
    case WM_PAINT: OnPaint(); break;
    case WM_CLOSE: OnClose(); break;
    case WM_ERASEBKGND: {
        // This result is returned directly, not through mMessage. A nonzero value tells the system
        // the background is already handled.
        LRESULT erased = OnEraseBackground(reinterpret_cast<HDC>(first)) ? 1 : 0;
        mMessage = outer;
        return erased;
    }
    case WM_ACTIVATEAPP:
        // A wParam of 1 means the application is being activated; lParam carries a thread ID.
        if (first == 1)
            OnActivateApp(static_cast<DWORD>(second));
        else
            OnDeactivateApp(static_cast<DWORD>(second));
        break;
    case WM_DISPLAYCHANGE:
        // lParam carries the width and height, and wParam the bit depth.
        OnDisplayChange(LOWORD(static_cast<DWORD_PTR>(second)), HIWORD(static_cast<DWORD_PTR>(second)),
                        static_cast<int>(first));
        break;
    case WM_KEYDOWN: OnKeyDown(static_cast<int>(first)); break;
    case WM_KEYUP: OnKeyUp(static_cast<int>(first)); break;
    // wParam is narrowed to char, so any bits above the low byte are lost.
    case WM_CHAR: OnChar(static_cast<char>(first)); break;
    case WM_COMMAND: OnCommand(static_cast<unsigned int>(first), static_cast<long>(second)); break;
    case WM_TIMER: OnTimer(static_cast<unsigned int>(first)); break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        // Colour requests are handled by the child's object, not by this window's. If the child is
        // not a library window, the result stays 0.
        if (CWindow* child = AttachedObject(reinterpret_cast<HWND>(second)))
            child->OnControlColorEdit(reinterpret_cast<HDC>(first));
        break;
    case WM_MOUSEMOVE: OnMouseMove(SignedLow(second), SignedHigh(second)); break;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<unsigned int>(first), SignedLow(second), SignedHigh(second)); break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<unsigned int>(first), SignedLow(second), SignedHigh(second)); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(); break;
    // Messages with no handler get default processing.
    default: DefaultWindowProc(); break;
    }
    const LRESULT result = mMessage.result;
    // Restoring the outer message means that a message sent from inside a handler leaves the outer
    // handler's message intact.
    mMessage = outer;
    return result;
}

void CWindow::DefaultWindowProc()
{
    // The result is stored in mMessage so that Dispatch can return it.
    mMessage.result = DefWindowProcA(mMessage.window, mMessage.message, mMessage.first, mMessage.second);
}

// ---- default handlers

void CWindow::OnActivate() { DefaultWindowProc(); }
void CWindow::OnActivateApp(DWORD) { DefaultWindowProc(); }
void CWindow::OnCaptureChanged() { DefaultWindowProc(); }
void CWindow::OnChar(char) { DefaultWindowProc(); }
void CWindow::OnClose() { DefaultWindowProc(); }

void CWindow::OnCommand(unsigned int first, long second)
{
    DefaultWindowProc();
    // The high word of first is the notification code, and second is the control's handle. Focus
    // notifications from library controls are forwarded to their objects.
    const UINT code = HIWORD(first);
    if (code != EN_SETFOCUS_CODE && code != EN_KILLFOCUS_CODE) return;
    CWindow* control = AttachedObject(reinterpret_cast<HWND>(second));
    if (!control) return;
    if (code == EN_SETFOCUS_CODE)
        control->OnGotFocus();
    else
        control->OnLosingFocus();
}

void CWindow::OnControlColorEdit(HDC) { DefaultWindowProc(); }
void CWindow::OnCreate() { DefaultWindowProc(); }
void CWindow::OnDeactivate() { DefaultWindowProc(); }
void CWindow::OnDeactivateApp(DWORD) { DefaultWindowProc(); }

void CWindow::OnDestroy()
{
    // After default processing, the child objects are deleted and the user data is cleared. mhWnd
    // is set to null so that the destructor does not destroy the window again.
    DefaultWindowProc();
    DeleteChildObjects();
    // Later messages of the dying native window no longer reach this object.
    if (mhWnd) SetWindowLongPtrA(mhWnd, GWLP_USERDATA, 0);
    mhWnd = nullptr;
}

void CWindow::OnDisable() { DefaultWindowProc(); }
void CWindow::OnDisplayChange(int, int, int) { DefaultWindowProc(); }
void CWindow::OnEnable() { DefaultWindowProc(); }
// Backgrounds are never erased by the system: every window paints all of its area.
bool CWindow::OnEraseBackground(HDC) { return true; }
void CWindow::OnKeyDown(int) { DefaultWindowProc(); }
void CWindow::OnKeyUp(int) { DefaultWindowProc(); }

void CWindow::OnLButtonDown(unsigned int, int, int)
{
    DefaultWindowProc();
    // Clicking a window gives it keyboard focus.
    SetFocus();
}

void CWindow::OnLButtonUp(unsigned int, int, int) { DefaultWindowProc(); }
void CWindow::OnMouseMove(int, int) { DefaultWindowProc(); }
void CWindow::OnPaint() { DefaultWindowProc(); }
void CWindow::OnResize(int, int) { DefaultWindowProc(); }
void CWindow::OnSetCursor() { DefaultWindowProc(); }
void CWindow::OnSysKeyDown(int) { DefaultWindowProc(); }
void CWindow::OnTimer(unsigned int) { DefaultWindowProc(); }
void CWindow::OnGotFocus() { DefaultWindowProc(); }
void CWindow::OnLosingFocus() { DefaultWindowProc(); }

// ---- operations

void CWindow::RequireWindow() const
{
    // This throws before Create, and after WM_DESTROY has cleared mhWnd.
    if (!mhWnd) throw ENoWindow();
}

void CWindow::Create(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu)
{
    if (mhWnd) throw EAlreadyCreated();
    HINSTANCE instance = CWinApp::GetWinApp()->GetInstance();
    // Passing this as the creation parameter lets WindowProc attach the object during WM_CREATE,
    // which happens before CreateWindowExA returns. The method throws EAlreadyCreated,
    // ENoApplication or EFailed.
    HWND window = CreateWindowExA(exStyle, className, title, style, x, y, width, height, parent, menu, instance, this);
    if (!window) throw EFailed();
    mhWnd = window;
}

void CWindow::Destroy()
{
    // With no window it returns without doing anything. On success, OnDestroy clears mhWnd while
    // DestroyWindow runs.
    if (!mhWnd) return;
    if (!DestroyWindow(mhWnd)) throw std::runtime_error("void CWindow::Destroy(): window destruction failed!");
}

CWindow* CWindow::GetWindow(HWND window)
{
    // Throws EBadParam for a null handle and EFailed for a window that is not one of the
    // library's.
    if (!window) throw EBadParam();
    CWindow* object = AttachedObject(window);
    if (!object) throw EFailed();
    return object;
}

CWindow* CWindow::GetParentWindow() const
{
    RequireWindow();
    HWND parent = GetParent(mhWnd);
    // A top-level window gives null, and a parent that is not a library window makes GetWindow
    // throw EFailed.
    return parent ? GetWindow(parent) : nullptr;
}

void CWindow::GetClientRect(RECT& rect) const
{
    RequireWindow();
    if (!::GetClientRect(mhWnd, &rect)) throw EFailed();
}

void CWindow::GetWindowRect(RECT& rect) const
{
    RequireWindow();
    if (!::GetWindowRect(mhWnd, &rect)) throw EFailed();
}

int CWindow::GetClientLeft() const
{
    RECT r;
    GetClientRect(r);
    return r.left;
}
int CWindow::GetClientTop() const
{
    RECT r;
    GetClientRect(r);
    return r.top;
}
int CWindow::GetClientWidth() const
{
    RECT r;
    GetClientRect(r);
    return r.right - r.left;
}
int CWindow::GetClientHeight() const
{
    RECT r;
    GetClientRect(r);
    return r.bottom - r.top;
}
int CWindow::GetLeft() const
{
    RECT r;
    GetWindowRect(r);
    return r.left;
}
int CWindow::GetTop() const
{
    RECT r;
    GetWindowRect(r);
    return r.top;
}
int CWindow::GetWidth() const
{
    RECT r;
    GetWindowRect(r);
    return r.right - r.left;
}
int CWindow::GetHeight() const
{
    RECT r;
    GetWindowRect(r);
    return r.bottom - r.top;
}

bool CWindow::IsPointInClientArea(int x, int y) const
{
    RECT r;
    GetClientRect(r);
    // The right and bottom edges are excluded, and GetClientRect always reports left and top as 0.
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool CWindow::IsPointInRegion(int x, int y) const
{
    RequireWindow();
    // A window with no region leaves the copy empty, so every point is outside. Points are tested
    // relative to the window's top-left corner, not its client area.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (!copy) return false;
    GetWindowRgn(mhWnd, copy);
    const bool inside = PtInRegion(copy, x, y) != FALSE;
    DeleteObject(copy);
    return inside;
}

void CWindow::Resize(int width, int height)
{
    RequireWindow();
    RECT r;
    GetWindowRect(r);
    POINT corner{r.left, r.top};
    // MoveWindow takes parent client coordinates for a child window, so the current corner is
    // converted from screen coordinates and only the size changes.
    if (HWND parent = GetParent(mhWnd)) ScreenToClient(parent, &corner);
    MoveWindow(mhWnd, corner.x, corner.y, width, height, TRUE);
}

void CWindow::Move(int x, int y)
{
    RequireWindow();
    // The current size is kept.
    if (!MoveWindow(mhWnd, x, y, GetWidth(), GetHeight(), TRUE)) throw EFailed();
}

void CWindow::Show(int showCommand)
{
    RequireWindow();
    const bool visible = IsWindowVisible(mhWnd) != FALSE;
    const bool minimized = IsIconic(mhWnd) != FALSE;
    // ShowWindow runs only when the state would change. SW_SHOW on a visible window is skipped,
    // but SW_RESTORE on a visible, minimized window still goes through.
    bool differs = (showCommand != SW_HIDE) != visible;
    if (showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINIMIZED || showCommand == SW_SHOWMINNOACTIVE)
        differs = differs || !minimized;
    if (showCommand == SW_RESTORE || showCommand == SW_SHOWNORMAL) differs = differs || minimized;
    if (differs) ShowWindow(mhWnd, showCommand);
}

void CWindow::Update()
{
    RequireWindow();
    UpdateWindow(mhWnd);
}

void CWindow::Close()
{
    RequireWindow();
    // CloseWindow minimizes the window; it does not destroy it.
    CloseWindow(mhWnd);
}

void CWindow::Invalidate()
{
    RequireWindow();
    // The erase flag is set, but OnEraseBackground only reports the background as handled.
    InvalidateRect(mhWnd, nullptr, TRUE);
}

void CWindow::Paint()
{
    RequireWindow();
    ::PostMessageA(mhWnd, WM_PAINT, 0, 0);
}

void CWindow::Enable()
{
    RequireWindow();
    // The enabled state changes only when needed, but the window is repainted every time.
    if (!IsWindowEnabled(mhWnd)) EnableWindow(mhWnd, TRUE);
    InvalidateRect(mhWnd, nullptr, TRUE);
}

void CWindow::Disable()
{
    RequireWindow();
    if (IsWindowEnabled(mhWnd)) EnableWindow(mhWnd, FALSE);
    InvalidateRect(mhWnd, nullptr, TRUE);
}

// ShowCursor adjusts a display counter for the thread, not for this window, so calls must be
// balanced.
void CWindow::ShowCursor() { ::ShowCursor(TRUE); }
void CWindow::HideCursor() { ::ShowCursor(FALSE); }

void CWindow::ShowCaret()
{
    RequireWindow();
    ::ShowCaret(mhWnd);
}

void CWindow::HideCaret()
{
    RequireWindow();
    ::HideCaret(mhWnd);
}

void CWindow::SetCapture()
{
    RequireWindow();
    ::SetCapture(mhWnd);
}

void CWindow::SetFocus()
{
    RequireWindow();
    ::SetFocus(mhWnd);
}

void CWindow::PostMessage(UINT message, WPARAM first, LPARAM second)
{
    // There is no window check here: with a null mhWnd, the message goes to the thread's message
    // queue.
    if (!::PostMessageA(mhWnd, message, first, second)) throw std::runtime_error("PostMessage failed");
}

void CWindow::Quit() { PostQuitMessage(0); }

void CWindow::SetTimer(int timerId, int delay)
{
    if (timerId < 1) throw std::runtime_error("Invalid timer ID");
    if (delay < 0) throw std::runtime_error("Invalid timer delay");
    // With no callback, the timer arrives as WM_TIMER and reaches OnTimer. Reusing an ID replaces
    // that timer.
    if (!::SetTimer(mhWnd, static_cast<UINT_PTR>(timerId), static_cast<UINT>(delay), nullptr))
        throw std::runtime_error("Failed to create the timer");
}

void CWindow::KillTimer(int timerId)
{
    if (timerId < 1) throw std::runtime_error("Invalid timer ID");
    if (!::KillTimer(mhWnd, static_cast<UINT_PTR>(timerId))) throw std::runtime_error("Failed to kill the timer");
}

void CWindow::SetText(const wchar_t* text)
{
    RequireWindow();
    // The text, terminator included, is copied into a new[] buffer that the window owns until the
    // next SetText or the destructor. A null text clears it. The old buffer is freed only after
    // copying, so passing the current mpText works.
    wchar_t* copy = nullptr;
    if (text) {
        const size_t length = std::wcslen(text);
        copy = new wchar_t[length + 1];
        std::wmemcpy(copy, text, length + 1);
    }
    delete[] mpText;
    mpText = copy;
}

void CWindow::SetText(const char* text)
{
    RequireWindow();
    if (!text) {
        SetText(static_cast<const wchar_t*>(nullptr));
        return;
    }
    // Passing -1 makes the converted length include the terminator. If conversion fails, the text
    // becomes an empty string.
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(needed > 0 ? needed : 1), L'\0');
    if (needed > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed);
    SetText(wide.data());
}

const wchar_t* CWindow::GetText() const
{
    RequireWindow();
    // The pointer is still owned by the window and stays valid only until the next SetText.
    return mpText;
}

} // namespace Tessel
