#pragma once
// The audio side of a backend: somewhere the mixer's output goes. The sound calls fill one renderer (the
// mixer) and open one sink for it; each backend provides its own sink, so nothing above this interface knows
// whether a sound card or memory receives the samples.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::audio {

// Produces interleaved 16-bit stereo frames on request. The desktop sink calls it on its own audio thread,
// the headless sink on the thread that asks it to catch up.
class AudioRenderer {
  public:
    virtual void Render(int16_t* frames, size_t frameCount) = 0;

  protected:
    ~AudioRenderer() = default;
};

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // "sdl" or "headless".
    virtual const char* Name() const = 0;
    // Output drivers this sink can offer (at least 1 while it is open).
    virtual int DriverCount() const = 0;
    // The playback device opened by its name, or "" for the system's default device.
    virtual std::string DeviceName() const { return {}; }
    // Brings the output up to the present moment. A sink that pulls on its own thread has nothing to do; the
    // headless sink mixes here up to the platform clock.
    virtual void CatchUp() {}
};

// Which output the next FSOUND_Init opens. Automatic tries the desktop audio device; Headless mixes into
// memory; None behaves as a machine without an audio device.
enum class OutputChoice { Automatic, Headless, None };
void SetOutputChoice(OutputChoice choice);
OutputChoice GetOutputChoice();

// The playback device that the desktop output opens: a name the desktop reports, or "" for its default. A
// device that does not open leaves the output on the default one.
void SetOutputDevice(const std::string& name);
// The playback devices the desktop reports, by name; empty for the other choices.
std::vector<std::string> ListOutputDevices();

// Opens the output for the current choice at rate Hz, stereo. Null when no device opens: sound is off.
std::unique_ptr<AudioSink> OpenAudioSink(int rate, AudioRenderer& renderer);

// The backends' own openers, and the desktop's list of playback devices.
std::unique_ptr<AudioSink> OpenSdlAudioSink(int rate, AudioRenderer& renderer, const std::string& device);
std::unique_ptr<AudioSink> OpenHeadlessAudioSink(int rate, AudioRenderer& renderer);
std::vector<std::string> ListSdlPlaybackDevices();

} // namespace platform::audio
