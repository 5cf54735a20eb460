/*
 * Helpers that every launcher page calls. A page is created at (0, 0) filling the frame's client
 * area, so page and frame coordinates coincide. Pages reach the frame only through the global
 * gFrame, either by posting WM_COMMAND with a page command or by dispatching a click to it
 * directly. Buttons and fonts are built from resources and GDI calls, and painting is a single
 * skin blit.
 */
#include "launcher/PageKit.h"

#include "launcher/BaseWindow.h"

namespace PageKit {

void CreatePage(Tessel::CWindow& page, Tessel::CWindow& frame)
{
    page.Create(0, PAGE_CLASS, "", PAGE_STYLE, 0, 0, frame.GetClientWidth(), frame.GetClientHeight(),
                frame.GetHandle(), nullptr);
}

void PlayClick(FSOUND_SAMPLE* click)
{
    if (click) FSOUND_PlaySound(FSOUND_FREE, click);
}

void PostToFrame(int command, const Tessel::CWindow& sender)
{
    // With no frame nothing is sent. The command is queued, so the frame acts on it only after the
    // page's own handler has returned.
    if (gFrame)
        gFrame->PostMessage(WM_COMMAND, static_cast<WPARAM>(command),
                            reinterpret_cast<LPARAM>(sender.GetHandle()));
}

void PassClickToFrame(unsigned int flags, int x, int y)
{
    // Dispatch runs the frame's handler at once, with the page's coordinates. These need no
    // translation because the page lies at the frame's client origin.
    if (gFrame && gFrame->GetHandle())
        gFrame->Dispatch(gFrame->GetHandle(), WM_LBUTTONDOWN, flags,
                         static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))));
}

Tessel::CSkinButton* MakeButton(Tessel::CWindow& parent, int id, int x, int y, const WORD (&pictures)[3],
                                const char* text, HFONT font, COLORREF colour)
{
    auto* button = new Tessel::CSkinButton();
    button->Create(&parent, id, x, y, MAKEINTRESOURCEA(pictures[0]), MAKEINTRESOURCEA(pictures[1]),
                   MAKEINTRESOURCEA(pictures[2]), nullptr);
    if (font) button->SetFont(font);
    button->SetTextColor(colour);
    if (text) button->SetText(text);
    return button;
}

Tessel::CSkinButton* MakeBackButton(Tessel::CWindow& parent, int id)
{
    return MakeButton(parent, id, BACK_X, BACK_Y, BACK_PICTURES);
}

HFONT MakeFont(const char* face, int height, int width, int weight)
{
    // Only face, height, width and weight vary. Escapement, italic, underline, strike-out and the
    // precision and quality fields stay 0, with ANSI_CHARSET.
    return CreateFontA(height, width, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
}

void PaintSkin(HWND window, CSkin* skin)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    // BeginPaint and EndPaint run even without a skin, so the update region is validated and
    // WM_PAINT does not keep coming.
    if (skin) skin->Blit(dc, 0, 0);
    EndPaint(window, &ps);
}

} // namespace PageKit
