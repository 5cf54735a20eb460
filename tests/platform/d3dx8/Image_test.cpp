// D3DX picture loading: image information, textures from files in memory (sizes, levels, formats, colour keys,
// palette indices), surface-to-surface copies with filters and rectangles, format conversions and BMP saving.
#include "platform/d3d8/D3DTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "d3dx8.h"
#include "support/HeapLimit.h"

using namespace d3dtest;

namespace {

// Reads a whole test data file into a byte vector. If the file can't be opened, the stream yields
// nothing and the vector comes back empty, which is why callers check `bytes.empty()` before
// decoding.
std::vector<uint8_t> Fixture(const char* name)
{
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    // The raw stream-buffer iterators take every byte, whitespace included, and the
    // value-initialised iterator `{}` stands for end of stream.
    return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a surface as 0xAARRGGBB by copying it into an A8R8G8B8 image surface without filtering.
std::vector<uint32_t> ReadArgb(IDirect3DDevice8* device, IDirect3DSurface8* surface)
{
    // The copy is given the source's own width and height, so the unfiltered copy below moves
    // pixels one to one with no scaling.
    D3DSURFACE_DESC desc{};
    surface->GetDesc(&desc);
    IDirect3DSurface8* copy = nullptr;
    // Converting through D3DX into A8R8G8B8 lets every format under test, the 16-bit ones and DXT1
    // included, be compared as 32-bit 0xAARRGGBB values. The null rectangles mean whole surfaces.
    device->CreateImageSurface(desc.Width, desc.Height, D3DFMT_A8R8G8B8, &copy);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(copy, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::vector<uint32_t> out;
    for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch can be wider than Width * 4, so each row is found by its pitch and only its first
        // Width pixels are taken. The result is tightly packed row-major: pixel (x, y) is at index
        // y * Width + x.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
        out.insert(out.end(), row, row + desc.Width);
    }
    // The temporary surface is unlocked before release; only the copied vector outlives it.
    copy->UnlockRect();
    copy->Release();
    return out;
}

// Reads one mip level of a texture as 0xAARRGGBB. The level surface that GetSurfaceLevel hands out
// holds a reference, which is released once its pixels are copied.
std::vector<uint32_t> ReadLevel(IDirect3DDevice8* device, IDirect3DTexture8* texture, UINT level)
{
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(level, &surface);
    auto out = ReadArgb(device, surface);
    surface->Release();
    return out;
}

// Builds a width x height surface of the given format from `argb`, which must hold width * height
// packed row-major pixels. The pixels are written into an A8R8G8B8 staging surface and then
// converted by D3DX, so the narrowing under test is the library's own. Reading the result back
// through ReadArgb exercises the widening.
IDirect3DSurface8* SurfaceWith(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format,
                               const std::vector<uint32_t>& argb)
{
    IDirect3DSurface8* staging = nullptr;
    device->CreateImageSurface(width, height, D3DFMT_A8R8G8B8, &staging);
    D3DLOCKED_RECT locked{};
    staging->LockRect(&locked, nullptr, 0);
    for (UINT y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &argb[y * width], width * 4);
    staging->UnlockRect();
    // For A8R8G8B8 the staging surface already is the result and goes back to the caller
    // unconverted.
    if (format == D3DFMT_A8R8G8B8) return staging;
    IDirect3DSurface8* surface = nullptr;
    device->CreateImageSurface(width, height, format, &surface);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(surface, nullptr, nullptr, staging, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    // The staging surface is needed only for the conversion. The caller owns the returned surface
    // and must release it.
    staging->Release();
    return surface;
}

// The 4x2 RGB fixtures hold red, green, blue, magenta in the top row and white, black, grey,
// yellow in the bottom row, as the colour-key tests below expect.
constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kMagenta = 0xFFFF00FF;
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrey = 0xFF808080, kYellow = 0xFFFFFF00;

} // namespace

TEST(D3DXImageInfo, ReportsSizeFormatAndFileFormat)
{
    struct Case {
        const char* file;
        UINT width, height;
        D3DFORMAT format;
        D3DXIMAGE_FILEFORMAT fileFormat;
    };
    // The same 4x2 colours in three containers, plus an alpha PNG, a palette PNG and a JPEG, so
    // each decoder's size and format reporting is checked.
    const Case cases[] = {
        {"rgb.png", 4, 2, D3DFMT_R8G8B8, D3DXIFF_PNG},     {"rgb.bmp", 4, 2, D3DFMT_R8G8B8, D3DXIFF_BMP},
        {"rgb.tga", 4, 2, D3DFMT_R8G8B8, D3DXIFF_TGA},     {"rgba.png", 3, 1, D3DFMT_A8R8G8B8, D3DXIFF_PNG},
        {"indexed.png", 6, 2, D3DFMT_P8, D3DXIFF_PNG},     {"blue.jpg", 16, 8, D3DFMT_R8G8B8, D3DXIFF_JPG},
    };
    for (const Case& c : cases) {
        const auto bytes = Fixture(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info), D3D_OK)
            << c.file;
        EXPECT_EQ(info.Width, c.width) << c.file;
        EXPECT_EQ(info.Height, c.height) << c.file;
        EXPECT_EQ(info.Format, c.format) << c.file;
        EXPECT_EQ(info.ImageFileFormat, c.fileFormat) << c.file;
        // None of these containers carries a mip chain, so each one reports a single level.
        EXPECT_EQ(info.MipLevels, 1u);
    }
    D3DXIMAGE_INFO info{};
    // Only the lower-case rgb.png is used elsewhere; this upper-case name must still resolve to
    // it.
    EXPECT_EQ(D3DXGetImageInfoFromFileA((std::string(QV_TEST_DATA_DIR) + "/RGB.PNG").c_str(), &info), D3D_OK)
        << "file names are found without regard to case";
    EXPECT_EQ(info.Width, 4u);
    EXPECT_NE(D3DXGetImageInfoFromFileA("no/such/picture.png", &info), D3D_OK);
    // Twenty bytes that the test expects no container decoder to accept, so information must fail
    // rather than guess.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_NE(D3DXGetImageInfoFromFileInMemory(junk, sizeof junk, &info), D3D_OK);
    // A null pointer with zero size must fail, not read.
    EXPECT_NE(D3DXGetImageInfoFromFileInMemory(nullptr, 0, &info), D3D_OK);
}

TEST(D3DXTextureLoading, DecodesEveryContainerWithTheColourKey)
{
    Device device;
    ASSERT_TRUE(device);
    for (const char* file : {"rgb.png", "rgb.bmp", "rgb.tga"}) {
        const auto bytes = Fixture(file);
        IDirect3DTexture8* texture = nullptr;
        // With an explicit 4x2 size, one level and no filters, pixels map one to one. The key
        // 0xFFFF00FF matches the opaque magenta at index 3 of each fixture, and that pixel reads
        // back as 0.
        ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), static_cast<UINT>(bytes.size()), 4,
                                                      2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                      D3DX_FILTER_NONE, 0xFFFF00FF, nullptr, nullptr, &texture),
                  D3D_OK)
            << file;
        // Opaque magenta becomes transparent black.
        EXPECT_EQ(ReadLevel(device.get(), texture, 0),
                  (std::vector<uint32_t>{kRed, kGreen, kBlue, 0, kWhite, kBlack, kGrey, kYellow}))
            << file;
        texture->Release();
    }
    const auto jpeg = Fixture("blue.jpg");
    IDirect3DTexture8* texture = nullptr;
    // Width and height 0 take the picture's own 16x8 size. JPEG is lossy, so each channel of pixel
    // 20 (x = 4, y = 1) is compared within plus or minus 4 rather than exactly.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), jpeg.data(), static_cast<UINT>(jpeg.size()), 0, 0, 1,
                                                  0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &texture),
              D3D_OK);
    const uint32_t p = ReadLevel(device.get(), texture, 0)[20];
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 40, 4);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 160, 4);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 220, 4);
    texture->Release();
}

