// The window table and tree: creation with its message sequence, destruction (owned windows, then the
// window and its children), the tree queries, window data and text.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "user/Caret.h"
#include "user/MessageQueue.h"
#include "user/WindowManager.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

// Values passed to SetLastError by the calls below.
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;

// Owns every Window, local or remote, keyed by handle value; erasing an entry destroys its Window.
// topLevel is the Z order of top-level windows, topmost first.
struct Table {
    std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevel;
    // Window handles are distinct from GDI handles (which count from 0x10000) and never reused.
    uintptr_t next = 0x200000;
};

// Allocated once and never deleted, so the table stays usable during static destruction.
Table& Windows()
{
    static auto* table = new Table;
    return *table;
}

// Where a new window goes when its position or size is CW_USEDEFAULT: overlapped windows cascade, others
// start at 0 with no size, as on Windows.
void ApplyDefaults(DWORD style, int& x, int& y, int& width, int& height)
{
    // Overlapped means neither WS_CHILD nor WS_POPUP. The cascade counter is shared by all calls
    // and wraps every 8 windows: the first default window lands at (26,26), the eighth at
    // (208,208) and the ninth at (26,26) again. A defaulted x also overwrites an explicit y.
    const bool overlapped = (style & (WS_CHILD | WS_POPUP)) == 0;
    static int cascade = 0;
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            x = y = 26 * (1 + cascade % 8);
            ++cascade;
        } else {
            x = y = 0;
        }
    }
    // The default size is three quarters of the display each way, 1440 by 810 on a 1920 by 1080
    // display, and replaces an explicit height; asking the display opens the backend.
    if (width == CW_USEDEFAULT) {
        if (overlapped) {
            const video::DisplayMode mode = Backend().Display();
            width = mode.width * 3 / 4;
            height = mode.height * 3 / 4;
        } else {
            width = height = 0;
        }
    }
    // Reached when x or width was explicit but y or height was left as CW_USEDEFAULT.
    if (y == CW_USEDEFAULT) y = 0;
    if (height == CW_USEDEFAULT) height = 0;
}

void InsertTopLevel(HWND handle, bool topmost)
{
    auto& list = Windows().topLevel;
    if (topmost) {
        list.insert(list.begin(), handle);
        return;
    }
    // A normal window goes above the other normal windows but below the topmost ones.
    auto it = std::find_if(list.begin(), list.end(), [](HWND h) {
        Window* w = Find(h);
        return !w || !(w->exStyle & WS_EX_TOPMOST);
    });
    list.insert(it, handle);
}

// Marks the window as being destroyed, takes the caret from it and sends WM_DESTROY, then recurses
// into the children, so parents hear it before children. The Window objects stay in the table
// until FreeWindow.
void SendDestroy(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window) return;
    window->destroying = true;
    if (Caret().owner == handle) DestroyCaret();
    Send(handle, WM_DESTROY, 0, 0);
    window = FindLocal(handle);
    if (!window) return;
    // The procedure may have destroyed some children itself.
    const std::vector<HWND> children = window->children;
    for (HWND child : children)
        SendDestroy(child);
}

// Works bottom up: children are freed first, then the window gets WM_NCDESTROY, its entries in the
// shared state are cleared without further messages, its queued messages are dropped and the table
// entry, with the Window, is removed.
void FreeWindow(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window) return;
    const std::vector<HWND> children = window->children;
    for (HWND child : children)
        FreeWindow(child);
    window = FindLocal(handle);
    if (!window) return;
    Send(handle, WM_NCDESTROY, 0, 0);
    UiState& state = State();
    if (state.capture == handle) state.capture = nullptr;
    if (state.focus == handle) state.focus = nullptr;
    if (state.active == handle) state.active = nullptr;
    if (state.foreground == handle) state.foreground = nullptr;
    ForgetWindowMessages(handle);
    RemoveWindow(handle);
}

} // namespace

// update is initialised in the constructor, region is finalised only when hasRegion is set, and
// the class count drops so the class can be unregistered after its last window.
Window::~Window()
{
    pixman_region32_fini(&update);
    if (hasRegion) pixman_region32_fini(&region);
    if (windowClass) --windowClass->windows;
}

