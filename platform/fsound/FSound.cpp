// The sound calls: thin faces over the sound system and its mixer.
#include "fsound.h"

#include <string>
#include <vector>

#include "fsound/SoundSystem.h"

using platform::fsound::ChannelEvent;
using platform::fsound::SoundSystem;

namespace {

// The C interface answers yes and no as signed char 1 and 0; Answer folds a bool into one of them.
constexpr signed char kTrue = 1;
constexpr signed char kFalse = 0;

signed char Answer(bool value)
{
    return value ? kTrue : kFalse;
}

// The names of the last count of playback devices.
std::vector<std::string>& DeviceNames()
{
    // Made with new and never deleted, so the list outlives static destruction and the pointers
    // FSOUND_GetOutputDeviceName hands out stay readable until the next FSOUND_GetNumOutputDevices
    // call replaces the list.
    static std::vector<std::string>* names = new std::vector<std::string>;
    return *names;
}

// Sample and stream pointers given to the caller are the system's integer handles cast to
// pointers; this undoes that cast so the system can look them up.
uintptr_t HandleOf(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

// The running system brought up to the present moment, or null when sound is off.
SoundSystem* Running()
{
    SoundSystem& system = SoundSystem::Instance();
    if (!system.Running()) return nullptr;
    system.CatchUp();
    return &system;
}

} // namespace

extern "C" {

// The flags are ignored; only the mix rate and the software channel count reach Init.
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int /*flags*/)
{
    return Answer(SoundSystem::Instance().Init(mixRate, maxSoftwareChannels));
}

void FSOUND_Close()
{
    SoundSystem::Instance().Close();
}

void FSOUND_SetSFXMasterVolume(int volume)
{
    if (SoundSystem* system = Running()) system->GetMixer()->SetMasterVolume(volume);
}

int FSOUND_GetMaxSamples()
{
    // While sound is off the slot count is reported as 0.
    return SoundSystem::Instance().Running() ? SoundSystem::kSampleSlots : 0;
}

int FSOUND_GetNumDrivers()
{
    SoundSystem& system = SoundSystem::Instance();
    return system.Running() ? system.Sink()->DriverCount() : 0;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* nameOrData, unsigned int mode, int length)
{
    SoundSystem* system = Running();
    // A length of zero or less is refused before the cast to size_t, where a negative value would
    // become huge; nameOrData is always handed on as a memory image of length bytes.
    if (system == nullptr || length <= 0) return nullptr;
    uintptr_t handle = system->LoadSample(index, reinterpret_cast<const uint8_t*>(nameOrData),
                                          static_cast<size_t>(length), mode);
    return reinterpret_cast<FSOUND_SAMPLE*>(handle);
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample)
{
    if (SoundSystem* system = Running()) system->FreeSample(HandleOf(sample));
}

signed char FSOUND_SetReserved(int channel, signed char reserved)
{
    SoundSystem* system = Running();
    return Answer(system != nullptr && system->GetMixer()->SetReserved(channel, reserved != 0));
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    SoundSystem* system = Running();
    if (system == nullptr) return -1;
    const platform::fsound::Sample* found = system->FindSample(HandleOf(sample));
    // An unknown or already freed sample handle gives -1 without reaching the mixer.
    if (found == nullptr) return -1;
    int handle = system->GetMixer()->PlaySample(channel, found);
    if (handle >= 0) {
        // The event's channel is the handle's low kChannelBits bits: handle (5 << 12) | 3 = 20483
        // records channel 3, along with the full handle and the sample's handle.
        system->Record({ChannelEvent::Kind::Play, handle & (platform::fsound::Mixer::kMaxChannels - 1),
                        handle, HandleOf(sample), 0, 0, 0});
    }
    return handle;
}

signed char FSOUND_SetVolume(int channel, int volume)
{
    SoundSystem* system = Running();
    if (system == nullptr || !system->GetMixer()->SetVolume(channel, volume, false)) return kFalse;
    // The event names the resolved channel, so a call made with a handle records the same channel
    // number as one made with the plain channel.
    system->Record({ChannelEvent::Kind::Volume, system->GetMixer()->Resolve(channel), -1, 0, 0, volume, 0});
    return kTrue;
}

signed char FSOUND_SetVolumeAbsolute(int channel, int volume)
{
    SoundSystem* system = Running();
    if (system == nullptr || !system->GetMixer()->SetVolume(channel, volume, true)) return kFalse;
    system->Record(
        {ChannelEvent::Kind::VolumeAbsolute, system->GetMixer()->Resolve(channel), -1, 0, 0, volume, 0});
    return kTrue;
}

signed char FSOUND_SetMute(int channel, signed char mute)
{
    SoundSystem* system = Running();
    if (system == nullptr || !system->GetMixer()->SetMute(channel, mute != 0)) return kFalse;
    // The mute flag goes into the value slot as 1 or 0.
    system->Record({ChannelEvent::Kind::Mute, system->GetMixer()->Resolve(channel), -1, 0, 0, mute != 0, 0});
    return kTrue;
}

signed char FSOUND_IsPlaying(int channel)
{
    SoundSystem* system = Running();
    return Answer(system != nullptr && system->GetMixer()->IsPlaying(channel));
}

signed char FSOUND_StopSound(int channel)
{
    SoundSystem* system = Running();
    if (system == nullptr) return kFalse;
    // Resolved for the event; when the handle names nothing, Stop fails too and nothing is
    // recorded.
    int resolved = system->GetMixer()->Resolve(channel);
    if (!system->GetMixer()->Stop(channel)) return kFalse;
    system->Record({ChannelEvent::Kind::Stop, resolved, -1, 0, 0, 0, 0});
    return kTrue;
}

FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* nameOrData, unsigned int mode, int length)
{
    SoundSystem* system = Running();
    if (system == nullptr || length <= 0) return nullptr;
    uintptr_t handle =
        system->OpenStream(reinterpret_cast<const uint8_t*>(nameOrData), static_cast<size_t>(length), mode);
    return reinterpret_cast<FSOUND_STREAM*>(handle);
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream)
{
    SoundSystem* system = Running();
    if (system == nullptr) return -1;
    int handle = system->PlayStream(channel, HandleOf(stream));
    if (handle >= 0) {
        system->Record({ChannelEvent::Kind::Play, handle & (platform::fsound::Mixer::kMaxChannels - 1),
                        handle, 0, HandleOf(stream), 0, 0});
    }
    return handle;
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream)
{
    SoundSystem* system = Running();
    return Answer(system != nullptr && system->CloseStream(HandleOf(stream)));
}

