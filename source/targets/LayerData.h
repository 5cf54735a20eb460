#pragma once
// The depth picture of a level in memory: one byte per pixel, the palette index of the 8-bit picture (the
// colours behind the indexes are never used). Scenery at a pixel stands in front of a billboard on layer L
// when the pixel's depth value is greater than L; the billboard's depth coordinate is L x 64.
#include <cstdint>
#include <memory>
#include <string>

#include "d3d8.h"

class LayerData {
  public:
    // Replaces the pixels by those of the picture; a texture that cannot be locked raises text 10.
    void Load(IDirect3DDevice8* device, const std::string& fileName);
    void Clear();

    // The depth value at a pixel; 0 outside the picture.
    uint8_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= mWidth || static_cast<uint32_t>(y) >= mHeight)
            return 0;
        return mPixels[static_cast<size_t>(y) * mWidth + static_cast<uint32_t>(x)];
    }
    bool Empty() const { return !mPixels; }

    // Mask table: entries 0 to layer take `behind`, the rest `front`.
    void SetLayerMask(uint32_t layer, uint32_t front, uint32_t behind);
    // Every entry takes `rest`, the layer's entry `front`.
    void SetSingleMask(uint32_t layer, uint32_t front, uint32_t rest);

    uint32_t mWidth = 0;
    uint32_t mHeight = 0;
    std::unique_ptr<uint8_t[]> mPixels;
    uint32_t mMask[256] = {};
};
