// Bit layouts of the texture formats as the rasterizer reads them: raw bits written through LockRect, sampled by
// a quad, compared with the expected 0xAARRGGBB (alpha made visible through ALPHAREPLICATE).
#include "D3DTestSupport.h"

using namespace d3dtest;

namespace {

// The bytes are copied to the start of level 0, so only the top-left texel or block is set. The
// expected value is the sampled 0xAARRGGBB.
struct RawCase {
    const char* name;
    D3DFORMAT format;
    std::vector<uint8_t> bytes; // one pixel (or one 4 x 4 block for DXT1)
    uint32_t expected;
};

// Draws the texture's top-left texel over the target and returns (colour, alpha).
std::pair<uint32_t, uint32_t> SampleFirstTexel(Device& device, IDirect3DTexture8* texture)
{
    // The quad covers the 1 x 1 target with coordinates 0 to 0.25. The pixel centre at 0.5
    // therefore samples u = v = 0.125, inside texel 0 of the 4 x 4 texture.
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 1, 1, 0xFFFFFFFF, 0, 0.25f, 0.25f), 2);
    const uint32_t colour = device.Frame()[0] & 0xFFFFFF;
    // The second pass replicates texture alpha into the colour channels, so the frame's low byte
    // is the alpha.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE);
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 1, 1, 0xFFFFFFFF, 0, 0.25f, 0.25f), 2);
    const uint32_t alpha = device.Frame()[0] & 0xFF;
    device->SetTexture(0, nullptr);
    return {colour, alpha};
}

} // namespace

TEST(TextureFormats, BitLayoutsAsSampled)
{
    // For R5G6B5 mixed, the bytes form 0x694A: red 13, green 10, blue 10. Expanding by repeating
    // the top bits gives 13<<3|13>>2 = 0x6B, 10<<2|10>>4 = 0x28 and 10<<3|10>>2 = 0x52. For
    // A4R4G4B4, 0x8321 doubles each nibble into 0x88332211.
    const RawCase cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0x11223344},
        {"X8R8G8B8 ignores its top byte", D3DFMT_X8R8G8B8, {0x44, 0x33, 0x22, 0x11}, 0xFF223344},
        {"R8G8B8 bytes blue, green, red", D3DFMT_R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030},
        {"R5G6B5 red", D3DFMT_R5G6B5, {0x00, 0xF8}, 0xFFFF0000},
        {"R5G6B5 green", D3DFMT_R5G6B5, {0xE0, 0x07}, 0xFF00FF00},
        {"R5G6B5 mixed", D3DFMT_R5G6B5, {0x4A, 0x69}, 0xFF6B2852},
        {"X1R5G5B5", D3DFMT_X1R5G5B5, {0x1F, 0x00}, 0xFF0000FF},
        {"A1R5G5B5 opaque", D3DFMT_A1R5G5B5, {0x00, 0xFC}, 0xFFFF0000},
        {"A1R5G5B5 transparent", D3DFMT_A1R5G5B5, {0x00, 0x7C}, 0x00FF0000},
        {"A4R4G4B4", D3DFMT_A4R4G4B4, {0x21, 0x83}, 0x88332211},
        // Four-colour DXT1 block: colour 0 white, colour 1 black, all indices 2: two thirds white.
        {"DXT1 four colours", D3DFMT_DXT1, {0xFF, 0xFF, 0x00, 0x00, 0xAA, 0xAA, 0xAA, 0xAA}, 0xFFAAAAAA},
        // Three-colour block (colour 0 <= colour 1) with index 3: transparent black.
        {"DXT1 transparent", D3DFMT_DXT1, {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0x00000000},
        {"DXT1 three colours, middle", D3DFMT_DXT1, {0x00, 0x00, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA}, 0xFF808080},
    };
    for (const RawCase& c : cases) {
        // Each case gets a fresh 1 x 1 device, so no state or texture carries over between
        // formats.
        Device device(1, 1);
        ASSERT_TRUE(device);
        device.FlatStates();
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.name;
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::memcpy(locked.pBits, c.bytes.data(), c.bytes.size());
        texture->UnlockRect(0);
        const auto [colour, alpha] = SampleFirstTexel(device, texture);
        // Colour and alpha are checked separately, and formats without alpha must sample an alpha
        // of 0xFF.
        EXPECT_EQ(colour, c.expected & 0xFFFFFF) << c.name;
        EXPECT_EQ(alpha, c.expected >> 24) << c.name;
        texture->Release();
    }
}

TEST(TextureFormats, SamplingFollowsChangesMadeThroughLocks)
{
    Device device(1, 1);
    ASSERT_TRUE(device);
    device.FlatStates();
    IDirect3DTexture8* texture =
        MakeTexture(device.get(), 4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xFF0000FFu; });
    EXPECT_EQ(SampleFirstTexel(device, texture).first, 0x0000FFu);
    D3DLOCKED_RECT locked{};
    RECT first{0, 0, 1, 1};
    texture->LockRect(0, &locked, &first, 0);
    *static_cast<uint32_t*>(locked.pBits) = 0xFF00FF00u;
    texture->UnlockRect(0);
    EXPECT_EQ(SampleFirstTexel(device, texture).first, 0x00FF00u);
    texture->Release();
}

TEST(TextureFormats, PalettizedTexturesAreForReadingOnly)
{
    Device device(1, 1);
    ASSERT_TRUE(device);
    IDirect3DTexture8* texture = nullptr;
    // P8 cannot be created in the managed pool; it can be created in the scratch pool, which
    // cannot be drawn.
    EXPECT_NE(device->CreateTexture(4, 4, 1, 0, D3DFMT_P8, D3DPOOL_MANAGED, &texture), D3D_OK);
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_P8, D3DPOOL_SCRATCH, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 8) << "rows of 8-bit pixels are padded to four bytes";
    texture->UnlockRect(0);
    texture->Release();
}
