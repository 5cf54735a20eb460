/*
 * Reads the resource tree of a PE image held in memory. Parse follows the DOS and PE headers to
 * resource data directory 2 and the section table, then checks the whole tree once, recording each
 * directory it visited with its level in mChecked and each leaf in mDataEntries. Entries, Find,
 * DataEntryAt, IsDataEntry and Data read only what that check accepted, so Parse must run first.
 * Offsets inside the tree count from mRsrcOffset, where the resource data starts in the file
 * bytes.
 */
#include "kernel/ResourceImage.h"

#include <algorithm>

namespace platform::kernel {
namespace {

uint16_t U16(const uint8_t* p)
{
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t U32(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

constexpr uint32_t HIGH_BIT = 0x80000000u;
constexpr int LANGUAGE_LEVEL = 2; // levels: 0 types, 1 names, 2 languages

} // namespace

const ResourceImage::Section* ResourceImage::SectionOf(uint32_t rva) const
{
    for (const Section& s : mSections) {
        // The larger of the two sizes is used, so with virtualSize 0x100 and rawSize 0x200 an RVA
        // 0x180 into the section still belongs to it.
        const uint32_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva - s.virtualAddress < span) return &s;
    }
    return nullptr;
}

uint64_t ResourceImage::BytesInFile(const Section& s) const
{
    // A section's raw data, cut at the end of the file.
    return s.rawOffset < mSize ? std::min<uint64_t>(s.rawSize, mSize - s.rawOffset) : 0;
}

bool ResourceImage::RvaToOffset(uint32_t rva, uint32_t n, size_t& offset) const
{
    const Section* s = SectionOf(rva);
    if (!s) return false;
    const uint64_t available = BytesInFile(*s);
    const uint64_t at = rva - s->virtualAddress;
    // Comparing n with available - at avoids overflowing at + n: with available 0x200, at 0x1F8
    // and n 16, only 8 bytes remain and the range is refused. An RVA in the virtual tail beyond
    // the raw data fails on at > available.
    if (at > available || n > available - at) return false;
    offset = static_cast<size_t>(s->rawOffset + at);
    return true;
}

bool ResourceImage::Parse(const uint8_t* bytes, size_t size)
{
    mBytes = bytes;
    mSize = size;
    // The DOS header is 0x40 bytes; its last four hold the offset of the PE signature.
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return false;
    const uint32_t pe = U32(bytes + 0x3C);
    // 24 bytes cover the 4-byte signature and the 20-byte file header, which holds the section
    // count at +6 and the optional header size at +20.
    if (pe > size || size - pe < 24 || U32(bytes + pe) != 0x00004550) return false; // "PE\0\0"
    const uint16_t sectionCount = U16(bytes + pe + 6);
    const uint16_t optionalSize = U16(bytes + pe + 20);
    const size_t optional = pe + 24;
    // At least the 2-byte magic must be present.
    if (size - optional < optionalSize || optionalSize < 2) return false;
    const uint16_t magic = U16(bytes + optional);
    size_t directoryCountAt;
    if (magic == 0x10B)
        directoryCountAt = 92; // PE32
    else if (magic == 0x20B)
        directoryCountAt = 108; // PE32+
    else
        return false;
    // The resource directory is data directory 2, 16 bytes after the count.
    if (optionalSize < directoryCountAt + 4 + 3 * 8) return false;
    // The directory count must reach index 2, the resource directory.
    if (U32(bytes + optional + directoryCountAt) < 3) return false;
    // Each data directory is 8 bytes, an RVA and a size, so index 2 starts 16 bytes after the
    // count.
    const uint8_t* resourceDirectory = bytes + optional + directoryCountAt + 4 + 2 * 8;
    const uint32_t rsrcRva = U32(resourceDirectory);
    const uint32_t rsrcSize = U32(resourceDirectory + 4);

    const size_t table = optional + optionalSize;
    // Dividing instead of multiplying keeps the check free of overflow; each section header is 40
    // bytes.
    if (table > size || (size - table) / 40 < sectionCount) return false;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint8_t* s = bytes + table + 40 * size_t{i};
        mSections.push_back({U32(s + 12), U32(s + 8), U32(s + 20), U32(s + 16)});
    }

