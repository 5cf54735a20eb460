// Whole scenes of the kinds the game draws, compared with reference pictures made once by this rasterizer and
// checked by eye (fixtures/*.png). Each scene is drawn twice, with the specialised span loops and with the
// general one only, which must agree to the bit.
//
// To make the references again: QV_D3D_REFERENCE_OUT=<folder> writes each scene there as a BMP instead of
// comparing; convert them to PNG and look at them before committing.
#include "D3DTestSupport.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdlib>
#include <string>

#include "d3dx8.h"

using namespace d3dtest;

namespace {

constexpr UINT kWidth = 128, kHeight = 96;

// The game's camera: scene coordinates are pixels with y downwards, depth grows towards the viewer.
void GameCamera(Device& device)
{
    const D3DXVECTOR3 eye(0.5f, 0.5f, 16640.0f), at(0.5f, 0.5f, 0.0f), up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX view, ortho, shift, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&ortho, static_cast<float>(kWidth), static_cast<float>(kHeight), 1.0f, 16641.0f);
    D3DXMatrixTranslation(&shift, -1.0f, 1.0f, 0.0f);
    projection = ortho * shift;
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
}

IDirect3DTexture8* Checkerboard(IDirect3DDevice8* device)
{
    return MakeTexture(
        device, 64, 64, D3DFMT_A1R5G5B5,
        [](UINT level, UINT x, UINT y) {
            const UINT cell = 8 >> std::min(level, 3u);
            const bool dark = ((x / std::max(cell, 1u)) + (y / std::max(cell, 1u))) % 2;
            return dark ? 0xFF2040C0u : 0xFFF0E080u;
        },
        0);
}

// A flap: a quad turned about its left edge by `angle`, projected about the vanishing point with focal
// distance f, as the game projects its targets (x' = k (x - vx) + vx, rhw = k).
std::vector<TLVertex> Flap(float left, float top, float w, float h, float angle, DWORD colour)
{
    const float f = 160.0f, vx = 64.0f, vy = 48.0f;
    auto corner = [&](float u, float v) {
        const float x = left + u * w * std::cos(angle), y = top + v * h, z = u * w * std::sin(angle);
        const float k = f / (z + f);
        return TLVertex{k * (x - vx) + vx, k * (y - vy) + vy, 0.0f, k, colour, u, v};
    };
    const TLVertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
    return {a, b, c, a, c, d};
}

void SceneFlaps(Device& device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device.FlatStates();
    IDirect3DTexture8* texture = Checkerboard(device.get());
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    const float bias = -1.0f;
    device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(bias));
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device.DrawTL(D3DPT_TRIANGLELIST, Flap(4, 8, 36, 80, 0.0f, 0xFFFFFFFF), 2);
    device.DrawTL(D3DPT_TRIANGLELIST, Flap(46, 8, 36, 80, 0.7f, 0xFFC8C8C8), 2);
    device.DrawTL(D3DPT_TRIANGLELIST, Flap(88, 8, 36, 80, 1.25f, 0xFF8C8C8C), 2);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// Pixels on a 0x152 sprite: two tiles side by side through the game's camera.
