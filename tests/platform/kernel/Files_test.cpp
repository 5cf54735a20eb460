// Files, folder listings and read-only mappings through the Win32 calls, against real files in a temp folder.
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "win32_kernel.h"

namespace {

// Defaults to an existing file opened for reading that other opens may also read, which is what
// most checks here need.
HANDLE Open(const char* path, DWORD access = GENERIC_READ, DWORD disposition = OPEN_EXISTING,
            DWORD share = FILE_SHARE_READ)
{
    return CreateFileA(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads from the handle's current position up to the size GetFileSize reports, then trims to what
// ReadFile actually returned; afterwards the position is at the end of the file.
std::string ReadAll(HANDLE file)
{
    std::string out(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &read, nullptr));
    out.resize(read);
    return out;
}

// Keeps names in the order the search returns them; do-while because FindFirstFileA already filled
// in the first entry. error gets the code from the failed first call or from the FindNextFileA
// that ended the loop.
std::vector<std::string> Find(const char* pattern, DWORD* error = nullptr)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(pattern, &data);
    if (find == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return names;
    }
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileA(find, &data));
    if (error) *error = GetLastError();
    EXPECT_TRUE(FindClose(find));
    return names;
}

TEST(Files, CreateWriteReadAndTheErrorsWindowsReports)
{
    TempDir dir;
    // Relative paths land in the temp folder, as the file_size check through dir.Path() at the end
    // shows.
    HANDLE f = Open("new.bin", GENERIC_WRITE, CREATE_NEW, 0);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // A successful CREATE_NEW must also set the last error to ERROR_SUCCESS, not leave an earlier
    // code.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(f, "hello world", 11, &written, nullptr));
    EXPECT_EQ(written, 11u);
    // Preset to 99 so the failed read is seen to reset it to 0.
    DWORD read = 99;
    char c;
    EXPECT_FALSE(ReadFile(f, &c, 1, &read, nullptr)); // no read access
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read, 0u);
    ASSERT_TRUE(CloseHandle(f));
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    f = Open("new.bin");
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(f, &high), 11u);
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(ReadAll(f), "hello world");
    // At the end of the file a read succeeds with no bytes.
    EXPECT_TRUE(ReadFile(f, &c, 1, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // This handle was opened for reading only, so writing is refused.
    EXPECT_FALSE(WriteFile(f, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(f);

    struct Case {
        const char* path;
        DWORD disposition;
        bool opens;
        DWORD error;
    } cases[] = {
        {"new.bin", CREATE_NEW, false, ERROR_FILE_EXISTS},
        {"new.bin", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS},
        {"new.bin", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS}, // and truncates
        {"other.bin", OPEN_ALWAYS, true, ERROR_SUCCESS},
        {"missing.bin", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"missing.bin", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND},
        {"nofolder\\missing.bin", OPEN_EXISTING, false, ERROR_PATH_NOT_FOUND},
        {"nofolder\\new.bin", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND},
        {".", OPEN_EXISTING, false, ERROR_ACCESS_DENIED}, // a folder is not a file
    };
    // Rows run in order against the same folder: OPEN_ALWAYS finds the file made above, and
    // CREATE_ALWAYS empties it, which the size check after the loop depends on.
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.path) + " disposition " + std::to_string(k.disposition));
        HANDLE h = Open(k.path, GENERIC_READ | GENERIC_WRITE, k.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, k.opens);
        EXPECT_EQ(GetLastError(), k.error);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    // Zero because the CREATE_ALWAYS row truncated the 11 bytes written earlier.
    EXPECT_EQ(std::filesystem::file_size(dir.Path() / "new.bin"), 0u);
    // Deleting under another case works, and the file is then gone for the original spelling too.
    EXPECT_TRUE(DeleteFileA("NEW.BIN"));
    EXPECT_FALSE(DeleteFileA("new.bin"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Files, PathsWithBackslashesAndAnyCaseFindTheFile)
{
    TempDir dir;
    dir.Write("Data/Level/West.lvl", "west");
    // Each spelling differs from the stored path by separator, case, a doubled slash, a leading
    // ".\" or a ".." step.
    const char* spellings[] = {"Data\\Level\\West.lvl", "data\\LEVEL\\west.LVL", "DATA/level//WEST.lvl",
                               ".\\data\\level\\west.lvl", "Data/Level/../Level/west.lvl"};
    for (const char* path : spellings) {
        SCOPED_TRACE(path);
        HANDLE f = Open(path);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        EXPECT_EQ(ReadAll(f), "west");
        CloseHandle(f);
    }
    const std::string absolute = (dir.Path() / "DATA" / "level" / "west.lvl").string();
    HANDLE f = Open(absolute.c_str());
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);

    // A new file goes into the folder that exists, under the name its creator gave.
    f = Open("DATA\\level\\New Score.TXT", GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    // The file sits in the existing "Data/Level" folder with the case given at creation, not in a
    // new "DATA\level".
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Data/Level/New Score.TXT"));
    // Opening it again in another case finds it rather than making a second file.
    f = Open("data\\level\\new score.txt", GENERIC_WRITE, CREATE_ALWAYS);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    CloseHandle(f);
    // Two entries, West.lvl and New Score.TXT, so the second CREATE_ALWAYS made no duplicate.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path() / "Data/Level"),
                            std::filesystem::directory_iterator{}),
              2);
}

TEST(Files, ShareModesAreEnforcedBetweenOpens)
{
    TempDir dir;
    dir.Write("a.dat", "abc");
    // Shares only reading, so later opens that write are refused.
    HANDLE reader = Open("a.dat", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // A second reader under another case succeeds, since both ask for read and share read.
    HANDLE second = Open("A.DAT", GENERIC_READ, OPEN_EXISTING, FILE_SHARE_READ);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);
    CloseHandle(second);
    // The reader does not share writing, and a writer that does not share reading is refused too.
    EXPECT_EQ(Open("a.dat", GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_WRITE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Share mode 0 is refused because the reader already holds read access that the new open would
    // not share.
    EXPECT_EQ(Open("a.dat", GENERIC_READ, OPEN_EXISTING, 0), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // A refused CREATE_ALWAYS must not have truncated the file.
    EXPECT_EQ(Open("a.dat", GENERIC_WRITE, CREATE_ALWAYS, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    // The reader still sees all three bytes, so the refused CREATE_ALWAYS left the file intact.
    EXPECT_EQ(ReadAll(reader), "abc");
    // The reader did not share deletion, so the file cannot be deleted while it is open.
    EXPECT_FALSE(DeleteFileA("a.dat"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(reader);
    // Once the reader is closed, even an exclusive writer can open the file.
    HANDLE writer = Open("a.dat", GENERIC_WRITE, OPEN_EXISTING, 0);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
    EXPECT_TRUE(DeleteFileA("a.dat"));
}

TEST(Files, FindListsMatchingNamesWithoutFolderInWindowsOrder)
{
    TempDir dir;
    for (const char* name : {"b.png", "a.PNG", "C.Png", "a_b.png", "ab.png", "d.bmp", "e.png.bak", "README"})
        dir.Write(std::string("UserBillboards/") + name, "x");
    std::filesystem::create_directories(dir.Path() / "UserBillboards/NoExchange");

    struct Case {
        const char* pattern;
        std::vector<std::string> names;
    } cases[] = {
        // Upper-cased order: "AB.PNG" < "A_B.PNG" because "B" (0x42) sorts before "_" (0x5F).
        {"UserBillboards\\*.png", {"a.PNG", "ab.png", "a_b.png", "b.png", "C.Png"}},
        {"userbillboards/*.PNG", {"a.PNG", "ab.png", "a_b.png", "b.png", "C.Png"}},
        {"USERBILLBOARDS\\?.png", {"a.PNG", "b.png", "C.Png"}},
        {"UserBillboards\\a?.png", {"a.PNG", "ab.png"}}, // "?" may match nothing before a dot
        {"UserBillboards\\*.bmp", {"d.bmp"}},
        {"UserBillboards\\readme", {"README"}},
        {"UserBillboards\\*.", {".", "..", "NoExchange", "README"}}, // names without an extension
        {"UserBillboards\\*.*",
         {".", "..", "a.PNG", "ab.png", "a_b.png", "b.png", "C.Png", "d.bmp", "e.png.bak", "NoExchange",
          "README"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pattern);
        DWORD error = 0;
        // In the "*.*" row "." and ".." come first because 0x2E sorts before letters, and
        // "E.PNG.BAK" precedes "NOEXCHANGE".
        EXPECT_EQ(Find(k.pattern, &error), k.names);
        // After a full listing the error must be ERROR_NO_MORE_FILES, the code that ended the
        // FindNextFileA loop.
        EXPECT_EQ(error, ERROR_NO_MORE_FILES);
    }

    WIN32_FIND_DATAA data;
    // A pattern with no wildcard finds a folder by name in any case and reports the name as
    // stored.
    HANDLE find = FindFirstFileA("UserBillboards\\NOEXCHANGE", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_STREQ(data.cFileName, "NoExchange");
    EXPECT_TRUE(CloseHandle(find)); // CloseHandle works on search handles too
    find = FindFirstFileA("UserBillboards\\b.png", &data);
    EXPECT_EQ(data.nFileSizeLow, 1u);
    EXPECT_FALSE(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);

    DWORD error = 0;
    // No match in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder gives
    // ERROR_PATH_NOT_FOUND instead.
    EXPECT_TRUE(Find("UserBillboards\\*.tga", &error).empty());
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(Find("NoSuchFolder\\*.png", &error).empty());
    EXPECT_EQ(error, ERROR_PATH_NOT_FOUND);
}

TEST(FileMapping, ViewStaysValidUntilUnmappedAndKeepsTheFileInUse)
{
    TempDir dir;
    std::vector<uint8_t> bytes(200000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    dir.Write("Quelvar.cfs", bytes);

    HANDLE file = Open("quelvar.CFS");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // Sizes of 0 and 0 map the whole 200000-byte file.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // 131072 is a multiple of the 65536-byte allocation granularity, so this offset is accepted;
    // offset 1000 is not and fails with ERROR_MAPPED_ALIGNMENT.
    auto* tail = static_cast<const uint8_t*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 131072, 0));
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 1000, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MAPPED_ALIGNMENT);

    // The views outlive both handles.
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(std::memcmp(view, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(std::memcmp(tail, bytes.data() + 131072, bytes.size() - 131072), 0);
    // While mapped, the file cannot be opened for writing (the mapping was made under FILE_SHARE_READ).
    EXPECT_EQ(Open("Quelvar.cfs", GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

    EXPECT_TRUE(UnmapViewOfFile(view));
    // The view is already unmapped, so a second unmap fails with ERROR_INVALID_ADDRESS.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_TRUE(UnmapViewOfFile(tail));
    HANDLE writer = Open("Quelvar.cfs", GENERIC_WRITE, OPEN_EXISTING, FILE_SHARE_READ);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    CloseHandle(writer);
}

TEST(FileMapping, RefusesWhatWindowsRefuses)
{
    TempDir dir;
    dir.Write("empty.cfs", "");
    dir.Write("one.cfs", "1");
    HANDLE empty = Open("empty.cfs");
    // A zero-byte file cannot be mapped with a size of 0, giving ERROR_FILE_INVALID.
    EXPECT_EQ(CreateFileMappingA(empty, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_INVALID);
    CloseHandle(empty);

    HANDLE writeOnly = Open("one.cfs", GENERIC_WRITE);
    // A read-only mapping needs a handle with read access, so a write-only handle is refused.
    EXPECT_EQ(CreateFileMappingA(writeOnly, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(writeOnly);

    HANDLE one = Open("one.cfs");
    EXPECT_EQ(CreateFileMappingA(one, nullptr, PAGE_READONLY, 0, 2, nullptr),
              nullptr); // larger than the file
    HANDLE mapping = CreateFileMappingA(one, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // A view of 2 bytes exceeds the one-byte mapping and is refused.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 2), nullptr);
    EXPECT_FALSE(UnmapViewOfFile(nullptr));
    CloseHandle(mapping);
    CloseHandle(one);
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(CreateFileMappingA(one, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr); // closed handle
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace

TEST(Files, MoveFileExReplacesOnlyWhenAskedAndFlushNeedsWriteAccess)
{
    TempDir dir;
    dir.Write("Folder/new.txt", "new");
    dir.Write("Folder/old.txt", "old");
    // Without MOVEFILE_REPLACE_EXISTING an existing target is refused; both names are matched
    // regardless of case.
    EXPECT_FALSE(MoveFileExA("FOLDER\\NEW.TXT", "folder\\old.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(MoveFileExA("FOLDER\\NEW.TXT", "folder\\old.txt",
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    std::ifstream in(dir.Path() / "Folder" / "old.txt");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(MoveFileExA("folder\\missing.txt", "folder\\x.txt", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    HANDLE reader =
        CreateFileA("folder\\old.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Flushing needs write access, so a read-only handle fails.
    EXPECT_FALSE(FlushFileBuffers(reader));
    CloseHandle(reader);
    HANDLE writer = CreateFileA("folder\\old.txt", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_TRUE(FlushFileBuffers(writer));
    CloseHandle(writer);
}
