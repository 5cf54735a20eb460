#pragma once
// One schedule of targets: which billboard comes out when (start offsets in ms) and with which duration
// table, sorted by start offset. The end is the latest start offset plus show duration of the entries added
// with end tracking.
#include <cstdint>
#include <vector>

#include "win32_base.h"

class BillboardSprite;

struct WaveEntry {
    BillboardSprite* billboard = nullptr;
    DWORD startOffset = 0;
    uint32_t difficulty = 0;
};

class BillboardWave {
  public:
    // Inserts before the first entry that starts later (equal offsets keep their order); returns its index.
    UINT AddEntry(const WaveEntry& entry, bool trackEnd);
    // Appends the other wave after this one in time.
    void Merge(const BillboardWave& other);

    std::vector<WaveEntry> mEntries;
    DWORD mEnd = 0;
};
