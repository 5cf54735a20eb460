#pragma once
// The resource tree of a PE image (a resource-only DLL), checked completely when the image is loaded so that
// no lookup can read outside the image, whatever its bytes.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace platform::kernel {

// A resource type, name or language key: an integer id or a UTF-16 name.
struct ResourceKey {
    bool isName = false;
    uint16_t id = 0;
    std::u16string name;
};

struct ResourceEntry {
    ResourceKey key;
    uint32_t target; // offset in the resource section: a subdirectory, or at the language level a data entry
};

class ResourceImage {
  public:
    // Checks the headers and every directory, name and data entry reachable from the resource directory.
    // False when anything is malformed or lies outside the image. An image without a resource directory is
    // valid and has no resources.
    bool Parse(const uint8_t* bytes, size_t size);

    bool HasResources() const { return mHasResources; }
    // The entries of the directory at a section offset (0 is the root), named entries first.
    std::vector<ResourceEntry> Entries(uint32_t directory) const;
    // The entry whose key equals the wanted one; false when there is none.
    bool Find(uint32_t directory, const ResourceKey& wanted, ResourceEntry& found) const;

    // The data entry at a section offset: where its bytes are and how many. Only offsets of data entries
    // found by Parse are accepted.
    const uint8_t* DataEntryAt(uint32_t offset) const;
    bool IsDataEntry(const uint8_t* entry) const;
    const uint8_t* Data(const uint8_t* entry, uint32_t& size) const;

  private:
    struct Section {
        uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
    };
    const Section* SectionOf(uint32_t rva) const;
    uint64_t BytesInFile(const Section& s) const;
    // File offset of n bytes at an RVA, when they lie in a section's raw data inside the file.
    bool RvaToOffset(uint32_t rva, uint32_t n, size_t& offset) const;
    bool CheckDirectory(uint32_t offset, int level);
    bool CheckName(uint32_t offset) const;
    bool InSection(uint32_t offset, uint32_t n) const
    {
        return offset <= mRsrcSize && n <= mRsrcSize - offset;
    }

    const uint8_t* mBytes = nullptr;
    size_t mSize = 0;
    std::vector<Section> mSections;
    bool mHasResources = false;
    size_t mRsrcOffset = 0; // file offset of the resource directory
    uint32_t mRsrcSize = 0; // bytes of the section from there on that the file holds
    std::set<std::pair<uint32_t, int>> mChecked;
    std::set<uint32_t> mDataEntries;
};

} // namespace platform::kernel
