/*
 * Tests CFSReader against archives written into a temporary folder, either by BuildCfs or byte by
 * byte from hand-made parts. SetUp loads text 25, so each fault the reader raises can be compared
 * as a whole message; TearDown frees the text table again. The tests cover several things: name
 * lookup regardless of case and separators, later entries replacing earlier ones, stored entries
 * returned in place versus compressed entries unpacked into fresh buffers, loose files on disk as
 * a fallback, folder listings, and faults. Load pairs every LoadFile with ReleaseFile, so
 * compressed loads do not pile up.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "CfsWriter.h"
#include "archive/CFSReader.h"
#include "startup/MsgException.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TestTexts.h"

namespace {

class CFSReaderTest : public ::testing::Test {
protected:
    // Only text 25 is present; every fault test expects exactly this wording, with the archive
    // path or entry name put in for %s.
    void SetUp() override { LoadTestTexts({{25, "Unable to read %s."}}); }
    void TearDown() override { TextTable::FreeTexts(); }

    // Returns the written file's path, which Open takes as a C string.
    std::string Archive(const std::string& file, const std::vector<CfsFile>& files, CfsMethod m = CfsMethod::Smaller)
    {
        return dir.Write(file, BuildCfs(files, m));
    }
    // Concatenates headers, records and junk bytes as given, so tests can build malformed archives
    // that BuildCfs would not write.
    std::string Raw(const std::string& file, const std::vector<std::vector<uint8_t>>& parts)
    {
        std::vector<uint8_t> bytes;
        for (const auto& p : parts) bytes.insert(bytes.end(), p.begin(), p.end());
        return dir.Write(file, bytes);
    }
    // A null pointer becomes "(null)" and n is ignored, so a missing entry compares as text
    // instead of being dereferenced.
    static std::string Str(const BYTE* p, DWORD n) { return p ? std::string(reinterpret_cast<const char*>(p), n) : "(null)"; }
    // The bytes LoadFile gives for a name (owned buffers are released again).
    std::string Load(const std::string& name)
    {
        DWORD size = 0;
        const BYTE* data = reader.LoadFile(name, &size);
        std::string s = Str(data, size);
        // ReleaseFile takes the pointer by reference and clears it, as the stored-entry test
        // checks.
        reader.ReleaseFile(data);
        return s;
    }

    // Members are destroyed in reverse order, so reader goes before dir and its archives are
    // closed before the temporary folder is removed.
    TempDir dir;
    CFSReader reader;
};

// A run of one byte packs very small under bzip2, which the packed-size check below relies on.
std::vector<uint8_t> Repeated(char c, size_t n) { return std::vector<uint8_t>(n, static_cast<uint8_t>(c)); }

} // namespace

TEST_F(CFSReaderTest, RequestsFindEntriesWhateverTheirSpelling)
{
    reader.Open(Archive("a.cfs", {{"Data/Level/Town.lvl", Bytes("level")}, {"data/font/font.tbl", Bytes("font")}}).c_str());
    // The requests differ in case, in slash or backslash, and in repeated separators, yet each
    // must reach the one entry stored with mixed case.
    const char* requests[] = {"data/level/town.lvl", "Data\\Level\\Town.LVL", "DATA//LEVEL///town.lvl",
                              "data\\\\level/\\town.lvl"};
    for (const char* r : requests) EXPECT_EQ(Load(r), "level") << r;
}

TEST_F(CFSReaderTest, LastEntryWinsWithinAndAcrossArchives)
{
    // "A.TXT" comes after "a.txt" in the same archive and replaces it.
    reader.Open(Archive("one.cfs", {{"a.txt", Bytes("first")}, {"b.txt", Bytes("b1")}, {"A.TXT", Bytes("second")}}).c_str());
    EXPECT_EQ(Load("a.txt"), "second");
    // A second Open adds to the directory instead of clearing it, so a.txt from one.cfs is still
    // found afterwards.
    reader.Open(Archive("two.cfs", {{"B.txt", Bytes("b2")}}).c_str());
    EXPECT_EQ(Load("b.txt"), "b2");
    EXPECT_EQ(Load("a.txt"), "second");
}

TEST_F(CFSReaderTest, StoredEntriesAreServedFromTheMapping)
{
    reader.Open(Archive("s.cfs", {{"x.bin", Bytes("0123456789")}}, CfsMethod::Stored).c_str());
    DWORD size = 0;
    const BYTE* first = reader.LoadFile("x.bin", &size);
    // The size pointer may be left out.
    const BYTE* second = reader.LoadFile("X.BIN");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second); // no copy: the same place in the mapping every time
    // Directory() is keyed by the lowercased name, and a stored entry's data pointer is exactly
    // what LoadFile hands out.
    EXPECT_EQ(reader.Directory().at("x.bin").data, first);
    reader.ReleaseFile(second);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(Str(first, size), "0123456789"); // releasing only cleared the caller's pointer
    EXPECT_EQ(reader.LoadFile("x.bin"), first);
}

TEST_F(CFSReaderTest, CompressedEntriesAreUnpackedIntoOwnedBuffers)
{
    const auto big = Repeated('q', 100000);
    reader.Open(Archive("c.cfs", {{"big.dat", big}}, CfsMethod::Bzip2).c_str());
    EXPECT_EQ(reader.Directory().at("big.dat").method, CFSReader::METHOD_BZIP2);
    // 100000 identical bytes must pack to fewer than 1000, which proves the entry really went
    // through bzip2.
    EXPECT_LT(reader.Directory().at("big.dat").packedSize, 1000u);
    DWORD size = 0;
    const BYTE* a = reader.LoadFile("big.dat", &size);
    const BYTE* b = reader.LoadFile("big.dat");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Each load of a compressed entry unpacks into its own buffer, so every pointer needs its own
    // ReleaseFile.
    EXPECT_NE(a, b);
    EXPECT_EQ(size, big.size());
    EXPECT_TRUE(std::equal(big.begin(), big.end(), a));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), b));
    reader.ReleaseFile(a);
    reader.ReleaseFile(b);
    EXPECT_EQ(a, nullptr);
}

TEST_F(CFSReaderTest, MissingNamesGiveNullSilently)
{
    reader.Open(Archive("m.cfs", {{"here.txt", Bytes("x")}}).c_str());
    // Size starts nonzero to show that a miss writes 0 to it.
    DWORD size = 1234;
    EXPECT_EQ(reader.LoadFile("nowhere.txt", &size), nullptr);
    EXPECT_EQ(size, 0u);
    const BYTE* none = nullptr;
    reader.ReleaseFile(none); // releasing null is fine
}

TEST_F(CFSReaderTest, LooseFilesAreReadWhenTheArchiveLacksAName)
{
    reader.Open(Archive("l.cfs", {{"data/in.txt", Bytes("archived")}}).c_str());
    dir.Write("data/in.txt", "loose in");
    dir.Write("data/Out.TXT", "loose out");
    dir.Write("data/empty.txt", "");
    DWORD size = 0;
    // When a name exists both in the archive and on disk, the archived copy wins.
    EXPECT_EQ(Load("Data\\in.txt"), "archived");
    // The request differs from the disk name in case and separators and still finds the loose
    // file.
    const BYTE* loose = reader.LoadFile("Data\\Out.txt", &size);
    EXPECT_EQ(Str(loose, size), "loose out");
    reader.ReleaseFile(loose);
    // An empty loose file gives a non-null pointer with size 0, which tells it apart from a
    // missing name.
    const BYTE* empty = reader.LoadFile("data/empty.txt", &size);
    EXPECT_NE(empty, nullptr);
    EXPECT_EQ(size, 0u);
    reader.ReleaseFile(empty);
}

TEST_F(CFSReaderTest, LoadFirstOfPrefersTheArchiveThenTheDisk)
{
    reader.Open(Archive("f.cfs", {{"gfx/a.png", Bytes("arch a")}, {"gfx/noexchange/b.png", Bytes("arch b")}}).c_str());
    dir.Write("gfx/c.png", "disk c");
    dir.Write("gfx/b.png", "disk b");
    dir.Write("gfx/noexchange/d.png", "disk d");
    DWORD size = 0;
    struct Case {
        const char* preferred;
        const char* fallback;
        const char* expected;
    } cases[] = {
        {"gfx\\a.png", "gfx\\NoExchange\\a.png", "arch a"},
        {"gfx\\b.png", "gfx\\NoExchange\\b.png", "arch b"}, // fallback in the archive beats preferred on disk
        {"gfx\\c.png", "gfx\\NoExchange\\c.png", "disk c"},
        {"gfx\\d.png", "gfx\\NoExchange\\d.png", "disk d"},
        {"gfx\\e.png", "gfx\\NoExchange\\e.png", "(null)"},
    };
    for (const Case& c : cases) {
        // The order of search is: preferred name in the archive, fallback in the archive,
        // preferred on disk, fallback on disk, and otherwise null.
        const BYTE* data = reader.LoadFirstOf(c.preferred, c.fallback, &size);
        EXPECT_EQ(Str(data, size), c.expected) << c.preferred;
        reader.ReleaseFile(data);
    }
}

TEST_F(CFSReaderTest, ListFilesByFolderAndSuffix)
{
    reader.Open(Archive("list.cfs", {{"data/billboardgfx/b.png", Bytes("1")},
                                     {"data/billboardgfx/A.png", Bytes("2")},
                                     {"data/billboardgfx/readme.txt", Bytes("3")},
                                     {"data/billboardgfx/noexchange/c.png", Bytes("4")},
                                     {"data/billboardgfxother/d.png", Bytes("5")},
                                     {"data/billboardgfx/x.png.bak", Bytes("6")}})
                    .c_str());
    // This file exists only on disk and must not appear in any listing below.
    dir.Write("Data/BillboardGfx/disk.png", "loose files are never listed");
    // The list starts with "stale" to show that ListFiles replaces the contents instead of
    // appending.
    std::vector<std::string> list{"stale"};
    // The result is lowercased bare names in sorted order, without the noexchange subfolder. The
    // folder must end at a separator, so billboardgfxother is left out, and the suffix must end
    // the name, so x.png.bak is left out.
    reader.ListFiles("Data\\BillboardGfx\\", ".png", list, false);
    EXPECT_EQ(list, (std::vector<std::string>{"a.png", "b.png"}));
    // With the last argument true, noexchange/c.png joins the list; the folder without a trailing
    // separator and the upper-case suffix match the same way as before.
    reader.ListFiles("Data\\BillboardGfx", ".PNG", list, true);
    EXPECT_EQ(list, (std::vector<std::string>{"a.png", "b.png", "c.png"}));
    // An empty suffix matches every direct child.
    reader.ListFiles("data/billboardgfx/", "", list, false);
    EXPECT_EQ(list, (std::vector<std::string>{"a.png", "b.png", "readme.txt", "x.png.bak"}));
}

TEST_F(CFSReaderTest, NamesWithBackslashesAreNeverFound)
{
    // A stored name containing a backslash can never equal a request, because requests are matched
    // with their backslashes read as separators.
    reader.Open(Raw("bs.cfs", {CfsHeader(), CfsRecord(0, "data\\x.txt", 1, Bytes("x")), CfsRecord(0, "data/y.txt", 1, Bytes("y"))}).c_str());
    EXPECT_EQ(reader.LoadFile("data\\x.txt"), nullptr);
    EXPECT_NE(reader.LoadFile("data\\y.txt"), nullptr);
}

TEST_F(CFSReaderTest, FaultsRaiseText25WithTheirArgument)
{
    const auto ok = CfsRecord(0, "ok.txt", 2, Bytes("ok"));
    const auto bz = Bzip2Compress(Bytes("hello hello hello"));
    auto corrupt = bz;
    // Flipping bits in the middle of the stream damages the bzip2 data while keeping its length.
    corrupt[corrupt.size() / 2] ^= 0x55;
    // The entry name has capitals, but load faults expect "dir/packed.txt": they report the name
    // in the directory's lowercased form.
    auto bzRecord = [&](const std::vector<uint8_t>& payload, uint32_t unpacked) { return CfsRecord(1, "Dir/Packed.txt", unpacked, payload); };
    // Faults in the archive layout raise during Open and name the archive path. Bad bzip2 data
    // raises only on LoadFile and names the entry. The unpacked sizes 16 and 18 sit around the
    // true 17 bytes of "hello hello hello", so both a shortfall and an excess are faults.
    struct Case {
        const char* what;
        std::vector<std::vector<uint8_t>> parts;
        const char* argument; // "ARCHIVE" for the archive's path
        bool onLoad;
    } cases[] = {
        {"wrong magic", {{'C', 'F', 'Z', 0, 1, 0, 0, 0}, ok}, "ARCHIVE", false},
        {"version 2", {CfsHeader(2), ok}, "ARCHIVE", false},
        {"header alone", {CfsHeader()}, "ARCHIVE", false},
        {"short header", {{'C', 'F', 'S'}}, "ARCHIVE", false},
        {"short tail", {CfsHeader(), ok, {1, 2, 3}}, "ARCHIVE", false},
        {"truncated data", {CfsHeader(), ok, CfsRecord(0, "cut.txt", 10, Bytes("12345"))}, "ARCHIVE", false},
        {"truncated name", {CfsHeader(), {0, 0, 0, 0, 200, 0, 0, 0, 1, 0, 0, 0, 'a'}}, "ARCHIVE", false},
        {"huge packed size", {CfsHeader(), {1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 'a' ^ 1, 0xFF, 0xFF, 0xFF, 0xFF, 'x'}}, "ARCHIVE", false},
        {"method 2", {CfsHeader(), CfsRecord(2, "m.txt", 1, Bytes("m"))}, "ARCHIVE", false},
        {"bad bzip2 stream", {CfsHeader(), bzRecord(corrupt, 17)}, "dir/packed.txt", true},
        {"not bzip2 at all", {CfsHeader(), bzRecord(Bytes("plain text"), 10)}, "dir/packed.txt", true},
        {"wrong unpacked size", {CfsHeader(), bzRecord(bz, 16)}, "dir/packed.txt", true},
        {"bigger unpacked size", {CfsHeader(), bzRecord(bz, 18)}, "dir/packed.txt", true},
    };
    for (const Case& c : cases) {
        // A fresh reader for each case keeps entries from earlier cases out of the directory,
        // since bad.cfs is rewritten every time.
        CFSReader r;
        std::string path = Raw("bad.cfs", c.parts);
        std::string argument = std::string(c.argument) == "ARCHIVE" ? path : c.argument;
        if (c.onLoad) {
            r.Open(path.c_str());
            EXPECT_EQ(RaisedText([&] { r.LoadFile("DIR\\Packed.txt"); }), "Unable to read " + argument + ".") << c.what;
        } else {
            EXPECT_EQ(RaisedText([&] { r.Open(path.c_str()); }), "Unable to read " + argument + ".") << c.what;
        }
    }
    // A missing file and a zero-length file both raise, naming the path exactly as it was passed
    // in.
    EXPECT_EQ(RaisedText([&] { reader.Open("missing.cfs"); }), "Unable to read missing.cfs.");
    dir.Write("empty.cfs", "");
    EXPECT_EQ(RaisedText([&] { reader.Open("empty.cfs"); }), "Unable to read empty.cfs.");
}

TEST_F(CFSReaderTest, EntriesReadBeforeAFaultStay)
{
    // The two trailing bytes are too few for another record, so Open throws after first.txt has
    // already been added.
    std::string path = Raw("half.cfs", {CfsHeader(), CfsRecord(0, "first.txt", 5, Bytes("first")), {9, 9}});
    EXPECT_THROW(reader.Open(path.c_str()), MsgException);
    // A failed Open does not remove the entries it read before the fault.
    EXPECT_EQ(Load("first.txt"), "first");
}
