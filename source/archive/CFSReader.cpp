/*
 * Serves files by name from one or more memory-mapped archives, falling back to loose files on
 * disk. Open maps an archive and ReadEntries parses its entries into one sorted directory keyed by
 * lower-case name, where a later entry of the same name replaces an earlier one. LoadFile looks a
 * name up: stored entries point straight into the mapping, while compressed entries and loose
 * files are read into new buffers kept in the owned set until ReleaseFile or the destructor frees
 * them. The mappings stay open until the reader is destroyed, so pointers into them stay valid
 * that long.
 */
#include "archive/CFSReader.h"

#include <bzlib.h>
#include <cstring>
#include <memory>

#include "startup/MsgException.h"
#include "win32_kernel.h"

CFSReader gArchive;

namespace {

constexpr int TEXT_CANNOT_READ = 25;
constexpr BYTE MAGIC[4] = {'C', 'F', 'S', 0};

// Little-endian: the bytes 01 02 00 00 give 0x201, that is 513.
uint32_t ReadU32(const BYTE* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

// Only ASCII A-Z change; every other byte, including those above 127, stays as it is.
void ToLower(std::string& s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

} // namespace

// Owned buffers are freed first. Each view is then unmapped before its mapping and file handles
// are closed, and every member is checked on its own, so a record left half-built by a failed Open
// is closed only as far as it got.
CFSReader::~CFSReader()
{
    for (const BYTE* buffer : mOwned) delete[] buffer;
    mOwned.clear();
    for (Archive& a : mArchives) {
        if (a.view) UnmapViewOfFile(a.view);
        if (a.mapping) CloseHandle(a.mapping);
        if (a.file != INVALID_HANDLE_VALUE) CloseHandle(a.file);
    }
}

void CFSReader::Normalize(std::string& name)
{
    // Every backslash becomes "/", then every run of "/" becomes one, then A-Z become a-z.
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        if (c == '\\') c = '/';
        // A run of separators collapses to one, a leading one included: Data\Lvl//A.LVL becomes
        // data/lvl/a.lvl.
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    ToLower(out);
    name = std::move(out);
}

void CFSReader::Open(const char* path)
{
    // The record is pushed before any handle is made, so even when a later step raises the fatal
    // error the destructor finds and closes whatever was opened.
    mArchives.push_back({INVALID_HANDLE_VALUE, nullptr, nullptr});
    Archive& a = mArchives.back();
    a.file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (a.file == INVALID_HANDLE_VALUE) FatalError(TEXT_CANNOT_READ, path);
    DWORD size = GetFileSize(a.file, nullptr);
    a.mapping = CreateFileMappingA(a.file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!a.mapping) {
        CloseHandle(a.file);
        a.file = INVALID_HANDLE_VALUE;
        FatalError(TEXT_CANNOT_READ, path);
    }
    a.view = static_cast<const BYTE*>(MapViewOfFile(a.mapping, FILE_MAP_READ, 0, 0, 0));
    if (!a.view) {
        CloseHandle(a.mapping);
        CloseHandle(a.file);
        a.mapping = nullptr;
        a.file = INVALID_HANDLE_VALUE;
        FatalError(TEXT_CANNOT_READ, path);
    }
    // The file's size, not the view, bounds the parse.
    ReadEntries(path, a.view, a.view + size);
}

void CFSReader::ReadEntries(const char* path, const BYTE* begin, const BYTE* end)
{
    const BYTE* cursor = begin;
    // Every field is taken through this check, so no byte past the end of the file is ever read.
    auto take = [&](size_t n) {
        if (static_cast<size_t>(end - cursor) < n) FatalError(TEXT_CANNOT_READ, path);
        const BYTE* at = cursor;
        cursor += n;
        return at;
    };

    // The header is four magic bytes, then the format version, and both must match.
    if (std::memcmp(take(4), MAGIC, 4) != 0) FatalError(TEXT_CANNOT_READ, path);
    if (ReadU32(take(4)) != VERSION) FatalError(TEXT_CANNOT_READ, path);
    // At least one entry must follow the header, so a file of only its eight header bytes fails in
    // take. Each entry is method, name length, unpacked size, the scrambled name, a packed size
    // for bzip2 only, then the data.
    do {
        Entry entry{};
        entry.method = ReadU32(take(4));
        const uint32_t nameLength = ReadU32(take(4));
        entry.unpackedSize = ReadU32(take(4));
        const BYTE* scrambled = take(nameLength);
        std::string name(nameLength, '\0');
        // Each name byte is XORed with the low byte of nameLength + i: with a length of 5 the
        // first byte is XORed with 5 and the second with 6.
        for (uint32_t i = 0; i < nameLength; ++i)
            name[i] = static_cast<char>(scrambled[i] ^ static_cast<BYTE>(nameLength + i));
        // The stored name ends at its first zero byte, as a C string would.
        name.resize(std::strlen(name.c_str()));
        // Stored names are lower-cased but not otherwise normalized, so a lookup through Normalize
        // only finds names stored with single forward slashes.
        ToLower(name);
        if (entry.method == METHOD_BZIP2)
            entry.packedSize = ReadU32(take(4));
        else if (entry.method == METHOD_STORED)
            entry.packedSize = entry.unpackedSize;
        else
            FatalError(TEXT_CANNOT_READ, path);
        // The data is taken through the same check, so an entry whose packed size runs past the
        // end of the file stops the load.
        entry.data = take(entry.packedSize);
        // Archives are usually written in name order: then each name goes at the end of the map, which the
        // hint makes a constant-time insert.
        if (mDirectory.empty() || mDirectory.rbegin()->first < name)
            mDirectory.emplace_hint(mDirectory.end(), std::move(name), entry);
        else
            mDirectory.insert_or_assign(std::move(name), entry);
    } while (cursor < end);
}

// Every pointer in the set was allocated here with new[], which is what lets ReleaseFile and the
// destructor delete exactly these.
const BYTE* CFSReader::Own(BYTE* buffer)
{
    mOwned.insert(buffer);
    return buffer;
}

const BYTE* CFSReader::LoadLooseFile(const std::string& name, DWORD* size)
{
    HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (size) *size = 0;
        return nullptr;
    }
    const DWORD fileSize = GetFileSize(file, nullptr);
    // At least one byte is allocated, so an empty file still gives a non-null pointer that callers
    // can tell apart from a missing file.
    std::unique_ptr<BYTE[]> buffer(new BYTE[fileSize ? fileSize : 1]);
    DWORD read = 0;
    BOOL ok = ReadFile(file, buffer.get(), fileSize, &read, nullptr);
    CloseHandle(file);
    // A short read is fatal rather than handing out a partial buffer.
    if (!ok || read < fileSize) FatalError(TEXT_CANNOT_READ, name);
    if (size) *size = fileSize;
    return Own(buffer.release());
}

const BYTE* CFSReader::Unpack(const std::string& name, const Entry& entry)
{
    // One byte at least, for the same reason as for loose files: an empty entry still gives a
    // non-null pointer.
    std::unique_ptr<BYTE[]> buffer(new BYTE[entry.unpackedSize ? entry.unpackedSize : 1]);
    unsigned int length = entry.unpackedSize;
    // libbzip2 takes non-const pointers but does not write to the source.
    int result = BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(buffer.get()), &length,
                                            const_cast<char*>(reinterpret_cast<const char*>(entry.data)),
                                            entry.packedSize, 0, 0);
    // The length must match exactly: a stream that decodes to more bytes than the buffer gives a
    // non-OK result, and one that decodes to fewer fails the length test.
    if (result != BZ_OK || length != entry.unpackedSize) FatalError(TEXT_CANNOT_READ, name);
    return Own(buffer.release());
}

