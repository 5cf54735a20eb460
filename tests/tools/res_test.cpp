// qvdata res: packing a manifest into a resource library, listing and extracting it, and checking the
// result with the platform's own loader and, where installed, with icoutils' wrestool.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "QvdataTool.h"
#include "support/RunTool.h"
#include "support/TempDir.h"
#include "win32_kernel.h"

namespace {

// A BMP file of w x h 24-bit pixels (the pixels themselves do not matter here).
std::string Bmp(int w, int h)
{
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4,
                   pixels = stride * static_cast<uint32_t>(h);
    std::string s = "BM";
    Put(s, 54 + pixels, 4);
    Put(s, 0, 4);
    Put(s, 54, 4);
    for (uint32_t v : {40u, static_cast<uint32_t>(w), static_cast<uint32_t>(h)})
        Put(s, v, 4);
    Put(s, 1, 2);
    Put(s, 24, 2);
    for (uint32_t v : {0u, pixels, 2835u, 2835u, 0u, 0u})
        Put(s, v, 4);
    for (uint32_t i = 0; i < pixels; ++i)
        s += static_cast<char>(i * 13);
    return s;
}

// An ICO file with one image per size; the image bytes are a recognisable filler.
std::string Ico(const std::vector<int>& sizes)
{
    std::string s;
    Put(s, 0, 2);
    Put(s, 1, 2);
    Put(s, static_cast<uint32_t>(sizes.size()), 2);
    uint32_t offset = 6 + 16 * static_cast<uint32_t>(sizes.size());
    std::string images;
    for (int size : sizes) {
        const std::string image(static_cast<size_t>(40 + size), static_cast<char>('a' + size % 26));
        s += static_cast<char>(size);
        s += static_cast<char>(size);
        s += std::string("\0\0", 2);
        Put(s, 1, 2);
        Put(s, 32, 2);
        Put(s, static_cast<uint32_t>(image.size()), 4);
        Put(s, offset, 4);
        offset += static_cast<uint32_t>(image.size());
        images += image;
    }
    return s + images;
}

// The sources of a library in "src/", with a manifest that uses every form the format allows.
void MakeSources(const TempDir& dir)
{
    dir.Write("src/texts.txt", "line one\r\nline two\r\n");
    dir.Write("src/titles en.txt", "Town\nDesert\n");
    dir.Write("src/pics/skin.bmp", Bmp(3, 2));
    dir.Write("src/pics/app.ico", Ico({16, 32}));
    dir.Write("src/pics/small.ico", Ico({8}));
    dir.Write("src/blob.bin", std::string("\0\1\2\3", 4));
    dir.Write("src/manifest.txt", "# the test library\n"
                                  "\"TXT_FILE\" 141 texts.txt\n"
                                  "  TXT_FILE 144 \"titles en.txt\" 0x409\r\n"
                                  "\n"
                                  "BITMAP 200 pics/skin.bmp\n"
                                  "BITMAP Skin_Main pics\\SKIN.BMP\n"
                                  "ICON 101 pics/app.ico\n"
                                  "ICON 102 pics/small.ico 1031\n"
                                  "RCDATA 5 blob.bin\n"
                                  "\"BITMAP\" 42 blob.bin\n"
                                  "\"My Data\" \"Level One\" blob.bin\n"
                                  "300 1 blob.bin\n");
}

TEST(QvdataRes, PackListAndCatAgreeWithTheSources)
{
    TempDir dir;
    MakeSources(dir);
    ASSERT_EQ(RunTool(Qvdata("res pack out.dll src/manifest.txt")).exitCode, 0);
    ToolResult list = RunTool(Qvdata("res list out.dll"));
    EXPECT_EQ(list.exitCode, 0);
    // Named types first, then ids; within a type names first, then ids; languages ascending.
    EXPECT_EQ(list.out, "BITMAP\t42\t0\t4\n"
                        "MY DATA\tLEVEL ONE\t0\t4\n"
                        "TXT_FILE\t141\t0\t20\n"
                        "TXT_FILE\t144\t1033\t12\n"
                        "2\tSKIN_MAIN\t0\t64\n"
                        "2\t200\t0\t64\n"
                        "3\t1\t0\t56\n"
                        "3\t2\t0\t72\n"
                        "3\t3\t1031\t48\n"
                        "10\t5\t0\t4\n"
                        "14\t101\t0\t34\n"
                        "14\t102\t1031\t20\n"
                        "300\t1\t0\t4\n");

    const std::string bmp = ReadFile("src/pics/skin.bmp");
    const std::string ico = ReadFile("src/pics/app.ico");
    struct Case {
        const char* args;
        std::string bytes;
    } cases[] = {
        {"TXT_FILE 141", "line one\r\nline two\r\n"},
        {"txt_file 144", "Town\nDesert\n"},
        {"BITMAP 200", bmp.substr(14)},
        {"2 skin_main", bmp.substr(14)},
        {"ICON 2", ico.substr(6 + 32 + 56, 72)},
        {"RCDATA 5", std::string("\0\1\2\3", 4)},
        {"300 1", std::string("\0\1\2\3", 4)},
        {"\"my data\" \"Level one\"", std::string("\0\1\2\3", 4)},
    };
    for (const Case& k : cases) {
        ToolResult cat = RunTool(Qvdata(std::string("res cat out.dll ") + k.args));
        EXPECT_EQ(cat.exitCode, 0) << k.args;
        EXPECT_EQ(cat.out, k.bytes) << k.args;
    }
    // The icon group: the .ico directory entries with the image offsets replaced by the RT_ICON ids 1 and 2.
    ToolResult group = RunTool(Qvdata("res cat out.dll GROUP_ICON 101"));
    std::string expected = ico.substr(0, 6);
    for (int k = 0; k < 2; ++k) {
        expected += ico.substr(6 + 16 * k, 12);
        Put(expected, static_cast<uint32_t>(k + 1), 2);
    }
    EXPECT_EQ(group.out, expected);
    EXPECT_EQ(RunTool(Qvdata("res cat out.dll TXT_FILE 142")).exitCode, 1);
    EXPECT_EQ(RunTool(Qvdata("res cat out.dll NO_TYPE 141")).exitCode, 1);
    EXPECT_EQ(RunTool(Qvdata("res cat missing.dll TXT_FILE 141 2>/dev/null")).exitCode, 1);
    EXPECT_EQ(RunTool(Qvdata("res list src/texts.txt 2>/dev/null")).exitCode, 1);
    EXPECT_EQ(RunTool(Qvdata("res frobnicate 2>/dev/null")).exitCode, 2);

    // The program's loader reads the same library, and the writer's bytes do not depend on the run.
    HMODULE module = LoadLibraryA("OUT.DLL");
    ASSERT_NE(module, nullptr);
    HRSRC texts = FindResourceA(module, MAKEINTRESOURCEA(141), "TXT_FILE");
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(LockResource(LoadResource(module, texts))),
                          SizeofResource(module, texts)),
              "line one\r\nline two\r\n");
    FreeLibrary(module);
    ASSERT_EQ(RunTool(Qvdata("res pack again.dll src/manifest.txt")).exitCode, 0);
    EXPECT_EQ(ReadFile("again.dll"), ReadFile("out.dll"));
}

