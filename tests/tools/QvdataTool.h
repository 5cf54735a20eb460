#pragma once
// What the tests of qvdata share: its command line, files read back whole, little-endian fields.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string Qvdata(const std::string& args)
{
    return std::string(QVDATA_PATH) + " " + args;
}

inline std::string ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Appends v as `bytes` little-endian bytes.
inline void Put(std::string& s, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        s += static_cast<char>(v >> (8 * i));
}
