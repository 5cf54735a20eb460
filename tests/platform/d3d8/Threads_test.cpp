// Drawing shared among threads by bands of rows: any number of threads, also numbers that leave the bands
// uneven, gives the frame and the depth buffer of one thread, to the bit.
#include "D3DTestSupport.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <numeric>
#include <set>
#include <string>
#include <thread>

#include "d3d8/RasterThreads.h"
#include "d3dx8.h"

using namespace d3dtest;

namespace {

constexpr UINT kWidth = 200, kHeight = 150;

// The game's camera: scene coordinates are pixels with y downwards, depth grows towards the viewer.
void GameCamera(IDirect3DDevice8* device)
{
    const D3DXVECTOR3 eye(0.5f, 0.5f, 16640.0f), at(0.5f, 0.5f, 0.0f), up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX view, ortho, shift, projection, identity;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&ortho, static_cast<float>(kWidth), static_cast<float>(kHeight), 1.0f, 16641.0f);
    D3DXMatrixTranslation(&shift, -1.0f, 1.0f, 0.0f);
    projection = ortho * shift;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_WORLD, &identity);
}

// A target of w x h turned about its left edge by `angle`, projected about the frame's centre.
std::vector<TLVertex> Flap(float left, float top, float w, float h, float angle, float depth)
{
    const float f = 300.0f, vx = kWidth / 2.0f, vy = kHeight / 2.0f;
    auto corner = [&](float u, float v) {
        const float x = left + u * w * std::cos(angle), y = top + v * h, z = u * w * std::sin(angle);
        const float k = f / (z + f);
        return TLVertex{k * (x - vx) + vx, k * (y - vy) + vy, depth, k, 0xFFFFFFFF, u, v};
    };
    const TLVertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
    return {a, b, c, a, c, d};
}

