/*
 * Extends the library text box with name completion. Each typed character is appended and the user
 * list searched again, while Backspace shortens the text and drops the completion. mCompletion and
 * mbAlternate describe the current match, and OnPaint draws the typed text and the completion side
 * by side.
 */
#include "launcher/TextBox2.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {
constexpr const char* TYPABLE = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz ";
constexpr COLORREF TYPED_COLOUR = RGB(95, 80, 80);
constexpr COLORREF COMPLETION_COLOUR = RGB(32, 32, 192);
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
} // namespace

void CTextBox2::ClearCompletion()
{
    mCompletion.clear();
    mbAlternate = false;
}

std::wstring CTextBox2::GetValue() const
{
    return std::wstring(mpText ? mpText : L"") + mCompletion;
}

void CTextBox2::SearchCompletion()
{
    ClearCompletion();
    const std::wstring typed = mpText ? mpText : L"";
    // The first user whose name starts with the typed text wins. With "Jo" typed and users Anna,
    // Joe, John, the completion is "e" and miIndex is 1. An exact match gives an empty completion
    // but still sets the index; no match leaves miIndex as it was.
    for (size_t i = 0; i < mUsers.size(); ++i) {
        const std::wstring& name = mUsers[i].name;
        if (name.compare(0, typed.size(), typed) == 0 && name.size() >= typed.size()) {
            mCompletion = name.substr(typed.size());
            mbAlternate = mUsers[i].flag;
            miIndex = static_cast<int>(i);
            return;
        }
    }
}

void CTextBox2::OnChar(char character)
{
    const std::wstring typed = mpText ? mpText : L"";
    // A limit of -1 is switched off. A character is refused only once the text before it already
    // reaches the limit.
    if (miMaxPixels != -1 && TextWidth(typed.c_str(), static_cast<int>(typed.size())) >= miMaxPixels) return;
    if (miMaxLength != -1 && static_cast<int>(typed.size()) >= miMaxLength) return;
    if (mbNumericalOnly && !std::strchr("0123456789", character)) return;
    if (character == 0 || !std::strchr(TYPABLE, character)) return;
    // The character is appended in the ANSI code page, and the result is converted back to wide.
    const std::string narrow = PlayerFiles::ToAnsi(typed);
    char appended[300];
    std::snprintf(appended, sizeof appended, "%s%c", narrow.c_str(), character);
    SetText(PlayerFiles::ToWide(appended).c_str());
    SearchCompletion();
    Invalidate();
}

void CTextBox2::OnKeyDown(int key)
{
    if (key == KEY_BACKSPACE) {
        if (mpText && *mpText) {
            // Only the last character goes. The completion is cleared and not searched again until
            // the next character.
            const std::wstring shorter(mpText, std::wcslen(mpText) - 1);
            SetText(shorter.c_str());
        }
        ClearCompletion();
        Invalidate();
    } else if (key == KEY_ENTER) {
        // The library's text box hands Enter to the page.
        CTextBox::OnKeyDown(key);
    } else {
        // Other keys bypass CTextBox's own handler.
        CWindow::OnKeyDown(key);
    }
}

void CTextBox2::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    RECT client;
    ::GetClientRect(mhWnd, &client);
    HBRUSH brush = CreateSolidBrush(mBackgroundColor);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    SetBkMode(dc, mbTransparent ? TRANSPARENT : OPAQUE);
    // The completion font draws the whole text when the matched user's flag is set.
    HFONT font = mbAlternate && mhCompletionFont ? mhCompletionFont : mhFont;
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    const std::wstring typed = mpText ? mpText : L"";
    SIZE extent{};
    GetTextExtentPoint32W(dc, typed.c_str(), static_cast<int>(typed.size()), &extent);
    ::SetTextColor(dc, TYPED_COLOUR);
    TextOutW(dc, client.left, client.top, typed.c_str(), static_cast<int>(typed.size()));
    ::SetTextColor(dc, COMPLETION_COLOUR);
    // The completion starts where the typed text ends, measured in the font just selected, and the
    // caret goes there too.
    TextOutW(dc, client.left + extent.cx, client.top, mCompletion.c_str(),
             static_cast<int>(mCompletion.size()));
    if (previous) SelectObject(dc, previous);
    SetCaretPos(extent.cx, 0);
    EndPaint(mhWnd, &ps);
}
