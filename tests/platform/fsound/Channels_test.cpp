// Channel rules: reserved channels, free-channel choice, handles and what a following call acts on.
#include "HeadlessSound.h"
#include "SoundImages.h"

using namespace soundtest;
using platform::testing::AudioEvent;
using platform::testing::GetAudioChannel;

namespace {

using ChannelsTest = HeadlessSound;

// The fixture opens 16 channels, so once 0 to 11 are reserved, 12 to 15 are the only ones free
// play can pick.
TEST_F(ChannelsTest, FreeChannelsSkipReservedOnesAndComeBackWhenStopped)
{
    // The game's plan: 0 music, 1-2 weapon, 3 clock, 4-11 target pool.
    for (int channel = 0; channel < 12; ++channel)
        ASSERT_EQ(FSOUND_SetReserved(channel, 1), 1);
    // Mode 0x2A loops, so none of these sounds ends on its own.
    FSOUND_SAMPLE* loop = Load(Wav(Constant(100, 1000)), 0x2A);
    ASSERT_NE(loop, nullptr);

    std::vector<int> channels;
    for (int i = 0; i < 4; ++i)
        channels.push_back(FSOUND_PlaySound(FSOUND_FREE, loop) & 0xFFF);
    // Free play takes the lowest free unreserved channel each time.
    EXPECT_EQ(channels, (std::vector<int>{12, 13, 14, 15}));
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, loop), -1) << "all unreserved channels busy: nothing plays";

    ASSERT_EQ(FSOUND_StopSound(13), 1);
    // The stopped channel 13 is again the lowest free one, and it is reused.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, loop) & 0xFFF, 13);

    // Named, a reserved channel plays as any other.
    int handle = FSOUND_PlaySound(7, loop);
    EXPECT_EQ(handle & 0xFFF, 7);
    EXPECT_TRUE(GetAudioChannel(7).playing);
    EXPECT_TRUE(GetAudioChannel(7).reserved);

    // Unreserving gives a channel back to free play.
    FSOUND_SetReserved(0, 0);
    // Channels 12 to 15 are all busy, so free play can only land on the newly unreserved 0.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, loop) & 0xFFF, 0);
}

TEST_F(ChannelsTest, FinishedSoundsFreeTheirChannel)
{
    FSOUND_SAMPLE* click = Load(Wav(Constant(441, 1000)));
    // Reserving 0 to 14 leaves 15 as the only channel free play can use.
    for (int channel = 0; channel < 15; ++channel)
        FSOUND_SetReserved(channel, 1);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, click) & 0xFFF, 15);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, click), -1);
    // The click is 441 frames, 10 ms at 44100 Hz, and it does not loop, so mixing exactly 441
    // frames plays it to its end.
    Mix(441);
    EXPECT_EQ(FSOUND_IsPlaying(15), 0);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, click) & 0xFFF, 15);
}

TEST_F(ChannelsTest, VolumeOnTheMaskedHandleActsOnTheSoundJustStarted)
{
    FSOUND_SAMPLE* shot = Load(Wav(Constant(1000, 20000)));
    // With channel 0 reserved, free play lands on channel 1.
    FSOUND_SetReserved(0, 1);
    int handle = FSOUND_PlaySound(FSOUND_FREE, shot);
    ASSERT_GT(handle, 0xFFF) << "a handle carries more than the channel";
    int channel = handle & 0xFFF;
    EXPECT_EQ(channel, 1);
    // The bare channel number, not the full handle, reaches the sound started on it.
    ASSERT_EQ(FSOUND_SetVolume(channel, 204), 1);
    EXPECT_EQ(GetAudioChannel(channel).volume, 204);
    EXPECT_EQ(GetAudioChannel(channel).sample, shot);
    std::vector<int16_t> out = Mix(10);
    EXPECT_EQ(Left(out, 0), 16000); // 20000 * 204 / 255
}

