// Which playback device the output opens, and silencing the whole output while the channels play on.
#include <string>
#include <vector>

#include "HeadlessSound.h"
#include "SoundImages.h"

using namespace soundtest;
using platform::testing::AudioOutput;
using platform::testing::UseAudioOutput;

namespace {

bool Silent(const std::vector<int16_t>& frames)
{
    for (int16_t v : frames)
        if (v != 0) return false;
    return true;
}

using OutputMute = HeadlessSound;

TEST_F(OutputMute, SilencesEverythingWhileTheSoundsPlayOnAndGivesBackWhatWasHeard)
{
    // A ramp shows where a sound stands: after the mute it must go on from where it would be.
    FSOUND_SAMPLE* ramp = Load(Wav(Ramp(1000, 1000, 10)));
    FSOUND_SAMPLE* tone = Load(Wav(Constant(1000, 500)), 0x2A); // looping
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(tone, nullptr);
    FSOUND_PlaySound(0, ramp);
    int toneHandle = FSOUND_PlaySound(1, tone);
    FSOUND_SetVolumeAbsolute(toneHandle, 255);
    std::vector<int16_t> before = Mix(100);
    EXPECT_EQ(Left(before, 99), 99 * 10 + 500);

    FSOUND_SetOutputMute(1);
    EXPECT_TRUE(platform::testing::AudioOutputMuted());
    // The player's own switches still work while everything is silent.
    FSOUND_SetMute(toneHandle, 1);
    EXPECT_TRUE(Silent(Mix(300)));
    EXPECT_EQ(FSOUND_IsPlaying(0), 1);
    EXPECT_EQ(FSOUND_IsPlaying(toneHandle), 1);

    FSOUND_SetOutputMute(0);
    std::vector<int16_t> after = Mix(100);
    EXPECT_EQ(Left(after, 0), 400 * 10) << "the ramp went on while unheard; the tone stays muted";
    EXPECT_EQ(Right(after, 99), 499 * 10);

    // A new start of the sound library starts with the output given back.
    FSOUND_SetOutputMute(1);
    FSOUND_Close();
    ASSERT_EQ(FSOUND_Init(kRate, 16, 1), 1);
    EXPECT_FALSE(platform::testing::AudioOutputMuted());
}

TEST(OutputDevice, NamedDevicesOpenByNameAndAnUnknownOneFallsBackToTheDefault)
{
    // Tests run with SDL's dummy driver.
    const int count = FSOUND_GetNumOutputDevices();
    ASSERT_GE(count, 0);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        ASSERT_NE(FSOUND_GetOutputDeviceName(i), nullptr);
        names.emplace_back(FSOUND_GetOutputDeviceName(i));
    }
    EXPECT_EQ(FSOUND_GetOutputDeviceName(count), nullptr);
    EXPECT_EQ(FSOUND_GetOutputDeviceName(-1), nullptr);

    FSOUND_SetOutputDevice("No Such Device");
    ASSERT_EQ(FSOUND_Init(44100, 16, 1), 1) << "the default device plays instead";
    EXPECT_STREQ(FSOUND_GetOutputDevice(), "");
    EXPECT_EQ(FSOUND_GetMaxSamples(), 1024);
    FSOUND_Close();

    for (const std::string& name : names) {
        FSOUND_SetOutputDevice(name.c_str());
        ASSERT_EQ(FSOUND_Init(44100, 16, 1), 1) << name;
        EXPECT_EQ(std::string(FSOUND_GetOutputDevice()), name);
        FSOUND_Close();
    }
    EXPECT_STREQ(FSOUND_GetOutputDevice(), "") << "sound is off";

    FSOUND_SetOutputDevice(nullptr);
    ASSERT_EQ(FSOUND_Init(44100, 16, 1), 1);
    EXPECT_STREQ(FSOUND_GetOutputDevice(), "");
    FSOUND_Close();

    // Memory has no devices to list.
    UseAudioOutput(AudioOutput::Headless);
    EXPECT_EQ(FSOUND_GetNumOutputDevices(), 0);
    UseAudioOutput(AudioOutput::Automatic);
}

} // namespace
