// The software rasterizer on a reference frame of the game at 800 x 600: a full-screen R5G6B5 background, a
// full-screen alpha-tested A1R5G5B5 level picture in 128 x 128 tiles, the depth-only pass of twenty 200 x 200
// targets, the twenty targets themselves flapping with perspective, 5,000 lit mesh triangles of heads-up text
// and 180 blended points. Prints, on one thread, the median milliseconds per frame (and per part of it), the
// lit meshes' time per triangle, the ratio to copying five 800 x 600 32-bit frames with memcpy in the same
// run, and the same frame with the general span loop only; then the frame's wall-clock time on one thread and
// on all the drawing threads (frames drawn in turn with each), and their ratio, and the frame on one thread
// while another thread draws the same frame on a second device, which bounds what two threads can gain on this
// machine. With QV_BENCH_RASTER_MESHES,
// only the lit meshes, over and over on one thread (for profiling them); with QV_BENCH_RASTER_MESHES=frame, whole
// frames on one thread with only their meshes timed.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "d3d8.h"
#include "d3dx8.h"
#include "testing_d3d.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 600;
int gFrames = 40; // QV_BENCH_RASTER_FRAMES may change it

struct TLVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
struct LitVertex {
    float x, y, z, nx, ny, nz;
    DWORD colour;
    float u, v;
};
struct ColourVertex {
    float x, y, z;
    DWORD colour;
};

DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

// The thread's processor time: the machine is shared, and other work would otherwise count in the figures.
double NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The wall clock, for drawing shared among threads.
double WallMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A texture of any 16- or 32-bit format filled from fill(level, x, y) as 0xAARRGGBB.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT size, D3DFORMAT format, UINT levels,
                               const std::function<uint32_t(UINT, UINT, UINT)>& fill)
{
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(size, size, levels, 0, format, D3DPOOL_MANAGED, &texture);
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        texture->LockRect(level, &locked, nullptr, 0);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                const uint32_t c = fill(level, x, y);
                uint8_t* p = static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch;
                const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                uint16_t v16 = 0;
                if (format == D3DFMT_R5G6B5) v16 = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
                if (format == D3DFMT_A1R5G5B5)
                    v16 = static_cast<uint16_t>((c >> 31) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
                std::memcpy(p + x * 2, &v16, 2);
            }
        texture->UnlockRect(level);
    }
    return texture;
}

