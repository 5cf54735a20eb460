/*
 * Runs the page shown after a game: SetGame stores what the frame hands over, OnPaint shows the
 * first result's decoded score, and a name field completes from the frame's player list. The arrow
 * buttons move miIndex through that list and the delete button removes the entry matching the
 * typed name; both then rewrite the field through ShowUser. OK or any key runs Accept, which adds
 * one high-score entry per result, saves the tables, adds a new name to the player list, writes
 * that list and asks the frame for the high-score page. OnCreate builds the name field, so it must
 * run before any of these.
 */
#include "launcher/CongratulationsWindow.h"

#include <cstdio>
#include <cstring>

#include "launcher/BaseWindow.h"
#include "launcher/Highscores.h"
#include "launcher/PageKit.h"
#include "text/TextTable.h"

namespace {
// Resource number of the page's own background skin, loaded in OnCreate.
constexpr WORD CONGRATULATIONS_SKIN = 219;
// Three picture resources per button, passed unchanged to PageKit::MakeButton.
constexpr WORD PREVIOUS_PICTURES[3] = {149, 150, 151};
constexpr WORD NEXT_PICTURES[3] = {146, 147, 148};
constexpr WORD DELETE_PICTURES[3] = {152, 153, 154};
} // namespace

// The page draws its own skin (219) with fonts of its own, and what it shows after a game comes from the
// frame (SetGame): the page skin, the text font and the main page it is handed are not kept.
CCongratulationsWindow::CCongratulationsWindow(CSkin*, HFONT, FSOUND_SAMPLE* click, CHighscores* highscores,
                                               CBaseWindow* frame, CMainWindow*)
    : mpClick(click), mpHighscores(highscores), mpFrame(frame)
{
}

// The skin and both fonts are made in OnCreate; the null checks cover a page destroyed before
// OnCreate ran.
CCongratulationsWindow::~CCongratulationsWindow()
{
    delete mpSkin;
    if (mhFont) DeleteObject(mhFont);
    if (mhBoldFont) DeleteObject(mhBoldFont);
}

void CCongratulationsWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin = new CSkin();
    mpSkin->Load(mhWnd, Tessel::CWinApp::GetWinApp()->GetResourceHandle(),
                 MAKEINTRESOURCEA(CONGRATULATIONS_SKIN), true, false);
    mpSkin->AssignToWindow(mhWnd, false);
    // Two fonts of the same face and size: the plain one for typed text and the bold one for the
    // completion the field proposes.
    mhFont = PageKit::MakeFont("Comic Sans MS", 26, 8, FW_NORMAL);
    mhBoldFont = PageKit::MakeFont("Comic Sans MS", 26, 8, FW_BOLD);
    PageKit::MakeBackButton(*this, OK);
    PageKit::MakeButton(*this, PREVIOUS_NAME, 392, 280, PREVIOUS_PICTURES);
    PageKit::MakeButton(*this, NEXT_NAME, 392, 295, NEXT_PICTURES);
    PageKit::MakeButton(*this, DELETE_NAME, 420, 280, DELETE_PICTURES);
    mpName = new CTextBox2();
    mpName->Create(this, NAME, 179, 282);
    mpName->Resize(211, 25);
    // Typing stops once the text is 83 pixels wide, although the box itself is 211 pixels wide.
    mpName->SetMaxTextLengthInPixels(83);
    mpName->SetNumericalOnly(false);
    mpName->SetText("");
    mpName->SetTransparentBackground(true);
    mpName->SetBackgroundColor(RGB(255, 245, 195));
    mpName->SetCaretSize(25);
    mpName->SetFont(mhFont);
    mpName->SetCompletionFont(mhBoldFont);
    // The field gets the frame's current players to complete from; SetGame and Accept refresh this
    // list whenever it may have changed.
    mpName->SetUsers(mpFrame->GetUsers());
}

void CCongratulationsWindow::SetGame(const LauncherOptions& options, const std::string& levelName,
                                     uint32_t gameNumber, const std::vector<ScrambledScore>& results)
{
    mOptions = options;
    mLevelName = levelName;
    muiGameNumber = gameNumber;
    mResults = results;
    // mpName is still null if the frame hands over a game before OnCreate, so the refresh is
    // skipped then.
    if (mpName) mpName->SetUsers(mpFrame->GetUsers());
    Invalidate();
}

void CCongratulationsWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    if (mpSkin) mpSkin->Blit(dc, 0, 0);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER);
    HGDIOBJ previous = SelectObject(dc, mhFont);
    const int centre = GetClientLeft() + GetClientWidth() / 2;
    char line[300];
    // Only the first result is shown; with no results the line reads 0 instead of reading past an
    // empty vector.
    std::snprintf(line, sizeof line, "%s %d", Text(54), mResults.empty() ? 0 : Unscramble(mResults.front()));
    TextOutA(dc, centre, 220, line, static_cast<int>(std::strlen(line)));
    TextOutA(dc, centre, 250, Text(53), static_cast<int>(std::strlen(Text(53))));
    SelectObject(dc, previous);
    EndPaint(mhWnd, &ps);
    // Focus is set only while the page is visible, so painting a hidden page does not pull the
    // keyboard away from the page in front.
    if (mpName && IsWindowVisible(mhWnd)) mpName->SetFocus();
}

void CCongratulationsWindow::OnKeyDown(int key)
{
    // The key is ignored: any key press confirms the name, just like the OK button.
    Accept();
}

void CCongratulationsWindow::Accept()
{
    PageKit::PlayClick(mpClick);
    // The same narrowed name goes into every entry; entry.name starts zeroed, and strncpy copies
    // at most 259 bytes, so the last byte stays a terminator.
    const std::string name = PlayerFiles::ToAnsi(mpName->GetValue());
    for (const ScrambledScore& result : mResults) {
        HighscoreEntry entry;
        std::strncpy(entry.name, name.c_str(), sizeof entry.name - 1);
        entry.gameNumber = muiGameNumber;
        entry.difficulty = mOptions.difficulty;
        entry.score = result;
        mpHighscores->AddEntry(mLevelName, entry);
    }
    // Saved once after all results are added; AddEntry returns 0 for a result it drops, and that
    // result is simply lost.
    mpHighscores->Save();
    std::vector<UserEntry>& users = mpFrame->GetUsers();
    // The wide text is compared with the stored names, so a name is new only when no stored name
    // matches exactly, letter case included.
    const std::wstring value = mpName->GetValue();
    bool known = false;
    for (const UserEntry& user : users)
        known = known || user.name == value;
    // A new player is added with an empty second field and false.
    if (!known) users.push_back(UserEntry{value, L"", false});
    PlayerFiles::WriteUsers(users);
    mpName->SetUsers(users);
    PageKit::PostToFrame(CmdHighscores, *this);
}

void CCongratulationsWindow::ShowUser()
{
    const std::vector<UserEntry>& users = mpFrame->GetUsers();
    if (users.empty()) {
        mpName->SetText(L"");
        mpName->ClearCompletion();
        mpName->SetIndex(-1);
    } else {
        mpName->SetText(users[static_cast<size_t>(miIndex)].name.c_str());
        mpName->ClearCompletion();
        mpName->SetIndex(miIndex);
    }
    mpName->Invalidate();
    mpName->Update();
}

void CCongratulationsWindow::StepName(int step)
{
    const int count = static_cast<int>(mpFrame->GetUsers().size());
    if (count == 0) return;
    // Adding count keeps the sum non-negative before the modulo, so stepping wraps both ways: with
    // 3 players, index 0 and step -1 give (0 - 1 + 3) % 3 = 2.
    miIndex = (miIndex + step + count) % count;
    ShowUser();
}

void CCongratulationsWindow::DeleteName()
{
    std::vector<UserEntry>& users = mpFrame->GetUsers();
    const std::wstring value = mpName->GetValue();
    // The user removed is the one whose name the field shows (not whichever the arrows last pointed at).
    size_t found = users.size();
    for (size_t i = 0; i < users.size() && found == users.size(); ++i)
        if (users[i].name == value) found = i;
    if (found == users.size()) return;
    users.erase(users.begin() + static_cast<std::ptrdiff_t>(found));
    // The index stays on the slot the removed user held, which now holds the next user; with 3
    // users, removing index 2 leaves 2, so the index is pulled back to 1.
    miIndex = static_cast<int>(found);
    if (miIndex >= static_cast<int>(users.size()))
        miIndex = users.empty() ? 0 : static_cast<int>(users.size()) - 1;
    mpName->SetUsers(users);
    ShowUser();
}

void CCongratulationsWindow::OnCommand(unsigned int first, long second)
{
    // The base handler runs first; then the control number in the low word picks the action, and
    // unknown numbers do nothing.
    CWindow::OnCommand(first, second);
    switch (LOWORD(first)) {
    case OK:
        Accept();
        break;
    case PREVIOUS_NAME:
        PageKit::PlayClick(mpClick);
        StepName(-1);
        break;
    case NEXT_NAME:
        PageKit::PlayClick(mpClick);
        StepName(1);
        break;
    case DELETE_NAME:
        PageKit::PlayClick(mpClick);
        DeleteName();
        break;
    default:
        break;
    }
}

void CCongratulationsWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    // After the base handling, the click position goes on to the frame.
    PageKit::PassClickToFrame(flags, x, y);
}
