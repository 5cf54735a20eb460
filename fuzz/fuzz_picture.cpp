// The picture codecs over arbitrary bytes: image information, decoding, and for every decoded picture a BMP
// written and read back. Besides crashes and out-of-bounds reads, it stops on pictures that contradict
// themselves: information and decoding that disagree, palette indices that do not give the pixels, or a BMP
// round trip that changes a colour.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "../platform/image/Picture.h"

namespace {

using namespace platform::image;

// Larger pictures are decoded but neither checked pixel by pixel nor written back: each pixel's checks run
// under the fuzzer's comparison tracing, which made a picture of 4 M pixels take seconds here (the decoding
// itself took a tenth of that), and the fuzzer learns more from many small pictures.
constexpr uint64_t kMaxCheckedPixels = uint64_t{1} << 20;

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameInfo(const PictureInfo& a, const PictureInfo& b) {
    return a.width == b.width && a.height == b.height && a.fileFormat == b.fileFormat &&
           a.pixelFormat == b.pixelFormat && a.bitsPerPixel == b.bitsPerPixel && a.hasAlpha == b.hasAlpha &&
           a.paletteColours == b.paletteColours;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PictureInfo info;
    std::string reason;
    const bool known = ReadPictureInfo(data, size, info, &reason);
    Check(known || !reason.empty());

    // Every picture is decoded, whatever size it declares: the decoders must refuse what is beyond their
    // limits or their data before allocating for it, so a large claim costs only what its data warrants.
    Picture picture;
    if (!DecodePicture(data, size, picture, &reason)) {
        Check(!reason.empty() && picture.pixels.empty() && picture.indices.empty());
        return 0;
    }
    Check(known && SameInfo(info, picture.info));
    Check(WithinPictureLimits(info.width, info.height));
    Check(picture.pixels.size() == size_t{info.width} * info.height);
    if (info.pixelFormat == PixelFormat::P8)
        Check(picture.palette.size() == 256 && picture.indices.size() == picture.pixels.size());
    if (uint64_t{info.width} * info.height > kMaxCheckedPixels) return 0;
    if (info.pixelFormat == PixelFormat::P8) {
        for (size_t i = 0; i < picture.pixels.size(); ++i)
            Check(picture.pixels[i] == picture.palette[picture.indices[i]]);
    }

    std::vector<uint8_t> bmp;
    Check(EncodeBmp(picture.pixels.data(), info.width, info.height, size_t{info.width} * 4, 24, bmp));
    Picture back;
    Check(DecodePicture(bmp.data(), bmp.size(), back));
    Check(back.info.width == info.width && back.info.height == info.height);
    for (size_t i = 0; i < back.pixels.size(); ++i)
        Check(back.pixels[i] == (picture.pixels[i] | 0xFF000000u));
    return 0;
}
