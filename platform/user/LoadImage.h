#pragma once
// Bitmaps from resources and files, as LoadImageA makes them.
#include <cstddef>

#include "win32_user.h"

namespace platform::user {

// A bitmap from the bytes of an RT_BITMAP resource (a bitmap without its 14-byte file header: information
// header, colour table, rows) or, with file set, of a .bmp file. width and height other than 0 scale it to
// that size. A DIB section (bottom-up, as the file stores it) with dibSection, else a plain bitmap. Null
// when the bytes are not such a bitmap, whatever they hold.
HBITMAP BitmapFromBytes(const void* data, size_t size, bool file, int width, int height, bool dibSection);

} // namespace platform::user
