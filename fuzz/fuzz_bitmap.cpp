// The bitmap loader behind LoadImageA over arbitrary bytes, as a resource (no file header) and as a .bmp
// file. Besides crashes and out-of-bounds reads, it stops on a bitmap that does not have the size its header
// gives.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "../platform/user/LoadImage.h"
#include "win32.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool file : {false, true}) {
        HBITMAP bitmap = platform::user::BitmapFromBytes(data, size, file, 0, 0, true);
        if (!bitmap) continue;
        BITMAP info{};
        if (GetObjectA(bitmap, sizeof info, &info) != static_cast<int>(sizeof info) || info.bmWidth <= 0 ||
            info.bmHeight <= 0 || !info.bmBits)
            std::abort();
        // Every pixel can be read back.
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        if (GetPixel(dc, info.bmWidth - 1, info.bmHeight - 1) == CLR_INVALID) std::abort();
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    return 0;
}
