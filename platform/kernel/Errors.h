#pragma once
// Translation of the C library's errno values into the Win32 error codes that GetLastError reports.
#include "win32_kernel.h"

namespace platform::kernel {

// The Win32 code for an errno value. ENOENT maps to ERROR_FILE_NOT_FOUND; callers that can tell a missing
// folder from a missing file pass ERROR_PATH_NOT_FOUND themselves.
DWORD ErrorFromErrno(int error);

// Sets the last error from errno and returns the value the failing call should return.
template <class T> T FailFromErrno(int error, T result)
{
    SetLastError(ErrorFromErrno(error));
    return result;
}

template <class T> T Fail(DWORD error, T result)
{
    SetLastError(error);
    return result;
}

} // namespace platform::kernel