std::vector<LitVertex> SpriteTiles(float x0, float y0, float tileW, float tileH, int columns, float z)
{
    std::vector<LitVertex> v;
    for (int c = 0; c < columns; ++c) {
        const float l = x0 + c * tileW, r = l + tileW, t = y0, b = y0 + tileH;
        const LitVertex q[6] = {{l, t, z, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {r, b, z, 0, 0, 1, 0xFFFFFFFF, 1, 1},
                                {l, b, z, 0, 0, 1, 0xFFFFFFFF, 0, 1}, {l, t, z, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                {r, t, z, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {r, b, z, 0, 0, 1, 0xFFFFFFFF, 1, 1}};
        v.insert(v.end(), q, q + 6);
    }
    return v;
}

void SceneScenery(Device& device)
{
    GameCamera(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    IDirect3DTexture8* sky = MakeTexture(device.get(), 64, 96, D3DFMT_R5G6B5, [](UINT, UINT x, UINT y) {
        return 0xFF000000u | (y * 2) << 16 | (100 + y) << 8 | (255 - x);
    });
    IDirect3DTexture8* scenery = MakeTexture(device.get(), 64, 96, D3DFMT_A1R5G5B5, [](UINT, UINT x, UINT y) {
        // Hills with a round hole: opaque below a wavy line, except inside a circle.
        const float line = 60.0f + 12.0f * std::sin(x * 0.2f);
        const float dx = x - 40.0f, dy = y - 75.0f;
        const bool hole = dx * dx + dy * dy < 64.0f;
        if (y < line || hole) return 0x00FF00FFu;
        return 0xFF000000u | (40 + (x * 3) % 60) << 16 | (120 + y) << 8 | 40;
    });
    device->SetVertexShader(kFvfLit);
    device->BeginScene();
    device->SetTexture(0, sky);
    auto tiles = SpriteTiles(0, 0, 64, 96, 2, 0);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, tiles.data(), sizeof(LitVertex));
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetTexture(0, scenery);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 4, tiles.data(), sizeof(LitVertex));
    device->EndScene();
    device->SetTexture(0, nullptr);
    sky->Release();
    scenery->Release();
}

// `modulated`: the stages as the game leaves them, texture times diffuse with the texture's alpha, which the
// rasterizer draws with its lean loops; otherwise the diffuse colour is selected and the general loop draws.
// Nothing of the pass's colour reaches the target, so both give the same picture.
void DrawDepthOnly(Device& device, bool modulated)
{
    device.FlatStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF303030, 1.0f, 0);
    IDirect3DTexture8* disc = MakeTexture(device.get(), 32, 32, D3DFMT_A1R5G5B5, [](UINT, UINT x, UINT y) {
        const float dx = x - 15.5f, dy = y - 15.5f;
        return dx * dx + dy * dy < 225.0f ? 0xFFFFFF00u : 0x00000000u;
    });
    device->SetTextureStageState(0, D3DTSS_COLOROP, modulated ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, modulated ? D3DTA_TEXTURE : D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    // The far quad, drawn normally.
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(8, 8, 120, 88, 0xFFC03020, 0.8f), 2);
    // The depth-only pass of a disc: alpha test shapes it, blend ZERO, ONE keeps the colours.
    device->SetTexture(0, disc);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(24, 16, 72, 64, 0xFFFFFFFF, 0.3f), 2);
    // A quad nearer than the far one: hidden where the disc's depth is, drawn elsewhere.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(40, 32, 112, 80, 0xFF20B040, 0.5f), 2);
    disc->Release();
}

void SceneDepthOnly(Device& device) { DrawDepthOnly(device, false); }
void SceneDepthOnlyModulated(Device& device) { DrawDepthOnly(device, true); }

void SceneLitGlyphs(Device& device)
{
    GameCamera(device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000010, 1.0f, 0);
    const std::string x = GlyphX();
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    ASSERT_EQ(D3DXLoadMeshFromXInMemory(x.data(), static_cast<DWORD>(x.size()), D3DXMESH_MANAGED, device.get(),
                                        nullptr, &materials, &count, &mesh),
              D3D_OK);
    D3DMATERIAL8 material = static_cast<D3DXMATERIAL*>(materials->GetBufferPointer())->MatD3D;
    material.Ambient = material.Diffuse;
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {-5.0f, 2.5f, -10.0f};
    light.Diffuse = {1.26f, 0.56f, 0.0f, 1.0f};
    device->SetLight(0, &light);
    light.Direction = {5.0f, 2.5f, -10.0f};
    light.Diffuse = {0.24f, 1.08f, 0.0f, 1.0f};
    device->SetLight(1, &light);
    device->LightEnable(0, TRUE);
    device->LightEnable(1, TRUE);
    // The ambient texture factor is added to the lit colour.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->BeginScene();
    const float turns[3][2] = {{0.0f, 0.0f}, {0.314159f, 0.314159f}, {-0.314159f, 0.6f}};
    const DWORD factors[3] = {0x30303000, 0x20202020, 0x30001000};
    for (int i = 0; i < 3; ++i) {
        // Mirror z, turn about the glyph box's centre, scale, place: as the heads-up text does.
        D3DXMATRIX mirror, toCentre, rx, ry, back, scale, place, world;
        D3DXMatrixScaling(&mirror, 1, 1, -1);
        D3DXMatrixTranslation(&toCentre, -10, -15, 6);
        D3DXMatrixRotationX(&rx, turns[i][0]);
        D3DXMatrixRotationY(&ry, turns[i][1]);
        D3DXMatrixTranslation(&back, 10, 15, -6);
        D3DXMatrixScaling(&scale, 1.5f, 1.5f, 1.5f);
        D3DXMatrixTranslation(&place, 8.0f + 40.0f * i, 20.0f, 16512.0f);
        world = mirror * toCentre * rx * ry * back * scale * place;
        device->SetTransform(D3DTS_WORLD, &world);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, factors[i]);
        mesh->DrawSubset(0);
    }
    device->EndScene();
    mesh->Release();
    materials->Release();
}

