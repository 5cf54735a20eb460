// Coverage, culling, texel mapping, interpolation and the per-pixel tests of the software rasterizer.
#include "D3DTestSupport.h"

#include <cmath>

#include "d3d8/Raster.h"
#include "d3d8/SpanWide.h"

using namespace d3dtest;

namespace {

// Opaque white is V's default colour; with the stage selecting the diffuse colour over a black
// clear, counting pixels equal to it counts the covered pixels.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

int CountWhite(const std::vector<uint32_t>& frame)
{
    return CountIf(frame, [](uint32_t p) { return p == kWhite; });
}

// The arguments run x, y, colour, u, v, z, rhw, but the braces follow TLVertex's field order x, y,
// z, rhw, colour, u, v. Because rhw defaults to 1 at every corner, perspective-correct
// interpolation gives the same values as linear interpolation.
TLVertex V(float x, float y, DWORD colour = kWhite, float u = 0, float v = 0, float z = 0, float rhw = 1)
{
    return {x, y, z, rhw, colour, u, v};
}

} // namespace

TEST(RasterGrid, PositionsSnapToTheNearest256thOfAPixelHalvesUp)
{
    // floor(v * 256 + 1/2) worked out in doubles, which hold it exactly for these floats.
    auto expected = [](float v) {
        // Halves round towards plus infinity. For 1/512, v * 256 + 0.5 = 1.0, which floors to 1.
        // For -1/512, it is 0.0, which floors to 0 rather than -1.
        return static_cast<int32_t>(std::floor(static_cast<double>(v) * 256.0 + 0.5));
    };
    // The cases are zeros of both signs, exact halves and the floats just short of them, tiny
    // magnitudes, and the largest values with a half fraction. 8388607.5 is 2^23 - 0.5, the
    // largest float of that form, and dividing by 256 keeps it exact. The last pair sit just
    // inside ±2^20 pixels.
    const float cases[] = {0.0f,
                           -0.0f,
                           1.0f / 512,
                           -1.0f / 512,
                           std::nextafter(1.0f / 512, 0.0f),
                           std::nextafter(-1.0f / 512, -1.0f),
                           std::nextafter(0.5f, 0.0f),
                           100.5f / 256,
                           -100.5f / 256,
                           1e-30f,
                           -1e-30f,
                           8388607.5f / 256,
                           -8388607.5f / 256,
                           std::nextafter(1048576.0f, 0.0f),
                           std::nextafter(-1048576.0f, 0.0f)};
    for (float v : cases)
        EXPECT_EQ(platform::d3d::GridCoordinate(v), expected(v)) << v;
    // Floats of every magnitude inside the coordinate limit.
    uint32_t seed = 20261213;
    // The seed is fixed, so every run checks the same 200000 values.
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The mantissa comes from the top 24 bits of the seed and lies in [0, 1). The exponent is
        // seed % 60 - 40, from -40 to 19, so |v| stays below 2^19. Bit 7 picks the sign, and the
        // mantissa never uses it because of the shift by 8.
        const float v =
            std::ldexp(static_cast<float>(seed >> 8) / 16777216.0f, static_cast<int>(seed % 60) - 40) *
            ((seed & 0x80u) ? -1.0f : 1.0f);
        // ASSERT ends the test at the first mismatch, so one wrong value yields one report instead
        // of thousands.
        ASSERT_EQ(platform::d3d::GridCoordinate(v), expected(v)) << v;
    }
}

TEST(RasterFillRule, CountsPixelsWhoseCentresAreInsideOrOnTopLeftEdges)
{
    struct Case {
        const char* name;
        std::vector<TLVertex> vertices;
        int expected;
    };
    // Pixel centres lie on integer coordinates. The upper-right triangle keeps centres with x >=
    // y, with the diagonal as its left edge: rows 0..4 give 5 + 4 + 3 + 2 + 1 = 15. The lower-left
    // one keeps x < y, with the diagonal as its right edge: 0 + 1 + 2 + 3 + 4 = 10. Together they
    // make the rectangle's 25, with each pixel counted once. Quad(0.5, 0.5, 2.5, 2.5) holds
    // centres 1 and 2 on each axis, giving 4. The sliver from 1.1 to 1.9 holds no integer, giving
    // 0.
    const Case cases[] = {
        {"rectangle 0,0-5,5", Quad(0, 0, 5, 5), 25},
        {"upper right triangle", {V(0, 0), V(5, 0), V(5, 5)}, 15},
        {"lower left triangle", {V(0, 5), V(0, 0), V(5, 5)}, 10},
        {"rectangle between pixel centres", Quad(0.5f, 0.5f, 2.5f, 2.5f), 4},
        {"rectangle just past centres", Quad(0.01f, 0.01f, 2.01f, 2.01f), 4},
        {"thin sliver between centres", Quad(1.1f, 0, 1.9f, 8), 0},
        {"counter-clockwise upper right", {V(0, 0), V(5, 5), V(5, 0)}, 15},
    };
    for (const Case& c : cases) {
        Device device(16, 16);
        ASSERT_TRUE(device);
        device.FlatStates();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        // Each case runs on a new device, so coverage from one case cannot carry into the next.
        device.DrawTL(D3DPT_TRIANGLELIST, c.vertices, static_cast<UINT>(c.vertices.size() / 3));
        EXPECT_EQ(CountWhite(device.Frame()), c.expected) << c.name;
    }
}

