#pragma once
// The credits page: a scrolling list of who made the program and what it is built on.
#include "fsound.h"
#include "launcher/ScrollingWindow.h"
#include "tessel/Tessel.h"

class CCreditsWindow : public Tessel::CWindow {
  public:
    CCreditsWindow(CSkin* pageSkin, HFONT textFont, FSOUND_SAMPLE* click);
    ~CCreditsWindow() override = default;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;
    // SW_SHOW starts the list from the top; then the page is shown with the command.
    virtual void ShowPage(int showCommand);

    CScrollingWindow* GetList() const { return mpList; }
    static const char* const* Lines();

  private:
    CSkin* mpSkin;
    FSOUND_SAMPLE* mpClick;
    HFONT mhFont;
    CScrollingWindow* mpList = nullptr;
};