// The sprite tiles of a picture as the game lays them out (six 0x152 vertices per tile).
std::vector<LitVertex> Tiles(UINT pictureW, UINT pictureH, UINT tile)
{
    std::vector<LitVertex> v;
    for (UINT y0 = 0; y0 < pictureH; y0 += tile)
        for (UINT x0 = 0; x0 < pictureW; x0 += tile) {
            const float x1 = static_cast<float>(std::min(x0 + tile, pictureW));
            const float y1 = static_cast<float>(std::min(y0 + tile, pictureH));
            const float uMax = (x1 - x0) / tile, vMax = (y1 - y0) / tile;
            const float l = static_cast<float>(x0), t = static_cast<float>(y0);
            const LitVertex q[6] = {{l, t, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0},       {x1, y1, 0, 0, 0, 1, 0xFFFFFFFF, uMax, vMax},
                                    {l, y1, 0, 0, 0, 1, 0xFFFFFFFF, 0, vMax},   {l, t, 0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                    {x1, t, 0, 0, 0, 1, 0xFFFFFFFF, uMax, 0},   {x1, y1, 0, 0, 0, 1, 0xFFFFFFFF, uMax, vMax}};
            v.insert(v.end(), q, q + 6);
        }
    return v;
}

// A target of 200 x 200 pixels turned about an edge by phase p (0 shown, 1 gone), projected with the game's
// perspective about the screen's centre (focal distance 768).
std::vector<TLVertex> Flap(float left, float top, float p, int kind, float depth, DWORD colour)
{
    const float w = 200, h = 200, uMax = 200.0f / 256.0f, angle = p * 1.5707963f;
    auto corner = [&](float u, float v) {
        float x = u * w, y = v * h, z = 0;
        if (kind == 0) x = u * w * std::cos(angle), z = u * w * std::sin(angle);            // about the left edge
        if (kind == 1) x = w - (1 - u) * w * std::cos(angle), z = (1 - u) * w * std::sin(angle); // right edge
        if (kind == 2) y = h - (1 - v) * h * std::cos(angle), z = (1 - v) * h * std::sin(angle); // bottom edge
        const float k = 768.0f / (z + 768.0f);
        return TLVertex{k * (left + x - 400.0f) + 400.0f, k * (top + y - 300.0f) + 300.0f, depth, k, colour, u * uMax,
                        v * uMax};
    };
    const TLVertex a = corner(0, 0), b = corner(1, 0), c = corner(1, 1), d = corner(0, 1);
    return {a, c, d, a, b, c};
}

// A ring glyph of 192 triangles (24 segments: front, back, outer and inner walls), 20 x 30 x 12, as .X text.
std::string RingGlyph()
{
    const int n = 24;
    std::string vertices, faces, normals, normalFaces;
    auto vertex = [&](float x, float y, float z) {
        vertices += std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(z) + ";,";
    };
    for (int ring = 0; ring < 2; ++ring)
        for (int depth = 0; depth < 2; ++depth)
            for (int i = 0; i < n; ++i) {
                const float a = i * 6.2831853f / n, r = ring == 0 ? 1.0f : 0.55f;
                vertex(10 + 10 * r * std::cos(a), 15 + 15 * r * std::sin(a), depth * 12.0f);
            }
    vertices.back() = ';';
    auto at = [](int ring, int depth, int i) { return (ring * 2 + depth) * n + (i % n); };
    int faceCount = 0;
    std::string normalIndex;
    auto quad = [&](int a, int b, int c, int d, int normal) {
        faces += "4;" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d) + ";,";
        normalFaces += "4;" + std::to_string(normal) + "," + std::to_string(normal) + "," + std::to_string(normal) + "," +
                       std::to_string(normal) + ";,";
        ++faceCount;
    };
    for (int i = 0; i < n; ++i) {
        const float a = (i + 0.5f) * 6.2831853f / n;
        normals += std::to_string(std::cos(a)) + ";" + std::to_string(std::sin(a)) + ";0;,";
        normals += std::to_string(-std::cos(a)) + ";" + std::to_string(-std::sin(a)) + ";0;,";
        quad(at(0, 0, i), at(0, 0, i + 1), at(1, 0, i + 1), at(1, 0, i), 2 * n);     // front
        quad(at(0, 1, i + 1), at(0, 1, i), at(1, 1, i), at(1, 1, i + 1), 2 * n + 1); // back
        quad(at(0, 1, i), at(0, 1, i + 1), at(0, 0, i + 1), at(0, 0, i), 2 * i);     // outer wall
        quad(at(1, 0, i), at(1, 0, i + 1), at(1, 1, i + 1), at(1, 1, i), 2 * i + 1); // inner wall
    }
    normals += "0;0;-1;,0;0;1;;";
    faces.back() = ';';
    normalFaces.back() = ';';
    return "xof 0303txt 0032\nMesh {\n" + std::to_string(4 * n) + ";\n" + vertices + ";\n" + std::to_string(faceCount) +
           ";\n" + faces + ";\nMeshNormals {\n" + std::to_string(2 * n + 2) + ";\n" + normals + "\n" +
           std::to_string(faceCount) + ";\n" + normalFaces + ";\n}\nMeshMaterialList { 1; " + std::to_string(faceCount) +
           "; " + [&] {
               std::string s;
               for (int i = 0; i < faceCount; ++i) s += i ? ",0" : "0";
               return s;
           }() + ";;\nMaterial { 0.9; 0.9; 0.9; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }\n}\n";
}