TEST(RasterFillRule, SharedEdgesOfAFanAreCoveredExactlyOnce)
{
    Device device(32, 32);
    ASSERT_TRUE(device);
    device.FlatStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    // Additive blending shows a pixel drawn twice as 2.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // A colour of 1 in each channel, added with ONE/ONE blending over black, turns each pixel's
    // blue byte into the number of times it was drawn.
    std::vector<TLVertex> fan{V(15.3f, 16.7f, 0xFF010101)};
    // Fourteen rim points, i = 0..13, around an ellipse with radii 13.1 and 12.4 give 13 fan
    // triangles. The last point comes back to the first angle. The centre and radii are off the
    // pixel grid, so the shared edges cross pixel centres at uneven places.
    for (int i = 0; i <= 13; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 13.0f;
        fan.push_back(V(15.3f + 13.1f * std::cos(a), 16.7f + 12.4f * std::sin(a), 0xFF010101));
    }
    device.DrawTL(D3DPT_TRIANGLEFAN, fan, 13);
    const auto frame = device.Frame();
    // A count of 2 or more in any pixel would mean two neighbouring triangles both claimed a pixel
    // on their shared edge.
    EXPECT_EQ(CountIf(frame, [](uint32_t p) { return (p & 0xFF) > 1; }), 0);
    // The ellipse's area is about pi * 13.1 * 12.4, roughly 510 pixels, so more than 400 pixels
    // drawn once shows that the fan was filled, not just that nothing overlapped.
    EXPECT_GT(CountIf(frame, [](uint32_t p) { return (p & 0xFF) == 1; }), 400);
}

TEST(RasterCulling, CullModesJudgeTheWindingOnScreen)
{
    struct Case {
        DWORD mode;
        bool clockwise;
        bool drawn;
    };
    const Case cases[] = {
        {D3DCULL_NONE, true, true}, {D3DCULL_NONE, false, true}, {D3DCULL_CW, true, false},
        {D3DCULL_CW, false, true},  {D3DCULL_CCW, true, true},   {D3DCULL_CCW, false, false},
    };
    for (const Case& c : cases) {
        Device device(8, 8);
        ASSERT_TRUE(device);
        device.FlatStates();
        device->SetRenderState(D3DRS_CULLMODE, c.mode);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        // With y growing downwards, (0,0) -> (8,0) -> (0,8) turns clockwise on screen. Swapping
        // the last two corners reverses the winding, which each cull mode must judge in screen
        // space.
        const std::vector<TLVertex> tri = c.clockwise ? std::vector<TLVertex>{V(0, 0), V(8, 0), V(0, 8)}
                                                      : std::vector<TLVertex>{V(0, 0), V(0, 8), V(8, 0)};
        device.DrawTL(D3DPT_TRIANGLELIST, tri, 1);
        EXPECT_EQ(CountWhite(device.Frame()) > 0, c.drawn) << "mode " << c.mode << " clockwise " << c.clockwise;
    }
}

