#pragma once
// Test control of the kernel part: the single-instance channel (normally used by the user layer only) and
// loading a resource library from bytes in memory (for fuzzing the resource reader without files).
#include <cstddef>

#include "../kernel/InstanceChannel.h"
#include "win32_base.h"

namespace platform::testing {

// Loads a resource-only PE image from memory, as LoadLibraryA does from a file (the bytes are copied).
// Null with ERROR_BAD_EXE_FORMAT when the image is not valid. Free it with FreeLibrary.
HMODULE LoadLibraryFromMemory(const void* bytes, size_t size);

} // namespace platform::testing
