// What the mixer makes of samples: volumes, sums, loops, rates and formats, checked on the mixed output.
#include <cmath>

#include "HeadlessSound.h"
#include "SoundImages.h"

using namespace soundtest;

namespace {

using MixingTest = HeadlessSound;

struct VolumeCase {
    int master;
    int volume;
    bool absolute;
    int expected; // from a constant 16000
};

TEST_F(MixingTest, VolumeScalesAmplitude)
{
    const VolumeCase cases[] = {
        {255, 255, false, 16000}, {255, 127, false, 7969}, // half amplitude: 16000 * 127 / 255
        {128, 255, false, 8031},                           // the master volume scales plain volumes...
        {128, 127, false, 4000},  {128, 127, true, 7969},  // ...but not absolute ones
        {128, 255, true, 16000},  {255, 0, false, 0},
    };
    FSOUND_SAMPLE* sample = Load(Wav(Constant(1000, 16000)), 0x130 | FSOUND_LOOP_NORMAL);
    ASSERT_NE(sample, nullptr);
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "master " << c.master << " volume " << c.volume << " absolute " << c.absolute);
        FSOUND_SetSFXMasterVolume(c.master);
        int channel = FSOUND_PlaySound(FSOUND_FREE, sample) & 0xFFF;
        signed char set =
            c.absolute ? FSOUND_SetVolumeAbsolute(channel, c.volume) : FSOUND_SetVolume(channel, c.volume);
        ASSERT_EQ(set, 1);
        std::vector<int16_t> out = Mix(2000);
        for (size_t i = 0; i < 2000; ++i) {
            ASSERT_NEAR(Left(out, i), c.expected, 1) << "frame " << i;
            ASSERT_NEAR(Right(out, i), c.expected, 1) << "frame " << i;
        }
        FSOUND_StopSound(channel);
    }
}

TEST_F(MixingTest, ChannelsAddAndClip)
{
    struct Case {
        int16_t a, b;
        int expected;
    };
    const Case cases[] = {
        {12000, 15000, 27000}, {20000, 20000, 32767}, {-20000, -20000, -32768}, {30000, -10000, 20000}};
    for (const Case& c : cases) {
        FSOUND_SAMPLE* a = Load(Wav(Constant(500, c.a)));
        FSOUND_SAMPLE* b = Load(Wav(Constant(500, c.b)));
        FSOUND_PlaySound(4, a);
        FSOUND_PlaySound(9, b);
        std::vector<int16_t> out = Mix(600);
        EXPECT_EQ(Left(out, 0), c.expected);
        EXPECT_EQ(Right(out, 499), c.expected);
        EXPECT_EQ(Left(out, 500), 0) << "both ended";
        FSOUND_Sample_Free(a);
        FSOUND_Sample_Free(b);
    }
}

TEST_F(MixingTest, LoopingSampleRepeatsWithoutAGap)
{
    FSOUND_SAMPLE* ramp = Load(Wav(Ramp(100, 100, 300)), 0x130 | FSOUND_LOOP_NORMAL);
    FSOUND_SAMPLE* once = Load(Wav(Ramp(100, 100, 300)));
    FSOUND_PlaySound(1, ramp);
    FSOUND_PlaySound(2, once);
    FSOUND_SetVolume(2, 0);
    std::vector<int16_t> out = Mix(1050);
    for (size_t i = 0; i < 1050; ++i)
        ASSERT_EQ(Left(out, i), static_cast<int>(i % 100) * 300) << "frame " << i;
    EXPECT_EQ(FSOUND_IsPlaying(1), 1);
    EXPECT_EQ(FSOUND_IsPlaying(2), 0) << "the same sample without the loop bit plays once";
}

TEST_F(MixingTest, LoopingSampleFromTheLoopModeOfTheGame)
{
    // 0x2A: looping, 8 bits, mono; the image's own format is what counts.
    FSOUND_SAMPLE* sample = Load(Wav(Ramp(64, 64, 256), 1, 44100, 8), 0x2A);
    ASSERT_NE(sample, nullptr);
    FSOUND_PlaySound(5, sample);
    std::vector<int16_t> out = Mix(200);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(Left(out, i), static_cast<int>(i % 64) * 256) << "frame " << i;
}

