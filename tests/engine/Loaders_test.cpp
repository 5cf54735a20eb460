// The shared loaders: a sample, a texture or picture information from a data file, and their fatal errors.
#include "HudTestSupport.h"

#include "support/Raised.h"
#include "toolbox/Loaders.h"

using namespace hudtest;

namespace {

// A 2 x 1 24-bit BMP: a magenta pixel, then a blue one.
std::vector<uint8_t> Bmp()
{
    // Room for the 14-byte file header and the 40-byte information header (54 bytes), then one row
    // of two 3-byte pixels padded to a multiple of four: 6 rounds up to 8.
    std::vector<uint8_t> b(54 + 8, 0);
    // Stores v little-endian in the four bytes from offset at, the byte order of every BMP header
    // field.
    auto put = [&b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    // File size, pixel data offset 54, information header size 40, width 2 and height 1; a
    // positive height means a bottom-up image, which for a single row changes nothing.
    put(2, static_cast<uint32_t>(b.size())), put(10, 54), put(14, 40), put(18, 2), put(22, 1);
    b[26] = 1, b[28] = 24;
    put(34, 8);
    // FF 00 FF reads as blue 255, green 0, red 255, which is magenta; FF 00 00 is pure blue; the
    // last two bytes are row padding.
    const uint8_t pixels[8] = {0xFF, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0}; // blue, green, red per pixel
    std::copy(pixels, pixels + 8, b.begin() + 54);
    return b;
}

class LoadersTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        LoadTestTexts({{3, "Unable to load the picture %s."}, {19, "Unable to load the sound %s."}});
    }
    void TearDown() override { TextTable::FreeTexts(); }
    TempDir dir;
};

} // namespace

TEST_F(LoadersTest, SamplesLoadWithSoundAndFailOnlyWithSound)
{
    dir.Write("Data/SoundFX/Clock/3.wav", Wav());
    dir.Write("Data/SoundFX/broken.wav", "RIFF");
    {
        Sound off(false);
        // With sound off both calls return null, the existing file too, and neither raises the
        // text that the same missing path raises below once sound is on.
        EXPECT_EQ(LoadSample("Data\\SoundFX\\missing.wav", 0x130), nullptr);
        EXPECT_EQ(LoadSample("Data\\SoundFX\\Clock\\3.wav", 0x130), nullptr);
    }
    Sound on(true);
    // The file was written as Data/SoundFX/Clock/3.wav, so the lookup must ignore case and accept
    // backslashes.
    FSOUND_SAMPLE* sample = LoadSample("DATA\\soundfx\\clock\\3.WAV", 0x130);
    ASSERT_NE(sample, nullptr);
    EXPECT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
    FSOUND_Sample_Free(sample);
    EXPECT_EQ(RaisedText([] { LoadSample("Data\\SoundFX\\missing.wav", 0x130); }),
              "Unable to load the sound Data\\SoundFX\\missing.wav.");
    EXPECT_EQ(RaisedText([] { LoadSample("Data\\SoundFX\\broken.wav", 0x2A); }),
              "Unable to load the sound Data\\SoundFX\\broken.wav.");
}

TEST_F(LoadersTest, TexturesAndPictureInformation)
{
    dir.Write("Data/Interfacegfx/two.bmp", Bmp());
    dir.Write("Data/Interfacegfx/broken.png", "\x89PNG");
    d3dtest::Device device;
    ASSERT_TRUE(device);

    D3DXIMAGE_INFO info{};
    GetImageInfo("Data\\Interfacegfx\\two.bmp", &info);
    EXPECT_EQ(info.Width, 2u);
    EXPECT_EQ(info.Height, 1u);

    D3DXIMAGE_INFO loaded{};
    IDirect3DTexture8* texture =
        LoadTexture(device.get(), "Data\\Interfacegfx\\two.bmp", 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                    D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0xFFFF00FF, &loaded, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(loaded.Width, 2u);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Texel 0 comes from the magenta pixel, which matches the colour key 0xFFFF00FF and so becomes
    // transparent black; the blue pixel keeps full alpha in A8R8G8B8.
    const auto* texels = static_cast<const uint32_t*>(locked.pBits);
    EXPECT_EQ(texels[0], 0x00000000u) << "the colour key made magenta transparent";
    EXPECT_EQ(texels[1], 0xFF0000FFu);
    texture->UnlockRect(0);
    texture->Release();

    // A path that does not exist and a file holding only the PNG signature both raise text 3 with
    // the path, from either loader.
    for (const char* path : {"Data\\Interfacegfx\\missing.png", "Data\\Interfacegfx\\broken.png"}) {
        const std::string expected = std::string("Unable to load the picture ") + path + ".";
        EXPECT_EQ(RaisedText([&] { GetImageInfo(path, &info); }), expected);
        EXPECT_EQ(RaisedText([&] {
                      LoadTexture(device.get(), path, 0, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                  D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0xFFFF00FF, nullptr, nullptr);
                  }),
                  expected);
    }
}
