#pragma once
// The audio side of a backend: somewhere the mixer's output goes. The sound calls fill one renderer (the
// mixer) and open one sink for it; each backend provides its own sink, so nothing above this interface knows
// whether a sound card or memory receives the samples.
#include <cstddef>
#include <cstdint>
#include <memory>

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
    // Brings the output up to the present moment. A sink that pulls on its own thread has nothing to do; the
    // headless sink mixes here up to the platform clock.
    virtual void CatchUp() {}
};

// Which output the next FSOUND_Init opens. Automatic tries the desktop audio device; Headless mixes into
// memory; None behaves as a machine without an audio device.
enum class OutputChoice { Automatic, Headless, None };
void SetOutputChoice(OutputChoice choice);
OutputChoice GetOutputChoice();

// Opens the output for the current choice at rate Hz, stereo. Null when no device opens: sound is off.
std::unique_ptr<AudioSink> OpenAudioSink(int rate, AudioRenderer& renderer);

// The backends' own openers.
std::unique_ptr<AudioSink> OpenSdlAudioSink(int rate, AudioRenderer& renderer);
std::unique_ptr<AudioSink> OpenHeadlessAudioSink(int rate, AudioRenderer& renderer);

} // namespace platform::audio