TEST(RasterTexels, PointSamplingMapsAnUnshiftedQuadTexelForTexel)
{
    Device device(8, 8);
    ASSERT_TRUE(device);
    device.FlatStates();
    auto colourAt = [](UINT, UINT x, UINT y) { return 0xFF000000u | (x * 40) << 16 | (y * 40) << 8; };
    IDirect3DTexture8* texture = MakeTexture(device.get(), 8, 8, D3DFMT_X8R8G8B8, colourAt);
    device->SetTexture(0, texture);
    // Since pixel centres lie on integers, each centre falls on the top-left corner of the
    // matching texel, and point sampling picks that texel exactly.
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8), 2);
    const auto frame = device.Frame();
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) EXPECT_EQ(frame[y * 8 + x], colourAt(0, x, y)) << x << "," << y;
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(RasterTexels, LinearFilteringOfAHalfPixelShiftedQuadReproducesTheTexels)
{
    Device device(8, 8);
    ASSERT_TRUE(device);
    device.FlatStates();
    auto colourAt = [](UINT, UINT x, UINT y) { return 0xFF000000u | (x * 30 + 7) << 16 | (y * 30 + 3); };
    IDirect3DTexture8* texture = MakeTexture(device.get(), 8, 8, D3DFMT_X8R8G8B8, colourAt);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // Shifting the quad by half a pixel puts each pixel centre on a texel centre. Linear filtering
    // then gives all the weight to one texel and reproduces it exactly.
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(-0.5f, -0.5f, 7.5f, 7.5f), 2);
    const auto frame = device.Frame();
    for (UINT y = 0; y < 8; ++y)
        for (UINT x = 0; x < 8; ++x) EXPECT_EQ(frame[y * 8 + x], colourAt(0, x, y)) << x << "," << y;
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(RasterTexels, WrapAndClampAddressing)
{
    Device device(8, 1);
    ASSERT_TRUE(device);
    device.FlatStates();
    // Two texels: red, green. The quad spans u from -1 to 3 over 8 pixels: texel coordinates -2 .. 6.
    auto colourAt = [](UINT, UINT x, UINT) { return x == 0 ? 0xFFFF0000u : 0xFF00FF00u; };
    IDirect3DTexture8* texture = MakeTexture(device.get(), 2, 1, D3DFMT_X8R8G8B8, colourAt);
    device->SetTexture(0, texture);
    // The quad spans u from -1 to 3 over 8 pixels, so the centre of pixel x has u = -1 + x / 2. On
    // the 2-texel-wide texture that is texel coordinate x - 2.
    std::vector<TLVertex> quad = {V(0, 0, kWhite, -1, 0), V(8, 0, kWhite, 3, 0), V(8, 1, kWhite, 3, 1),
                                  V(0, 0, kWhite, -1, 0), V(8, 1, kWhite, 3, 1), V(0, 1, kWhite, -1, 1)};
    const uint32_t R = 0xFFFF0000u, G = 0xFF00FF00u;
    // Wrap takes x - 2 modulo 2. Even pixels read texel 0 (red) and odd pixels read texel 1
    // (green).
    device.DrawTL(D3DPT_TRIANGLELIST, quad, 2);
    EXPECT_EQ(device.Frame(), (std::vector<uint32_t>{R, G, R, G, R, G, R, G}));
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    // No clear is needed because the quad covers all 8 pixels. Clamp keeps coordinates -2, -1 and
    // 0 on texel 0 and 1 through 5 on texel 1, giving three reds and then five greens.
    device.DrawTL(D3DPT_TRIANGLELIST, quad, 2);
    EXPECT_EQ(device.Frame(), (std::vector<uint32_t>{R, R, R, G, G, G, G, G}));
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(RasterInterpolation, PerspectiveCorrectTextureCoordinatesFollowRhw)
{
    // A quad whose right edge is four times as far away: u = (u/w interpolated) / (1/w interpolated).
    Device device(64, 1);
    ASSERT_TRUE(device);
    device.FlatStates();
    auto colourAt = [](UINT, UINT x, UINT) { return 0xFF000000u | x; };
    IDirect3DTexture8* texture = MakeTexture(device.get(), 256, 1, D3DFMT_X8R8G8B8, colourAt);
    device->SetTexture(0, texture);
    // These values go into rhw, so the right edge's w is 4. The texture is 256 texels wide, and
    // each texel's blue byte is its own index.
    const float w0 = 1.0f, w1 = 0.25f;
    std::vector<TLVertex> quad = {V(0, 0, kWhite, 0, 0, 0, w0), V(64, 0, kWhite, 1, 0, 0, w1),
                                  V(64, 1, kWhite, 1, 1, 0, w1), V(0, 0, kWhite, 0, 0, 0, w0),
                                  V(64, 1, kWhite, 1, 1, 0, w1), V(0, 1, kWhite, 0, 1, 0, w0)};
    device.DrawTL(D3DPT_TRIANGLELIST, quad, 2);
    const auto frame = device.Frame();
    // Exact to a quarter of a pixel: the texel lies between the exact ones a quarter pixel left and right.
    auto texelAt = [&](double x) {
        // This is u = (t * rhw1) / ((1 - t) * rhw0 + t * rhw1), times 256. For pixel 32, t = 0.5
        // gives 0.125 / 0.625 = 0.2, which is texel 51. Linear interpolation would give 128
        // instead.
        const double t = x / 64.0;
        return static_cast<int>(std::floor((t * w1) / ((1 - t) * w0 + t * w1) * 256));
    };
    for (int x = 0; x < 64; ++x) {
        const int texel = static_cast<int>(frame[x] & 0xFF);
        // At pixel 0, x - 0.25 gives a negative t and a negative texel, so the lower bound is
        // clamped to 0.
        EXPECT_GE(texel, std::max(0, texelAt(x - 0.25))) << "pixel " << x;
        EXPECT_LE(texel, texelAt(x + 0.25)) << "pixel " << x;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(RasterInterpolation, GouraudColoursAreExactAtVerticesAndFlatShadingUsesTheFirstVertex)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    device.FlatStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // The triangle has red, green and blue corners. Pixel 8 of the top row lies half way between
    // the red and green corners.
    const std::vector<TLVertex> tri = {V(0, 0, 0xFFFF0000), V(16, 0, 0xFF00FF00), V(0, 16, 0xFF0000FF)};
    device.DrawTL(D3DPT_TRIANGLELIST, tri, 1);
    auto frame = device.Frame();
    EXPECT_EQ(frame[0], 0xFFFF0000u);
    // Half way along the top edge: half red, half green.
    const uint32_t mid = frame[8];
    // 0xFF * 0.5 = 127.5, so both 127 and 128 are accepted.
    EXPECT_NEAR(static_cast<int>((mid >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>((mid >> 8) & 0xFF), 128, 1);
    // The frame is not cleared before this draw. The flat triangle repaints exactly the same
    // pixels, so every one of them must turn pure red.
    device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
    device.DrawTL(D3DPT_TRIANGLELIST, tri, 1);
    frame = device.Frame();
    // Centres with x + y < 16 are covered, because the hypotenuse is a right edge and is excluded.
    // Rows 0..15 hold 16 + 15 + ... + 1 = 136 pixels.
    EXPECT_EQ(CountIf(frame, [](uint32_t p) { return p == 0xFFFF0000u; }), 136);
}

TEST(RasterDepth, DepthTestAndWriteOnSixteenBits)
{
    Device device(8, 8);
    ASSERT_TRUE(device);
    device.FlatStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    struct Case {
        DWORD func;
        float second;
        bool secondWins;
    };
    // The first quad always writes depth 0.5, and the second quad is then tested against it. EQUAL
    // passes and NOTEQUAL fails at 0.5, because both draws store the same 16-bit depth.
    const Case cases[] = {{D3DCMP_LESS, 0.5f, false},     {D3DCMP_LESSEQUAL, 0.5f, true},
                          {D3DCMP_LESS, 0.4f, true},      {D3DCMP_GREATER, 0.6f, true},
                          {D3DCMP_EQUAL, 0.5f, true},     {D3DCMP_NOTEQUAL, 0.5f, false},
                          {D3DCMP_NEVER, 0.1f, false},    {D3DCMP_ALWAYS, 0.9f, true},
                          {D3DCMP_GREATEREQUAL, 0.5f, true}};
    for (const Case& c : cases) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        // ALWAYS makes the red quad's depth land whatever function the previous case left set.
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
        device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFFFF0000, 0.5f), 2);
        device->SetRenderState(D3DRS_ZFUNC, c.func);
        device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFF00FF00, c.second), 2);
        // Pixel 27 is (3, 3), inside both quads.
        EXPECT_EQ(device.Frame()[27], c.secondWins ? 0xFF00FF00u : 0xFFFF0000u) << "func " << c.func;
    }
    // Without depth writes a later quad is still tested against the old depth.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // Without writes, the red quad at 0.3 leaves the cleared depth of 1.0 in place. Green at 0.6
    // then passes LESS against 1.0, though it would have lost to 0.3.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFFFF0000, 0.3f), 2);
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 8, 8, 0xFF00FF00, 0.6f), 2);
    EXPECT_EQ(device.Frame()[27], 0xFF00FF00u);
}

