#pragma once
// A picture sprite: a picture file (the level picture, the background) in a tiled texture, drawn in world
// space with its top-left corner at the origin, one pixel a unit.
#include <string>

#include "targets/SpriteBase.h"

class Sprite : public SpriteBase {
  public:
    // The whole texture (level 0) in tiles of the given size and format (0: the texture's), then the mesh.
    virtual void CreateFromTexture(IDirect3DTexture8* texture, DXRenderer& renderer, UINT tileWidth,
                                   UINT tileHeight, D3DFORMAT format, UINT mipLevels);
    // The picture file at its own size in the given texture format (magenta is transparent), then as above;
    // tiles that came out fully transparent are dropped. A tile size of 0 lets the renderer fit one.
    virtual void LoadPicture(const std::string& fileName, D3DFORMAT format, DXRenderer& renderer,
                             UINT tileWidth, UINT tileHeight, UINT mipLevels);

    UINT Width() const { return mPicture ? mPicture->mPictureWidth : 0; }
    UINT Height() const { return mPicture ? mPicture->mPictureHeight : 0; }
};
