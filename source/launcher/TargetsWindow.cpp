/*
 * Runs the target pictures page. The archive's game pictures are listed once when the window is
 * created, and mCurrent picks one of them. Each player setting in mSettings is matched to a
 * picture by its file name, and Refresh redraws both picture buttons from the current picture and
 * its setting. The page's buttons either change mSettings in place (mirror, restore, restore all,
 * load) and redraw, or post a command to the frame (choosing a picture, going back). Saving writes
 * mSettings through the settings file module and leaves it unchanged.
 */
#include "launcher/TargetsWindow.h"

#include <algorithm>
#include <cstring>

#include "archive/CFSReader.h"
#include "launcher/PageKit.h"
#include "launcher/TargetSettingsFile.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"
#include "toolbox/DataFolders.h"

namespace {

// Passed as one set to both picture buttons.
constexpr WORD PICTURE_BUTTON[3] = {200, 204, 205};
// Each description and pattern ends in a null, and the literal's own terminating null ends the
// list, as the common dialogs expect.
constexpr char FILTER[] = "User target settings\0*.boz\0";
constexpr size_t PATH_SIZE = 260;

// Reads a game picture out of the archive into the button; a picture the archive lacks is fatal (text 25).
void ShowGamePicture(Tessel::CSkinButton* button, const std::string& name)
{
    const std::string path = Folders::BillboardGfx + name;
    DWORD size = 0;
    const BYTE* data = gArchive.LoadFile(path, &size);
    if (!data) FatalError(25, path);
    // The guard hands the bytes back to the archive whenever the function is left, whether
    // SetImage returned or an exception passes through.
    struct Release {
        const BYTE*& bytes;
        ~Release() { gArchive.ReleaseFile(bytes); }
    } release{data};
    try {
        button->SetImage(data, size);
    } catch (const Tools::EFailed&) {
        FatalError(25, path);
    }
}

// The open or save dialog on the player's pictures folder; empty when cancelled.
std::string AskForFile(HWND owner, bool save)
{
    // Zeroed so the dialog opens with no file name filled in; nMaxFile bounds what it writes,
    // terminating null included.
    char path[PATH_SIZE] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = FILTER;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = PATH_SIZE;
    dialog.lpstrInitialDir = Folders::UserBillboards.c_str();
    // Saving asks before overwriting; opening accepts only an existing file.
    dialog.Flags = save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST;
    // A zero result means cancelled or failed, and both give the empty string that callers check
    // for.
    if (!(save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog))) return {};
    return path;
}

} // namespace

CTargetsWindow::CTargetsWindow(CSkin* pageSkin, HFONT titleFont, FSOUND_SAMPLE* click)
    : mpSkin(pageSkin), mpClick(click), mhTitleFont(titleFont)
{
}

CTargetsWindow::~CTargetsWindow()
{
    // The caption font is made in OnCreate, so it is null when the window was never created. The
    // title font and skin belong to the caller and are left alone.
    if (mhCaptionFont) DeleteObject(mhCaptionFont);
}

std::vector<std::string> CTargetsWindow::ListGamePictures()
{
    std::vector<std::string> names;
    gArchive.ListFiles(Folders::BillboardGfx, ".png", names, false);
    return names;
}

void CTargetsWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin->AssignToWindow(mhWnd, false);
    mhCaptionFont = PageKit::MakeFont("Arial Black", 24);
    const struct {
        int id, y, text;
    } buttons[] = {
        {MIRROR, 153, 55}, {RESTORE, 190, 56}, {RESTORE_ALL, 228, 57}, {LOAD, 282, 58}, {SAVE, 320, 59}};
    // The five text buttons share one column at x 213, top to bottom in this table's order.
    for (const auto& b : buttons)
        PageKit::MakeButton(*this, b.id, 213, b.y, PageKit::TEXT_BUTTON, Text(b.text), mhTitleFont);
    mpLeft = PageKit::MakeButton(*this, GAME_PICTURE, 101, 179, PICTURE_BUTTON);
    mpRight = PageKit::MakeButton(*this, REPLACEMENT, 376, 179, PICTURE_BUTTON);
    PageKit::MakeBackButton(*this, BACK);
    // Read once per window. With an empty list, mCurrent 0 already counts as no picture, and
    // Refresh then clears both buttons.
    mGamePictures = ListGamePictures();
    mCurrent = 0;
    Refresh();
}

TargetPictureSetting* CTargetsWindow::CurrentSetting()
{
    // An index past the list, as SelectGamePicture leaves for an unknown name, has no setting;
    // otherwise the first setting with the same file name wins.
    if (mCurrent >= mGamePictures.size()) return nullptr;
    for (TargetPictureSetting& s : mSettings)
        if (s.gamePicture == mGamePictures[mCurrent]) return &s;
    return nullptr;
}

std::string CTargetsWindow::GetCurrentGamePicture() const
{
    return mCurrent < mGamePictures.size() ? mGamePictures[mCurrent] : std::string();
}

std::string CTargetsWindow::GetCurrentReplacement() const
{
    // CurrentSetting only searches, so casting away const changes nothing.
    const TargetPictureSetting* s = const_cast<CTargetsWindow*>(this)->CurrentSetting();
    return s ? s->replacement : std::string();
}

