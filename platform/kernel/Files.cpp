// CreateFileA, ReadFile, WriteFile, GetFileSize, DeleteFileA, FlushFileBuffers, MoveFileExA and the current
// directory over POSIX file descriptors.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/Errors.h"
#include "kernel/FileObjects.h"
#include "kernel/Paths.h"

namespace platform::kernel {
namespace {

// Open files keyed by device and inode, so two paths that reach one file share one set of entries.
// The pointers do not own their records: each record erases its own entry when it is destroyed.
struct SharingTable {
    std::mutex lock;
    std::multimap<std::pair<dev_t, ino_t>, OpenFileRecord*> opens;
};

// Built on first use and never destroyed, like the handle registry, so a record released during
// late static destruction still finds its table.
SharingTable& Sharing()
{
    static SharingTable* table = new SharingTable; // outlives handles closed by late static destructors
    return *table;
}

// Only these two bits take part in the share check. Other access bits in the requested access are
// kept in the record but never compared.
constexpr DWORD READ_WRITE = GENERIC_READ | GENERIC_WRITE;

// Windows' rule: every access of one open must be allowed by the other's share mode, both ways round.
bool Compatible(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB)
{
    // Example: an existing open has GENERIC_WRITE with FILE_SHARE_READ. A new GENERIC_READ open
    // passes, because the existing share allows read and the new share must allow write. A new
    // GENERIC_WRITE open fails, because the existing share lacks FILE_SHARE_WRITE.
    auto allows = [](DWORD access, DWORD share) {
        if ((access & GENERIC_READ) && !(share & FILE_SHARE_READ)) return false;
        if ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE)) return false;
        return true;
    };
    // Checking only one direction would let a new open with a narrow share mode slip past an
    // existing writer.
    return allows(accessA, shareB) && allows(accessB, shareA);
}

} // namespace

// The lock is held across both the check and the insert, so two concurrent opens of the same file
// cannot both pass against the same set of entries. With no existing opens, the range is empty and
// the open always succeeds.
std::shared_ptr<OpenFileRecord> OpenFileRecord::Register(dev_t dev, ino_t ino, DWORD access, DWORD share)
{
    SharingTable& t = Sharing();
    std::lock_guard<std::mutex> guard(t.lock);
    auto range = t.opens.equal_range({dev, ino});
    for (auto it = range.first; it != range.second; ++it)
        if (!Compatible(access & READ_WRITE, share, it->second->access & READ_WRITE, it->second->share))
            return nullptr;
    // The returned shared_ptr is the only owner. The table keeps a raw pointer that lives until
    // the last holder, a file handle or a loaded module, drops the record.
    std::shared_ptr<OpenFileRecord> record(new OpenFileRecord(dev, ino, access, share));
    t.opens.emplace(std::make_pair(dev, ino), record.get());
    return record;
}

// One open without FILE_SHARE_DELETE is enough to block. A file with no recorded opens never
// blocks.
bool OpenFileRecord::BlocksDelete(dev_t dev, ino_t ino)
{
    SharingTable& t = Sharing();
    std::lock_guard<std::mutex> guard(t.lock);
    auto range = t.opens.equal_range({dev, ino});
    for (auto it = range.first; it != range.second; ++it)
        if (!(it->second->share & FILE_SHARE_DELETE)) return true;
    return false;
}

// Several records can share one (dev, ino) key, so only the entry pointing at this record is
// erased. The loop stops at once because erase invalidates the iterator.
OpenFileRecord::~OpenFileRecord()
{
    SharingTable& t = Sharing();
    std::lock_guard<std::mutex> guard(t.lock);
    auto range = t.opens.equal_range({dev, ino});
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == this) {
            t.opens.erase(it);
            break;
        }
}

// The body runs before members are destroyed, so the descriptor is closed before the share entry
// in `record` is released.
FileObject::~FileObject()
{
    close(fd);
}

} // namespace platform::kernel

using namespace platform::kernel;

HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                          LPSECURITY_ATTRIBUTES security, DWORD creationDisposition, DWORD flagsAndAttributes,
                          HANDLE templateFile)
{
    // Checks run in this order: arguments, then the file's current state, then open, the share
    // check, truncation, and finally the handle.
    if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND, INVALID_HANDLE_VALUE);
    // The five dispositions are contiguous, from CREATE_NEW through TRUNCATE_EXISTING, so one
    // range test rejects any other value.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);
    if (creationDisposition == TRUNCATE_EXISTING && !(desiredAccess & GENERIC_WRITE))
        return Fail(ERROR_INVALID_PARAMETER, INVALID_HANDLE_VALUE);

    const std::string path = ResolvePath(fileName);
    struct stat st;
    // stat follows symbolic links, so a link to a folder is refused as a folder.
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);
    if (!exists && (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING))
        return Fail(MissingPathError(path), INVALID_HANDLE_VALUE);
    if (exists && creationDisposition == CREATE_NEW) return Fail(ERROR_FILE_EXISTS, INVALID_HANDLE_VALUE);
    // A read-only file (no write permission) cannot be written or overwritten, even by a superuser.
    const bool writes = (desiredAccess & GENERIC_WRITE) || creationDisposition == CREATE_ALWAYS;
    // Only the owner's write bit is consulted. This is the same bit DeleteFileA and the find calls
    // treat as the read-only attribute.
    if (exists && writes && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED, INVALID_HANDLE_VALUE);

    int flags = O_CLOEXEC;
    // Both bits give O_RDWR and write alone gives O_WRONLY. Everything else, including an access
    // of 0, opens read-only.
    if ((desiredAccess & READ_WRITE) == READ_WRITE)
        flags |= O_RDWR;
    else if (desiredAccess & GENERIC_WRITE)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // With O_EXCL, a file that appears between the stat and the open makes open fail instead of
    // being taken over. No O_TRUNC is ever passed: truncation waits for the share check.
    if (!exists) flags |= O_CREAT | O_EXCL;
    // A file created with FILE_ATTRIBUTE_READONLY gets no write bits, so later opens for writing
    // are refused at the S_IWUSR check above.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    // For an existing file, a removal after the stat shows up here as ENOENT and is reported the
    // same way as a missing path.
    int fd = open(path.c_str(), flags, mode);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT) return Fail(MissingPathError(path), INVALID_HANDLE_VALUE);
        return FailFromErrno(error, INVALID_HANDLE_VALUE);
    }
    struct stat opened;
    // The identity comes from the descriptor, not the path, so the share entry names the file that
    // was actually opened.
    fstat(fd, &opened);
    auto record = OpenFileRecord::Register(opened.st_dev, opened.st_ino, desiredAccess, shareMode);
    if (!record) {
        close(fd);
        return Fail(ERROR_SHARING_VIOLATION, INVALID_HANDLE_VALUE);
    }
    // Truncation comes after the share check, so a refused open leaves the file untouched.
    const bool truncate =
        exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING);
    if (truncate && ftruncate(fd, 0) != 0) {
        int error = errno;
        close(fd);
        return FailFromErrno(error, INVALID_HANDLE_VALUE);
    }
    // The FileObject owns both the descriptor and the share record from here until CloseHandle
    // destroys it.
    HANDLE handle = AddHandle(std::make_unique<FileObject>(fd, desiredAccess, std::move(record)));
    // Windows reports that an existing file was opened or overwritten where the call may also create one.
    const bool reportExisting =
        exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead,
                     LPOVERLAPPED overlapped)
{
    // The count is cleared first, so it reads 0 after any early failure.
    if (bytesRead) *bytesRead = 0;
    auto* f = HandleAs<FileObject>(file);
    if (!f) return FALSE;
    if (!(f->access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (bytesToRead && !buffer) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // A short read happens only at the end of the file, as on Windows; reading there gives 0 bytes and TRUE.
    DWORD total = 0;
    // Example: a 10-byte file at offset 0 with bytesToRead 16. The first read returns 10 and the
    // second returns 0, so the loop ends with total 10 and the call returns TRUE.
    while (total < bytesToRead) {
        ssize_t n = read(f->fd, static_cast<char*>(buffer) + total, bytesToRead - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            // On an error, the bytes already read are still reported.
            if (bytesRead) *bytesRead = total;
            return FailFromErrno(error, FALSE);
        }
        if (n == 0) break;
        total += static_cast<DWORD>(n);
    }
    if (bytesRead) *bytesRead = total;
    return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten,
                      LPOVERLAPPED overlapped)
{
    if (bytesWritten) *bytesWritten = 0;
    auto* f = HandleAs<FileObject>(file);
    if (!f) return FALSE;
    if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    if (bytesToWrite && !buffer) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    DWORD total = 0;
    // Partial writes are repeated until every byte is written or an error other than EINTR occurs.
    // On error, the count written so far is reported.
    while (total < bytesToWrite) {
        ssize_t n = write(f->fd, static_cast<const char*>(buffer) + total, bytesToWrite - total);
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            if (bytesWritten) *bytesWritten = total;
            return FailFromErrno(error, FALSE);
        }
        total += static_cast<DWORD>(n);
    }
    if (bytesWritten) *bytesWritten = total;
    return TRUE;
}

DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh)
{
    auto* f = HandleAs<FileObject>(file);
    if (!f) return INVALID_FILE_SIZE;
    struct stat st;
    if (fstat(f->fd, &st) != 0) return FailFromErrno(errno, INVALID_FILE_SIZE);
    // Example: a size of 0x100000005 gives a high part of 1 and a return of 5. Without
    // fileSizeHigh, the high part is dropped.
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    // A low part of 0xFFFFFFFF is a valid size only with the high part; the cleared error tells them apart.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

BOOL WINAPI DeleteFileA(LPCSTR fileName)
{
    if (!fileName || !*fileName) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    const std::string path = ResolvePath(fileName);
    struct stat st;
    // lstat judges a symbolic link itself, and unlink removes the link rather than its target.
    if (lstat(path.c_str(), &st) != 0) return Fail(MissingPathError(path), FALSE);
    // A folder, or a file without write permission (what FindFirstFileA reports as read-only), is refused.
    if (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Only opens made inside this process are seen here.
    if (OpenFileRecord::BlocksDelete(st.st_dev, st.st_ino)) return Fail(ERROR_SHARING_VIOLATION, FALSE);
    if (unlink(path.c_str()) != 0) return FailFromErrno(errno, FALSE);
    return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file)
{
    auto* f = HandleAs<FileObject>(file);
    if (!f) return FALSE;
    if (!(f->access & GENERIC_WRITE)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Only a handle with write access may flush. fsync pushes both the file's data and its
    // metadata.
    if (fsync(f->fd) != 0) return FailFromErrno(errno, FALSE);
    return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR existingName, LPCSTR newName, DWORD flags)
{
    // Only a regular file or folder that already exists can be moved. The target is judged as if
    // it were about to be deleted.
    if (!existingName || !*existingName || !newName || !*newName) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    const std::string from = ResolvePath(existingName);
    const std::string to = ResolvePath(newName);
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) return Fail(MissingPathError(from), FALSE);
    struct stat target;
    const bool targetExists = lstat(to.c_str(), &target) == 0;
    // Without MOVEFILE_REPLACE_EXISTING, an existing target stops the move before anything
    // changes.
    if (targetExists && !(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS, FALSE);
    if (targetExists && S_ISDIR(target.st_mode)) return Fail(ERROR_ACCESS_DENIED, FALSE);
    // Replacing the target removes it, so an open without FILE_SHARE_DELETE blocks the move, just
    // as it blocks DeleteFileA.
    if (targetExists && OpenFileRecord::BlocksDelete(target.st_dev, target.st_ino))
        return Fail(ERROR_SHARING_VIOLATION, FALSE);
    // rename() replaces the target in one step, which is what MOVEFILE_REPLACE_EXISTING promises.
    if (rename(from.c_str(), to.c_str()) != 0) return FailFromErrno(errno, FALSE);
    // Syncing the target's folder makes the rename itself durable. A folder that cannot be opened
    // is passed over, and the call still succeeds.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        // Examples: "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" gives ".".
        const size_t slash = to.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
        int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return TRUE;
}

BOOL WINAPI SetCurrentDirectoryA(LPCSTR path)
{
    if (!path || !*path) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
    const std::string resolved = ResolvePath(path);
    // chdir changes the directory for the whole process, and so every relative path resolved
    // afterwards.
    if (chdir(resolved.c_str()) != 0) {
        if (errno == ENOENT) return Fail(ERROR_PATH_NOT_FOUND, FALSE);
        return FailFromErrno(errno, FALSE);
    }
    return TRUE;
}

DWORD WINAPI GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    // A working directory longer than this buffer makes getcwd fail, and the error is mapped from
    // errno.
    char path[4096];
    if (!getcwd(path, sizeof path)) return FailFromErrno(errno, DWORD{0});
    const DWORD length = static_cast<DWORD>(std::strlen(path));
    // Too small a buffer: the size needed, with the terminating zero.
    if (!buffer || size <= length) return length + 1;
    std::memcpy(buffer, path, length + 1);
    return length;
}
