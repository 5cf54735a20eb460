// The headless audio sink; see AudioHeadless.h.
#include "backend/headless/AudioHeadless.h"

#include <algorithm>

#include "kernel/Clock.h"

namespace platform::audio {
namespace {
// Mixing in blocks of the size a sound card would ask for keeps each render call short.
constexpr size_t kBlockFrames = 1024;
} // namespace

HeadlessAudioSink::HeadlessAudioSink(int rate, AudioRenderer& renderer)
    : mRate(rate), mRenderer(renderer), mStartMicroseconds(clock::NowMicroseconds())
{
}

void HeadlessAudioSink::CatchUp()
{
    uint64_t now = clock::NowMicroseconds();
    // The clock can step back when a test switches from manual to real time; output then waits for it.
    if (now <= mStartMicroseconds) return;
    uint64_t due = (now - mStartMicroseconds) * static_cast<uint64_t>(mRate) / 1000000u;
    if (due <= mFramesMixed) return;

    const size_t kept = static_cast<size_t>(kKeptSeconds) * static_cast<size_t>(mRate) * 2;
    int16_t block[kBlockFrames * 2];
    while (mFramesMixed < due) {
        size_t frames = static_cast<size_t>(std::min<uint64_t>(kBlockFrames, due - mFramesMixed));
        mRenderer.Render(block, frames);
        mOutput.insert(mOutput.end(), block, block + frames * 2);
        mFramesMixed += frames;
        // Drop the oldest half once the kept span is exceeded: amortised, and the newest output survives.
        if (mOutput.size() > kept) {
            size_t drop = mOutput.size() - kept / 2;
            mOutput.erase(mOutput.begin(), mOutput.begin() + static_cast<std::ptrdiff_t>(drop));
        }
    }
}

std::vector<int16_t> HeadlessAudioSink::TakeOutput()
{
    CatchUp();
    std::vector<int16_t> out;
    out.swap(mOutput);
    return out;
}

std::unique_ptr<AudioSink> OpenHeadlessAudioSink(int rate, AudioRenderer& renderer)
{
    return std::make_unique<HeadlessAudioSink>(rate, renderer);
}

} // namespace platform::audio