std::vector<LitVertex> Sprite(float l, float t, float r, float b, float z)
{
    return {{l, t, z, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {r, b, z, 0, 0, 1, 0xFFFFFFFF, 1, 1},
            {l, b, z, 0, 0, 1, 0xFFFFFFFF, 0, 1}, {l, t, z, 0, 0, 1, 0xFFFFFFFF, 0, 0},
            {r, t, z, 0, 0, 1, 0xFFFFFFFF, 1, 0}, {r, b, z, 0, 0, 1, 0xFFFFFFFF, 1, 1}};
}

struct Drawn {
    std::vector<uint32_t> frame;
    std::vector<uint16_t> depth;
    uint64_t pixels = 0, quads = 0; // over all draws
    int widestShare = 0;            // the most bands a draw was shared out in
};

// One frame through every path: clears of the whole target and of rectangles, sprites through the camera,
// an alpha-tested picture, the depth-only pass and the filtered pass of perspective targets, a texture locked
// and changed between two draws, blending, lit meshes in a smaller viewport, triangles cut by the near plane
// and the guard band, a pre-transformed triangle reaching far off the screen, and blended points.
void DrawEveryPath(Device& device, Drawn& out, bool counting)
{
    IDirect3DDevice8* d = device.get();
    auto note = [&] {
        // Counting waits for the drawing threads; without it they fall behind the calls as they may.
        if (!counting) return;
        out.pixels += platform::testing::LastDrawPixels(d);
        out.quads += platform::testing::LastDrawQuads(d);
        out.widestShare = std::max(out.widestShare, platform::testing::LastDrawBands(d));
    };
    auto draw = [&](DWORD fvf, D3DPRIMITIVETYPE type, UINT count, const void* vertices, UINT stride) {
        d->SetVertexShader(fvf);
        EXPECT_EQ(d->DrawPrimitiveUP(type, count, vertices, stride), D3D_OK);
        note();
    };
    IDirect3DTexture8* sky = MakeTexture(d, 64, 64, D3DFMT_R5G6B5, [](UINT, UINT x, UINT y) {
        return 0xFF000000u | (x * 4) << 16 | (y * 4) << 8 | ((x ^ y) * 4 & 0xFF);
    });
    IDirect3DTexture8* hills = MakeTexture(d, 64, 64, D3DFMT_A1R5G5B5, [](UINT, UINT x, UINT y) {
        const bool opaque = y > 30 + 10 * std::sin(x * 0.3f);
        return (opaque ? 0xFF000000u : 0u) | (40 + x) << 16 | (100 + y) << 8 | 40;
    });
    IDirect3DTexture8* disc = MakeTexture(
        d, 64, 64, D3DFMT_A1R5G5B5,
        [](UINT level, UINT x, UINT y) {
            const float size = static_cast<float>(64 >> level), dx = x - size / 2, dy = y - size / 2;
            const bool inside = dx * dx + dy * dy < size * size / 5;
            return (inside ? 0xFF000000u : 0u) | (x * 9 % 256) << 16 | (y * 7 % 256) << 8 | 0x60;
        },
        0);

    d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030, 1.0f, 0);
    const D3DRECT panel{10, 10, 90, 70}, hole{120, 20, 190, 61};
    d->Clear(1, &panel, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0);
    d->Clear(1, &hole, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
    d->BeginScene();

    // Sprites and an alpha-tested picture through the camera, point sampled.
    GameCamera(d);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    d->SetTexture(0, sky);
    std::vector<LitVertex> tiles;
    for (int i = 0; i < 4; ++i) {
        const auto tile =
            Sprite((i % 2) * 100.0f, (i / 2) * 75.0f, (i % 2) * 100.0f + 100, (i / 2) * 75.0f + 75, 0);
        tiles.insert(tiles.end(), tile.begin(), tile.end());
    }
    draw(kFvfLit, D3DPT_TRIANGLELIST, 8, tiles.data(), sizeof(LitVertex));
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    d->SetTexture(0, hills);
    const auto picture = Sprite(0, 20, 200, 150, 0);
    draw(kFvfLit, D3DPT_TRIANGLELIST, 2, picture.data(), sizeof(LitVertex));

    // Targets: their depth-only pass, then the targets filtered with mipmaps, one after its texture changed.
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    d->SetTexture(0, disc);
    const std::vector<TLVertex> flaps[3] = {Flap(15, 15, 90, 110, 0.2f, 0.4f),
                                            Flap(80, 10, 100, 100, 0.9f, 0.3f),
                                            Flap(130, 60, 60, 80, 0.5f, 0.2f)};
    for (const auto& flap : flaps)
        draw(kFvfTL, D3DPT_TRIANGLELIST, 2, flap.data(), sizeof(TLVertex));
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    for (int i = 0; i < 2; ++i)
        draw(kFvfTL, D3DPT_TRIANGLELIST, 2, flaps[i].data(), sizeof(TLVertex));
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(disc->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 64; y += 4)
        std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0xFF, 64 * 2);
    disc->UnlockRect(0);
    draw(kFvfTL, D3DPT_TRIANGLELIST, 2, flaps[2].data(), sizeof(TLVertex));

    // A textured quad blended by its vertices' alpha, modulated, in Gouraud colours.
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    std::vector<TLVertex> veil = Quad(5, 60, 195, 140, 0x80FFFFFF, 0.1f, 2.0f, 1.5f);
    veil[1].colour = veil[2].colour = veil[4].colour = 0x40FF2080;
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    draw(kFvfTL, D3DPT_TRIANGLELIST, 2, veil.data(), sizeof(TLVertex));
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTexture(0, nullptr);

    // Lit meshes in a smaller viewport, their colour plus the texture factor.
    const D3DVIEWPORT8 inner{30, 20, 140, 110, 0.0f, 1.0f};
    EXPECT_EQ(d->SetViewport(&inner), D3D_OK);
    const std::string x = GlyphX();
    ID3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromXInMemory(x.data(), static_cast<DWORD>(x.size()), D3DXMESH_MANAGED, d, nullptr,
                                        nullptr, nullptr, &mesh),
              D3D_OK);
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {0.9f, 0.9f, 0.9f, 1.0f};
    d->SetMaterial(&material);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {-5.0f, 2.5f, -10.0f};
    light.Diffuse = {1.26f, 0.56f, 0.0f, 1.0f};
    d->SetLight(0, &light);
    light.Direction = {5.0f, 2.5f, -10.0f};
    light.Diffuse = {0.24f, 1.08f, 0.0f, 1.0f};
    d->SetLight(1, &light);
    d->LightEnable(0, TRUE);
    d->LightEnable(1, TRUE);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x30303000);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    for (int i = 0; i < 2; ++i) {
        D3DXMATRIX mirror, toCentre, rx, ry, back, scale, place, world;
        D3DXMatrixScaling(&mirror, 1, 1, -1);
        D3DXMatrixTranslation(&toCentre, -10, -15, 6);
        D3DXMatrixRotationX(&rx, 0.3f + 0.4f * i);
        D3DXMatrixRotationY(&ry, -0.3f + 0.5f * i);
        D3DXMatrixTranslation(&back, 10, 15, -6);
        D3DXMatrixScaling(&scale, 3.5f, 3.5f, 3.5f);
        D3DXMatrixTranslation(&place, 20.0f + 90.0f * i, 10.0f, 16400.0f);
        world = mirror * toCentre * rx * ry * back * scale * place;
        d->SetTransform(D3DTS_WORLD, &world);
        EXPECT_EQ(mesh->DrawSubset(0), D3D_OK);
        note();
    }
    mesh->Release();
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);

    // A strip in perspective, cut by the near plane and the guard band.
    D3DXMATRIX identity, perspective;
    D3DXMatrixIdentity(&identity);
    // A left-handed perspective with a field of view of one radian, near plane 1, far plane 100.
    const float yScale = 1.0f / std::tan(0.5f), zn = 1.0f, zf = 100.0f;
    perspective = D3DXMATRIX(yScale * 110.0f / 140.0f, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0,
                             0, -zn * zf / (zf - zn), 0);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetTransform(D3DTS_VIEW, &identity);
    d->SetTransform(D3DTS_PROJECTION, &perspective);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const ColourVertex strip[4] = {{-4.0f, -1.0f, 0.2f, 0xFFFF0000},
                                   {4.0f, -1.0f, 0.2f, 0xFF00FF00},
                                   {-4.0f, 1.5f, 8.0f, 0xFF0000FF},
                                   {4.0f, 1.5f, 8.0f, 0xFFFFFF00}};
    draw(kFvfColour, D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColourVertex));

    // The whole target again: a pre-transformed triangle far past the screen's edges, in the depth-cleared
    // hole too, then blended points.
    const D3DVIEWPORT8 whole{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    EXPECT_EQ(d->SetViewport(&whole), D3D_OK);
    const TLVertex wide[3] = {{-40000.0f, 12.0f, 0.35f, 1, 0xFF20E0E0, 0, 0},
                              {40000.0f, 30.0f, 0.35f, 1, 0xFFE02020, 0, 0},
                              {100.0f, 90.0f, 0.35f, 1, 0xFF2020E0, 0, 0}};
    draw(kFvfTL, D3DPT_TRIANGLELIST, 1, wide, sizeof(TLVertex));
    GameCamera(d);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    d->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    d->SetRenderState(D3DRS_POINTSIZE, FloatBits(3.0f));
    std::vector<ColourVertex> points;
    for (int i = 0; i < 300; ++i) {
        const float t = i * 0.37f;
        points.push_back(
            {100.0f + std::cos(t) * (5.0f + i * 0.3f), 75.0f + std::sin(t) * (4.0f + i * 0.22f), 64.0f,
             static_cast<DWORD>(40 + (i * 37) % 215) << 24 | 0x00FF8000 | static_cast<DWORD>(i % 256)});
    }
    draw(kFvfColour, D3DPT_POINTLIST, static_cast<UINT>(points.size()), points.data(), sizeof(ColourVertex));
    d->EndScene();

    d->SetTexture(0, nullptr);
    sky->Release();
    hills->Release();
    disc->Release();
    out.frame = device.Frame();
    EXPECT_TRUE(platform::testing::ReadDepthBuffer(d, out.depth));
}

