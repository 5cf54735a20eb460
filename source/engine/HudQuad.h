#pragma once
// Flat pictures of the heads-up display: a textured rectangle in screen pixels, drawn in world space in front
// of the scene (depths near the eye at 16640), moved with the camera so that it stays in place on the screen.
#include <string>

#include "d3d8.h"

class DXGameRenderer;

struct HudQuad {
    float left, top, width, height; // screen pixels
    float depth;                    // the world z; the HUD uses 16512 to 16576
    float uMax = 1.0f, vMax = 1.0f; // texture coordinates of the right and bottom edges
    D3DCOLOR colour = 0xFFFFFFFF;
};

void DrawHudQuad(const DXGameRenderer& game, IDirect3DTexture8* texture, const HudQuad& quad);

// A picture of the interface folders (magenta transparent) in a texture, drawn at its own size.
class HudPicture {
  public:
    HudPicture() = default;
    ~HudPicture() { Release(); }
    HudPicture(const HudPicture&) = delete;
    HudPicture& operator=(const HudPicture&) = delete;

    // Failure is the fatal error with text 3.
    void Load(IDirect3DDevice8* device, const std::string& path);
    void Release();
    // Its top-left corner at a screen point.
    void Draw(const DXGameRenderer& game, float left, float top, float depth,
              D3DCOLOR colour = 0xFFFFFFFF) const;

    IDirect3DTexture8* Texture() const { return mTexture; }
    UINT Width() const { return mWidth; }
    UINT Height() const { return mHeight; }
    float UMax() const { return mUMax; }
    float VMax() const { return mVMax; }

  private:
    IDirect3DTexture8* mTexture = nullptr;
    UINT mWidth = 0, mHeight = 0;
    float mUMax = 1, mVMax = 1;
};
