/*
 * AddEntry keeps mEntries sorted by start offset and, when asked, stretches mEnd to cover the
 * entry's show. Merge appends another wave shifted by this wave's end, then adds the other wave's
 * end.
 */
#include "targets/BillboardWave.h"

#include <algorithm>

#include "targets/BillboardSprite.h"

UINT BillboardWave::AddEntry(const WaveEntry& entry, bool trackEnd)
{
    if (trackEnd)
        mEnd = std::max(mEnd, entry.startOffset + entry.billboard->GetShowDuration(entry.difficulty));
    auto at = std::upper_bound(mEntries.begin(), mEntries.end(), entry.startOffset,
                               [](DWORD offset, const WaveEntry& e) { return offset < e.startOffset; });
    return static_cast<UINT>(mEntries.insert(at, entry) - mEntries.begin());
}

void BillboardWave::Merge(const BillboardWave& other)
{
    for (WaveEntry entry : other.mEntries) {
        // With this wave's end at 5000 and the other's at 3000, an entry at 200 moves to 5200 and
        // the end becomes 8000.
        entry.startOffset += mEnd;
        mEntries.push_back(entry);
    }
    mEnd += other.mEnd;
}
