#pragma once
// The launcher application: makes the frame, centres it on the desktop and shows it; Run (the library's
// message loop) then lasts until the player quits.
#include "tessel/Tessel.h"

class CBaseWindow;

class CLauncherApp : public Tessel::CWinApp {
  public:
    CLauncherApp() = default;
    ~CLauncherApp() override;

    // Takes the resource library as the module of every skin and button picture, then creates the application
    // and the frame.
    void Create(HINSTANCE instance, HINSTANCE previousInstance, HMODULE resourceLibrary, LPSTR commandLine,
                int showCommand);

    CBaseWindow* GetFrame() const { return mpFrame; }

  private:
    CBaseWindow* mpFrame = nullptr;
};
