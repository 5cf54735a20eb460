/*
 * Draws the high-score page for one level: SetLevel picks the level name used for lookups and the
 * title that is drawn, and OnPaint draws the header row and seven rows from GetEntry, decoding
 * each score only to print it. The tables are read with Load when the page is built and written
 * with Save when it is destroyed. OnCreate must load the page's own skin and fonts before painting
 * shows text; until then OnPaint skips the skin and selects null fonts.
 */
#include "launcher/HighscoresWindow.h"

#include <cstdio>
#include <cstring>

#include "launcher/PageKit.h"
#include "text/TextTable.h"

namespace {
constexpr WORD HIGHSCORE_SKIN = 178;
constexpr int BACK = 1;
constexpr COLORREF INK = RGB(115, 45, 45);
// Horizontal centres of the five columns, relative to the client left edge; text is drawn
// centre-aligned on them.
constexpr int COLUMNS[5] = {102, 174, 269, 355, 441};
constexpr int HEADS[5] = {44, 45, 46, 47, 49};
// Text numbers for difficulties 0 to 3; any other stored difficulty prints as an empty cell.
constexpr int DIFFICULTY_TEXTS[4] = {41, 42, 43, 64};
} // namespace

// The page draws its own skin (178); the frame's page skin is not needed.
CHighscoresWindow::CHighscoresWindow(CSkin*, HFONT textFont, FSOUND_SAMPLE* click)
    : mhTextFont(textFont), mpClick(click)
{
    // The tables are read once when the page is built, so later file changes are not seen.
    Load();
}

CHighscoresWindow::~CHighscoresWindow()
{
    // Writing at destruction also keeps any entries added through this object since it was built.
    Save();
    delete mpSkin;
    if (mhBoldFont) DeleteObject(mhBoldFont);
    if (mhRowFont) DeleteObject(mhRowFont);
}

void CHighscoresWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin = new CSkin();
    mpSkin->Load(mhWnd, Tessel::CWinApp::GetWinApp()->GetResourceHandle(), MAKEINTRESOURCEA(HIGHSCORE_SKIN),
                 true, false);
    mpSkin->AssignToWindow(mhWnd, false);
    mhBoldFont = PageKit::MakeFont("Comic Sans MS", 17, 0, FW_BOLD);
    mhRowFont = PageKit::MakeFont("Comic Sans MS", 17, 0, FW_NORMAL);
    PageKit::MakeButton(*this, BACK, PageKit::BACK_X, PageKit::BACK_Y, PageKit::BACK_PICTURES, nullptr,
                        mhTextFont, INK);
}

void CHighscoresWindow::SetLevel(const std::string& name, const std::string& title)
{
    mLevelName = name;
    mLevelTitle = title;
    Invalidate();
}

void CHighscoresWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    if (LOWORD(first) != BACK) return;
    PageKit::PlayClick(mpClick);
    PageKit::PostToFrame(CmdMainMenu, *this);
}

void CHighscoresWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    PageKit::PassClickToFrame(flags, x, y);
}

void CHighscoresWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    if (mpSkin) mpSkin->Blit(dc, 0, 0);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER);
    ::SetTextColor(dc, INK);
    HGDIOBJ previous = SelectObject(dc, mhBoldFont);
    // The title uses fixed coordinates, not offsets from the client area as the columns do.
    TextOutA(dc, 282, 146, mLevelTitle.c_str(), static_cast<int>(mLevelTitle.size()));
    const int left = GetClientLeft(), top = GetClientTop();
    for (int c = 0; c < 5; ++c)
        TextOutA(dc, left + COLUMNS[c], top + 168, Text(HEADS[c]),
                 static_cast<int>(std::strlen(Text(HEADS[c]))));
    SelectObject(dc, mhRowFont);
    for (int place = 1; place <= PLACES; ++place) {
        const HighscoreEntry e = GetEntry(mLevelName, place);
        // Rows are 20 pixels apart, from top + 193 for place 1 down to top + 313 for place 7.
        const int y = top + 193 + 20 * (place - 1);
        char number[16];
        const auto out = [&](int column, const char* text) {
            TextOutA(dc, left + COLUMNS[column], y, text, static_cast<int>(std::strlen(text)));
        };
        std::snprintf(number, sizeof number, "%d", place);
        out(0, number);
        out(1, e.name);
        std::snprintf(number, sizeof number, "%d", static_cast<int>(e.gameNumber));
        out(2, number);
        out(3, e.difficulty >= 0 && e.difficulty <= 3 ? Text(DIFFICULTY_TEXTS[e.difficulty]) : "");
        std::snprintf(number, sizeof number, "%d", Unscramble(e.score));
        out(4, number);
    }
    // The original font is put back before EndPaint, so neither page font stays selected into the
    // device context.
    SelectObject(dc, previous);
    EndPaint(mhWnd, &ps);
}
