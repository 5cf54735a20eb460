#pragma once
// Helpers for the Direct3D tests: a windowless device that presents into memory, vertex records of the formats
// the game draws, and textures filled from a function.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "d3d8.h"
#include "testing_d3d.h"

namespace d3dtest {

// FVF 0x144: pre-transformed position, diffuse colour, one texture coordinate pair.
struct TLVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
};
// FVF 0x152: position, normal, diffuse colour, one texture coordinate pair.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD colour;
    float u, v;
};
// FVF 0x112: position, normal, one texture coordinate pair.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
// FVF 0x42: position and diffuse colour.
struct ColourVertex {
    float x, y, z;
    DWORD colour;
};

// The bit pattern of a float, as float-valued states take it.
inline DWORD FloatBits(float f)
{
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

constexpr DWORD kFvfTL = 0x144;
constexpr DWORD kFvfLit = 0x152;
constexpr DWORD kFvfMesh = 0x112;
constexpr DWORD kFvfColour = 0x42;

// A windowed device without a window: Present copies the back buffer to the front buffer only.
class Device {
public:
    explicit Device(UINT width = 64, UINT height = 64, D3DFORMAT format = D3DFMT_X8R8G8B8, bool depth = true)
        : width_(width), height_(height)
    {
        d3d_ = Direct3DCreate8(D3D_SDK_VERSION);
        if (!d3d_) return;
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = width;
        pp.BackBufferHeight = height;
        pp.BackBufferFormat = format;
        pp.BackBufferCount = 1;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = depth;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        d3d_->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device_);
    }
    ~Device()
    {
        if (device_) device_->Release();
        if (d3d_) d3d_->Release();
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    IDirect3DDevice8* operator->() const { return device_; }
    IDirect3DDevice8* get() const { return device_; }
    explicit operator bool() const { return device_ != nullptr; }
    UINT Width() const { return width_; }
    UINT Height() const { return height_; }

    // Presents and returns the frame, 0xFFRRGGBB, top row first.
    std::vector<uint32_t> Frame()
    {
        device_->Present(nullptr, nullptr, nullptr, nullptr);
        std::vector<uint32_t> pixels;
        UINT w = 0, h = 0;
        platform::testing::ReadFrontBuffer(device_, pixels, w, h);
        return pixels;
    }

    // Plain 2D drawing: no lighting, no culling, no depth.
    void FlatStates()
    {
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    }

    void DrawTL(D3DPRIMITIVETYPE type, const std::vector<TLVertex>& v, UINT primitives)
    {
        device_->SetVertexShader(kFvfTL);
        device_->BeginScene();
        EXPECT_EQ(device_->DrawPrimitiveUP(type, primitives, v.data(), sizeof(TLVertex)), D3D_OK);
        device_->EndScene();
    }

private:
    IDirect3D8* d3d_ = nullptr;
    IDirect3DDevice8* device_ = nullptr;
    UINT width_, height_;
};

// Two triangles covering the rectangle, clockwise, with texture coordinates 0..1.
inline std::vector<TLVertex> Quad(float x0, float y0, float x1, float y1, DWORD colour = 0xFFFFFFFF, float z = 0.0f,
                                  float u1 = 1.0f, float v1 = 1.0f)
{
    return {{x0, y0, z, 1, colour, 0, 0},  {x1, y0, z, 1, colour, u1, 0}, {x1, y1, z, 1, colour, u1, v1},
            {x0, y0, z, 1, colour, 0, 0},  {x1, y1, z, 1, colour, u1, v1}, {x0, y1, z, 1, colour, 0, v1}};
}

// Writes one pixel of a 16- or 32-bit format from 0xAARRGGBB, truncating channels (the tests choose colours
// that the formats hold exactly).
inline void EncodePixel(D3DFORMAT format, uint32_t c, uint8_t* out)
{
    const uint32_t a = c >> 24, r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    uint32_t v = 0;
    int bytes = 2;
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        v = c;
        bytes = 4;
        break;
    case D3DFMT_R5G6B5:
        v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        break;
    case D3DFMT_X1R5G5B5:
        v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        break;
    case D3DFMT_A1R5G5B5:
        v = (a >= 128 ? 0x8000u : 0u) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        break;
    case D3DFMT_A4R4G4B4:
        v = (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
        break;
    default:
        ADD_FAILURE() << "format not encodable in tests";
    }
    std::memcpy(out, &v, static_cast<size_t>(bytes));
}

inline int BytesOf(D3DFORMAT format)
{
    return (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8) ? 4 : 2;
}

// A texture whose levels are filled from fill(level, x, y) as 0xAARRGGBB.
inline IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, UINT width, UINT height, D3DFORMAT format,
                                      const std::function<uint32_t(UINT, UINT, UINT)>& fill, UINT levels = 1,
                                      D3DPOOL pool = D3DPOOL_MANAGED)
{
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(width, height, levels, 0, format, pool, &texture))) {
        ADD_FAILURE() << "CreateTexture failed";
        return nullptr;
    }
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
        D3DSURFACE_DESC desc;
        texture->GetLevelDesc(level, &desc);
        D3DLOCKED_RECT locked;
        if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
            ADD_FAILURE() << "LockRect failed";
            break;
        }
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                EncodePixel(format, fill(level, x, y),
                            static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * BytesOf(format));
        texture->UnlockRect(level);
    }
    return texture;
}

inline int CountIf(const std::vector<uint32_t>& pixels, const std::function<bool(uint32_t)>& pred)
{
    int n = 0;
    for (uint32_t p : pixels) n += pred(p) ? 1 : 0;
    return n;
}

// A glyph-like block letter "L": two boxes, each face with its own normal, as an .X file.
inline std::string GlyphX()
{
    std::string text = "xof 0303txt 0032\nMesh glyph {\n16;\n";
    auto box = [&](float x0, float y0, float x1, float y1) {
        const float z0 = 0, z1 = 12;
        const float p[8][3] = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
                               {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
        for (const auto& q : p)
            text += std::to_string(q[0]) + ";" + std::to_string(q[1]) + ";" + std::to_string(q[2]) + ";,\n";
    };
    box(0, 0, 6, 30);
    box(6, 24, 20, 30);
    text.replace(text.size() - 2, 2, ";\n");
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {4, 5, 1, 0}, {3, 2, 6, 7}};
    text += "12;\n";
    for (int b = 0; b < 2; ++b)
        for (int f = 0; f < 6; ++f) {
            text += "4; ";
            for (int k = 0; k < 4; ++k)
                text += std::to_string(faces[f][k] + 8 * b) + (k < 3 ? "," : "");
            text += (b == 1 && f == 5) ? ";;\n" : ";,\n";
        }
    text += "MeshNormals {\n6;\n0;0;-1;, 0;0;1;, -1;0;0;, 1;0;0;, 0;-1;0;, 0;1;0;;\n12;\n";
    for (int b = 0; b < 2; ++b)
        for (int f = 0; f < 6; ++f)
            text += "4; " + std::to_string(f) + "," + std::to_string(f) + "," + std::to_string(f) + "," +
                    std::to_string(f) + ((b == 1 && f == 5) ? ";;\n" : ";,\n");
    text += "}\nMeshMaterialList { 1; 12; 0,0,0,0,0,0,0,0,0,0,0,0;;\n"
            "Material { 0.9; 0.9; 0.9; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; } }\n}\n";
    return text;
}

} // namespace d3dtest
