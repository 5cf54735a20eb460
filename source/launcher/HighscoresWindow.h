#pragma once
// The high-score page, which is also the program's one high-score table: it reads "highscores.dat" when it is
// made and writes it when it ends, and shows the table of one level.
#include <string>

#include "fsound.h"
#include "launcher/Highscores.h"
#include "tessel/Tessel.h"

class CHighscoresWindow : public Tessel::CWindow, public CHighscores {
  public:
    CHighscoresWindow(CSkin* pageSkin, HFONT textFont, FSOUND_SAMPLE* click);
    ~CHighscoresWindow() override;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

    // The name selects the table; the title is drawn above it.
    void SetLevel(const std::string& name, const std::string& title);
    const std::string& GetLevelName() const { return mLevelName; }

  private:
    HFONT mhTextFont;
    FSOUND_SAMPLE* mpClick;
    CSkin* mpSkin = nullptr; // resource 178
    HFONT mhBoldFont = nullptr, mhRowFont = nullptr;
    std::string mLevelName, mLevelTitle;
};
