// The calling thread's last error, as GetLastError and SetLastError keep it.
#include "win32_kernel.h"

namespace {
thread_local DWORD tLastError = ERROR_SUCCESS;
}

DWORD WINAPI GetLastError() { return tLastError; }
void WINAPI SetLastError(DWORD error) { tLastError = error; }
