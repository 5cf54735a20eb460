/*
 * Collects resources in memory and writes them out as a resource-only 32-bit Windows DLL. Add
 * records one item per type, name and language; AddBitmap and AddIcon first reshape .bmp and .ico
 * files, then call Add. BuildDll sorts the items into a type, name, language tree and lays the
 * tree, its strings and the data into one .rsrc section. It then puts fixed MS-DOS, PE and section
 * headers in front. The Put and Get helpers handle little-endian fields in buffers that must
 * already be large enough.
 */
#include "ResourceWriter.h"

#include <algorithm>

#include "kernel/ResourceNames.h"
#include "win32_kernel.h"
#include <map>
#include <tuple>

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t Get16(const std::vector<uint8_t>& in, size_t at)
{
    return in[at] | in[at + 1] << 8;
}
uint32_t Get32(const std::vector<uint8_t>& in, size_t at)
{
    return uint32_t{in[at]} | uint32_t{in[at + 1]} << 8 | uint32_t{in[at + 2]} << 16 |
           uint32_t{in[at + 3]} << 24;
}

// Rounds v up to a multiple of a, which must be nonzero: Align(13, 8) is 16 and Align(16, 8) stays
// 16.
size_t Align(size_t v, size_t a)
{
    return (v + a - 1) / a * a;
}

// The section's bytes sit at file offset FILE_ALIGNMENT, right after one aligned block of headers,
// and load at SECTION_RVA.
constexpr uint32_t SECTION_RVA = 0x1000;
constexpr uint32_t FILE_ALIGNMENT = 0x200;
constexpr uint32_t SECTION_ALIGNMENT = 0x1000;
constexpr uint32_t PE_OFFSET = 0x80;

// The MS-DOS header and the customary stub that prints a notice and exits when run under MS-DOS.
void WriteDosStub(std::vector<uint8_t>& out)
{
    const uint8_t header[] = {'M',  'Z', 0x90, 0,    3, 0, 0, 0, 4, 0, 0, 0,   0xFF,
                              0xFF, 0,   0,    0xB8, 0, 0, 0, 0, 0, 0, 0, 0x40};
    std::copy(std::begin(header), std::end(header), out.begin());
    // Offset 0x3C holds the file offset of the PE signature, which lets the loader skip the stub.
    Put32(out, 0x3C, PE_OFFSET);
    const uint8_t code[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                            0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    std::copy(std::begin(code), std::end(code), out.begin() + 0x40);
    const std::string notice = "This program cannot be run in DOS mode.\r\r\n$";
    // The 43-byte notice runs from 0x4E to 0x78, clear of the PE signature at 0x80.
    std::copy(notice.begin(), notice.end(), out.begin() + 0x4E);
}

} // namespace

// Each byte is converted on its own through the ANSI code page, staying '?' if the call writes
// nothing, and then passed through UpcaseResourceChar.
ResKey ResKey::Name(const std::string& windows1252)
{
    ResKey key;
    key.isName = true;
    for (unsigned char c : windows1252) {
        wchar_t wide = L'?';
        const char byte = static_cast<char>(c);
        MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1);
        key.name += platform::kernel::UpcaseResourceChar(static_cast<char16_t>(wide));
    }
    return key;
}

std::string ResKey::Text() const
{
    if (!isName) return std::to_string(id);
    std::string s;
    for (char16_t c : name) {
        const wchar_t wide = c;
        char byte = '?';
        WideCharToMultiByte(CP_ACP, 0, &wide, 1, &byte, 1, nullptr, nullptr);
        s += byte;
    }
    return s;
}

bool operator<(const ResKey& a, const ResKey& b)
{
    // Named entries come first, ordered by their UTF-16 code units; then ids ascending.
    if (a.isName != b.isName) return a.isName;
    // For example, a named key sorts before id 1, and id 3 before id 14. BuildDll's maps use this
    // order, which puts named entries first in every directory.
    return a.isName ? a.name < b.name : a.id < b.id;
}

bool operator==(const ResKey& a, const ResKey& b)
{
    return a.isName == b.isName && (a.isName ? a.name == b.name : a.id == b.id);
}