Drawn DrawWithThreads(int threads, bool counting = true)
{
    platform::testing::SetRasterThreads(threads);
    Drawn drawn;
    Device device(kWidth, kHeight);
    EXPECT_TRUE(device);
    if (device) DrawEveryPath(device, drawn, counting);
    platform::testing::SetRasterThreads(0);
    return drawn;
}

TEST(RasterThreads, AnyNumberOfThreadsDrawsTheFrameAndDepthOfOne)
{
    // The frame shows something of every part.
    const Drawn one = DrawWithThreads(1);
    EXPECT_EQ(one.widestShare, 1);
    EXPECT_GT(std::set<uint32_t>(one.frame.begin(), one.frame.end()).size(), 1000u);
    EXPECT_GT(std::set<uint16_t>(one.depth.begin(), one.depth.end()).size(), 200u);
    EXPECT_GT(one.quads, 0u);
    // Wide runs with AVX2 only, where the processor has AVX-512 too: their groups end elsewhere.
    for (bool avx512 : {true, false}) {
        platform::testing::UseWideAvx512(avx512);
        for (int threads : {2, 3, 7}) {
            const Drawn many = DrawWithThreads(threads);
            EXPECT_EQ(many.widestShare, threads) << "the draws are shared out";
            EXPECT_TRUE(many.frame == one.frame) << threads << " threads";
            EXPECT_TRUE(many.depth == one.depth) << threads << " threads";
            EXPECT_EQ(many.pixels, one.pixels) << threads << " threads";
            EXPECT_EQ(many.quads, one.quads) << threads << " threads";
            const Drawn ahead = DrawWithThreads(threads, false);
            EXPECT_TRUE(ahead.frame == one.frame) << threads << " threads, not counting";
            EXPECT_TRUE(ahead.depth == one.depth) << threads << " threads, not counting";
        }
    }
    platform::testing::UseWideAvx512(true);
}

