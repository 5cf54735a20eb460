// Glyph meshes: their materials (ambient taken from diffuse), drawing with and without an alpha of the
// caller's, the device state they leave behind, and meshes that cannot be loaded.
#include "HudTestSupport.h"

#include <cstring>

#include "engine/D3DXMeshExt.h"
#include "support/Raised.h"

using namespace hudtest;

namespace {

// The glyph's two materials: the first is red with half alpha, the second opaque blue, as the
// first test reads them back from the loaded mesh.
const float kRed[4] = {1.0f, 0.0f, 0.0f, 0.5f};
const float kBlue[4] = {0.0f, 0.0f, 1.0f, 1.0f};

class D3DXMeshExtTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Text 21 is the message a failed load raises, with the mesh's path put in place of %s.
        LoadTestTexts({{21, "Unable to load the mesh %s."}});
        ASSERT_TRUE(device);
        dir.Write("Data/Font/two.X", BoxGlyph(kRed, kBlue));
    }
    void TearDown() override { TextTable::FreeTexts(); }

    TempDir dir;
    // Frames are 40 pixels wide, so a pixel at column x and row y is frame[y * 40 + x].
    d3dtest::Device device{40, 60};
};

} // namespace

TEST_F(D3DXMeshExtTest, MaterialsTakeTheirAmbientFromTheirDiffuse)
{
    D3DXMeshExt mesh;
    mesh.Load(device.get(), "Data\\Font\\two.X");
    ASSERT_TRUE(mesh.IsLoaded());
    ASSERT_EQ(mesh.MaterialCount(), 2u);
    const D3DMATERIAL8& red = mesh.Material(0);
    EXPECT_EQ(red.Ambient.r, 1.0f);
    EXPECT_EQ(red.Ambient.g, 0.0f);
    EXPECT_EQ(red.Ambient.a, 0.5f);
    EXPECT_EQ(red.Diffuse.a, 0.5f);
    EXPECT_EQ(mesh.Material(1).Ambient.b, 1.0f);
    // Release drops the materials with the mesh, so a released mesh counts none.
    mesh.Release();
    EXPECT_FALSE(mesh.IsLoaded());
    EXPECT_EQ(mesh.MaterialCount(), 0u);
}

// Lit by ambient light alone (white), blended over black: each subset shows its material's ambient colour
// (its diffuse, copied) times its alpha, which the caller's alpha replaces.
TEST_F(D3DXMeshExtTest, DrawUsesEachSubsetsMaterialWithTheCallersAlpha)
{
    D3DXMeshExt mesh;
    mesh.Load(device.get(), "Data\\Font\\two.X");
    GameCamera(device);
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 5, 5, 100);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // A texture on stage 0 would tint the glyph: drawing clears it.
    IDirect3DTexture8* texture = d3dtest::MakeTexture(device.get(), 4, 4, D3DFMT_A8R8G8B8,
                                                      [](UINT, UINT, UINT) { return 0xFF00FF00u; });
    D3DMATERIAL8 kept{};
    kept.Diffuse = {0.25f, 0.5f, 0.75f, 1.0f};
    kept.Power = 3.0f;

    struct Case {
        float alpha;
        int red, blue; // the face's red and the strip's blue
    };
    // Over black, the face's red is 255 times the alpha used: -1 keeps each material's own alpha
    // (red 0.5 gives 128, blue 1.0 gives 255), 0.25 gives 64 for both, and 0 leaves the black
    // untouched.
    const Case cases[] = {{-1.0f, 128, 255}, {1.0f, 255, 255}, {0.25f, 64, 64}, {0.0f, 0, 0}};
    for (const Case& c : cases) {
        // The texture and the material are set again before each draw, so every case shows on its
        // own that drawing clears stage 0 and puts the caller's material back.
        device->SetTexture(0, texture);
        device->SetMaterial(&kept);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        mesh.Draw(c.alpha);
        device->EndScene();
        const auto frame = device.Frame();
        // Column 15 at row 20 lies on the red face and at row 50 on the blue strip; row 37 lies in
        // the gap between them.
        const uint32_t face = frame[20 * 40 + 15], strip = frame[50 * 40 + 15];
        EXPECT_NEAR(Red(face), c.red, 1) << "alpha " << c.alpha << std::hex << " pixel " << face;
        EXPECT_EQ(Green(face) + Blue(face), 0) << "alpha " << c.alpha;
        EXPECT_NEAR(Blue(strip), c.blue, 1) << "alpha " << c.alpha << std::hex << " pixel " << strip;
        EXPECT_EQ(frame[37 * 40 + 15], 0xFF000000u) << "nothing between the subsets";

        IDirect3DBaseTexture8* bound = nullptr;
        device->GetTexture(0, &bound);
        EXPECT_EQ(bound, nullptr);
        // GetTexture adds a reference to any texture it hands back, which is then released here.
        if (bound) bound->Release();
        D3DMATERIAL8 after{};
        device->GetMaterial(&after);
        EXPECT_EQ(std::memcmp(&after, &kept, sizeof kept), 0) << "the device's material is restored";
    }
    texture->Release();
}

TEST_F(D3DXMeshExtTest, UnloadableMeshesRaiseText21WithTheirName)
{
    // The one face names vertex 7 while the mesh has only three vertices.
    dir.Write("Data/Font/bad.X", "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0,1,7;; }\n");
    D3DXMeshExt mesh;
    // A good mesh loads first, so the failed load below shows that it also lets go of what was
    // loaded before.
    mesh.Load(device.get(), "Data\\Font\\two.X");
    EXPECT_EQ(RaisedText([&] { mesh.Load(device.get(), "Data\\Font\\bad.X"); }),
              "Unable to load the mesh Data\\Font\\bad.X.");
    EXPECT_FALSE(mesh.IsLoaded()) << "the earlier mesh is gone";
    EXPECT_EQ(RaisedText([&] { mesh.Load(device.get(), "Data\\Font\\none.X"); }),
              "Unable to load the mesh Data\\Font\\none.X.");
}
