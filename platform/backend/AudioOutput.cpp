// Choosing the audio output: the desktop device unless a test has asked for memory or for no device, and
// which of the desktop's playback devices it opens.
#include "backend/AudioSink.h"

#include <atomic>

namespace platform::audio {
namespace {
std::atomic<OutputChoice> gChoice{OutputChoice::Automatic};
// Set and read on the program's thread only (before FSOUND_Init opens the output).
std::string& Device()
{
    static std::string* device = new std::string;
    return *device;
}
} // namespace

void SetOutputChoice(OutputChoice choice)
{
    gChoice.store(choice);
}
OutputChoice GetOutputChoice()
{
    return gChoice.load();
}

void SetOutputDevice(const std::string& name)
{
    Device() = name;
}

std::vector<std::string> ListOutputDevices()
{
    return gChoice.load() == OutputChoice::Automatic ? ListSdlPlaybackDevices() : std::vector<std::string>{};
}

std::unique_ptr<AudioSink> OpenAudioSink(int rate, AudioRenderer& renderer)
{
    switch (gChoice.load()) {
    case OutputChoice::Automatic:
        return OpenSdlAudioSink(rate, renderer, Device());
    case OutputChoice::Headless:
        return OpenHeadlessAudioSink(rate, renderer);
    case OutputChoice::None:
        return nullptr;
    }
    return nullptr;
}

} // namespace platform::audio