TEST(RasterThreads, StripsAreDealtInProportionAndEveryRowHasOneBand)
{
    using platform::d3d::Band;
    using platform::d3d::DealStrips;
    using platform::d3d::kStripRows;
    const struct {
        std::vector<double> shares;
        int strips;
        std::vector<int> dealt;
        const char* start; // the first strips' bands
    } cases[] = {
        {{1, 1, 1}, 30, {10, 10, 10}, "012012"},
        {{1, 3}, 40, {10, 30}, "10111011"},
        {{2, 1}, 75, {50, 25}, "010010"},
        {{0, 1}, 9, {0, 9}, "111111"},
        {{0.3, 0.7}, 10, {3, 7}, "1011011"},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> owners = DealStrips(c.strips, c.shares);
        ASSERT_EQ(owners.size(), size_t(c.strips));
        std::vector<int> dealt(c.shares.size(), 0);
        for (uint8_t owner : owners) ++dealt[owner];
        EXPECT_EQ(dealt, c.dealt) << c.start;
        std::string start;
        for (size_t i = 0; i < std::strlen(c.start); ++i) start += char('0' + owners[i]);
        EXPECT_EQ(start, c.start);

        // Each row belongs to exactly one band; FirstFrom finds the next row of a band from anywhere, and
        // StripEnd where its strip ends.
        const int bands = static_cast<int>(c.shares.size()), rows = c.strips * kStripRows;
        for (int row = 0; row < rows + 2 * kStripRows; ++row) {
            int owners_of_row = 0;
            for (int index = 0; index < bands; ++index) {
                const Band band{index, bands, owners.data(), c.strips};
                owners_of_row += band.Owns(row) ? 1 : 0;
                int next = row;
                while (next < rows && !band.Owns(next)) ++next;
                const int first = band.FirstFrom(row);
                if (next < rows)
                    EXPECT_EQ(first, next) << "band " << index << " from row " << row;
                else
                    EXPECT_GE(first, rows) << "band " << index << " from row " << row;
                EXPECT_EQ(band.StripEnd(row), (row / kStripRows + 1) * kStripRows);
            }
            EXPECT_EQ(owners_of_row, row < rows ? 1 : 0) << "row " << row;
        }
    }
    EXPECT_TRUE(Band{}.Owns(12345) && Band{}.FirstFrom(77) == 77);
}

