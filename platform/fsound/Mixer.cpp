// The mixer; see Mixer.h.
#include "fsound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fsound.h"

namespace platform::fsound {
namespace {

// 2^-32: turns the low 32 bits of a 32.32 position into a fraction in [0, 1).
constexpr float kFractionScale = 1.0f / 4294967296.0f;
// Serials sit above the 12 channel bits and stop below bit 31, so a handle stays a non-negative
// int: (1 << 19) - 1 = 524287.
constexpr uint32_t kMaxSerial = (uint32_t{1} << (31 - Mixer::kChannelBits)) - 1;

// Position 0x1'8000'0000 is frame 1 with fraction 0.5.
float Fraction(uint64_t position)
{
    return static_cast<float>(position & 0xFFFFFFFFu) * kFractionScale;
}

// Mixes source frames while both taps of the interpolation lie inside src[0, count): from the current
// position up to the first position whose next tap would be frame `count`. Returns the output frames made.
// The caller guarantees (position >> 32) + 1 < count.
template <int Channels>
size_t MixInterior(const int16_t* src, size_t count, uint64_t& position, uint64_t step, float gain,
                   float* mix, size_t frames)
{
    // limit is the position of frame count - 1, whose next tap would be frame count; fit rounds up
    // the steps still below it. With count 10, position 8.4 and step 0.5, fit is 2: frames at 8.4
    // and 8.9, then 9.4 is left for the caller's edge handling.
    const uint64_t limit = static_cast<uint64_t>(count - 1) << 32;
    size_t fit = static_cast<size_t>((limit - position + step - 1) / step);
    size_t n = std::min(fit, frames);
    uint64_t pos = position;
    for (size_t k = 0; k < n; ++k) {
        // Frames are interleaved; stereo reads the next frame's taps at a[2] and a[3], and mono is
        // written to both output sides.
        const int16_t* a = src + (pos >> 32) * Channels;
        float f = Fraction(pos);
        if constexpr (Channels == 1) {
            float v = (a[0] + (a[1] - a[0]) * f) * gain;
            mix[2 * k] += v;
            mix[2 * k + 1] += v;
        } else {
            mix[2 * k] += (a[0] + (a[2] - a[0]) * f) * gain;
            mix[2 * k + 1] += (a[1] + (a[3] - a[1]) * f) * gain;
        }
        pos += step;
    }
    position = pos;
    return n;
}

// Any channel count other than 1 is mixed as stereo.
size_t MixInterior(int channels, const int16_t* src, size_t count, uint64_t& position, uint64_t step,
                   float gain, float* mix, size_t frames)
{
    return channels == 1 ? MixInterior<1>(src, count, position, step, gain, mix, frames)
                         : MixInterior<2>(src, count, position, step, gain, mix, frames);
}

// One output frame between two given source frames (the edge of a sample or of a stream's window).
void MixEdge(int channels, const int16_t* a, const int16_t* b, uint64_t position, float gain, float* mix)
{
    // The two taps are passed in explicitly so the second can be the first frame (a loop) or the
    // same frame (held at the end).
    float f = Fraction(position);
    if (channels == 1) {
        float v = (a[0] + (b[0] - a[0]) * f) * gain;
        mix[0] += v;
        mix[1] += v;
    } else {
        mix[0] += (a[0] + (b[0] - a[0]) * f) * gain;
        mix[1] += (a[1] + (b[1] - a[1]) * f) * gain;
    }
}

int16_t Clip(float value)
{
    // Out-of-range sums saturate instead of wrapping; values inside the range are rounded to the
    // nearest integer.
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    return static_cast<int16_t>(std::lrint(value));
}

uint64_t StepFor(int sourceRate, int outputRate)
{
    // Source frames per output frame in 32.32: 22050 into 44100 gives 0x80000000, that is 0.5.
    return (static_cast<uint64_t>(sourceRate) << 32) / static_cast<uint64_t>(outputRate);
}

} // namespace

Mixer::Mixer(int rate, int channels) : mRate(rate), mVoices(static_cast<size_t>(channels)) {}

float Mixer::Gain(const Voice& voice) const
{
    // Muted gives 0; absolute volume ignores the master; otherwise volume 128 with master 255
    // gives 128 * 255 / 65025, about 0.502. The gain scales raw int16 values, so the mix stays in
    // 16-bit units.
    if (voice.muted) return 0.0f;
    if (voice.absolute) return static_cast<float>(voice.volume) / 255.0f;
    return static_cast<float>(voice.volume * mMaster) / (255.0f * 255.0f);
}

void Mixer::MixSample(Voice& voice, float* mix, size_t frames)
{
    const Sample& s = *voice.sample;
    const float gain = Gain(voice);
    const size_t channels = static_cast<size_t>(s.channels);
    size_t done = 0;
    while (done < frames) {
        size_t index = static_cast<size_t>(voice.position >> 32);
        if (index >= s.frameCount) {
            if (!s.loop) {
                // A non-looping sample past its end frees the voice; the rest of the block gets
                // nothing from it.
                voice.sample = nullptr;
                return;
            }
            // Keep the fraction so that the loop point falls where the last frame's step ends.
            voice.position -= static_cast<uint64_t>(index / s.frameCount * s.frameCount) << 32;
            continue;
        }
        // The bulk of the frames go through MixInterior, which stops as soon as the next tap would
        // be past the last frame.
        if (index + 1 < s.frameCount) {
            done += MixInterior(s.channels, s.frames.data(), s.frameCount, voice.position, voice.step, gain,
                                mix + 2 * done, frames - done);
            continue;
        }
        // The last frame leads into the first one when the sample loops, and is held when it does not.
        const int16_t* last = s.frames.data() + index * channels;
        MixEdge(s.channels, last, s.loop ? s.frames.data() : last, voice.position, gain, mix + 2 * done);
        voice.position += voice.step;
        ++done;
    }
    // A sound that has just played its last frame is over now, not at the next block.
    if (!s.loop && (voice.position >> 32) >= s.frameCount) voice.sample = nullptr;
}

void Mixer::MixStream(Voice& voice, float* mix, size_t frames)
{
    Stream& s = *voice.stream;
    const float gain = Gain(voice);
    const size_t channels = static_cast<size_t>(s.Channels());
    size_t done = 0;
    while (done < frames) {
        size_t index = static_cast<size_t>(voice.position >> 32);
        // Positions are relative to the stream's window, so the interior run is bounded by the
        // frames the window holds now.
        if (index + 1 < s.Frames()) {
            done += MixInterior(s.Channels(), s.Data(), s.Frames(), voice.position, voice.step, gain,
                                mix + 2 * done, frames - done);
            continue;
        }
        if (!s.Ended()) {
            // Slide the window so that the current frame comes first, and decode behind it.
            // The window then holds two frames or more, or the stream has ended; either way the next round
            // makes progress.
            s.Advance(index);
            // The same whole frames come off the position, keeping it relative to the window with
            // its fraction: 511.25 becomes 0.25 after Advance(511).
            voice.position -= static_cast<uint64_t>(index) << 32;
            continue;
        }
        if (index < s.Frames()) {
            // The very last frame of a stream that has ended: held, like a sample's.
            const int16_t* last = s.Data() + index * channels;
            MixEdge(s.Channels(), last, last, voice.position, gain, mix + 2 * done);
            voice.position += voice.step;
            ++done;
            continue;
        }
        // Past the last frame of a stream that has ended: the voice lets go of it and adds nothing
        // more to this block.
        voice.stream = nullptr;
        return;
    }
    if (s.Ended() && (voice.position >> 32) >= s.Frames()) voice.stream = nullptr;
}

void Mixer::Render(int16_t* frames, size_t frameCount)
{
    std::lock_guard<std::mutex> lock(mLock);
    while (frameCount > 0) {
        // mMix holds kBlockFrames stereo frames, so a request is split: 2500 frames render as
        // 1024, 1024 and 452.
        size_t n = std::min(frameCount, kBlockFrames);
        // Cleared for each block because every voice adds into it.
        std::memset(mMix, 0, n * 2 * sizeof(float));
        for (Voice& voice : mVoices) {
            // The Play calls clear the other pointer, so a voice holds a sample or a stream, never
            // both.
            if (voice.sample != nullptr)
                MixSample(voice, mMix, n);
            else if (voice.stream != nullptr)
                MixStream(voice, mMix, n);
        }
        // The voices are still mixed while the output is muted, so their positions advance and
        // unmuting resumes where playback is, not where it stopped.
        if (mOutputMuted)
            std::memset(frames, 0, n * 2 * sizeof(int16_t));
        else
            for (size_t i = 0; i < n * 2; ++i)
                frames[i] = Clip(mMix[i]);
        frames += n * 2;
        frameCount -= n;
        mFramesRendered.fetch_add(n);
    }
}

int Mixer::Resolve(int channelOrHandle) const
{
    std::lock_guard<std::mutex> lock(mLock);
    return ResolveLocked(channelOrHandle);
}

int Mixer::ResolveLocked(int channelOrHandle) const
{
    // Every handle is non-negative because the serial never reaches bit 31, so a negative value
    // names nothing.
    if (channelOrHandle < 0) return -1;
    // A plain channel number has serial 0 and is accepted whatever plays there; handle (7 << 12) |
    // 2 = 28674 names channel 2 only while that voice's serial is 7.
    int channel = channelOrHandle & (kMaxChannels - 1);
    if (channel >= ChannelCount()) return -1;
    uint32_t serial = static_cast<uint32_t>(channelOrHandle) >> kChannelBits;
    // A handle from an earlier sound on a channel that has been played on since names nothing.
    if (serial != 0 && serial != mVoices[static_cast<size_t>(channel)].serial) return -1;
    return channel;
}

int Mixer::Claim(int channel)
{
    // Reserved only keeps a channel out of free picks; naming a reserved channel explicitly still
    // plays on it.
    if (channel == FSOUND_FREE) {
        for (size_t i = 0; i < mVoices.size(); ++i) {
            if (!mVoices[i].reserved && !mVoices[i].Playing()) return static_cast<int>(i);
        }
        return -1;
    }
    return ResolveLocked(channel);
}

int Mixer::Start(int channel, uint64_t step)
{
    Voice& voice = mVoices[static_cast<size_t>(channel)];
    // Volume, absolute mode and mute go back to their defaults for each new sound; reserved is
    // kept.
    voice.position = 0;
    voice.step = step;
    voice.volume = 255;
    voice.absolute = false;
    voice.muted = false;
    voice.serial = mNextSerial;
    // One counter serves all channels; after kMaxSerial it wraps to 1, skipping 0, so a handle
    // never looks like a plain channel number.
    mNextSerial = mNextSerial == kMaxSerial ? 1 : mNextSerial + 1;
    // Channel 3 with serial 5 gives (5 << 12) | 3 = 20483.
    return static_cast<int>((voice.serial << kChannelBits) | static_cast<uint32_t>(channel));
}

int Mixer::PlaySample(int channel, const Sample* sample)
{
    std::lock_guard<std::mutex> lock(mLock);
    int target = Claim(channel);
    if (target < 0) return -1;
    Voice& voice = mVoices[static_cast<size_t>(target)];
    voice.stream = nullptr;
    voice.sample = sample;
    return Start(target, StepFor(sample->rate, mRate));
}

int Mixer::PlayStream(int channel, Stream* stream)
{
    std::lock_guard<std::mutex> lock(mLock);
    int target = Claim(channel);
    if (target < 0) return -1;
    Voice& voice = mVoices[static_cast<size_t>(target)];
    voice.sample = nullptr;
    voice.stream = stream;
    return Start(target, StepFor(stream->Rate(), mRate));
}

bool Mixer::Stop(int channelOrHandle)
{
    std::lock_guard<std::mutex> lock(mLock);
    int channel = ResolveLocked(channelOrHandle);
    if (channel < 0) return false;
    Voice& voice = mVoices[static_cast<size_t>(channel)];
    // The serial is left as it is, so the handle still resolves afterwards and IsPlaying answers
    // false for it.
    voice.sample = nullptr;
    voice.stream = nullptr;
    return true;
}

bool Mixer::SetVolume(int channelOrHandle, int volume, bool absolute)
{
    std::lock_guard<std::mutex> lock(mLock);
    int channel = ResolveLocked(channelOrHandle);
    if (channel < 0) return false;
    Voice& voice = mVoices[static_cast<size_t>(channel)];
    // Out-of-range volumes are clamped: 300 becomes 255 and -5 becomes 0.
    voice.volume = std::clamp(volume, 0, 255);
    voice.absolute = absolute;
    return true;
}

bool Mixer::SetMute(int channelOrHandle, bool mute)
{
    std::lock_guard<std::mutex> lock(mLock);
    int channel = ResolveLocked(channelOrHandle);
    if (channel < 0) return false;
    mVoices[static_cast<size_t>(channel)].muted = mute;
    return true;
}

bool Mixer::IsPlaying(int channelOrHandle) const
{
    std::lock_guard<std::mutex> lock(mLock);
    int channel = ResolveLocked(channelOrHandle);
    return channel >= 0 && mVoices[static_cast<size_t>(channel)].Playing();
}

bool Mixer::SetReserved(int channel, bool reserved)
{
    std::lock_guard<std::mutex> lock(mLock);
    // Takes only a plain channel number: a handle, whose serial bits make it at least 4096, is
    // refused unless there are more channels than that.
    if (channel < 0 || channel >= ChannelCount()) return false;
    mVoices[static_cast<size_t>(channel)].reserved = reserved;
    return true;
}

void Mixer::SetMasterVolume(int volume)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The master scales only voices that are not in absolute volume mode.
    mMaster = std::clamp(volume, 0, 255);
}