TEST(RasterAlphaTest, ComparesTheFinalAlphaWithTheReference)
{
    Device device(4, 1);
    ASSERT_TRUE(device);
    device.FlatStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHAREF, 0x180); // only the low 8 bits count: 0x80
    // 0x7F is the largest alpha that fails against the reference of 0x80, and 0x80 the smallest
    // that passes.
    for (uint32_t alpha : {0x00u, 0x7Fu, 0x80u, 0xFFu}) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 4, 1, alpha << 24 | 0x00FFFFFF), 2);
        EXPECT_EQ(device.Frame()[0] == kWhite, alpha >= 0x80) << "alpha " << alpha;
    }
}

TEST(RasterBlend, TextureAlphaReachesTheBlendInEverySpanLoop)
{
    // A texture half opaque red, half transparent, blended over blue: the opaque half shows red and the other
    // half keeps the blue, whichever loop fills the span (the specialised loops once dropped blended output).
    struct Case {
        D3DFORMAT format;
        DWORD filter, alphaOp;
        DWORD diffuse;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, D3DTEXF_POINT, D3DTOP_SELECTARG1, 0xFFFFFFFF},
        {D3DFMT_A8R8G8B8, D3DTEXF_LINEAR, D3DTOP_MODULATE, 0xFFFFFFFF},
        {D3DFMT_A1R5G5B5, D3DTEXF_POINT, D3DTOP_MODULATE, 0xFFFFFFFF},
        {D3DFMT_A1R5G5B5, D3DTEXF_LINEAR, D3DTOP_SELECTARG1, 0xFF808080},
    };
    for (bool specialised : {true, false}) {
        // The span switch is set before any device in its group is made and persists past them, so
        // it is set for each group of cases, and ResetD3D is called after the last group.
        platform::testing::UseSpecialisedSpans(specialised);
        for (const Case& c : cases) {
            Device device(16, 4);
            ASSERT_TRUE(device);
            device.FlatStates();
            // Texels left of x = 8 are opaque red and the others fully transparent. In A1R5G5B5
            // this becomes alpha bit 1 with red 31, or all zero.
            IDirect3DTexture8* texture = MakeTexture(device.get(), 16, 4, c.format, [](UINT, UINT x, UINT) {
                return x < 8 ? 0xFFFF0000u : 0x00000000u;
            });
            device->SetTexture(0, texture);
            device->SetTextureStageState(0, D3DTSS_MINFILTER, c.filter);
            device->SetTextureStageState(0, D3DTSS_MAGFILTER, c.filter);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
            device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
            device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
            // With the default colour operation the texture is modulated by the diffuse colour. A
            // diffuse of 0x80 grey therefore halves the red to 0x80, which is what the expected
            // red below allows for.
            device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 16, 4, c.diffuse), 2);
            const std::vector<uint32_t> frame = device.Frame();
            // Pixels 2 and 13 of row 1 lie well away from column 8, where linear filtering mixes
            // the two halves.
            const uint32_t red = c.diffuse == 0xFFFFFFFF ? 0xFFFF0000 : 0xFF800000;
            EXPECT_EQ(frame[1 * 16 + 2], red) << "format " << c.format << " specialised " << specialised;
            EXPECT_EQ(frame[1 * 16 + 13], 0xFF0000FFu)
                << "format " << c.format << " specialised " << specialised;
            device->SetTexture(0, nullptr);
            texture->Release();
        }
    }
    platform::testing::ResetD3D();
}

