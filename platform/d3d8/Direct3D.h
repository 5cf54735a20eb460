#pragma once
// The Direct3D object: one adapter (the software rasterizer) with its display modes and capabilities.
#include "d3d8.h"

namespace platform::d3d {

class Direct3D final : public IDirect3D8 {
public:
    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override;
    UINT WINAPI GetAdapterCount() override { return 1; }
    UINT WINAPI GetAdapterModeCount(UINT Adapter) override;
    HRESULT WINAPI EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT WINAPI GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT WINAPI CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                   D3DFORMAT BackBufferFormat, BOOL Windowed) override;
    HRESULT WINAPI GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;
    HRESULT WINAPI CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                D3DPRESENT_PARAMETERS* pPresentationParameters,
                                IDirect3DDevice8** ppReturnedDeviceInterface) override;

    // The capabilities of the adapter (both device types are the same rasterizer).
    static void FillCaps(D3DDEVTYPE type, D3DCAPS8& caps);
    // True for back-buffer formats a device can draw into.
    static bool IsBackBufferFormat(D3DFORMAT format);

private:
    ~Direct3D() override = default;
    ULONG refs_ = 1;
};

} // namespace platform::d3d
