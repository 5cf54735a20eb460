/*
 * Reads and replaces the player's files through raw Win32 handles. A small wrapper closes the
 * handle on every return path. A write fills "<path>.new", flushes it, and renames it over the
 * target.
 */
#include "launcher/PlayerFile.h"

#include "win32_kernel.h"

namespace {

struct FileHandle {
    HANDLE handle;
    ~FileHandle()
    {
        // A failed CreateFileA yields INVALID_HANDLE_VALUE, which must not be closed.
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

} // namespace

bool ReadPlayerFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    FileHandle file{CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE) return false;
    char buffer[16384];
    for (;;) {
        DWORD read = 0;
        // A read error discards what was already read, so a caller never gets part of a file.
        if (!ReadFile(file.handle, buffer, sizeof buffer, &read, nullptr)) {
            bytes.clear();
            return false;
        }
        // On this synchronous handle, 0 bytes read means end of file.
        if (read == 0) return true;
        bytes.append(buffer, read);
    }
}

bool WritePlayerFile(const std::string& path, const std::string& bytes)
{
    // The temporary file lies in the same folder, so that the rename never crosses file systems.
    const std::string temporary = path + ".new";
    bool written = false;
    {
        // CREATE_ALWAYS truncates a ".new" left behind by an earlier failed attempt. The file is
        // opened without sharing while it is written.
        FileHandle file{CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)};
        if (file.handle == INVALID_HANDLE_VALUE) return false;
        DWORD done = 0;
        // A short write or a failed flush counts as failure. The closing brace closes the handle
        // before MoveFileExA touches the file.
        written = WriteFile(file.handle, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
                  done == bytes.size() && FlushFileBuffers(file.handle);
    }
    if (written &&
        MoveFileExA(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    // After any failure the temporary file is removed, and the old file is left as it was.
    DeleteFileA(temporary.c_str());
    return false;
}
