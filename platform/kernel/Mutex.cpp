// CreateMutexA and ReleaseMutex. A named mutex is an abstract Unix socket bound under its name: binding
// succeeds only for the first creator, other processes see the name taken (ERROR_ALREADY_EXISTS), and the
// system frees the name when the owning process ends, however it ends, so no stale lock survives a crash.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

#include "kernel/Errors.h"
#include "kernel/KernelObject.h"
#include "kernel/NamedMutex.h"

namespace platform::kernel {
namespace {

// One mutex object; several handles of this process may refer to it (a second CreateMutexA of a name this
// process already holds). The name stays taken until the last of them is closed.
struct MutexCore {
    std::string name;
    int listenFd = -1; // the bound socket; -1 for an unnamed mutex or a name owned by another process
    int stopPipe[2] = {-1, -1};
    std::thread listener;
    std::thread::id owner;   // the owning thread, when owned
    unsigned ownerCount = 0; // a mutex is recursive: the owner may acquire it again

    ~MutexCore()
    {
        if (listener.joinable()) {
            char stop = 1;
            (void)!write(stopPipe[1], &stop, 1);
            listener.join();
        }
        for (int fd : {listenFd, stopPipe[0], stopPipe[1]})
            if (fd >= 0) close(fd);
    }
};

std::mutex gNamesLock;
// The names this process holds, so that a second creation in the same process shares the object.
std::map<std::string, std::weak_ptr<MutexCore>>& OwnedNames()
{
    static auto* names = new std::map<std::string, std::weak_ptr<MutexCore>>;
    return *names;
}

class MutexObject : public KernelObject {
  public:
    explicit MutexObject(std::shared_ptr<MutexCore> core) : core(std::move(core)) {}
    // The last handle's destruction frees the name. (Ownership is not released by closing a handle, as on
    // Windows; it no longer matters once no handle is left.)
    std::shared_ptr<MutexCore> core;
};

// Starts listening under the name; false when another process holds it.
bool Bind(MutexCore& core, DWORD& error)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    sockaddr_un address;
    socklen_t length = MutexSocketAddress(core.name, address);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        error = errno == EADDRINUSE ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno);
        close(fd);
        return false;
    }
    if (listen(fd, 8) != 0 || pipe2(core.stopPipe, O_CLOEXEC) != 0) {
        error = ErrorFromErrno(errno);
        close(fd);
        return false;
    }
    core.listenFd = fd;
    core.listener = std::thread(ServeInstanceRequests, fd, core.stopPipe[0]);
    return true;
}

} // namespace
} // namespace platform::kernel

using namespace platform::kernel;

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name)
{
    auto core = std::make_shared<MutexCore>();
    if (name) {
        std::lock_guard<std::mutex> guard(gNamesLock);
        auto& names = OwnedNames();
        auto held = names.find(name);
        if (held != names.end()) {
            if (auto existing = held->second.lock()) {
                // An existing named mutex: the caller gets a handle to it and initialOwner is ignored.
                HANDLE handle = AddHandle(std::make_unique<MutexObject>(existing));
                SetLastError(ERROR_ALREADY_EXISTS);
                return handle;
            }
        }
        core->name = name;
        DWORD error = ERROR_SUCCESS;
        if (!Bind(*core, error)) {
            if (error != ERROR_ALREADY_EXISTS) return Fail(error, HANDLE{});
            // Another process holds the name: a handle to its mutex, which this process never owns.
            HANDLE handle = AddHandle(std::make_unique<MutexObject>(core));
            SetLastError(ERROR_ALREADY_EXISTS);
            return handle;
        }
        names[name] = core;
    }
    if (initialOwner) {
        core->owner = std::this_thread::get_id();
        core->ownerCount = 1;
    }
    HANDLE handle = AddHandle(std::make_unique<MutexObject>(core));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL WINAPI ReleaseMutex(HANDLE mutex)
{
    auto* m = HandleAs<MutexObject>(mutex);
    if (!m) return FALSE;
    std::lock_guard<std::mutex> guard(gNamesLock);
    MutexCore& core = *m->core;
    if (core.ownerCount == 0 || core.owner != std::this_thread::get_id()) return Fail(ERROR_NOT_OWNER, FALSE);
    if (--core.ownerCount == 0) core.owner = std::thread::id();
    return TRUE;
}
