// Choosing the audio output: the desktop device unless a test has asked for memory or for no device.
#include "backend/AudioSink.h"

#include <atomic>

namespace platform::audio {
namespace {
std::atomic<OutputChoice> gChoice{OutputChoice::Automatic};
}

void SetOutputChoice(OutputChoice choice)
{
    gChoice.store(choice);
}
OutputChoice GetOutputChoice()
{
    return gChoice.load();
}

std::unique_ptr<AudioSink> OpenAudioSink(int rate, AudioRenderer& renderer)
{
    switch (gChoice.load()) {
    case OutputChoice::Automatic:
        return OpenSdlAudioSink(rate, renderer);
    case OutputChoice::Headless:
        return OpenHeadlessAudioSink(rate, renderer);
    case OutputChoice::None:
        return nullptr;
    }
    return nullptr;
}

} // namespace platform::audio