TEST_F(MixingTest, LowRateSamplePlaysAtItsPitchAndLength)
{
    // 100 ms of 441 Hz at 22050 Hz: 2205 source frames become 4410 output frames of the same tone.
    constexpr double kAmplitude = 20000;
    std::vector<int16_t> source = Sine(2205, 441, 22050, kAmplitude);
    FSOUND_SAMPLE* sample = Load(Wav(source, 1, 22050));
    int handle = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(handle, 0);
    std::vector<int16_t> out = Mix(4410);
    // The very last output frame lies between the last source frame and nothing: it holds the last frame.
    EXPECT_EQ(Left(out, 4409), source[2204]);
    for (size_t i = 0; i < 4409; ++i) {
        double expected = kAmplitude * std::sin(2.0 * M_PI * 441.0 * static_cast<double>(i) / 44100.0);
        ASSERT_NEAR(Left(out, i), expected, kAmplitude * 0.01) << "frame " << i;
        if (i % 2 == 0) {
            ASSERT_EQ(Left(out, i), source[i / 2]) << "whole source frames come out unchanged";
        }
    }
    EXPECT_EQ(FSOUND_IsPlaying(handle & 0xFFF), 0);
    std::vector<int16_t> after = Mix(100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_EQ(Left(after, i), 0);
}

TEST_F(MixingTest, EveryWavLayoutComesOutTheSame)
{
    struct Case {
        int channels, bits, rate;
    };
    const Case cases[] = {{1, 8, 44100},  {1, 16, 44100}, {2, 8, 44100}, {2, 16, 44100},
                          {1, 16, 11025}, {2, 16, 22050}, {2, 8, 48000}, {1, 16, 96000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.channels << " channels, " << c.bits << " bits, " << c.rate << " Hz");
        // A quarter of a second of -12800 on the left and 12800 (or the same -12800 for mono) on the right:
        // values an 8-bit file holds exactly.
        size_t frames = static_cast<size_t>(c.rate / 4);
        std::vector<int16_t> values;
        for (size_t i = 0; i < frames; ++i) {
            values.push_back(-12800);
            if (c.channels == 2) values.push_back(12800);
        }
        FSOUND_SAMPLE* sample = Load(Wav(values, c.channels, c.rate, c.bits));
        ASSERT_NE(sample, nullptr);
        ASSERT_GE(FSOUND_PlaySound(0, sample), 0);
        const size_t length = frames * 44100 / static_cast<size_t>(c.rate);
        std::vector<int16_t> out = Mix(length + 10);
        for (size_t i = 0; i < length; ++i) {
            ASSERT_EQ(Left(out, i), -12800) << "frame " << i;
            ASSERT_EQ(Right(out, i), c.channels == 2 ? 12800 : -12800) << "frame " << i;
        }
        // Within one output frame of its length, whatever the source rate.
        EXPECT_EQ(Left(out, length + 1), 0);
        EXPECT_EQ(FSOUND_IsPlaying(0), 0);
        FSOUND_Sample_Free(sample);
    }
}

TEST_F(MixingTest, MuteSilencesAChannelWithoutStoppingIt)
{
    FSOUND_SAMPLE* ramp = Load(Wav(Ramp(100, 100, 300)), 0x130 | FSOUND_LOOP_NORMAL);
    int handle = FSOUND_PlaySound(FSOUND_FREE, ramp);
    Mix(30);
    ASSERT_EQ(FSOUND_SetMute(handle, 1), 1);
    std::vector<int16_t> muted = Mix(250);
    for (size_t i = 0; i < 250; ++i)
        ASSERT_EQ(Left(muted, i), 0);
    EXPECT_EQ(FSOUND_IsPlaying(handle), 1);
    ASSERT_EQ(FSOUND_SetMute(handle, 0), 1);
    // It kept its place while muted: frame 280 of the output is frame 80 of the ramp.
    std::vector<int16_t> back = Mix(10);
    EXPECT_EQ(Left(back, 0), 80 * 300);
}

TEST_F(MixingTest, OggSampleDecodesWhole)
{
    std::vector<char> image = OggVorbis(Sine(4410, 441, 44100, 16000), 1, 44100);
    ASSERT_FALSE(image.empty());
    FSOUND_SAMPLE* sample = Load(image);
    ASSERT_NE(sample, nullptr);
    image.assign(image.size(), 0); // the sample owns its frames
    FSOUND_PlaySound(3, sample);
    std::vector<int16_t> out = Mix(4500);
    double error = 0;
    for (size_t i = 0; i < 4410; ++i)
        error = std::max(error, std::abs(Left(out, i) - 16000 * std::sin(2.0 * M_PI * 441.0 * i / 44100.0)));
    EXPECT_LT(error, 1600) << "a lossy copy of the tone, not noise";
    EXPECT_EQ(Left(out, 4420), 0) << "and exactly as long";
}

TEST_F(MixingTest, ChainedOggSampleDecodesItsLinksUpToABrokenOne)
{
    // Two links of a tone, then a link whose headers are broken: the sample is the two links, nothing is lost
    // of them and nothing leaks of the broken one.
    const std::vector<int16_t> tone = Sine(4410, 441, 44100, 16000);
    std::vector<char> image;
    for (int serial : {7, 8, 9}) {
        std::vector<char> link = OggVorbis(tone, 1, 44100, 0.4f, serial, serial == 9);
        ASSERT_FALSE(link.empty());
        image.insert(image.end(), link.begin(), link.end());
    }
    FSOUND_SAMPLE* sample = Load(image);
    ASSERT_NE(sample, nullptr);
    FSOUND_PlaySound(3, sample);
    std::vector<int16_t> out = Mix(9000);
    double error = 0;
    for (size_t i = 0; i < 8820; ++i)
        error = std::max(error, std::abs(Left(out, i) - 16000 * std::sin(2.0 * M_PI * 441.0 * (i % 4410) / 44100.0)));
    EXPECT_LT(error, 1600) << "both links, one after the other";
    EXPECT_EQ(Left(out, 8830), 0) << "and nothing after them";
}

} // namespace