TEST(QvdataRes, WrestoolReadsThePackedLibrary)
{
    if (RunTool("command -v wrestool").exitCode != 0)
        GTEST_SKIP() << "wrestool (Debian package icoutils) is not installed";
    TempDir dir;
    MakeSources(dir);
    ASSERT_EQ(RunTool(Qvdata("res pack out.dll src/manifest.txt")).exitCode, 0);
    ToolResult list = RunTool("wrestool -l out.dll");
    ASSERT_EQ(list.exitCode, 0);
    // wrestool prints "--type=T --name=N --language=L [... size=S]" with names quoted. When both type and
    // name are names it shows the type's name twice (one buffer for both), so that resource is checked by
    // extracting it by name instead.
    std::set<std::string> seen;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("--type='MY DATA'", 0) == 0) continue;
        const size_t size = line.find("size=");
        ASSERT_NE(size, std::string::npos) << line;
        seen.insert(line.substr(0, line.find(" [")) + " " + line.substr(size, line.find(']') - size));
    }
    const std::set<std::string> expected = {
        "--type='BITMAP' --name=42 --language=0 size=4",
        "--type='TXT_FILE' --name=141 --language=0 size=20",
        "--type='TXT_FILE' --name=144 --language=1033 size=12",
        "--type=2 --name='SKIN_MAIN' --language=0 size=64",
        "--type=2 --name=200 --language=0 size=64",
        "--type=3 --name=1 --language=0 size=56",
        "--type=3 --name=2 --language=0 size=72",
        "--type=3 --name=3 --language=1031 size=48",
        "--type=10 --name=5 --language=0 size=4",
        "--type=14 --name=101 --language=0 size=34",
        "--type=14 --name=102 --language=1031 size=20",
        "--type=300 --name=1 --language=0 size=4",
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(RunTool("wrestool -x -R \"--type=MY DATA\" \"--name=LEVEL ONE\" out.dll").out,
              std::string("\0\1\2\3", 4));
    // Extracted the usual way, the bitmap is the original file and the icon group rebuilds the original .ico
    // (wrestool pads its rebuilt icon files at the end).
    EXPECT_EQ(RunTool("wrestool -x --type=2 --name=200 out.dll").out, ReadFile("src/pics/skin.bmp"));
    const std::string ico = ReadFile("src/pics/app.ico");
    EXPECT_EQ(RunTool("wrestool -x --type=14 --name=101 out.dll").out.substr(0, ico.size()), ico);
}

