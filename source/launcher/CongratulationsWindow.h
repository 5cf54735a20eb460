#pragma once
// The congratulations page: after a game whose score reaches the level's table, the player types a name
// (completed from the known players) and the results go into the high scores.
#include <string>
#include <vector>

#include "fsound.h"
#include "launcher/TextBox2.h"
#include "startup/HandOver.h"
#include "startup/ScrambledScore.h"
#include "tessel/Tessel.h"

class CHighscores;
class CBaseWindow;
class CMainWindow;

class CCongratulationsWindow : public Tessel::CWindow {
  public:
    CCongratulationsWindow(CSkin* pageSkin, HFONT textFont, FSOUND_SAMPLE* click, CHighscores* highscores,
                           CBaseWindow* frame, CMainWindow* mainPage);
    ~CCongratulationsWindow() override;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnKeyDown(int key) override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    void OnPaint() override;

    // What the frame hands over after a game.
    void SetGame(const LauncherOptions& options, const std::string& levelName, uint32_t gameNumber,
                 const std::vector<ScrambledScore>& results);
    CTextBox2* GetNameField() const { return mpName; }
    int GetIndex() const { return miIndex; }

    enum Control { OK = 1, PREVIOUS_NAME = 3, NEXT_NAME = 4, DELETE_NAME = 5, NAME = 6 };

  private:
    void Accept();
    void StepName(int step);
    void DeleteName();
    void ShowUser();

    FSOUND_SAMPLE* mpClick;
    CSkin* mpSkin = nullptr; // resource 219
    CTextBox2* mpName = nullptr;
    HFONT mhFont = nullptr, mhBoldFont = nullptr;
    CHighscores* mpHighscores;
    LauncherOptions mOptions;
    std::string mLevelName;
    uint32_t muiGameNumber = 0;
    std::vector<ScrambledScore> mResults;
    CBaseWindow* mpFrame;
    int miIndex = 0;
};
