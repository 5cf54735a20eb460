/*
 * Builds the credits page: Lines fills a shared array of line pointers, twelve empty lines
 * followed by the credit lines, and OnCreate hands that array to a scrolling list child. ShowPage
 * restarts the scroll whenever the page is shown, and the back button stops it before asking the
 * frame for the main menu. The page paints the skin the frame handed in and assigns it to its
 * window, but never deletes it.
 */
#include "launcher/CreditsWindow.h"

#include "launcher/PageKit.h"
#include "text/TextTable.h"

namespace {

// Picture resource passed to the scrolling list when it is created.
constexpr WORD LIST_PICTURE = 202;
// Control number of the back button, tested in OnCommand.
constexpr int BACK = 0;

// The lines after the twelve empty ones; a number stands for that text of the text table.
struct CreditLine {
    // Text table number, or -1 to use line instead.
    int text;
    const char* line;
};
constexpr CreditLine CREDITS[] = {
    {-1, "Quelvar"},
    {-1, ""},
    {50, nullptr},
    {-1, "The Quelvar"},
    {-1, "developers"},
    {-1, ""},
    {74, nullptr},
    {-1, "The Quelvar"},
    {-1, "developers"},
    {-1, ""},
    {51, nullptr},
    {-1, "Drawn by our"},
    {-1, "picture generator"},
    {-1, ""},
    {52, nullptr},
    {-1, "Synthesised by"},
    {-1, "our generator"},
    {-1, "Voices made with"},
    {-1, "eSpeak NG (GPL 3)"},
    {-1, ""},
    {77, nullptr},
    {-1, "Our own mixer"},
    {-1, "on SDL2 (zlib)"},
    {-1, "Ogg Vorbis: libogg,"},
    {-1, "libvorbis (BSD)"},
    {-1, ""},
    {-1, "Built with"},
    {-1, "SDL2 (zlib)"},
    {-1, "pixman (MIT)"},
    {-1, "libpng (libpng)"},
    {-1, "libjpeg-turbo"},
    {-1, "(IJG, BSD)"},
    {-1, "FreeType (FTL)"},
    {-1, "fontconfig (MIT)"},
    {-1, "bzip2 (BSD-style)"},
    {-1, "libmd (BSD)"},
    {-1, ""},
    {-1, "Fonts"},
    {-1, "Liberation (OFL)"},
    {-1, "Comic Neue (OFL)"},
    {-1, "Bebas Neue (OFL)"},
    {-1, "DejaVu (free,"},
    {-1, "Bitstream Vera)"},
    {-1, ""},
    {75, nullptr},
    {-1, "GoogleTest (BSD)"},
    {-1, "libFuzzer, ASan"},
    {-1, ""},
    {76, nullptr},
    {-1, "Everyone who plays"},
    {-1, "and tells us"},
    {-1, "what they found"},
};
// The twelve empty lines before the credits let the list start with blank lines above the first
// credit.
constexpr int FIRST_CREDIT = 12;
// Fails the build if a credit line would land past the end of the list's fixed number of lines.
static_assert(FIRST_CREDIT + std::size(CREDITS) <= CScrollingWindow::LINE_COUNT);

// Shared by every caller of Lines and by the scrolling list, which keeps this pointer; each call
// rewrites it in place.
const char* gLines[CScrollingWindow::LINE_COUNT];

} // namespace

const char* const* CCreditsWindow::Lines()
{
    for (int i = 0; i < CScrollingWindow::LINE_COUNT; ++i)
        gLines[i] = "";
    for (size_t i = 0; i < std::size(CREDITS); ++i)
        gLines[FIRST_CREDIT + i] = CREDITS[i].text >= 0 ? Text(CREDITS[i].text) : CREDITS[i].line;
    return gLines;
}

CCreditsWindow::CCreditsWindow(CSkin* pageSkin, HFONT textFont, FSOUND_SAMPLE* click)
    : mpSkin(pageSkin), mpClick(click), mhFont(textFont)
{
}

void CCreditsWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin->AssignToWindow(mhWnd, false);
    // Lines must fill gLines before the list is built on it.
    Lines();
    mpList = new CScrollingWindow(gLines, mhFont);
    mpList->Create(this, 0, 0, nullptr, MAKEINTRESOURCEA(LIST_PICTURE), 0);
    mpList->SetText("");
    PageKit::MakeBackButton(*this, BACK);
}

void CCreditsWindow::ShowPage(int showCommand)
{
    // Only SW_SHOW restarts the scroll; hiding the page leaves the list's state unchanged.
    if (showCommand == SW_SHOW) mpList->Start();
    Show(showCommand);
}

void CCreditsWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    if (LOWORD(first) != BACK) return;
    PageKit::PlayClick(mpClick);
    // The scroll stops before the page switches, so it does not keep running while the page is
    // hidden.
    mpList->Stop();
    PageKit::PostToFrame(CmdMainMenu, *this);
}

void CCreditsWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    PageKit::PassClickToFrame(flags, x, y);
}

void CCreditsWindow::OnPaint()
{
    PageKit::PaintSkin(mhWnd, mpSkin);
}
