// Modules and resources over resource-only PE files. The fixture library is built by `qvdata res pack`
// from fixtures/resources/manifest.txt.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "testing_kernel.h"
#include "win32_kernel.h"

namespace {

const std::string FIXTURES = std::string(QV_TEST_DATA_DIR) + "/resources/";

std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> Library()
{
    return FileBytes(FIXTURES + "resources.dll");
}

// The bytes of a resource, or "error N" when it cannot be found.
std::string Resource(HMODULE module, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return "error " + std::to_string(GetLastError());
    HGLOBAL loaded = LoadResource(module, found);
    EXPECT_NE(loaded, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(loaded));
    return std::string(bytes, SizeofResource(module, found));
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t{b[at + 3]} << 24;
}

// Reads every resource of a module through the enumeration and the lookups; returns how many there are.
int TouchEverything(HMODULE module)
{
    int count = 0;
    auto onType = [](HMODULE m, LPSTR type, LONG_PTR p) -> BOOL {
        auto onName = [](HMODULE m2, LPCSTR t, LPSTR name, LONG_PTR p2) -> BOOL {
            HRSRC r = FindResourceA(m2, name, t);
            if (!r) return FALSE;
            const auto* bytes = static_cast<const volatile uint8_t*>(LockResource(LoadResource(m2, r)));
            uint8_t sum = 0;
            for (DWORD i = 0, n = SizeofResource(m2, r); i < n; ++i)
                sum = static_cast<uint8_t>(sum + bytes[i]);
            ++*reinterpret_cast<int*>(p2);
            return TRUE;
        };
        return EnumResourceNamesA(m, type, onName, p);
    };
    EnumResourceTypesA(module, onType, reinterpret_cast<LONG_PTR>(&count));
    return count;
}

TEST(Resources, FoundByIdByNameAndByHashId)
{
    TempDir dir;
    dir.Write("Lang/Quelvar.dll", Library());
    HMODULE module = LoadLibraryA("lang\\QUELVAR.DLL");
    ASSERT_NE(module, nullptr) << GetLastError();

    const std::string texts = "text zero\r\nFran\xe7"
                              "ais\r\n";
    const std::vector<uint8_t> bmp = FileBytes(FIXTURES + "small.bmp");
    const std::string bitmap(bmp.begin() + 14, bmp.end());
    const std::vector<uint8_t> raw = FileBytes(FIXTURES + "raw.bin");
    struct Case {
        LPCSTR name;
        LPCSTR type;
        std::string expected;
    } cases[] = {
        {MAKEINTRESOURCEA(141), "TXT_FILE", texts},
        {"#141", "txt_file", texts},
        {MAKEINTRESOURCEA(144), "Txt_File", "Titel\n"}, // the first language: 1031 before 1033
        {MAKEINTRESOURCEA(200), RT_BITMAP, bitmap},
        {"skin_main", RT_BITMAP, bitmap},
        {"SKIN_MAIN", "#2", bitmap},
        {MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(42), std::string(raw.begin(), raw.end())},
        {MAKEINTRESOURCEA(9), RT_RCDATA, ""},
        {MAKEINTRESOURCEA(141), "NO_SUCH_TYPE", "error 1813"},
        {MAKEINTRESOURCEA(142), "TXT_FILE", "error 1814"},
        {"TXT_FILE", "TXT_FILE", "error 1814"},
        {"141", "TXT_FILE", "error 1814"}, // a name, not an id
        {"#1x", "TXT_FILE", "error 87"},
        {"#70000", "TXT_FILE", "error 87"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.expected);
        EXPECT_EQ(Resource(module, k.name, k.type), k.expected);
    }

    // The icon group lists one 16 x 16 icon under id 1, and RT_ICON 1 is the image from the .ico file.
    const std::string group = Resource(module, MAKEINTRESOURCEA(101), RT_GROUP_ICON);
    ASSERT_EQ(group.size(), 20u);
    EXPECT_EQ(group.substr(0, 8), std::string("\0\0\1\0\1\0\x10\x10", 8));
    EXPECT_EQ(group.substr(18, 2), std::string("\1\0", 2));
    const std::vector<uint8_t> ico = FileBytes(FIXTURES + "icon.ico");
    EXPECT_EQ(Resource(module, MAKEINTRESOURCEA(1), RT_ICON), std::string(ico.begin() + 22, ico.end()));

    HRSRC english = FindResourceExA(module, "TXT_FILE", MAKEINTRESOURCEA(144), 1033);
    ASSERT_NE(english, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(module, english))), 6),
              "Title\n");
    EXPECT_EQ(FindResourceExA(module, "TXT_FILE", MAKEINTRESOURCEA(144), 1036), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND);
    EXPECT_EQ(TouchEverything(module), 8);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(Resources, ModulesAreCountedAndFoundByName)
{
    TempDir dir;
    dir.Write("Quelvar.dll", Library());
    HMODULE first = LoadLibraryA("quelvar"); // ".dll" is appended
    HMODULE second = LoadLibraryA("./QUELVAR.DLL");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetModuleHandleA("quelvar.dll"), first);
    EXPECT_EQ(GetModuleHandleA("QUELVAR"), first);
    HRSRC texts = FindResourceA(first, MAKEINTRESOURCEA(141), "TXT_FILE");
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(first, texts)));
    // A loaded library is in use: it cannot be overwritten or deleted.
    EXPECT_EQ(CreateFileA("Quelvar.dll", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileA("Quelvar.dll"));

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(std::string(bytes, 9), "text zero");  // still mapped: one reference is left
    EXPECT_EQ(LoadResource(nullptr, texts), bytes); // a null module means whichever module holds the resource
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_FALSE(FreeLibrary(second));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetModuleHandleA("quelvar.dll"), nullptr);
    EXPECT_EQ(SizeofResource(first, texts), 0u);
    EXPECT_TRUE(DeleteFileA("Quelvar.dll"));

    // The program itself is a module without resources.
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(FindResourceA(program, MAKEINTRESOURCEA(101), RT_GROUP_ICON), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(FindResourceA(nullptr, MAKEINTRESOURCEA(101), RT_GROUP_ICON), nullptr);
    EXPECT_TRUE(FreeLibrary(program));
    EXPECT_EQ(GetModuleHandleA(nullptr), program);
}

