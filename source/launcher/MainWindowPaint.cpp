// Painting the main page: the skin, the two previews with their captions, the selected level's title and
// best score.
#include <cstdio>
#include <cstring>

#include "launcher/MainWindow.h"
#include "text/TextTable.h"

namespace {

constexpr int PREVIEW_WIDTH = 200, PREVIEW_HEIGHT = 113;
constexpr int PREVIEW_X[2] = {83, 286}, PREVIEW_Y = 184;
constexpr int CAPTION_X[2] = {184, 386}, CAPTION_Y = 220;
constexpr COLORREF CAPTION_COLOUR = RGB(0, 255, 138);

// The text is centred only because OnPaint sets TA_CENTER first, so x is the middle of the text.
void Centred(HDC dc, int x, int y, const char* text)
{
    TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
}

} // namespace

void CMainWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    mpSkin->Blit(dc, 0, 0);
    // Each preview bitmap is selected into a memory DC and copied from there. The DC's earlier
    // object is put back before the DC is deleted.
    HDC memory = CreateCompatibleDC(dc);
    for (int s = 0; s < 2; ++s) {
        if (!mSlots[s].preview) continue;
        HGDIOBJ previous = SelectObject(memory, mSlots[s].preview);
        // The copy always has the fixed 200 by 113 size, whatever the bitmap's own size.
        BitBlt(dc, PREVIEW_X[s], PREVIEW_Y, PREVIEW_WIDTH, PREVIEW_HEIGHT, memory, 0, 0, SRCCOPY);
        SelectObject(memory, previous);
    }
    DeleteDC(memory);

    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER);
    HGDIOBJ previousFont = SelectObject(dc, mhCaptionFont);
    for (int s = 0; s < 2; ++s) {
        const std::string& caption = mSlots[s].caption;
        if (caption.empty()) continue;
        ::SetTextColor(dc, RGB(0, 0, 0));
        Centred(dc, CAPTION_X[s] + 3, CAPTION_Y + 3, caption.c_str());
        ::SetTextColor(dc, CAPTION_COLOUR);
        Centred(dc, CAPTION_X[s], CAPTION_Y, caption.c_str());
    }
    // The title and best score are drawn only when a level is selected, and miSelected is -1 for
    // an empty list.
    if (miSelected >= 0) {
        const int left = GetClientLeft(), top = GetClientTop();
        ::SetTextColor(dc, RGB(0, 0, 0));
        char line[300];
        std::snprintf(line, sizeof line, "%s %d", Text(73), BestScore());
        SelectObject(dc, mhScoreFont);
        Centred(dc, left + 275, top + 333, line);
        SelectObject(dc, mhTitleFont);
        Centred(dc, left + 275, top + 305, mLevels[static_cast<size_t>(miSelected)]->title);
    }
    // Puts the DC's original font back before EndPaint.
    SelectObject(dc, previousFont);
    EndPaint(mhWnd, &ps);
}
