#pragma once
// The kernel objects behind file handles, and the table of open files that enforces Windows' share modes
// inside this process (a file opened without FILE_SHARE_WRITE cannot be opened for writing again, and so on).
#include <memory>
#include <sys/types.h>

#include "kernel/KernelObject.h"

namespace platform::kernel {

// One open of a file with its access and share mode. While it exists it takes part in the share checks;
// a file mapping keeps the record of the file it was made from, as Windows keeps a mapped file in use.
class OpenFileRecord {
  public:
    // Registers an open of the file (dev, ino); null when an existing open's share mode forbids it (or it
    // forbids an existing open's access).
    static std::shared_ptr<OpenFileRecord> Register(dev_t dev, ino_t ino, DWORD access, DWORD share);
    // True when an open of the file lacks FILE_SHARE_DELETE (DeleteFileA then refuses the file).
    static bool BlocksDelete(dev_t dev, ino_t ino);
    ~OpenFileRecord();

    dev_t dev;
    ino_t ino;
    DWORD access;
    DWORD share;

  private:
    OpenFileRecord(dev_t d, ino_t i, DWORD a, DWORD s) : dev(d), ino(i), access(a), share(s) {}
};

class FileObject : public KernelObject {
  public:
    FileObject(int fd, DWORD access, std::shared_ptr<OpenFileRecord> record)
        : fd(fd), access(access), record(std::move(record))
    {
    }
    ~FileObject() override;

    int fd;
    DWORD access;
    std::shared_ptr<OpenFileRecord> record;
};

} // namespace platform::kernel