// Spends `micros` microseconds on this thread.
void Busy(double micros)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::micro>(micros);
    while (std::chrono::steady_clock::now() < until) {
    }
}

TEST(RasterThreads, BalancingDealsTheStripsSoThatEveryThreadEndsTogether)
{
    using platform::d3d::Band;
    using platform::d3d::RasterThreads;
    // Frames of jobs whose bands take a time per strip of their own; the caller also spends time of its own
    // between the jobs. Once balanced, every thread ends a frame at once: the caller's own time and its band's
    // together take as long as the other band.
    const struct {
        double perStrip[2]; // microseconds
        double besides;     // the caller's own microseconds per frame
        double first;       // and in the first frame (a level loaded, say)
        int callerStrips;   // of 20
    } cases[] = {{{40, 120}, 0, 0, 15}, {{60, 60}, 1440, 1440, 7}, {{90, 30}, 0, 0, 5}, {{40, 120}, 0, 30000, 15}};
    // The deal follows the times measured, so a processor taken by something else for long enough moves it: a
    // case gets three tries.
    auto dealt = [](const auto& c) {
        RasterThreads threads(2);
        EXPECT_EQ(threads.Count(), 2);
        threads.SetStrips(20);
        struct Job {
            const double* perStrip = nullptr;
            int callerStrips = 0;
            void operator()(Band band)
            {
                int strips = 0;
                for (int k = 0; k < band.strips; ++k) strips += band.owners[k] == band.index;
                if (band.index == 0) callerStrips = strips;
                // The helper band (the caller, at the end of a frame) draws strips of the other band's.
                Busy(strips * perStrip[std::min(band.index, 1)]);
            }
        };
        std::vector<Job> slots(RasterThreads::kSlots);
        Job* last = nullptr;
        for (int frame = 0; frame < 16; ++frame) {
            for (int n = 0; n < 4; ++n) {
                Busy((frame == 0 ? c.first : c.besides) / 4);
                last = &slots[static_cast<size_t>(threads.NextSlot())];
                last->perStrip = c.perStrip;
                threads.Post(*last);
            }
            threads.Balance();
        }
        return last->callerStrips;
    };
    for (const auto& c : cases) {
        int callerStrips = dealt(c);
        for (int retry = 0; retry < 2 && std::abs(callerStrips - c.callerStrips) > 3; ++retry)
            callerStrips = dealt(c);
        EXPECT_NEAR(callerStrips, c.callerStrips, 3) << c.perStrip[0] << " and " << c.perStrip[1] << " a strip, "
                                                     << c.besides << " besides, " << c.first << " at first";
    }
}

TEST(RasterThreads, AtTheEndOfAFrameTheCallerHelpsThreadsThatAreBehindAndEveryStripSeesEveryJobOnceInOrder)
{
    using platform::d3d::Band;
    using platform::d3d::RasterThreads;
    // The other bands take far longer a strip than the caller's: when the frame ends they are many jobs behind,
    // and the caller takes strips of theirs. Each strip notes the jobs done on it and by which band.
    for (int count : {2, 3}) {
        RasterThreads threads(count);
        ASSERT_EQ(threads.Count(), count);
        constexpr int kStrips = 12, kJobs = 24;
        threads.SetStrips(kStrips);
        struct Done {
            int job, band;
        };
        std::vector<std::vector<Done>> strips(kStrips);
        struct Job {
            int number = 0;
            std::vector<std::vector<Done>>* strips = nullptr;
            void operator()(Band band)
            {
                for (int k = 0; k < band.strips; ++k) {
                    if (band.owners[k] != band.index) continue;
                    (*strips)[static_cast<size_t>(k)].push_back({number, band.index});
                    if (band.index != 0) Busy(100);
                }
            }
        };
        std::vector<Job> slots(RasterThreads::kSlots);
        for (int frame = 0; frame < 3; ++frame) {
            for (auto& s : strips) s.clear();
            for (int n = 0; n < kJobs; ++n) {
                Job& job = slots[static_cast<size_t>(threads.NextSlot())];
                job = Job{n, &strips};
                threads.Post(job);
            }
            threads.Balance();
            int helped = 0;
            for (size_t k = 0; k < strips.size(); ++k) {
                std::vector<int> jobs;
                for (const Done& d : strips[k]) {
                    jobs.push_back(d.job);
                    helped += d.band == threads.HelperIndex() ? 1 : 0;
                }
                std::vector<int> expected(kJobs);
                std::iota(expected.begin(), expected.end(), 0);
                EXPECT_EQ(jobs, expected) << count << " threads, frame " << frame << ", strip " << k;
            }
            // In the first frame, with the strips dealt equally, the others are far behind. (With more threads than
            // processors, the caller does not poll for the others, and so does not help.)
            if (frame == 0 && static_cast<unsigned>(count) <= std::thread::hardware_concurrency()) {
                EXPECT_GT(helped, 0) << count << " threads, frame " << frame;
            }
        }
    }
}

