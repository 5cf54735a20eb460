// The state behind the sound calls; see SoundSystem.h.
#include "fsound/SoundSystem.h"

#include "fsound.h"

namespace platform::fsound {

SoundSystem& SoundSystem::Instance()
{
    // Allocated once on first call and never deleted, so no destructor runs at process exit.
    static SoundSystem* instance = new SoundSystem();
    return *instance;
}

bool SoundSystem::Init(int rate, int channels)
{
    // A second Init while a mixer exists changes nothing and only reports whether the output is
    // open.
    if (mMixer) return Running();
    // Accepted ranges are 8000 to 192000 Hz and 1 to Mixer::kMaxChannels channels; anything else
    // fails before anything is made.
    if (rate < 8000 || rate > 192000 || channels < 1 || channels > Mixer::kMaxChannels) return false;
    // The mixer comes first because the output is opened over it; if the output fails, the mixer
    // is dropped so that Running stays false and a later Init may try again.
    mMixer = std::make_unique<Mixer>(rate, channels);
    mSink = audio::OpenAudioSink(rate, *mMixer);
    if (!mSink) {
        mMixer.reset();
        return false;
    }
    mSlots.clear();
    // All kSampleSlots slots start empty.
    mSlots.resize(kSampleSlots);
    return true;
}

void SoundSystem::Close()
{
    // The output goes first: once it is closed, no audio thread can be inside the mixer.
    mSink.reset();
    // The mixer goes before the slots and streams, so it is gone before the samples and streams it
    // may point at are freed. mNextHandle is not reset, so handles from before Close are not
    // handed out again after a new Init.
    mMixer.reset();
    mSlots.clear();
    mSlotOfHandle.clear();
    mStreams.clear();
}

void SoundSystem::CatchUp()
{
    if (mSink) mSink->CatchUp();
}

uintptr_t SoundSystem::LoadSample(int index, const uint8_t* data, size_t size, unsigned int mode)
{
    // Zero is the failure value; handles start at 1.
    if (!Running() || data == nullptr || size == 0) return 0;
    // The program hands over memory images only; names of files are not read here.
    if ((mode & FSOUND_LOADMEMORY) == 0) return 0;

    int slot = -1;
    // FSOUND_FREE takes the lowest empty slot: with slots 0 and 1 taken it picks 2. With no slot
    // free, or an index outside 0 to kSampleSlots-1, the load fails.
    if (index == FSOUND_FREE) {
        for (int i = 0; i < kSampleSlots && slot < 0; ++i) {
            if (!mSlots[static_cast<size_t>(i)]) slot = i;
        }
    } else if (index >= 0 && index < kSampleSlots) {
        slot = index;
    }
    if (slot < 0) return 0;

    // Decoding comes before the old sample is freed, so a broken image leaves the slot as it was.
    std::unique_ptr<Sample> sample = DecodeSample(data, size, mode);
    if (!sample) return 0;
    // Loading into a taken slot replaces the sample there.
    if (const Sample* old = mSlots[static_cast<size_t>(slot)].get()) FreeSample(old->handle);
    sample->handle = NewHandle();
    mSlotOfHandle[sample->handle] = slot;
    uintptr_t handle = sample->handle;
    mSlots[static_cast<size_t>(slot)] = std::move(sample);
    return handle;
}

void SoundSystem::FreeSample(uintptr_t handle)
{
    auto found = mSlotOfHandle.find(handle);
    if (found == mSlotOfHandle.end()) return;
    std::unique_ptr<Sample>& slot = mSlots[static_cast<size_t>(found->second)];
    // The mixer lets go of the sample before its frames are freed. An unknown or already freed
    // handle returns above without effect.
    mMixer->StopSample(slot.get());
    slot.reset();
    mSlotOfHandle.erase(found);
}

const Sample* SoundSystem::FindSample(uintptr_t handle) const
{
    auto found = mSlotOfHandle.find(handle);
    return found == mSlotOfHandle.end() ? nullptr : mSlots[static_cast<size_t>(found->second)].get();
}

uintptr_t SoundSystem::OpenStream(const uint8_t* data, size_t size, unsigned int mode)
{
    if (!Running() || data == nullptr || size == 0 || (mode & FSOUND_LOADMEMORY) == 0) return 0;
    std::unique_ptr<PcmDecoder> decoder = OpenPcmDecoder(data, size);
    if (!decoder) return 0;
    // Only the FSOUND_LOOP_NORMAL bit of mode decides looping. Streams are kept by handle, outside
    // the sample slots.
    auto stream = std::make_unique<Stream>(std::move(decoder), (mode & FSOUND_LOOP_NORMAL) != 0);
    stream->handle = NewHandle();
    uintptr_t handle = stream->handle;
    mStreams[handle] = std::move(stream);
    return handle;
}

int SoundSystem::PlayStream(int channel, uintptr_t handle)
{
    auto found = mStreams.find(handle);
    // Returns -1 when sound is off or the handle is unknown; otherwise it returns the mixer's
    // result.
    if (!Running() || found == mStreams.end()) return -1;
    Stream* stream = found->second.get();
    // Detached from every channel, the stream is the program thread's to rewind and fill.
    mMixer->StopStream(stream);
    stream->Restart();
    return mMixer->PlayStream(channel, stream);
}

bool SoundSystem::CloseStream(uintptr_t handle)
{
    auto found = mStreams.find(handle);
    if (found == mStreams.end()) return false;
    // Detached from the mixer before the stream and its decoder are destroyed.
    mMixer->StopStream(found->second.get());
    mStreams.erase(found);
    return true;
}

void SoundSystem::Record(ChannelEvent event)
{
    // Stamped with the mixer's frame count, or 0 while there is no mixer. Once 4096 events are
    // held, each new one drops the oldest.
    event.frame = mMixer ? mMixer->FramesRendered() : 0;
    mEvents.push_back(event);
    if (mEvents.size() > kKeptEvents) mEvents.pop_front();
}

std::vector<ChannelEvent> SoundSystem::TakeEvents()
{
    // Events come out oldest first and the queue is emptied, so each event is handed out once.
    std::vector<ChannelEvent> events(mEvents.begin(), mEvents.end());
    mEvents.clear();
    return events;
}

} // namespace platform::fsound