const BYTE* CFSReader::LoadFile(std::string name, DWORD* size)
{
    Normalize(name);
    auto found = mDirectory.find(name);
    // A name found in no archive is tried as a loose file under its normalized, lower-case path.
    if (found == mDirectory.end()) return LoadLooseFile(name, size);
    const Entry& entry = found->second;
    // Stored entries are not owned, so releasing them only clears the caller's pointer; each call
    // for a compressed entry unpacks a fresh buffer that must be released on its own.
    const BYTE* data = entry.method == METHOD_STORED ? entry.data : Unpack(name, entry);
    if (size) *size = entry.unpackedSize;
    return data;
}

const BYTE* CFSReader::LoadFirstOf(std::string preferred, std::string fallback, DWORD* size)
{
    Normalize(preferred);
    Normalize(fallback);
    // An archive entry under either name wins over a loose file under the preferred one. LoadFile
    // normalizes again, which leaves an already normalized name unchanged.
    if (mDirectory.count(preferred)) return LoadFile(preferred, size);
    if (mDirectory.count(fallback)) return LoadFile(fallback, size);
    if (const BYTE* data = LoadFile(preferred, size)) return data;
    return LoadFile(fallback, size);
}

void CFSReader::ReleaseFile(const BYTE*& data)
{
    // A pointer into a mapping, null, or one already released is not in the set and is left alone.
    auto owned = mOwned.find(data);
    if (owned != mOwned.end()) {
        delete[] *owned;
        mOwned.erase(owned);
    }
    data = nullptr;
}

void CFSReader::ListFiles(std::string folder, std::string suffix, std::vector<std::string>& list,
                          bool includeSubfolders)
{
    list.clear();
    Normalize(folder);
    Normalize(suffix);
    if (folder.empty()) return; // a caller error: there is no folder to list
    // The trailing "/" keeps folder "lvl" from matching names under "lvlextra/".
    if (folder.back() != '/') folder += '/';
    // lower_bound lands on the first key not below the prefix, which in the sorted map is where
    // the folder's names begin.
    for (auto it = mDirectory.lower_bound(folder); it != mDirectory.end(); ++it) {
        const std::string& name = it->first;
        if (name.compare(0, folder.size(), folder) != 0) break; // keys are sorted: the folder's run has ended
        // Without subfolders, any "/" after the prefix marks a deeper entry.
        if (!includeSubfolders && name.find('/', folder.size()) != std::string::npos) continue;
        // Example: with folder "levels/" and suffix ".lvl", "levels/a.lvl" has its last ".lvl" at
        // 8, and 8 + 4 equals its length 12, so "a.lvl" is listed. An empty suffix matches every
        // name, since rfind of an empty string returns the length.
        const size_t last = name.rfind(suffix);
        if (last == std::string::npos || last + suffix.size() != name.size()) continue;
        list.push_back(name.substr(name.rfind('/') + 1));
    }
}