TEST(RasterBlend, FactorPairs)
{
    struct Case {
        DWORD src, dst;
        uint32_t expected; // source 0x80FF4000 over destination 0xFF204080
    };
    // Source alpha 0x80 is about 0.5. With SRCALPHA/INVSRCALPHA, red is 0xFF * 0x80 / 255 + 0x20 *
    // 0x7F / 255, about 128 + 16 = 0x90. ONE/ONE gives red 0xFF + 0x20, clamped to 0xFF.
    // ZERO/SRCCOLOR multiplies the destination by the source, so green is 0x40 * 0x40 / 255, which
    // comes to 0x10.
    const Case cases[] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO, 0xFFFF4000},         {D3DBLEND_ZERO, D3DBLEND_ONE, 0xFF204080},
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xFF904040}, {D3DBLEND_ONE, D3DBLEND_ONE, 0xFFFF8080},
        {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0xFF201000},
    };
    for (const Case& c : cases) {
        Device device(2, 1);
        ASSERT_TRUE(device);
        device.FlatStates();
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204080, 1.0f, 0);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, c.src);
        device->SetRenderState(D3DRS_DESTBLEND, c.dst);
        device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 2, 1, 0x80FF4000), 2);
        EXPECT_EQ(device.Frame()[0], c.expected) << "src " << c.src << " dst " << c.dst;
    }
}

TEST(RasterStages, OperationsOnTextureDiffuseCurrentAndFactor)
{
    // Texture 0x80C06020, diffuse 0xFF808080, texture factor 0x40204060.
    struct Case {
        DWORD op, arg1, arg2;
        uint32_t expectedRgb;
    };
    // MODULATE gives 0xC0 * 0x80 / 255, about 0x60. ADD gives 0xC0 + 0x80, which clamps to 0xFF.
    // SUBTRACT takes 0x60 - 0x80, which clamps to 0. COMPLEMENT gives 255 - 0xC0 = 0x3F.
    // BLENDTEXTUREALPHA gives 0xC0 * 0.5 + 0x80 * 0.5 = 0xA0. The factor rows use only the
    // factor's RGB 0x204060. In stage 0, CURRENT is the diffuse colour, so adding gives 0xA0C0E0.
    const Case cases[] = {
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xC06020},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x808080},
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x603010},
        {D3DTOP_MODULATE2X, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xC06020},
        {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xFFE0A0},
        {D3DTOP_ADD, D3DTA_TFACTOR, D3DTA_CURRENT, 0xA0C0E0},
        {D3DTOP_SUBTRACT, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x400000},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x3F9FDF},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE, 0x808080},
        {D3DTOP_BLENDTEXTUREALPHA, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xA07050},
        {D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE, 0x18180C},
    };
    for (const Case& c : cases) {
        Device device(2, 1);
        ASSERT_TRUE(device);
        device.FlatStates();
        IDirect3DTexture8* texture =
            MakeTexture(device.get(), 1, 1, D3DFMT_A8R8G8B8, [](UINT, UINT, UINT) { return 0x80C06020u; });
        device->SetTexture(0, texture);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40204060);
        device->SetTextureStageState(0, D3DTSS_COLOROP, c.op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
        device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 2, 1, 0xFF808080), 2);
        EXPECT_EQ(device.Frame()[0] & 0xFFFFFF, c.expectedRgb) << "op " << c.op << " args " << c.arg1 << ","
                                                               << c.arg2;
        device->SetTexture(0, nullptr);
        texture->Release();
    }
}

TEST(RasterStages, AStageReadingAnAbsentTexturePassesItsInputThrough)
{
    Device device(2, 1);
    ASSERT_TRUE(device);
    device.FlatStates();
    // Default stage 0 (MODULATE texture by current, alpha from the texture) without a texture: diffuse shows.
    device.DrawTL(D3DPT_TRIANGLELIST, Quad(0, 0, 2, 1, 0xFF336699), 2);
    // Both pixels of the 2 x 1 quad are covered, so pixel 0 shows the stage's output.
    EXPECT_EQ(device.Frame()[0], 0xFF336699u);
}

