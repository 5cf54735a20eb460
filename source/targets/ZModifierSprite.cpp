/*
 * Builds a depth-only mask over one billboard from the level's depth picture for the billboard's
 * layer. Create clamps the billboard's swept rectangle to the depth picture, chooses fixed or
 * moving mode, and makes a tiled 16-bit texture and a mesh just in front of the billboard. A fixed
 * mask fills every tile at once. A moving mask starts empty and relies on UpdateMask, called as
 * the billboard moves, to keep textures only in tiles under its current rectangle and park the
 * rest in a spare list that Clear releases.
 */
#include "targets/ZModifierSprite.h"

#include <algorithm>
#include <cstring>

#include "engine/DXGameRenderer.h"
#include "startup/MsgException.h"
#include "targets/BillboardSprite.h"
#include "targets/LayerData.h"

namespace {

constexpr D3DCOLOR WHITE = 0xFFFFFFFF;
// The mask lies half a layer in front of its billboard: nearer than the billboard, farther than the next
// layer.
constexpr float MASK_DEPTH_LEAD = 32.0f;

// Sets the tile edge for a moving mask to a sixth of the billboard's scaled size, rounded up to
// 16, 32 or 64 and capped at 64. A scaled width of 150 gives 25 and so 32-pixel tiles; a width of
// 600 gives 100 and so 64.
UINT MovingTileSize(int scaled)
{
    const int sixth = scaled / 6;
    return sixth <= 16 ? 16 : sixth <= 32 ? 32 : 64;
}

} // namespace

ZModifierSprite::~ZModifierSprite()
{
    ZModifierSprite::Clear();
}

void ZModifierSprite::Clear()
{
    // Spare tiles have already been taken out of the picture's grid, so this list alone still
    // holds them and they must be released here.
    for (IDirect3DTexture8* tile : mSpareTiles)
        tile->Release();
    mSpareTiles.clear();
    mFilled.clear();
    mMoving = false;
    mArea = {};
    SpriteBase::Clear();
}

bool ZModifierSprite::Create(DXGameRenderer& renderer, const BillboardSprite& billboard, LayerData& depth)
{
    Clear();
    RECT swept{};
    billboard.GetBounds(swept);
    // Clamped to the depth picture so that every pixel FillTile reads lies inside it; a swept
    // rectangle from -10 to 200 becomes 0 to 200.
    mArea = {std::max<LONG>(swept.left, 0), std::max<LONG>(swept.top, 0),
             std::min<LONG>(swept.right, static_cast<LONG>(depth.mWidth)),
             std::min<LONG>(swept.bottom, static_cast<LONG>(depth.mHeight))};
    if (mArea.right <= mArea.left || mArea.bottom <= mArea.top) return false;
    const UINT width = static_cast<UINT>(mArea.right - mArea.left),
               height = static_cast<UINT>(mArea.bottom - mArea.top);
    mLayer = billboard.Layer();
    // The mask is moving only for a large area (300 by 200 is 60000, above MOVING_AREA) whose
    // billboard is a path type or has a move type other than MoveNone; anything else is fixed.
    mMoving = static_cast<LONG>(width) * static_cast<LONG>(height) > MOVING_AREA &&
              !(!IsPathType(billboard.Type()) && billboard.mMoveType == MoveNone);

    IDirect3DDevice8* device = renderer.Device();
    auto picture = std::make_shared<TiledTexture>();
    if (mMoving) {
        picture->Create(device, MovingTileSize(billboard.ScaledWidth()),
                        MovingTileSize(billboard.ScaledHeight()), width, height, D3DFMT_A1R5G5B5, false, 1);
    } else {
        UINT tileWidth = width, tileHeight = height;
        renderer.FitTextureSize(tileWidth, tileHeight);
        picture->Create(device, tileWidth, tileHeight, width, height, D3DFMT_A1R5G5B5, true, 1);
    }
    mPicture = std::move(picture);
    mFilled.assign(mPicture->TileCount(), 0);
    if (!mMoving) {
        depth.SetLayerMask(mLayer, MASK_FRONT, MASK_BEHIND);
        for (UINT i = 0; i < mPicture->TileCount(); ++i)
            FillTile(i, depth);
    }
    CreateMesh(device,
               D3DXVECTOR3(static_cast<float>(mArea.left), static_cast<float>(mArea.top),
                           billboard.World()._43 + MASK_DEPTH_LEAD),
               1.0f, WHITE);
    return true;
}

