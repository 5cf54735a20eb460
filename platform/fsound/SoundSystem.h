#pragma once
// The state behind the sound calls: the mixer, the output it feeds, the sample slots and the open streams.
// There is one per process. The calls come from the program's thread; the mixer guards itself against the
// output's audio thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "backend/AudioSink.h"
#include "fsound/Mixer.h"
#include "fsound/Sample.h"
#include "fsound/Stream.h"

namespace platform::fsound {

// One call that changed a channel, kept for the test-control API.
struct ChannelEvent {
    enum class Kind { Play, Stop, Volume, VolumeAbsolute, Mute };
    Kind kind = Kind::Play;
    int channel = -1;
    int handle = -1;      // Play: the handle returned
    uintptr_t sample = 0; // Play: the sample's handle
    uintptr_t stream = 0; // Play: the stream's handle
    int value = 0;        // Volume: 0-255; Mute: 0 or 1
    uint64_t frame = 0;   // output frames mixed before the call
};

class SoundSystem {
  public:
    // Sample slots offered while sound is running.
    static constexpr int kSampleSlots = 1024;
    // Events kept for the test-control API; older ones are dropped.
    static constexpr size_t kKeptEvents = 4096;

    // Never destroyed, so that objects destroyed at process exit may still call FSOUND_Close and free their
    // handles in any order.
    static SoundSystem& Instance();

    bool Init(int rate, int channels);
    void Close();
    // Sound is on: an output opened.
    bool Running() const { return mSink != nullptr; }
    // Brings the output up to the present moment before a call changes what plays.
    void CatchUp();

    Mixer* GetMixer() { return mMixer.get(); }
    audio::AudioSink* Sink() { return mSink.get(); }

    uintptr_t LoadSample(int index, const uint8_t* data, size_t size, unsigned int mode);
    void FreeSample(uintptr_t handle);
    const Sample* FindSample(uintptr_t handle) const;

    uintptr_t OpenStream(const uint8_t* data, size_t size, unsigned int mode);
    // Stops the stream wherever it plays and plays it from its first frame.
    int PlayStream(int channel, uintptr_t handle);
    bool CloseStream(uintptr_t handle);

    void Record(ChannelEvent event);
    std::vector<ChannelEvent> TakeEvents();

  private:
    SoundSystem() = default;
    uintptr_t NewHandle() { return mNextHandle++; }

    std::unique_ptr<Mixer> mMixer;
    std::unique_ptr<audio::AudioSink> mSink;
    // Slot index -> sample; handles are never reused, so a stale handle can never free a newer sample.
    std::vector<std::unique_ptr<Sample>> mSlots;
    std::unordered_map<uintptr_t, int> mSlotOfHandle;
    std::unordered_map<uintptr_t, std::unique_ptr<Stream>> mStreams;
    uintptr_t mNextHandle = 1;
    std::deque<ChannelEvent> mEvents;
};

} // namespace platform::fsound
