// The two in-place picture filters. They work through the GDI pixel calls on a memory device context.
#include "tessel/Tools.h"

namespace Tools {

namespace {

// Runs f on a memory device context holding the bitmap; does nothing for null or without a context.
template <class F> void WithBitmap(HBITMAP bitmap, F f)
{
    if (!bitmap) return;
    HDC memory = CreateCompatibleDC(nullptr);
    if (!memory) return;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    f(memory, info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight);
    SelectObject(memory, previous);
    DeleteDC(memory);
}

} // namespace

void MirrorImage(HBITMAP bitmap)
{
    WithBitmap(bitmap, [](HDC dc, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width / 2; ++x) {
                COLORREF left = GetPixel(dc, x, y);
                COLORREF right = GetPixel(dc, width - 1 - x, y);
                SetPixel(dc, x, y, right);
                SetPixel(dc, width - 1 - x, y, left);
            }
    });
}

void GrayFilterImage(HBITMAP bitmap)
{
    WithBitmap(bitmap, [](HDC dc, int width, int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                COLORREF c = GetPixel(dc, x, y);
                double level = GetGValue(c) * 0.587 + GetBValue(c) * 0.114 + GetRValue(c) * 0.299;
                BYTE grey = static_cast<BYTE>(static_cast<int>(level) & 0xFF);
                SetPixel(dc, x, y, RGB(grey, grey, grey));
            }
    });
}

} // namespace Tools
