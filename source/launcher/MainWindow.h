#pragma once
// The main menu: the levels in campaign order, two of them side by side with their previews, the difficulty,
// the five-digit game number with its dice, and the start of a game through the game object. After the game
// it records campaign progress and keeps the results for the high-score pages. It also plays the menu music.
//
// Definitions by concern: MainWindow.cpp (controls and commands), MainWindowLevels.cpp (the level list,
// availability, refreshing), MainWindowPaint.cpp, MainWindowGame.cpp (starting a game, the music).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fsound.h"
#include "startup/HandOver.h"
#include "startup/ScrambledScore.h"
#include "tessel/Tessel.h"

class CMainWindow : public Tessel::CWindow {
  public:
    CMainWindow(CSkin* mainSkin, HFONT textFont, FSOUND_SAMPLE* click);
    ~CMainWindow() override;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;
    void OnTimer(unsigned int timerId) override;

    void SetOptions(const LauncherOptions& options) { mOptions = options; }
    LauncherOptions GetOptions() const { return mOptions; }
    void SetTargetSettings(const std::vector<TargetPictureSetting>& settings) { mTargetSettings = settings; }
    const std::vector<TargetPictureSetting>& GetTargetSettings() const { return mTargetSettings; }
    const std::vector<ScrambledScore>& GetResults() const { return mResults; }
    std::string GetSelectedTitle() const;
    std::string GetSelectedName() const;
    uint32_t GetGameNumber() const;
    void SetMusicMuted(bool muted);
    void UpdateControls();

    // The level list and what the page shows, for the tests and the benchmark.
    const std::vector<LevelInfo*>& GetLevels() const { return mLevels; }
    int GetSelectedIndex() const { return miSelected; }
    int GetLeftIndex() const { return miLeft; }
    int GetDigit(int k) const { return mDigits[k]; }
    bool IsLevelAvailable(const LevelInfo& level) const;
    int GetMusicVolume() const { return miVolume; }
    int GetMusicChannel() const { return miChannel; }

    enum Control {
        START = 1,
        QUIT = 2,
        NEXT = 3,
        CREDITS = 5,
        OPTIONS = 6,
        HIGHSCORES = 7,
        TARGETS = 8,
        PREVIOUS = 9,
        DICE = 11,
        SELECT_RIGHT = 12,
        SELECT_LEFT = 13,
        DIFFICULTY_0 = 14,
        DIGIT_UP_0 = 18,
        DIGIT_DOWN_0 = 23,
    };
    static constexpr int DIGITS = 5;
    static constexpr int MUSIC_TIMER = 1;

    // The level title table (resource 144 of the resource library): version 1, a count, then key and value
    // lines ended by CR LF. A missing table or another version raises the fatal error with text 27.
    static std::map<std::string, std::string> ParseTitleTable(const std::string& bytes);

  private:
    struct Slot {
        HBITMAP preview = nullptr;
        bool greyed = false;
        std::string path;
        std::string caption;
        Tessel::CImage* frames[2] = {nullptr, nullptr}; // 232 available, 233 not
    };

    void BuildLevelList();
    void RefreshSlot(Slot& slot, int level);
    int NextIndex(int index) const;
    void StepNext();
    void StepPrevious();
    void Select(int index);
    void SetDigit(int k, int value);
    void RollDice();
    void StartGame();
    void StartMusic();
    void StopMusic();
    int32_t BestScore() const;
    LevelInfo* Selected() const;

    CSkin* mpSkin;
    FSOUND_SAMPLE* mpClick;

    std::vector<std::unique_ptr<LevelInfo>> mLevelStore;
    std::vector<LevelInfo*> mLevels; // campaign order
    std::map<std::string, int> mScenarios;
    std::vector<std::string> mCampaign;          // as read from "campaign.dat"
    std::vector<std::string> mCampaignScenarios; // the scenarios it names that exist, by campaign index
    int miLeft = 0;
    int miSelected = 0; // -1 when the list is empty
    LauncherOptions mOptions;
    std::vector<TargetPictureSetting> mTargetSettings;
    std::vector<ScrambledScore> mResults;

    FSOUND_STREAM* mpStream = nullptr;
    const BYTE* mpMusicBytes = nullptr;
    int miChannel = -1;
    int miVolume = 0;
    bool mbFadeIn = false;
    bool mbTimerRunning = false;

    Slot mSlots[2];
    std::map<int, Tessel::CSkinButton*> mButtons;
    Tessel::CImage* mpDigitFields[DIGITS] = {};
    int mDigits[DIGITS] = {};
    HFONT mhSmallFont = nullptr, mhTitleFont = nullptr, mhScoreFont = nullptr, mhCaptionFont = nullptr,
          mhDigitFont = nullptr;
};
