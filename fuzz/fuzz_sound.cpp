// The WAV and Ogg Vorbis decoders, through the sound calls: the first byte picks looping, the rest is the
// image, loaded as a sample and opened as a stream, each played for a while on the headless output.
#include <cstdint>
#include <vector>

#include "fsound.h"
#include "platform_testing.h"

namespace {

bool StartSound()
{
    platform::testing::UseManualClock(true);
    platform::testing::UseAudioOutput(platform::testing::AudioOutput::Headless);
    return FSOUND_Init(44100, 16, 1) != 0;
}

void Play(uint32_t milliseconds)
{
    platform::testing::AdvanceClock(milliseconds);
    platform::testing::TakeMixedAudio();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool running = StartSound();
    if (!running || size < 1) return 0;
    const unsigned int mode = FSOUND_LOADMEMORY | ((data[0] & 1) != 0 ? FSOUND_LOOP_NORMAL : 0u) | 0x130;
    // A copy of exactly the image's size, so that any read past its end is caught.
    std::vector<char> image(data + 1, data + size);
    const int length = static_cast<int>(image.size());

    if (FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, image.data(), mode, length)) {
        FSOUND_PlaySound(0, sample);
        Play(30);
        FSOUND_Sample_Free(sample);
    }
    if (FSOUND_STREAM* stream = FSOUND_Stream_OpenFile(image.data(), mode, length)) {
        FSOUND_Stream_Play(1, stream);
        Play(250);
        FSOUND_Stream_Close(stream);
    }
    return 0;
}
