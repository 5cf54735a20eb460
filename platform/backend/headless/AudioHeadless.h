#pragma once
// The headless audio sink: mixes into memory at the output rate as the platform clock advances, so that
// tests read exactly what a sound card would have played, frame for frame.
#include <cstdint>
#include <vector>

#include "backend/AudioSink.h"

namespace platform::audio {

class HeadlessAudioSink final : public AudioSink {
  public:
    HeadlessAudioSink(int rate, AudioRenderer& renderer);

    const char* Name() const override { return "headless"; }
    int DriverCount() const override { return 1; }
    // Mixes every frame that the platform clock says has been played since the sink opened.
    void CatchUp() override;

    // The frames mixed since the last call (interleaved stereo), oldest first. Only the most recent
    // kKeptSeconds are kept, so a long unattended run does not grow without limit.
    std::vector<int16_t> TakeOutput();
    uint64_t FramesMixed() const { return mFramesMixed; }

    static constexpr int kKeptSeconds = 60;

  private:
    int mRate;
    AudioRenderer& mRenderer;
    uint64_t mStartMicroseconds;
    uint64_t mFramesMixed = 0;
    std::vector<int16_t> mOutput;
};

} // namespace platform::audio
