#pragma once
// The one application object: instance handles, command line, show state, window-class registration, the
// message loop and the window procedure of every window the library creates.
#include "win32.h"

namespace Tessel {

class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp& other);
    CWinApp& operator=(const CWinApp& other);

    // Stores the values and makes this object the application; EAlreadyCreated when one exists already.
    void Create(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showState);

    // The application object; ENoApplication when there is none.
    static CWinApp* GetWinApp();

    HINSTANCE GetInstance() const { return mhInstance; }
    // The module resources come from: the resource handle, or the instance when none is set.
    HINSTANCE GetResourceHandle() const { return mhResource ? mhResource : mhInstance; }
    HINSTANCE GetPreviousInstance() const { return mhPreviousInstance; }
    LPSTR GetCommandLine() const { return mpszCommandLine; }
    int GetShowState() const { return miShowState; }

    // Registers a class whose window procedure is WindowProc; EFailed when the system refuses.
    void RegisterWindowClass(LPCSTR className, UINT classStyle, HICON icon, HCURSOR cursor, HBRUSH background);
    void UnregisterWindowClass(LPCSTR className);

    // Gets, translates and dispatches messages until the quit message; returns its exit code.
    int Run();

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM first, LPARAM second);

protected:
    HINSTANCE mhInstance = nullptr;
    // Set by a derived application before Create (the launcher keeps its resource library here).
    HINSTANCE mhResource = nullptr;
    HINSTANCE mhPreviousInstance = nullptr;
    LPSTR mpszCommandLine = nullptr;
    int miShowState = 0;

private:
    static CWinApp* mpWinApp;
};

} // namespace Tessel
