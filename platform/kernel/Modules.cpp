// Modules and resources: LoadLibraryA over resource-only PE files, FreeLibrary, GetModuleHandleA, and the
// resource calls. An HMODULE points to one of our module records; an HRSRC points to the resource's data
// entry inside the image, as on Windows; the HGLOBAL of LoadResource is the resource's first byte.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/Errors.h"
#include "kernel/FileObjects.h"
#include "kernel/Paths.h"
#include "kernel/ResourceNames.h"
#include "kernel/ResourceImage.h"
#include "testing_kernel.h"

namespace platform::kernel {
namespace {

// One loaded image. `bytes` points into `mapped` for a file and into `copy` for an image loaded
// from memory. The program's own record has neither.
struct Module {
    std::string fileName; // the file's own name, for GetModuleHandleA
    bool fromFile = false;
    dev_t dev = 0;
    ino_t ino = 0;
    // The first LoadLibraryA counts as 1. Each repeat load of the same file adds one, and
    // FreeLibrary destroys the record at 0.
    unsigned references = 1;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    void* mapped = nullptr;
    std::unique_ptr<uint8_t[]> copy;
    // A loaded file stays in use: nothing in this process may open it for writing or delete it.
    std::shared_ptr<OpenFileRecord> record;
    ResourceImage image;

    // Only a file mapping is unmapped here. A memory image is freed through `copy`, and the share
    // record through `record`.
    ~Module()
    {
        if (mapped) munmap(mapped, size);
    }
};

// The map key is the record's address, so looking up a handle both validates it and finds the
// module.
struct Modules {
    std::recursive_mutex lock; // held during callbacks of the enumeration, which may look resources up
    std::map<HMODULE, std::unique_ptr<Module>> loaded;
    Module* program = nullptr;
};

Modules& TheModules()
{
    // Built once and never freed. The program's own record is registered at first use and has no
    // share record.
    static Modules* modules = [] {
        auto* m = new Modules;
        auto program = std::make_unique<Module>();
        program->fileName = "quelvar";
        m->program = program.get();
        m->loaded.emplace(reinterpret_cast<HMODULE>(program.get()), std::move(program));
        return m;
    }();
    return *modules;
}

HMODULE HandleOf(Module* m)
{
    return reinterpret_cast<HMODULE>(m);
}

// The module of a handle; null (the program, for the resource calls) means the program itself.
Module* FindModule(Modules& all, HMODULE handle)
{
    // A handle that is not in the map gives null, and callers report ERROR_INVALID_HANDLE.
    if (!handle) return all.program;
    auto it = all.loaded.find(handle);
    return it == all.loaded.end() ? nullptr : it->second.get();
}

// A type or name argument as a key: an integer resource, "#" and a decimal id, or a name.
bool KeyFrom(LPCSTR text, ResourceKey& key)
{
    key = ResourceKey{};
    // IS_INTRESOURCE covers values whose bits above the low 16 are zero, so the id fits in 16
    // bits.
    if (IS_INTRESOURCE(text)) {
        key.id = static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(text));
        return true;
    }
    if (text[0] == '#') {
        uint32_t value = 0;
        const char* p = text + 1;
        if (!*p) return false;
        // Example: "#12" gives id 12. "#", "#1a" and "#65536" are refused, the last at its final
        // digit, because the bound is checked after each digit.
        for (; *p; ++p) {
            if (*p < '0' || *p > '9') return false;
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            if (value > 0xFFFF) return false;
        }
        key.id = static_cast<uint16_t>(value);
        return true;
    }
    key.isName = true;
    // The count includes the terminating zero, which pop_back removes. The name is then
    // upper-cased one character at a time, so lookups ignore case.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    wide.pop_back();
    for (wchar_t c : wide)
        key.name += platform::kernel::UpcaseResourceChar(static_cast<char16_t>(c)); // 1252 is all in the BMP
    return true;
}

// A key as the callbacks get it: a MAKEINTRESOURCEA value, or the name in Windows-1252 (kept in text).
LPSTR KeyArgument(const ResourceKey& key, std::string& text)
{
    // The returned pointer points into `text`. It stays valid only until the next call with the
    // same string, which in the enumerations means for the duration of one callback.
    if (!key.isName) return MAKEINTRESOURCEA(key.id);
    std::wstring wide(key.name.begin(), key.name.end());
    text.clear();
    if (!wide.empty()) {
        const int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                          nullptr, nullptr);
        text.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), text.data(), n, nullptr,
                            nullptr);
    }
    return text.data();
}

