#pragma once
// Decoders turn a WAV or Ogg Vorbis memory image into 16-bit interleaved frames, a block at a time. Samples
// decode their image whole; streams keep a decoder and pull from it while they play.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::fsound {

class PcmDecoder {
  public:
    virtual ~PcmDecoder() = default;
    int Rate() const { return mRate; }
    // 1 or 2.
    int Channels() const { return mChannels; }
    // Decodes up to frameCount frames into out (frameCount * Channels() values). Returns the frames written;
    // 0 means the end of the image (or an error that ends it).
    virtual size_t Read(int16_t* out, size_t frameCount) = 0;
    // Goes back to the first frame. False when the decoder cannot.
    virtual bool Rewind() = 0;

  protected:
    PcmDecoder(int rate, int channels) : mRate(rate), mChannels(channels) {}

  private:
    int mRate;
    int mChannels;
};

// Lowest and highest source rates accepted; anything outside is a broken header.
constexpr int kMinSourceRate = 1000;
constexpr int kMaxSourceRate = 384000;

// Opens a decoder over the image, picked by its signature ("RIFF....WAVE" or "OggS"). The image is read in
// place: it must outlive the decoder. Null when the image is not one of the two or its headers are broken.
std::unique_ptr<PcmDecoder> OpenPcmDecoder(const uint8_t* data, size_t size);

std::unique_ptr<PcmDecoder> OpenWavDecoder(const uint8_t* data, size_t size);
std::unique_ptr<PcmDecoder> OpenOggDecoder(const uint8_t* data, size_t size);

} // namespace platform::fsound
