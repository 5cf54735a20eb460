/*
 * Creates the application and its frame: it registers the frame's window class with an icon from
 * the resource library, creates a CBaseWindow of that class and publishes it through gFrame, then
 * centres the frame on the desktop and shows it. The destructor deletes the frame and then
 * unregisters the class.
 */
#include "launcher/LauncherApp.h"

#include "launcher/BaseWindow.h"
#include "text/TextTable.h"

namespace {
constexpr const char* FRAME_CLASS = "Launcher";
constexpr DWORD FRAME_STYLE = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN; // 0x92000000
constexpr WORD ICON = 101;
} // namespace

CLauncherApp::~CLauncherApp()
{
    delete mpFrame;
    mpFrame = nullptr;
    // A launcher made again in this process (the tests make several) registers its class anew.
    if (mhInstance) UnregisterClassA(FRAME_CLASS, mhInstance);
}

void CLauncherApp::Create(HINSTANCE instance, HINSTANCE previousInstance, HMODULE resourceLibrary,
                          LPSTR commandLine, int showCommand)
{
    mhResource = resourceLibrary;
    Tessel::CWinApp::Create(instance, previousInstance, commandLine, showCommand);
    mpFrame = new CBaseWindow();
    gFrame = mpFrame;
    RegisterWindowClass(FRAME_CLASS, CS_HREDRAW | CS_VREDRAW,
                        LoadIconA(GetResourceHandle(), MAKEINTRESOURCEA(ICON)),
                        LoadCursorA(nullptr, IDC_ARROW), reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6)));
    mpFrame->Create(0, FRAME_CLASS, Text(23), FRAME_STYLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, nullptr, nullptr);
    RECT desktop;
    ::GetWindowRect(GetDesktopWindow(), &desktop);
    const int desktopWidth = desktop.right - desktop.left, desktopHeight = desktop.bottom - desktop.top;
    // Centring uses the frame's own size. A 1024-wide desktop and a 640-wide frame give x = (1024
    // - 640) / 2 = 192.
    mpFrame->Move((desktopWidth - mpFrame->GetWidth()) / 2, (desktopHeight - mpFrame->GetHeight()) / 2);
    mpFrame->Show(showCommand);
    mpFrame->Update();
}
