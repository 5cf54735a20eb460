// A shot's burst of points in the test scene: how many particles a depth and the scenery around the shot
// give, where they fly, their colour and fade, the shared list of points with its limit, and how the list is
// drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "crt.h"
#include "targets/ImpactEffect.h"
#include "targets/TargetTestSupport.h"

namespace {

using namespace targettest;

class ImpactEffectTest : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        // The scene's depth picture with a beam hanging in the sky: x 100 to 199, y 200 to 209 at depth 180.
        dir.Write("Data/LevelImage/DepthBuffer/depth.bmp",
                  gametest::DepthBmp(800, 600, [](int x, int y) -> uint8_t {
                      if (x >= 100 && x < 200 && y >= 200 && y < 210) return 180;
                      return y >= kGroundTop ? kGroundDepth : InHouse(x, y) ? kHouseDepth : 0;
                  }));
        Load({});
        renderer.SetPlayTime(kStart);
        renderer.SetFrameDelta(16);
        ImpactEffect::ClearPoints();
    }
    void TearDown() override
    {
        ImpactEffect::ClearPoints();
        TargetsFixture::TearDown();
    }

    // A burst from the runtime generator seeded with the seed, at the start time.
    ImpactEffect Burst(unsigned seed, float x, float y, uint32_t depth, bool testNeighbours,
                       uint16_t colour = 0x7FFF, uint8_t alpha = 0xFF)
    {
        crt::srand(seed);
        renderer.SetPlayTime(kStart);
        ImpactEffect burst;
        burst.Start(x, y, depth, colour, renderer, testNeighbours, alpha);
        return burst;
    }
    // One frame of the burst at a time after its start: the points it adds to the (emptied) list.
    std::vector<ImpactEffect::Point> Step(ImpactEffect& burst, DWORD elapsed, bool& over)
    {
        ImpactEffect::ClearPoints();
        renderer.SetPlayTime(kStart + elapsed);
        over = burst.Update(renderer);
        return {ImpactEffect::Points(), ImpactEffect::Points() + ImpactEffect::PointCount()};
    }

    static constexpr DWORD kStart = 5000;
};

// The sign a velocity component is held to by a wall: 0 free, +1 away from a wall at the left or above,
// -1 away from one at the right or below.
struct Walls {
    int x = 0, y = 0;
};

