// The vertex side: transforms through world, view and projection, directional lighting with materials, ambient and
// colour sources, and clipping at the near plane.
#include "D3DTestSupport.h"

#include <algorithm>
#include <cmath>

#include "d3dx8.h"

using namespace d3dtest;

namespace {

// A quad over the whole 8 x 8 target in clip space (identity transforms), facing -z (towards the viewer).
std::vector<LitVertex> FacingQuad(DWORD colour)
{
    return {{-1, 1, 0.5f, 0, 0, -1, colour, 0, 0}, {1, 1, 0.5f, 0, 0, -1, colour, 0, 0},
            {1, -1, 0.5f, 0, 0, -1, colour, 0, 0}, {-1, 1, 0.5f, 0, 0, -1, colour, 0, 0},
            {1, -1, 0.5f, 0, 0, -1, colour, 0, 0}, {-1, -1, 0.5f, 0, 0, -1, colour, 0, 0}};
}

uint32_t DrawLit(Device& device, const std::vector<LitVertex>& quad)
{
    device->SetVertexShader(kFvfLit);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad.data(), sizeof(LitVertex)), D3D_OK);
    device->EndScene();
    return device.Frame()[27];
}

} // namespace

TEST(PipelineLighting, DirectionalLightsMaterialsAmbientAndColourSources)
{
    struct Case {
        const char* name;
        D3DCOLORVALUE lightDiffuse;
        D3DVECTOR direction;
        DWORD ambient;           // D3DRS_AMBIENT
        D3DCOLORVALUE material;  // diffuse; ambient is half of it
        DWORD colourVertex;      // D3DRS_COLORVERTEX
        DWORD vertexColour;
        uint32_t expected;
    };
    const Case cases[] = {
        // Light straight into the face: N.L = 1; material diffuse red 1 -> red 255.
        {"head-on", {1, 1, 1, 1}, {0, 0, 1}, 0, {1, 0.5f, 0, 1}, FALSE, 0, 0xFFFF8000},
        // At 60 degrees N.L = 0.5.
        {"sixty degrees", {1, 1, 1, 1}, {0, 0.8660254f, 0.5f}, 0, {1, 1, 1, 1}, FALSE, 0, 0xFF808080},
        // From behind: no diffuse, only the ambient 0x40 grey times the material ambient (0.5).
        {"from behind", {1, 1, 1, 1}, {0, 0, -1}, 0xFF404040, {1, 1, 1, 1}, FALSE, 0, 0xFF202020},
        // Light colours add up and clamp at 1.
        {"bright light clamps", {3, 0.25f, 0, 1}, {0, 0, 1}, 0, {1, 1, 1, 1}, FALSE, 0, 0xFFFF4000},
        // With COLORVERTEX the vertex diffuse colour is the diffuse material (COLOR1 by default).
        {"vertex colour", {1, 1, 1, 1}, {0, 0, 1}, 0, {1, 1, 1, 1}, TRUE, 0xFF00FF00, 0xFF00FF00},
    };
    for (const Case& c : cases) {
        Device device(8, 8);
        ASSERT_TRUE(device);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_AMBIENT, c.ambient);
        device->SetRenderState(D3DRS_COLORVERTEX, c.colourVertex);
        D3DMATERIAL8 material{};
        material.Diffuse = c.material;
        material.Ambient = {c.material.r * 0.5f, c.material.g * 0.5f, c.material.b * 0.5f, 1};
        device->SetMaterial(&material);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = c.lightDiffuse;
        light.Direction = c.direction;
        device->SetLight(3, &light);
        device->LightEnable(3, TRUE);
        const uint32_t p = DrawLit(device, FacingQuad(c.vertexColour));
        for (int s = 0; s < 24; s += 8)
            EXPECT_NEAR(static_cast<int>((p >> s) & 0xFF), static_cast<int>((c.expected >> s) & 0xFF), 1) << c.name;
    }
}

TEST(PipelineLighting, WithoutLightingTheVertexColourShows)
{
    Device device(8, 8);
    ASSERT_TRUE(device);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(DrawLit(device, FacingQuad(0xFF123456)), 0xFF123456u);
    // Lit, with no light enabled and no ambient, the same quad is black.
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    EXPECT_EQ(DrawLit(device, FacingQuad(0xFF123456)), 0xFF000000u);
}

