/*
 * Holds one bitmap and a GDI region that give a window its shape, and draws that bitmap into
 * device contexts. Load and UseBitmap pass the bitmap to Adopt, which takes ownership of it and
 * deletes any earlier one. Adopt then either just measures the bitmap or calls
 * CreateRegionFromImage, which unions each run of non-magenta pixels into mhRegion. AssignToWindow
 * gives the window a copy of that region, so the skin keeps its own, and the Blit methods paint
 * with the miWidth and miHeight set by the last load. Mirror flips the bitmap, then rebuilds the
 * region and reassigns it to the stored owner.
 */
#include "tessel/Skin.h"

#include <vector>

#include "tessel/Exceptions.h"
#include "tessel/Tools.h"

namespace {

// Pixels of exactly this colour are left out of the window region.
constexpr COLORREF COLOUR_KEY = RGB(255, 0, 255);

// Copies src of the bitmap to the device context.
bool CopyFromBitmap(HBITMAP bitmap, HDC dc, int x, int y, int width, int height, int srcX, int srcY)
{
    // The bitmap must be selected into a compatible memory DC to serve as a blit source. The
    // previous object is selected back before the DC is deleted, because a bitmap can be selected
    // into only one DC at a time.
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return false;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, width, height, memory, srcX, srcY, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
    return true;
}

} // namespace

// Starting with an empty region means later unions and copies always have a valid region to work
// on.
CSkin::CSkin() : mhRegion(CreateRectRgn(0, 0, 0, 0)) {}

CSkin::~CSkin()
{
    if (mhBitmap) DeleteObject(mhBitmap);
    if (mhRegion) DeleteObject(mhRegion);
}