bool ResourceSet::Add(const ResKey& type, const ResKey& name, uint16_t language, std::vector<uint8_t> data,
                      std::string& error)
{
    if ((type.isName && type.name.empty()) || (name.isName && name.name.empty())) {
        error = "empty resource name";
        return false;
    }
    if (type.isName ? type.name.size() > 0xFFFF : type.id == 0) {
        error = "bad resource type";
        return false;
    }
    if (data.size() > 0x7FFFFFFF) {
        error = "resource too large";
        return false;
    }
    // The duplicate scan is linear over all items; the same type and name in another language is a
    // separate resource.
    for (const Item& i : mItems)
        if (i.type == type && i.name == name && i.language == language) {
            error = "resource " + type.Text() + " " + name.Text() + " given twice";
            return false;
        }
    mItems.push_back({type, name, language, std::move(data)});
    return true;
}

bool ResourceSet::AddBitmap(const ResKey& name, uint16_t language, const std::vector<uint8_t>& bmp,
                            std::string& error)
{
    // The file must begin with BM and hold at least the 14-byte file header plus 40 bytes, and the
    // header size at offset 14 must be at least 12. The stored resource is everything after the
    // file header.
    if (bmp.size() < 14 + 40 || bmp[0] != 'B' || bmp[1] != 'M' || Get32(bmp, 14) < 12) {
        error = "not a BMP file";
        return false;
    }
    return Add(ResKey::Id(RES_TYPE_BITMAP), name, language, std::vector<uint8_t>(bmp.begin() + 14, bmp.end()),
               error);
}

bool ResourceSet::AddIcon(const ResKey& name, uint16_t language, const std::vector<uint8_t>& ico,
                          std::string& error)
{
    // The ICO header holds reserved 0, type 1 and a nonzero image count, followed by that many
    // 16-byte directory entries.
    if (ico.size() < 6 || Get16(ico, 0) != 0 || Get16(ico, 2) != 1 || Get16(ico, 4) == 0) {
        error = "not an ICO file";
        return false;
    }
    const uint32_t count = Get16(ico, 4);
    if (ico.size() < 6 + 16 * size_t{count}) {
        error = "ICO directory cut short";
        return false;
    }
    // New icons take ids above the highest numeric RT_ICON id already present, starting at 1: with
    // icons 1 to 3 present, a two-image file gets 4 and 5. The limit keeps the last id, nextId +
    // count - 1, within 0xFFFF.
    uint32_t nextId = 1;
    for (const Item& i : mItems)
        if (!i.type.isName && i.type.id == RES_TYPE_ICON && !i.name.isName)
            nextId = std::max<uint32_t>(nextId, i.name.id + 1u);
    if (nextId + count > 0x10000) {
        error = "too many icons";
        return false;
    }
    // The group is a 6-byte header (reserved 0, type 1, count) followed by one 14-byte entry per
    // image.
    std::vector<uint8_t> group(6 + 14 * size_t{count});
    Put16(group, 2, 1);
    Put16(group, 4, count);
    for (uint32_t k = 0; k < count; ++k) {
        const size_t e = 6 + 16 * size_t{k};
        const uint32_t bytes = Get32(ico, e + 8), offset = Get32(ico, e + 12);
        // Written as bytes > size - offset so that offset + bytes cannot wrap.
        if (offset > ico.size() || bytes > ico.size() - offset) {
            error = "ICO image outside the file";
            return false;
        }
        // The group entry is the file's directory entry with the image offset replaced by the icon's id.
        std::copy(ico.begin() + static_cast<long>(e), ico.begin() + static_cast<long>(e + 12),
                  group.begin() + static_cast<long>(6 + 14 * k));
        Put16(group, 6 + 14 * k + 12, nextId + k);
        std::vector<uint8_t> image(ico.begin() + offset, ico.begin() + offset + bytes);
        if (!Add(ResKey::Id(RES_TYPE_ICON), ResKey::Id(static_cast<uint16_t>(nextId + k)), language,
                 std::move(image), error))
            return false;
    }
    // The group goes in last, under NAME and the same language, after all its images.
    return Add(ResKey::Id(RES_TYPE_GROUP_ICON), name, language, std::move(group), error);
}