struct Scene {
    IDirect3DDevice8* device = nullptr;
    std::vector<IDirect3DTexture8*> background, level, targets;
    std::vector<LitVertex> backgroundTiles, levelTiles;
    std::vector<std::vector<TLVertex>> flaps;
    ID3DXMesh* glyph = nullptr;
    DWORD glyphFaces = 0;
    std::vector<ColourVertex> points;
    D3DXMATRIX view, projection;
    uint64_t pixels[6] = {}; // pixels the span loops visited, per part, over all frames
    uint64_t meshTriangles = 0; // lit mesh triangles drawn, over all frames
    uint64_t frames = 0;
    // Whether draws are counted: counting waits for the drawing threads after every draw, so the frames timed on
    // several threads are not.
    bool counting = true;
};

// Adds the last draw's pixels to a part's count.
void CountPixels(Scene& s, int part)
{
    if (s.counting) s.pixels[part] += platform::testing::LastDrawPixels(s.device);
}

void SetupScene(Scene& s)
{
    IDirect3DDevice8* d = s.device;
    for (int i = 0; i < 12; ++i)
        s.background.push_back(MakeTexture(d, 256, D3DFMT_R5G6B5, 1, [i](UINT, UINT x, UINT y) {
            return 0xFF000000u | ((x + i * 20) & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
        }));
    for (int i = 0; i < 35; ++i)
        s.level.push_back(MakeTexture(d, 128, D3DFMT_A1R5G5B5, 1, [i](UINT, UINT x, UINT y) {
            const bool opaque = (y + i * 7) % 128 > 40 + 30 * std::sin(x * 0.05f + i);
            return (opaque ? 0xFF000000u : 0u) | (x * 2) << 16 | (100 + y / 2) << 8 | 60;
        }));
    for (int i = 0; i < 20; ++i)
        s.targets.push_back(MakeTexture(d, 256, D3DFMT_A1R5G5B5, 3, [i](UINT level, UINT x, UINT y) {
            const UINT size = 256 >> level;
            const float cx = x - size * 0.4f, cy = y - size * 0.4f, r = size * 0.38f;
            const bool inside = cx * cx + cy * cy < r * r;
            return (inside ? 0xFF000000u : 0u) | ((x * 4 + i * 11) & 0xFF) << 16 | ((y * 4) & 0xFF) << 8 | 0x40;
        }));
    s.backgroundTiles = Tiles(kWidth, kHeight, 256);
    s.levelTiles = Tiles(kWidth, kHeight, 128);
    for (int i = 0; i < 20; ++i) {
        const float p = (i % 10) / 10.0f;
        const DWORD grey = p < 0.3f ? 255u : static_cast<DWORD>((1 - p) / 0.7f * 155 + 100);
        s.flaps.push_back(Flap(20.0f + (i % 5) * 150.0f, 20.0f + (i / 5) * 120.0f, p, i % 3, 0.1f + i * 0.03f,
                               0xFF000000u | grey << 16 | grey << 8 | grey));
    }
    const std::string x = RingGlyph();
    D3DXLoadMeshFromXInMemory(x.data(), static_cast<DWORD>(x.size()), D3DXMESH_MANAGED, d, nullptr, nullptr, nullptr,
                              &s.glyph);
    s.glyphFaces = s.glyph->GetNumFaces();
    for (int i = 0; i < 180; ++i)
        s.points.push_back({400.0f + std::cos(i * 0.7f) * (20.0f + i), 300.0f + std::sin(i * 0.7f) * (10.0f + i * 0.8f),
                            64.0f, static_cast<DWORD>(60 + (i * 37) % 190) << 24 | 0x00FFA040});

    const D3DXVECTOR3 eye(0.5f, 0.5f, 16640.0f), at(0.5f, 0.5f, 0.0f), up(0.0f, -1.0f, 0.0f);
    D3DXMATRIX ortho, shift;
    D3DXMatrixLookAtLH(&s.view, &eye, &at, &up);
    D3DXMatrixOrthoLH(&ortho, static_cast<float>(kWidth), static_cast<float>(kHeight), 1.0f, 16641.0f);
    D3DXMatrixTranslation(&shift, -1.0f, 1.0f, 0.0f);
    s.projection = ortho * shift;
}

void ReleaseScene(Scene& s)
{
    for (auto* t : s.background) t->Release();
    for (auto* t : s.level) t->Release();
    for (auto* t : s.targets) t->Release();
    s.glyph->Release();
    s.device->Release();
}

// Milliseconds of each part of one frame.
struct Parts {
    double background = 0, level = 0, depthPass = 0, flaps = 0, meshes = 0, points = 0, present = 0;
};

// Heads-up text: lit glyph meshes under two directional lights with an ambient texture factor (the states of
// the frame's flapping targets before: depth tested and written, no blending, no alpha test).
void DrawMeshes(Scene& s)
{
    IDirect3DDevice8* d = s.device;
    d->SetTexture(0, nullptr);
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
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {0.9f, 0.9f, 0.9f, 1.0f};
    d->SetMaterial(&material);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x30303000);
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    const int glyphs = static_cast<int>((5000 + s.glyphFaces - 1) / s.glyphFaces);
    for (int i = 0; i < glyphs; ++i) {
        D3DXMATRIX mirror, toCentre, rx, ry, back, scale, place, world;
        D3DXMatrixScaling(&mirror, 1, 1, -1);
        D3DXMatrixTranslation(&toCentre, -10, -15, 6);
        D3DXMatrixRotationX(&rx, 0.314159f);
        D3DXMatrixRotationY(&ry, -0.314159f);
        D3DXMatrixTranslation(&back, 10, 15, -6);
        D3DXMatrixScaling(&scale, 1.4f, 1.4f, 1.4f);
        D3DXMatrixTranslation(&place, 40.0f + (i % 13) * 28.0f + (i / 13) * 380.0f, 8.0f, 16512.0f);
        world = mirror * toCentre * rx * ry * back * scale * place;
        d->SetTransform(D3DTS_WORLD, &world);
        s.glyph->DrawSubset(0);
        CountPixels(s, 4);
        s.meshTriangles += s.glyphFaces;
    }
    d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
}