TEST(RasterStages, PolygonsOfOneColourTakeTheirOwnColourAndTheirDrawsFactor)
{
    // Untextured stages adding the texture factor: the colour a polygon of one colour ends with depends on
    // its diffuse colour and its draw's factor, also among neighbours in a draw and from draw to draw.
    Device device(8, 2);
    ASSERT_TRUE(device);
    device.FlatStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // The factor changes between the two draws, one per row.
    const DWORD factors[2] = {0x00102030, 0x00300000};
    // The colours run same, same, different, then same as the first. A result carried over from a
    // neighbour or from the previous draw would therefore show as a wrong sum.
    const DWORD diffuse[4] = {0xFF400000, 0xFF400000, 0xFF004000, 0xFF400000};
    for (int row = 0; row < 2; ++row) {
        device->SetRenderState(D3DRS_TEXTUREFACTOR, factors[row]);
        std::vector<TLVertex> quads;
        for (int i = 0; i < 4; ++i) {
            const auto q = Quad(2.0f * i, static_cast<float>(row), 2.0f * i + 2, row + 1.0f, diffuse[i]);
            quads.insert(quads.end(), q.begin(), q.end());
        }
        device.DrawTL(D3DPT_TRIANGLELIST, quads, 8);
    }
    const auto frame = device.Frame();
    // No channel sum goes past 0xFF, for example 0x400000 + 0x300000 = 0x700000. Plain integer
    // addition therefore equals the per-channel saturating ADD, and pixel 2 * i is the left pixel
    // of polygon i.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(frame[row * 8 + 2 * i] & 0xFFFFFF, (diffuse[i] + factors[row]) & 0xFFFFFF)
                << "row " << row << " polygon " << i;
}

TEST(RasterPoints, PointsCoverTheirSquareAndBlend)
{
    Device device(8, 8);
    ASSERT_TRUE(device);
    device.FlatStates();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    // A point covers the pixel whose centre is nearest, so (5.4, 5.6) lands on pixel (5, 6).
    const std::vector<TLVertex> points = {V(2.0f, 2.0f), V(5.4f, 5.6f)};
    device.DrawTL(D3DPT_POINTLIST, points, 2);
    auto frame = device.Frame();
    EXPECT_EQ(CountWhite(frame), 2);
    EXPECT_EQ(frame[2 * 8 + 2], kWhite);
    EXPECT_EQ(frame[6 * 8 + 5], kWhite);
    // 0x40000000 is the IEEE 754 bit pattern of 2.0f, because the render state holds the float's
    // bits.
    device->SetRenderState(D3DRS_POINTSIZE, 0x40000000); // 2.0f
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    device.DrawTL(D3DPT_POINTLIST, points, 2);
    // At size 2 each point covers a 2 x 2 square, and the two squares do not meet, giving 8
    // pixels.
    EXPECT_EQ(CountWhite(device.Frame()), 8);
}

TEST(RasterTargets, SixteenBitTargetsKeepFiveAndSixBitsPerChannel)
{
    Device device(2, 1, D3DFMT_R5G6B5);
    ASSERT_TRUE(device);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
    // Channels round to the nearest level and expand again by repeating their top bits. Five-bit 2
    // becomes 2 << 3 | 2 >> 2 = 0x10, and ten becomes 80 | 2 = 0x52.
    const uint32_t p = device.Frame()[0];
    // 0x12 -> 2 of 31 -> 0x10; 0x34 -> 13 of 63 -> 0x34; 0x56 -> 10 of 31 -> 0x52.
    EXPECT_EQ(p, 0xFF103452u);
}

namespace {

// A list of two triangles drawn once as a quadrilateral where the rasterizer may (the default) and once
// triangle by triangle; the frames and the number of pairs filled as one.
struct PairFrames {
    // Both frames come from the same device and list, and they are compared pixel for pixel.
    std::vector<uint32_t> quads, triangles;
    // This is read only from the quad pass, since the triangle pass fills no pairs.
    uint64_t filled = 0;
};

// The device is shared between both passes, so states must set everything the draw needs each
// time.
PairFrames DrawPairBothWays(Device& device, const std::vector<TLVertex>& list, const std::function<void()>& states)
{
    PairFrames out;
    for (bool quads : {true, false}) {
        platform::testing::UseQuads(quads);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        // states runs after the clear, so it can clear depth itself and start each pass from the
        // same buffers.
        states();
        device.DrawTL(D3DPT_TRIANGLELIST, list, static_cast<UINT>(list.size() / 3));
        // The count is read right after the quad draw, before the triangle pass draws again.
        if (quads) out.filled = platform::testing::LastDrawQuads(device.get());
        (quads ? out.quads : out.triangles) = device.Frame();
    }
    // The quad switch is left on, since the comment on PairFrames gives that as the default.
    platform::testing::UseQuads(true);
    return out;
}

} // namespace

