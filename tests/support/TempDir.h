#pragma once
// A fresh folder for one test, made the current directory while the test runs (the program reads loose files
// and player files relative to it), removed afterwards.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quelvar-test-XXXXXX").string();
        mPath = mkdtemp(pattern.data());
        mPrevious = std::filesystem::current_path();
        std::filesystem::current_path(mPath);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::current_path(mPrevious, ec);
        std::filesystem::remove_all(mPath, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

    // Writes a file below the folder, making its parent folders.
    std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) const
    {
        std::filesystem::path p = mPath / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    std::string Write(const std::string& relative, const std::string& text) const
    {
        return Write(relative, std::vector<uint8_t>(text.begin(), text.end()));
    }

private:
    std::filesystem::path mPath;
    std::filesystem::path mPrevious;
};

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }
