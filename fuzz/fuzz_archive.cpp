// The archive reader over arbitrary bytes: opening, then loading and listing every entry.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "archive/CFSReader.h"
#include "startup/MsgException.h"

namespace {

std::string ScratchPath()
{
    static const std::string path = "/tmp/fuzz-archive-" + std::to_string(getpid()) + ".cfs";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = ScratchPath();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    CFSReader reader;
    try {
        reader.Open(path.c_str());
    } catch (const MsgException&) {
    }
    for (const auto& [name, entry] : reader.Directory()) {
        // A claimed size is only a claim; unpacking a gigabyte says nothing more about the parser.
        if (entry.unpackedSize > (1u << 22)) continue;
        try {
            DWORD got = 0;
            const BYTE* bytes = reader.LoadFile(name, &got);
            volatile BYTE sink = 0;
            for (DWORD i = 0; i < got; i += 997) sink = sink ^ bytes[i];
            if (got) sink = sink ^ bytes[got - 1];
            reader.ReleaseFile(bytes);
        } catch (const MsgException&) {
        }
    }
    std::vector<std::string> list;
    reader.ListFiles("data", ".png", list, true);
    reader.ListFiles("data/x", "", list, false);
    return 0;
}
