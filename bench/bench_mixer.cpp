// Mixer figures: the share of one core that mixing takes while 16 channels play busy samples and one Ogg
// Vorbis stream plays music, over 10 s of audio on the headless output (mixing time over played time).
#include <cstdio>
#include <ctime>
#include <vector>

#include "SoundImages.h"
#include "fsound.h"
#include "platform_testing.h"

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 10;
// The block a sound card asks for at a time.
constexpr uint64_t kBlockFrames = 1024;

double ThreadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Plays `seconds` of audio in device-sized blocks and returns the processor seconds that mixing took.
double MixSeconds(int seconds)
{
    platform::testing::TakeMixedAudio();
    const uint64_t frames = static_cast<uint64_t>(seconds) * kRate;
    double start = ThreadSeconds();
    for (uint64_t done = 0; done < frames; done += kBlockFrames) {
        platform::testing::AdvanceClockMicroseconds(kBlockFrames * 1000000u / kRate);
        platform::testing::TakeMixedAudio();
    }
    return ThreadSeconds() - start;
}

} // namespace

int main()
{
    using namespace soundtest;
    platform::testing::UseManualClock(true);
    platform::testing::UseAudioOutput(platform::testing::AudioOutput::Headless);
    if (!FSOUND_Init(kRate, 32, 1)) {
        std::printf("mix share of one core: n/a (no output)\n");
        return 0;
    }
    FSOUND_SetSFXMasterVolume(128);

    // Sixteen looping sound effects of every layout and rate the mixer takes.
    struct Layout {
        int channels, bits, rate;
    };
    const Layout layouts[] = {{1, 16, 44100}, {1, 8, 22050},  {2, 16, 44100}, {2, 8, 11025},
                              {1, 16, 48000}, {2, 16, 22050}, {1, 8, 44100},  {2, 16, 32000}};
    std::vector<FSOUND_SAMPLE*> samples;
    for (int i = 0; i < 16; ++i) {
        const Layout& l = layouts[i % 8];
        std::vector<int16_t> tone = NoisyTone(static_cast<size_t>(l.rate), l.rate);
        std::vector<int16_t> values;
        for (int16_t v : tone) {
            for (int c = 0; c < l.channels; ++c)
                values.push_back(v);
        }
        std::vector<char> image = Wav(values, l.channels, l.rate, l.bits);
        samples.push_back(FSOUND_Sample_Load(FSOUND_FREE, image.data(),
                                             0x130 | FSOUND_LOOP_NORMAL | FSOUND_LOADMEMORY,
                                             static_cast<int>(image.size())));
    }

    // Ten seconds of stereo music.
    std::vector<int16_t> left = NoisyTone(static_cast<size_t>(kSeconds) * kRate, kRate);
    std::vector<int16_t> music;
    for (int16_t v : left) {
        music.push_back(v);
        music.push_back(static_cast<int16_t>(-v));
    }
    std::vector<char> ogg = OggVorbis(music, 2, kRate);
    FSOUND_STREAM* stream = FSOUND_Stream_OpenFile(ogg.data(), FSOUND_LOADMEMORY | FSOUND_LOOP_NORMAL,
                                                   static_cast<int>(ogg.size()));

    // The stream alone first, then everything together.
    FSOUND_Stream_Play(16, stream);
    FSOUND_SetVolumeAbsolute(16, 255);
    double streamOnly = MixSeconds(kSeconds);
    for (int i = 0; i < 16; ++i) {
        FSOUND_PlaySound(i, samples[static_cast<size_t>(i)]);
        FSOUND_SetVolume(i, 127);
    }
    FSOUND_Stream_Play(16, stream);
    double all = MixSeconds(kSeconds);

    std::printf("mix share of one core: %.2f %%\n", all / kSeconds * 100.0);
    std::printf("mix time per second of audio: %.2f ms\n", all / kSeconds * 1000.0);
    std::printf("Ogg stream alone, share of one core: %.2f %%\n", streamOnly / kSeconds * 100.0);
    std::printf("played over mixing time: %.0f x\n", kSeconds / all);

    FSOUND_Stream_Close(stream);
    for (FSOUND_SAMPLE* s : samples)
        FSOUND_Sample_Free(s);
    FSOUND_Close();
    return 0;
}
