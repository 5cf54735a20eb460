// The resource-library reader over arbitrary bytes: loading, enumerating every resource, the lookups the
// program makes, and reading each resource's bytes (so the sanitizers see any read outside the image).
#include <cstddef>
#include <cstdint>

#include "testing_kernel.h"
#include "win32_kernel.h"

namespace {

volatile uint8_t gSink;

void Touch(HMODULE module, HRSRC found)
{
    if (!found) return;
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    const DWORD size = SizeofResource(module, found);
    uint8_t sum = 0;
    for (DWORD i = 0; bytes && i < size; ++i)
        sum = static_cast<uint8_t>(sum + bytes[i]);
    gSink = sum;
}

BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR)
{
    Touch(module, FindResourceExA(module, type, name, language));
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR)
{
    Touch(module, FindResourceA(module, name, type));
    EnumResourceLanguagesA(module, type, name, OnLanguage, 0);
    return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR)
{
    EnumResourceNamesA(module, type, OnName, 0);
    return TRUE;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    HMODULE module = platform::testing::LoadLibraryFromMemory(data, size);
    if (!module) return 0;
    // What start-up and the launcher look up.
    Touch(module, FindResourceA(module, MAKEINTRESOURCEA(141), "TXT_FILE"));
    Touch(module, FindResourceA(module, "#144", "txt_file"));
    Touch(module, FindResourceA(module, MAKEINTRESOURCEA(101), RT_GROUP_ICON));
    Touch(module, FindResourceA(module, "SKIN_MAIN", RT_BITMAP));
    EnumResourceTypesA(module, OnType, 0);
    FreeLibrary(module);
    return 0;
}
