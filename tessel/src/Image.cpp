/*
 * Implements a child window that shows a skin bitmap stretched over its client area, optionally
 * with centred text over it. Create stores the names, and OnCreate loads the skin, preferring the
 * resource; SetFilename later reloads it, preferring the file. A second skin from Create2 is shown
 * while the window is disabled. Left clicks are passed on to the parent object in the parent's
 * coordinates.
 */
#include <cstring>
#include <stdexcept>

#include "ControlPainting.h"
#include "tessel/Controls.h"
#include "tessel/WinApp.h"

namespace Tessel {

const char* CImage::mpszClassName = "SkinImage";
unsigned int CImage::muiCount = 0;

namespace {
bool gImageClassRegistered = false;
constexpr DWORD IMAGE_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS; // 0x54000000
} // namespace

CImage::CImage()
{
    RegisterOnce(gImageClassRegistered, mpszClassName, CS_HREDRAW | CS_VREDRAW, nullptr,
                 LoadCursorA(nullptr, IDC_ARROW), nullptr);
    ++muiCount;
}

CImage::~CImage()
{
    delete mpSkin;
    delete mpDisabledSkin;
    delete[] mpszFileName;
    --muiCount;
}

void CImage::Create(CWindow* parent, int x, int y, const char* fileName, LPCSTR resourceName, int controlId)
{
    if (mhWnd) throw std::runtime_error("Cannot create the window twice!");
    // The result is discarded; the call only makes creation throw ENoApplication when no
    // application exists.
    CWinApp::GetWinApp();
    delete[] mpszFileName;
    mpszFileName = nullptr;
    if (fileName) {
        mpszFileName = new char[std::strlen(fileName) + 1];
        std::strcpy(mpszFileName, fileName);
    }
    mpszResourceName = resourceName;
    // The window is created at default size; OnCreate then resizes it to the skin's bitmap.
    CWindow::Create(0, mpszClassName, "SkinButton", IMAGE_STYLE, x, y, CW_USEDEFAULT, CW_USEDEFAULT,
                    parent ? parent->GetHandle() : nullptr,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)));
}

void CImage::OnCreate()
{
    CWindow::OnCreate();
    mpSkin = new CSkin();
    HINSTANCE resources = CWinApp::GetWinApp()->GetResourceHandle();
    if (mpszResourceName)
        mpSkin->Load(mhWnd, resources, mpszResourceName, true, false);
    else if (mpszFileName)
        mpSkin->Load(mhWnd, resources, mpszFileName, true, true);
    // Without either name the skin stays empty, and OnPaint skips it through the GetBitmap check.
    if (mpszResourceName || mpszFileName) mpSkin->AssignToWindow(mhWnd, true);
}

void CImage::Create2(LPCSTR resourceName)
{
    delete mpDisabledSkin;
    mpDisabledSkin = new CSkin();
    mpDisabledSkin->Load(mhWnd, CWinApp::GetWinApp()->GetResourceHandle(), resourceName, true, false);
}

void CImage::SetFilename(const char* fileName, LPCSTR resourceName)
{
    if (!mpSkin) mpSkin = new CSkin();
    mpSkin->Unload();
    delete[] mpszFileName;
    mpszFileName = nullptr;
    if (fileName) {
        mpszFileName = new char[std::strlen(fileName) + 1];
        std::strcpy(mpszFileName, fileName);
    }
    mpszResourceName = resourceName;
    HINSTANCE resources = CWinApp::GetWinApp()->GetResourceHandle();
    if (mpszFileName)
        mpSkin->Load(mhWnd, resources, mpszFileName, true, true);
    else if (mpszResourceName)
        mpSkin->Load(mhWnd, resources, mpszResourceName, true, false);
    mpSkin->AssignToWindow(mhWnd, true);
    // The parent is invalidated too, because the region and size may have changed and the
    // uncovered area must be redrawn.
    if (HWND parent = GetParent(mhWnd)) InvalidateRect(parent, nullptr, TRUE);
    Invalidate();
}

void CImage::Mirror()
{
    if (mpSkin) mpSkin->Mirror();
}

void CImage::Gray()
{
    if (mpSkin) mpSkin->Gray();
}

void CImage::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mhWnd, &ps);
    RECT client;
    ::GetClientRect(mhWnd, &client);
    // The disabled skin is drawn unstretched at the origin, while the normal skin fills the client
    // area.
    if (mpDisabledSkin && !IsWindowEnabled(mhWnd))
        mpDisabledSkin->Blit(dc, 0, 0);
    else if (mpSkin && mpSkin->GetBitmap())
        mpSkin->StretchBlit(dc, client);
    if (mpText) {
        HGDIOBJ previous = PrepareText(dc, mhFont, mbTransparent, mTextColor);
        DrawCentredText(dc, client, mpText, 0, 0);
        if (previous) SelectObject(dc, previous);
    }
    EndPaint(mhWnd, &ps);
}

void CImage::OnLButtonDown(unsigned int flags, int x, int y)
{
    CWindow::OnLButtonDown(flags, x, y);
    HWND parent = GetParent(mhWnd);
    if (!parent) return;
    POINT p{x, y};
    // Example: for an image placed at (30, 28) without a border, a click at (5, 5) reaches the
    // parent as (35, 33).
    MapWindowPoints(mhWnd, parent, &p, 1);
    if (CWindow* object = GetParentWindow())
        object->Dispatch(parent, WM_LBUTTONDOWN, flags, static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y))));
}

} // namespace Tessel
