// Read-only file mapping: CreateFileMappingA(PAGE_READONLY), MapViewOfFile(FILE_MAP_READ), UnmapViewOfFile.
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/Errors.h"
#include "kernel/FileObjects.h"

namespace platform::kernel {
namespace {

// Windows places views at multiples of its allocation granularity, and offsets must be multiples of it.
constexpr uint64_t ALLOCATION_GRANULARITY = 65536;

// The section behind a mapping handle. Views keep it alive after the handle (and the file's handle) are
// closed, as Windows does, and it keeps the file's share record, so the mapped file stays in use.
struct Section {
    int fd = -1;
    uint64_t size = 0;
    std::shared_ptr<OpenFileRecord> record;
    ~Section()
    {
        if (fd >= 0) close(fd);
    }
};

class MappingObject : public KernelObject {
  public:
    std::shared_ptr<Section> section;
};

struct View {
    size_t length;
    std::shared_ptr<Section> section;
};

struct Views {
    std::mutex lock;
    std::map<const void*, View> byBase;
};

Views& TheViews()
{
    static Views* views = new Views;
    return *views;
}

} // namespace
} // namespace platform::kernel

using namespace platform::kernel;

HANDLE WINAPI CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                                 DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name)
{
    // Only what the program uses: unnamed, read-only mappings of files.
    if (protect != PAGE_READONLY || name) return Fail(ERROR_INVALID_PARAMETER, HANDLE{});
    if (file == INVALID_HANDLE_VALUE) return Fail(ERROR_INVALID_HANDLE, HANDLE{});
    auto* f = HandleAs<FileObject>(file);
    if (!f) return HANDLE{};
    if (!(f->access & GENERIC_READ)) return Fail(ERROR_ACCESS_DENIED, HANDLE{});
    struct stat st;
    if (fstat(f->fd, &st) != 0) return FailFromErrno(errno, HANDLE{});
    const uint64_t fileSize = static_cast<uint64_t>(st.st_size);
    const uint64_t wanted = (uint64_t{maximumSizeHigh} << 32) | maximumSizeLow;
    const uint64_t size = wanted ? wanted : fileSize;
    // Windows refuses to map an empty file, and a read-only mapping cannot grow its file.
    if (size == 0) return Fail(ERROR_FILE_INVALID, HANDLE{});
    if (size > fileSize) return Fail(ERROR_NOT_ENOUGH_MEMORY, HANDLE{});

    auto section = std::make_shared<Section>();
    section->fd = fcntl(f->fd, F_DUPFD_CLOEXEC, 0);
    if (section->fd < 0) return FailFromErrno(errno, HANDLE{});
    section->size = size;
    section->record = f->record;
    auto mapping = std::make_unique<MappingObject>();
    mapping->section = std::move(section);
    HANDLE handle = AddHandle(std::move(mapping));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

LPVOID WINAPI MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                            SIZE_T bytesToMap)
{
    auto* m = HandleAs<MappingObject>(mapping);
    if (!m) return nullptr;
    if (desiredAccess != FILE_MAP_READ) return Fail(ERROR_ACCESS_DENIED, LPVOID{});
    const uint64_t offset = (uint64_t{fileOffsetHigh} << 32) | fileOffsetLow;
    if (offset % ALLOCATION_GRANULARITY != 0) return Fail(ERROR_MAPPED_ALIGNMENT, LPVOID{});
    const std::shared_ptr<Section>& section = m->section;
    if (offset >= section->size) return Fail(ERROR_ACCESS_DENIED, LPVOID{});
    const uint64_t length = bytesToMap ? bytesToMap : section->size - offset;
    if (length > section->size - offset) return Fail(ERROR_ACCESS_DENIED, LPVOID{});

    void* base = mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, section->fd,
                      static_cast<off_t>(offset));
    if (base == MAP_FAILED) return FailFromErrno(errno, LPVOID{});
    Views& views = TheViews();
    std::lock_guard<std::mutex> guard(views.lock);
    views.byBase[base] = View{static_cast<size_t>(length), section};
    SetLastError(ERROR_SUCCESS);
    return base;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID baseAddress)
{
    View view;
    {
        Views& views = TheViews();
        std::lock_guard<std::mutex> guard(views.lock);
        auto it = views.byBase.find(baseAddress);
        if (it == views.byBase.end()) return Fail(ERROR_INVALID_ADDRESS, FALSE);
        view = std::move(it->second);
        views.byBase.erase(it);
    }
    munmap(const_cast<void*>(baseAddress), view.length);
    return TRUE;
}