TEST_F(ImpactEffectTest, ParticleCountAndDirectionsFollowDepthAndWalls)
{
    // The house stands at x 330 to 469, y 300 to 559 at depth 200, the ground from y 560 at 250, the beam at
    // x 100 to 199, y 200 to 209 at 180.
    struct Case {
        const char* name;
        float x, y;
        uint32_t depth;
        bool test;
        uint32_t count;
        Walls walls;
    } cases[] = {
        {"depth 0 in the open", 100, 100, 0, true, 12, {}},
        {"depth 128 in the open", 100, 100, 128, true, 18, {}},
        {"depth 255 in the open", 100, 100, 255, true, 25, {}},
        {"wall just left", 470, 400, 100, true, 13, {+1, 0}},
        {"wall 3 pixels left", 472, 400, 100, true, 13, {+1, 0}},
        {"wall 4 pixels left is out of sight", 473, 400, 100, true, 17, {}},
        {"wall 3 pixels right", 327, 400, 100, true, 13, {-1, 0}},
        {"ground 3 pixels below", 200, 557, 100, true, 13, {0, -1}},
        {"beam 2 pixels above", 150, 211, 100, true, 13, {0, +1}},
        {"wall left and ground below", 470, 559, 100, true, 10, {+1, -1}},
        {"walls all round count as none", 400, 400, 100, true, 17, {}},
        {"scenery at the same depth is no wall", 470, 400, 200, true, 22, {}},
        {"no test beside the wall", 470, 400, 100, false, 17, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same draws of the generator without any test: the velocities each particle starts from.
        const ImpactEffect free = Burst(7, 100, 100, c.depth, false);
        const ImpactEffect burst = Burst(7, c.x, c.y, c.depth, c.test);
        ASSERT_EQ(burst.Count(), c.count);
        for (uint32_t i = 0; i < burst.Count(); ++i) {
            auto held = [](float v, int sign) {
                return sign == 0 ? v : static_cast<float>(sign) * std::fabs(v);
            };
            EXPECT_EQ(burst.VelocityX(i), held(free.VelocityX(i), c.walls.x)) << "particle " << i;
            EXPECT_EQ(burst.VelocityY(i), held(free.VelocityY(i), c.walls.y)) << "particle " << i;
        }
    }
}

TEST_F(ImpactEffectTest, VelocitiesComeFromTheGeneratorScaledByDepth)
{
    // Seeded with 1 the generator gives 41, 18467, 6334, 26500: the first particle draws (41 mod 450) - 225
    // and (18467 mod 800) - 500, the second (6334 mod 450) - 225 and (26500 mod 800) - 500.
    for (uint32_t depth : {0u, 255u}) {
        const ImpactEffect burst = Burst(1, 100, 100, depth, false);
        const float f = 1.0f / (16000.0f - static_cast<float>(depth) * 29.411764f);
        EXPECT_FLOAT_EQ(burst.VelocityX(0), -184 * f) << depth;
        EXPECT_FLOAT_EQ(burst.VelocityY(0), -433 * f) << depth;
        EXPECT_FLOAT_EQ(burst.VelocityX(1), -191 * f) << depth;
        EXPECT_FLOAT_EQ(burst.VelocityY(1), -400 * f) << depth;
    }
    // Two draws per particle: a burst of 12 leaves the generator at its 25th number.
    Burst(1, 100, 100, 0, false);
    const int next = crt::rand();
    crt::srand(1);
    for (int i = 0; i < 24; ++i)
        crt::rand();
    EXPECT_EQ(next, crt::rand());
}

TEST_F(ImpactEffectTest, ColourComesFromThePicture)
{
    auto rgb = [](unsigned r, unsigned g, unsigned b) { return static_cast<uint16_t>(r << 10 | g << 5 | b); };
    struct Case {
        uint16_t picture;
        uint8_t alpha;
        D3DCOLOR colour;
    } cases[] = {
        // Dark pictures are lightened: + 30, times 1.9 or less so that no channel passes 350, at most 255.
        {rgb(0, 0, 0), 0xFF, 0xFF393939},
        {rgb(10, 10, 10), 0xC8, 0xC8D4D4D4},
        {rgb(20, 10, 5), 0x80, 0x80FFCA80},
        {rgb(23, 23, 23), 0x40, 0x40FFFFFF},
        // A channel of 191 or more darkens them all to 0.32.
        {rgb(24, 0, 0), 0xFF, 0xFF3F0000},
        {rgb(31, 0, 0), 0xFF, 0xFF510000},
        {rgb(0, 12, 31), 0xFF, 0xFF001F51},
        {rgb(31, 31, 31), 0x00, 0x00515151},
    };
    for (const Case& c : cases) {
        const ImpactEffect burst = Burst(1, 100, 100, 50, false, c.picture, c.alpha);
        EXPECT_EQ(burst.Colour(), c.colour) << std::hex << c.picture;
    }
}

TEST_F(ImpactEffectTest, FadesFrom667msAndEndsAt1000ms)
{
    struct Case {
        DWORD elapsed;
        uint32_t alpha255, alpha128;
    } cases[] = {
        {0, 255, 128}, {666, 255, 128}, {667, 255, 128}, {700, 230, 116}, {833, 128, 65}, {999, 1, 1},
    };
    for (uint8_t start : {255, 128}) {
        ImpactEffect burst = Burst(3, 100, 100, 0, false, 0x7FFF, start);
        bool over = false;
        for (const Case& c : cases) {
            const auto points = Step(burst, c.elapsed, over);
            EXPECT_FALSE(over) << c.elapsed;
            ASSERT_EQ(points.size(), 12u) << c.elapsed;
            for (const auto& p : points)
                EXPECT_EQ(p.colour, (start == 255 ? c.alpha255 : c.alpha128) << 24 | 0x515151u) << c.elapsed;
        }
        EXPECT_TRUE(Step(burst, 1000, over).empty());
        EXPECT_TRUE(over);
    }
}

TEST_F(ImpactEffectTest, ParticlesSlowDownAndFall)
{
    ImpactEffect burst = Burst(1, 100, 100, 0, false);
    bool over = false;
    // At the start a particle moves dt x vx and dt x vy.
    auto points = Step(burst, 0, over);
    EXPECT_FLOAT_EQ(points[0].x, 100 + 16 * (-184 / 16000.0f));
    EXPECT_FLOAT_EQ(points[0].y, 100 + 16 * (-433 / 16000.0f));
    EXPECT_EQ(points[0].z, 0.0f);
    // Half a second on: x at 0.1 + 0.9 x 0.5 of its speed; y from g = 650: 650 x 0.000016 falling and 0.35 of
    // its own speed.
    const float x = points[0].x, y = points[0].y;
    points = Step(burst, 500, over);
    EXPECT_NEAR(points[0].x, x + 16 * (-184 / 16000.0f) * 0.55f, 1e-4f);
    EXPECT_NEAR(points[0].y, y + 16 * (650 * 0.000016f + 0.35f * (-433 / 16000.0f)), 1e-4f);
    // From 770 ms on the particles only fall: 0.016 pixels per millisecond, whatever their own speed.
    const auto before = Step(burst, 800, over);
    const auto after = Step(burst, 801, over);
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i].y - before[i].y, 16 * 0.016f, 1e-4f);
}

