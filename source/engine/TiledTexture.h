#pragma once
// One picture cut into a grid of equally sized textures, the tiles, row by row from the top left. A tile's
// top-left pixel is the picture's pixel at (column x tile width, row x tile height); the tiles of the right
// and bottom edges hold only part of the picture, the rest of them transparent black. A null tile is empty:
// it is not drawn. The grid holds one reference on every tile it keeps.
#include <vector>

#include "d3d8.h"

class TiledTexture {
  public:
    TiledTexture() = default;
    virtual ~TiledTexture();
    TiledTexture(const TiledTexture&) = delete;
    TiledTexture& operator=(const TiledTexture&) = delete;

    // Releases the current grid, stores and clamps the sizes and sizes the grid; with makeTiles every tile is
    // created, otherwise all stay empty.
    void Create(IDirect3DDevice8* device, UINT tileWidth, UINT tileHeight, UINT pictureWidth,
                UINT pictureHeight, D3DFORMAT format, bool makeTiles, UINT mipLevels);
    // A grid of the source's level-0 size filled from the source, every level of every tile. Format 0 takes
    // the source's format.
    void CreateFromTexture(IDirect3DTexture8* source, UINT tileWidth, UINT tileHeight, D3DFORMAT format,
                           UINT mipLevels);
    // Indexes outside the grid are ignored (CopyToTile then returns false).
    void CreateTile(IDirect3DDevice8* device, D3DFORMAT format, UINT index, UINT mipLevels);
    void SetTile(UINT index, IDirect3DTexture8* texture);
    bool CopyToTile(UINT index, IDirect3DTexture8* source);
    // Releases every tile whose pixels are all fully transparent.
    void DropEmptyTiles();
    void SetPriority(DWORD priority);
    void PreLoad();
    void Release();

    UINT TileCount() const { return static_cast<UINT>(mTiles.size()); }
    IDirect3DTexture8* Tile(UINT index) const { return index < mTiles.size() ? mTiles[index] : nullptr; }

    std::vector<IDirect3DTexture8*> mTiles;
    UINT mColumns = 0, mRows = 0;
    UINT mPictureWidth = 0, mPictureHeight = 0;
    UINT mTileWidth = 0, mTileHeight = 0;

  private:
    void SetSizes(IDirect3DDevice8* device, UINT tileWidth, UINT tileHeight, UINT pictureWidth,
                  UINT pictureHeight);
};