TEST_F(ChannelsTest, HandlesOfReplacedSoundsNameNothing)
{
    FSOUND_SAMPLE* a = Load(Wav(Constant(1000, 1000)), 0x2A);
    FSOUND_SAMPLE* b = Load(Wav(Constant(1000, 2000)), 0x2A);
    // Both calls name channel 2, so the second takes the channel over, and the two handles must
    // differ.
    int first = FSOUND_PlaySound(2, a);
    int second = FSOUND_PlaySound(2, b);
    ASSERT_NE(first, second);
    EXPECT_EQ(second & 0xFFF, 2);
    EXPECT_EQ(GetAudioChannel(2).sample, b) << "playing on a busy channel replaces its sound";

    // The first handle is stale now: each call made with it returns 0 and leaves the sound on
    // channel 2 untouched.
    EXPECT_EQ(FSOUND_SetVolume(first, 0), 0);
    EXPECT_EQ(FSOUND_IsPlaying(first), 0);
    EXPECT_EQ(FSOUND_StopSound(first), 0);
    EXPECT_EQ(FSOUND_IsPlaying(second), 1);
    EXPECT_EQ(FSOUND_SetVolumeAbsolute(second, 51), 1);
    // Only channel 2 is playing: 2000 * 51 / 255 = 400.
    EXPECT_EQ(Left(Mix(1), 0), 400);

    // Channel numbers outside the range, and the -1 of a sound that did not play, are refused quietly.
    for (int bad : {-1, 16, 0xFFF, -3}) {
        EXPECT_EQ(FSOUND_SetVolume(bad, 10), 0) << bad;
        EXPECT_EQ(FSOUND_IsPlaying(bad), 0) << bad;
        EXPECT_EQ(FSOUND_StopSound(bad), 0) << bad;
        // For PlaySound the -1 case is swapped for 16, so each of these calls names a channel that
        // does not exist.
        EXPECT_EQ(FSOUND_PlaySound(bad == -1 ? 16 : bad, a), -1) << bad;
    }
    EXPECT_EQ(FSOUND_PlaySound(3, nullptr), -1);
}

TEST_F(ChannelsTest, StartingASoundResetsVolumeAndMute)
{
    FSOUND_SAMPLE* a = Load(Wav(Constant(1000, 1000)), 0x2A);
    FSOUND_PlaySound(6, a);
    FSOUND_SetVolumeAbsolute(6, 10);
    FSOUND_SetMute(6, 1);
    // Playing again on the same channel brings back full volume 255, unmutes it and drops the
    // absolute flag.
    FSOUND_PlaySound(6, a);
    platform::testing::AudioChannelState state = GetAudioChannel(6);
    EXPECT_EQ(state.volume, 255);
    EXPECT_FALSE(state.muted);
    EXPECT_FALSE(state.absoluteVolume);
}

TEST_F(ChannelsTest, EventsListWhatPlayedWhere)
{
    FSOUND_SAMPLE* a = Load(Wav(Constant(1000, 1000)));
    std::vector<char> musicImage = Wav(Constant(1000, 1000));
    FSOUND_STREAM* music = Open(musicImage);
    // The fixture's SetUp already emptied the event list, so only the calls below are recorded.
    int h = FSOUND_PlaySound(2, a);
    FSOUND_SetVolume(2, 127);
    Mix(100);
    int m = FSOUND_Stream_Play(0, music);
    // The stream's handle m addresses channel 0, as the VolumeAbsolute event's channel shows.
    FSOUND_SetVolumeAbsolute(m, 255);
    FSOUND_SetMute(m, 1);
    FSOUND_StopSound(2);

    std::vector<AudioEvent> events = platform::testing::TakeAudioEvents();
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].kind, AudioEvent::Kind::Play);
    EXPECT_EQ(events[0].channel, 2);
    EXPECT_EQ(events[0].handle, h);
    EXPECT_EQ(events[0].sample, a);
    EXPECT_EQ(events[0].frame, 0u);
    EXPECT_EQ(events[1].kind, AudioEvent::Kind::Volume);
    EXPECT_EQ(events[1].value, 127);
    EXPECT_EQ(events[2].kind, AudioEvent::Kind::Play);
    EXPECT_EQ(events[2].channel, 0);
    EXPECT_EQ(events[2].stream, music);
    // An event's frame counts the output frames mixed before it: the Mix(100) call puts the
    // stream's start at 100.
    EXPECT_EQ(events[2].frame, 100u);
    EXPECT_EQ(events[3].kind, AudioEvent::Kind::VolumeAbsolute);
    EXPECT_EQ(events[3].channel, 0);
    EXPECT_EQ(events[4].kind, AudioEvent::Kind::Mute);
    EXPECT_EQ(events[4].value, 1);
    EXPECT_EQ(events[5].kind, AudioEvent::Kind::Stop);
    EXPECT_EQ(events[5].channel, 2);
    FSOUND_Stream_Close(music);
}

} // namespace