// fromFile chooses between two loaders. One decodes the file through Tools::LoadPicture, whose
// EFailed becomes false. The other loads the bitmap resource called name from module as a DIB
// section. Either handle then passes to Adopt.
bool CSkin::Load(HWND owner, HINSTANCE module, LPCSTR name, bool createRegion, bool fromFile)
{
    HBITMAP bitmap = nullptr;
    if (fromFile) {
        try {
            bitmap = Tools::LoadPicture(name);
        } catch (const Tools::EFailed&) {
            return false;
        }
    } else {
        bitmap = static_cast<HBITMAP>(LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    }
    if (!bitmap) return false;
    return Adopt(owner, bitmap, createRegion);
}

// The skin takes ownership of bitmap, so the caller must not delete it afterwards.
bool CSkin::UseBitmap(HWND owner, bool createRegion, HBITMAP bitmap)
{
    if (!bitmap) return false;
    return Adopt(owner, bitmap, createRegion);
}

bool CSkin::Adopt(HWND owner, HBITMAP bitmap, bool createRegion)
{
    // Passing the handle the skin already holds keeps it, so the bitmap being adopted is not
    // deleted.
    if (mhBitmap && mhBitmap != bitmap) DeleteObject(mhBitmap);
    mhOwner = owner;
    mhBitmap = bitmap;
    // With createRegion the size is read inside CreateRegionFromImage; otherwise it is read here.
    if (createRegion) return CreateRegionFromImage(owner);
    BITMAP info{};
    if (!GetObjectA(mhBitmap, sizeof info, &info)) return false;
    miWidth = info.bmWidth;
    miHeight = info.bmHeight;
    return true;
}

// Frees the bitmap and swaps the region for a new empty one, so mhRegion stays usable for
// AssignToWindow.
void CSkin::Unload()
{
    if (mhBitmap) DeleteObject(mhBitmap);
    mhBitmap = nullptr;
    if (mhRegion) DeleteObject(mhRegion);
    mhRegion = CreateRectRgn(0, 0, 0, 0);
}

// Runs are added to whatever mhRegion already holds, which is why Mirror clears it first. The
// method still returns true when no memory DC can be made, and the region is then left unchanged.
bool CSkin::CreateRegionFromImage(HWND owner)
{
    BITMAP info{};
    if (!mhBitmap || !GetObjectA(mhBitmap, sizeof info, &info)) return false;
    miWidth = info.bmWidth;
    // Top-down bitmaps report a negative height, so it is made positive for the scan.
    miHeight = info.bmHeight < 0 ? -info.bmHeight : info.bmHeight;

    HDC screen = GetDC(owner);
    HDC memory = CreateCompatibleDC(screen);
    // The owner's DC only serves as the template for the memory DC, so it is released at once.
    ReleaseDC(owner, screen);
    if (!memory) return true;
    HGDIOBJ previous = SelectObject(memory, mhBitmap);
    // Runs of non-key pixels, row by row, added to the region by union.
    for (int y = 0; y < miHeight; ++y) {
        int x = 0;
        while (x < miWidth) {
            while (x < miWidth && GetPixel(memory, x, y) == COLOUR_KEY) ++x;
            if (x >= miWidth) break;
            const int start = x;
            while (x < miWidth && GetPixel(memory, x, y) != COLOUR_KEY) ++x;
            // The right edge is exclusive, so the rectangle covers pixels start to x-1 in row y
            // only.
            HRGN run = CreateRectRgn(start, y, x, y + 1);
            CombineRgn(mhRegion, mhRegion, run, RGN_OR);
            DeleteObject(run);
        }
    }
    SelectObject(memory, previous);
    DeleteDC(memory);
    return true;
}

// SetWindowRgn takes ownership of the region it is given, so the window gets a copy and mhRegion
// stays usable. If the call fails, the copy is deleted here. With resize, the window takes the
// bitmap's size without moving.
bool CSkin::AssignToWindow(HWND window, bool resize)
{
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (!copy) return false;
    if (CombineRgn(copy, mhRegion, nullptr, RGN_COPY) == ERROR || !SetWindowRgn(window, copy, TRUE)) {
        DeleteObject(copy);
        return false;
    }
    if (resize)
        SetWindowPos(window, nullptr, 0, 0, miWidth, miHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

bool CSkin::Blit(HDC dc, int x, int y)
{
    // Copies the whole bitmap to (x, y), starting from its top-left pixel.
    if (mhBitmap) CopyFromBitmap(mhBitmap, dc, x, y, miWidth, miHeight, 0, 0);
    return true;
}

bool CSkin::Blit(HDC dc, const RECT& rect) { return Blit(dc, rect, 0, 0); }

bool CSkin::Blit(HDC dc, const RECT& rect, int sourceX, int sourceY)
{
    if (mhBitmap) CopyFromBitmap(mhBitmap, dc, rect.left, rect.top, rect.right, rect.bottom, sourceX, sourceY);
    return true;
}

// Scales the whole bitmap to fill rect. It does nothing when there is no bitmap or no memory DC
// can be made.
void CSkin::StretchBlit(HDC dc, const RECT& rect)
{
    if (!mhBitmap) return;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, mhBitmap);
    StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, memory, 0, 0, miWidth,
               miHeight, SRCCOPY);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// Kept for the interface: it copies the target area into a scratch bitmap and discards it.
bool CSkin::TransBlit(HDC dc, int x, int y, COLORREF)
{
    if (!mhBitmap) return false;
    HDC memory = CreateCompatibleDC(dc);
    if (!memory) return true;
    HBITMAP scratch = CreateCompatibleBitmap(dc, miWidth, miHeight);
    HGDIOBJ previous = SelectObject(memory, scratch);
    BitBlt(memory, 0, 0, miWidth, miHeight, dc, x, y, SRCCOPY);
    SelectObject(memory, previous);
    DeleteObject(scratch);
    DeleteDC(memory);
    return true;
}

void CSkin::Gray()
{
    // Filters the bitmap in place. The region is not rebuilt, so the window shape stays the same.
    if (mhBitmap) Tools::GrayFilterImage(mhBitmap);
}

void CSkin::Mirror()
{
    // The region is cleared first because CreateRegionFromImage only adds runs. It is then rebuilt
    // from the mirrored pixels and applied to mhOwner with resizing.
    if (mhRegion) DeleteObject(mhRegion);
    mhRegion = CreateRectRgn(0, 0, 0, 0);
    if (!mhBitmap) return;
    Tools::MirrorImage(mhBitmap);
    CreateRegionFromImage(mhOwner);
    AssignToWindow(mhOwner, true);
}
