#pragma once
// The localized text table: 98 texts from the resource library's "TXT_FILE" 141, loaded once at start-up.
// "text n" is Text(n).
#include <cstddef>

constexpr int TEXT_COUNT = 98;
constexpr int TEXT_RESOURCE_ID = 141;
constexpr const char* TEXT_RESOURCE_TYPE = "TXT_FILE";

// The entry point keeps one of these on its stack; destroying it frees the texts.
class TextTable {
public:
    TextTable() = default;
    ~TextTable() { FreeTexts(); }
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // Fills the 98 slots from the resource bytes, or raises the fixed three-language fatal error when the bytes
    // are missing (null) or hold fewer than 98 texts. Texts are separated by any run of CR and LF bytes.
    static void LoadTexts(const void* data, size_t size);
    static void FreeTexts();
    static bool IsLoaded();
};

// Text n (0 to 97); an empty string while the table is not loaded or for a number out of range.
const char* Text(int n);
