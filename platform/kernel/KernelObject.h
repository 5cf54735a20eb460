#pragma once
// Kernel objects: what a HANDLE from CreateFileA, FindFirstFileA, CreateFileMappingA or CreateMutexA points
// to. A handle is the object's address, and a registry keeps the live ones, so a stale, closed or made-up
// handle fails with ERROR_INVALID_HANDLE instead of being followed.
#include <memory>

#include "win32_kernel.h"

namespace platform::kernel {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
};

// Takes ownership and returns the new handle.
HANDLE AddHandle(std::unique_ptr<KernelObject> object);

// The object behind a live handle, or null with ERROR_INVALID_HANDLE set.
KernelObject* FindHandle(HANDLE handle);

template <class T> T* HandleAs(HANDLE handle)
{
    T* object = dynamic_cast<T*>(FindHandle(handle));
    if (!object) SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Removes a live handle of type T (any type when T is KernelObject) and destroys its object.
// False with ERROR_INVALID_HANDLE when there is no such handle.
template <class T = KernelObject> bool CloseHandleOf(HANDLE handle);
bool CloseAnyHandle(HANDLE handle, bool (*isType)(const KernelObject*));

template <class T> bool CloseHandleOf(HANDLE handle)
{
    return CloseAnyHandle(handle, [](const KernelObject* o) { return dynamic_cast<const T*>(o) != nullptr; });
}

} // namespace platform::kernel
