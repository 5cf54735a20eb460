// The calling thread's last error, as GetLastError and SetLastError keep it.
#include "kernel/Errors.h"

#include <cerrno>

namespace {
// Each thread starts at ERROR_SUCCESS and sees only its own value, so one thread's failure never
// changes another thread's GetLastError.
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError()
{
    return tLastError;
}
void WINAPI SetLastError(DWORD error)
{
    tLastError = error;
}

namespace platform::kernel {

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        // Failures while walking the path itself, such as a component that is not a folder or a
        // name that is too long, count as a missing path.
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    // Any errno not listed, EIO for instance, is reported as access denied.
    default:
        return ERROR_ACCESS_DENIED;
    }
}

} // namespace platform::kernel
