#pragma once
// A sample: a sound decoded whole into memory when it is loaded, so that the caller's image can go at once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::fsound {

struct Sample {
    std::vector<int16_t> frames; // interleaved, channels values per frame
    size_t frameCount = 0;
    int channels = 1;
    int rate = 44100;
    bool loop = false;
    uintptr_t handle = 0; // the caller's handle for it
};

// The longest sample accepted, in frames (about six minutes at 44100 Hz): a bound for images whose
// compressed data would unpack to more memory than a sound effect can sensibly take.
constexpr size_t kMaxSampleFrames = size_t{1} << 24;

// Decodes a WAV or Ogg Vorbis image. The loop bit of mode decides looping. Null for a broken or empty image.
std::unique_ptr<Sample> DecodeSample(const uint8_t* data, size_t size, unsigned int mode);

} // namespace platform::fsound
