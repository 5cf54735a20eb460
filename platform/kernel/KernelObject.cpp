#include "kernel/KernelObject.h"

#include <mutex>
#include <unordered_map>

namespace platform::kernel {
namespace {

// The registry is never destroyed: handles may still be closed by static destructors of the program
// that run after this library's own statics are gone.
struct Registry {
    std::mutex lock;
    std::unordered_map<HANDLE, std::unique_ptr<KernelObject>> objects;
};

Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

HANDLE AddHandle(std::unique_ptr<KernelObject> object)
{
    Registry& r = TheRegistry();
    HANDLE handle = object.get();
    std::lock_guard<std::mutex> guard(r.lock);
    r.objects.emplace(handle, std::move(object));
    return handle;
}

KernelObject* FindHandle(HANDLE handle)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.objects.find(handle);
    if (it == r.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

bool CloseAnyHandle(HANDLE handle, bool (*isType)(const KernelObject*))
{
    Registry& r = TheRegistry();
    std::unique_ptr<KernelObject> doomed;
    {
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.objects.find(handle);
        if (it == r.objects.end() || !isType(it->second.get())) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        doomed = std::move(it->second);
        r.objects.erase(it);
    }
    // Destroyed outside the lock: a mutex object stops and joins its listener thread here.
    doomed.reset();
    return true;
}

} // namespace platform::kernel

BOOL WINAPI CloseHandle(HANDLE object)
{
    return platform::kernel::CloseHandleOf<platform::kernel::KernelObject>(object) ? TRUE : FALSE;
}