    // A zero directory means no resources: Parse succeeds and every lookup finds nothing.
    mHasResources = rsrcRva != 0 || rsrcSize != 0;
    if (!mHasResources) return true;
    // The tree may use the whole section from the directory on, whatever size the header declares.
    size_t offset;
    if (!RvaToOffset(rsrcRva, 16, offset)) return false;
    const Section* section = SectionOf(rsrcRva);
    // SectionOf cannot be null here because RvaToOffset just found the section.
    const uint64_t left = BytesInFile(*section) - (rsrcRva - section->virtualAddress);
    // The cap keeps every tree offset below HIGH_BIT, which entries use as a flag.
    mRsrcSize = static_cast<uint32_t>(std::min<uint64_t>(left, 0x7FFFFFFF));
    mRsrcOffset = offset;
    // The root directory sits at offset 0 and is level 0.
    return CheckDirectory(0, 0);
}

bool ResourceImage::CheckName(uint32_t offset) const
{
    if (!InSection(offset, 2)) return false;
    const uint32_t length = U16(mBytes + mRsrcOffset + offset);
    // The length counts UTF-16 units of 2 bytes, which follow the 2-byte length.
    return InSection(offset + 2, length * 2);
}

bool ResourceImage::CheckDirectory(uint32_t offset, int level)
{
    // Each directory is checked once per level, so shared subdirectories cannot multiply the work.
    if (!mChecked.insert({offset, level}).second) return true;
    if (!InSection(offset, 16)) return false;
    const uint8_t* d = mBytes + mRsrcOffset + offset;
    // The 16-byte header gives the named and id entry counts; 8-byte entries follow it.
    const uint32_t named = U16(d + 12), ids = U16(d + 14);
    if (!InSection(offset + 16, (named + ids) * 8)) return false;
    for (uint32_t i = 0; i < named + ids; ++i) {
        const uint8_t* e = d + 16 + 8 * i;
        const uint32_t name = U32(e), target = U32(e + 4);
        // Named entries come first, integer ids after them; languages are always ids.
        const bool isName = (name & HIGH_BIT) != 0;
        // The first `named` entries must have the high bit set and no later entry may.
        if (isName != (i < named)) return false;
        if (isName && (level == LANGUAGE_LEVEL || !CheckName(name & ~HIGH_BIT))) return false;
        if (!isName && name > 0xFFFF) return false;
        const bool isDirectory = (target & HIGH_BIT) != 0;
        // Levels 0 and 1 must point at subdirectories, level 2 only at data entries.
        if (isDirectory != (level < LANGUAGE_LEVEL)) return false;
        if (isDirectory) {
            if (!CheckDirectory(target & ~HIGH_BIT, level + 1)) return false;
        } else {
            if (!InSection(target, 16)) return false;
            const uint8_t* data = mBytes + mRsrcOffset + target;
            size_t unused;
            // A data entry holds the data's RVA and size; that range must lie in a section's bytes
            // in the file.
            if (!RvaToOffset(U32(data), U32(data + 4), unused)) return false;
            mDataEntries.insert(target);
        }
    }
    return true;
}

std::vector<ResourceEntry> ResourceImage::Entries(uint32_t directory) const
{
    std::vector<ResourceEntry> out;
    // Only directories that Parse checked are read.
    auto checked = mChecked.lower_bound({directory, 0});
    if (!mHasResources || checked == mChecked.end() || checked->first != directory) return out;
    const uint8_t* d = mBytes + mRsrcOffset + directory;
    const uint32_t count = uint32_t{U16(d + 12)} + U16(d + 14);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = d + 16 + 8 * i;
        ResourceEntry entry;
        const uint32_t name = U32(e);
        entry.target = U32(e + 4) & ~HIGH_BIT;
        if (name & HIGH_BIT) {
            const uint8_t* s = mBytes + mRsrcOffset + (name & ~HIGH_BIT);
            entry.key.isName = true;
            for (uint32_t k = 0, n = U16(s); k < n; ++k)
                entry.key.name += static_cast<char16_t>(U16(s + 2 + 2 * k));
        } else {
            entry.key.id = static_cast<uint16_t>(name);
        }
        out.push_back(std::move(entry));
    }
    return out;
}

bool ResourceImage::Find(uint32_t directory, const ResourceKey& wanted, ResourceEntry& found) const
{
    for (ResourceEntry& e : Entries(directory)) {
        // Named keys never match id keys, even with equal values.
        if (e.key.isName != wanted.isName) continue;
        if (wanted.isName ? e.key.name == wanted.name : e.key.id == wanted.id) {
            found = std::move(e);
            return true;
        }
    }
    return false;
}

const uint8_t* ResourceImage::DataEntryAt(uint32_t offset) const
{
    // Only offsets that CheckDirectory recorded as leaves are returned.
    return mDataEntries.count(offset) ? mBytes + mRsrcOffset + offset : nullptr;
}

bool ResourceImage::IsDataEntry(const uint8_t* entry) const
{
    // The pointer must lie inside the resource data before its offset is computed.
    if (!mHasResources || entry < mBytes + mRsrcOffset || entry >= mBytes + mRsrcOffset + mRsrcSize)
        return false;
    return mDataEntries.count(static_cast<uint32_t>(entry - (mBytes + mRsrcOffset))) != 0;
}

const uint8_t* ResourceImage::Data(const uint8_t* entry, uint32_t& size) const
{
    size_t offset = 0;
    size = U32(entry + 4);
    // The result is ignored because the entry must be one that Parse recorded.
    RvaToOffset(U32(entry), size, offset); // checked by Parse
    return mBytes + offset;
}

} // namespace platform::kernel
