#pragma once
// What the launcher's pages share: the page commands of the frame, the window class and style of a page,
// the click sound, handing clicks and commands to the frame, and making skinned buttons and fonts.
#include <string>

#include "fsound.h"
#include "tessel/Tessel.h"

// The commands the frame acts on (low word of WM_COMMAND; the second parameter is the sending page).
enum PageCommand : int {
    CmdMainMenu = 1,
    CmdOptions = 2,
    CmdHighscores = 3,
    CmdCredits = 4,
    CmdTargets = 5,
    CmdGameOver = 6,
    CmdChooseGamePicture = 7,
    CmdChooseUserPicture = 8,
    CmdMusicOff = 9,
    CmdMusicOn = 10,
};

namespace PageKit {

constexpr const char* PAGE_CLASS = "MainWindow";
constexpr DWORD PAGE_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS; // 0x52000000
constexpr int BACK_X = 31, BACK_Y = 354;
constexpr WORD BACK_PICTURES[3] = {139, 140, 141};
constexpr WORD TEXT_BUTTON[3] = {220, 221, 222};
constexpr int MUSIC_TIMER = 1;

// Creates the page as a child of the frame covering its client area.
void CreatePage(Tessel::CWindow& page, Tessel::CWindow& frame);
// FSOUND_PlaySound on a free channel (nothing without a sample).
void PlayClick(FSOUND_SAMPLE* click);
// Posts the page command to the frame, naming the sender.
void PostToFrame(int command, const Tessel::CWindow& sender);
// The frame's OnLButtonDown with the click, so that dragging a page moves the frame.
void PassClickToFrame(unsigned int flags, int x, int y);

// A skinned button of the resource library's pictures; with a text, in the font and colour.
Tessel::CSkinButton* MakeButton(Tessel::CWindow& parent, int id, int x, int y, const WORD (&pictures)[3],
                                const char* text = nullptr, HFONT font = nullptr, COLORREF colour = 0);
Tessel::CSkinButton* MakeBackButton(Tessel::CWindow& parent, int id);

HFONT MakeFont(const char* face, int height, int width = 0, int weight = FW_NORMAL);
// Blits the skin at (0, 0) of the window in a paint cycle.
void PaintSkin(HWND window, CSkin* skin);

} // namespace PageKit
