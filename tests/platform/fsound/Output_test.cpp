// Opening the output, "sound is off", and images that must fail to load.
#include <cstdlib>
#include <string>
#include <thread>

#include "HeadlessSound.h"
#include "SoundImages.h"

using namespace soundtest;
using platform::testing::AudioOutput;
using platform::testing::UseAudioOutput;

namespace {

// Every call answers as a silent library and nothing breaks.
void ExpectSoundOff()
{
    // With sound off, the sample count is 0; an open output reports 1024.
    EXPECT_EQ(FSOUND_GetMaxSamples(), 0);
    EXPECT_EQ(FSOUND_GetNumDrivers(), 0);
    EXPECT_STREQ(platform::testing::ActiveAudioOutput(), "");
    std::vector<char> image = Wav(Constant(100, 1000));
    FSOUND_SetSFXMasterVolume(128);
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, image.data(), 0x130 | FSOUND_LOADMEMORY,
                                               static_cast<int>(image.size()));
    // Loading fails, so the PlaySound calls below get a null sample and must refuse it.
    EXPECT_EQ(sample, nullptr);
    // 0x8002 is the mode passed to each stream open in these tests.
    EXPECT_EQ(FSOUND_Stream_OpenFile(image.data(), 0x8002, static_cast<int>(image.size())), nullptr);
    EXPECT_EQ(FSOUND_SetReserved(0, 1), 0);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
    EXPECT_EQ(FSOUND_PlaySound(2, sample), -1);
    EXPECT_EQ(FSOUND_SetVolume(2, 127), 0);
    EXPECT_EQ(FSOUND_SetVolumeAbsolute(2, 127), 0);
    EXPECT_EQ(FSOUND_SetMute(2, 1), 0);
    EXPECT_EQ(FSOUND_IsPlaying(2), 0);
    EXPECT_EQ(FSOUND_StopSound(2), 0);
    EXPECT_EQ(FSOUND_Stream_Play(0, nullptr), -1);
    EXPECT_EQ(FSOUND_Stream_Close(nullptr), 0);
    // Freeing a null sample must do nothing.
    FSOUND_Sample_Free(nullptr);
    // Nothing at all reaches the mixed-audio capture.
    EXPECT_TRUE(platform::testing::TakeMixedAudio().empty());
}

TEST(SoundOutput, NoDeviceMeansSoundIsOff)
{
    // Before FSOUND_Init every call must already behave as a silent library.
    ExpectSoundOff(); // before FSOUND_Init

    UseAudioOutput(AudioOutput::None);
    // With AudioOutput::None there is no device to open, so Init fails and returns 0.
    EXPECT_EQ(FSOUND_Init(44100, 16, 1), 0);
    ExpectSoundOff();
    FSOUND_Close();
    // A second Close, with nothing open, must be harmless.
    FSOUND_Close();
    ExpectSoundOff(); // after FSOUND_Close
    // Puts back the automatic choice so the next tests get the normal output.
    UseAudioOutput(AudioOutput::Automatic);
}

TEST(SoundOutput, AnAudioDriverThatFailsMeansSoundIsOff)
{
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // The value is copied into a string before setenv, because setenv may invalidate the pointer
    // that getenv returned.
    std::string saved = previous != nullptr ? previous : "";
    // Naming a driver that SDL does not have makes the device fail to open.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(FSOUND_Init(44100, 16, 1), 0);
    ExpectSoundOff();
    FSOUND_Close();
    // Restores the variable exactly as it was, removing it if it was not set before.
    if (previous != nullptr)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundOutput, DesktopDevicePullsTheMixerOnItsOwnThread)
{
    // Tests run with SDL's dummy driver, which opens and consumes audio in real time.
    ASSERT_EQ(FSOUND_Init(44100, 16, 1), 1);
    // Here Init picks the SDL output, not the headless one the fixture uses.
    EXPECT_STREQ(platform::testing::ActiveAudioOutput(), "sdl");
    EXPECT_GE(FSOUND_GetNumDrivers(), 1);
    EXPECT_EQ(FSOUND_GetMaxSamples(), 1024);
    std::vector<char> image = Wav(Constant(441, 1000)); // 10 ms
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, image.data(), 0x130 | FSOUND_LOADMEMORY,
                                               static_cast<int>(image.size()));
    ASSERT_NE(sample, nullptr);
    int handle = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(handle, 0);
    // Waits up to two seconds for the device thread to play the 10 ms sound to its end.
    for (int i = 0; i < 200 && FSOUND_IsPlaying(handle); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(FSOUND_IsPlaying(handle), 0);
    // The device keeps pulling frames after the 441-frame sound ends, so more than 441 frames have
    // been mixed.
    EXPECT_GT(platform::testing::MixedAudioFrames(), 441u);
    FSOUND_Close();
}

