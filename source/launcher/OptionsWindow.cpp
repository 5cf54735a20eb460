/*
 * Shows and edits the refresh rate, vertical sync and music settings held in mOptions. The rates
 * come from the display modes of the current adapter, read through Direct3D 8. The sync and music
 * buttons are disabled when the adapter or the sound system leaves no choice. Each command updates
 * mOptions and redraws the button texts through Refresh, and music changes and Back are also
 * posted to the frame.
 */
#include "launcher/OptionsWindow.h"

#include <cstdio>
#include <cstring>

#include "d3d8.h"
#include "launcher/PageKit.h"
#include "startup/GameGlobals.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"

namespace {
constexpr int RATE_WARNING = 81;
}

COptionsWindow::COptionsWindow(CSkin* pageSkin, HFONT titleFont, FSOUND_SAMPLE* click)
    : mpSkin(pageSkin), mpClick(click), mhTitleFont(titleFont), mRates(ListRefreshRates()),
      mCurrentRate(mRates.begin())
{
}

std::set<uint16_t> COptionsWindow::ListRefreshRates()
{
    std::set<uint16_t> rates;
    // In windowed mode the set ends up holding only 0.
    if (!gGameGlobals.IsWindowed()) {
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d) FatalError(6);
        const UINT adapter = gGameGlobals.CurrentAdapter();
        const UINT modes = d3d->GetAdapterModeCount(adapter);
        for (UINT m = 0; m < modes; ++m) {
            D3DDISPLAYMODE mode{};
            if (d3d->EnumAdapterModes(adapter, m, &mode) == D3D_OK &&
                (mode.Width == 800 || mode.Height == 600))
                rates.insert(static_cast<uint16_t>(mode.RefreshRate));
        }
        d3d->Release();
    }
    // 0 is always present and, being the smallest value, is begin(). SetRateText shows it as
    // Text(38) rather than as a number.
    rates.insert(0);
    return rates;
}

DWORD COptionsWindow::PresentationIntervals()
{
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!d3d) FatalError(6);
    D3DCAPS8 caps{};
    d3d->GetDeviceCaps(gGameGlobals.CurrentAdapter(), D3DDEVTYPE_HAL, &caps);
    d3d->Release();
    return caps.PresentationIntervals;
}

bool COptionsWindow::CanSyncToRetrace()
{
    return (PresentationIntervals() & D3DPRESENT_INTERVAL_ONE) != 0;
}

bool COptionsWindow::CanPresentImmediately()
{
    return (PresentationIntervals() & D3DPRESENT_INTERVAL_IMMEDIATE) != 0;
}

void COptionsWindow::OnCreate()
{
    CWindow::OnCreate();
    mpSkin->AssignToWindow(mhWnd, false);
    mpRateButton = PageKit::MakeButton(*this, RATE, 330, 177, PageKit::TEXT_BUTTON, nullptr, mhTitleFont);
    mpSyncButton = PageKit::MakeButton(*this, SYNC, 330, 236, PageKit::TEXT_BUTTON, nullptr, mhTitleFont);
    const bool retrace = CanSyncToRetrace(), immediate = CanPresentImmediately();
    // Sync is fixed when exactly one of the two intervals is supported. With both or neither, the
    // button stays enabled.
    mbSyncFixed = retrace != immediate;
    if (mbSyncFixed) mpSyncButton->Disable();
    mpMusicButton = PageKit::MakeButton(*this, MUSIC, 330, 297, PageKit::TEXT_BUTTON, nullptr, mhTitleFont);
    // Without a sound driver, music cannot be switched, and Refresh shows it as off.
    mbMusicFixed = FSOUND_GetNumDrivers() == 0;
    if (mbMusicFixed) mpMusicButton->Disable();
    PageKit::MakeBackButton(*this, BACK);
    Refresh();
}

void COptionsWindow::SetRateText()
{
    mCurrentRate = mRates.find(mOptions.refreshRate);
    // A stored rate the set does not hold falls back to 0.
    if (mCurrentRate == mRates.end()) mCurrentRate = mRates.begin();
    if (*mCurrentRate != 0) {
        char text[16];
        std::snprintf(text, sizeof text, "%dHz", static_cast<int>(*mCurrentRate));
        mpRateButton->SetText(text);
        mbWarn = false;
    } else {
        mpRateButton->SetText(Text(38));
    }
    mpRateButton->Invalidate();
}

void COptionsWindow::Refresh()
{
    if (!mhWnd) return;
    SetRateText();
    // An adapter that offers only one way of presenting shows that way and cannot change it.
    const bool sync = mbSyncFixed ? CanSyncToRetrace() : mOptions.verticalSync;
    mpSyncButton->SetText(Text(sync ? 39 : 40));
    mpSyncButton->Invalidate();
    const bool music = mbMusicFixed ? false : mOptions.music;
    mpMusicButton->SetText(Text(music ? 39 : 40));
    mpMusicButton->Invalidate();
}

void COptionsWindow::OnCommand(unsigned int first, long second)
{
    CWindow::OnCommand(first, second);
    const int id = LOWORD(first);
    // Commands outside RATE to BACK are ignored without a click.
    if (id < RATE || id > BACK) return;
    PageKit::PlayClick(mpClick);
    switch (id) {
    case RATE: {
        // With only 0 in the set there is nothing to cycle.
        if (mRates.size() <= 1) break;
        // The warning is decided before stepping, so it shows only when leaving 0 while mbWarn is
        // set. SetRateText then clears mbWarn because it shows a nonzero rate. With rates {0, 60,
        // 75}, presses go 60, 75 and wrap back to 0.
        const bool warn = mbWarn && mCurrentRate == mRates.begin();
        ++mCurrentRate;
        if (mCurrentRate == mRates.end()) mCurrentRate = mRates.begin();
        mOptions.refreshRate = *mCurrentRate;
        SetRateText();
        if (warn) MessageBoxA(mhWnd, Text(RATE_WARNING), Text(23), MB_ICONEXCLAMATION);
        break;
    }
    case SYNC:
        mOptions.verticalSync = !mOptions.verticalSync;
        Refresh();
        break;
    case MUSIC:
        mOptions.music = !mOptions.music;
        PageKit::PostToFrame(mOptions.music ? CmdMusicOn : CmdMusicOff, *this);
        Refresh();
        break;
    case BACK:
        PageKit::PostToFrame(CmdMainMenu, *this);
        break;
    }
}

void COptionsWindow::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    PageKit::PassClickToFrame(flags, x, y);
}

void COptionsWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    mpSkin->Blit(dc, 0, 0);
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // Captions end at x = left + 320, just left of the buttons at x 330, on baselines 200, 260 and
    // 319.
    SetTextAlign(dc, TA_RIGHT | TA_BASELINE);
    HGDIOBJ previous = SelectObject(dc, mhTitleFont);
    const int left = GetClientLeft(), top = GetClientTop();
    const struct {
        int text, y;
    } captions[] = {{35, 200}, {36, 260}, {37, 319}};
    for (const auto& c : captions)
        TextOutA(dc, left + 320, top + c.y, Text(c.text), static_cast<int>(std::strlen(Text(c.text))));
    SelectObject(dc, previous);
    EndPaint(mhWnd, &ps);
}
