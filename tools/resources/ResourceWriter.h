#pragma once
// Builds resource-only PE32 DLLs: the resource library format that LoadLibraryA / FindResourceA read.
// The output is deterministic (time stamps 0, fixed layout), so the same resources give the same bytes.
#include <cstdint>
#include <string>
#include <vector>

// A resource type or name: an integer id, or a name, stored upper-cased as the resource compiler does
// (FindResourceA upper-cases the name it looks for).
struct ResKey {
    bool isName = false;
    uint16_t id = 0;
    std::u16string name;

    static ResKey Id(uint16_t id) { return ResKey{false, id, {}}; }
    // A name from Windows-1252 bytes.
    static ResKey Name(const std::string& windows1252);
    // "TXT_FILE" or 141 in text form; std::string for printing.
    std::string Text() const;
};

bool operator<(const ResKey& a, const ResKey& b); // the order of a resource directory: names, then ids
bool operator==(const ResKey& a, const ResKey& b);

constexpr uint16_t RES_TYPE_ICON = 3;
constexpr uint16_t RES_TYPE_BITMAP = 2;
constexpr uint16_t RES_TYPE_RCDATA = 10;
constexpr uint16_t RES_TYPE_GROUP_ICON = 14;

class ResourceSet {
  public:
    // Each returns false and sets error when the input is not acceptable.
    bool Add(const ResKey& type, const ResKey& name, uint16_t language, std::vector<uint8_t> data,
             std::string& error);
    // A .bmp file as an RT_BITMAP resource: the file without its 14-byte file header.
    bool AddBitmap(const ResKey& name, uint16_t language, const std::vector<uint8_t>& bmp,
                   std::string& error);
    // A .ico file as one RT_ICON per image (ids after the highest RT_ICON id so far) and an RT_GROUP_ICON
    // with the given name that lists them.
    bool AddIcon(const ResKey& name, uint16_t language, const std::vector<uint8_t>& ico, std::string& error);

    std::vector<uint8_t> BuildDll() const;

  private:
    struct Item {
        ResKey type, name;
        uint16_t language;
        std::vector<uint8_t> data;
    };
    std::vector<Item> mItems;
};
