/*
 * Holds the 98 localized texts in process-wide slots. LoadTexts splits the resource bytes into
 * lines, and Text hands them out until FreeTexts empties the slots.
 */
#include "text/TextTable.h"

#include <cstring>
#include <memory>

#include "startup/MsgException.h"

namespace {

std::unique_ptr<char[]> gSlots[TEXT_COUNT];
bool gLoaded = false;

bool IsBreak(unsigned char c) { return c == '\r' || c == '\n'; }

} // namespace

void TextTable::LoadTexts(const void* data, size_t size)
{
    FreeTexts();
    if (!data) FatalErrorFixed(MSG_NO_LOCALIZED_TEXTS);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::unique_ptr<char[]> slots[TEXT_COUNT];
    size_t pos = 0;
    for (int n = 0; n < TEXT_COUNT; ++n) {
        while (pos < size && IsBreak(bytes[pos])) ++pos;
        if (pos >= size) FatalErrorFixed(MSG_NO_LOCALIZED_TEXTS);
        size_t start = pos;
        while (pos < size && !IsBreak(bytes[pos])) ++pos;
        size_t length = pos - start;
        slots[n] = std::make_unique<char[]>(length + 1);
        std::memcpy(slots[n].get(), bytes + start, length);
        slots[n][length] = 0;
    }
    // Slots are committed only after all 98 texts have been read. A short resource stops in the
    // fatal error with the table already freed and marked unloaded.
    for (int n = 0; n < TEXT_COUNT; ++n) gSlots[n] = std::move(slots[n]);
    gLoaded = true;
}

void TextTable::FreeTexts()
{
    for (auto& slot : gSlots) slot.reset();
    gLoaded = false;
}

bool TextTable::IsLoaded() { return gLoaded; }

const char* Text(int n)
{
    if (!gLoaded || n < 0 || n >= TEXT_COUNT) return "";
    return gSlots[n].get();
}