// Walks type and name; on success `languages` is the language directory.
bool FindLanguages(const Module& m, LPCSTR type, LPCSTR name, uint32_t& languages)
{
    // Directory offset 0 is the image's root, whose entries are the types. Each Find moves one
    // level down: type, then name.
    if (!m.image.HasResources()) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, false);
    ResourceKey typeKey, nameKey;
    if (!type || !name || !KeyFrom(type, typeKey) || !KeyFrom(name, nameKey))
        return Fail(ERROR_INVALID_PARAMETER, false);
    ResourceEntry typeEntry, nameEntry;
    if (!m.image.Find(0, typeKey, typeEntry)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
    if (!m.image.Find(typeEntry.target, nameKey, nameEntry))
        return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, false);
    languages = nameEntry.target;
    return true;
}

HRSRC ResourceHandle(const Module& m, uint32_t dataEntry)
{
    // HRSRC is the address of the data entry inside the image, so no table is needed to map
    // handles back to resources.
    return reinterpret_cast<HRSRC>(const_cast<uint8_t*>(m.image.DataEntryAt(dataEntry)));
}

// The module whose image holds this data entry (any module when the handle is null).
Module* OwnerOf(Modules& all, HMODULE handle, HRSRC resource)
{
    const auto* entry = reinterpret_cast<const uint8_t*>(resource);
    // With a handle, the entry must lie in that module. With null, every loaded module is
    // searched.
    if (handle) {
        Module* m = FindModule(all, handle);
        return m && m->image.IsDataEntry(entry) ? m : nullptr;
    }
    for (auto& [h, m] : all.loaded)
        if (m->image.IsDataEntry(entry)) return m.get();
    return nullptr;
}

HMODULE Register(std::unique_ptr<Module> module)
{
    // Parsing happens before the lock is taken. If it fails, the unique_ptr destroys the module,
    // which unmaps the file and releases its share record.
    if (!module->image.Parse(module->bytes, module->size)) return Fail(ERROR_BAD_EXE_FORMAT, HMODULE{});
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    HMODULE handle = HandleOf(module.get());
    // Because the key is the record's address, a second image can never take the same handle while
    // this one is loaded.
    all.loaded.emplace(handle, std::move(module));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

} // namespace
} // namespace platform::kernel

using namespace platform::kernel;

