/*
 * Builds ".cfs" archive bytes from files held in memory. CfsHeader writes the header, and
 * CfsRecord lays out one entry. BuildCfs joins them in the order the files are given, and can send
 * each payload through Bzip2Compress first. Every integer is written as four little-endian bytes
 * by PutU32.
 */
#include "CfsWriter.h"

#include <bzlib.h>

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Writes the low byte first, so 0x01020304 comes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

} // namespace

std::vector<uint8_t> CfsHeader(uint32_t version)
{
    std::vector<uint8_t> out{'C', 'F', 'S', 0};
    PutU32(out, version);
    return out;
}

std::vector<uint8_t> CfsRecord(uint32_t method, const std::string& name, uint32_t unpackedSize,
                               const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out;
    const auto n = static_cast<uint32_t>(name.size());
    PutU32(out, method);
    PutU32(out, n);
    PutU32(out, unpackedSize);
    // Scrambles each name byte with the low byte of length plus position; for the name "ab" (n =
    // 2), the bytes written are 'a'^2 and 'b'^3.
    for (uint32_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(name[i]) ^ static_cast<uint8_t>(n + i));
    // Only non-zero methods carry the packed size; a stored entry's payload length is its unpacked
    // size.
    if (method != 0) PutU32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> Bzip2Compress(const std::vector<uint8_t>& data)
{
    // bzip2's documented worst case: 1% larger plus 600 bytes.
    unsigned int length = static_cast<unsigned int>(data.size() + data.size() / 100 + 600);
    std::vector<uint8_t> out(length);
    int result = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(out.data()), &length,
                                          const_cast<char*>(reinterpret_cast<const char*>(data.data())),
                                          static_cast<unsigned int>(data.size()), 9, 0, 0);
    // A failure returns empty, which BuildCfs treats as "store instead".
    if (result != BZ_OK) return {};
    out.resize(length);
    return out;
}

std::vector<uint8_t> BuildCfs(const std::vector<CfsFile>& files, CfsMethod method)
{
    std::vector<uint8_t> out = CfsHeader();
    for (const CfsFile& f : files) {
        const auto size = static_cast<uint32_t>(f.data.size());
        std::vector<uint8_t> packed;
        if (method != CfsMethod::Stored) packed = Bzip2Compress(f.data);
        // Entries that bzip2 hardly shrinks (pictures, sounds and music already packed by their own codecs) stay
        // stored: the game reads them straight from the mapping instead of unpacking them at every load.
        const bool compress = !packed.empty() && (method == CfsMethod::Bzip2 || packed.size() * 8 <= f.data.size() * 7);
        std::vector<uint8_t> record = compress ? CfsRecord(1, f.name, size, packed) : CfsRecord(0, f.name, size, f.data);
        out.insert(out.end(), record.begin(), record.end());
    }
    return out;
}
