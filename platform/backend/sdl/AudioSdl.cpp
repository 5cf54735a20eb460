// The desktop audio sink: an SDL audio device that pulls the mixer's output on SDL's audio thread.
#include <SDL.h>

#include <algorithm>
#include <utility>

#include "backend/AudioSink.h"

namespace platform::audio {
namespace {

// About 23 ms at 44100 Hz: short enough that a shot is heard with its picture, long enough not to starve.
constexpr Uint16 kDeviceFrames = 1024;

class SdlAudioSink final : public AudioSink {
  public:
    SdlAudioSink(SDL_AudioDeviceID device, int drivers, std::string name)
        : mDevice(device), mDrivers(drivers), mName(std::move(name))
    {
    }
    ~SdlAudioSink() override
    {
        // Closing waits for a callback in progress, so the renderer is never called after this.
        SDL_CloseAudioDevice(mDevice);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioSink(const SdlAudioSink&) = delete;
    SdlAudioSink& operator=(const SdlAudioSink&) = delete;

    const char* Name() const override { return "sdl"; }
    int DriverCount() const override { return mDrivers; }
    std::string DeviceName() const override { return mName; }

  private:
    SDL_AudioDeviceID mDevice;
    int mDrivers;
    std::string mName;
};

void SDLCALL Pull(void* userdata, Uint8* stream, int bytes)
{
    auto* renderer = static_cast<AudioRenderer*>(userdata);
    renderer->Render(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(int16_t)));
}

// The playback devices of the audio subsystem, which is up.
std::vector<std::string> PlaybackDevices()
{
    std::vector<std::string> names;
    // A driver that cannot list its devices answers -1; it still plays on its default one.
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i)
        if (const char* name = SDL_GetAudioDeviceName(i, 0)) names.emplace_back(name);
    return names;
}

} // namespace

std::unique_ptr<AudioSink> OpenSdlAudioSink(int rate, AudioRenderer& renderer, const std::string& device)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;

    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceFrames;
    want.callback = Pull;
    want.userdata = &renderer;
    // No changes allowed: SDL converts to whatever the device takes, so the mixer always makes one format.
    SDL_AudioSpec have{};
    // A named device that is gone (unplugged, renamed) or busy leaves the player with the default one. Only
    // a listed name is tried: some drivers take any other name for their default device.
    std::string opened = device;
    const std::vector<std::string> listed = device.empty() ? std::vector<std::string>{} : PlaybackDevices();
    SDL_AudioDeviceID id = 0;
    if (std::find(listed.begin(), listed.end(), device) != listed.end())
        id = SDL_OpenAudioDevice(device.c_str(), 0, &want, &have, 0);
    if (id == 0) {
        opened.clear();
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (id == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Some drivers only know their default device and report no list; an open device is one driver at least.
    const int drivers = SDL_GetNumAudioDevices(0);
    auto sink = std::make_unique<SdlAudioSink>(id, drivers > 0 ? drivers : 1, std::move(opened));
    SDL_PauseAudioDevice(id, 0);
    return sink;
}

std::vector<std::string> ListSdlPlaybackDevices()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {};
    std::vector<std::string> names = PlaybackDevices();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return names;
}

} // namespace platform::audio
