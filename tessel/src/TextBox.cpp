/*
 * Implements a single-line text field drawn by hand: its window class copies the look of the
 * system edit class, and the text lives in the CWindow text buffer. OnChar appends one ANSI
 * character at a time after checks on length, digits, charset and pixel width. OnKeyDown removes
 * the last character on backspace and hands Enter to the parent window's object. OnPaint fills the
 * background, draws the text at the top left and places the caret after it. The caret exists only
 * between gaining focus or activation and losing it.
 */
#include <cwchar>
#include <stdexcept>
#include <string>

#include "ControlPainting.h"
#include "tessel/Controls.h"
#include "tessel/WinApp.h"

namespace Tessel {

const char* CTextBox::mpszClassName = "SkinTextBox";

namespace {
// Passed to RegisterOnce so that the class is registered only once per process.
bool gTextBoxClassRegistered = false;
constexpr DWORD TEXTBOX_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | 0x2001; // 0x50012001
constexpr COLORREF TEXT_COLOUR = RGB(95, 80, 80);
// These are the virtual-key codes that OnKeyDown compares against.
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_ENTER = 13;
constexpr int CARET_WIDTH = 2;
} // namespace

CTextBox::CTextBox()
{
    // The class borrows the style, icon, cursor and brush of the system's edit control.
    WNDCLASSEXA system{};
    system.cbSize = sizeof system;
    // A null instance asks for the system's class. If the call fails, the fields stay zero and the
    // class is registered with no icon, cursor or brush.
    GetClassInfoExA(nullptr, "EDIT", &system);
    RegisterOnce(gTextBoxClassRegistered, mpszClassName, system.style, system.hIcon, system.hCursor,
                 system.hbrBackground);
}

CTextBox::~CTextBox() { DestroyCaret(); }

void CTextBox::Create(CWindow* parent, int controlId, int x, int y)
{
    if (mhWnd) throw std::runtime_error("Cannot create the window twice!");
    CWindow::Create(0, mpszClassName, "TextBox", TEXTBOX_STYLE, x, y, 100, 100,
                    parent ? parent->GetHandle() : nullptr, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

// A null argument gives an empty set. Because OnChar requires every typed character to be in
// mCharset, an empty set blocks all typing.
void CTextBox::SetCharset(const char* characters) { mCharset = characters ? characters : ""; }

void CTextBox::SetMaxTextLength(int characters)
{
    // This only sends EM_LIMITTEXT. miMaxLength, which OnChar checks, is not changed, and nothing
    // happens before Create.
    if (mhWnd) SendMessageA(mhWnd, EM_LIMITTEXT, static_cast<WPARAM>(characters), 0);
}

int CTextBox::TextWidth(const wchar_t* text, int length) const
{
    // Measures with the control's font selected, just as OnPaint does, so the pixel limit matches
    // what is drawn.
    HDC dc = GetDC(mhWnd);
    HGDIOBJ previous = mhFont ? SelectObject(dc, mhFont) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    if (previous) SelectObject(dc, previous);
    ReleaseDC(mhWnd, dc);
    return extent.cx;
}

void CTextBox::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    RECT client;
    ::GetClientRect(mhWnd, &client);
    HBRUSH brush = CreateSolidBrush(mBackgroundColor);
    // The whole client area is filled on each paint because OnEraseBackground stops the system
    // from erasing it.
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    HGDIOBJ previous = PrepareText(dc, mhFont, mbTransparent, TEXT_COLOUR);
    int width = 0;
    if (mpText) {
        const int length = static_cast<int>(std::wcslen(mpText));
        TextOutW(dc, client.left, client.top, mpText, length);
        SIZE extent{};
        GetTextExtentPoint32W(dc, mpText, length, &extent);
        width = extent.cx;
    }
    if (previous) SelectObject(dc, previous);
    // The caret goes at the end of the text; for example, text 40 pixels wide puts it at x=40 on
    // the top line.
    SetCaretPos(width, 0);
    EndPaint(mhWnd, &ps);
}

void CTextBox::OnGotFocus()
{
    CWindow::OnGotFocus();
    // The caret has a fixed width of 2 pixels and a height of miCaretHeight.
    CreateCaret(mhWnd, nullptr, CARET_WIDTH, miCaretHeight);
    ::ShowCaret(mhWnd);
    Invalidate();
}

void CTextBox::OnLosingFocus()
{
    CWindow::OnLosingFocus();
    ::HideCaret(mhWnd);
    DestroyCaret();
}

void CTextBox::OnActivate()
{
    CWindow::OnActivate();
    CreateCaret(mhWnd, nullptr, CARET_WIDTH, miCaretHeight);
}

void CTextBox::OnDeactivate()
{
    CWindow::OnDeactivate();
    DestroyCaret();
}

void CTextBox::OnKeyDown(int key)
{
    CWindow::OnKeyDown(key);
    if (key == KEY_BACKSPACE) {
        if (mpText && *mpText) {
            // Builds a copy without the last character; SetText then makes its own copy.
            std::wstring shorter(mpText, std::wcslen(mpText) - 1);
            SetText(shorter.c_str());
            Invalidate();
        }
    } else if (key == KEY_ENTER) {
        HWND parent = GetParent(mhWnd);
        // Enter is dispatched at once as WM_KEYDOWN to the parent's object. GetParentWindow throws
        // EFailed when the parent is not one of the library's windows.
        if (CWindow* object = parent ? GetParentWindow() : nullptr) object->Dispatch(parent, WM_KEYDOWN, KEY_ENTER, 0);
    }
}

void CTextBox::OnChar(char character)
{
    CWindow::OnChar(character);
    const std::wstring current = mpText ? mpText : L"";
    // A miMaxLength of -1 means no limit. Otherwise input stops once the text holds miMaxLength
    // characters.
    if (miMaxLength != -1 && static_cast<int>(current.size()) >= miMaxLength) return;
    if (mbNumericalOnly && std::string("0123456789").find(character) == std::string::npos) return;
    if (mCharset.find(character) == std::string::npos) return;
    wchar_t wide = 0;
    // Characters that do not convert to exactly one wide character are dropped.
    if (MultiByteToWideChar(CP_ACP, 0, &character, 1, &wide, 1) != 1) return;
    const std::wstring candidate = current + wide;
    // The width must be strictly below the limit: with miMaxPixels at 100, a candidate exactly 100
    // pixels wide is rejected.
    if (miMaxPixels == -1 || TextWidth(candidate.c_str(), static_cast<int>(candidate.size())) < miMaxPixels)
        SetText(candidate.c_str());
    Invalidate();
}

} // namespace Tessel