// Finds local and remote windows alike, including ones being destroyed until FreeWindow removes
// them.
Window* Find(HWND handle)
{
    Table& table = Windows();
    auto it = table.windows.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.windows.end() ? nullptr : it->second.get();
}

// Same lookup, but a window of another process counts as absent, so messages and state changes
// reach only local windows.
Window* FindLocal(HWND handle)
{
    Window* window = Find(handle);
    return window && !window->remote ? window : nullptr;
}

std::vector<HWND>& TopLevelWindows()
{
    return Windows().topLevel;
}

// Handles count up by 4 from 0x200000 and are never reused, so a stale handle cannot reach a newer
// window. The window is not linked into any list here; the caller does that.
HWND AddWindow(std::unique_ptr<Window> window)
{
    Table& table = Windows();
    const uintptr_t id = table.next;
    table.next += 4;
    auto handle = reinterpret_cast<HWND>(id);
    window->handle = handle;
    table.windows[id] = std::move(window);
    return handle;
}

// The Window is moved out before unlinking, so its parent field stays readable and it is destroyed
// only when this function returns.
void RemoveWindow(HWND handle)
{
    Table& table = Windows();
    auto it = table.windows.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.windows.end()) return;
    std::unique_ptr<Window> window = std::move(it->second);
    table.windows.erase(it);
    if (Window* parent = Find(window->parent)) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
    }
    auto& top = table.topLevel;
    top.erase(std::remove(top.begin(), top.end(), handle), top.end());
}

// Climbs through the parents until a window without WS_CHILD; null when a parent in the chain is
// not found.
Window* TopLevelOf(Window* window)
{
    while (window && window->IsChild())
        window = Find(window->parent);
    return window;
}

