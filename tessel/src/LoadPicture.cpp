// Pictures from files or memory into plain 32-bit section bitmaps. The decoding is the platform's own picture
// codecs; the result is what loading into an A8R8G8B8 surface without filtering and with the colour key
// opaque black would give: each pixel as decoded, opaque black as 0.
#include <cstring>
#include <vector>

#include "image/Picture.h"
#include "tessel/Exceptions.h"
#include "tessel/Tools.h"

namespace Tools {

namespace {

// The value opaque black has as decoded. MakeSection writes 0 in its place, which is black with
// zero alpha.
constexpr uint32_t COLOUR_KEY = 0xFF000000u;

// Returns false if the file cannot be opened, its size cannot be read, or ReadFile delivers fewer
// bytes than that size.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file, nullptr);
    bool ok = size != INVALID_FILE_SIZE;
    if (ok) {
        bytes.resize(size);
        DWORD read = 0;
        ok = ReadFile(file, bytes.data(), size, &read, nullptr) && read == size;
    }
    CloseHandle(file);
    return ok;
}

// Rows are copied flipped into the bottom-up section: picture row r lands in stored row
// height-1-r, so the top row is shown at the top. Throws EFailed if the section cannot be made,
// and the caller owns the handle.
HBITMAP MakeSection(const platform::image::Picture& picture)
{
    const int width = static_cast<int>(picture.info.width);
    const int height = static_cast<int>(picture.info.height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    // The DCs are needed only to create the section, so both are released at once.
    HDC screen = GetDC(nullptr);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    void* bits = nullptr;
    HBITMAP bitmap = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (memory) DeleteDC(memory);
    if (screen) ReleaseDC(nullptr, screen);
    if (!bitmap || !bits) {
        if (bitmap) DeleteObject(bitmap);
        throw EFailed();
    }
    auto* rows = static_cast<uint32_t*>(bits);
    for (int r = 0; r < height; ++r) {
        // Assumes pixels holds width times height values in top-down rows with no padding.
        const uint32_t* source = picture.pixels.data() + static_cast<size_t>(r) * width;
        uint32_t* target = rows + static_cast<size_t>(height - 1 - r) * width;
        for (int x = 0; x < width; ++x) target[x] = source[x] == COLOUR_KEY ? 0u : source[x];
    }
    return bitmap;
}

} // namespace

HBITMAP LoadPicture(const void* data, unsigned int size)
{
    // A size of 0 means data is a null-terminated file path; otherwise data holds size encoded
    // bytes. Throws EFailed for null data, an unreadable file, or an undecodable or empty picture.
    if (!data) throw EFailed();
    std::vector<uint8_t> fileBytes;
    if (size == 0) {
        if (!ReadWholeFile(static_cast<const char*>(data), fileBytes)) throw EFailed();
        // fileBytes stays alive until return, so data remains valid while it is decoded.
        data = fileBytes.data();
        size = static_cast<unsigned int>(fileBytes.size());
    }
    platform::image::Picture picture;
    if (!platform::image::DecodePicture(data, size, picture) || picture.info.width == 0 || picture.info.height == 0)
        throw EFailed();
    return MakeSection(picture);
}

// Forwards with size 0 so that the path branch is taken.
HBITMAP LoadPicture(const char* path) { return LoadPicture(path, 0); }

} // namespace Tools
