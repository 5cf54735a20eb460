// Finds a picture's format from its first bytes and hands it to that format's reader.
#include "image/Picture.h"

#include <cstring>
#include <new>

#include "image/Codecs.h"

namespace platform::image {
namespace {

enum class Kind { Unknown, Png, Jpeg, Bmp, Dib, Tga };

Kind Detect(const uint8_t* d, size_t size) {
    static constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(d, kPngSignature, 8) == 0) return Kind::Png;
    if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Kind::Jpeg;
    if (size >= 2 && d[0] == 'B' && d[1] == 'M') return Kind::Bmp;
    // A header size of 12 to 124 in the first four bytes would make a TGA of image type 0, which does not
    // exist, so the two guesses never overlap.
    if (detail::LooksLikeDib(d, size)) return Kind::Dib;
    if (detail::LooksLikeTga(d, size)) return Kind::Tga;
    return Kind::Unknown;
}

bool ReadAs(Kind kind, const uint8_t* bytes, size_t size, bool decode, Picture& picture, std::string& why) {
    bool ok = false;
    switch (kind) {
    case Kind::Png:
        ok = detail::ReadPng(bytes, size, decode, picture, why);
        break;
    case Kind::Jpeg:
        ok = detail::ReadJpeg(bytes, size, decode, picture, why);
        break;
    case Kind::Bmp:
        ok = detail::ReadBmp(bytes, size, true, decode, picture, why);
        break;
    case Kind::Dib:
        ok = detail::ReadBmp(bytes, size, false, decode, picture, why);
        break;
    case Kind::Tga:
        ok = detail::ReadTga(bytes, size, decode, picture, why);
        break;
    case Kind::Unknown:
        why = "not a picture in a known format";
        break;
    }
    return ok;
}

bool Read(const void* data, size_t size, bool decode, Picture& picture, std::string* reason) {
    std::string scratch;
    std::string& why = reason ? *reason : scratch;
    picture = Picture{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    bool ok = false;
    // A picture within the size limits may still not fit in the memory left; that is a failure like any
    // other, not an exception for the caller.
    try {
        ok = ReadAs(bytes == nullptr ? Kind::Unknown : Detect(bytes, size), bytes, size, decode, picture, why);
    } catch (const std::bad_alloc&) {
        why = "out of memory";
    }
    if (!ok) picture = Picture{};
    return ok;
}

} // namespace

bool ReadPictureInfo(const void* data, size_t size, PictureInfo& info, std::string* reason) {
    Picture picture;
    const bool ok = Read(data, size, false, picture, reason);
    info = picture.info;
    return ok;
}

bool DecodePicture(const void* data, size_t size, Picture& picture, std::string* reason) {
    return Read(data, size, true, picture, reason);
}

} // namespace platform::image