void ZModifierSprite::FillTile(UINT index, const LayerData& depth)
{
    IDirect3DTexture8* tile = mPicture->Tile(index);
    if (!tile) return;
    D3DLOCKED_RECT lock{};
    if (tile->LockRect(0, &lock, nullptr, 0) != D3D_OK) FatalError(10);
    const TiledTexture& grid = *mPicture;
    // Tiles are numbered row by row, so index 5 in a 4-column grid is column 1, row 1, and its
    // pixels start at those numbers times the tile size.
    const UINT column = index % grid.mColumns, row = index / grid.mColumns;
    for (UINT y = 0; y < grid.mTileHeight; ++y) {
        auto* out =
            reinterpret_cast<uint16_t*>(static_cast<BYTE*>(lock.pBits) + static_cast<size_t>(y) * lock.Pitch);
        const UINT pictureY = row * grid.mTileHeight + y;
        for (UINT x = 0; x < grid.mTileWidth; ++x) {
            const UINT pictureX = column * grid.mTileWidth + x;
            uint16_t value = 0;
            // Texels past the picture's right or bottom edge in the last tiles stay 0; every other
            // texel takes the depth mask at the matching level pixel, offset by the area's corner.
            if (pictureX < grid.mPictureWidth && pictureY < grid.mPictureHeight)
                value = static_cast<uint16_t>(depth.mMask[depth.At(mArea.left + static_cast<int>(pictureX),
                                                                   mArea.top + static_cast<int>(pictureY))]);
            out[x] = value;
        }
    }
    tile->UnlockRect(0);
    mFilled[index] = 1;
}

void ZModifierSprite::UpdateMask(DXGameRenderer& renderer, const BillboardSprite& billboard)
{
    if (!mMoving || !mPicture) return;
    const RECT& screen = billboard.ProjectedBounds();
    // The projected rectangle is in screen pixels. Adding the eye position gives level pixels, and
    // subtracting the area's corner gives picture pixels, the space the tile grid uses.
    const LONG left = screen.left + static_cast<LONG>(renderer.Eye().x) - mArea.left;
    const LONG top = screen.top + static_cast<LONG>(renderer.Eye().y) - mArea.top;
    const LONG right = screen.right + static_cast<LONG>(renderer.Eye().x) - mArea.left;
    const LONG bottom = screen.bottom + static_cast<LONG>(renderer.Eye().y) - mArea.top;
    LayerData& depth = renderer.DepthPicture();
    bool maskSet = false;
    TiledTexture& grid = *mPicture;
    for (UINT row = 0; row < grid.mRows; ++row) {
        for (UINT column = 0; column < grid.mColumns; ++column) {
            const UINT index = row * grid.mColumns + column;
            const LONG x0 = static_cast<LONG>(column * grid.mTileWidth),
                       y0 = static_cast<LONG>(row * grid.mTileHeight);
            const bool under = x0 < right && x0 + static_cast<LONG>(grid.mTileWidth) > left && y0 < bottom &&
                               y0 + static_cast<LONG>(grid.mTileHeight) > top;
            IDirect3DTexture8* tile = grid.mTiles[index];
            if (!under) {
                if (tile) {
                    // A tile left behind gives its texture to the spare list and is marked
                    // unfilled, so that any later reuse refills it.
                    mSpareTiles.push_back(tile);
                    grid.mTiles[index] = nullptr;
                    mFilled[index] = 0;
                }
                continue;
            }
            if (!tile) {
                if (!mSpareTiles.empty()) {
                    // A newly covered tile reuses a spare texture before creating one; either way
                    // its contents are stale, hence the unfilled mark.
                    grid.mTiles[index] = mSpareTiles.back();
                    mSpareTiles.pop_back();
                } else {
                    grid.CreateTile(renderer.Device(), D3DFMT_A1R5G5B5, index, 1);
                }
                mFilled[index] = 0;
            }
            if (!mFilled[index]) {
                // The layer mask is set at most once per call, and only when some tile actually
                // needs filling.
                if (!maskSet) {
                    depth.SetLayerMask(mLayer, MASK_FRONT, MASK_BEHIND);
                    maskSet = true;
                }
                FillTile(index, depth);
            }
        }
    }
}
