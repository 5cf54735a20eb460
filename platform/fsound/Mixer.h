#pragma once
// The mixer: software channels that play samples and streams, resampled linearly to the output rate, scaled
// by their volume and added into 16-bit stereo with clipping.
//
// Threads: the program thread starts, stops and changes channels; the output's audio thread calls Render.
// One mutex guards the channels. The program thread holds it only for constant-time changes; Render holds it
// for one block of at most kBlockFrames frames (well under a millisecond), so neither side waits long.
// Samples and streams are freed only after the mixer has let go of them (StopSample, StopStream).
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "backend/AudioSink.h"
#include "fsound/Sample.h"
#include "fsound/Stream.h"

namespace platform::fsound {

// What a channel is doing, as the test-control API shows it.
struct ChannelState {
    bool playing = false;
    bool reserved = false;
    bool muted = false;
    bool absoluteVolume = false;
    int volume = 255;
    uintptr_t sample = 0; // handle of the sample playing, or 0
    uintptr_t stream = 0; // handle of the stream playing, or 0
};

class Mixer final : public audio::AudioRenderer {
  public:
    static constexpr size_t kBlockFrames = 1024;
    // Handles keep the channel in their low 12 bits.
    static constexpr int kChannelBits = 12;
    static constexpr int kMaxChannels = 1 << kChannelBits;

    Mixer(int rate, int channels);

    int Rate() const { return mRate; }
    int ChannelCount() const { return static_cast<int>(mVoices.size()); }
    // Output frames rendered since the mixer was made.
    uint64_t FramesRendered() const { return mFramesRendered.load(); }

    void Render(int16_t* frames, size_t frameCount) override;

    // The channel that a channel number or a current handle names, or -1.
    int Resolve(int channelOrHandle) const;

    // Plays on the channel (FSOUND_FREE: the lowest channel that is neither reserved nor playing). Returns
    // the new handle, or -1 when there is no such channel.
    int PlaySample(int channel, const Sample* sample);
    int PlayStream(int channel, Stream* stream);

    bool Stop(int channelOrHandle);
    bool SetVolume(int channelOrHandle, int volume, bool absolute);
    bool SetMute(int channelOrHandle, bool mute);
    bool IsPlaying(int channelOrHandle) const;
    bool SetReserved(int channel, bool reserved);
    void SetMasterVolume(int volume);
    // Silences the whole output while every channel goes on playing; the channels' own volumes and mutes
    // stay as they are, so that giving the output back restores exactly what was heard.
    void SetOutputMuted(bool muted);
    bool OutputMuted() const;

    // Stops every channel playing it; afterwards the mixer holds no reference to it.
    void StopSample(const Sample* sample);
    void StopStream(const Stream* stream);
    void StopAll();

    ChannelState State(int channel) const;

  private:
    struct Voice {
        const Sample* sample = nullptr;
        Stream* stream = nullptr;
        uint64_t position = 0; // source frames, 32.32 fixed point; for streams relative to the window
        uint64_t step = 0;     // source frames per output frame, 32.32
        int volume = 255;
        bool absolute = false;
        bool muted = false;
        bool reserved = false;
        uint32_t serial = 0;
        bool Playing() const { return sample != nullptr || stream != nullptr; }
    };

    int ResolveLocked(int channelOrHandle) const;
    int Claim(int channel);                // under the lock: the channel to play on, or -1
    int Start(int channel, uint64_t step); // under the lock: resets the voice, returns the handle
    float Gain(const Voice& voice) const;
    void MixSample(Voice& voice, float* mix, size_t frames);
    void MixStream(Voice& voice, float* mix, size_t frames);

    int mRate;
    mutable std::mutex mLock;
    std::vector<Voice> mVoices;
    int mMaster = 255;
    bool mOutputMuted = false;
    uint32_t mNextSerial = 1;
    std::atomic<uint64_t> mFramesRendered{0};
    float mMix[kBlockFrames * 2];
};

} // namespace platform::fsound