TEST(QvdataRes, BadManifestsNameTheirLine)
{
    struct Case {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"TXT_FILE 141\n", "manifest.txt:1: expected TYPE NAME FILE [LANGUAGE]"},
        {"# ok\nTXT_FILE 141 missing.txt\n", "manifest.txt:2: "},
        {"BITMAP 200 text.txt\n", "manifest.txt:1: not a BMP file"},
        {"ICON 101 text.txt\n", "manifest.txt:1: not an ICO file"},
        {"A 1 text.txt\na 1 text.txt\n", "manifest.txt:2: resource A 1 given twice"},
        {"A 1 text.txt 70000\n", "manifest.txt:1: bad language 70000"},
        {"\"A 1 text.txt\n", "manifest.txt:1: missing closing quote"},
        {"0 1 text.txt\n", "manifest.txt:1: bad number 0"},
        {"A 65536 text.txt\n", "manifest.txt:1: bad number 65536"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.manifest);
        TempDir dir;
        dir.Write("text.txt", "not a picture");
        dir.Write("manifest.txt", k.manifest);
        ToolResult r = RunTool(Qvdata("res pack out.dll manifest.txt 2>&1"));
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.out.find(k.message), std::string::npos) << r.out;
        EXPECT_FALSE(std::filesystem::exists("out.dll"));
    }
}

TEST(QvdataRes, KernelFixtureIsWhatTheWriterMakes)
{
    // The resource tests of the platform use a committed library; it must stay what its manifest builds.
    const std::string fixtures = (std::filesystem::path(QV_TEST_DATA_DIR).parent_path().parent_path() /
                                  "platform/kernel/fixtures/resources/")
                                     .string();
    TempDir dir;
    ASSERT_EQ(RunTool(Qvdata("res pack out.dll " + Quote(fixtures + "manifest.txt"))).exitCode, 0);
    EXPECT_EQ(ReadFile("out.dll"), ReadFile(fixtures + "resources.dll"));
}

} // namespace