TEST(PipelineTransforms, WorldViewProjectionMapToTheViewport)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // World moves a unit square to (2, 3), view scales by 4, projection maps 0..16 to clip space with y down.
    D3DXMATRIX world, view, projection, shift;
    D3DXMatrixTranslation(&world, 2, 3, 0);
    D3DXMatrixScaling(&view, 4, 4, 1);
    D3DXMatrixOrthoLH(&projection, 16, -16, 0, 1);
    D3DXMatrixTranslation(&shift, -1, 1, 0);
    projection = projection * shift;
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    const ColourVertex square[6] = {{0, 0, 0.5f, 0xFFFFFFFF}, {1, 0, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF},
                                    {0, 0, 0.5f, 0xFFFFFFFF}, {1, 1, 0.5f, 0xFFFFFFFF}, {0, 1, 0.5f, 0xFFFFFFFF}};
    device->SetVertexShader(kFvfColour);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, square, sizeof(ColourVertex));
    device->EndScene();
    const auto frame = device.Frame();
    // The square covers pixels 8..11 across and 12..15 down.
    EXPECT_EQ(CountIf(frame, [](uint32_t p) { return p == 0xFFFFFFFF; }), 16);
    EXPECT_EQ(frame[12 * 16 + 8], 0xFFFFFFFFu);
    EXPECT_EQ(frame[15 * 16 + 11], 0xFFFFFFFFu);
}

TEST(PipelineClipping, TrianglesCrossingTheNearPlaneAreCut)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // A perspective projection (w = z, depth 0 at z = 1): a quad from z = -1 (behind the eye) to z = 3.
    D3DXMATRIX projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    const ColourVertex floor[6] = {{-1, -1, -1, 0xFFFFFFFF}, {1, -1, -1, 0xFFFFFFFF}, {1, -1, 3, 0xFFFFFFFF},
                                   {-1, -1, -1, 0xFFFFFFFF}, {1, -1, 3, 0xFFFFFFFF}, {-1, -1, 3, 0xFFFFFFFF}};
    device->SetVertexShader(kFvfColour);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, floor, sizeof(ColourVertex)), D3D_OK);
    device->EndScene();
    const auto frame = device.Frame();
    // What remains lies below the horizon (row 8) and reaches the bottom edge; nothing wraps above it.
    int above = 0, below = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (frame[y * 16 + x] == 0xFFFFFFFF) (y < 8 ? above : below)++;
    EXPECT_EQ(above, 0);
    EXPECT_GT(below, 30);
    EXPECT_EQ(frame[15 * 16 + 8], 0xFFFFFFFFu);
}

TEST(PipelineClipping, AVertexBehindTheEyeAnywhereInABatchLeavesTheOthersPlacedAsAlone)
{
    // A strip on the floor in perspective with one vertex behind the eye: the vertices after it are placed
    // four at a time from wherever it left the batch. The frame must be the one its triangles give drawn one
    // by one (all white, so that the order of their corners plays no part).
    D3DXMATRIX projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.5f, 1, 0, 0, -1.5f, 0);
    for (int behind = 0; behind < 4; ++behind) {
        std::vector<ColourVertex> strip;
        for (int i = 0; i < 12; ++i)
            strip.push_back({i % 2 ? 1.0f : -1.0f, -1.0f, i == behind ? -1.0f : 1.2f + 0.3f * (i / 2), 0xFFFFFFFF});
        std::vector<uint32_t> frames[2];
        for (int oneByOne = 0; oneByOne < 2; ++oneByOne) {
            Device device(32, 32);
            ASSERT_TRUE(device);
            device.FlatStates();
            device->SetTransform(D3DTS_PROJECTION, &projection);
            device->SetVertexShader(kFvfColour);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
            device->BeginScene();
            if (oneByOne) {
                for (size_t t = 0; t + 2 < strip.size(); ++t)
                    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, &strip[t], sizeof(ColourVertex)), D3D_OK);
            } else {
                EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 10, strip.data(), sizeof(ColourVertex)),
                          D3D_OK);
            }
            device->EndScene();
            frames[oneByOne] = device.Frame();
        }
        EXPECT_TRUE(frames[0] == frames[1]) << "vertex " << behind << " behind the eye";
        EXPECT_GT(std::count(frames[0].begin(), frames[0].end(), 0xFFFFFFFFu), 100) << behind;
    }
}
