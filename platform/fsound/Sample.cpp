// Decoding a sample whole.
#include "fsound/Sample.h"

#include "fsound.h"
#include "fsound/PcmDecoder.h"

namespace platform::fsound {

std::unique_ptr<Sample> DecodeSample(const uint8_t* data, size_t size, unsigned int mode)
{
    std::unique_ptr<PcmDecoder> decoder = OpenPcmDecoder(data, size);
    if (!decoder) return nullptr;

    auto sample = std::make_unique<Sample>();
    sample->channels = decoder->Channels();
    sample->rate = decoder->Rate();
    // Looping is fixed here from the mode and kept with the decoded frames.
    sample->loop = (mode & FSOUND_LOOP_NORMAL) != 0;

    const size_t channels = static_cast<size_t>(sample->channels);
    constexpr size_t kBlock = 4096;
    for (;;) {
        // The cap is checked before each block; a sample reaching kMaxSampleFrames is refused
        // whole rather than cut short.
        if (sample->frameCount >= kMaxSampleFrames) return nullptr;
        sample->frames.resize((sample->frameCount + kBlock) * channels);
        // Decodes into the tail just grown; only the frames actually read are counted.
        size_t got = decoder->Read(sample->frames.data() + sample->frameCount * channels, kBlock);
        sample->frameCount += got;
        if (got == 0) break;
    }
    // An image that decodes to no frames gives null.
    if (sample->frameCount == 0) return nullptr;
    // Trims the unused part of the last block.
    sample->frames.resize(sample->frameCount * channels);
    sample->frames.shrink_to_fit();
    return sample;
}

} // namespace platform::fsound