int FSOUND_GetNumOutputDevices()
{
    // Every call replaces the cached names, so pointers fetched earlier are no longer valid; until
    // the first call the list is empty and every index gives null.
    DeviceNames() = platform::audio::ListOutputDevices();
    return static_cast<int>(DeviceNames().size());
}

const char* FSOUND_GetOutputDeviceName(int index)
{
    const std::vector<std::string>& names = DeviceNames();
    // The negative check comes first so that the cast to size_t cannot turn -1 into an index that
    // passes the size check.
    if (index < 0 || static_cast<size_t>(index) >= names.size()) return nullptr;
    return names[static_cast<size_t>(index)].c_str();
}

void FSOUND_SetOutputDevice(const char* name)
{
    // A null name is passed on as the empty string.
    platform::audio::SetOutputDevice(name != nullptr ? name : "");
}

const char* FSOUND_GetOutputDevice()
{
    // Kept here so that the pointer stays valid after the call.
    static std::string* opened = new std::string;
    SoundSystem& system = SoundSystem::Instance();
    *opened = system.Running() ? system.Sink()->DeviceName() : std::string();
    return opened->c_str();
}

void FSOUND_SetOutputMute(signed char mute)
{
    if (SoundSystem* system = Running()) system->GetMixer()->SetOutputMuted(mute != 0);
}

} // extern "C"
