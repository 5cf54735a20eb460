/*
 * Fills a LayerData with the palette indexes of an 8-bit picture, one byte per pixel, and builds
 * its 256-entry mask table from a layer number.
 */
#include "targets/LayerData.h"

#include <cstring>

#include "d3dx8.h"
#include "startup/MsgException.h"
#include "toolbox/ComRef.h"
#include "toolbox/Loaders.h"

void LayerData::Clear()
{
    mPixels.reset();
    mWidth = mHeight = 0;
}

void LayerData::Load(IDirect3DDevice8* device, const std::string& fileName)
{
    // Clearing first drops earlier pixels; the mask is zeroed as well, so masks must be set after
    // loading.
    Clear();
    std::memset(mMask, 0, sizeof mMask);
    D3DXIMAGE_INFO info{};
    // Loading as P8 into the scratch pool with no filtering and one level keeps the indexes
    // unchanged and lockable.
    ComRef<IDirect3DTexture8> texture(LoadTexture(device, fileName, 0, 0, 1, 0, D3DFMT_P8, D3DPOOL_SCRATCH,
                                                  D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0, &info, nullptr));
    D3DLOCKED_RECT lock{};
    if (texture->LockRect(0, &lock, nullptr, D3DLOCK_READONLY) != D3D_OK) FatalError(10);
    // The texture may be padded to a larger size; only the picture's own rows and columns are copied.
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    const uint32_t width = std::min(info.Width, desc.Width), height = std::min(info.Height, desc.Height);
    mPixels = std::make_unique<uint8_t[]>(static_cast<size_t>(width) * height);
    const BYTE* row = static_cast<const BYTE*>(lock.pBits);
    // Rows are stepped by the lock's pitch, which can be wider than the copied width.
    for (uint32_t y = 0; y < height; ++y, row += lock.Pitch)
        std::memcpy(&mPixels[size_t(y) * width], row, width);
    texture->UnlockRect(0);
    mWidth = width;
    mHeight = height;
}

void LayerData::SetLayerMask(uint32_t layer, uint32_t front, uint32_t behind)
{
    // For layer 3, entries 0 to 3 take behind and 4 to 255 take front, the same split as a depth
    // value greater than the layer.
    for (uint32_t i = 0; i < 256; ++i)
        mMask[i] = i <= layer ? behind : front;
}

void LayerData::SetSingleMask(uint32_t layer, uint32_t front, uint32_t rest)
{
    for (uint32_t i = 0; i < 256; ++i)
        mMask[i] = i == layer ? front : rest;
}
