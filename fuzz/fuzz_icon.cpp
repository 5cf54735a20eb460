// Icon groups and icon images of a resource library over arbitrary bytes: an image that decodes is written
// as a PNG file that the platform's decoder reads back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "IconImages.h"
#include "image/Picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<icons::GroupEntry> entries;
    std::string reason;
    icons::ParseIconGroup(data, size, entries, reason);
    icons::IconImage image;
    if (!icons::DecodeIconImage(data, size, image, reason)) return 0;
    if (image.pixels.size() != size_t{image.width} * image.height) std::abort();
    std::vector<uint8_t> png;
    if (!icons::EncodePng(image, png, reason)) std::abort();
    platform::image::Picture back;
    if (!platform::image::DecodePicture(png.data(), png.size(), back) || back.info.width != image.width ||
        back.info.height != image.height)
        std::abort();
    // Fully transparent pixels may come back with other colour bits; every other pixel is exact.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        if (image.pixels[i] >> 24 != 0 && back.pixels[i] != image.pixels[i]) std::abort();
    return 0;
}
