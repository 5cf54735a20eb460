#pragma once
// The credits' scrolling list: a picture control that renders its lines once into a tall off-screen bitmap
// and, on a 20 ms timer, copies that bitmap into its page one pixel higher each time, starting again from the
// top after the last line.
#include "tessel/Tessel.h"

class CScrollingWindow : public Tessel::CImage {
  public:
    static constexpr int LINE_COUNT = 101;
    static constexpr int WIDTH = 216, HEIGHT = 3132, LINE_HEIGHT = 31;
    static constexpr int PAGE_X = 179;
    static constexpr int TIMER = 1, PERIOD_MS = 20;

    // The lines must outlive the window; the font is the caller's.
    CScrollingWindow(const char* const* lines, HFONT font);
    ~CScrollingWindow() override;

    void OnCreate() override;
    void OnPaint() override;
    void OnTimer(unsigned int timerId) override;

    void Start();
    void Stop();
    int GetOffset() const { return miOffset; }
    bool IsRunning() const { return mbRunning; }

  private:
    const char* const* mLines; // LINE_COUNT of them
    int miOffset = 0;
    bool mbRunning = false;
    HFONT mhLineFont;
    HDC mhOffscreenDC = nullptr;
    HBITMAP mhOffscreenBitmap = nullptr;
    HGDIOBJ mhPreviousBitmap = nullptr;
};
