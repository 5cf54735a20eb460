#pragma once
// The one Direct3D device a fuzz target draws and loads with: windowed, presenting into memory, made on the
// first call and kept for the run.
#include "d3dx8.h"

inline IDirect3DDevice8* FuzzDevice(UINT size, bool depthBuffer)
{
    static IDirect3DDevice8* device = [&] {
        IDirect3DDevice8* d = nullptr;
        IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS pp{};
        pp.BackBufferWidth = size;
        pp.BackBufferHeight = size;
        pp.BackBufferFormat = D3DFMT_X8R8G8B8;
        pp.SwapEffect = D3DSWAPEFFECT_COPY;
        pp.Windowed = TRUE;
        pp.EnableAutoDepthStencil = depthBuffer ? TRUE : FALSE;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &d);
        d3d->Release();
        return d;
    }();
    return device;
}
