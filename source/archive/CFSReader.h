#pragma once
// The one archive reader of the process. It serves files out of packed ".cfs" archives that stay mapped
// read-only for the whole run, and falls back to loose files of the same relative path.
//
// Stored entries are handed out as pointers straight into the mapping (never copied); compressed entries
// are unpacked into buffers that the reader owns until the caller gives them back with ReleaseFile.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "win32_base.h"

class CFSReader {
public:
    // Archive file layout.
    static constexpr uint32_t METHOD_STORED = 0;
    static constexpr uint32_t METHOD_BZIP2 = 1;
    static constexpr uint32_t VERSION = 1;

    struct Entry {
        uint32_t method;
        uint32_t packedSize;   // equals the unpacked size for stored entries
        uint32_t unpackedSize;
        const BYTE* data;      // the entry's first data byte inside the mapped view
    };

    CFSReader() = default;
    ~CFSReader();
    CFSReader(const CFSReader&) = delete;
    CFSReader& operator=(const CFSReader&) = delete;

    // Maps the archive and adds its entries; a later archive's entries replace earlier ones of the same name.
    // Any fault raises the fatal error with text 25.
    void Open(const char* path);

    // The file's bytes, or null (size 0) when the name is neither in the archive nor a readable loose file.
    const BYTE* LoadFile(std::string name, DWORD* size = nullptr);
    // Preferred in the archive, fallback in the archive, preferred on disk, fallback on disk.
    const BYTE* LoadFirstOf(std::string preferred, std::string fallback, DWORD* size = nullptr);
    // Frees the buffer if the reader owns it; in every case clears the caller's pointer.
    void ReleaseFile(const BYTE*& data);
    // Bare names of the archive entries in the folder that end with the suffix, in byte order of full names.
    void ListFiles(std::string folder, std::string suffix, std::vector<std::string>& list,
                   bool includeSubfolders);

    // Backslashes to "/", doubled separators to one, A-Z to lower case.
    static void Normalize(std::string& name);

    // The directory, for tools that list or check archives.
    const std::map<std::string, Entry>& Directory() const { return mDirectory; }

private:
    struct Archive {
        HANDLE file;
        HANDLE mapping;
        const BYTE* view;
    };

    void ReadEntries(const char* path, const BYTE* begin, const BYTE* end);
    const BYTE* LoadLooseFile(const std::string& name, DWORD* size);
    const BYTE* Unpack(const std::string& name, const Entry& entry);
    const BYTE* Own(BYTE* buffer);

    std::vector<Archive> mArchives;
    std::map<std::string, Entry> mDirectory;
    std::set<const BYTE*> mOwned;
};

// The process-wide archive reader.
extern CFSReader gArchive;
