// FindFirstFileA / FindNextFileA / FindClose: a folder listing filtered by a wildcard pattern.
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "kernel/Errors.h"
#include "kernel/KernelObject.h"
#include "kernel/Paths.h"

namespace platform::kernel {
namespace {

// The listing is taken whole when the search starts, sorted as a Windows file system lists a folder
// (upper-cased names), so repeated searches give the same order whatever order the disk keeps.
class FindObject : public KernelObject {
  public:
    std::vector<WIN32_FIND_DATAA> found;
    size_t next = 0;
};

FILETIME ToFileTime(const timespec& t)
{
    // FILETIME counts 100-nanosecond steps since 1601-01-01; the Unix epoch is 11644473600 s later.
    const uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + 11644473600ull) * 10000000ull +
                           static_cast<uint64_t>(t.tv_nsec) / 100u;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool Describe(const std::string& folder, const std::string& name, WIN32_FIND_DATAA& data)
{
    if (name.size() >= sizeof data.cFileName) return false;
    struct stat st;
    if (stat((folder + "/" + name).c_str(), &st) != 0) return false; // e.g. a dangling link
    std::memset(&data, 0, sizeof data);
    if (S_ISDIR(st.st_mode))
        data.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    else
        data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
    if (!(st.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
    data.ftCreationTime = ToFileTime(st.st_ctim);
    data.ftLastAccessTime = ToFileTime(st.st_atim);
    data.ftLastWriteTime = ToFileTime(st.st_mtim);
    if (!S_ISDIR(st.st_mode)) {
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
    return true;
}

} // namespace
} // namespace platform::kernel

using namespace platform::kernel;

HANDLE WINAPI FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA findData)
{
    if (!pattern || !findData) return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    std::string whole = pattern;
    std::replace(whole.begin(), whole.end(), '\\', '/');
    const size_t slash = whole.rfind('/');
    std::string folder = slash == std::string::npos ? "." : whole.substr(0, slash + 1);
    const std::string namePattern = slash == std::string::npos ? whole : whole.substr(slash + 1);

    folder = ResolvePath(folder.c_str());
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    if (namePattern.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);

    DIR* dir = opendir(folder.c_str());
    if (!dir) return FailFromErrno(errno, INVALID_HANDLE_VALUE);
    std::vector<std::string> names;
    // "." and ".." are reported like any other entry when the pattern matches them ("*" does, "*.png"
    // does not), as Windows reports them in every folder but a drive's root.
    while (dirent* entry = readdir(dir))
        if (MatchesPattern(entry->d_name, namePattern)) names.emplace_back(entry->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end(), ListsBefore);

    auto search = std::make_unique<FindObject>();
    for (const std::string& name : names) {
        WIN32_FIND_DATAA data;
        if (Describe(folder, name, data)) search->found.push_back(data);
    }
    if (search->found.empty()) return Fail(ERROR_FILE_NOT_FOUND, INVALID_HANDLE_VALUE);
    *findData = search->found[0];
    search->next = 1;
    HANDLE handle = AddHandle(std::move(search));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA findData)
{
    auto* search = HandleAs<FindObject>(find);
    if (!search) return FALSE;
    if (!findData) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (search->next >= search->found.size()) return Fail(ERROR_NO_MORE_FILES, FALSE);
    *findData = search->found[search->next++];
    return TRUE;
}

BOOL WINAPI FindClose(HANDLE find)
{
    return CloseHandleOf<FindObject>(find) ? TRUE : FALSE;
}
