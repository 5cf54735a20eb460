#pragma once
// The splash page: shown while the frame builds its pages; it asks for the main menu as soon as it exists.
#include "fsound.h"
#include "tessel/Tessel.h"

class CSplashWindow : public Tessel::CWindow {
  public:
    CSplashWindow(CSkin* pageSkin, HFONT font, FSOUND_SAMPLE* click);
    ~CSplashWindow() override;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

  private:
    CSkin* mpSkin = nullptr; // its own skin, resource 163
    FSOUND_SAMPLE* mpClick;
};
