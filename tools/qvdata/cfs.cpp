// qvdata cfs: list, read, pack and unpack ".cfs" archives through the program's own reader.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CfsWriter.h"
#include "Commands.h"
#include "archive/CFSReader.h"

namespace fs = std::filesystem;

namespace {

const char* const CFS_USAGE = "usage: qvdata cfs list ARCHIVE | cat ARCHIVE NAME | ls ARCHIVE FOLDER SUFFIX "
                              "[--subfolders] | pack OUT.cfs DIR | unpack ARCHIVE DIR\n";

// Reads every byte in binary mode. Reaching the end of the file sets failbit, so only bad() marks
// a read as failed; an unopenable file returns false at once.
bool ReadWholeFile(const fs::path& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Writes next to the target and renames, so a failed write never leaves half a file under the real name.
bool WriteWholeFile(const fs::path& path, const uint8_t* data, size_t size)
{
    // The temporary name is the target with ".part" appended, e.g. "out.cfs" becomes
    // "out.cfs.part".
    fs::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        // The inner block closes the stream before the rename. When the flush fails the ".part"
        // file stays behind and the target is not touched.
        if (!out.flush()) return false;
    }
    std::error_code ec;
    // The error_code overload turns a failed rename into a false result instead of an exception.
    fs::rename(temporary, path, ec);
    return !ec;
}

// Prints one line for each directory entry: method, packed size, unpacked size and name. Any
// method other than METHOD_STORED is shown as "bzip2".
int List(const std::string& archive)
{
    CFSReader reader;
    reader.Open(archive.c_str());
    for (const auto& [name, entry] : reader.Directory())
        std::printf("%-6s %10u %10u  %s\n", entry.method == CFSReader::METHOD_STORED ? "stored" : "bzip2",
                    entry.packedSize, entry.unpackedSize, name.c_str());
    return 0;
}

int Cat(const std::string& archive, const std::string& name)
{
    CFSReader reader;
    reader.Open(archive.c_str());
    DWORD size = 0;
    // The buffer from LoadFile goes back through ReleaseFile once it has been written out. A short
    // write to standard output gives exit code 1.
    const BYTE* data = reader.LoadFile(name, &size);
    if (!data) {
        std::fprintf(stderr, "qvdata: %s: not found\n", name.c_str());
        return 1;
    }
    const size_t written = std::fwrite(data, 1, size, stdout);
    reader.ReleaseFile(data);
    return written == size ? 0 : 1;
}

int Ls(const std::string& archive, const std::string& folder, const std::string& suffix, bool subfolders)
{
    CFSReader reader;
    reader.Open(archive.c_str());
    std::vector<std::string> names;
    // An empty folder is refused as a usage error, exit code 2.
    if (folder.empty()) return Usage("qvdata cfs ls: the folder must not be empty\n");
    reader.ListFiles(folder, suffix, names, subfolders);
    for (const std::string& n : names) std::printf("%s\n", n.c_str());
    return 0;
}

int Pack(const std::string& out, const std::string& dir)
{
    std::error_code ec;
    // With the error_code overload, a missing path reads as "not a folder" instead of throwing.
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "qvdata: %s is not a folder\n", dir.c_str());
        return 1;
    }
    std::vector<CfsFile> files;
    // The walk stops at the first error, and the error is reported after the loop. Only regular
    // files become entries.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        CfsFile f;
        // Names are relative to DIR and use forward slashes, e.g. DIR/Data/Level/a.lvl becomes
        // "Data/Level/a.lvl".
        f.name = fs::relative(it->path(), dir).generic_string();
        if (!ReadWholeFile(it->path(), f.data)) {
            std::fprintf(stderr, "qvdata: cannot read %s\n", it->path().c_str());
            return 1;
        }
        files.push_back(std::move(f));
    }
    if (ec) {
        std::fprintf(stderr, "qvdata: cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // BuildCfs is only called with at least one file.
    if (files.empty()) {
        std::fprintf(stderr, "qvdata: %s holds no files (an archive needs at least one entry)\n", dir.c_str());
        return 1;
    }
    // Byte order of the names, so the archive's bytes do not depend on the order the folder lists in.
    std::sort(files.begin(), files.end(), [](const CfsFile& a, const CfsFile& b) { return a.name < b.name; });
    std::vector<uint8_t> bytes = BuildCfs(files);
    if (!WriteWholeFile(out, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "qvdata: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}

// An archive name is only written below the target folder when it cannot climb out of it.
bool SafeRelativeName(const std::string& name)
{
    // Rejects an empty name, an absolute name (leading '/') and any name containing a backslash.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos) return false;
    // Any "." or ".." component is rejected, e.g. "a/../b".
    for (const auto& part : fs::path(name))
        if (part == ".." || part == ".") return false;
    // A trailing slash would name a folder, not a file.
    return name.back() != '/';
}

int Unpack(const std::string& archive, const std::string& dir)
{
    CFSReader reader;
    reader.Open(archive.c_str());
    int status = 0;
    // Entries with unsafe names are skipped and the rest are still written. The exit code is 1
    // when any entry was skipped or failed.
    for (const auto& [name, entry] : reader.Directory()) {
        if (!SafeRelativeName(name)) {
            std::fprintf(stderr, "qvdata: skipping entry with unsafe name \"%s\"\n", name.c_str());
            status = 1;
            continue;
        }
        fs::path target = fs::path(dir) / name;
        std::error_code ec;
        // A failure to create the folders is not reported here; it shows up as the failed write
        // just below.
        fs::create_directories(target.parent_path(), ec);
        DWORD size = 0;
        const BYTE* data = reader.LoadFile(name, &size);
        const bool ok = data && WriteWholeFile(target, data, size);
        reader.ReleaseFile(data);
        if (!ok) {
            std::fprintf(stderr, "qvdata: cannot write %s\n", target.c_str());
            status = 1;
        }
    }
    return status;
}

} // namespace

int RunCfs(const Args& a)
{
    // Each form needs an exact argument count. "ls" takes "--subfolders" only as its fifth
    // argument; everything else falls through to usage, exit code 2.
    if (a.size() == 2 && a[0] == "list") return List(a[1]);
    if (a.size() == 3 && a[0] == "cat") return Cat(a[1], a[2]);
    if ((a.size() == 4 || (a.size() == 5 && a[4] == "--subfolders")) && a[0] == "ls")
        return Ls(a[1], a[2], a[3], a.size() == 5);
    if (a.size() == 3 && a[0] == "pack") return Pack(a[1], a[2]);
    if (a.size() == 3 && a[0] == "unpack") return Unpack(a[1], a[2]);
    return Usage(CFS_USAGE);
}
