// qvdata res: list, extract and build resource libraries, through the platform's own resource calls.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"
#include "IconImages.h"
#include "ResourceWriter.h"
#include "res_manifest.h"
#include "win32_kernel.h"

namespace {

const char* const RES_USAGE =
    "usage: qvdata res list DLL               every resource: type, name, language, size (tab-separated)\n"
    "       qvdata res cat DLL TYPE NAME      a resource's bytes to standard output\n"
    "       qvdata res pack OUT.dll MANIFEST  build a resource library\n"
    "       qvdata res icon DLL NAME DIR      an icon's images as DIR/WxH.png (the deepest image of each size),\n"
    "                                         a line per file written\n"
    "TYPE is a number, a name such as TXT_FILE, or BITMAP, ICON, GROUP_ICON, RCDATA; NAME is a number or a "
    "name.\n"
    "MANIFEST has one resource per line: TYPE NAME FILE [LANGUAGE]\n"
    "  TYPE: BITMAP (.bmp file), ICON (.ico file: its images and an icon group called NAME), RCDATA,\n"
    "        a number, or a name (in double quotes when it is one of these words or only digits)\n"
    "  NAME: a number or a name; FILE: relative to the manifest's folder, double-quoted if it has spaces;\n"
    "  LANGUAGE: decimal or 0x hexadecimal, 0 when left out; lines starting with # are comments.\n";

std::string KeyText(LPCSTR key)
{
    // Integer IDs print as decimal numbers and string names print as they are, so listed keys can
    // be passed back to "res cat".
    return IS_INTRESOURCE(key) ? std::to_string(reinterpret_cast<ULONG_PTR>(key)) : std::string(key);
}

// Reports the failure with the system error code and returns null; on success, the caller owns the
// module and must call FreeLibrary.
HMODULE Load(const std::string& dll)
{
    HMODULE module = LoadLibraryA(dll.c_str());
    if (!module)
        std::fprintf(stderr, "qvdata: %s cannot be loaded (error %lu)\n", dll.c_str(),
                     static_cast<unsigned long>(GetLastError()));
    return module;
}

// Prints one tab-separated line per type, name and language, with size 0 when the exact language
// lookup fails, and returns TRUE so enumeration continues.
BOOL CALLBACK OnLanguage(HMODULE module, LPCSTR type, LPCSTR name, WORD language, LONG_PTR param)
{
    HRSRC found = FindResourceExA(module, type, name, language);
    std::printf("%s\t%s\t%u\t%lu\n", KeyText(type).c_str(), KeyText(name).c_str(), language,
                static_cast<unsigned long>(found ? SizeofResource(module, found) : 0));
    return TRUE;
}

// Types, then names, then languages: each level returns the nested enumeration's result, so a
// failure deeper down stops the outer walk.
BOOL CALLBACK OnName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    return EnumResourceLanguagesA(module, type, name, OnLanguage, param);
}

BOOL CALLBACK OnType(HMODULE module, LPSTR type, LONG_PTR param)
{
    return EnumResourceNamesA(module, type, OnName, param);
}

int List(const std::string& dll)
{
    HMODULE module = Load(dll);
    if (!module) return 1;
    // A library without a resource directory lists nothing.
    const BOOL ok = EnumResourceTypesA(module, OnType, 0);
    // The error is read before FreeLibrary, which could otherwise overwrite it.
    const DWORD error = GetLastError();
    FreeLibrary(module);
    // Success means either the enumeration finished or the library has no resource data at all.
    return ok || error == ERROR_RESOURCE_DATA_NOT_FOUND ? 0 : 1;
}

// TYPE or NAME on the command line: the RT_ words (TYPE only), a number, or a name.
void Key(const std::string& text, bool isType, LPCSTR& key)
{
    // The four words map to fixed numeric type IDs; for NAME, the same words are treated as
    // ordinary names.
    if (isType) {
        const std::pair<const char*, WORD> words[] = {
            {"BITMAP", 2}, {"ICON", 3}, {"GROUP_ICON", 14}, {"RCDATA", 10}};
        for (auto& [word, id] : words)
            if (text == word) {
                key = MAKEINTRESOURCEA(id);
                return;
            }
    }
    // Five digits at most keeps stoul within range before the 0xFFFF test. For example, "70000"
    // has five digits but exceeds 0xFFFF, so it is used as a string name, while "14" becomes
    // integer ID 14.
    if (!text.empty() && text.size() <= 5 && text.find_first_not_of("0123456789") == std::string::npos &&
        std::stoul(text) <= 0xFFFF) {
        key = MAKEINTRESOURCEA(static_cast<WORD>(std::stoul(text)));
        return;
    }
    // The key points into text's buffer, so text must outlive every use of key; the callers pass
    // const references to strings that live through the lookup.
    key = text.c_str();
}

