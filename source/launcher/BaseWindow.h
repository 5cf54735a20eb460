#pragma once
// The launcher's frame: a shaped window that owns every page as a child and switches between them on page
// commands. It holds what the pages share (two skins, two fonts, the click sample), the master copy of the
// player's options and the list of known players, read when it is made and written when it ends.
#include <vector>

#include "fsound.h"
#include "launcher/PlayerFiles.h"
#include "tessel/Tessel.h"

class CMainWindow;
class CSplashWindow;
class COptionsWindow;
class CHighscoresWindow;
class CCreditsWindow;
class CCongratulationsWindow;
class CTargetsWindow;
class CChooseTargetWindow;

class CBaseWindow : public Tessel::CWindow {
  public:
    // Reads "options.ini" (with the checks after reading) and "users.ini", and mutes in the background as the
    // options say.
    CBaseWindow();
    // Writes "users.ini" and "options.ini" and frees the shared resources.
    ~CBaseWindow() override;

    void OnCommand(unsigned int first, long second) override;
    void OnCreate() override;
    void OnDestroy() override;
    void OnKeyDown(int key) override;
    void OnLButtonDown(unsigned int flags, int x, int y) override;
    // The launcher stops or becomes the active application: the sound follows (BackgroundMute).
    void OnActivateApp(DWORD threadId) override;
    void OnDeactivateApp(DWORD threadId) override;

    CHighscoresWindow* GetHighscores() const { return mpHighscores; }
    std::vector<UserEntry>& GetUsers() { return mUsers; }
    const LauncherOptions& GetOptions() const { return mOptions; }
    const PlayerFiles::ExtraOptions& GetExtraOptions() const { return mExtraOptions; }
    int GetLastCommand() const { return miLastCommand; }

    // The pages, for the launcher's tests and benchmark.
    CMainWindow* GetMainPage() const { return mpMainPage; }
    CSplashWindow* GetSplash() const { return mpSplash; }
    COptionsWindow* GetOptionsPage() const { return mpOptionsPage; }
    CCreditsWindow* GetCredits() const { return mpCredits; }
    CCongratulationsWindow* GetCongratulations() const { return mpCongratulations; }
    CTargetsWindow* GetTargets() const { return mpTargets; }
    CChooseTargetWindow* GetChooser() const { return mpChooser; }

  private:
    void CreatePages();
    void ShowMainMenu(Tessel::CWindow* sender);

    HINSTANCE mhPageClassInstance = nullptr; // where the pages' window class is registered
    CSkin* mpMainSkin = nullptr;
    CSkin* mpPageSkin = nullptr;
    HFONT mhTextFont = nullptr;
    HFONT mhTitleFont = nullptr;
    FSOUND_SAMPLE* mpClick = nullptr;
    LauncherOptions mOptions;
    PlayerFiles::ExtraOptions mExtraOptions; // no page changes them; written back as read
    int miLastCommand = 0;
    std::vector<UserEntry> mUsers;
    CMainWindow* mpMainPage = nullptr;
    CSplashWindow* mpSplash = nullptr;
    COptionsWindow* mpOptionsPage = nullptr;
    CHighscoresWindow* mpHighscores = nullptr;
    CCreditsWindow* mpCredits = nullptr;
    CCongratulationsWindow* mpCongratulations = nullptr;
    CTargetsWindow* mpTargets = nullptr;
    CChooseTargetWindow* mpChooser = nullptr;
};

// The frame of the running launcher (null when there is none); pages post their commands to it.
extern CBaseWindow* gFrame;
