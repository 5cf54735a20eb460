/*
 * Provides an owner-drawn child button painted from skins: normal, pressed and hover bitmaps from
 * the application's resource module, plus an optional disabled skin. An optional picture is drawn
 * over the skin with magenta treated as transparent, and any text is centred on top. Create
 * registers the class once, makes the window, loads the skins and shapes the window to the normal
 * skin, resizing the window to match it. Mouse messages drive mbHover and mbPressed. Entering the
 * shape captures the mouse so that leaving it is noticed, and a release inside the shape after a
 * press posts WM_COMMAND with the control ID to the parent.
 */
#include <stdexcept>

#include "ControlPainting.h"
#include "tessel/Controls.h"
#include "tessel/Exceptions.h"
#include "tessel/Tools.h"
#include "tessel/WinApp.h"

namespace Tessel {

// A single class name is shared by every button.
const char* CSkinButton::mpszClassName = "SkinButton";
// Raised in the constructor and lowered in the destructor, so it counts the buttons that exist.
unsigned int CSkinButton::muiCount = 0;

namespace {
// Passed to RegisterOnce so that the class is registered only when the first button is created.
bool gButtonClassRegistered = false;
constexpr DWORD BUTTON_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW; // 0x5400000B
constexpr COLORREF DISABLED_TEXT = RGB(125, 125, 120);
constexpr COLORREF COLOUR_KEY = RGB(255, 0, 255);

// The Load result is ignored. If loading fails, the skin holds no bitmap, and its Blit then draws
// nothing. GetWinApp throws ENoApplication when no application object exists.
CSkin* LoadResourceSkin(HWND owner, LPCSTR name)
{
    auto* skin = new CSkin();
    skin->Load(owner, CWinApp::GetWinApp()->GetResourceHandle(), name, true, false);
    return skin;
}
} // namespace

CSkinButton::CSkinButton()
{
    // Calling GetWinApp here makes construction throw ENoApplication before the count changes.
    CWinApp::GetWinApp();
    ++muiCount;
}

// The button owns all four skins and the picture bitmap.
CSkinButton::~CSkinButton()
{
    delete mpNormalSkin;
    delete mpHoverSkin;
    delete mpPressedSkin;
    delete mpDisabledSkin;
    if (mhPicture) DeleteObject(mhPicture);
    --muiCount;
}

void CSkinButton::Create(CWindow* parent, int controlId, int x, int y, LPCSTR normalImage, LPCSTR hoverImage,
                         LPCSTR pressedImage, const char* pictureFile)
{
    if (mhWnd) throw std::runtime_error("Cannot create the window twice!");
    RegisterOnce(gButtonClassRegistered, mpszClassName, CS_HREDRAW | CS_VREDRAW, nullptr,
                 LoadCursorA(nullptr, IDC_ARROW), nullptr);
    // The size passed here is replaced when AssignToWindow below resizes the window to the normal
    // skin's bitmap.
    CWindow::Create(0, mpszClassName, "SkinButton", BUTTON_STYLE, x, y, CW_USEDEFAULT, CW_USEDEFAULT,
                    parent ? parent->GetHandle() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
    // The skins are loaded after the window exists because each one uses mhWnd as the owner for
    // building its region.
    mpNormalSkin = LoadResourceSkin(mhWnd, normalImage);
    mpPressedSkin = LoadResourceSkin(mhWnd, pressedImage);
    mpHoverSkin = LoadResourceSkin(mhWnd, hoverImage);
    if (pictureFile) {
        try {
            // If the picture file fails to load, the button is left without a picture and Create
            // still succeeds.
            mhPicture = Tools::LoadPicture(pictureFile);
        } catch (const Tools::EFailed&) {
            mhPicture = nullptr;
        }
    }
    SetTransparentBackground(true);
    mpNormalSkin->AssignToWindow(mhWnd, true);
    // By default the picture fills the client area, which at this point has the normal skin's
    // size.
    SetImagePosition(0, 0, GetClientWidth(), GetClientHeight());
}

void CSkinButton::Create2(LPCSTR resourceName)
{
    // Any earlier disabled skin is replaced, and the button owns the new one from then on.
    delete mpDisabledSkin;
    mpDisabledSkin = LoadResourceSkin(mhWnd, resourceName);
}

void CSkinButton::SetImage(const char* fileName)
{
    if (mhPicture) DeleteObject(mhPicture);
    mhPicture = nullptr;
    // The old picture is already freed, so if LoadPicture throws here the button ends up with no
    // picture.
    if (fileName) mhPicture = Tools::LoadPicture(fileName);
    Invalidate();
}

void CSkinButton::SetImage(const void* data, unsigned int size)
{
    if (mhPicture) DeleteObject(mhPicture);
    mhPicture = nullptr;
    // A size of 0 makes LoadPicture treat data as a file path.
    if (data) mhPicture = Tools::LoadPicture(data, size);
    Invalidate();
}

void CSkinButton::SetImagePosition(int x, int y, int width, int height)
{
    miPictureX = x;
    miPictureY = y;
    miPictureWidth = width;
    miPictureHeight = height;
}

// The result is 0 by 0 when there is no picture, because info starts zeroed. A top-down bitmap's
// negative height is made positive.
SIZE CSkinButton::GetImageSize() const
{
    BITMAP info{};
    if (mhPicture) GetObjectA(mhPicture, sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

void CSkinButton::MirrorImage()
{
    if (mhPicture) Tools::MirrorImage(mhPicture);
    Invalidate();
}

void CSkinButton::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    // The disabled skin is used only when one was set and the window is disabled. Otherwise the
    // order is pressed, then hover, then normal, and a pressed button shifts its text one pixel
    // right and down.
    const bool disabled = mpDisabledSkin && !IsWindowEnabled(mhWnd);
    int offset = 0;
    if (disabled) {
        mpDisabledSkin->Blit(dc, 0, 0);
    } else if (mbPressed) {
        if (mpPressedSkin) mpPressedSkin->Blit(dc, 0, 0);
        offset = 1;
    } else if (CSkin* skin = mbHover ? mpHoverSkin : mpNormalSkin) {
        skin->Blit(dc, 0, 0);
    }
    if (mhPicture) {
        HDC memory = CreateCompatibleDC(dc);
        if (memory) {
            const SIZE size = GetImageSize();
            HGDIOBJ previous = SelectObject(memory, mhPicture);
            // The whole picture is scaled into the rectangle set by SetImagePosition, and magenta
            // pixels are not copied.
            TransparentBlt(dc, miPictureX, miPictureY, miPictureWidth, miPictureHeight, memory, 0, 0, size.cx,
                           size.cy, COLOUR_KEY);
            SelectObject(memory, previous);
            DeleteDC(memory);
        }
    }
    if (mpText) {
        RECT client;
        ::GetClientRect(mhWnd, &client);
        // Disabled text uses a fixed grey in place of mTextColor.
        HGDIOBJ previous = PrepareText(dc, mhFont, mbTransparent, disabled ? DISABLED_TEXT : mTextColor);
        DrawCentredText(dc, client, mpText, offset, offset);
        if (previous) SelectObject(dc, previous);
    }
    EndPaint(mhWnd, &ps);
}

void CSkinButton::OnMouseMove(int x, int y)
{
    CWindow::OnMouseMove(x, y);
    // Hover follows the window region rather than the client rectangle, so corners cut away by the
    // skin do not count.
    const bool inside = IsPointInRegion(x, y);
    // While the button is pressed, leaving the shape keeps both hover and capture, so the button
    // release is still delivered here.
    if (inside && !mbHover)
        OnMouseEnter();
    else if (!inside && !mbPressed && mbHover)
        OnMouseLeave();
}

void CSkinButton::OnMouseEnter()
{
    mbHover = true;
    ::SetCapture(mhWnd); // so that leaving the shape is noticed
    Invalidate();
}

void CSkinButton::OnMouseLeave()
{
    mbHover = false;
    // ReleaseCapture leads to WM_CAPTURECHANGED, whose handler repaints, so this method does not
    // invalidate.
    ReleaseCapture();
}

void CSkinButton::OnLButtonDown(unsigned int flags, int x, int y)
{
    // The base handler also gives the button keyboard focus.
    CWindow::OnLButtonDown(flags, x, y);
    mbPressed = true;
    Invalidate();
}

void CSkinButton::OnLButtonUp(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonUp(flags, x, y);
    // Releases that did not follow a press on this button are ignored.
    if (!mbPressed) return;
    mbPressed = false;
    HWND parent = GetParent(mhWnd);
    // A click counts only if the button is released inside the shape. It is posted, so the parent
    // handles it after this handler returns, with the control ID in the low word and 0 as the
    // notification code.
    if (IsPointInRegion(x, y) && parent)
        ::PostMessageA(parent, WM_COMMAND, LOWORD(static_cast<DWORD_PTR>(GetDlgCtrlID(mhWnd))),
                       reinterpret_cast<LPARAM>(mhWnd));
    // When hovering, leaving ends the capture and the capture change triggers the repaint.
    // Otherwise the button is invalidated directly to drop the pressed look.
    if (mbHover)
        OnMouseLeave();
    else
        Invalidate();
}

void CSkinButton::OnCaptureChanged()
{
    CWindow::OnCaptureChanged();
    // Losing capture for any reason clears the hover state.
    OnMouseLeave();
    // The window may be gone already when capture moves during its destruction.
    if (mhWnd) Invalidate();
}

} // namespace Tessel
