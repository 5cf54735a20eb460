#pragma once
// One byte of state flags of a billboard: bit 0 "shown", bit 1 a mark of the game's (a hit gag stays hidden).
// A billboard counts as shown only when the byte is exactly 1.
#include <cstdint>

class Visibility {
  public:
    void SetShown(bool shown) { mFlags = shown ? (mFlags | 1) : (mFlags & ~1); }
    void SetMarked(bool marked) { mFlags = marked ? (mFlags | 2) : (mFlags & ~2); }
    bool IsMarked() const { return (mFlags & 2) != 0; }
    bool IsShown() const { return mFlags == 1; }

    uint8_t mFlags = 0;
};