TEST(D3DXTextureLoading, DefaultSizesLevelsAndFormats)
{
    Device device;
    ASSERT_TRUE(device);
    // At 5x3 the picture is neither power-of-two wide nor tall, so the default-size rules below
    // have something to round.
    const auto bytes = Fixture("odd.png"); // 5 x 3, RGB
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
    // D3DX_DEFAULT width with 0 height, D3DX_DEFAULT mip levels and D3DFMT_UNKNOWN leave size,
    // chain length and format to the loader. `info` still receives the file's own 5x3, while the
    // texture is 8x4.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), static_cast<UINT>(bytes.size()),
                                                  D3DX_DEFAULT, 0, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(info.Width, 5u);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 8u) << "rounded up to a power of two";
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_R8G8B8) << "the file's format";
    EXPECT_EQ(texture->GetLevelCount(), 4u) << "a full chain: 8x4, 4x2, 2x1, 1x1";
    // A one-colour picture stays one colour through scaling and every level.
    for (UINT level = 0; level < 4; ++level)
        for (uint32_t p : ReadLevel(device.get(), texture, level)) EXPECT_EQ(p, 0xFF0AC81Eu) << "level " << level;
    texture->Release();

    // With explicit sizes and filter none the picture is not scaled: the rest is transparent black.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), static_cast<UINT>(bytes.size()), 8, 4, 1,
                                                  0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &texture),
              D3D_OK);
    const auto pixels = ReadLevel(device.get(), texture, 0);
    EXPECT_EQ(pixels[0] >> 24, 0xFFu);
    EXPECT_EQ(pixels[4 * 8 - 1], 0u);
    EXPECT_EQ(pixels[5], 0u);
    texture->Release();

    // The device's texture size limit bounds sizes taken from the file, except in the scratch pool.
    platform::testing::SetMaxTextureSize(4);
    // The device is created after SetMaxTextureSize, so it reports the 4-pixel limit; the
    // default-sized load would otherwise give an 8-pixel-wide level.
    Device limited;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(limited.get(), bytes.data(), static_cast<UINT>(bytes.size()), 0, 0, 1,
                                                  0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &texture),
              D3D_OK);
    texture->GetLevelDesc(0, &desc);
    // The limit is reset as soon as the description is read, so later tests and devices see the
    // normal limit again.
    platform::testing::ResetD3D();
    EXPECT_EQ(desc.Width, 4u);
    texture->Release();
}