void SceneFan(Device& device)
{
    GameCamera(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // A clock sector: the centre and 45 of 60 points on a circle of radius 40, starting at the top.
    std::vector<ColourVertex> fan{{64.0f, 48.0f, 16513.0f, 0xFFFF0000}};
    for (int i = 0; i <= 45; ++i) {
        const float a = i * 6.2831853f / 60.0f;
        const DWORD g = static_cast<DWORD>(i * 5), b = static_cast<DWORD>(255 - i * 5);
        fan.push_back({64.0f + 40.0f * std::sin(a), 48.0f - 40.0f * std::cos(a), 16513.0f, 0xFF400000 | g << 8 | b});
    }
    device->SetVertexShader(kFvfColour);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 45, fan.data(), sizeof(ColourVertex));
    device->EndScene();
}

void ScenePoints(Device& device)
{
    GameCamera(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // A background of vertical stripes to blend over.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    for (int i = 0; i < 8; ++i) {
        const D3DRECT r{i * 16, 0, i * 16 + 8, static_cast<LONG>(kHeight)};
        device->Clear(1, &r, D3DCLEAR_TARGET, 0xFFE0E0E0, 1.0f, 0);
    }
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    const float size = 3.0f;
    device->SetRenderState(D3DRS_POINTSIZE, FloatBits(size));
    std::vector<ColourVertex> points;
    for (int i = 0; i < 180; ++i) {
        const float t = i * 0.35f;
        const DWORD alpha = static_cast<DWORD>(40 + (i * 37) % 215);
        points.push_back({64.0f + std::cos(t) * (4.0f + i * 0.3f), 48.0f + std::sin(t) * (3.0f + i * 0.22f), 64.0f,
                          alpha << 24 | 0x00FF8000 | static_cast<DWORD>(i)});
    }
    device->SetVertexShader(kFvfColour);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 180, points.data(), sizeof(ColourVertex));
    device->EndScene();
}

// The span loops to draw with, and how edges are walked (WideWalks: one by one in 64 bits, which otherwise
// only polygons reaching far off the screen take).
enum class Loops { General, Specialised, SpecialisedNarrow, SpecialisedAvx2, WideWalks };

// The scene's frame, and with `depth` its depth buffer too.
std::vector<uint32_t> Render(void (*scene)(Device&), Loops loops, std::vector<uint16_t>* depth = nullptr)
{
    platform::testing::UseSpecialisedSpans(loops != Loops::General);
    platform::testing::UseWideSpans(loops != Loops::SpecialisedNarrow);
    platform::testing::UseWideAvx512(loops != Loops::SpecialisedAvx2);
    platform::testing::UseNarrowWalks(loops != Loops::WideWalks);
    Device device(kWidth, kHeight);
    scene(device);
    auto frame = device.Frame();
    if (depth) {
        EXPECT_TRUE(platform::testing::ReadDepthBuffer(device.get(), *depth));
    }
    platform::testing::ResetD3D();
    return frame;
}