bool IsDescendant(HWND ancestor, HWND handle)
{
    for (Window* w = Find(handle); w; w = w->IsChild() ? Find(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

// Calls the procedure directly and synchronously, with no queue; a missing or remote window, or
// one without a procedure, gives 0.
LRESULT Send(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = FindLocal(handle);
    if (!window || !window->procedure) return 0;
    return window->procedure(handle, message, wParam, lParam);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

// Looks up the class, checks the parent, applies defaults, builds the Window hidden and enters it
// in the table and Z order, then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, and finally
// ShowWindow if WS_VISIBLE was asked for. Any handler may destroy the window, so each step checks
// the handle again and null is returned.
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    std::shared_ptr<WindowClass> windowClass = FindClass(className, instance);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    Window* parentWindow = FindLocal(parent);
    if (child && !parentWindow) {
        // A child with a bad parent handle fails with 1400, a child with no parent at all with
        // 1406.
        SetLastError(parent ? ERROR_INVALID_WINDOW_HANDLE : ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    ApplyDefaults(style, x, y, width, height);

    auto window = std::make_unique<Window>();
    window->windowClass = windowClass;
    // Counted so the class cannot be unregistered while this window exists.
    ++windowClass->windows;
    window->procedure = windowClass->procedure;
    // The window becomes visible only at the end of creation, through ShowWindow, as on Windows.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->instance = instance;
    window->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (child) {
        window->parent = parent;
        window->id = reinterpret_cast<LONG_PTR>(menu);
    } else if (parentWindow) {
        // A top-level window's "parent" is its owner, which is always a top-level window.
        window->owner = TopLevelOf(parentWindow)->handle;
    }
    HWND handle = AddWindow(std::move(window));
    // A new child goes to the front of its parent's list, the top of its siblings' Z order.
    if (child)
        parentWindow->children.insert(parentWindow->children.begin(), handle);
    else
        InsertTopLevel(handle, (exStyle & WS_EX_TOPMOST) != 0);
    // The top-level surface is made before WM_NCCREATE, so it exists when the first message
    // arrives.
    if (Window* made = Find(handle); made && !child) EnsureSurface(*made);

    // CREATESTRUCTA carries the position and size after defaults and the requested style,
    // WS_VISIBLE included.
    CREATESTRUCTA create{};
    create.lpCreateParams = param;
    create.hInstance = instance;
    create.hMenu = menu;
    create.hwndParent = parent;
    create.cx = width;
    create.cy = height;
    create.x = x;
    create.y = y;
    create.style = static_cast<LONG>(style);
    create.lpszName = windowName;
    create.lpszClass = className;
    create.dwExStyle = exStyle;

    // WM_NCCREATE returning 0 or WM_CREATE returning -1 aborts creation, and the window is
    // destroyed again with the usual message sequence.
    if (!Send(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!FindLocal(handle)) return nullptr;
    if (Send(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    Window* made = FindLocal(handle);
    if (!made) return nullptr;
    const RECT client = ClientInWindow(*made);
    Send(handle, WM_SIZE, SIZE_RESTORED,
         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(client.right - client.left),
                                      static_cast<WORD>(client.bottom - client.top))));
    made = FindLocal(handle);
    if (!made) return nullptr;
    // WM_MOVE gets the client origin in the parent's coordinates: rect at (100,50) with client
    // inset (4,24) gives (104,74). The 16-bit casts wrap negative coordinates.
    const POINT origin{made->rect.left + client.left, made->rect.top + client.top};
    Send(handle, WM_MOVE, 0,
         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y))));
    if ((style & WS_VISIBLE) && FindLocal(handle)) ShowWindow(handle, SW_SHOW);
    return FindLocal(handle) ? handle : nullptr;
}

// Owned top-level windows are destroyed first, from a copy of the Z list. A visible window is then
// hidden through SetWindowPos, which passes on focus, activation and capture; an invisible one
// only gives up the focus. WM_DESTROY then goes top down and WM_NCDESTROY bottom up. A second call
// during teardown fails with 1400.
BOOL WINAPI DestroyWindow(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window || window->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Owned windows go first.
    if (!window->IsChild()) {
        const std::vector<HWND> topLevel = TopLevelWindows();
        for (HWND other : topLevel)
            if (Window* w = FindLocal(other); w && w->owner == handle && !w->destroying) DestroyWindow(other);
        // An owned window's handlers may have destroyed this window already.
        window = FindLocal(handle);
        if (!window) return TRUE;
    }
    if (IsReallyVisible(*window))
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        FocusLeaves(handle);
    if (UiState& state = State(); state.capture && IsDescendant(handle, state.capture)) ReleaseCapture();
    SendDestroy(handle);
    FreeWindow(handle);
    return TRUE;
}

// TRUE for remote windows and for windows still being destroyed.
BOOL WINAPI IsWindow(HWND handle)
{
    return Find(handle) ? TRUE : FALSE;
}

// A child gives its parent, a popup its owner, an owned overlapped window null.
HWND WINAPI GetParent(HWND handle)
{
    Window* window = FindLocal(handle);
    if (!window) return nullptr;
    if (window->IsChild()) return window->parent;
    return (window->style & WS_POPUP) ? window->owner : nullptr;
}

// The value lies below 0x200000, where window handles start, so Find never resolves it.
HWND WINAPI GetDesktopWindow()
{
    // A handle that names no window of ours: the screen. Calls that take it treat it as "no window".
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

// GW_CHILD gives the topmost child and GW_OWNER is null for children. Sibling lists are topmost
// first, so GW_HWNDNEXT steps down the Z order; a window missing from its list gives null.
HWND WINAPI GetWindow(HWND handle, UINT relation)
{
    Window* window = FindLocal(handle);
    if (!window) return nullptr;
    if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
    if (relation == GW_OWNER) return window->IsChild() ? nullptr : window->owner;
    const std::vector<HWND>* siblings = nullptr;
    if (window->IsChild()) {
        Window* parent = Find(window->parent);
        if (!parent) return nullptr;
        siblings = &parent->children;
    } else {
        siblings = &TopLevelWindows();
    }
    auto it = std::find(siblings->begin(), siblings->end(), handle);
    if (it == siblings->end()) return nullptr;
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return it + 1 == siblings->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings->begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

// IsDescendant counts the window itself, so that case is excluded first.
BOOL WINAPI IsChild(HWND parent, HWND handle)
{
    if (parent == handle) return FALSE;
    return IsDescendant(parent, handle) ? TRUE : FALSE;
}

// Top-level windows have no control identifier and give 0.
int WINAPI GetDlgCtrlID(HWND handle)
{
    Window* window = FindLocal(handle);
    return window && window->IsChild() ? static_cast<int>(window->id) : 0;
}

// Searches only the direct children, topmost first, and returns the first whose identifier
// matches.
HWND WINAPI GetDlgItem(HWND dialog, int controlId)
{
    Window* window = FindLocal(dialog);
    if (!window) return nullptr;
    for (HWND child : window->children)
        if (Window* c = Find(child); c && c->id == controlId) return child;
    return nullptr;
}

// GWLP_HWNDPARENT gives the parent of a child and the owner of a top-level window; an unknown
// index sets ERROR_INVALID_PARAMETER and returns 0.
LONG_PTR WINAPI GetWindowLongPtrA(HWND handle, int index)
{
    Window* window = FindLocal(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(window->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(window->IsChild() ? window->parent : window->owner);
    case GWLP_ID:
        return window->id;
    case GWL_STYLE:
        return static_cast<LONG_PTR>(window->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(window->exStyle);
    case GWLP_USERDATA:
        return window->userData;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

// Returns the previous value and sets ERROR_SUCCESS, so a previous value of 0 can be told from
// failure. GWLP_HWNDPARENT is not among the settable indices and fails like any unknown index.
LONG_PTR WINAPI SetWindowLongPtrA(HWND handle, int index, LONG_PTR value)
{
    Window* window = FindLocal(handle);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(window->procedure);
        window->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(window->instance);
        window->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_ID:
        previous = window->id;
        window->id = value;
        break;
    case GWLP_USERDATA:
        previous = window->userData;
        window->userData = value;
        break;
    case GWL_STYLE: {
        previous = static_cast<LONG_PTR>(window->style);
        // Visibility changes through ShowWindow only; the other bits are taken as they are.
        const DWORD visible = window->style & WS_VISIBLE;
        window->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | visible;
        // A top-level window that gains or loses its caption gains or loses the desktop's frame.
        const bool wasDecorated = (static_cast<DWORD>(previous) & WS_CAPTION) == WS_CAPTION;
        const bool decorated = (window->style & WS_CAPTION) == WS_CAPTION;
        if (!window->IsChild() && window->native && decorated != wasDecorated)
            Backend().SetDecorated(*window->native, decorated);
        break;
    }
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(window->exStyle);
        window->exStyle = static_cast<DWORD>(value);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return previous;
}

// The 32-bit view of the same slots: the pointer-sized value is cast to LONG.
LONG WINAPI GetWindowLongA(HWND window, int index)
{
    return static_cast<LONG>(GetWindowLongPtrA(window, index));
}

LONG WINAPI SetWindowLongA(HWND window, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtrA(window, index, value));
}

// The text goes through WM_SETTEXT, so the window procedure decides what is kept; the result is
// its answer turned into BOOL.
BOOL WINAPI SetWindowTextA(HWND handle, LPCSTR text)
{
    if (!FindLocal(handle)) return FALSE;
    return Send(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND handle, LPSTR text, int maxCount)
{
    if (!text || maxCount <= 0) return 0;
    // The buffer is emptied first, so even a failed call leaves a valid string; the result is the
    // count the WM_GETTEXT handler returns.
    text[0] = 0;
    if (!FindLocal(handle)) return 0;
    return static_cast<int>(
        Send(handle, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int WINAPI GetWindowTextLengthA(HWND handle)
{
    return FindLocal(handle) ? static_cast<int>(Send(handle, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// Returns the first local top-level window in Z order, not being destroyed, whose class matches
// without regard to case and whose title matches exactly; a null criterion matches any window.
// Only when none matches are other processes asked.
HWND WINAPI FindWindowA(LPCSTR className, LPCSTR windowName)
{
    for (HWND handle : TopLevelWindows()) {
        Window* window = FindLocal(handle);
        if (!window || window->destroying) continue;
        if (className && strcasecmp(window->windowClass->name.c_str(), className) != 0) continue;
        if (windowName && window->title != windowName) continue;
        return handle;
    }
    return FindRemoteWindow(className, windowName);
}