TEST_F(ImpactEffectTest, ParticlesThatMoveBehindTheSceneryEnd)
{
    // A burst on a target just right of the house (no neighbour test): the particles flying left reach the
    // house, which stands in front of them, and end there; those flying right go on.
    ImpactEffect burst = Burst(11, 471, 400, 100, false, 0x7FFF, 0xFF);
    ASSERT_EQ(burst.Count(), 17u);
    bool over = false;
    for (DWORD t = 0; t < 1000; t += 16) {
        for (const auto& p : Step(burst, t, over))
            EXPECT_LE(renderer.DepthPicture().At(static_cast<int>(p.x), static_cast<int>(p.y)), 100)
                << "a point behind the house at " << p.x << ", " << p.y << " at " << t << " ms";
    }
    EXPECT_LT(burst.Count(), 17u);
    EXPECT_GT(burst.Count(), 0u);
}

TEST_F(ImpactEffectTest, TheSharedListHoldsAtMost180Points)
{
    // Nine bursts of 25: the first seven fill 175 places, the eighth keeps five particles, the ninth none.
    std::vector<ImpactEffect> bursts;
    for (int i = 0; i < 9; ++i)
        bursts.push_back(Burst(static_cast<unsigned>(i), 50 + 20.0f * i, 100, 255, true));
    ImpactEffect::ClearPoints();
    renderer.SetPlayTime(kStart + 16);
    std::vector<bool> over;
    for (ImpactEffect& burst : bursts)
        over.push_back(burst.Update(renderer));
    EXPECT_EQ(ImpactEffect::PointCount(), 180u);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(bursts[i].Count(), 25u) << i;
    EXPECT_EQ(bursts[7].Count(), 5u);
    EXPECT_FALSE(over[7]);
    EXPECT_EQ(bursts[8].Count(), 0u);
    EXPECT_TRUE(over[8]) << "a burst with no particle left is over";

    // Drawn, the list is empty; the next frame has room for the 180 particles left.
    ImpactEffect::DrawPoints(renderer.Device());
    EXPECT_EQ(ImpactEffect::PointCount(), 0u);
    renderer.SetPlayTime(kStart + 32);
    for (int i = 0; i < 8; ++i)
        bursts[i].Update(renderer);
    EXPECT_EQ(ImpactEffect::PointCount(), 180u);
    EXPECT_EQ(bursts[7].Count(), 5u);
}

TEST_F(ImpactEffectTest, PointsAreDrawnInOneCallWithTheirStates)
{
    IDirect3DDevice8* device = renderer.Device();
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 40, 40, 0);
    device->SetTransform(D3DTS_WORLD, &moved);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    ImpactEffect::SetPointStates(device);
    DWORD state = 0;
    device->GetRenderState(D3DRS_ZFUNC, &state);
    EXPECT_EQ(state, static_cast<DWORD>(D3DCMP_LESSEQUAL));
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &state);
    EXPECT_EQ(state, static_cast<DWORD>(TRUE));
    device->GetRenderState(D3DRS_SRCBLEND, &state);
    EXPECT_EQ(state, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    device->GetRenderState(D3DRS_DESTBLEND, &state);
    EXPECT_EQ(state, static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
    device->GetRenderState(D3DRS_ALPHATESTENABLE, &state);
    EXPECT_EQ(state, static_cast<DWORD>(FALSE));

    // An empty list draws nothing and leaves the device as it was.
    ImpactEffect::DrawPoints(device);
    D3DXMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    EXPECT_EQ(world, moved);

    // Two bursts, red and blue, drawn over black in one call at their points.
    ImpactEffect red = Burst(1, 100, 100, 0, false, 0x7C00);
    ImpactEffect blue = Burst(2, 600, 100, 0, false, 0x001F);
    renderer.SetPlayTime(kStart + 100);
    red.Update(renderer);
    blue.Update(renderer);
    const std::vector<ImpactEffect::Point> points(ImpactEffect::Points(),
                                                  ImpactEffect::Points() + ImpactEffect::PointCount());
    ASSERT_EQ(points.size(), 24u);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    device->SetTexture(0, texture);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    ImpactEffect::DrawPoints(device);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    frame = Frame();
    EXPECT_EQ(ImpactEffect::PointCount(), 0u);
    device->GetTransform(D3DTS_WORLD, &world);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(world, identity);
    DWORD shader = 0;
    device->GetVertexShader(&shader);
    EXPECT_EQ(shader, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_DIFFUSE));
    IDirect3DBaseTexture8* bound = texture;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    texture->Release();

    int redPixels = 0, bluePixels = 0;
    for (uint32_t pixel : frame) {
        redPixels += pixel == 0xFF510000 ? 1 : 0;
        bluePixels += pixel == 0xFF000051 ? 1 : 0;
    }
    EXPECT_GT(redPixels, 0);
    EXPECT_GT(bluePixels, 0);
    for (const auto& p : points) {
        const int x = static_cast<int>(std::lround(p.x)), y = static_cast<int>(std::lround(p.y));
        int near = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                near += Pixel(x + dx, y + dy) == (p.colour & 0x00FFFFFF) + 0xFF000000 ? 1 : 0;
        EXPECT_GT(near, 0) << "no point drawn near " << p.x << ", " << p.y;
    }
}

} // namespace
