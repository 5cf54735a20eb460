/*
 * Tests of the qvdata "cfs" commands, run as a child process through RunTool in a fresh TempDir,
 * whose relative paths the tests use. MakeTree writes a fixed source folder. It is packed into an
 * archive and then read back with cat, list, ls and unpack. Packing the same tree twice must give
 * equal bytes. Unknown names, bad archives and bad subcommands are checked through the exit code:
 * 1 for a missing name or a refused entry, 2 for usage, 3 for a fatal load error. An archive entry
 * named to climb out of the target folder must not be written.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

#include "QvdataTool.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace {

// A folder of files: packable text, incompressible noise, an empty file, nested folders, mixed case.
void MakeTree(const TempDir& dir)
{
    // A fixed seed makes the noise, and so the archive bytes, the same on every run.
    std::mt19937 rng(5);
    std::string noise(3000, '\0');
    for (char& c : noise) c = static_cast<char>(rng());
    // 5000 repeated bytes compress well, which is what makes the listing show bzip2.
    dir.Write("in/Data/Level/Town.lvl", std::string(5000, 'a') + "[LevelSettings]\r\n");
    dir.Write("in/Data/BillboardGfx/noise.png", noise);
    dir.Write("in/Data/BillboardGfx/NoExchange/x.png", "tiny");
    dir.Write("in/Data/empty.txt", "");
}

} // namespace

TEST(QvdataCfs, PackThenCatGivesEveryFileBack)
{
    TempDir dir;
    MakeTree(dir);
    ASSERT_EQ(RunTool(Qvdata("cfs pack a.cfs in")).exitCode, 0);
    for (auto& f : std::filesystem::recursive_directory_iterator("in")) {
        if (!f.is_regular_file()) continue;
        // generic_string gives forward slashes, so the names passed to cat look the same on every
        // platform.
        std::string name = std::filesystem::relative(f.path(), "in").generic_string();
        ToolResult r = RunTool(Qvdata("cfs cat a.cfs " + Quote(name)));
        EXPECT_EQ(r.exitCode, 0) << name;
        EXPECT_EQ(r.out, ReadFile(f.path())) << name;
    }
    ToolResult list = RunTool(Qvdata("cfs list a.cfs"));
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.out.find("bzip2"), std::string::npos);                          // the text packs
    // Names are stored lower-cased. Noise that does not compress is kept as stored, with both
    // sizes 3000.
    EXPECT_NE(list.out.find("stored       3000       3000  data/billboardgfx/noise.png"), std::string::npos) << list.out;
    // The C++ literal holds two backslashes, and the shell turns them into one, so the tool is
    // given a backslash-separated folder name in mixed case.
    EXPECT_EQ(RunTool(Qvdata("cfs ls a.cfs Data\\\\BillboardGfx .png")).out, "noise.png\n");
    EXPECT_EQ(RunTool(Qvdata("cfs ls a.cfs Data/BillboardGfx .png --subfolders")).out, "x.png\nnoise.png\n"); // byte order of the full names: "noexchange/" sorts before "noise"
}

TEST(QvdataCfs, PackIsDeterministicAndUnpackRestoresTheTree)
{
    TempDir dir;
    MakeTree(dir);
    ASSERT_EQ(RunTool(Qvdata("cfs pack a.cfs in")).exitCode, 0);
    ASSERT_EQ(RunTool(Qvdata("cfs pack b.cfs in")).exitCode, 0);
    EXPECT_EQ(ReadFile("a.cfs"), ReadFile("b.cfs"));
    ASSERT_EQ(RunTool(Qvdata("cfs unpack a.cfs out")).exitCode, 0);
    // Unpacking writes the lower-cased names under "out".
    EXPECT_EQ(ReadFile("out/data/level/town.lvl"), ReadFile("in/Data/Level/Town.lvl"));
    EXPECT_EQ(ReadFile("out/data/billboardgfx/noexchange/x.png"), "tiny");
    EXPECT_TRUE(std::filesystem::exists("out/data/empty.txt"));
}

TEST(QvdataCfs, MissingNamesAndBrokenArchivesAreReported)
{
    TempDir dir;
    MakeTree(dir);
    ASSERT_EQ(RunTool(Qvdata("cfs pack a.cfs in")).exitCode, 0);
    EXPECT_EQ(RunTool(Qvdata("cfs cat a.cfs data/nothing.txt 2>/dev/null")).exitCode, 1);
    // An 8-byte header that differs from the one used for evil.cfs below in a single byte, with
    // nothing after it.
    dir.Write("bad.cfs", std::string("CFS\0\2\0\0\0", 8));
    ToolResult bad = RunTool(Qvdata("cfs list bad.cfs 2>&1"));
    EXPECT_EQ(bad.exitCode, 3);
    // A fatal error prints a location line naming the reader source, then text 25 with the file
    // name.
    EXPECT_NE(bad.out.find("CFSReader.cpp"), std::string::npos) << bad.out; // the location line
    EXPECT_NE(bad.out.find("text 25: \"bad.cfs\""), std::string::npos) << bad.out;
    EXPECT_EQ(RunTool(Qvdata("cfs frobnicate 2>/dev/null")).exitCode, 2);
}

// Archive names are data: an entry named to climb out of the target folder is not written.
TEST(QvdataCfs, UnpackRefusesNamesThatLeaveTheFolder)
{
    TempDir dir;
    std::string name = "../escaped.txt";
    std::string record;
    // Encodes a value as four little-endian bytes.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    // The record starts with three 32-bit fields; the second one is the name's length.
    record += u32(0) + u32(static_cast<uint32_t>(name.size())) + u32(1);
    // Each name byte is stored XORed with the name length plus its index.
    for (size_t i = 0; i < name.size(); ++i) record += static_cast<char>(name[i] ^ static_cast<char>(name.size() + i));
    record += "x";
    dir.Write("evil.cfs", std::string("CFS\0\1\0\0\0", 8) + record);
    EXPECT_EQ(RunTool(Qvdata("cfs unpack evil.cfs out 2>/dev/null")).exitCode, 1);
    // "../" from "out" points at the current folder, so the file must not appear there.
    EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
}