// Saves or compares: up to 4 per channel anywhere, and at most 1% of pixels further off.
void CheckAgainstReference(const char* name, const std::vector<uint32_t>& frame)
{
    Device device(kWidth, kHeight);
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    const char* out = std::getenv("QV_D3D_REFERENCE_OUT");
    if (out) {
        D3DLOCKED_RECT locked{};
        surface->LockRect(&locked, nullptr, 0);
        for (UINT y = 0; y < kHeight; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &frame[y * kWidth], kWidth * 4);
        surface->UnlockRect();
        const std::string path = std::string(out) + "/" + name + ".bmp";
        EXPECT_EQ(D3DXSaveSurfaceToFileA(path.c_str(), D3DXIFF_BMP, surface, nullptr, nullptr), D3D_OK);
        surface->Release();
        return;
    }
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name + ".png";
    ASSERT_EQ(D3DXLoadSurfaceFromFileA(surface, nullptr, nullptr, path.c_str(), nullptr, D3DX_FILTER_NONE, 0, nullptr),
              D3D_OK)
        << path;
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    int far = 0, worst = 0;
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            const uint32_t want = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) +
                                                                    y * locked.Pitch)[x];
            const uint32_t got = frame[y * kWidth + x];
            int diff = 0;
            for (int s = 0; s < 24; s += 8)
                diff = std::max(diff, std::abs(static_cast<int>((want >> s) & 0xFF) - static_cast<int>((got >> s) & 0xFF)));
            worst = std::max(worst, diff);
            if (diff > 4) ++far;
        }
    surface->UnlockRect();
    surface->Release();
    EXPECT_LE(far, static_cast<int>(kWidth * kHeight / 100)) << name << ": worst channel difference " << worst;
}

struct SceneCase {
    const char* name;
    void (*draw)(Device&);
    const char* reference = nullptr; // the picture to compare with, when not the scene's own
};

class ReferenceScenes : public ::testing::TestWithParam<SceneCase> {};

// Every loop this processor has gives the general loop's pixels; returns the general loop's frame.
std::vector<uint32_t> ExpectLoopsAgree(const char* name, void (*scene)(Device&))
{
    const auto general = Render(scene, Loops::General);
    EXPECT_EQ(general.size(), size_t{kWidth} * kHeight);
    EXPECT_TRUE(Render(scene, Loops::Specialised) == general) << name << ": specialised and general span loops differ";
    // Where the processor has the wide runs, the specialised loops without them must agree too.
    if (platform::testing::WideSpansPresent()) {
        EXPECT_TRUE(Render(scene, Loops::SpecialisedNarrow) == general)
            << name << ": the specialised loops without the wide runs differ";
    }
    if (platform::testing::WideAvx512Present()) {
        EXPECT_TRUE(Render(scene, Loops::SpecialisedAvx2) == general) << name << ": the wide runs with AVX2 only differ";
    }
    EXPECT_TRUE(Render(scene, Loops::WideWalks) == general) << name << ": edges walked one by one differ";
    return general;
}

TEST_P(ReferenceScenes, MatchTheReferenceAndTheGeneralLoop)
{
    const SceneCase& scene = GetParam();
    CheckAgainstReference(scene.reference ? scene.reference : scene.name, ExpectLoopsAgree(scene.name, scene.draw));
}

INSTANTIATE_TEST_SUITE_P(D3D, ReferenceScenes,
                         ::testing::Values(SceneCase{"flaps", SceneFlaps}, SceneCase{"scenery", SceneScenery},
                                           SceneCase{"depth_only", SceneDepthOnly},
                                           SceneCase{"depth_only_modulated", SceneDepthOnlyModulated, "depth_only"},
                                           SceneCase{"lit_glyphs", SceneLitGlyphs}, SceneCase{"fan", SceneFan},
                                           SceneCase{"points", ScenePoints}),
                         [](const ::testing::TestParamInfo<SceneCase>& scene) { return std::string(scene.param.name); });