void Mixer::SetOutputMuted(bool muted)
{
    std::lock_guard<std::mutex> lock(mLock);
    mOutputMuted = muted;
}

bool Mixer::OutputMuted() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mOutputMuted;
}

void Mixer::StopSample(const Sample* sample)
{
    std::lock_guard<std::mutex> lock(mLock);
    for (Voice& voice : mVoices) {
        // Done under the lock, so once this returns no Render is still reading the sample and it
        // may be freed.
        if (voice.sample == sample) voice.sample = nullptr;
    }
}

void Mixer::StopStream(const Stream* stream)
{
    std::lock_guard<std::mutex> lock(mLock);
    for (Voice& voice : mVoices) {
        if (voice.stream == stream) voice.stream = nullptr;
    }
}

void Mixer::StopAll()
{
    std::lock_guard<std::mutex> lock(mLock);
    for (Voice& voice : mVoices) {
        voice.sample = nullptr;
        voice.stream = nullptr;
    }
}

ChannelState Mixer::State(int channel) const
{
    std::lock_guard<std::mutex> lock(mLock);
    ChannelState state;
    // An out-of-range channel gets the defaults: not playing, volume 255, no sample or stream.
    if (channel < 0 || channel >= ChannelCount()) return state;
    const Voice& voice = mVoices[static_cast<size_t>(channel)];
    state.playing = voice.Playing();
    state.reserved = voice.reserved;
    state.muted = voice.muted;
    state.absoluteVolume = voice.absolute;
    state.volume = voice.volume;
    state.sample = voice.sample != nullptr ? voice.sample->handle : 0;
    state.stream = voice.stream != nullptr ? voice.stream->handle : 0;
    return state;
}

} // namespace platform::fsound
