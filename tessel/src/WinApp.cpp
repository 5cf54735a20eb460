/*
 * Holds the process's single application object. Create records the WinMain arguments, makes this
 * instance the one GetWinApp returns, and refuses a second application. Every class registered
 * through RegisterWindowClass uses WindowProc. On WM_CREATE, WindowProc stores the CWindow passed
 * as the creation parameter in the window's user data, and from then on routes each message to
 * that object's Dispatch. Run pumps messages until GetMessage reports quit or an error.
 */
#include "tessel/WinApp.h"

#include "tessel/Exceptions.h"
#include "tessel/Window.h"

namespace Tessel {

CWinApp* CWinApp::mpWinApp = nullptr;

CWinApp::CWinApp() = default;

CWinApp::~CWinApp()
{
    // Only the registered instance clears the global, so destroying a copy leaves the application
    // in place.
    if (mpWinApp == this) mpWinApp = nullptr;
    mhInstance = mhResource = mhPreviousInstance = nullptr;
    mpszCommandLine = nullptr;
    miShowState = 0;
}

// A copy shares the same handles and command-line pointer but does not become the application.
CWinApp::CWinApp(const CWinApp& other) { *this = other; }

CWinApp& CWinApp::operator=(const CWinApp& other)
{
    mhInstance = other.mhInstance;
    mhResource = other.mhResource;
    mhPreviousInstance = other.mhPreviousInstance;
    mpszCommandLine = other.mpszCommandLine;
    miShowState = other.miShowState;
    return *this;
}

void CWinApp::Create(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState)
{
    // A second Create throws EAlreadyCreated, even when it is called on the same object.
    if (mpWinApp) throw EAlreadyCreated();
    mhInstance = instance;
    mhPreviousInstance = previousInstance;
    mpszCommandLine = commandLine;
    miShowState = showState;
    mpWinApp = this;
}

CWinApp* CWinApp::GetWinApp()
{
    if (!mpWinApp) throw ENoApplication();
    return mpWinApp;
}

void CWinApp::RegisterWindowClass(LPCSTR className, UINT classStyle, HICON icon, HCURSOR cursor, HBRUSH background)
{
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = classStyle;
    wc.lpfnWndProc = &CWinApp::WindowProc;
    // Classes are registered for the application's instance, which is also the instance
    // CWindow::Create passes when making windows.
    wc.hInstance = mhInstance;
    wc.hIcon = icon;
    wc.hCursor = cursor;
    wc.hbrBackground = background;
    wc.lpszClassName = className;
    if (!RegisterClassExA(&wc)) throw EFailed();
}

void CWinApp::UnregisterWindowClass(LPCSTR className)
{
    if (!UnregisterClassA(className, mhInstance)) throw EFailed();
}

int CWinApp::Run()
{
    MSG msg{};
    // A result of 0 (WM_QUIT) or -1 (an error) ends the loop.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    // After WM_QUIT, wParam holds the exit code given to PostQuitMessage.
    return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK CWinApp::WindowProc(HWND window, UINT message, WPARAM first, LPARAM second)
{
    CWindow* object = nullptr;
    // Messages that arrive before WM_CREATE find no object in the user data and go to
    // DefWindowProcA.
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(second);
        object = create ? static_cast<CWindow*>(create->lpCreateParams) : nullptr;
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    } else {
        object = reinterpret_cast<CWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    }
    if (!object) return DefWindowProcA(window, message, first, second);
    return object->Dispatch(window, message, first, second);
}

} // namespace Tessel
