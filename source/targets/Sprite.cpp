/*
 * Builds a picture sprite from a texture or a picture file. The texture is cut into tiles held by
 * a new shared tiled picture, and a white mesh at the origin with scale 1 is laid over them.
 */
#include "targets/Sprite.h"

#include "engine/DXRenderer.h"
#include "toolbox/ComRef.h"
#include "toolbox/Loaders.h"

namespace {
constexpr D3DCOLOR COLOUR_KEY = 0xFFFF00FF;
constexpr D3DCOLOR WHITE = 0xFFFFFFFF;
} // namespace

void Sprite::CreateFromTexture(IDirect3DTexture8* texture, DXRenderer& renderer, UINT tileWidth,
                               UINT tileHeight, D3DFORMAT format, UINT mipLevels)
{
    // Clear releases the old vertex buffer and only this sprite's reference to the previous
    // picture, so other holders of that picture keep it.
    Clear();
    auto picture = std::make_shared<TiledTexture>();
    picture->CreateFromTexture(texture, tileWidth, tileHeight, format, mipLevels);
    mPicture = std::move(picture);
    CreateMesh(renderer.Device(), D3DXVECTOR3(0, 0, 0), 1.0f, WHITE);
}

void Sprite::LoadPicture(const std::string& fileName, D3DFORMAT format, DXRenderer& renderer, UINT tileWidth,
                         UINT tileHeight, UINT mipLevels)
{
    D3DXIMAGE_INFO info{};
    GetImageInfo(fileName, &info);
    // A tile width or height of 0 makes the tile the whole picture, and both values then go to the
    // renderer to be fitted.
    if (tileWidth == 0 || tileHeight == 0) {
        tileWidth = info.Width;
        tileHeight = info.Height;
        renderer.FitTextureSize(tileWidth, tileHeight);
    }
    ComRef<IDirect3DTexture8> texture(LoadTexture(renderer.Device(), fileName, info.Width, info.Height, 1, 0,
                                                  format, D3DPOOL_SCRATCH, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
                                                  COLOUR_KEY, nullptr, nullptr));
    CreateFromTexture(texture.get(), renderer, tileWidth, tileHeight, format, mipLevels);
    // Runs only after the tiles exist, because the empty ones can only be found once they are
    // built.
    mPicture->DropEmptyTiles();
}