// Filtered flaps with depth that leave the texture (wrapped across, clamped down) and run off the target's right
// edge, over one another: every loop must give the same pixels.
void SceneFlapsAtEdges(Device& device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    device.FlatStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    IDirect3DTexture8* texture = Checkerboard(device.get());
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // The fourth flap lies behind the second where they meet at the right edge; the fifth covers the bottom
    // right corner, where groups of eight reach past the depth buffer's last row.
    const float depths[5] = {0.6f, 0.3f, 0.45f, 0.5f, 0.2f};
    const float lefts[5] = {70.0f, 95.0f, 20.0f, 88.0f, 92.0f};
    const float tops[5] = {6.0f, 16.0f, 26.0f, 36.0f, 50.0f};
    const float angles[5] = {0.3f, 0.2f, 0.6f, 0.1f, 0.25f};
    for (int i = 0; i < 5; ++i) {
        auto flap = Flap(lefts[i], tops[i], 60.0f, 70.0f, angles[i], i == 1 ? 0xFFFFFFFFu : 0xFFB0C0D0u);
        for (TLVertex& v : flap) {
            v.z = depths[i];
            v.u = v.u * 2.6f - 0.8f; // across the texture's width more than twice
            v.v = v.v * 1.4f - 0.2f; // past its top and bottom
        }
        device.DrawTL(D3DPT_TRIANGLELIST, flap, 2);
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

// Filtered flaps over small textures, some mirrored, some upside down, magnified and minified: groups of
// pixels whose texels lie within a few columns of one or two texel rows are read through a window of sixteen
// texels per row, which near the level's last row reaches past it into the slack kept there (the sanitizer
// build checks).
void SceneSmallTextures(Device& device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device.FlatStates();
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    const UINT sizes[6][2] = {{8, 8}, {16, 4}, {20, 12}, {17, 30}, {64, 64}, {3, 5}};
    for (int i = 0; i < 6; ++i) {
        IDirect3DTexture8* texture = MakeTexture(device.get(), sizes[i][0], sizes[i][1], D3DFMT_A8R8G8B8,
                                                 [i](UINT, UINT x, UINT y) {
                                                     return 0xFF000000u | (x * 37 + i * 50) % 256 << 16 |
                                                            (y * 53) % 256 << 8 | (x * y * 29) % 256;
                                                 });
        device->SetTexture(0, texture);
        auto flap = Flap(4.0f + 40.0f * (i % 3), 4.0f + 46.0f * (i / 3), i == 4 ? 30.0f : 44.0f, 40.0f, 0.15f * i,
                         i % 2 ? 0xFFFFFFFFu : 0xFFC0A080u);
        for (TLVertex& v : flap) {
            if (i & 1) v.u = 1.0f - v.u;
            if (i & 2) v.v = 1.0f - v.v;
        }
        device.DrawTL(D3DPT_TRIANGLELIST, flap, 2);
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// A depth-only pass and a filtered pass of flaps over a flap drawn first, with one depth function and one alpha
// function (the wide runs set up each comparison their own way).
DWORD gDepthFunc = D3DCMP_LESS, gAlphaFunc = D3DCMP_GREATEREQUAL;

void SceneComparisons(Device& device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 0.5f, 0);
    device.FlatStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    IDirect3DTexture8* texture = MakeTexture(device.get(), 32, 32, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT y) {
        return (x * 8 + y * 3) % 256 << 24 | (x * 8) << 16 | (y * 8) << 8 | 0x40;
    });
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    auto flap = [&](float left, float depth, float angle) {
        auto vertices = Flap(left, 10.0f, 60.0f, 60.0f, angle, 0xFFFFFFFFu);
        for (TLVertex& v : vertices) v.z = depth;
        device.DrawTL(D3DPT_TRIANGLELIST, vertices, 2);
    };
    flap(20.0f, 0.5f, 0.2f);
    device->SetRenderState(D3DRS_ZFUNC, gDepthFunc);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_ALPHAFUNC, gAlphaFunc);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    flap(40.0f, 0.4f, 0.4f);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    flap(30.0f, 0.45f, 0.3f);
    device->SetTexture(0, nullptr);
    texture->Release();
}

// Alpha-tested pictures at their own size (a texel per pixel), widths that leave partial groups, one running
// off the target's right edge, with the alpha function of the test below.
void SceneOwnSize(Device& device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0);
    device.FlatStates();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, gAlphaFunc);
    const UINT sizes[3][2] = {{37, 20}, {64, 30}, {5, 9}};
    const float places[4][2] = {{3, 4}, {40, 10}, {100, 50}, {7, 70}};
    for (int i = 0; i < 4; ++i) {
        const UINT w = sizes[i % 3][0], h = sizes[i % 3][1];
        IDirect3DTexture8* texture = MakeTexture(device.get(), w, h, D3DFMT_A1R5G5B5, [i](UINT, UINT x, UINT y) {
            const bool opaque = (x * 3 + y * 5 + i) % 7 < 4;
            return (opaque ? 0xFF000000u : 0u) | (x * 8) << 16 | (y * 8) << 8 | 0x80;
        });
        device->SetTexture(0, texture);
        const float x0 = places[i][0] - 0.5f, y0 = places[i][1] - 0.5f;
        device.DrawTL(D3DPT_TRIANGLELIST, Quad(x0, y0, x0 + w, y0 + h), 2);
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

// Small polygons of one colour, depth tested and written, over a sloping depth drawn first with the depth
// function of the test below: slanted quads 1 to 18 columns wide, short and as tall as the target, some cut by
// its edges, in one draw that reaches across the target (so that threads share it); a fan of thin triangles;
// then the quads again in a colour the alpha test rejects.
void SceneFlatPolygons(Device& device)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 0.5f, 0);
    device.FlatStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    std::vector<TLVertex> floor = Quad(-0.5f, -0.5f, kWidth - 0.5f, kHeight - 0.5f, 0xFF405060, 0.3f);
    for (TLVertex& v : floor) v.z = 0.3f + v.x * 0.004f;
    device.DrawTL(D3DPT_TRIANGLELIST, floor, 2);
    device->SetRenderState(D3DRS_ZFUNC, gDepthFunc);
    auto quads = [](DWORD alpha) {
        std::vector<TLVertex> v;
        for (int i = 0; i < 24; ++i) {
            const float w = 1.0f + static_cast<float>(i % 18), h = 3.0f + static_cast<float>((i * 37) % 100);
            const float x = -7.0f + i * 5.7f, y = -5.0f + static_cast<float>((i * 29) % 40) + 0.37f * i;
            const float near = 0.1f + (i % 5) * 0.2f, far = 0.9f - (i % 4) * 0.25f;
            const DWORD colour = alpha << 24 | ((i * 40) % 256) << 16 | (255 - i * 9) << 8 | 0x80;
            const TLVertex a{x + 0.6f, y, near, 1, colour, 0, 0}, b{x + w + 0.3f, y + 0.45f, far, 1, colour, 0, 0};
            const TLVertex c{x + w - 1.2f, y + h, far, 1, colour, 0, 0}, d{x - 0.9f, y + h - 0.55f, near, 1, colour, 0, 0};
            v.insert(v.end(), {a, b, c, a, c, d});
        }
        return v;
    };
    device.DrawTL(D3DPT_TRIANGLELIST, quads(0xFF), 48);
    std::vector<TLVertex> fan = {{64.3f, 48.6f, 0.5f, 1, 0xFFE0C020, 0, 0}};
    for (int i = 0; i <= 12; ++i) {
        const float angle = i * 0.52f;
        fan.push_back({64.3f + 40.0f * std::cos(angle), 48.6f + 40.0f * std::sin(angle), 0.2f + i * 0.05f, 1,
                       0xFFE0C020, 0, 0});
    }
    device.DrawTL(D3DPT_TRIANGLEFAN, fan, 12);
    // Small quadrilaterals whose depths lie far outside 0 to 1, where the fixed-point values clamp or come near
    // doing so.
    std::vector<TLVertex> far;
    const float depths[][2] = {{5000.0f, -3000.0f}, {-9000.0f, 12000.0f}, {1e6f, -1e6f}, {0.4f, 4500.0f}};
    for (int i = 0; i < 4; ++i) {
        const float x = 20.0f + 23.0f * i, y = 70.0f + 3.3f * i, nearZ = depths[i][0], farZ = depths[i][1];
        const DWORD colour = 0xFF000000u | (0x30u + 0x40u * i) << 8 | 0x11;
        const TLVertex a{x, y, nearZ, 1, colour, 0, 0}, b{x + 6.6f, y + 0.4f, farZ, 1, colour, 0, 0};
        const TLVertex c{x + 6.6f, y + 9.2f, farZ, 1, colour, 0, 0};
        const TLVertex d{x, y + 8.8f, nearZ, 1, colour, 0, 0};
        far.insert(far.end(), {a, b, c, a, c, d});
    }
    device.DrawTL(D3DPT_TRIANGLELIST, far, 8);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAREF, 0x80);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device.DrawTL(D3DPT_TRIANGLELIST, quads(0x40), 48);
}

