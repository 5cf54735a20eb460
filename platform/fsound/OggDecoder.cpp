// Ogg Vorbis images through libvorbisfile, read in place from memory with our own callbacks.
//
// The image is opened as a source that cannot seek. Opened seekable, the library walks every link of a
// chained image up front, and when a later link's headers are broken it fails the open and loses what it had
// parsed of the earlier links (tens of kilobytes for each such image). Opened this way it reads the links as
// they come and ends the stream at a broken one; going back to the start opens the image again.
#include <algorithm>
#include <cstring>
#include <vorbis/vorbisfile.h>

#include "fsound/PcmDecoder.h"

namespace platform::fsound {
namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto* reader = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    size_t items = std::min(count, (reader->size - reader->position) / size);
    std::memcpy(out, reader->data + reader->position, items * size);
    reader->position += items * size;
    return items;
}

// Opens the image from its first byte into file. On failure the library has already cleared file.
bool OpenFromStart(MemoryReader& reader, OggVorbis_File& file)
{
    reader.position = 0;
    ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
    return ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) == 0;
}

// A run of holes this long means the image is damage, not a stream with a gap.
constexpr int kMaxHolesInARow = 64;

class OggDecoder final : public PcmDecoder {
  public:
    // Takes over an opened file. The file stays where it was opened: vorbisfile keeps pointers into it.
    OggDecoder(int rate, int channels, std::unique_ptr<MemoryReader> reader,
               std::unique_ptr<OggVorbis_File> file)
        : PcmDecoder(rate, channels), mReader(std::move(reader)), mFile(std::move(file))
    {
    }
    ~OggDecoder() override
    {
        if (mOpen) ov_clear(mFile.get());
    }
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    size_t Read(int16_t* out, size_t frameCount) override
    {
        const size_t frameBytes = static_cast<size_t>(Channels()) * sizeof(int16_t);
        size_t done = 0;
        int holes = 0;
        while (done < frameCount && mOpen && !mEnded) {
            int link = 0;
            size_t want = std::min<size_t>((frameCount - done) * frameBytes, 1 << 16);
            long got =
                ov_read(mFile.get(), reinterpret_cast<char*>(out + done * static_cast<size_t>(Channels())),
                        static_cast<int>(want), 0, 2, 1, &link);
            if (got == OV_HOLE && ++holes < kMaxHolesInARow) continue;
            if (got <= 0) {
                mEnded = true;
                break;
            }
            holes = 0;
            // A chained image may change its layout from one link to the next; such a change ends the stream,
            // as the frames just read would be laid out differently.
            vorbis_info* info = ov_info(mFile.get(), link);
            if (info == nullptr || info->channels != Channels() || info->rate != Rate()) {
                mEnded = true;
                break;
            }
            done += static_cast<size_t>(got) / frameBytes;
        }
        return done;
    }

    // The image opened once with this layout, so it opens again with it.
    bool Rewind() override
    {
        if (mOpen) ov_clear(mFile.get());
        mOpen = OpenFromStart(*mReader, *mFile);
        mEnded = !mOpen;
        return mOpen;
    }

  private:
    std::unique_ptr<MemoryReader> mReader;
    std::unique_ptr<OggVorbis_File> mFile;
    bool mOpen = true;
    bool mEnded = false;
};

} // namespace

std::unique_ptr<PcmDecoder> OpenOggDecoder(const uint8_t* data, size_t size)
{
    if (data == nullptr || size == 0) return nullptr;
    auto reader = std::make_unique<MemoryReader>(MemoryReader{data, size, 0});
    auto file = std::make_unique<OggVorbis_File>();
    if (!OpenFromStart(*reader, *file)) return nullptr;
    vorbis_info* info = ov_info(file.get(), -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate < kMinSourceRate ||
        info->rate > kMaxSourceRate) {
        ov_clear(file.get());
        return nullptr;
    }
    int rate = static_cast<int>(info->rate);
    int channels = info->channels;
    return std::make_unique<OggDecoder>(rate, channels, std::move(reader), std::move(file));
}

} // namespace platform::fsound