std::vector<uint8_t> ResourceSet::BuildDll() const
{
    // type -> name -> language -> item, each level in directory order.
    std::map<ResKey, std::map<ResKey, std::map<uint16_t, const Item*>>> tree;
    // The maps keep each level sorted by operator< and by language number, the order in which the
    // directories list their entries.
    for (const Item& i : mItems)
        tree[i.type][i.name][i.language] = &i;

    // Layout of the section: all directories (root, then each type's, then each name's), the data entries,
    // the name strings, then the data, each resource at a multiple of 8.
    size_t size = 16 + 8 * tree.size();
    // Each directory is a 16-byte header plus 8 bytes per entry. With one type holding one name in
    // one language, the root, type and name directories take 24 bytes each, so data entries begin
    // at 72. One 16-byte entry brings it to 88, where the data starts after alignment to 8.
    size_t nameDirs = 0, langDirs = 0, items = 0;
    for (auto& [type, names] : tree) {
        size += 16 + 8 * names.size();
        ++nameDirs;
        for (auto& [name, langs] : names) {
            size += 16 + 8 * langs.size();
            ++langDirs;
            items += langs.size();
        }
    }
    const size_t dataEntries = size;
    size += 16 * items;
    // Each distinct name string is stored once, as a 16-bit length followed by UTF-16 units, even
    // when it serves as both a type and a name.
    std::map<std::u16string, size_t> stringAt;
    auto addString = [&](const ResKey& k) {
        if (k.isName && !stringAt.count(k.name)) {
            stringAt[k.name] = size;
            size += 2 + 2 * k.name.size();
        }
    };
    for (auto& [type, names] : tree) {
        addString(type);
        for (auto& [name, langs] : names)
            addString(name);
    }
    // dataAt is filled in the same type, name, language order that the language-directory loop
    // below walks with its item counter, so the two orders must stay matched.
    std::vector<size_t> dataAt;
    for (auto& [type, names] : tree)
        for (auto& [name, langs] : names)
            for (auto& [lang, item] : langs) {
                size = Align(size, 8);
                dataAt.push_back(size);
                size += item->data.size();
            }
    const size_t virtualSize = size;
    // The raw section is zero-padded to a multiple of 0x200, while virtualSize keeps the exact
    // length for the headers.
    std::vector<uint8_t> rsrc(Align(virtualSize, FILE_ALIGNMENT));

    auto writeDirectory = [&](size_t at, size_t named, size_t ids) {
        Put16(rsrc, at + 12, static_cast<uint32_t>(named));
        Put16(rsrc, at + 14, static_cast<uint32_t>(ids));
    };
    // A named key gets the high bit plus its string's offset; an id is stored as is.
    auto keyField = [&](const ResKey& k) {
        return k.isName ? 0x80000000u | static_cast<uint32_t>(stringAt[k.name]) : uint32_t{k.id};
    };
    auto countNamed = [](const auto& level) {
        size_t n = 0;
        for (auto& [k, v] : level)
            n += k.isName;
        return n;
    };

    // Directories are laid out breadth-first: the root, then every type directory, then every name
    // directory. Each child's offset is taken from next as its parent's slot is filled, and the
    // high bit marks a subdirectory.
    size_t next = 16 + 8 * tree.size(); // where the next directory goes
    size_t nextEntry = dataEntries, item = 0;
    writeDirectory(0, countNamed(tree), tree.size() - countNamed(tree));
    size_t typeSlot = 16;
    std::vector<std::pair<size_t, const std::map<ResKey, std::map<uint16_t, const Item*>>*>> typeDirs;
    for (auto& [type, names] : tree) {
        Put32(rsrc, typeSlot, keyField(type));
        Put32(rsrc, typeSlot + 4, 0x80000000u | static_cast<uint32_t>(next));
        typeDirs.push_back({next, &names});
        next += 16 + 8 * names.size();
        typeSlot += 8;
    }
    std::vector<std::pair<size_t, const std::map<uint16_t, const Item*>*>> langDirList;
    for (auto& [at, names] : typeDirs) {
        writeDirectory(at, countNamed(*names), names->size() - countNamed(*names));
        size_t slot = at + 16;
        for (auto& [name, langs] : *names) {
            Put32(rsrc, slot, keyField(name));
            Put32(rsrc, slot + 4, 0x80000000u | static_cast<uint32_t>(next));
            langDirList.push_back({next, &langs});
            next += 16 + 8 * langs.size();
            slot += 8;
        }
    }
    for (auto& [at, langs] : langDirList) {
        writeDirectory(at, 0, langs->size());
        size_t slot = at + 16;
        for (auto& [lang, it] : *langs) {
            Put32(rsrc, slot, lang);
            // A language slot points at its 16-byte data entry without the high bit. The entry
            // holds the data's RVA and size; code page and reserved stay zero.
            Put32(rsrc, slot + 4, static_cast<uint32_t>(nextEntry));
            Put32(rsrc, nextEntry, static_cast<uint32_t>(SECTION_RVA + dataAt[item]));
            Put32(rsrc, nextEntry + 4, static_cast<uint32_t>(it->data.size()));
            std::copy(it->data.begin(), it->data.end(), rsrc.begin() + static_cast<long>(dataAt[item]));
            nextEntry += 16;
            ++item;
            slot += 8;
        }
    }
    for (auto& [name, at] : stringAt) {
        Put16(rsrc, at, static_cast<uint32_t>(name.size()));
        for (size_t k = 0; k < name.size(); ++k)
            Put16(rsrc, at + 2 + 2 * k, name[k]);
    }

    // Headers: MS-DOS stub, PE signature, COFF header, PE32 optional header, one section header.
    std::vector<uint8_t> out(FILE_ALIGNMENT);
    WriteDosStub(out);
    size_t pe = PE_OFFSET;
    out[pe] = 'P';
    out[pe + 1] = 'E';
    size_t coff = pe + 4;
    Put16(out, coff, 0x14C); // i386
    Put16(out, coff + 2, 1); // one section
    // 0xE0 is the optional header's size; the section header is placed right after it, at opt +
    // 0xE0.
    Put16(out, coff + 16, 0xE0);
    Put16(out, coff + 18, 0x2102); // executable image, 32-bit machine, DLL
    size_t opt = coff + 20;
    Put16(out, opt, 0x10B);
    out[opt + 2] = 6;                                        // linker version 6.0
    Put32(out, opt + 8, static_cast<uint32_t>(rsrc.size())); // size of initialized data
    Put32(out, opt + 20, SECTION_RVA);                       // base of code
    Put32(out, opt + 24, SECTION_RVA);                       // base of data
    Put32(out, opt + 28, 0x10000000);                        // image base
    Put32(out, opt + 32, SECTION_ALIGNMENT);
    Put32(out, opt + 36, FILE_ALIGNMENT);
    Put16(out, opt + 40, 4); // operating system 4.0
    Put16(out, opt + 48, 4); // subsystem 4.0
    // Size of image is the section RVA plus the section size rounded to a page, e.g. 72 bytes of
    // resources give 0x2000.
    Put32(out, opt + 56,
          static_cast<uint32_t>(SECTION_RVA + Align(virtualSize ? virtualSize : 1, SECTION_ALIGNMENT)));
    Put32(out, opt + 60, FILE_ALIGNMENT); // size of headers
    Put16(out, opt + 68, 2);              // Windows GUI subsystem
    Put32(out, opt + 72, 0x100000);       // stack reserve
    Put32(out, opt + 76, 0x1000);         // stack commit
    Put32(out, opt + 80, 0x100000);       // heap reserve
    Put32(out, opt + 84, 0x1000);         // heap commit
    Put32(out, opt + 92, 16);             // data directories
    // Data directory 2 is the resource table; it covers the whole section at its exact size.
    Put32(out, opt + 96 + 2 * 8, SECTION_RVA);
    Put32(out, opt + 96 + 2 * 8 + 4, static_cast<uint32_t>(virtualSize));
    size_t section = opt + 0xE0;
    const std::string name = ".rsrc";
    std::copy(name.begin(), name.end(), out.begin() + static_cast<long>(section));
    Put32(out, section + 8, static_cast<uint32_t>(virtualSize));
    Put32(out, section + 12, SECTION_RVA);
    Put32(out, section + 16, static_cast<uint32_t>(rsrc.size()));
    // Raw data starts at 0x200, where rsrc is appended below, matching the size of headers.
    Put32(out, section + 20, FILE_ALIGNMENT);
    Put32(out, section + 36, 0x40000040); // initialized data, readable
    out.insert(out.end(), rsrc.begin(), rsrc.end());
    return out;
}