void DrawFrame(Scene& s, Parts& t)
{
    IDirect3DDevice8* d = s.device;
    double mark = NowMs();
    auto lap = [&](double& into) {
        const double now = NowMs();
        into = now - mark;
        mark = now;
    };
    d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    d->BeginScene();
    d->SetTransform(D3DTS_VIEW, &s.view);
    d->SetTransform(D3DTS_PROJECTION, &s.projection);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    for (DWORD stateType : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER})
        d->SetTextureStageState(0, static_cast<D3DTEXTURESTAGESTATETYPE>(stateType), D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    d->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    d->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);

    // Background and level picture: world-space sprites through the camera.
    d->SetVertexShader(0x152);
    for (size_t i = 0; i < s.backgroundTiles.size() / 6; ++i) {
        d->SetTexture(0, s.background[i % s.background.size()]);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, &s.backgroundTiles[i * 6], sizeof(LitVertex));
        CountPixels(s, 0);
    }
    lap(t.background);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    d->SetRenderState(D3DRS_ALPHAREF, 1);
    d->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    for (size_t i = 0; i < s.levelTiles.size() / 6; ++i) {
        d->SetTexture(0, s.level[i % s.level.size()]);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, &s.levelTiles[i * 6], sizeof(LitVertex));
        CountPixels(s, 1);
    }
    lap(t.level);

    // The targets' depth-only pass, then the targets with linear filtering and point mipmapping.
    d->SetVertexShader(0x144);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    for (int i = 19; i >= 0; --i) {
        d->SetTexture(0, s.targets[i]);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, s.flaps[i].data(), sizeof(TLVertex));
        CountPixels(s, 2);
    }
    lap(t.depthPass);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    d->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    d->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    for (int i = 0; i < 20; ++i) {
        d->SetTexture(0, s.targets[i]);
        d->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, s.flaps[i].data(), sizeof(TLVertex));
        CountPixels(s, 3);
    }
    lap(t.flaps);

    DrawMeshes(s);
    lap(t.meshes);

    // The impact effects' points.
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    d->SetTransform(D3DTS_WORLD, &identity);
    d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d->SetVertexShader(0x42);
    d->DrawPrimitiveUP(D3DPT_POINTLIST, 180, s.points.data(), sizeof(ColourVertex));
    CountPixels(s, 5);
    ++s.frames;
    d->EndScene();
    lap(t.points);
    d->Present(nullptr, nullptr, nullptr, nullptr);
    lap(t.present);
}