TEST(Resources, FilesThatAreNotLibrariesFailCleanly)
{
    TempDir dir;
    dir.Write("empty.dll", "");
    dir.Write("text.dll", "MZ but nothing else of a PE file, not even the header it promises");
    struct Case {
        const char* file;
        DWORD error;
    } cases[] = {{"missing.dll", ERROR_MOD_NOT_FOUND},
                 {"empty.dll", ERROR_BAD_EXE_FORMAT},
                 {"text.dll", ERROR_BAD_EXE_FORMAT}};
    for (const Case& k : cases) {
        EXPECT_EQ(LoadLibraryA(k.file), nullptr) << k.file;
        EXPECT_EQ(GetLastError(), k.error) << k.file;
    }
}

// Offsets in the fixture: headers as the PE format places them, the tree as the writer lays it out.
struct Layout {
    size_t pe, optional, section, rsrc;
    explicit Layout(const std::vector<uint8_t>& b)
    {
        pe = U32(b, 0x3C);
        optional = pe + 24;
        section = optional + (b[pe + 20] | b[pe + 21] << 8);
        rsrc = U32(b, section + 20);
    }
};

TEST(Resources, TruncatedOrCorruptedImagesAreRefused)
{
    const std::vector<uint8_t> good = Library();
    const Layout at(good);
    // Where the last resource's bytes end in the file: an image cut anywhere before that point must be
    // refused, one cut after it (in the section's padding) still holds everything and loads.
    size_t end = 0;
    {
        HMODULE m = platform::testing::LoadLibraryFromMemory(good.data(), good.size());
        ASSERT_NE(m, nullptr);
        HRSRC last = FindResourceA(m, MAKEINTRESOURCEA(7), MAKEINTRESOURCEA(42));
        ASSERT_NE(last, nullptr);
        uint32_t dataRva;
        std::memcpy(&dataRva, last, 4); // an HRSRC is the resource's data entry, which starts with its RVA
        end = dataRva - U32(good, at.section + 12) + at.rsrc + SizeofResource(m, last);
        FreeLibrary(m);
    }
    ASSERT_LT(end, good.size());
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        HMODULE m = platform::testing::LoadLibraryFromMemory(good.data(), n);
        EXPECT_EQ(m != nullptr, n >= end);
        if (m) {
            EXPECT_EQ(TouchEverything(m), 8);
            FreeLibrary(m);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
        }
    }

    struct Patch {
        const char* what;
        size_t offset;
        uint32_t value;
        int bytes;
    } patches[] = {
        {"MZ", 0, 'Z', 1},
        {"PE header offset past the end", 0x3C, 0x7FFFFFF0, 4},
        {"PE signature", at.pe, 'N', 1},
        {"optional header magic", at.optional, 0x10C, 2},
        {"too few data directories", at.optional + 92, 2, 4},
        {"optional header larger than the file", at.pe + 20, 0xFFFF, 2},
        {"section count past the end", at.pe + 6, 0xFFFF, 2},
        {"section raw data past the end", at.section + 20, 0x7FFFFF00, 4},
        {"resource directory outside every section", at.optional + 112, 0x9000, 4},
        {"root entry count past the section", at.rsrc + 14, 0xFFFF, 2},
        {"type subdirectory past the section", at.rsrc + 20, 0x80FFFFF0, 4},
        {"type entry pointing back to the root", at.rsrc + 20, 0x80000000, 4},
        {"type entry pointing at a data entry", at.rsrc + 20, 0x00000000, 4},
        {"type name past the section", at.rsrc + 16, 0x8000FFF0, 4},
        {"named and id entries out of order", at.rsrc + 12, 0, 2},
    };
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        std::vector<uint8_t> bad = good;
        for (int i = 0; i < p.bytes; ++i)
            bad[p.offset + i] = static_cast<uint8_t>(p.value >> (8 * i));
        EXPECT_EQ(platform::testing::LoadLibraryFromMemory(bad.data(), bad.size()), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    }

    // Random damage anywhere: each image either fails to load or serves resources within its bytes
    // (the address sanitizer build checks the second part).
    std::mt19937 random(141);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bad = good;
        for (int k = 0; k < 3; ++k)
            bad[random() % 0x400] = static_cast<uint8_t>(random());
        HMODULE m = platform::testing::LoadLibraryFromMemory(bad.data(), bad.size());
        if (!m) continue;
        ++loaded;
        TouchEverything(m);
        FreeLibrary(m);
    }
    EXPECT_GT(loaded, 0);
}

} // namespace

TEST(Resources, ABareNameIsLookedForBesideTheProgramFirst)
{
    TempDir dir;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    ASSERT_GT(length, 0u);
    const std::string folder =
        std::string(program, length).substr(0, std::string(program, length).rfind('/') + 1);
    // The same name in the program's folder (an empty file: not a library) and in the current directory.
    const std::string beside = folder + "qv-search-order.dll";
    {
        std::ofstream(beside, std::ios::binary) << "";
    }
    dir.Write("qv-search-order.dll", Library());
    EXPECT_EQ(LoadLibraryA("qv-search-order.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_BAD_EXE_FORMAT);
    HMODULE here = LoadLibraryA("./qv-search-order.dll"); // a path is taken as it stands
    EXPECT_NE(here, nullptr);
    FreeLibrary(here);
    std::remove(beside.c_str());
    // Nothing beside the program: the current directory serves.
    HMODULE found = LoadLibraryA("qv-search-order.dll");
    EXPECT_NE(found, nullptr);
    FreeLibrary(found);
}
