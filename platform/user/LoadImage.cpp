// LoadImageA and LoadBitmapA for bitmaps: resources of a module, or .bmp files.
#include "user/LoadImage.h"

#include <vector>

#include "gdi/GdiObjects.h"
#include "image/Picture.h"
#include "win32_kernel.h"

namespace platform::user {

HBITMAP BitmapFromBytes(const void* data, size_t size, bool file, int width, int height, bool dibSection)
{
    if (!data || size == 0) return nullptr;
    // A resource holds a bitmap without file header, a file a whole bitmap; anything else is refused even
    // when it is a picture, as Windows would, and before it is decoded.
    const image::FileFormat expected = file ? image::FileFormat::Bmp : image::FileFormat::Dib;
    image::PictureInfo info;
    if (!image::ReadPictureInfo(data, size, info) || info.fileFormat != expected) return nullptr;
    image::Picture picture;
    if (!image::DecodePicture(data, size, picture)) return nullptr;
    const int sourceWidth = static_cast<int>(picture.info.width),
              sourceHeight = static_cast<int>(picture.info.height);
    if (width <= 0) width = sourceWidth;
    if (height <= 0) height = sourceHeight;
    HBITMAP handle = gdi::NewBitmap(width, height, dibSection, dibSection);
    gdi::Bitmap* bitmap = gdi::FindBitmap(handle);
    if (!bitmap) return nullptr;
    const gdi::Canvas canvas = bitmap->View();
    for (int y = 0; y < height; ++y) {
        const int sy = static_cast<int>(static_cast<int64_t>(y) * sourceHeight / height);
        const uint32_t* in = picture.pixels.data() + static_cast<size_t>(sy) * sourceWidth;
        uint32_t* out = canvas.Row(y);
        for (int x = 0; x < width; ++x) {
            const int sx = static_cast<int>(static_cast<int64_t>(x) * sourceWidth / width);
            // Bitmap pixels carry no alpha: the fourth byte stays 0 as in a 24-bit DIB.
            out[x] = in[sx] & 0xFFFFFF;
        }
    }
    return handle;
}

namespace {

std::vector<uint8_t> ReadWholeFile(const char* path)
{
    std::vector<uint8_t> bytes;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return bytes;
    const DWORD size = GetFileSize(file, nullptr);
    // Bitmaps beyond 256 MB are not read (no picture of the program comes near).
    if (size != INVALID_FILE_SIZE && size > 0 && size < (256u << 20)) {
        bytes.resize(size);
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), size, &read, nullptr) || read != size) bytes.clear();
    }
    CloseHandle(file);
    return bytes;
}

} // namespace
} // namespace platform::user

using namespace platform;
using namespace platform::user;

HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags)
{
    if (type != IMAGE_BITMAP || !name) return nullptr;
    const bool dibSection = (flags & LR_CREATEDIBSECTION) != 0;
    if (flags & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) return nullptr;
        const std::vector<uint8_t> bytes = ReadWholeFile(name);
        return BitmapFromBytes(bytes.data(), bytes.size(), true, width, height, dibSection);
    }
    // The system's own bitmaps (a null instance) are not provided.
    if (!instance) return nullptr;
    HRSRC resource = FindResourceA(instance, name, RT_BITMAP);
    if (!resource) return nullptr;
    HGLOBAL loaded = LoadResource(instance, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    const DWORD size = bytes ? SizeofResource(instance, resource) : 0;
    return BitmapFromBytes(bytes, size, false, width, height, dibSection);
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP, 0, 0, 0));
}
