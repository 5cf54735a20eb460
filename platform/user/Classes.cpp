// Window classes: registration per instance, lookup without regard to case, and the system classes whose
// style, icon, cursor and brush other classes may borrow ("STATIC", "EDIT", "BUTTON").
#include <strings.h>

#include <map>

#include "user/WindowManager.h"
#include "win32_kernel.h"

namespace platform::user {
namespace {

constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;

std::vector<std::shared_ptr<WindowClass>>& Classes()
{
    static auto* classes = new std::vector<std::shared_ptr<WindowClass>>;
    return *classes;
}

void AddSystemClasses()
{
    struct SystemClass {
        const char* name;
        UINT style;
        LPCSTR cursor;
        int brush; // COLOR_xxx + 1, or 0
    };
    // The style bits Windows gives its own control classes.
    const SystemClass systemClasses[] = {
        {"STATIC", CS_DBLCLKS | CS_PARENTDC, IDC_ARROW, 0},
        {"EDIT", CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM, 0},
        {"BUTTON", CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, IDC_ARROW, 0},
    };
    for (const auto& s : systemClasses) {
        auto windowClass = std::make_shared<WindowClass>();
        windowClass->name = s.name;
        windowClass->style = s.style;
        windowClass->procedure = DefWindowProcA;
        windowClass->cursor = LoadCursorA(nullptr, s.cursor);
        windowClass->background =
            s.brush ? reinterpret_cast<HBRUSH>(static_cast<intptr_t>(s.brush)) : nullptr;
        windowClass->system = true;
        Classes().push_back(windowClass);
    }
}

std::vector<std::shared_ptr<WindowClass>>& AllClasses()
{
    static bool added = false;
    if (!added) {
        added = true;
        AddSystemClasses();
    }
    return Classes();
}

// Classes registered by one module are private to it; a window class name is looked up for the instance
// given, then among the system classes. (The whole program is one module here, so any instance also finds the
// classes of the others, as Windows does for the classes of the executable.)
std::shared_ptr<WindowClass> Lookup(const char* name, HINSTANCE instance, bool systemToo)
{
    if (!name) return nullptr;
    if (IS_INTRESOURCE(name)) return nullptr; // class atoms are not handed out
    std::shared_ptr<WindowClass> any;
    for (auto& c : AllClasses()) {
        if (strcasecmp(c->name.c_str(), name) != 0) continue;
        if (c->system) {
            if (systemToo && !any) any = c;
            continue;
        }
        if (c->instance == instance) return c;
        if (!any || any->system) any = c;
    }
    return any;
}

ATOM Register(const WNDCLASSEXA& wc)
{
    if (!wc.lpszClassName || IS_INTRESOURCE(wc.lpszClassName) || !wc.lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (auto& c : AllClasses())
        if (!c->system && c->instance == wc.hInstance && strcasecmp(c->name.c_str(), wc.lpszClassName) == 0) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = wc.lpszClassName;
    windowClass->instance = wc.hInstance;
    windowClass->style = wc.style;
    windowClass->procedure = wc.lpfnWndProc;
    windowClass->icon = wc.hIcon;
    windowClass->smallIcon = wc.hIconSm ? wc.hIconSm : wc.hIcon;
    windowClass->cursor = wc.hCursor;
    windowClass->background = wc.hbrBackground;
    AllClasses().push_back(windowClass);
    // Atoms are small positive numbers from 0xC000, as Windows gives registered classes.
    static ATOM next = 0xC000;
    return next < 0xFFFF ? next++ : next;
}

} // namespace

std::shared_ptr<WindowClass> FindClass(const char* name, HINSTANCE instance)
{
    return Lookup(name, instance, true);
}

} // namespace platform::user

using namespace platform;
using namespace platform::user;

ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Register(*windowClass);
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* windowClass)
{
    if (!windowClass) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = windowClass->style;
    wc.lpfnWndProc = windowClass->lpfnWndProc;
    wc.hInstance = windowClass->hInstance;
    wc.hIcon = windowClass->hIcon;
    wc.hCursor = windowClass->hCursor;
    wc.hbrBackground = windowClass->hbrBackground;
    wc.lpszMenuName = windowClass->lpszMenuName;
    wc.lpszClassName = windowClass->lpszClassName;
    return Register(wc);
}

BOOL WINAPI UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    auto& classes = AllClasses();
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        WindowClass& c = **it;
        if (c.system || c.instance != instance || !className || IS_INTRESOURCE(className) ||
            strcasecmp(c.name.c_str(), className) != 0)
            continue;
        if (c.windows > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE instance, LPCSTR className, LPWNDCLASSEXA out)
{
    if (!out) return FALSE;
    std::shared_ptr<WindowClass> c = Lookup(className, instance, true);
    if (!c || (!c->system && c->instance != instance)) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->cbSize = sizeof(WNDCLASSEXA);
    out->style = c->style;
    out->lpfnWndProc = c->procedure;
    out->cbClsExtra = 0;
    out->cbWndExtra = 0;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    out->lpszMenuName = nullptr;
    out->lpszClassName = className;
    out->hIconSm = c->smallIcon;
    return TRUE;
}
