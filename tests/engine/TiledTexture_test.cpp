// The tiled texture: the grid a picture is cut into, the copy of a source with its partial edge tiles, the
// clamp of tile sizes, and dropping fully transparent tiles.
#include <gtest/gtest.h>

#include "engine/TiledTexture.h"
#include "platform/d3d8/D3DTestSupport.h"
#include "support/Raised.h"
#include "support/TestTexts.h"

using d3dtest::Device;
using d3dtest::MakeTexture;

namespace {

class TiledTextureTest : public ::testing::Test {
  protected:
    void SetUp() override { LoadTestTexts({{2, "Unknown format %u."}}); }
    void TearDown() override
    {
        TextTable::FreeTexts();
        platform::testing::ResetD3D();
    }
};

// The 0xAARRGGBB texel of a tile's level 0 (A8R8G8B8 tiles).
uint32_t Texel(IDirect3DTexture8* tile, UINT x, UINT y)
{
    D3DLOCKED_RECT lock{};
    tile->LockRect(0, &lock, nullptr, D3DLOCK_READONLY);
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(lock.pBits) + y * lock.Pitch + 4 * x, 4);
    tile->UnlockRect(0);
    return value;
}

} // namespace

TEST_F(TiledTextureTest, PictureIsCutIntoTilesWithPartialEdges)
{
    Device device;
    IDirect3DTexture8* source =
        MakeTexture(device.get(), 600, 300, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT y) {
            return 0xFF000000u | (x << 8) | y; // opaque, unique per pixel within a tile's reach
        });
    TiledTexture grid;
    grid.CreateFromTexture(source, 256, 256, D3DFMT_UNKNOWN, 1);
    EXPECT_EQ(grid.mColumns, 3u);
    EXPECT_EQ(grid.mRows, 2u);
    ASSERT_EQ(grid.TileCount(), 6u);
    EXPECT_EQ(grid.mPictureWidth, 600u);
    EXPECT_EQ(grid.mPictureHeight, 300u);
    // Each tile's top-left texel is the picture's pixel at its place.
    EXPECT_EQ(Texel(grid.Tile(4), 0, 0), 0xFF000000u | (256u << 8) | 256u);
    // The right column holds 88 pixels of picture, the bottom row 44; the rest is transparent black.
    EXPECT_EQ(Texel(grid.Tile(2), 87, 10), 0xFF000000u | (599u << 8) | 10u);
    EXPECT_EQ(Texel(grid.Tile(2), 88, 10), 0u);
    EXPECT_EQ(Texel(grid.Tile(3), 10, 43), 0xFF000000u | (10u << 8) | 299u);
    EXPECT_EQ(Texel(grid.Tile(3), 10, 44), 0u);
    source->Release();
}

TEST_F(TiledTextureTest, TileSizesAreClampedToTheDevice)
{
    platform::testing::SetMaxTextureSize(128);
    Device device;
    TiledTexture grid;
    grid.Create(device.get(), 512, 1, 300, 5, D3DFMT_A8R8G8B8, true, 1);
    EXPECT_EQ(grid.mTileWidth, 128u);
    EXPECT_EQ(grid.mTileHeight, 2u);
    EXPECT_EQ(grid.mColumns, 3u);
    EXPECT_EQ(grid.mRows, 3u);
    for (UINT i = 0; i < grid.TileCount(); ++i)
        EXPECT_NE(grid.Tile(i), nullptr);
    grid.Create(device.get(), 64, 64, 100, 100, D3DFMT_A8R8G8B8, false, 1);
    EXPECT_EQ(grid.TileCount(), 4u);
    EXPECT_EQ(grid.Tile(0), nullptr);
    grid.CreateTile(device.get(), D3DFMT_A8R8G8B8, 9, 1); // outside: ignored
    EXPECT_EQ(grid.TileCount(), 4u);
}

TEST_F(TiledTextureTest, FullyTransparentTilesAreDropped)
{
    struct Case {
        const char* name;
        D3DFORMAT format;
        uint32_t lowerHalf; // colour of the picture's lower half; the upper half is transparent black
        uint32_t speck;     // one pixel in the upper left tile
        bool upperKept;
    };
    const Case cases[] = {
        {"upper half transparent", D3DFMT_A8R8G8B8, 0xFF808080, 0x00000000, false},
        {"alpha 1 keeps a tile", D3DFMT_A8R8G8B8, 0xFF808080, 0x01000000, true},
        {"alpha bit keeps a tile", D3DFMT_A1R5G5B5, 0xFF808080, 0x80000000, true},
        {"alpha-less drops nothing", D3DFMT_R5G6B5, 0xFF808080, 0x00000000, true},
    };
    Device device;
    for (const Case& c : cases) {
        IDirect3DTexture8* source = MakeTexture(device.get(), 64, 64, c.format, [&](UINT, UINT x, UINT y) {
            if (y >= 32) return c.lowerHalf;
            return x == 3 && y == 5 ? c.speck : 0u;
        });
        TiledTexture grid;
        grid.CreateFromTexture(source, 32, 32, D3DFMT_UNKNOWN, 1);
        grid.DropEmptyTiles();
        EXPECT_EQ(grid.Tile(0) != nullptr, c.upperKept) << c.name;
        EXPECT_EQ(grid.Tile(1) != nullptr, c.format == D3DFMT_R5G6B5) << c.name;
        EXPECT_NE(grid.Tile(2), nullptr) << c.name;
        EXPECT_NE(grid.Tile(3), nullptr) << c.name;
        // Copying into a dropped tile does nothing.
        EXPECT_EQ(grid.CopyToTile(1, source), c.format == D3DFMT_R5G6B5) << c.name;
        EXPECT_TRUE(grid.CopyToTile(3, source)) << c.name;
        source->Release();
    }
}

TEST_F(TiledTextureTest, UnknownFormatCannotBeScannedForTransparency)
{
    Device device;
    TiledTexture grid;
    grid.Create(device.get(), 16, 16, 16, 16, D3DFMT_A4R4G4B4, true, 1);
    EXPECT_EQ(RaisedText([&] { grid.DropEmptyTiles(); }), "Unknown format 26.");
}