int Cat(const std::string& dll, const std::string& typeText, const std::string& nameText)
{
    HMODULE module = Load(dll);
    if (!module) return 1;
    LPCSTR type, name;
    Key(typeText, true, type);
    Key(nameText, false, name);
    // FindResourceA takes the name before the type.
    HRSRC found = FindResourceA(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    // Failing to find, load or lock the resource all give the same message, and the module is
    // freed before returning.
    if (!bytes) {
        std::fprintf(stderr, "qvdata: %s has no resource %s %s\n", dll.c_str(), typeText.c_str(),
                     nameText.c_str());
        FreeLibrary(module);
        return 1;
    }
    const DWORD size = SizeofResource(module, found);
    // The flush is checked as well, so a write error held in stdout's buffer still yields exit
    // code 1.
    const bool written = std::fwrite(bytes, 1, size, stdout) == size && std::fflush(stdout) == 0;
    FreeLibrary(module);
    return written ? 0 : 1;
}

int Pack(const std::string& out, const std::string& manifest)
{
    ResourceSet set;
    std::string error;
    if (!ReadManifest(manifest, set, error)) {
        std::fprintf(stderr, "qvdata: %s\n", error.c_str());
        return 1;
    }
    // The whole library is built in memory and then written in one call; CREATE_ALWAYS replaces
    // any existing OUT.
    const std::vector<uint8_t> dll = set.BuildDll();
    HANDLE file =
        CreateFileA(out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    // A short write, where written differs from the size, counts as failure just like a failed
    // call, and the handle is still closed.
    const bool ok = file != INVALID_HANDLE_VALUE &&
                    WriteFile(file, dll.data(), static_cast<DWORD>(dll.size()), &written, nullptr) &&
                    written == dll.size();
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
        std::fprintf(stderr, "qvdata: %s cannot be written\n", out.c_str());
        return 1;
    }
    return 0;
}

// A resource's bytes; false when the library has none of that type and name.
bool Bytes(HMODULE module, LPCSTR type, LPCSTR name, const uint8_t*& data, size_t& size)
{
    // Find, load and lock are chained so that any failing step yields null data and size 0.
    HRSRC found = FindResourceA(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    data = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    size = data ? SizeofResource(module, found) : 0;
    return data != nullptr;
}

bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The fclose result is checked because buffered bytes are only flushed at close.
    return std::fclose(file) == 0 && written;
}

int IconImages(HMODULE module, const std::string& dll, const std::string& nameText, const std::string& folder)
{
    LPCSTR name;
    Key(nameText, false, name);
    const uint8_t* data = nullptr;
    size_t size = 0;
    std::vector<icons::GroupEntry> entries;
    std::string reason;
    // The group resource lists the icon's images, and each image is then fetched as its own ICON
    // resource by the entry's ID.
    if (!Bytes(module, MAKEINTRESOURCEA(RES_TYPE_GROUP_ICON), name, data, size)) {
        std::fprintf(stderr, "qvdata: %s has no icon %s\n", dll.c_str(), nameText.c_str());
        return 1;
    }
    if (!icons::ParseIconGroup(data, size, entries, reason)) {
        std::fprintf(stderr, "qvdata: icon %s: %s\n", nameText.c_str(), reason.c_str());
        return 1;
    }
    // Of several images of one size, the one with the most colours.
    std::map<std::pair<uint32_t, uint32_t>, icons::IconImage> images;
    std::map<std::pair<uint32_t, uint32_t>, uint16_t> depths;
    for (const icons::GroupEntry& entry : entries) {
        icons::IconImage image;
        if (!Bytes(module, MAKEINTRESOURCEA(RES_TYPE_ICON), MAKEINTRESOURCEA(entry.iconId), data, size) ||
            !icons::DecodeIconImage(data, size, image, reason)) {
            std::fprintf(stderr, "qvdata: icon %s: image %u: %s\n", nameText.c_str(), entry.iconId,
                         data ? reason.c_str() : "missing");
            return 1;
        }
        const std::pair<uint32_t, uint32_t> key{image.width, image.height};
        // An image replaces an earlier one of the same size only with a strictly higher bit count.
        // For example, 16x16 images at 4 and 32 bits keep the 32-bit one in either order, and
        // equal depths keep the first.
        if (images.count(key) && depths[key] >= entry.bitCount) continue;
        depths[key] = entry.bitCount;
        images[key] = std::move(image);
    }
    // Files are written in map order, ascending by width then height; the first failure stops the
    // loop, and files already written stay on disk.
    for (const auto& [key, image] : images) {
        std::vector<uint8_t> png;
        const std::string path =
            folder + "/" + std::to_string(key.first) + "x" + std::to_string(key.second) + ".png";
        if (!icons::EncodePng(image, png, reason) || !WriteWhole(path, png)) {
            std::fprintf(stderr, "qvdata: %s cannot be written\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}

int Icon(const std::string& dll, const std::string& nameText, const std::string& folder)
{
    HMODULE module = Load(dll);
    if (!module) return 1;
    // Running the work in IconImages lets this one FreeLibrary cover each of its return paths.
    const int result = IconImages(module, dll, nameText, folder);
    FreeLibrary(module);
    return result;
}

} // namespace

int RunRes(const Args& args)
{
    // Each subcommand needs an exact argument count, and any other shape prints RES_USAGE with
    // exit code 2.
    if (args.size() == 2 && args[0] == "list") return List(args[1]);
    if (args.size() == 4 && args[0] == "cat") return Cat(args[1], args[2], args[3]);
    if (args.size() == 4 && args[0] == "icon") return Icon(args[1], args[2], args[3]);
    if (args.size() == 3 && args[0] == "pack") return Pack(args[1], args[2]);
    return Usage(RES_USAGE);
}
