// Streams and the lifetime of the memory images behind samples and streams.
#include <cmath>
#include <memory>

#include "HeadlessSound.h"
#include "SoundImages.h"

using namespace soundtest;
using platform::testing::GetAudioChannel;

namespace {

using StreamsTest = HeadlessSound;

double Rms(const std::vector<int16_t>& out, size_t from, size_t frames)
{
    double sum = 0;
    for (size_t i = from; i < from + frames; ++i)
        sum += static_cast<double>(out[2 * i]) * out[2 * i];
    return std::sqrt(sum / static_cast<double>(frames));
}

TEST_F(StreamsTest, WavStreamLoopsWithoutAGapAndPlaysOnceWithoutTheLoopBit)
{
    // 5000 frames: longer than the stream's decoding window, so the loop also crosses window refills.
    std::vector<char> image = Wav(Ramp(5000, 100, 300));
    FSOUND_STREAM* looping = Open(image);
    FSOUND_STREAM* once = Open(image, FSOUND_LOADMEMORY);
    ASSERT_NE(looping, nullptr);
    ASSERT_NE(once, nullptr);
    ASSERT_EQ(FSOUND_Stream_Play(0, looping) & 0xFFF, 0);
    ASSERT_EQ(FSOUND_Stream_Play(1, once) & 0xFFF, 1);
    FSOUND_SetVolume(1, 0);

    std::vector<int16_t> out = Mix(12000);
    for (size_t i = 0; i < 12000; ++i)
        ASSERT_EQ(Left(out, i), static_cast<int>(i % 5000 % 100) * 300) << i;
    EXPECT_EQ(FSOUND_IsPlaying(0), 1);
    EXPECT_EQ(FSOUND_IsPlaying(1), 0);
    EXPECT_EQ(GetAudioChannel(0).stream, looping);

    FSOUND_Stream_Close(looping);
    FSOUND_Stream_Close(once);
}

TEST_F(StreamsTest, StreamAtAnotherRateLoopsAtItsOwnLength)
{
    // 22050 Hz stereo, 3001 frames (an odd length, and not a multiple of the pattern): every source frame
    // comes out at twice its index, so a frame lost or doubled at a seam or a window refill shows.
    constexpr size_t kFrames = 3001;
    std::vector<int16_t> values;
    for (size_t i = 0; i < kFrames; ++i) {
        values.push_back(static_cast<int16_t>(i % 3 * 1000));
        values.push_back(static_cast<int16_t>(-static_cast<int>(i % 3) * 1000));
    }
    std::vector<char> image = Wav(values, 2, 22050);
    FSOUND_STREAM* stream = Open(image);
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    std::vector<int16_t> out = Mix(4 * kFrames);
    for (size_t i = 0; i < 4 * kFrames; i += 2) {
        size_t source = (i / 2) % kFrames;
        ASSERT_EQ(Left(out, i), static_cast<int>(source % 3) * 1000) << i;
        ASSERT_EQ(Right(out, i), -static_cast<int>(source % 3) * 1000) << i;
    }
    FSOUND_Stream_Close(stream);
}

TEST_F(StreamsTest, OggStreamLoopsAndEndsAtItsLength)
{
    struct Case {
        int channels, rate;
    };
    for (Case c : {Case{1, 44100}, Case{2, 44100}, Case{2, 22050}}) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        // A quarter of a second of tone.
        size_t frames = static_cast<size_t>(c.rate / 4);
        std::vector<char> image = OggVorbis(Sine(frames, 441, c.rate, 12000, c.channels), c.channels, c.rate);
        ASSERT_FALSE(image.empty());
        FSOUND_STREAM* looping = Open(image);
        FSOUND_STREAM* once = Open(image, FSOUND_LOADMEMORY);
        ASSERT_NE(looping, nullptr);
        ASSERT_NE(once, nullptr);

        int loopChannel = FSOUND_Stream_Play(FSOUND_FREE, looping) & 0xFFF;
        int onceChannel = FSOUND_Stream_Play(FSOUND_FREE, once) & 0xFFF;
        FSOUND_SetMute(loopChannel, 1);
        // Played once: a tone for 11025 frames, then silence and a free channel.
        std::vector<int16_t> out = Mix(11025 + 2000);
        EXPECT_GT(Rms(out, 200, 10000), 12000 * 0.6);
        EXPECT_EQ(Rms(out, 11025 + 2, 1990), 0.0);
        EXPECT_EQ(FSOUND_IsPlaying(onceChannel), 0);

        // Looping: the tone goes on across many loops.
        FSOUND_SetMute(loopChannel, 0);
        out = Mix(44100);
        for (size_t at = 0; at + 2205 <= 44100; at += 2205)
            EXPECT_GT(Rms(out, at, 2205), 12000 * 0.6) << at;
        EXPECT_EQ(FSOUND_IsPlaying(loopChannel), 1);

        FSOUND_StopSound(loopChannel);
        EXPECT_EQ(FSOUND_Stream_Close(looping), 1);
        EXPECT_EQ(FSOUND_Stream_Close(once), 1);
    }
}