TEST(RasterThreads, EachBandDoesEveryJobInOrderOnItsOwnThreadAndTheCountComesFromTheEnvironment)
{
    using platform::d3d::Band;
    using platform::d3d::RasterThreads;
    constexpr int kBands = 3, kJobs = 2000;
    RasterThreads threads(kBands);
    ASSERT_EQ(threads.Count(), kBands);
    // Each band notes the last job it did and the thread it did it on. Band 2 dawdles now and then, so that the
    // caller comes round to slots still in use: a slot handed out again too early shows as a job skipped.
    struct Seen {
        int last = -1;
        bool inOrder = true, rightCount = true, oneThread = true;
        std::thread::id thread;
    };
    std::vector<Seen> seen(kBands);
    struct Job {
        int number = 0;
        std::vector<Seen>* seen = nullptr;
        void operator()(Band band)
        {
            Seen& s = (*seen)[static_cast<size_t>(band.index)];
            if (band.index == 2 && number % 300 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            s.inOrder = s.inOrder && number == s.last + 1;
            s.rightCount = s.rightCount && band.count == kBands;
            if (s.last < 0) s.thread = std::this_thread::get_id();
            s.oneThread = s.oneThread && s.thread == std::this_thread::get_id();
            s.last = number;
        }
    };
    std::vector<Job> slots(RasterThreads::kSlots);
    for (int n = 0; n < kJobs; ++n) {
        Job& job = slots[static_cast<size_t>(threads.NextSlot())];
        job.number = n;
        job.seen = &seen;
        threads.Post(job);
        EXPECT_EQ(seen[0].last, n - 1) << "the caller's band of a job is done when it hands out the next";
    }
    threads.Finish();
    std::set<std::thread::id> ids;
    for (int band = 0; band < kBands; ++band) {
        const Seen& s = seen[static_cast<size_t>(band)];
        EXPECT_EQ(s.last, kJobs - 1) << "band " << band;
        EXPECT_TRUE(s.inOrder && s.rightCount && s.oneThread) << "band " << band;
        ids.insert(s.thread);
    }
    EXPECT_EQ(seen[0].thread, std::this_thread::get_id());
    EXPECT_EQ(ids.size(), size_t{kBands});

    const char* saved = std::getenv("QV_RASTER_THREADS");
    const std::string restore = saved ? saved : "";
    const int processors = std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 1, 64);
    const struct {
        const char* value;
        int threads;
    } cases[] = {{"3", 3}, {"1", 1}, {"500", 64}, {"0", processors}, {"two", processors}, {"", processors}};
    for (const auto& c : cases) {
        setenv("QV_RASTER_THREADS", c.value, 1);
        EXPECT_EQ(platform::d3d::DefaultRasterThreads(), c.threads) << '"' << c.value << '"';
    }
    if (saved)
        setenv("QV_RASTER_THREADS", restore.c_str(), 1);
    else
        unsetenv("QV_RASTER_THREADS");
}

} // namespace
