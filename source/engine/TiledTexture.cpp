/*
 * Cuts one picture into a grid of Direct3D 8 textures, called tiles, and manages their references.
 * SetSizes clamps the tile size to the device's limits and sizes the grid with a null slot per
 * tile. Create, CreateTile or SetTile then fill the slots, or CreateFromTexture builds every tile
 * and copies each mip level from its part of a source texture. DropEmptyTiles can later release
 * tiles with no visible pixel. Release frees every tile and zeroes the sizes, and both the
 * destructor and the two builders call it first, so a grid can be rebuilt in place.
 */
#include "engine/TiledTexture.h"

#include <algorithm>
#include <cstring>

#include "d3dx8.h"
#include "startup/MsgException.h"
#include "toolbox/ComRef.h"

namespace {

constexpr DWORD COPY_COLOUR_KEY = 0x00FF00FF;

// Formats without an alpha channel cannot hold transparent pixels, so DropEmptyTiles leaves their
// tiles alone.
bool IsAlphaLess(D3DFORMAT format)
{
    return format == D3DFMT_R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

// Any failure to get a surface ends the game through FatalError(15), so callers never receive a
// null surface.
ComRef<IDirect3DSurface8> SurfaceLevel(IDirect3DTexture8* texture, UINT level)
{
    ComRef<IDirect3DSurface8> surface;
    if (texture->GetSurfaceLevel(level, surface.out()) != D3D_OK || !surface) FatalError(15);
    return surface;
}

// Whether a locked level holds a pixel that is not fully transparent.
bool HasVisiblePixel(const D3DLOCKED_RECT& lock, UINT width, UINT height, D3DFORMAT format)
{
    // Rows are stepped by the lock's Pitch, not by width times pixel size, because a locked row
    // can be longer than its pixels.
    const BYTE* row = static_cast<const BYTE*>(lock.pBits);
    for (UINT y = 0; y < height; ++y, row += lock.Pitch) {
        if (format == D3DFMT_A8R8G8B8) {
            for (UINT x = 0; x < width; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, row + 4 * x, 4);
                // In A8R8G8B8 the alpha is the top byte, so any value above 0x00FFFFFF has a
                // non-zero alpha.
                if (pixel > 0x00FFFFFFu) return true;
            }
        } else {
            for (UINT x = 0; x < width; ++x) {
                uint16_t pixel;
                std::memcpy(&pixel, row + 2 * x, 2);
                // The other format reaching here is A1R5G5B5, whose top bit is the one alpha bit.
                if (pixel & 0x8000) return true;
            }
        }
    }
    return false;
}

} // namespace

TiledTexture::~TiledTexture()
{
    Release();
}

// Each tile side is clamped to the device's largest texture side and to at least 2. The column and
// row counts round up: a 1000 pixel wide picture with 256 pixel tiles gets 4 columns, the last
// holding 232 pixel columns of the picture.
void TiledTexture::SetSizes(IDirect3DDevice8* device, UINT tileWidth, UINT tileHeight, UINT pictureWidth,
                            UINT pictureHeight)
{
    D3DCAPS8 caps{};
    device->GetDeviceCaps(&caps);
    mTileWidth = std::max(2u, std::min<UINT>(tileWidth, caps.MaxTextureWidth));
    mTileHeight = std::max(2u, std::min<UINT>(tileHeight, caps.MaxTextureHeight));
    mPictureWidth = pictureWidth;
    mPictureHeight = pictureHeight;
    mColumns = (pictureWidth + mTileWidth - 1) / mTileWidth;
    mRows = (pictureHeight + mTileHeight - 1) / mTileHeight;
    // The grid is row-major, so tile (column c, row r) sits at index r * mColumns + c.
    mTiles.assign(static_cast<size_t>(mColumns) * mRows, nullptr);
}

void TiledTexture::Create(IDirect3DDevice8* device, UINT tileWidth, UINT tileHeight, UINT pictureWidth,
                          UINT pictureHeight, D3DFORMAT format, bool makeTiles, UINT mipLevels)
{
    // Release runs first, so tiles of an earlier grid are freed before the sizes change.
    Release();
    SetSizes(device, tileWidth, tileHeight, pictureWidth, pictureHeight);
    if (!makeTiles) return;
    for (UINT i = 0; i < mTiles.size(); ++i)
        CreateTile(device, format, i, mipLevels);
}

// A tile already in the slot is released before the new texture replaces it. Creation failure is
// fatal. Textures go in the managed pool.
void TiledTexture::CreateTile(IDirect3DDevice8* device, D3DFORMAT format, UINT index, UINT mipLevels)
{
    if (index >= mTiles.size()) return;
    if (mTiles[index]) mTiles[index]->Release();
    mTiles[index] = nullptr;
    if (device->CreateTexture(mTileWidth, mTileHeight, mipLevels, 0, format, D3DPOOL_MANAGED,
                              &mTiles[index]) != D3D_OK)
        FatalError(9, mTileWidth, mTileHeight, static_cast<uint32_t>(format));
}

