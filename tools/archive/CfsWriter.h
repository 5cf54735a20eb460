#pragma once
// Writes ".cfs" archives in the layout that CFSReader reads: the header "CFS\0" + version 1, then one record
// per file with its scrambled name, stored or as one complete bzip2 stream.
#include <cstdint>
#include <string>
#include <vector>

struct CfsFile {
    std::string name;          // relative path with "/" separators
    std::vector<uint8_t> data; // the file's bytes
};

enum class CfsMethod { Smaller, Stored, Bzip2 };

// The archive's bytes. Smaller uses bzip2 only where it makes the entry at least an eighth smaller. Files are written in the
// order given; the result depends on nothing else.
std::vector<uint8_t> BuildCfs(const std::vector<CfsFile>& files, CfsMethod method = CfsMethod::Smaller);

// One entry record as it stands in the file (for tests that build unusual archives by hand).
std::vector<uint8_t> CfsRecord(uint32_t method, const std::string& name, uint32_t unpackedSize,
                               const std::vector<uint8_t>& payload);
std::vector<uint8_t> CfsHeader(uint32_t version = 1);

// bzip2 with the largest block size; empty on failure.
std::vector<uint8_t> Bzip2Compress(const std::vector<uint8_t>& data);
