// WAV images: RIFF chunks with PCM data, 8-bit unsigned or 16-bit signed little-endian, mono or stereo.
// The chunk walk trusts nothing in the image: every size is checked against the bytes that are there, and a
// data chunk that claims more than the image holds is cut to what it holds (a truncated file still plays).
#include <algorithm>
#include <cstring>

#include "fsound/PcmDecoder.h"

namespace platform::fsound {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

uint16_t U16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct WavFormat {
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

bool ReadFormat(const uint8_t* chunk, size_t size, WavFormat& format)
{
    if (size < 16) return false;
    uint16_t tag = U16(chunk);
    if (tag == kFormatExtensible) {
        // The real format is the first two bytes of the sub-format GUID that follows the extension size.
        if (size < 40 || U16(chunk + 16) < 22) return false;
        tag = U16(chunk + 24);
    }
    if (tag != kFormatPcm) return false;
    format.channels = U16(chunk + 2);
    uint32_t rate = U32(chunk + 4);
    format.bits = U16(chunk + 14);
    if (format.channels != 1 && format.channels != 2) return false;
    if (format.bits != 8 && format.bits != 16) return false;
    if (rate < static_cast<uint32_t>(kMinSourceRate) || rate > static_cast<uint32_t>(kMaxSourceRate))
        return false;
    format.rate = static_cast<int>(rate);
    return true;
}

class WavDecoder final : public PcmDecoder {
  public:
    WavDecoder(const WavFormat& format, const uint8_t* pcm, size_t frames)
        : PcmDecoder(format.rate, format.channels), mPcm(pcm), mFrames(frames),
          mBytesPerValue(static_cast<size_t>(format.bits / 8))
    {
    }

    size_t Read(int16_t* out, size_t frameCount) override
    {
        size_t frames = std::min(frameCount, mFrames - mPosition);
        size_t values = frames * static_cast<size_t>(Channels());
        const uint8_t* in = mPcm + mPosition * static_cast<size_t>(Channels()) * mBytesPerValue;
        if (mBytesPerValue == 1) {
            // 8-bit WAV data is unsigned with its silence at 128.
            for (size_t i = 0; i < values; ++i)
                out[i] = static_cast<int16_t>((in[i] - 128) * 256);
        } else {
            for (size_t i = 0; i < values; ++i)
                out[i] = static_cast<int16_t>(U16(in + 2 * i));
        }
        mPosition += frames;
        return frames;
    }

    bool Rewind() override
    {
        mPosition = 0;
        return true;
    }

  private:
    const uint8_t* mPcm;
    size_t mFrames;
    size_t mBytesPerValue;
    size_t mPosition = 0;
};

} // namespace

std::unique_ptr<PcmDecoder> OpenWavDecoder(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return nullptr;

    WavFormat format;
    bool haveFormat = false;
    size_t at = 12;
    while (size - at >= 8) {
        const uint8_t* header = data + at;
        size_t available = size - at - 8;
        size_t chunkSize = U32(header + 4);
        const uint8_t* body = header + 8;
        if (std::memcmp(header, "fmt ", 4) == 0) {
            if (chunkSize > available || !ReadFormat(body, chunkSize, format)) return nullptr;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            // The format must come first, as every writer puts it.
            if (!haveFormat) return nullptr;
            size_t frameBytes = static_cast<size_t>(format.channels * format.bits / 8);
            size_t frames = std::min(chunkSize, available) / frameBytes;
            if (frames == 0) return nullptr;
            return std::make_unique<WavDecoder>(format, body, frames);
        }
        if (chunkSize > available) return nullptr;
        // Chunks are padded to an even length.
        size_t step = 8 + chunkSize + (chunkSize & 1);
        if (step > size - at) return nullptr;
        at += step;
    }
    return nullptr;
}

} // namespace platform::fsound