TEST(RasterQuads, PairsCoverExactlyWhatTheirTwoTrianglesCover)
{
    // Random quadrilaterals with corners on a quarter-pixel grid (so that many corners and edges lie on pixel
    // centres), in both windings, under every cull mode, listed in the two ways a quad is split. Additive
    // blending shows a pixel covered twice; depth tested and written without blending, they are the text's
    // polygons of one colour (the wide kernel's). Convex ones are filled as one polygon, the others one by one;
    // the frames must be the same either way.
    Device device(20, 20);
    ASSERT_TRUE(device);
    const DWORD culls[] = {D3DCULL_NONE, D3DCULL_CW, D3DCULL_CCW};
    for (const bool depthTested : {false, true}) {
        // The seed is reset for each pass, so the blended and depth-tested passes see the same 600
        // quadrilaterals.
        uint32_t seed = 20261212;
        auto next = [&](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
        };
        uint64_t filled = 0;
        for (int n = 0; n < 600; ++n) {
            TLVertex c[4];
            // next(80) / 4 - 0.5 runs from -0.5 to 19.25 in quarter pixels over the 20 x 20
            // target. That includes every integer, so corners and edges often fall on pixel
            // centres. Random corners also give non-convex, crossed and both-winding shapes.
            for (TLVertex& v : c) v = V(next(80) / 4.0f - 0.5f, next(80) / 4.0f - 0.5f, 0xFF505050, 0, 0, 0.5f);
            // Both lists split along the diagonal from c[0] to c[2]. Even cases list triangle (0,
            // 2, 3) first, and odd cases list (0, 1, 2) first.
            const std::vector<TLVertex> list = n % 2 == 0
                                                   ? std::vector<TLVertex>{c[0], c[2], c[3], c[0], c[1], c[2]}
                                                   : std::vector<TLVertex>{c[0], c[1], c[2], c[0], c[2], c[3]};
            // Three cull modes against two orders repeat every six cases, so each pairing of mode
            // and order occurs.
            const DWORD cull = culls[n % 3];
            const PairFrames frames = DrawPairBothWays(device, list, [&] {
                device.FlatStates();
                device->SetRenderState(D3DRS_CULLMODE, cull);
                device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
                device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
                if (depthTested) {
                    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
                    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
                    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
                    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
                } else {
                    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
                    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
                    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
                }
            });
            filled += frames.filled;
            // ASSERT ends the loop at the first mismatch, and the case number identifies the
            // quadrilateral to replay.
            ASSERT_TRUE(frames.quads == frames.triangles) << (depthTested ? "depth tested" : "blended") << ", case " << n;
        }
        EXPECT_GT(filled, 60u) << "convex pairs are filled as one";
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

TEST(RasterQuads, OnlyPairsOnOnePlaneAreFilledAsOne)
{
    Device device(24, 24);
    ASSERT_TRUE(device);
    IDirect3DTexture8* texture = MakeTexture(device.get(), 8, 8, D3DFMT_X8R8G8B8, [](UINT, UINT x, UINT y) {
        return 0xFF000000u | (x * 31) << 16 | (y * 29) << 8 | ((x ^ y) * 17);
    });
    ASSERT_NE(texture, nullptr);
    // The argument fourth recolours entry 5 of the quad's list. The argument rhw is applied to
    // every corner right of x = 10, while the left corners keep 1.
    auto sprite = [](DWORD fourth, float rhw) {
        std::vector<TLVertex> q = Quad(2.25f, 3.5f, 21.5f, 20.75f, 0xFFFFFFFF);
        q[5].colour = fourth;
        for (TLVertex& v : q) v.rhw = v.x > 10 ? rhw : 1.0f;
        return q;
    };
    struct Case {
        const char* name;
        std::vector<TLVertex> list;
        uint64_t filled;
    };
    // A rectangle turned about its left edge and projected: its corners lie on one plane in every attribute.
    auto flap = [] {
        auto corner = [](float u, float v) {
            const float x = 2 + 18 * u * std::cos(0.8f), y = 2 + 20 * v, z = 18 * u * std::sin(0.8f);
            // k is 40 / (z + 40), the perspective scale about the point (12, 12), and it also
            // serves as the corner's rhw. Corner (1, 0) has x = 2 + 18 * cos 0.8, about 14.54, and
            // z about 12.91. That gives k about 0.756 and a screen position of about (13.92,
            // 4.44).
            const float k = 40 / (z + 40);
            return TLVertex{12 + k * (x - 12), 12 + k * (y - 12), 0, k, 0xFFFFFFFF, u, v};
        };
        const TLVertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
        // The rectangle and its texture coordinates are flat in space. After projection, colour, u
        // * rhw, v * rhw and rhw are all linear across the screen, so the pair qualifies as one
        // plane.
        return std::vector<TLVertex>{a, c, d, a, b, c};
    };
    const Case cases[] = {
        {"textured sprite", sprite(0xFFFFFFFF, 1.0f), 1},
        {"another colour at the fourth corner", sprite(0xFF2040FF, 1.0f), 0},
        {"rhw that puts the fourth corner off the plane", sprite(0xFFFFFFFF, 0.5f), 0},
        {"projected flap", flap(), 1},
    };
    for (const Case& c : cases) {
        const PairFrames frames = DrawPairBothWays(device, c.list, [&] {
            device.FlatStates();
            device->SetTexture(0, texture);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
            device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
        });
        EXPECT_EQ(frames.filled, c.filled) << c.name;
        EXPECT_GT(CountIf(frames.quads, [](uint32_t p) { return p != kBlack; }), 200) << c.name;
        // When nothing was paired, or no perspective divides the first two corners, the quad path
        // must match the triangles exactly.
        if (frames.filled == 0 || c.list[0].rhw == c.list[1].rhw) {
            EXPECT_TRUE(frames.quads == frames.triangles) << c.name;
            continue;
        }
        // With perspective, spans are exact at the ends of their runs, which lie elsewhere on a polygon's rows
        // than on a triangle's: texels may differ where the runs' linear steps round differently.
        int far = 0;
        // A pixel counts once if any of its colour channels differs by more than 8 between the two
        // frames.
        for (size_t i = 0; i < frames.quads.size(); ++i)
            for (int s = 0; s < 24; s += 8)
                if (std::abs(static_cast<int>((frames.quads[i] >> s) & 0xFF) - static_cast<int>((frames.triangles[i] >> s) & 0xFF)) > 8) {
                    ++far;
                    break;
                }
        EXPECT_LE(far, 12) << c.name;
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}

TEST(RasterQuads, SmallPolygonsEdgesAreTheEdgeFunctionsFromTheirFirstPixelAndTooLargeOnesAreRefused)
{
    // The skip comes before any set-up, so processors without wide runs report the test as
    // skipped, not failed.
    if (!platform::d3d::WideSpansAvailable()) GTEST_SKIP() << "no wide runs on this processor";
    // Corners clockwise in 1/256 pixels; for triangles the fourth is not looked at.
    const struct {
        int32_t x[4], y[4];
        int corners, colFirst, colLast, rowFirst, rowLast;
        bool fits;
    } cases[] = {
        // Top edge left to right, right edge down, bottom edge right to left, left edge up.
        {{512, 2560, 2560, 512}, {768, 768, 3000, 3000}, 4, 2, 10, 3, 11, true},
        {{1000, 3100, 300, 0x7FFFFFFF}, {500, 2900, 2500, -0x7FFFFFFF}, 3, 2, 12, 2, 11, true},
        {{-4000, 900, 700, -4100}, {-300, 200, 5000, 4000}, 4, 0, 3, 0, 19, true},
        // A sliver reaching far to the left, cut to a few columns: its values over them need more than 32 bits.
        {{-2560000, 1280, 1300, -2560000}, {0, 256, 12800, 12600}, 4, 0, 5, 0, 50, false},
    };
    // A fourth corner given as 0x7FFFFFFF only appears in the triangle case, which is a check that
    // the fourth entry is ignored when corners is 3.
    for (const auto& c : cases) {
        // The fields are zero-filled before the call, so anything left unset on a refused polygon
        // reads as 0.
        platform::d3d::WidePolygon polygon{};
        // In the last case the left edge runs from y = 12600 to 0 at x = -2560000. Its value at
        // column 0, row 0 is 12600 * 2560000, about 3.2e10, which is far past the int32 limit of
        // about 2.1e9, so the set-up must report that it does not fit.
        const bool fits = platform::d3d::WideSetUpPolygon(c.x, c.y, c.corners, c.colFirst, c.colLast, c.rowFirst,
                                                          c.rowLast, polygon);
        EXPECT_EQ(fits, c.fits) << "corner 0 at " << c.x[0] << ", " << c.y[0];
        if (!fits) continue;
        EXPECT_EQ(polygon.edgeCount, c.corners);
        EXPECT_EQ(polygon.colLast, c.colLast);
        EXPECT_EQ(polygon.rowFirst, c.rowFirst);
        for (int k = 0; k < c.corners; ++k) {
            // E(P) = A Px + B Py + C with A = -dy, B = dx, at pixel centres in 1/256 pixels; pixels on an edge
            // count for top and left edges only.
            const int n = (k + 1) % c.corners;
            // The values are widened before subtracting, because differences of coordinates near
            // ±2^31 would overflow in 32 bits.
            const int64_t dx = int64_t{c.x[n]} - c.x[k], dy = int64_t{c.y[n]} - c.y[k];
            // C makes E zero at corner k. In the first case, top edge 0 has dx = 2048 and dy = 0,
            // so C = -2048 * 768. E at column 2, row 3, which is (512, 768), is then 0: that
            // centre sits on the corner, and as a top edge it counts.
            const int64_t C = dy * c.x[k] - dx * c.y[k];
            const platform::d3d::WidePolygon::Edge& edge = polygon.edges[k];
            // With corners clockwise, an edge going up or a flat edge going right is a left or top
            // edge and gets bias 0. The others get 1, which excludes centres where E is exactly 0.
            EXPECT_EQ(edge.bias, dy < 0 || (dy == 0 && dx > 0) ? 0 : 1) << "edge " << k;
            for (int col = c.colFirst; col <= c.colLast; col += 3)
                for (int row = c.rowFirst; row <= c.rowLast; row += 4) {
                    // Pixel centres sit on integers, so column col lies at col * 256 in the
                    // corners' 1/256-pixel units.
                    const int64_t expected = -dy * col * 256 + dx * row * 256 + C;
                    // e is the edge's value at (colFirst, rowFirst), and a and b are its steps per
                    // column and per row. Walking is widened to 64 bits so that the test's own
                    // arithmetic cannot overflow, and sampling every third column and fourth row
                    // checks the steps away from the first pixel.
                    const int64_t walked = int64_t{edge.e} + int64_t{edge.a} * (col - c.colFirst) +
                                           int64_t{edge.b} * (row - c.rowFirst);
                    EXPECT_EQ(walked, expected) << "edge " << k << " at column " << col << ", row " << row;
                }
        }
    }
}