TEST_F(StreamsTest, PlayingAgainStartsFromTheBeginning)
{
    std::vector<char> image = Wav(Ramp(1000, 1000, 30));
    FSOUND_STREAM* stream = Open(image);
    FSOUND_Stream_Play(0, stream);
    Mix(400);
    // Played again on another channel: it moves there and starts over.
    ASSERT_EQ(FSOUND_Stream_Play(5, stream) & 0xFFF, 5);
    EXPECT_EQ(FSOUND_IsPlaying(0), 0);
    std::vector<int16_t> out = Mix(10);
    EXPECT_EQ(Left(out, 0), 0);
    EXPECT_EQ(Left(out, 9), 9 * 30);
    FSOUND_Stream_Close(stream);
}

TEST_F(StreamsTest, SampleImageMayGoRightAfterTheLoad)
{
    auto image = std::make_unique<std::vector<char>>(Wav(Ramp(300, 300, 100)));
    FSOUND_SAMPLE* sample = Load(*image);
    image.reset();
    // Whatever now takes the freed memory must not reach the sample.
    std::vector<char> other(2000, 0x55);
    FSOUND_PlaySound(4, sample);
    std::vector<int16_t> out = Mix(300);
    for (size_t i = 0; i < 300; ++i)
        ASSERT_EQ(Left(out, i), static_cast<int>(i) * 100);
}

TEST_F(StreamsTest, StreamBytesMayGoOnceItIsClosed)
{
    // The launcher's order: stop, close, free the bytes; and its other order: close while playing.
    for (bool stopFirst : {true, false}) {
        auto image = std::make_unique<std::vector<char>>(OggVorbis(Sine(22050, 441, 44100, 8000), 1, 44100));
        FSOUND_STREAM* stream = Open(*image);
        ASSERT_NE(stream, nullptr);
        int handle = FSOUND_Stream_Play(FSOUND_FREE, stream);
        Mix(5000);
        if (stopFirst) {
            EXPECT_EQ(FSOUND_StopSound(handle), 1);
        }
        EXPECT_EQ(FSOUND_Stream_Close(stream), 1);
        image.reset();
        EXPECT_EQ(FSOUND_IsPlaying(handle & 0xFFF), 0);
        std::vector<int16_t> out = Mix(5000);
        EXPECT_EQ(Rms(out, 0, 5000), 0.0);
        EXPECT_EQ(FSOUND_Stream_Close(stream), 0) << "closed once only";
    }
}

TEST_F(StreamsTest, FreeingASampleStopsItsChannels)
{
    FSOUND_SAMPLE* loop = Load(Wav(Constant(100, 3000)), 0x2A);
    FSOUND_PlaySound(4, loop);
    FSOUND_PlaySound(8, loop);
    Mix(50);
    FSOUND_Sample_Free(loop);
    EXPECT_EQ(FSOUND_IsPlaying(4), 0);
    EXPECT_EQ(FSOUND_IsPlaying(8), 0);
    std::vector<int16_t> out = Mix(50);
    EXPECT_EQ(Left(out, 0), 0);
    FSOUND_Sample_Free(loop); // twice: ignored
    EXPECT_EQ(FSOUND_PlaySound(4, loop), -1);
}

TEST_F(StreamsTest, HandlesMayBeFreedAfterClose)
{
    // At process exit the sound library closes before some owners free their handles.
    FSOUND_SAMPLE* sample = Load(Wav(Constant(100, 3000)));
    std::vector<char> image = Wav(Constant(100, 3000));
    FSOUND_STREAM* stream = Open(image);
    FSOUND_Close();
    FSOUND_Sample_Free(sample);
    EXPECT_EQ(FSOUND_Stream_Close(stream), 0);

    // Nor does a handle from before the close name anything after a new start.
    ASSERT_EQ(FSOUND_Init(44100, 16, 1), 1);
    FSOUND_SAMPLE* fresh = Load(Wav(Constant(100, 3000)));
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, sample);
    FSOUND_Sample_Free(sample);
    EXPECT_GE(FSOUND_PlaySound(0, fresh), 0);
}

} // namespace
