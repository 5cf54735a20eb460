// The sprites' hit test: a ray through the picture's triangles, then the texel under the hit by the tile's
// format.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/D3DTestSupport.h"
#include "support/GameFixture.h"
#include "support/Raised.h"
#include "targets/Sprite.h"

namespace {

// A texture 16 x 8: the left half transparent, the right half opaque, in a format; DXT1 is written block by
// block (three-colour blocks whose left texels use the transparent index 3).
IDirect3DTexture8* HalfOpaque(IDirect3DDevice8* device, D3DFORMAT format)
{
    if (format != D3DFMT_DXT1)
        return d3dtest::MakeTexture(device, 16, 8, format,
                                    [](UINT, UINT x, UINT) { return x < 8 ? 0x00000000u : 0xFF808080u; });
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(16, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture))) return nullptr;
    D3DLOCKED_RECT lock{};
    texture->LockRect(0, &lock, nullptr, 0);
    for (int by = 0; by < 2; ++by) {
        for (int bx = 0; bx < 4; ++bx) {
            uint8_t* block = static_cast<uint8_t*>(lock.pBits) + by * lock.Pitch + bx * 8;
            const uint16_t c0 = 0x1000, c1 = 0x2000; // c0 <= c1: three colours and transparent
            const uint32_t indexes = bx < 2 ? 0xFFFFFFFFu : 0x00000000u;
            std::memcpy(block, &c0, 2);
            std::memcpy(block + 2, &c1, 2);
            std::memcpy(block + 4, &indexes, 4);
        }
    }
    texture->UnlockRect(0);
    return texture;
}

class SpriteHitTest : public gametest::GameRendererFixture {
  protected:
    bool Shoot(Sprite& sprite, float x, float y, UINT& texelX, UINT& texelY)
    {
        return sprite.HitTest(D3DXVECTOR3(x, y, 16640.0f), D3DXVECTOR3(0, 0, -1), texelX, texelY);
    }
};

} // namespace

TEST_F(SpriteHitTest, TransparentTexelsMissAndOpaqueOnesHitInEveryFormat)
{
    struct Case {
        D3DFORMAT format;
        bool leftHits; // formats without alpha are opaque everywhere
    };
    const Case cases[] = {{D3DFMT_A8R8G8B8, false}, {D3DFMT_A1R5G5B5, false}, {D3DFMT_DXT1, false},
                          {D3DFMT_X8R8G8B8, true},  {D3DFMT_R5G6B5, true},    {D3DFMT_X1R5G5B5, true}};
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = HalfOpaque(renderer.Device(), c.format);
        ASSERT_NE(texture, nullptr) << c.format;
        Sprite sprite;
        // Tiles of 8 x 8: the hit is found in the second tile with the texel's place in the whole picture.
        sprite.CreateFromTexture(texture, renderer, 8, 8, D3DFMT_UNKNOWN, 1);
        texture->Release();
        UINT x = 99, y = 99;
        EXPECT_EQ(Shoot(sprite, 3.5f, 4.5f, x, y), c.leftHits) << c.format;
        EXPECT_TRUE(Shoot(sprite, 12.5f, 6.5f, x, y)) << c.format;
        EXPECT_EQ(x, 12u) << c.format;
        EXPECT_EQ(y, 6u) << c.format;
        EXPECT_FALSE(Shoot(sprite, 20.5f, 4.5f, x, y)) << c.format; // beside the picture
    }
}

TEST_F(SpriteHitTest, FormatWithoutATexelTestIsAFatalError)
{
    LoadTestTexts({{2, "Unknown format %u."}});
    IDirect3DTexture8* texture = d3dtest::MakeTexture(renderer.Device(), 16, 16, D3DFMT_A4R4G4B4,
                                                      [](UINT, UINT, UINT) { return 0xF0000000u; });
    Sprite sprite;
    sprite.CreateFromTexture(texture, renderer, 16, 16, D3DFMT_UNKNOWN, 1);
    texture->Release();
    UINT x = 0, y = 0;
    EXPECT_EQ(RaisedText([&] { Shoot(sprite, 3.5f, 4.5f, x, y); }), "Unknown format 26.");
}
