// Streams; see Stream.h.
#include "fsound/Stream.h"

#include <algorithm>
#include <cstring>

namespace platform::fsound {
namespace {
// About 93 ms at 44100 Hz: a few device blocks, so an Ogg stream decodes in chunks worth the call.
constexpr size_t kWindowFrames = 4096;
} // namespace

Stream::Stream(std::unique_ptr<PcmDecoder> decoder, bool loop)
    : mDecoder(std::move(decoder)), mLoop(loop), mBuffer(kWindowFrames * static_cast<size_t>(Channels()))
{
}

size_t Stream::Decode(int16_t* out, size_t frames)
{
    const size_t channels = static_cast<size_t>(Channels());
    size_t done = 0;
    while (done < frames && !mEnded) {
        size_t got = mDecoder->Read(out + done * channels, frames - done);
        done += got;
        if (got != 0) continue;
        // At the end: go round, unless the stream plays once, or going round gives nothing (an image that
        // decodes to no frames would otherwise spin here for ever).
        if (!mLoop || !mDecoder->Rewind()) {
            mEnded = true;
            break;
        }
        size_t again = mDecoder->Read(out + done * channels, frames - done);
        if (again == 0) mEnded = true;
        done += again;
    }
    return done;
}

void Stream::Restart()
{
    mEnded = !mDecoder->Rewind();
    mFrames = 0;
    if (!mEnded) mFrames = Decode(mBuffer.data(), kWindowFrames);
}

void Stream::Advance(size_t from)
{
    const size_t channels = static_cast<size_t>(Channels());
    if (from < mFrames) {
        size_t kept = mFrames - from;
        std::memmove(mBuffer.data(), mBuffer.data() + from * channels, kept * channels * sizeof(int16_t));
        mFrames = kept;
    } else {
        // Skip the frames between the window's end and `from` (a source rate far above the output rate
        // steps over more than the window's last frame).
        size_t skip = from - mFrames;
        mFrames = 0;
        while (skip > 0 && !mEnded) {
            size_t got = Decode(mBuffer.data(), std::min(skip, kWindowFrames));
            if (got == 0) break;
            skip -= got;
        }
    }
    mFrames += Decode(mBuffer.data() + mFrames * channels, kWindowFrames - mFrames);
}

} // namespace platform::fsound