HMODULE WINAPI LoadLibraryA(LPCSTR fileName)
{
    if (!fileName || !*fileName) return Fail(ERROR_INVALID_PARAMETER, HMODULE{});
    std::string name = fileName;
    // Windows appends ".dll" to a name without an extension; a trailing dot means "no extension".
    const size_t base = name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1;
    if (name.back() == '.')
        name.pop_back();
    else if (name.find('.', base) == std::string::npos)
        name += ".dll";

    // A bare name is looked for beside the program first, then in the current directory, as Windows does.
    std::string path;
    int fd = -1;
    if (base == 0) {
        char program[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
        // A path that was cut short or failed gives an empty folder, so only the current-directory
        // attempt below is made.
        std::string folder(program, length < MAX_PATH ? length : 0);
        if (folder.rfind('/') != std::string::npos) {
            folder.erase(folder.rfind('/') + 1);
            path = ResolvePath((folder + name).c_str());
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        }
    }
    if (fd < 0) {
        path = ResolvePath(name.c_str());
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) return Fail(ERROR_MOD_NOT_FOUND, HMODULE{});
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return Fail(ERROR_MOD_NOT_FOUND, HMODULE{});
    }

    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    // The same file reached by another path or name is matched by device and inode. It gets the
    // existing handle and one more reference.
    for (auto& [handle, m] : all.loaded)
        if (m->fromFile && m->dev == st.st_dev && m->ino == st.st_ino) {
            close(fd);
            ++m->references;
            SetLastError(ERROR_SUCCESS);
            return handle;
        }

    auto module = std::make_unique<Module>();
    module->fromFile = true;
    module->dev = st.st_dev;
    module->ino = st.st_ino;
    module->fileName = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    module->size = static_cast<size_t>(st.st_size);
    // A read-only open with only FILE_SHARE_READ. While the module is loaded, opens for writing
    // and deletes in this process are refused.
    module->record = OpenFileRecord::Register(st.st_dev, st.st_ino, GENERIC_READ, FILE_SHARE_READ);
    if (!module->record) {
        close(fd);
        return Fail(ERROR_SHARING_VIOLATION, HMODULE{});
    }
    // A zero-length mapping cannot be made, so an empty file is refused here first.
    if (module->size == 0) {
        close(fd);
        return Fail(ERROR_BAD_EXE_FORMAT, HMODULE{});
    }
    // The descriptor can be closed right away, because the mapping stays valid on its own. The
    // lock is still held when Register takes it again, which the recursive mutex allows.
    void* mapped = mmap(nullptr, module->size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return FailFromErrno(errno, HMODULE{});
    module->mapped = mapped;
    module->bytes = static_cast<const uint8_t*>(mapped);
    return Register(std::move(module));
}

DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size)
{
    // Only the program itself is answered. Every module handle gives ERROR_MOD_NOT_FOUND.
    if (module) return Fail(ERROR_MOD_NOT_FOUND, DWORD{0});
    if (!fileName || size == 0) return Fail(ERROR_INSUFFICIENT_BUFFER, DWORD{0});
    char path[4096];
    // readlink writes no terminating zero, so one byte is left for it. Example: with a
    // 10-character path and size 5, four characters and a zero are copied, and 5 is returned with
    // ERROR_INSUFFICIENT_BUFFER.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return FailFromErrno(errno, DWORD{0});
    const DWORD length = static_cast<DWORD>(n);
    if (length >= size) {
        std::memcpy(fileName, path, size - 1);
        fileName[size - 1] = 0;
        return Fail(ERROR_INSUFFICIENT_BUFFER, size);
    }
    std::memcpy(fileName, path, length);
    fileName[length] = 0;
    SetLastError(ERROR_SUCCESS);
    return length;
}

namespace platform::testing {

HMODULE LoadLibraryFromMemory(const void* bytes, size_t size)
{
    auto module = std::make_unique<kernel::Module>();
    module->fileName = "(memory)";
    module->size = size;
    // An exact-size copy, so that a read past the end of the image is caught by the address sanitizer.
    module->copy.reset(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(module->copy.get(), bytes, size);
    module->bytes = module->copy.get();
    // `fromFile` stays false, so GetModuleHandleA never finds this module and LoadLibraryA never
    // shares it.
    return kernel::Register(std::move(module));
}

} // namespace platform::testing

BOOL WINAPI FreeLibrary(HMODULE handle)
{
    // Declared before the guard, so it is destroyed after the lock is released. Unmapping and
    // releasing the share record then happen outside the lock.
    std::unique_ptr<Module> doomed;
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    auto it = all.loaded.find(handle);
    if (!handle || it == all.loaded.end()) return Fail(ERROR_INVALID_HANDLE, FALSE);
    // The program's record always stays in the map, and freeing it still succeeds.
    if (it->second.get() == all.program) return TRUE; // the program stays loaded
    if (--it->second->references == 0) {
        doomed = std::move(it->second);
        all.loaded.erase(it);
    }
    return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    if (!moduleName) return HandleOf(all.program);
    std::string name = moduleName;
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // The name is cut to its last path part and given ".dll" when it has no dot, matching
    // LoadLibraryA's naming. Only file-loaded modules are compared, ignoring ASCII case.
    if (name.find('.') == std::string::npos) name += ".dll";
    for (auto& [handle, m] : all.loaded)
        if (m->fromFile && EqualsIgnoringAsciiCase(m->fileName, name)) return handle;
    return Fail(ERROR_MOD_NOT_FOUND, HMODULE{});
}

HRSRC WINAPI FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = FindModule(all, module);
    if (!m) return Fail(ERROR_INVALID_HANDLE, HRSRC{});
    uint32_t languages;
    if (!FindLanguages(*m, type, name, languages)) return HRSRC{};
    ResourceKey key;
    key.id = language;
    ResourceEntry found;
    // The language must match exactly, with no fallback to another language.
    if (!m->image.Find(languages, key, found)) return Fail(ERROR_RESOURCE_LANG_NOT_FOUND, HRSRC{});
    SetLastError(ERROR_SUCCESS);
    return ResourceHandle(*m, found.target);
}

