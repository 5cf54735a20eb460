#pragma once
// A stream: a decoder over the caller's image and a small window of decoded frames that the mixer reads.
// While a channel plays the stream, only the mixer touches it (under the mixer's lock); the program thread
// touches it only while it is not attached to a channel.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fsound/PcmDecoder.h"

namespace platform::fsound {

class Stream {
  public:
    Stream(std::unique_ptr<PcmDecoder> decoder, bool loop);

    int Channels() const { return mDecoder->Channels(); }
    int Rate() const { return mDecoder->Rate(); }
    bool Loops() const { return mLoop; }

    // Decoded frames, interleaved; Frames() of them are valid.
    const int16_t* Data() const { return mBuffer.data(); }
    size_t Frames() const { return mFrames; }
    // True once the decoder has given its last frame (never for a looping stream that decodes).
    bool Ended() const { return mEnded; }

    // Back to the first frame with the window filled.
    void Restart();
    // Drops the frames before `from` (which may lie past the window: frames are then decoded and skipped)
    // and fills the window again. A looping stream goes on with its first frame after its last one.
    void Advance(size_t from);

    uintptr_t handle = 0; // the caller's handle for it

  private:
    // Decodes up to `frames` frames at `out`, going round at the end when the stream loops.
    size_t Decode(int16_t* out, size_t frames);

    std::unique_ptr<PcmDecoder> mDecoder;
    bool mLoop;
    std::vector<int16_t> mBuffer;
    size_t mFrames = 0;
    bool mEnded = false;
};

} // namespace platform::fsound