using BrokenImages = HeadlessSound;

TEST_F(BrokenImages, FailToLoadAndNeverReadOutOfBounds)
{
    std::vector<char> pcm = PcmData(Constant(100, 1000), 16);
    std::vector<char> ogg = OggVorbis(Sine(4410, 441, 44100, 8000), 1, 44100);
    // The ogg image must be longer than the 58-byte cut taken from it below, so that cut really
    // drops data.
    ASSERT_GT(ogg.size(), 200u);
    std::vector<char> fmtTooLong = Riff({{"fmt ", PcmFormat(1, 44100, 16)}});
    // Bytes 0 to 11 are the RIFF header and 12 to 15 the "fmt " id, so byte 16 is the low byte of
    // the fmt chunk's size.
    fmtTooLong[16] = 100; // the fmt chunk claims 100 bytes
    std::vector<char> fmtShort = PcmFormat(1, 44100, 16);
    // Twelve bytes, shorter than the 16 of a plain PCM format.
    fmtShort.resize(12);
    std::vector<char> extensibleFloat = PcmFormat(1, 44100, 32, 0xFFFE);
    for (int i = 0; i < 24; ++i)
        extensibleFloat.push_back(0);
    // Byte 16 holds the extension size, 22. The 24 zero bytes pushed above are that 2-byte size
    // field plus the 22 bytes of extension.
    extensibleFloat[16] = 22;
    // Byte 24 comes after the extension size (16 to 17), the valid-bits field (18 to 19) and the
    // channel mask (20 to 23), so it is the first byte of the sub-format.
    extensibleFloat[24] = 3; // IEEE float

    struct Case {
        const char* what;
        std::vector<char> image;
    };
    const Case cases[] = {
        {"one byte", {'R'}},
        {"a bare RIFF header", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"not a sound", std::vector<char>(200, 'x')},
        {"no fmt chunk", Riff({{"data", pcm}})},
        {"no data chunk", Riff({{"fmt ", PcmFormat(1, 44100, 16)}})},
        {"data before fmt", Riff({{"data", pcm}, {"fmt ", PcmFormat(1, 44100, 16)}})},
        {"fmt chunk cut short", Riff({{"fmt ", fmtShort}, {"data", pcm}})},
        {"fmt chunk past the end", fmtTooLong},
        {"24-bit samples", Riff({{"fmt ", PcmFormat(1, 44100, 24)}, {"data", pcm}})},
        {"three channels", Riff({{"fmt ", PcmFormat(3, 44100, 16)}, {"data", pcm}})},
        {"no channels", Riff({{"fmt ", PcmFormat(0, 44100, 16)}, {"data", pcm}})},
        {"rate 0", Riff({{"fmt ", PcmFormat(1, 0, 16)}, {"data", pcm}})},
        {"float samples", Riff({{"fmt ", PcmFormat(1, 44100, 32, 3)}, {"data", pcm}})},
        {"extensible float", Riff({{"fmt ", extensibleFloat}, {"data", pcm}})},
        {"empty data", Riff({{"fmt ", PcmFormat(1, 44100, 16)}, {"data", {}}})},
        {"half a frame of data", Riff({{"fmt ", PcmFormat(2, 44100, 16)}, {"data", {1, 2}}})},
        {"an unknown chunk past the end", Riff({{"fmt ", PcmFormat(1, 44100, 16)}, {"LIST", {1, 2}, 0x7FFFFFFF}})},
        {"Ogg headers only", std::vector<char>(ogg.begin(), ogg.begin() + 58)},
        {"Ogg signature then noise", [] { std::vector<char> v(300, 0x33); v[0] = 'O'; v[1] = 'g'; v[2] = 'g'; v[3] = 'S'; return v; }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each image lives in an allocation of exactly its size, so that any read past it is caught.
        auto exact = std::make_unique<char[]>(c.image.size());
        std::copy(c.image.begin(), c.image.end(), exact.get());
        int size = static_cast<int>(c.image.size());
        // Each image must be refused both as a sample and as a stream.
        EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, exact.get(), 0x130 | FSOUND_LOADMEMORY, size), nullptr);
        EXPECT_EQ(FSOUND_Stream_OpenFile(exact.get(), 0x8002, size), nullptr);
    }
}

