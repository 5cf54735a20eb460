// Making bitmaps: DIB sections, compatible bitmaps, and copying rows in and out of them.
#include <cstring>

#include "gdi/DeviceContext.h"
#include "gdi/GdiObjects.h"
#include "win32_kernel.h"

namespace platform::gdi {

// Bitmaps larger than this on a side are refused rather than allocated.
constexpr int kMaxBitmapSide = 16384;

HBITMAP NewBitmap(int width, int height, bool dib, bool bottomUp)
{
    // Each side must be 1 to 16384; for example, 0 x 10 or 20000 x 10 fails with
    // ERROR_INVALID_PARAMETER.
    if (width <= 0 || height <= 0 || width > kMaxBitmapSide || height > kMaxBitmapSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->dib = dib;
    bitmap->bottomUp = bottomUp;
    // One zeroed element per pixel, counted in size_t. The object store takes ownership and hands
    // back the handle.
    bitmap->storage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    return AddObject(std::move(bitmap));
}

namespace {

bool Is32BitHeader(const BITMAPINFO* info)
{
    // A header shorter than BITMAPINFOHEADER is refused before any field is read.
    if (!info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biBitCount != 32 || h.biPlanes != 1) return false;
    if (h.biCompression == BI_RGB) return true;
    if (h.biCompression != BI_BITFIELDS) return false;
    // The masks follow the header; only the layout of 0x00RRGGBB pixels is served.
    const auto* masks = reinterpret_cast<const DWORD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    return masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
}

int Abs(int v)
{
    return v < 0 ? -v : v;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared first so that a failed call leaves the caller's pointer null.
    if (bits) *bits = nullptr;
    if (usage != DIB_RGB_COLORS || section || !Is32BitHeader(info)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A positive biHeight means bottom-up rows and a negative one top-down: -480 gives a 480-row
    // top-down bitmap.
    const LONG height = info->bmiHeader.biHeight;
    HBITMAP handle = NewBitmap(info->bmiHeader.biWidth, Abs(height), true, height > 0);
    // The caller's pointer is the bitmap's own storage, so writes through it change the bitmap
    // without any copy.
    if (handle && bits) *bits = FindBitmap(handle)->storage.data();
    return handle;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height)
{
    // The device context is ignored: the result is a top-down, non-DIB bitmap of the given size.
    return NewBitmap(width, height, false, false);
}

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1 || bitsPerPixel != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP handle = NewBitmap(width, height, false, false);
    if (handle && bits) {
        Bitmap* bitmap = FindBitmap(handle);
        // Copies width x height x 4 bytes from bits, so bits must hold at least that much.
        std::memcpy(bitmap->storage.data(), bits, bitmap->storage.size() * sizeof(uint32_t));
    }
    return handle;
}

int WINAPI GetDIBits(HDC, HBITMAP handle, UINT startScan, UINT lines, LPVOID bits, LPBITMAPINFO info,
                     UINT usage)
{
    Bitmap* bitmap = FindBitmap(handle);
    if (!bitmap || !info || usage != DIB_RGB_COLORS) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        // Only the header is asked for.
        h.biSize = sizeof(BITMAPINFOHEADER);
        h.biWidth = bitmap->width;
        // Only a top-down DIB reports a negative height. biSizeImage for 640 x 480 is 640 x 4 x
        // 480 = 1228800.
        h.biHeight = bitmap->bottomUp || !bitmap->dib ? bitmap->height : -bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(bitmap->width) * 4u * static_cast<DWORD>(bitmap->height);
        return bitmap->height;
    }
    // The caller's width must equal the bitmap's, but its height may differ.
    if (!Is32BitHeader(info) || h.biWidth != bitmap->width) return 0;
    const bool bottomUp = h.biHeight > 0;
    const int height = Abs(h.biHeight);
    const Canvas source = bitmap->View();
    int copied = 0;
    // Scan lines count from the bottom of the destination picture whatever its orientation in memory.
    for (UINT scan = startScan; scan < startScan + lines && static_cast<int>(scan) < height; ++scan) {
        // Scan 0 is the bottom row: with a height of 480, scan 0 is row 479 from the top and scan
        // 479 is row 0.
        const int y = height - 1 - static_cast<int>(scan); // row counted from the top of the picture
        // When the caller's height exceeds the bitmap's, the bottom scans have no bitmap row and
        // are skipped without being counted: a 100-row bitmap read as 120 rows skips scans 0 to
        // 19.
        if (y >= bitmap->height) continue;
        // In a bottom-up buffer the first requested scan lands in its first row. In a top-down
        // buffer each row lands at its row counted from the top of the picture.
        const int memoryRow = bottomUp ? static_cast<int>(scan - startScan) : static_cast<int>(y);
        auto* out =
            static_cast<uint32_t*>(bits) + static_cast<size_t>(memoryRow) * static_cast<size_t>(h.biWidth);
        std::memcpy(out, source.Row(y), static_cast<size_t>(bitmap->width) * 4);
        ++copied;
    }
    // The count of rows actually copied, which can be fewer than lines.
    return copied;
}

int WINAPI SetDIBits(HDC, HBITMAP handle, UINT startScan, UINT lines, const void* bits,
                     const BITMAPINFO* info, UINT usage)
{
    Bitmap* bitmap = FindBitmap(handle);
    if (!bitmap || !bits || usage != DIB_RGB_COLORS || !Is32BitHeader(info)) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biWidth != bitmap->width) return 0;
    const bool bottomUp = h.biHeight > 0;
    const int height = Abs(h.biHeight);
    const Canvas target = bitmap->View();
    int copied = 0;
    // Same scan mapping as GetDIBits, with the copy going the other way: caller rows go into the
    // bitmap, scan 0 is the bottom row, and scans past the bitmap's height are skipped.
    for (UINT scan = startScan; scan < startScan + lines && static_cast<int>(scan) < height; ++scan) {
        const int y = height - 1 - static_cast<int>(scan);
        if (y >= bitmap->height) continue;
        const int memoryRow = bottomUp ? static_cast<int>(scan - startScan) : static_cast<int>(y);
        const auto* in = static_cast<const uint32_t*>(bits) +
                         static_cast<size_t>(memoryRow) * static_cast<size_t>(h.biWidth);
        std::memcpy(target.Row(y), in, static_cast<size_t>(bitmap->width) * 4);
        ++copied;
    }
    return copied;
}