TEST(D3DXTextureLoading, PalettizedPicturesKeepTheirIndices)
{
    Device device;
    ASSERT_TRUE(device);
    const auto bytes = Fixture("indexed.png");
    IDirect3DTexture8* texture = nullptr;
    PALETTEENTRY palette[256];
    // Loading into P8 in the scratch pool keeps the file's palette indices as bytes. `palette`
    // receives the entries, and the array of 256 is large enough for any 8-bit palette.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), static_cast<UINT>(bytes.size()), 6, 2, 1,
                                                  0, D3DFMT_P8, D3DPOOL_SCRATCH, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                                  nullptr, palette, &texture),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const auto* bits = static_cast<const uint8_t*>(locked.pBits);
    // Only the first 6 bytes of each row are real pixels; the second row starts one pitch in, not
    // 6 bytes in.
    const std::vector<uint8_t> row0(bits, bits + 6), row1(bits + locked.Pitch, bits + locked.Pitch + 6);
    texture->UnlockRect(0);
    EXPECT_EQ(row0, (std::vector<uint8_t>{0, 1, 2, 3, 1, 0}));
    EXPECT_EQ(row1, (std::vector<uint8_t>{3, 3, 2, 1, 0, 1}));
    // Entry 1 is checked both here and through the colour load below: 0xFFC86432 at pixel 1 is the
    // same 200, 100, 50.
    EXPECT_EQ(palette[1].peRed, 200);
    EXPECT_EQ(palette[1].peGreen, 100);
    EXPECT_EQ(palette[1].peBlue, 50);
    EXPECT_EQ(palette[1].peFlags, 0xFF);
    texture->Release();

    // Loaded into a colour format, the palette gives the colours and the colour key applies to them.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), static_cast<UINT>(bytes.size()), 6, 2, 1,
                                                  0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0xFFFF00FF, nullptr, nullptr, &texture),
              D3D_OK);
    const auto pixels = ReadLevel(device.get(), texture, 0);
    EXPECT_EQ(pixels[0], 0xFF0A141Eu);
    EXPECT_EQ(pixels[1], 0xFFC86432u);
    EXPECT_EQ(pixels[3], 0u);
    texture->Release();
}

