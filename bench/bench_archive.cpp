// Archive figures: opening an archive of 10,000 entries, and serving every entry compared with the plain
// work of the same bytes (memcpy for stored entries, libbzip2's own call for packed ones).
#include <algorithm>
#include <bzlib.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "CfsWriter.h"
#include "archive/CFSReader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Runs f the given number of times and returns the middle of the sorted timings; runs must be at
// least 1. With an even count this is the upper of the two middle values: with 4 runs, index 2 of
// the sorted list.
template <class F> double MedianMs(int runs, F f)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        auto start = Clock::now();
        f();
        t.push_back(Ms(Clock::now() - start));
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Text-like bytes that bzip2 packs well, and noise that it cannot pack.
std::vector<uint8_t> Words(std::mt19937& rng, size_t n)
{
    // Eight short fragments repeat often, which is what makes the result compress well.
    static const char* words[] = {"Billboard", "=", "0.500000 ", "Template", "\r\n", "[Group", "] ", "1 2 3 "};
    std::vector<uint8_t> out;
    while (out.size() < n) {
        const char* w = words[rng() % 8];
        out.insert(out.end(), w, w + std::strlen(w));
    }
    // The last fragment can overshoot n, so the tail is cut off: with n = 5 and "Billboard" drawn
    // first, the result is "Billb".
    out.resize(n);
    return out;
}

std::vector<uint8_t> Noise(std::mt19937& rng, size_t n)
{
    std::vector<uint8_t> out(n);
    // Each byte keeps only the low 8 bits of a 32-bit draw.
    for (auto& b : out) b = static_cast<uint8_t>(rng());
    return out;
}

} // namespace

int main()
{
    constexpr int ENTRIES = 10000;
    // The fixed seed gives the same names, sizes and bytes on every run, so figures can be
    // compared from run to run.
    std::mt19937 rng(1234);
    std::vector<CfsFile> files;
    for (int i = 0; i < ENTRIES; ++i) {
        char name[64];
        // i % 37 spreads the entries over 37 folders. Odd entries become .png noise of 1024 to
        // 9215 bytes, and even entries become .lvl text of 1024 to 5119 bytes.
        std::snprintf(name, sizeof name, "data/folder%02d/file%05d.%s", i % 37, i, i % 2 ? "png" : "lvl");
        files.push_back({name, i % 2 ? Noise(rng, 1024 + rng() % 8192) : Words(rng, 1024 + rng() % 4096)});
    }
    // In name order, as qvdata cfs pack writes archives.
    std::sort(files.begin(), files.end(), [](const CfsFile& a, const CfsFile& b) { return a.name < b.name; });
    const std::vector<uint8_t> bytes = BuildCfs(files);
    // The process id in the name keeps runs that happen at the same time from writing to the same
    // file.
    const std::string path = "/tmp/bench-archive-" + std::to_string(getpid()) + ".cfs";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // any Open reads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    // Only the opening is timed; taking the reader down again is not part of it.
    std::vector<double> opens;
    for (int i = 0; i < 15; ++i) {
        CFSReader r;
        // Each of the 15 rounds times one Open on a fresh reader; the reader is destroyed after
        // the lambda returns, outside the timing.
        opens.push_back(MedianMs(1, [&] { r.Open(path.c_str()); }));
    }
    std::sort(opens.begin(), opens.end());
    const double openMs = opens[opens.size() / 2];

    CFSReader reader;
    reader.Open(path.c_str());
    size_t stored = 0, packed = 0;
    // Any method other than stored is counted as bzip2.
    for (const auto& [name, e] : reader.Directory()) (e.method == CFSReader::METHOD_STORED ? stored : packed)++;

    // Every served byte is folded into this volatile sink, so none of the loads or decompressions
    // can be dropped as unused.
    volatile uint8_t sink = 0;
    const double storedServeMs = MedianMs(9, [&] {
        for (const auto& [name, e] : reader.Directory()) {
            if (e.method != CFSReader::METHOD_STORED) continue;
            DWORD size = 0;
            const BYTE* p = reader.LoadFile(name, &size);
            sink = sink ^ p[size / 2];
            reader.ReleaseFile(p);
        }
    });
    // 1 MiB is far more than the largest entry (9215 bytes), so both the copy and the
    // decompression always fit.
    std::vector<uint8_t> scratch(1 << 20);
    const double storedCopyMs = MedianMs(9, [&] {
        for (const auto& [name, e] : reader.Directory()) {
            if (e.method != CFSReader::METHOD_STORED) continue;
            // The copy reads straight from the entry's bytes in the open archive, so it is the
            // lower limit that serving a stored entry is measured against.
            std::memcpy(scratch.data(), e.data, e.unpackedSize);
            sink = sink ^ scratch[e.unpackedSize / 2];
        }
    });
    const double packedServeMs = MedianMs(5, [&] {
        for (const auto& [name, e] : reader.Directory()) {
            if (e.method != CFSReader::METHOD_BZIP2) continue;
            DWORD size = 0;
            const BYTE* p = reader.LoadFile(name, &size);
            sink = sink ^ p[size / 2];
            reader.ReleaseFile(p);
        }
    });
    const double packedRawMs = MedianMs(5, [&] {
        for (const auto& [name, e] : reader.Directory()) {
            if (e.method != CFSReader::METHOD_BZIP2) continue;
            // length goes in as the capacity the decompressor may fill and comes back as the
            // number of bytes it wrote.
            unsigned int length = e.unpackedSize;
            BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(scratch.data()), &length,
                                       const_cast<char*>(reinterpret_cast<const char*>(e.data)), e.packedSize, 0, 0);
            sink = sink ^ scratch[length / 2];
        }
    });
    // Setting QV_KEEP_BENCH_ARCHIVE leaves the archive on disk so it can be looked at.
    if (!getenv("QV_KEEP_BENCH_ARCHIVE")) unlink(path.c_str()); else std::printf("kept %s\n", path.c_str());

    std::printf("archive entries: %d (stored %zu, bzip2 %zu), %.1f MB\n", ENTRIES, stored, packed, bytes.size() / 1e6);
    std::printf("open 10000 entries (median): %.2f ms\n", openMs);
    std::printf("serve stored entries (median): %.3f ms\n", storedServeMs);
    std::printf("memcpy of the same bytes (median): %.3f ms\n", storedCopyMs);
    // Above 1 means that serving a stored entry costs more than copying its bytes.
    std::printf("stored serve / memcpy: %.3f x\n", storedServeMs / storedCopyMs);
    std::printf("serve bzip2 entries (median): %.1f ms\n", packedServeMs);
    std::printf("raw BZ2_bzBuffToBuffDecompress (median): %.1f ms\n", packedRawMs);
    // Raw time over serve time: 1.0 means equal speed, and lower values mean that serving is
    // slower than the bare decompressor.
    std::printf("bzip2 speed relative to raw decompressor: %.3f x\n", packedRawMs / packedServeMs);
    return 0;
}
