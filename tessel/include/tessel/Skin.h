#pragma once
// One bitmap with the window region cut out of it by the colour key (magenta), drawn with plain copies.
#include "win32.h"

class CSkin {
public:
    CSkin();
    ~CSkin();
    CSkin(const CSkin&) = delete;
    CSkin& operator=(const CSkin&) = delete;

    // name is a file path (fromFile) decoded by Tools::LoadPicture, or a bitmap resource of module.
    bool Load(HWND owner, HINSTANCE module, LPCSTR name, bool createRegion, bool fromFile);
    // Adopts a bitmap the caller made; the skin owns it afterwards.
    bool UseBitmap(HWND owner, bool createRegion, HBITMAP bitmap);
    void Unload();

    // Gives the window a copy of the region; with resize also the bitmap's size (position and Z order kept).
    bool AssignToWindow(HWND window, bool resize);

    bool Blit(HDC dc, int x, int y);
    // Copies to (left, top) an area of width right and height bottom, from the bitmap's origin.
    bool Blit(HDC dc, const RECT& rect);
    bool Blit(HDC dc, const RECT& rect, int sourceX, int sourceY);
    void StretchBlit(HDC dc, const RECT& rect);
    bool TransBlit(HDC dc, int x, int y, COLORREF colour);

    void Gray();
    void Mirror();

    int GetXSize() const { return miWidth; }
    int GetYSize() const { return miHeight; }
    HBITMAP GetBitmap() const { return mhBitmap; }
    HRGN GetRegion() const { return mhRegion; }

protected:
    bool CreateRegionFromImage(HWND owner);

private:
    bool Adopt(HWND owner, HBITMAP bitmap, bool createRegion);

    HWND mhOwner = nullptr;
    HBITMAP mhBitmap = nullptr;
    int miWidth = 0;
    int miHeight = 0;
    HRGN mhRegion = nullptr;
};