TEST(ReferenceScenes, SmallPolygonsOfOneColourAgreeForEveryDepthFunctionAndThreadCount)
{
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        gDepthFunc = func;
        const std::string name = "flat polygons, depth function " + std::to_string(func);
        const auto general = ExpectLoopsAgree(name.c_str(), SceneFlatPolygons);
        // The depth written agrees too, to the unit.
        std::vector<uint16_t> generalDepth, depth;
        Render(SceneFlatPolygons, Loops::General, &generalDepth);
        for (Loops loops : {Loops::Specialised, Loops::SpecialisedAvx2}) {
            Render(SceneFlatPolygons, loops, &depth);
            EXPECT_TRUE(depth == generalDepth) << name << ": depth";
        }
        platform::testing::SetRasterThreads(3);
        EXPECT_TRUE(Render(SceneFlatPolygons, Loops::Specialised, &depth) == general) << name << ", three threads";
        EXPECT_TRUE(depth == generalDepth) << name << ", three threads: depth";
        if (func == D3DCMP_ALWAYS) {
            // Every quad and the fan show, and the rejected colours nowhere.
            EXPECT_GE(std::set<uint32_t>(general.begin(), general.end()).size(), 20u);
            EXPECT_EQ(std::count_if(general.begin(), general.end(), [](uint32_t c) { return (c & 0xFF) == 0x40; }), 0);
        }
    }
    gDepthFunc = D3DCMP_LESS;
}

