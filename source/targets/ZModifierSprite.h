#pragma once
// The scenery in front of a billboard: a mask picture, opaque where the depth picture stands in front of the
// billboard's layer, laid over the billboard. The game draws it into the depth buffer only, so that the
// billboard is hidden behind the scenery, and its hit test tells whether a shot at a covered point is
// stopped.
//
// A fixed z-modifier covers the billboard's whole swept rectangle at once. A moving one (a billboard that
// sweeps a large area) keeps masks only in the tiles under the billboard's current rectangle, recycling the
// textures of the tiles it leaves.
#include <vector>

#include "targets/SpriteBase.h"

class DXGameRenderer;
class BillboardSprite;
class LayerData;

class ZModifierSprite : public SpriteBase {
  public:
    static constexpr uint32_t MASK_FRONT = 0xFAAA;
    static constexpr uint32_t MASK_BEHIND = 0;
    static constexpr LONG MOVING_AREA = 46080;

    ~ZModifierSprite() override;
    void Clear() override;

    // False when the billboard's swept rectangle lies outside the depth picture.
    bool Create(DXGameRenderer& renderer, const BillboardSprite& billboard, LayerData& depth);
    // Fills the tiles under the billboard's current screen rectangle (moving z-modifiers only).
    void UpdateMask(DXGameRenderer& renderer, const BillboardSprite& billboard);

    bool IsMoving() const { return mMoving; }
    const RECT& Area() const { return mArea; }

  private:
    void FillTile(UINT index, const LayerData& depth);

    bool mMoving = false;
    uint32_t mLayer = 0;
    RECT mArea{}; // in level pixels
    std::vector<IDirect3DTexture8*> mSpareTiles;
    std::vector<uint8_t> mFilled; // per tile: the mask in its texture is current
};