TEST_F(BrokenImages, DamagedButReadableImagesPlayWhatTheyHold)
{
    // A data chunk that claims more than the file holds (a file cut short) plays the frames that are there.
    std::vector<char> cut =
        Riff({{"fmt ", PcmFormat(1, 44100, 16)}, {"data", PcmData(Constant(300, 2000), 16), 1000000}});
    auto exact = std::make_unique<char[]>(cut.size());
    std::copy(cut.begin(), cut.end(), exact.get());
    FSOUND_SAMPLE* sample =
        FSOUND_Sample_Load(FSOUND_FREE, exact.get(), 0x130 | FSOUND_LOADMEMORY, static_cast<int>(cut.size()));
    ASSERT_NE(sample, nullptr);
    FSOUND_PlaySound(0, sample);
    std::vector<int16_t> out = Mix(310);
    EXPECT_EQ(Left(out, 299), 2000);
    // Frames 0 to 299 are there and play; frame 300 is already silence.
    EXPECT_EQ(Left(out, 300), 0);

    // An Ogg file cut in the middle plays its first part and ends; looping, it goes round.
    std::vector<char> ogg = OggVorbis(NoisyTone(4 * 44100, 44100), 1, 44100);
    // Half the bytes of a four-second file, a point it reaches long before the six seconds mixed
    // below.
    std::vector<char> half(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 2));
    FSOUND_STREAM* stream = Open(half);
    ASSERT_NE(stream, nullptr);
    // Without FSOUND_LOOP_NORMAL this stream plays its readable part once and stops.
    FSOUND_STREAM* once = Open(half, FSOUND_LOADMEMORY);
    int handle = FSOUND_Stream_Play(1, stream);
    int onceHandle = FSOUND_Stream_Play(2, once);
    // Six seconds is longer than the readable part, so only the looping stream can still be
    // playing.
    Mix(44100 * 6);
    EXPECT_EQ(FSOUND_IsPlaying(handle), 1);
    EXPECT_EQ(FSOUND_IsPlaying(onceHandle), 0);
    FSOUND_Stream_Close(stream);
    FSOUND_Stream_Close(once);
    // A size of zero is refused even with readable bytes behind the pointer.
    EXPECT_EQ(FSOUND_Stream_OpenFile(half.data(), 0x8002, 0), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, half.data(), 0x130, static_cast<int>(half.size())), nullptr)
        << "without the memory flag the argument is a file name, which is not read";
}

TEST_F(BrokenImages, SampleSlots)
{
    // Slots are numbered 0 to 1023, which makes 1024 the first number out of range.
    EXPECT_EQ(FSOUND_GetMaxSamples(), 1024);
    std::vector<char> a = Wav(Constant(10, 1000));
    std::vector<char> b = Wav(Constant(10, 2000));
    FSOUND_SAMPLE* first = FSOUND_Sample_Load(7, a.data(), FSOUND_LOADMEMORY, static_cast<int>(a.size()));
    ASSERT_NE(first, nullptr);
    FSOUND_PlaySound(0, first);
    // Loading into a taken slot replaces (and stops) what was there.
    FSOUND_SAMPLE* second = FSOUND_Sample_Load(7, b.data(), FSOUND_LOADMEMORY, static_cast<int>(b.size()));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(FSOUND_IsPlaying(0), 0);
    // The sample pointer that was replaced can no longer be played.
    EXPECT_EQ(FSOUND_PlaySound(0, first), -1);
    EXPECT_GE(FSOUND_PlaySound(0, second), 0);
    EXPECT_EQ(FSOUND_Sample_Load(1024, a.data(), FSOUND_LOADMEMORY, static_cast<int>(a.size())), nullptr);
}

} // namespace
