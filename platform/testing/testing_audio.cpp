/*
 * Bridges the test audio API to the sound system singleton. UseAudioOutput only records a choice
 * for the audio layer, while the readers look at the singleton's sink and mixer. MixedAudioFrames
 * and GetAudioChannel call CatchUp first, so the mixer has rendered up to the platform clock
 * before they read. The sink and mixer readers return an empty or default value when there is no
 * sink or no mixer. Channel states and events are copied field by field into the test-facing
 * types, and the mixer's sample and stream pointers are reinterpreted as FSOUND handles.
 */
#include "testing_audio.h"

#include "backend/headless/AudioHeadless.h"
#include "fsound/SoundSystem.h"

namespace platform::testing {
namespace {

using fsound::SoundSystem;

// The dynamic_cast gives null for any sink that is not the headless one, and also when there is no
// sink, so TakeMixedAudio then returns an empty vector.
audio::HeadlessAudioSink* HeadlessSink()
{
    return dynamic_cast<audio::HeadlessAudioSink*>(SoundSystem::Instance().Sink());
}

} // namespace

void UseAudioOutput(AudioOutput output)
{
    switch (output) {
    case AudioOutput::Automatic:
        audio::SetOutputChoice(audio::OutputChoice::Automatic);
        break;
    case AudioOutput::Headless:
        audio::SetOutputChoice(audio::OutputChoice::Headless);
        break;
    case AudioOutput::None:
        audio::SetOutputChoice(audio::OutputChoice::None);
        break;
    }
}

const char* ActiveAudioOutput()
{
    audio::AudioSink* sink = SoundSystem::Instance().Sink();
    return sink != nullptr ? sink->Name() : "";
}

std::vector<int16_t> TakeMixedAudio()
{
    audio::HeadlessAudioSink* sink = HeadlessSink();
    return sink != nullptr ? sink->TakeOutput() : std::vector<int16_t>{};
}

uint64_t MixedAudioFrames()
{
    // Catching up first makes the count include the frames due at the current clock time, not only
    // those already rendered.
    SoundSystem::Instance().CatchUp();
    fsound::Mixer* mixer = SoundSystem::Instance().GetMixer();
    return mixer != nullptr ? mixer->FramesRendered() : 0;
}

bool AudioOutputMuted()
{
    fsound::Mixer* mixer = SoundSystem::Instance().GetMixer();
    return mixer != nullptr && mixer->OutputMuted();
}

AudioChannelState GetAudioChannel(int channel)
{
    AudioChannelState out;
    SoundSystem::Instance().CatchUp();
    fsound::Mixer* mixer = SoundSystem::Instance().GetMixer();
    if (mixer == nullptr) return out;
    fsound::ChannelState state = mixer->State(channel);
    out.playing = state.playing;
    out.reserved = state.reserved;
    out.muted = state.muted;
    out.absoluteVolume = state.absoluteVolume;
    out.volume = state.volume;
    out.sample = reinterpret_cast<FSOUND_SAMPLE*>(state.sample);
    out.stream = reinterpret_cast<FSOUND_STREAM*>(state.stream);
    return out;
}

std::vector<AudioEvent> TakeAudioEvents()
{
    std::vector<AudioEvent> out;
    for (const fsound::ChannelEvent& e : SoundSystem::Instance().TakeEvents()) {
        AudioEvent event;
        // The cast keeps the numeric value, so the mixer's event kinds and AudioEvent::Kind must
        // list the same kinds in the same order.
        event.kind = static_cast<AudioEvent::Kind>(e.kind);
        event.channel = e.channel;
        event.handle = e.handle;
        event.sample = reinterpret_cast<FSOUND_SAMPLE*>(e.sample);
        event.stream = reinterpret_cast<FSOUND_STREAM*>(e.stream);
        event.value = e.value;
        event.frame = e.frame;
        out.push_back(event);
    }
    return out;
}

} // namespace platform::testing