TEST(ReferenceScenes, LoopsAgreeForEveryDepthAndAlphaFunction)
{
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        gDepthFunc = func, gAlphaFunc = D3DCMP_GREATEREQUAL;
        ExpectLoopsAgree(("depth function " + std::to_string(func)).c_str(), SceneComparisons);
        gDepthFunc = D3DCMP_LESSEQUAL, gAlphaFunc = func;
        ExpectLoopsAgree(("alpha function " + std::to_string(func)).c_str(), SceneComparisons);
        ExpectLoopsAgree(("own size, alpha function " + std::to_string(func)).c_str(), SceneOwnSize);
    }
}

TEST(ReferenceScenes, LoopsAgreeWhereRunsLeaveTheTextureOrTheRowOrReadSmallTextures)
{
    const auto atEdges = ExpectLoopsAgree("flaps at edges", SceneFlapsAtEdges);
    // The scene draws something of every flap.
    const size_t background = static_cast<size_t>(std::count(atEdges.begin(), atEdges.end(), atEdges[0]));
    EXPECT_LT(background, atEdges.size() / 2);
    const auto small = ExpectLoopsAgree("small textures", SceneSmallTextures);
    EXPECT_LT(static_cast<size_t>(std::count(small.begin(), small.end(), small[0])), small.size() / 2);
}

} // namespace