// The device comes from the source texture, so the tiles are created on the same device as the
// source.
void TiledTexture::CreateFromTexture(IDirect3DTexture8* source, UINT tileWidth, UINT tileHeight,
                                     D3DFORMAT format, UINT mipLevels)
{
    Release();
    ComRef<IDirect3DSurface8> sourceSurface = SurfaceLevel(source, 0);
    D3DSURFACE_DESC desc{};
    sourceSurface->GetDesc(&desc);
    if (format == D3DFMT_UNKNOWN) format = desc.Format;
    ComRef<IDirect3DDevice8> device;
    source->GetDevice(device.out());

    SetSizes(device.get(), tileWidth, tileHeight, desc.Width, desc.Height);
    for (UINT i = 0; i < mTiles.size(); ++i)
        CreateTile(device.get(), format, i, mipLevels);
    // Every tile is made with the same size, format and mip count, so the first tile's level count
    // holds for all of them.
    const UINT levels = mTiles.empty() ? 0 : mTiles[0]->GetLevelCount();

    UINT index = 0;
    // The loops walk the picture in the same row-major order as the grid index. The source
    // rectangle is cut short at the right and bottom edges: with a 1000 pixel picture and 256
    // pixel tiles, the last column copies x 768 to 1000.
    for (UINT y = 0; y < mPictureHeight; y += mTileHeight) {
        for (UINT x = 0; x < mPictureWidth; x += mTileWidth, ++index) {
            const RECT from{static_cast<LONG>(x), static_cast<LONG>(y),
                            static_cast<LONG>(std::min(x + mTileWidth, mPictureWidth)),
                            static_cast<LONG>(std::min(y + mTileHeight, mPictureHeight))};
            for (UINT level = 0; level < levels; ++level) {
                ComRef<IDirect3DSurface8> target = SurfaceLevel(mTiles[index], level);
                // Level 0 is copied without filtering. The smaller levels are point-filtered down
                // from the same source rectangle. Pixels matching the colour key are replaced with
                // transparent black, following D3DX's colour key rule.
                if (D3DXLoadSurfaceFromSurface(target.get(), nullptr, nullptr, sourceSurface.get(), nullptr,
                                               &from, level == 0 ? D3DX_FILTER_NONE : D3DX_FILTER_POINT,
                                               COPY_COLOUR_KEY) != D3D_OK)
                    FatalError(13);
            }
        }
    }
}

// The grid takes over the caller's reference without adding one. It releases the texture when the
// slot is replaced or the grid is released.
void TiledTexture::SetTile(UINT index, IDirect3DTexture8* texture)
{
    if (index >= mTiles.size()) return;
    if (mTiles[index]) mTiles[index]->Release();
    mTiles[index] = texture;
}

// The whole source level 0 is stretched into each level of the tile. Levels are visited from the
// smallest to level 0.
bool TiledTexture::CopyToTile(UINT index, IDirect3DTexture8* source)
{
    if (index >= mTiles.size() || !mTiles[index]) return false;
    ComRef<IDirect3DSurface8> sourceSurface = SurfaceLevel(source, 0);
    for (UINT level = mTiles[index]->GetLevelCount(); level-- > 0;) {
        ComRef<IDirect3DSurface8> target = SurfaceLevel(mTiles[index], level);
        if (D3DXLoadSurfaceFromSurface(target.get(), nullptr, nullptr, sourceSurface.get(), nullptr, nullptr,
                                       D3DX_FILTER_POINT, COPY_COLOUR_KEY) != D3D_OK)
            FatalError(13);
    }
    return true;
}

// Tiles are checked from the last index back. The format is taken from the first non-null tile
// found and is assumed to hold for the rest. An alpha-less format returns at once without dropping
// anything. Formats other than A8R8G8B8 and A1R5G5B5 are fatal.
void TiledTexture::DropEmptyTiles()
{
    D3DFORMAT format = D3DFMT_UNKNOWN;
    for (size_t i = mTiles.size(); i-- > 0;) {
        IDirect3DTexture8* tile = mTiles[i];
        if (!tile) continue;
        D3DSURFACE_DESC desc{};
        tile->GetLevelDesc(0, &desc);
        if (format == D3DFMT_UNKNOWN) {
            format = desc.Format;
            if (IsAlphaLess(format)) return;
        }
        if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_A1R5G5B5)
            FatalError(2, static_cast<uint32_t>(format));
        D3DLOCKED_RECT lock{};
        // The level is locked read-only and unlocked before any release, so a tile is never
        // released while locked.
        if (tile->LockRect(0, &lock, nullptr, D3DLOCK_READONLY) != D3D_OK) FatalError(10);
        const bool visible = HasVisiblePixel(lock, desc.Width, desc.Height, format);
        tile->UnlockRect(0);
        if (!visible) {
            tile->Release();
            mTiles[i] = nullptr;
        }
    }
}

void TiledTexture::SetPriority(DWORD priority)
{
    for (IDirect3DTexture8* tile : mTiles)
        if (tile) tile->SetPriority(priority);
}

void TiledTexture::PreLoad()
{
    for (IDirect3DTexture8* tile : mTiles)
        if (tile) tile->PreLoad();
}

// Besides freeing every tile, the sizes and the grid counts are zeroed. TileCount and Tile then
// report an empty grid.
void TiledTexture::Release()
{
    for (IDirect3DTexture8* tile : mTiles)
        if (tile) tile->Release();
    mTiles.clear();
    mColumns = mRows = 0;
    mPictureWidth = mPictureHeight = 0;
    mTileWidth = mTileHeight = 0;
}
