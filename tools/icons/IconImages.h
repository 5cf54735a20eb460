#pragma once
// Reading a resource library's icons: an icon group (RT_GROUP_ICON) lists the images of one icon, each an
// RT_ICON resource holding either a PNG file or a bitmap without its file header whose height counts the
// colour rows and the transparency mask together. The images come out as plain pixels and can be written as
// PNG files, for the desktop's icon theme.
//
// Every function checks the sizes it is given before it reads; broken input fails with a short reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace icons {

// One entry of an icon group: the image's size and colour depth as the group states them, and the id of its
// RT_ICON resource.
struct GroupEntry {
    uint32_t width = 0; // 256 where the group stores 0
    uint32_t height = 0;
    uint16_t bitCount = 0;
    uint16_t iconId = 0;
};

bool ParseIconGroup(const uint8_t* data, size_t size, std::vector<GroupEntry>& entries, std::string& reason);

// The largest side of an image accepted.
constexpr uint32_t kMaxSide = 1024;

struct IconImage {
    uint32_t width = 0;
    uint32_t height = 0;
    // width x height pixels, 0xAARRGGBB, top row first.
    std::vector<uint32_t> pixels;
};

// An RT_ICON resource's image: PNG, or a bitmap of 1, 4, 8, 24 or 32 bits per pixel with its mask. A 32-bit
// image takes its transparency from its alpha bytes, unless they are all 0 (images from before alpha),
// when the mask gives it, as it does for the other depths.
bool DecodeIconImage(const uint8_t* data, size_t size, IconImage& image, std::string& reason);

// The image as an 8-bit RGBA PNG file.
bool EncodePng(const IconImage& image, std::vector<uint8_t>& png, std::string& reason);

} // namespace icons
