#pragma once
// Memory images for the sound tests, made in code: PCM WAV files of any layout, and Ogg Vorbis files encoded
// with libvorbisenc.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace soundtest {

inline void Put16(std::vector<char>& out, uint32_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::vector<char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void PutTag(std::vector<char>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

// The "fmt " chunk body of a PCM file.
inline std::vector<char> PcmFormat(int channels, int rate, int bits, int tag = 1)
{
    std::vector<char> out;
    Put16(out, static_cast<uint32_t>(tag));
    Put16(out, static_cast<uint32_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate * channels * bits / 8));
    Put16(out, static_cast<uint32_t>(channels * bits / 8));
    Put16(out, static_cast<uint32_t>(bits));
    return out;
}

// PCM data bytes from 16-bit values (interleaved); 8-bit data keeps the high byte, made unsigned.
inline std::vector<char> PcmData(const std::vector<int16_t>& values, int bits)
{
    std::vector<char> out;
    for (int16_t v : values) {
        if (bits == 8)
            out.push_back(static_cast<char>((v >> 8) + 128));
        else
            Put16(out, static_cast<uint16_t>(v));
    }
    return out;
}

struct Chunk {
    std::string tag;
    std::vector<char> body;
    int64_t declaredSize = -1; // -1: the body's size
};

// A RIFF WAVE file of the given chunks, each padded to an even length.
inline std::vector<char> Riff(const std::vector<Chunk>& chunks)
{
    std::vector<char> body;
    PutTag(body, "WAVE");
    for (const Chunk& c : chunks) {
        PutTag(body, c.tag.c_str());
        Put32(body, static_cast<uint32_t>(c.declaredSize >= 0 ? c.declaredSize
                                                              : static_cast<int64_t>(c.body.size())));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.body.size() % 2 != 0) body.push_back(0);
    }
    std::vector<char> out;
    PutTag(out, "RIFF");
    Put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline std::vector<char> Wav(const std::vector<int16_t>& values, int channels = 1, int rate = 44100,
                             int bits = 16)
{
    return Riff({{"fmt ", PcmFormat(channels, rate, bits)}, {"data", PcmData(values, bits)}});
}

inline std::vector<int16_t> Constant(size_t frames, int16_t value)
{
    return std::vector<int16_t>(frames, value);
}

// 0, step, 2 step, ... (period values), repeated: every frame of it is different, so a gap or a doubled frame
// shows.
inline std::vector<int16_t> Ramp(size_t frames, size_t period, int16_t step)
{
    std::vector<int16_t> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = static_cast<int16_t>((i % period) * step);
    return out;
}

inline std::vector<int16_t> Sine(size_t frames, double hz, int rate, double amplitude, int channels = 1)
{
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) {
        double v = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
        for (int c = 0; c < channels; ++c)
            out.push_back(static_cast<int16_t>(std::lround(c == 0 ? v : -v)));
    }
    return out;
}

// A tone with noise over it: Vorbis cannot pack it into a few bytes, so an image of it has many pages.
inline std::vector<int16_t> NoisyTone(size_t frames, int rate)
{
    std::vector<int16_t> out = Sine(frames, 441, rate, 8000);
    uint32_t seed = 1;
    for (int16_t& v : out) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<int16_t>(v + static_cast<int>((seed >> 16) & 0x3FFF) - 8192);
    }
    return out;
}

// Ogg Vorbis encoding of interleaved 16-bit values, as an encoder program writes it (headers on their own
// pages, the last page marked). Images with different serial numbers chain when put one after another; a
// damaged header has its identification packet's signature spoilt (the pages stay intact).
inline std::vector<char> OggVorbis(const std::vector<int16_t>& values, int channels, int rate,
                                   float quality = 0.4f, int serial = 1, bool damagedHeader = false)
{
    std::vector<char> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);

    auto write = [&](bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&os, &page) : ogg_stream_pageout(&os, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    if (damagedHeader) header.packet[1] = 'x';
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComment);
    ogg_stream_packetin(&os, &headerCode);
    write(true);

    const size_t frames = values.size() / static_cast<size_t>(channels);
    size_t at = 0;
    for (;;) {
        size_t n = std::min<size_t>(1024, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        values[(at + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&os, &packet);
                write(false);
            }
        }
        if (n == 0) break;
    }
    write(true);

    ogg_stream_clear(&os);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace soundtest
