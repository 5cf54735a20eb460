/*
 * Runs the launcher's frame. Construction reads the options and the player list and checks the
 * options against this machine, and creation loads the shared skins, fonts and click sample and
 * shows only the splash page. The other pages are built the first time CmdMainMenu arrives. After
 * that, OnCommand hides the page that sent a command, shows the next page, and carries the options
 * between the main page and the options page. Destruction destroys the native window first, then
 * writes the files and frees the shared resources.
 */
#include "launcher/BaseWindow.h"

#include "launcher/ChooseTargetWindow.h"
#include "launcher/CongratulationsWindow.h"
#include "launcher/CreditsWindow.h"
#include "launcher/HighscoresWindow.h"
#include "launcher/MainWindow.h"
#include "launcher/OptionsWindow.h"
#include "launcher/PageKit.h"
#include "launcher/SplashWindow.h"
#include "launcher/TargetsWindow.h"
#include "startup/BackgroundMute.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"

// Cleared by the destructor only while it still points at the frame being destroyed.
CBaseWindow* gFrame = nullptr;

namespace {

constexpr WORD MAIN_SKIN = 131;
constexpr WORD PAGE_SKIN = 256;
constexpr WORD ICON = 101;
constexpr unsigned CLICK_MODE = 304; // 16-bit, mono, signed

// The window behind a command's second parameter, when it is one of ours.
Tessel::CWindow* Sender(long second)
{
    // The second parameter carries the sending window's handle. A null or dead handle gives null,
    // and so does a handle that GetWindow rejects with EFailed, so the result can always be passed
    // to Hide.
    HWND handle = reinterpret_cast<HWND>(second);
    if (!handle || !IsWindow(handle)) return nullptr;
    try {
        return Tessel::CWindow::GetWindow(handle);
    } catch (const Tessel::EFailed&) {
        return nullptr;
    }
}

void Hide(Tessel::CWindow* window)
{
    // A null sender is skipped, so a command that comes from no page still switches pages.
    if (window) window->Show(SW_HIDE);
}

} // namespace

CBaseWindow::CBaseWindow()
{
    // The options are checked against what this machine offers before any page sees them. Sound
    // only counts as available when FSOUND_GetMaxSamples reports a nonzero count.
    mOptions = PlayerFiles::ReadOptions(&mExtraOptions);
    PlayerFiles::OptionLimits limits;
    limits.refreshRates = COptionsWindow::ListRefreshRates();
    limits.soundOn = FSOUND_GetMaxSamples() != 0;
    limits.canSyncToRetrace = COptionsWindow::CanSyncToRetrace();
    limits.canPresentImmediately = COptionsWindow::CanPresentImmediately();
    PlayerFiles::CheckOptions(mOptions, limits);
    mUsers = PlayerFiles::ReadUsers();
    BackgroundMute::SetEnabled(mExtraOptions.muteInBackground);
}

CBaseWindow::~CBaseWindow()
{
    // The native window goes first, so that the pages are deleted (and the high scores written) while the
    // skins, fonts and the sample they use still exist.
    if (mhWnd) Destroy();
    // Runs after Destroy, so no page window of this class is left when the class is unregistered.
    if (mhPageClassInstance) UnregisterClassA(PageKit::PAGE_CLASS, mhPageClassInstance);
    PlayerFiles::WriteUsers(mUsers);
    PlayerFiles::WriteOptions(mOptions, mExtraOptions);
    delete mpMainSkin;
    delete mpPageSkin;
    if (mhTextFont) DeleteObject(mhTextFont);
    if (mhTitleFont) DeleteObject(mhTitleFont);
    if (mpClick) FSOUND_Sample_Free(mpClick);
    if (gFrame == this) gFrame = nullptr;
}

