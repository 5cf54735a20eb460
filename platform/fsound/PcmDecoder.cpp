// Picking a decoder by the image's signature.
#include "fsound/PcmDecoder.h"

#include <cstring>

namespace platform::fsound {

std::unique_ptr<PcmDecoder> OpenPcmDecoder(const uint8_t* data, size_t size)
{
    // Twelve bytes are needed to see "RIFF" at the start and "WAVE" at offset 8; null or shorter
    // images are refused before any signature is read.
    if (data == nullptr || size < 12) return nullptr;
    if (std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return OpenWavDecoder(data, size);
    if (std::memcmp(data, "OggS", 4) == 0) return OpenOggDecoder(data, size);
    return nullptr;
}

} // namespace platform::fsound
