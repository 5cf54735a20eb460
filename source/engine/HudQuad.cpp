/*
 * Draws rectangles given in screen pixels as two textured triangles in world space, shifted by the
 * renderer's view offset so they follow the camera. HudPicture owns one texture, keeps the image's
 * own size and the share of the texture it fills, and draws itself at that size through
 * DrawHudQuad.
 */
#include "engine/HudQuad.h"

#include "engine/DXGameRenderer.h"
#include "targets/SpriteBase.h"
#include "toolbox/Loaders.h"

void DrawHudQuad(const DXGameRenderer& game, IDirect3DTexture8* texture, const HudQuad& q)
{
    IDirect3DDevice8* device = game.Device();
    if (!device || !texture) return;
    // The view offset keeps the quad fixed on screen: left 10 with an offset of 100 gives x0 =
    // 110.
    const float x0 = q.left + game.ViewOffsetX(), y0 = q.top + game.ViewOffsetY();
    const float x1 = x0 + q.width, y1 = y0 + q.height;
    const SpriteVertex v[6] = {
        {x0, y0, q.depth, 0, 0, 1, q.colour, 0, 0},      {x1, y1, q.depth, 0, 0, 1, q.colour, q.uMax, q.vMax},
        {x0, y1, q.depth, 0, 0, 1, q.colour, 0, q.vMax}, {x0, y0, q.depth, 0, 0, 1, q.colour, 0, 0},
        {x1, y0, q.depth, 0, 0, 1, q.colour, q.uMax, 0}, {x1, y1, q.depth, 0, 0, 1, q.colour, q.uMax, q.vMax},
    };
    // The vertices are already world coordinates, so the world transform is reset; one left by a
    // glyph drawn before would move them.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetVertexShader(SPRITE_VERTEX_FVF);
    device->SetTexture(0, texture);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(SpriteVertex));
}

void HudPicture::Load(IDirect3DDevice8* device, const std::string& path)
{
    Release();
    D3DXIMAGE_INFO info{};
    mTexture = LoadTexture(device, path, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                           D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0xFFFF00FF, &info, nullptr);
    D3DSURFACE_DESC desc{};
    mTexture->GetLevelDesc(0, &desc);
    mWidth = info.Width;
    mHeight = info.Height;
    // The texture can be larger than the image: a 300-pixel image in a 512-wide texture gives uMax
    // ≈ 0.59, so only the image is sampled.
    mUMax = desc.Width ? static_cast<float>(mWidth) / static_cast<float>(desc.Width) : 1.0f;
    mVMax = desc.Height ? static_cast<float>(mHeight) / static_cast<float>(desc.Height) : 1.0f;
}

void HudPicture::Release()
{
    if (mTexture) mTexture->Release();
    mTexture = nullptr;
    mWidth = mHeight = 0;
}

void HudPicture::Draw(const DXGameRenderer& game, float left, float top, float depth, D3DCOLOR colour) const
{
    DrawHudQuad(
        game, mTexture,
        {left, top, static_cast<float>(mWidth), static_cast<float>(mHeight), depth, mUMax, mVMax, colour});
}