TEST(D3DXTextureLoading, BadDataFailsWithoutATexture)
{
    Device device;
    ASSERT_TRUE(device);
    auto bytes = Fixture("rgb.png");
    // Half a PNG keeps a valid signature but loses the image data, so failure must come from
    // decoding.
    bytes.resize(bytes.size() / 2);
    // The output pointer starts as a non-null value so the check below proves that a failed load
    // writes null, not merely leaves it alone.
    IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
    EXPECT_NE(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), static_cast<UINT>(bytes.size()), 0, 0, 1,
                                                  0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  nullptr, nullptr, &texture),
              D3D_OK);
    EXPECT_EQ(texture, nullptr);
    EXPECT_NE(D3DXCreateTextureFromFileInMemoryEx(device.get(), nullptr, 0, 0, 0, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr,
                                                  &texture),
              D3D_OK);
    const auto good = Fixture("rgb.png");
    // The picture itself is valid; only the mip filter argument 7 differs from the successful
    // loads, so this failure comes from the argument check.
    EXPECT_NE(D3DXCreateTextureFromFileInMemoryEx(device.get(), good.data(), static_cast<UINT>(good.size()), 0, 0, 1,
                                                  0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, 7, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &texture),
              D3D_OK)
        << "an unknown filter";
}

// Pictures that declare more pixels than the decoders take fail as any bad picture does, for information,
// textures and surfaces alike.
TEST(D3DXTextureLoading, PicturesBeyondTheSizeLimitAreBadData)
{
    Device device;
    ASSERT_TRUE(device);
    std::vector<uint8_t> wideBmp = Fixture("rgb.bmp"), wideTga = Fixture("rgb.tga");
    // The width field is little-endian, so writing 0x01 and 0x40 over its low two bytes gives
    // 0x4001.
    wideBmp[18] = 0x01, wideBmp[19] = 0x40; // 16385 pixels wide
    // The TGA width field at header offset 12 gets the same value.
    wideTga[12] = 0x01, wideTga[13] = 0x40;
    // 8192 x 8193 pixels of RLE8, ended by an end-of-bitmap code: 60 bytes with a one-colour palette.
    std::vector<uint8_t> rle = {'B', 'M', 60, 0, 0, 0, 0, 0, 0, 0, 58, 0, 0, 0, 40, 0, 0, 0, 0, 0x20, 0, 0, 1, 0x20,
                                0, 0, 1, 0, 8, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    IDirect3DSurface8* surface = nullptr;
    // A small image surface used only as the target of the surface-loading path, which must reject
    // the picture before writing anything.
    ASSERT_EQ(device->CreateImageSurface(4, 2, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    // Each oversized picture goes through all three entry points. Each must fail with
    // D3DXERR_INVALIDDATA specifically, the same code a corrupt picture gives.
    for (const auto& [what, bytes] : {std::pair{"BMP", wideBmp}, std::pair{"TGA", wideTga}, std::pair{"RLE8", rle}}) {
        SCOPED_TRACE(what);
        const UINT size = static_cast<UINT>(bytes.size());
        D3DXIMAGE_INFO info{};
        EXPECT_EQ(D3DXGetImageInfoFromFileInMemory(bytes.data(), size, &info), D3DXERR_INVALIDDATA);
        // As above, this non-null starting value shows that the failed load writes null.
        IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
        EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(device.get(), bytes.data(), size, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      1, 0, D3DFMT_A1R5G5B5, D3DPOOL_SCRATCH, D3DX_DEFAULT,
                                                      D3DX_DEFAULT, kMagenta, nullptr, nullptr, &texture),
                  D3DXERR_INVALIDDATA);
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(D3DXLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, bytes.data(), size, nullptr,
                                                  D3DX_FILTER_NONE, 0xFF000000, nullptr),
                  D3DXERR_INVALIDDATA);
    }
    surface->Release();
}

TEST(D3DXSurfaceLoading, EveryFormatToAndFromA8R8G8B8)
{
    Device device;
    ASSERT_TRUE(device);
    // Colours, and what each format keeps of them: narrowing rounds to the nearest value, widening repeats bits.
    const std::vector<uint32_t> source = {0xFFFF0000, 0x8000FF00, 0x000000FF, 0xFF000000,
                                          0xFFFFFFFF, 0x00FFFFFF, 0xFF888888, 0x77112233};
    struct Case {
        D3DFORMAT format;
        std::vector<uint32_t> back;
    };
    // Worked example for 0xFF888888 in R5G6B5. Red: 0x88 = 136, 136 * 31 / 255 = 16.5, rounded to
    // 17 = 10001, and repeating the bits gives 10001100 = 0x8C. Green: 136 * 63 / 255 = 33.6,
    // rounded to 34 = 100010, giving 0x8A. With one alpha bit, 0x80 is kept as opaque and 0x77 is
    // dropped to 0. A4R4G4B4 holds 0x88 and 0x77 exactly.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, source},
        {D3DFMT_X8R8G8B8,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF888888, 0xFF112233}},
        {D3DFMT_R8G8B8,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF888888, 0xFF112233}},
        {D3DFMT_R5G6B5,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF8C8A8C, 0xFF102031}},
        {D3DFMT_X1R5G5B5,
         {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF000000, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF8C8C8C, 0xFF102131}},
        {D3DFMT_A1R5G5B5,
         {0xFFFF0000, 0xFF00FF00, 0x000000FF, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF, 0xFF8C8C8C, 0x00102131}},
        {D3DFMT_A4R4G4B4,
         {0xFFFF0000, 0x8800FF00, 0x000000FF, 0xFF000000, 0xFFFFFFFF, 0x00FFFFFF, 0xFF888888, 0x77112233}},
    };
    for (const Case& c : cases) {
        // Each case checks a whole round trip: narrowing into the format through SurfaceWith, then
        // widening back through ReadArgb.
        IDirect3DSurface8* surface = SurfaceWith(device.get(), 4, 2, c.format, source);
        EXPECT_EQ(ReadArgb(device.get(), surface), c.back) << "format " << c.format;
        surface->Release();
    }
    // DXT1 keeps flat blocks exactly and turns alpha below one half into transparent black.
    const std::vector<uint32_t> flat(16, 0xFF00FF00);
    // A 4x4 surface is exactly one DXT1 block, so the block holds one colour and nothing needs
    // blending.
    IDirect3DSurface8* dxt = SurfaceWith(device.get(), 4, 4, D3DFMT_DXT1, flat);
    EXPECT_EQ(ReadArgb(device.get(), dxt), flat);
    dxt->Release();
    std::vector<uint32_t> holes(16, 0xFFFF0000);
    // Only pixel 5 gets alpha 0x40, below one half. It alone must read back as 0, while the rest
    // of the block keeps opaque red.
    holes[5] = 0x40FF0000;
    dxt = SurfaceWith(device.get(), 4, 4, D3DFMT_DXT1, holes);
    auto back = ReadArgb(device.get(), dxt);
    EXPECT_EQ(back[0], 0xFFFF0000u);
    EXPECT_EQ(back[5], 0u);
    dxt->Release();
}