void CBaseWindow::OnCreate()
{
    CWindow::OnCreate();
    // The cursor stays hidden while the splash shows, and ShowMainMenu shows it again.
    HideCursor();
    mpClick = LoadSample(Folders::SoundFX + "click.wav", CLICK_MODE);
    mhTextFont = PageKit::MakeFont("Comic Sans MS", 24, 0, FW_NORMAL);
    mhTitleFont = PageKit::MakeFont("Arial Black", 34, 9);
    Tessel::CWinApp* app = Tessel::CWinApp::GetWinApp();
    // Kept so that the destructor unregisters the page class from the same instance.
    mhPageClassInstance = app->GetInstance();
    app->RegisterWindowClass(PageKit::PAGE_CLASS, CS_HREDRAW | CS_VREDRAW,
                             LoadIconA(app->GetResourceHandle(), MAKEINTRESOURCEA(ICON)),
                             LoadCursorA(nullptr, IDC_ARROW),
                             reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(6)));
    mpMainSkin = new CSkin();
    mpMainSkin->Load(mhWnd, app->GetResourceHandle(), MAKEINTRESOURCEA(MAIN_SKIN), true, false);
    mpMainSkin->AssignToWindow(mhWnd, true);
    mpPageSkin = new CSkin();
    mpPageSkin->Load(mhWnd, app->GetResourceHandle(), MAKEINTRESOURCEA(PAGE_SKIN), true, false);
    mpPageSkin->AssignToWindow(mhWnd, true);

    // Only the splash exists after creation. Every command except CmdMainMenu is ignored until
    // CreatePages has run.
    mpSplash = new CSplashWindow(mpPageSkin, mhTextFont, mpClick);
    PageKit::CreatePage(*mpSplash, *this);
    mpSplash->Show(SW_SHOW);
    mpSplash->Update();
}

void CBaseWindow::CreatePages()
{
    mpOptionsPage = new COptionsWindow(mpPageSkin, mhTitleFont, mpClick);
    mpHighscores = new CHighscoresWindow(mpPageSkin, mhTextFont, mpClick);
    mpMainPage = new CMainWindow(mpMainSkin, mhTextFont, mpClick);
    mpCredits = new CCreditsWindow(mpPageSkin, mhTextFont, mpClick);
    // Needs the high scores page, the frame and the main page, so it is created after them.
    mpCongratulations =
        new CCongratulationsWindow(mpPageSkin, mhTextFont, mpClick, mpHighscores, this, mpMainPage);
    mpTargets = new CTargetsWindow(mpPageSkin, mhTitleFont, mpClick);
    mpChooser = new CChooseTargetWindow(mpPageSkin, mhTitleFont, mpClick);
    // The pages start from the options read at construction.
    mpOptionsPage->SetOptions(mOptions);
    mpMainPage->SetOptions(mOptions);
    // Each page becomes a child of the frame and is then hidden. The credits page is hidden
    // through ShowPage rather than Show.
    for (Tessel::CWindow* page : std::initializer_list<Tessel::CWindow*>{
             mpOptionsPage, mpHighscores, mpMainPage, mpCredits, mpCongratulations, mpTargets, mpChooser})
        PageKit::CreatePage(*page, *this);
    mpChooser->Show(SW_HIDE);
    mpTargets->Show(SW_HIDE);
    mpCongratulations->Show(SW_HIDE);
    mpCredits->ShowPage(SW_HIDE);
    mpOptionsPage->Show(SW_HIDE);
    mpHighscores->Show(SW_HIDE);
    mpMainPage->Show(SW_HIDE);
}

void CBaseWindow::ShowMainMenu(Tessel::CWindow* sender)
{
    // The first main-menu command builds the pages. The options come from the options page, except
    // difficulty, which is taken from the main page. A difficulty chosen on the main menu
    // therefore survives a trip through the options page.
    if (!mpMainPage) CreatePages();
    Hide(sender);
    LauncherOptions options = mpOptionsPage->GetOptions();
    options.difficulty = mpMainPage->GetOptions().difficulty;
    mOptions = options;
    mpMainPage->SetOptions(mOptions);
    mpMainPage->UpdateControls();
    // Read again on every return, so changes made on the targets page reach the main page.
    mpMainPage->SetTargetSettings(mpTargets->GetSettings());
    mpMainPage->Show(SW_SHOW);
    ShowCursor();
}

void CBaseWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    const int command = LOWORD(first);
    // Recorded before the guard below, so GetLastCommand also reports commands that were ignored
    // because the pages did not exist yet.
    miLastCommand = command;
    Tessel::CWindow* sender = Sender(second);
    if (command != CmdMainMenu && !mpMainPage) return; // every other command comes from a page
    switch (command) {
    case CmdMainMenu:
        ShowMainMenu(sender);
        break;
    case CmdOptions:
        Hide(sender);
        // The main page holds the newest options while it is showing, so the options page is
        // refreshed from them.
        mOptions = mpMainPage->GetOptions();
        mpOptionsPage->SetOptions(mOptions);
        mpOptionsPage->Refresh();
        mpOptionsPage->Show(SW_SHOW);
        break;
    case CmdHighscores:
        Hide(sender);
        mpHighscores->SetLevel(mpMainPage->GetSelectedName(), mpMainPage->GetSelectedTitle());
        mpHighscores->Show(SW_SHOW);
        break;
    case CmdCredits:
        Hide(sender);
        mpCredits->ShowPage(SW_SHOW);
        break;
    case CmdTargets:
        Hide(sender);
        mpTargets->Show(SW_SHOW);
        // A choice is applied only on a return from the chooser with a non-empty name. Mode true
        // selects a game picture, and false sets the player's own picture as the replacement. Back
        // clears the choice, so nothing changes.
        if (sender == mpChooser && !mpChooser->GetChosen().empty()) {
            if (mpChooser->GetMode())
                mpTargets->SelectGamePicture(mpChooser->GetChosen());
            else
                mpTargets->SetReplacement(mpChooser->GetChosen());
        }
        break;
    case CmdGameOver: {
        const std::vector<ScrambledScore>& results = mpMainPage->GetResults();
        // Congratulations appear only when there is at least one result and the first one
        // qualifies for the selected level's high scores. Otherwise the player returns to the main
        // menu.
        if (!results.empty() && mpHighscores->Qualifies(mpMainPage->GetSelectedName(), results.front())) {
            Hide(sender);
            mOptions = mpMainPage->GetOptions();
            mpCongratulations->SetGame(mOptions, mpMainPage->GetSelectedName(), mpMainPage->GetGameNumber(),
                                       results);
            mpCongratulations->Show(SW_SHOW);
        } else {
            ShowMainMenu(sender);
        }
        break;
    }
    case CmdChooseGamePicture:
        Hide(sender);
        mpChooser->Open(true, mpTargets->GetCurrentGamePicture());
        mpChooser->Show(SW_SHOW);
        break;
    case CmdChooseUserPicture:
        Hide(sender);
        mpChooser->Open(false, mpTargets->GetCurrentReplacement());
        mpChooser->Show(SW_SHOW);
        break;
    case CmdMusicOff:
        // The music toggles update the master options and refresh the options page, but they show
        // or hide no page.
        mpMainPage->SetMusicMuted(true);
        mOptions.music = false;
        mpOptionsPage->Refresh();
        break;
    case CmdMusicOn:
        mpMainPage->SetMusicMuted(false);
        mOptions.music = true;
        mpOptionsPage->Refresh();
        break;
    default:
        break;
    }
}

void CBaseWindow::OnKeyDown(int key)
{
    // F12 quits from the frame, and every other key goes to the base handler.
    if (key == VK_F12)
        Quit();
    else
        CWindow::OnKeyDown(key);
}

void CBaseWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    // The system moves a frameless window whose caption it thinks was grabbed.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
}

void CBaseWindow::OnActivateApp(DWORD threadId)
{
    CWindow::OnActivateApp(threadId);
    BackgroundMute::OnActivateApp(true);
}

void CBaseWindow::OnDeactivateApp(DWORD threadId)
{
    CWindow::OnDeactivateApp(threadId);
    BackgroundMute::OnActivateApp(false);
}

void CBaseWindow::OnDestroy()
{
    CWindow::OnDestroy();
    // Only the pointers are cleared here. Clearing them makes the getters return null and makes
    // OnCommand ignore page commands from now on.
    mpMainPage = nullptr;
    mpSplash = nullptr;
    mpOptionsPage = nullptr;
    mpHighscores = nullptr;
    mpCredits = nullptr;
    mpCongratulations = nullptr;
    mpTargets = nullptr;
    mpChooser = nullptr;
    Quit();
}