double MemcpyFiveFramesMs()
{
    const size_t bytes = size_t{kWidth} * kHeight * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    std::vector<double> times;
    for (int run = 0; run < 15; ++run) {
        const double start = NowMs();
        for (int i = 0; i < 5; ++i) {
            from[static_cast<size_t>(i)] = static_cast<uint8_t>(run + i); // keeps each copy real
            std::memcpy(to.data(), from.data(), bytes);
        }
        times.push_back(NowMs() - start);
    }
    std::printf("memcpy check byte: %d\n", to[3]);
    return Median(times);
}

void Run(Scene& scene, std::vector<double>& frames, std::vector<Parts>& parts)
{
    platform::testing::SetRasterThreads(1);
    Parts t;
    for (int i = 0; i < 3; ++i) DrawFrame(scene, t); // warm: texture caches, vertex buffers
    for (int i = 0; i < gFrames; ++i) {
        const double start = NowMs();
        DrawFrame(scene, t);
        frames.push_back(NowMs() - start);
        parts.push_back(t);
    }
    platform::testing::SetRasterThreads(0);
}

// Wall-clock milliseconds of frames drawn in turn on one thread, on all the drawing threads, and on one thread
// while another thread draws the same frame on a second device (`other`), so that all three see the same load of
// the machine. The last says what sharing can gain here at best: where processors slow one another down (threads
// of one core, a virtual machine's processors on a shared host), two threads each drawing half a frame take at
// least half of that time. (A neighbour that only counts would not show it: it leaves the vector units and the
// caches that drawing needs alone.)
void RunThreads(Scene& scene, Scene& other, std::vector<double>& one, std::vector<double>& all,
                std::vector<double>& beside)
{
    Parts t;
    scene.counting = other.counting = false;
    for (int threads : {1, 0}) {
        platform::testing::SetRasterThreads(threads);
        for (int i = 0; i < 3; ++i)
            DrawFrame(scene, t);
    }
    // The neighbour draws while asked to and sleeps otherwise. The drawing controls are changed only while it
    // sleeps: both devices read them.
    std::mutex lock;
    std::condition_variable changed;
    bool asked = false, drawing = false, stop = false;
    std::atomic<bool> keepDrawing{false};
    std::thread neighbour([&] {
        Parts parts;
        std::unique_lock<std::mutex> held(lock);
        for (;;) {
            changed.wait(held, [&] { return asked || stop; });
            if (stop) return;
            drawing = true;
            changed.notify_all();
            held.unlock();
            while (keepDrawing.load(std::memory_order_relaxed))
                DrawFrame(other, parts);
            held.lock();
            drawing = asked = false;
            changed.notify_all();
        }
    });
    auto startNeighbour = [&] {
        std::unique_lock<std::mutex> held(lock);
        keepDrawing.store(true);
        asked = true;
        changed.notify_all();
        changed.wait(held, [&] { return drawing; });
    };
    auto stopNeighbour = [&] {
        keepDrawing.store(false);
        std::unique_lock<std::mutex> held(lock);
        changed.wait(held, [&] { return !asked; });
    };
    for (int i = 0; i < gFrames; ++i) {
        for (int kind : {0, 1, 2}) {
            platform::testing::SetRasterThreads(kind == 1 ? 0 : 1);
            if (kind == 2) {
                startNeighbour();
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // the neighbour is into a frame
            }
            const double start = WallMs();
            DrawFrame(scene, t);
            (kind == 0 ? one : kind == 1 ? all : beside).push_back(WallMs() - start);
            if (kind == 2) stopNeighbour();
        }
    }
    {
        std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    changed.notify_all();
    neighbour.join();
    platform::testing::SetRasterThreads(0);
}

} // namespace