// Scaling keeps only the few source rows it is working on: enlarging a tall, narrow picture 32 times across
// needs its result and little more, where a whole picture of scaled rows would take four times the result.
TEST(D3DXSurfaceLoading, ScalingNeedsLittleMoreMemoryThanItsResult)
{
    Device device;
    ASSERT_TRUE(device);
    // The source is 16 x 2048 pixels (128 KB). The destination is 512 x 2048 x 4 bytes = 4 MB, so
    // the 12 MB cap allows about three times the result.
    constexpr UINT kWidth = 16, kHeight = 2048, kWider = 512;
    std::vector<uint32_t> argb(kWidth * kHeight);
    // Opaque pixels whose low 24 bits vary with the index, so the linear filter blends differing
    // neighbours.
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    IDirect3DSurface8* source = SurfaceWith(device.get(), kWidth, kHeight, D3DFMT_A8R8G8B8, argb);
    IDirect3DSurface8* dest = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kWider, kHeight, D3DFMT_A8R8G8B8, &dest), D3D_OK);
    // EXPECT_EXIT runs the block in a child process, so the heap cap affects only that child.
    // std::_Exit ends it at once with 0 for success, without running destructors or returning into
    // the rest of the test.
    EXPECT_EXIT(
        {
            LimitHeapGrowth(uint64_t{12} << 20); // the result is 4 MB
            const HRESULT hr = D3DXLoadSurfaceFromSurface(dest, nullptr, nullptr, source, nullptr, nullptr,
                                                          D3DX_FILTER_LINEAR, 0);
            std::_Exit(hr == D3D_OK ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    dest->Release();
    source->Release();
}

TEST(D3DXSurfaceLoading, PartialRectangleWithoutFilterLandsAtTheTopLeft)
{
    Device device;
    ASSERT_TRUE(device);
    std::vector<uint32_t> source(6 * 4);
    // Each pixel's low bits are its own index y * 6 + x, so any output value names the source
    // position it came from.
    for (UINT i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | i;
    IDirect3DSurface8* from = SurfaceWith(device.get(), 6, 4, D3DFMT_A8R8G8B8, source);
    IDirect3DSurface8* to = SurfaceWith(device.get(), 4, 4, D3DFMT_A8R8G8B8, std::vector<uint32_t>(16, kWhite));
    const RECT part{4, 1, 6, 4}; // 2 x 3 pixels from (4, 1)
    // Unfiltered, the 2x3 rectangle keeps its size at the destination's top-left. Its pixels are
    // (4,1) = 10 = 0x0A, (5,1) = 0x0B, (4,2) = 16 = 0x10, (5,2) = 0x11, (4,3) = 22 = 0x16 and
    // (5,3) = 0x17. Every other destination pixel reads back as 0, not as its earlier white.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, &part, D3DX_FILTER_NONE, 0x00FF00FF),
              D3D_OK);
    const auto out = ReadArgb(device.get(), to);
    const uint32_t T = 0;
    EXPECT_EQ(out, (std::vector<uint32_t>{0xFF00000A, 0xFF00000B, T, T, 0xFF000010, 0xFF000011, T, T, 0xFF000016,
                                          0xFF000017, T, T, T, T, T, T}));
    // Point filtering scales the rectangle to fill the destination.
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, &part, D3DX_FILTER_POINT, 0), D3D_OK);
    const auto scaled = ReadArgb(device.get(), to);
    EXPECT_EQ(scaled[0], 0xFF00000Au);
    EXPECT_EQ(scaled[3], 0xFF00000Bu);
    EXPECT_EQ(scaled[15], 0xFF000017u);
    // A right edge of 7 on a 6-pixel-wide source must be refused, not clamped.
    const RECT outside{4, 1, 7, 4};
    EXPECT_NE(D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, &outside, D3DX_FILTER_NONE, 0), D3D_OK);
    from->Release();
    to->Release();
}