// The argument order is name then type, the reverse of FindResourceExA.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = FindModule(all, module);
    if (!m) return Fail(ERROR_INVALID_HANDLE, HRSRC{});
    uint32_t languages;
    if (!FindLanguages(*m, type, name, languages)) return HRSRC{};
    // The resource libraries hold one language per resource; the first one is taken.
    auto entries = m->image.Entries(languages);
    if (entries.empty()) return Fail(ERROR_RESOURCE_LANG_NOT_FOUND, HRSRC{});
    SetLastError(ERROR_SUCCESS);
    return ResourceHandle(*m, entries.front().target);
}

// The size that Data reports is dropped. SizeofResource asks for it again separately.
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = OwnerOf(all, module, resource);
    if (!m) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, HGLOBAL{});
    uint32_t size;
    return const_cast<uint8_t*>(m->image.Data(reinterpret_cast<const uint8_t*>(resource), size));
}

LPVOID WINAPI LockResource(HGLOBAL resourceData)
{
    // LoadResource already returns the resource's address, so locking just passes it through.
    return resourceData;
}

DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = OwnerOf(all, module, resource);
    if (!m) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, DWORD{0});
    uint32_t size;
    m->image.Data(reinterpret_cast<const uint8_t*>(resource), size);
    return size;
}

BOOL WINAPI EnumResourceTypesA(HMODULE module, ENUMRESTYPEPROCA callback, LONG_PTR param)
{
    Modules& all = TheModules();
    // The recursive lock is held while callbacks run, so a callback on this thread may call the
    // other resource functions. A callback that returns FALSE ends the walk with
    // ERROR_RESOURCE_ENUM_USER_STOP.
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = FindModule(all, module);
    if (!m || !callback) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!m->image.HasResources()) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, FALSE);
    std::string text;
    for (const ResourceEntry& e : m->image.Entries(0))
        if (!callback(HandleOf(m), KeyArgument(e.key, text), param))
            return Fail(ERROR_RESOURCE_ENUM_USER_STOP, FALSE);
    return TRUE;
}

BOOL WINAPI EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA callback, LONG_PTR param)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = FindModule(all, module);
    if (!m || !callback) return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (!m->image.HasResources()) return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, FALSE);
    ResourceKey key;
    ResourceEntry typeEntry;
    if (!type || !KeyFrom(type, key)) return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!m->image.Find(0, key, typeEntry)) return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, FALSE);
    std::string text;
    for (const ResourceEntry& e : m->image.Entries(typeEntry.target))
        if (!callback(HandleOf(m), type, KeyArgument(e.key, text), param))
            return Fail(ERROR_RESOURCE_ENUM_USER_STOP, FALSE);
    return TRUE;
}

BOOL WINAPI EnumResourceLanguagesA(HMODULE module, LPCSTR type, LPCSTR name, ENUMRESLANGPROCA callback,
                                   LONG_PTR param)
{
    Modules& all = TheModules();
    std::lock_guard<std::recursive_mutex> guard(all.lock);
    Module* m = FindModule(all, module);
    if (!m || !callback) return Fail(ERROR_INVALID_HANDLE, FALSE);
    uint32_t languages;
    if (!FindLanguages(*m, type, name, languages)) return FALSE;
    for (const ResourceEntry& e : m->image.Entries(languages))
        if (!callback(HandleOf(m), type, name, e.key.id, param))
            return Fail(ERROR_RESOURCE_ENUM_USER_STOP, FALSE);
    return TRUE;
}
