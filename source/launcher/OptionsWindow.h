#pragma once
// The options page: full-screen refresh rate, vertical sync and music, on a copy of the player's options that
// the frame hands in and takes back. It also answers what the display offers, for the checks the frame makes
// after reading "options.ini".
#include <cstdint>
#include <set>

#include "fsound.h"
#include "startup/HandOver.h"
#include "tessel/Tessel.h"

class COptionsWindow : public Tessel::CWindow {
  public:
    COptionsWindow(CSkin* pageSkin, HFONT titleFont, FSOUND_SAMPLE* click);
    ~COptionsWindow() override = default;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

    void SetOptions(const LauncherOptions& options) { mOptions = options; }
    LauncherOptions GetOptions() const { return mOptions; }
    // The three button texts from the options.
    void Refresh();

    // The rates of the display's modes 800 wide or 600 high, and 0; only 0 when the game runs windowed.
    static std::set<uint16_t> ListRefreshRates();
    static bool CanSyncToRetrace();
    static bool CanPresentImmediately();

    enum Control { RATE = 2, SYNC = 3, MUSIC = 4, BACK = 5 };

  private:
    static DWORD PresentationIntervals();
    void SetRateText();

    CSkin* mpSkin;
    FSOUND_SAMPLE* mpClick;
    HFONT mhTitleFont;
    Tessel::CSkinButton* mpMusicButton = nullptr;
    Tessel::CSkinButton* mpSyncButton = nullptr;
    Tessel::CSkinButton* mpRateButton = nullptr;
    LauncherOptions mOptions;
    std::set<uint16_t> mRates;
    std::set<uint16_t>::iterator mCurrentRate;
    bool mbWarn = true;
    bool mbSyncFixed = false;  // the adapter offers only one of the two intervals
    bool mbMusicFixed = false; // no sound output
};