TEST(D3DXSurfaceLoading, LoadFromFileIntoAnImageSurfaceWithBlackAsKey)
{
    Device device;
    ASSERT_TRUE(device);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->CreateImageSurface(4, 2, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/rgb.bmp";
    // With opaque black as the key, black (index 5) becomes 0 and magenta now survives.
    ASSERT_EQ(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0xFF000000,
                                       nullptr),
              D3D_OK);
    EXPECT_EQ(ReadArgb(device.get(), surface),
              (std::vector<uint32_t>{kRed, kGreen, kBlue, kMagenta, kWhite, 0, kGrey, kYellow}));
    EXPECT_NE(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, "missing.bmp", nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    surface->Release();
}

TEST(D3DXSaveSurface, WritesABmpAndAPngThatReadBack)
{
    Device device;
    ASSERT_TRUE(device);
    const std::vector<uint32_t> pixels = {kRed, kGreen, kBlue, kWhite, kBlack, kGrey};
    IDirect3DSurface8* surface = SurfaceWith(device.get(), 3, 2, D3DFMT_A8R8G8B8, pixels);
    const std::string path = std::string(QV_BINARY_DIR) + "/d3dx_saved.bmp";
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
    // JPG is not a format this save accepts, so it must fail.
    EXPECT_NE(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_JPG, surface, nullptr, nullptr), D3D_OK);
    // PNG too (for screenshots), read back to the same pixels.
    const std::string png = std::string(QV_BINARY_DIR) + "/d3dx_saved.png";
    ASSERT_EQ(D3DXSaveSurfaceToFileA(png.c_str(), D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
    IDirect3DSurface8* fromPng = nullptr;
    device->CreateImageSurface(3, 2, D3DFMT_A8R8G8B8, &fromPng);
    ASSERT_EQ(D3DXLoadSurfaceFromFileA(fromPng, nullptr, nullptr, png.c_str(), nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    EXPECT_EQ(ReadArgb(device.get(), fromPng), pixels);
    fromPng->Release();
    // The PNG is deleted once read back; the BMP file is still needed for the checks below.
    std::remove(png.c_str());
    IDirect3DSurface8* back = nullptr;
    device->CreateImageSurface(3, 2, D3DFMT_A8R8G8B8, &back);
    ASSERT_EQ(D3DXLoadSurfaceFromFileA(back, nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK);
    // Equality holds even though the saved BMP is R8G8B8 without alpha, because every pixel
    // written is opaque.
    EXPECT_EQ(ReadArgb(device.get(), back), pixels);
    D3DXIMAGE_INFO info{};
    D3DXGetImageInfoFromFileA(path.c_str(), &info);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_BMP);
    EXPECT_EQ(info.Format, D3DFMT_R8G8B8);
    back->Release();
    surface->Release();
    std::remove(path.c_str());
}