void CTargetsWindow::SelectGamePicture(const std::string& name)
{
    // std::find gives end() for an absent name, so mCurrent becomes the list's size (12 for a list
    // of 12), and Refresh empties both buttons.
    mCurrent = static_cast<size_t>(std::find(mGamePictures.begin(), mGamePictures.end(), name) -
                                   mGamePictures.begin());
    Refresh();
}

void CTargetsWindow::SetReplacement(const std::string& name)
{
    if (mCurrent >= mGamePictures.size()) return;
    // A picture without a setting gets a new, unmirrored one; no pointer is kept past push_back,
    // since Refresh searches again.
    if (TargetPictureSetting* s = CurrentSetting())
        s->replacement = name;
    else
        mSettings.push_back({mGamePictures[mCurrent], name, false});
    Refresh();
}

void CTargetsWindow::Refresh()
{
    // Before OnCreate the buttons do not exist.
    if (!mpLeft) return;
    if (mCurrent >= mGamePictures.size()) {
        mpLeft->SetImage(nullptr);
        mpRight->SetImage(nullptr);
        return;
    }
    const std::string& picture = mGamePictures[mCurrent];
    ShowGamePicture(mpLeft, picture);
    const TargetPictureSetting* s = CurrentSetting();
    // The right button shows the replacement from the player's folder when there is one, else the
    // game picture itself; mirroring is applied after either image is set.
    if (s && !s->replacement.empty()) {
        // A player's picture that does not load shows as an empty button.
        try {
            mpRight->SetImage((Folders::UserBillboards + s->replacement).c_str());
        } catch (const Tools::EFailed&) {
            mpRight->SetImage(nullptr);
        }
    } else {
        ShowGamePicture(mpRight, picture);
    }
    if (s && s->mirrored) mpRight->MirrorImage();
}

void CTargetsWindow::Mirror()
{
    if (mCurrent >= mGamePictures.size()) return;
    TargetPictureSetting* s = CurrentSetting();
    // There are three cases. No setting gains a mirrored one. A setting that is only mirrored is
    // removed, since unmirrored it would say nothing. Otherwise the flag flips and the shown image
    // is flipped in place without reloading.
    if (!s) {
        mSettings.push_back({mGamePictures[mCurrent], "", true});
        Refresh();
    } else if (s->mirrored && s->replacement.empty()) {
        // s points into mSettings, so its distance from data() is its index.
        mSettings.erase(mSettings.begin() + (s - mSettings.data()));
        Refresh();
    } else {
        s->mirrored = !s->mirrored;
        mpRight->MirrorImage();
    }
}

void CTargetsWindow::LoadFile()
{
    const std::string path = AskForFile(mhWnd, false);
    if (path.empty()) return;
    mSettings.clear();
    // Load raises its own fatal errors for an unreadable file or a wrong version.
    mSettings = TargetSettingsFile::Load(path);
    Refresh();
}

void CTargetsWindow::SaveFile()
{
    std::string path = AskForFile(mhWnd, true);
    if (path.empty()) return;
    // The extension is added when the file's own name has none (a dot in a folder name does not count).
    const size_t slash = path.find_last_of("\\/");
    // For example "C:\Pics\mine" becomes "C:\Pics\mine.boz", while "mine.txt" is kept as typed.
    if (path.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) path += ".boz";
    TargetSettingsFile::Save(path, mSettings);
}

void CTargetsWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    const int id = LOWORD(first);
    // Only the page's own controls, ids 2 to 9, play the click; other commands stop after the base
    // handler.
    if (id < MIRROR || id > BACK) return;
    PageKit::PlayClick(mpClick);
    switch (id) {
    case MIRROR:
        Mirror();
        break;
    case RESTORE:
        // Restoring drops the current picture's setting, if there is one, so the game picture
        // shows unchanged on both sides.
        if (TargetPictureSetting* s = CurrentSetting())
            mSettings.erase(mSettings.begin() + (s - mSettings.data()));
        Refresh();
        break;
    case RESTORE_ALL:
        mSettings.clear();
        Refresh();
        break;
    case LOAD:
        LoadFile();
        break;
    case SAVE:
        SaveFile();
        break;
    case GAME_PICTURE:
        // The two picture buttons and Back leave the next step to the frame; the page's state does
        // not change here.
        PageKit::PostToFrame(CmdChooseGamePicture, *this);
        break;
    case REPLACEMENT:
        PageKit::PostToFrame(CmdChooseUserPicture, *this);
        break;
    case BACK:
        PageKit::PostToFrame(CmdMainMenu, *this);
        break;
    }
}

void CTargetsWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    // Clicks on the page go on to the frame as well.
    PageKit::PassClickToFrame(flags, x, y);
}

void CTargetsWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    mpSkin->Blit(dc, 0, 0);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    HGDIOBJ previous = SelectObject(dc, mhCaptionFont);
    const struct {
        int text, x, y;
    } captions[] = {{60, 143, 154}, {61, 418, 154}};
    for (const auto& c : captions) {
        // A zero-width rectangle with DT_CENTER and DT_NOCLIP centres each caption on its x.
        RECT at{c.x, c.y, c.x, c.y};
        DrawTextA(dc, Text(c.text), -1, &at, DT_CENTER | DT_NOCLIP);
    }
    // The previous font goes back before EndPaint, so the caption font is not left selected in the
    // DC when the destructor deletes it.
    SelectObject(dc, previous);
    EndPaint(mhWnd, &ps);
}
