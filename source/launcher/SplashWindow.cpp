#include "launcher/SplashWindow.h"

#include "launcher/PageKit.h"

namespace {
constexpr WORD SPLASH_SKIN = 163;
}

// The splash draws its own skin and no text: the page skin and the font it is handed stay unused.
CSplashWindow::CSplashWindow(CSkin*, HFONT, FSOUND_SAMPLE* click) : mpClick(click) {}

CSplashWindow::~CSplashWindow()
{
    delete mpSkin;
}

void CSplashWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin = new CSkin();
    mpSkin->Load(mhWnd, Tessel::CWinApp::GetWinApp()->GetResourceHandle(), MAKEINTRESOURCEA(SPLASH_SKIN),
                 true, false);
    mpSkin->AssignToWindow(mhWnd, false);
    PageKit::PostToFrame(CmdMainMenu, *this);
}

void CSplashWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    if (LOWORD(first) != 0) return;
    PageKit::PlayClick(mpClick);
    PageKit::PostToFrame(CmdMainMenu, *this);
}

void CSplashWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    PageKit::PostToFrame(CmdMainMenu, *this);
}

void CSplashWindow::OnPaint()
{
    PageKit::PaintSkin(mhWnd, mpSkin);
}