int main()
{
    if (const char* frames = std::getenv("QV_BENCH_RASTER_FRAMES")) gFrames = std::max(1, std::atoi(frames));
    // Pixel by pixel only, to compare with the wide runs.
    if (std::getenv("QV_BENCH_RASTER_NARROW")) platform::testing::UseWideSpans(false);
    // The wide runs with AVX2 only, where the processor has AVX-512 too.
    if (std::getenv("QV_BENCH_RASTER_AVX2")) platform::testing::UseWideAvx512(false);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = kWidth;
    pp.BackBufferHeight = kHeight;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_COPY;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    Scene scene;
    if (!d3d || FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                         &scene.device))) {
        std::printf("device: unavailable\n");
        return 0;
    }
    SetupScene(scene);

    if (const char* meshes = std::getenv("QV_BENCH_RASTER_MESHES")) {
        // The lit meshes alone, drawn over and over on one thread after a frame: for profiling them. With
        // "frame", whole frames are drawn and only their meshes timed: the meshes then find the target's rows
        // under the text where the frame's other parts left them (out of the nearer caches), as in a game frame.
        platform::testing::SetRasterThreads(1);
        const bool inFrames = std::strcmp(meshes, "frame") == 0;
        Parts t;
        DrawFrame(scene, t);
        std::vector<double> times;
        if (inFrames) {
            for (int i = 0; i < gFrames; ++i) {
                DrawFrame(scene, t);
                times.push_back(t.meshes);
            }
        } else {
            scene.device->BeginScene();
            scene.device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
            for (int i = 0; i < gFrames; ++i) {
                const double start = NowMs();
                DrawMeshes(scene);
                times.push_back(NowMs() - start);
            }
            scene.device->EndScene();
        }
        const double triangles = static_cast<double>(scene.meshTriangles) / (gFrames + 1);
        const double median = Median(times), fastest = *std::min_element(times.begin(), times.end());
        std::printf("raster lit mesh triangles per frame: %.0f triangles\n", triangles);
        std::printf("raster lit meshes alone: median %.3f ms, fastest %.3f ms\n", median, fastest);
        std::printf("raster lit meshes alone per triangle: median %.4f us, fastest %.4f us\n",
                    median * 1000.0 / triangles, fastest * 1000.0 / triangles);
        return 0;
    }
    std::vector<double> frames;
    std::vector<Parts> parts;
    Run(scene, frames, parts);
    if (const char* shot = std::getenv("QV_BENCH_RASTER_SHOT")) {
        // The last frame as a picture, to look at what is measured.
        IDirect3DSurface8* surface = nullptr;
        scene.device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &surface);
        scene.device->GetFrontBuffer(surface);
        D3DXSaveSurfaceToFileA(shot, D3DXIFF_BMP, surface, nullptr, nullptr);
        surface->Release();
    }
    const double frameMs = Median(frames);
    const double memcpyMs = MemcpyFiveFramesMs();
    auto part = [&](double Parts::*member) {
        std::vector<double> v;
        for (const Parts& p : parts) v.push_back(p.*member);
        return Median(v);
    };
    uint64_t total = 0;
    for (uint64_t p : scene.pixels) total += p;
    std::printf("raster frame 800x600: %.3f ms\n", frameMs);
    const bool wide = platform::testing::WideSpansPresent() && !std::getenv("QV_BENCH_RASTER_NARROW");
    const bool avx512 = platform::testing::WideAvx512Present() && !std::getenv("QV_BENCH_RASTER_AVX2");
    std::printf("raster wide runs: %s\n", !wide ? "off" : (avx512 ? "AVX-512" : "AVX2"));
    std::printf("raster pixels per frame: %.0f pixels\n", static_cast<double>(total) / scene.frames);
    std::printf("raster fill rate: %.0f Mpixel/s\n", static_cast<double>(total) / scene.frames / frameMs / 1000.0);
    const char* names[6] = {"background", "level picture", "depth-only pass", "flapping targets", "lit meshes", "points"};
    for (int i = 0; i < 6; ++i)
        std::printf("raster %s pixels per frame: %.0f pixels\n", names[i], static_cast<double>(scene.pixels[i]) / scene.frames);
    std::printf("raster background: %.3f ms\n", part(&Parts::background));
    std::printf("raster level picture: %.3f ms\n", part(&Parts::level));
    std::printf("raster depth-only pass: %.3f ms\n", part(&Parts::depthPass));
    std::printf("raster flapping targets: %.3f ms\n", part(&Parts::flaps));
    std::printf("raster lit meshes: %.3f ms\n", part(&Parts::meshes));
    const double meshTriangles = static_cast<double>(scene.meshTriangles) / static_cast<double>(scene.frames);
    std::printf("raster lit mesh triangles per frame: %.0f triangles\n", meshTriangles);
    std::printf("raster lit meshes per triangle: %.4f us\n", part(&Parts::meshes) * 1000.0 / meshTriangles);
    std::printf("raster points: %.3f ms\n", part(&Parts::points));
    std::printf("raster present: %.3f ms\n", part(&Parts::present));
    std::printf("memcpy five 800x600 frames: %.3f ms\n", memcpyMs);
    std::printf("raster frame to memcpy ratio: %.2f x\n", frameMs / memcpyMs);

    Scene other;
    if (FAILED(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                 &other.device))) {
        std::printf("second device: unavailable\n");
        return 1;
    }
    SetupScene(other);
    std::vector<double> oneThread, allThreads, besideBusy;
    RunThreads(scene, other, oneThread, allThreads, besideBusy);
    ReleaseScene(other);
    const int threads = platform::testing::RasterThreads();
    std::printf("raster drawing threads: %d threads\n", threads);
    std::printf("raster frame, one thread, wall clock: %.3f ms\n", Median(oneThread));
    std::printf("raster frame, %d threads, wall clock: %.3f ms\n", threads, Median(allThreads));
    std::printf("raster threads to one thread ratio: %.2f x\n", Median(allThreads) / Median(oneThread));
    std::printf("raster frame, one thread beside another drawing the same, wall clock: %.3f ms\n", Median(besideBusy));
    std::printf("raster lowest two-thread ratio this machine allows: %.2f x\n",
                Median(besideBusy) / 2.0 / Median(oneThread));

    if (std::getenv("QV_BENCH_RASTER_QUICK")) return 0; // profiling the specialised loops alone
    platform::testing::UseSpecialisedSpans(false);
    std::vector<double> generalFrames;
    std::vector<Parts> generalParts;
    Run(scene, generalFrames, generalParts);
    platform::testing::UseSpecialisedSpans(true);
    std::printf("raster frame, general span loop only: %.3f ms\n", Median(generalFrames));
    std::printf("specialised span loops speed-up: %.2f x\n", Median(generalFrames) / frameMs);

    ReleaseScene(scene);
    d3d->Release();
    return 0;
}
