#include "d3d8/Direct3D.h"

#include <iterator>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "d3d8/Controls.h"
#include "d3d8/Device.h"

namespace platform::d3d {
namespace {

constexpr D3DFORMAT kModeFormats[] = {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8};
struct ModeSize {
    UINT width, height;
};
constexpr ModeSize kModeSizes[] = {{640, 480}, {800, 600}, {1024, 768}};
constexpr UINT kModeCount = static_cast<UINT>(std::size(kModeSizes) * std::size(kModeFormats));

bool IsDisplayFormat(D3DFORMAT format) { return format == D3DFMT_R5G6B5 || format == D3DFMT_X8R8G8B8; }

} // namespace

ULONG WINAPI Direct3D::Release()
{
    const ULONG n = --refs_;
    if (n == 0) {
        delete this;
        // The last Direct3D object gone (a game's level torn down, its devices and everything drawn with them
        // released before it), the memory they freed goes back to the system, as large blocks freed to the
        // Windows heap do: the C library's allocator would keep it for the process, tens of megabytes a level.
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    return n;
}

UINT WINAPI Direct3D::GetAdapterModeCount(UINT Adapter) { return Adapter == 0 ? kModeCount : 0; }

HRESULT WINAPI Direct3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (Adapter != 0 || Mode >= kModeCount || !pMode) return D3DERR_INVALIDCALL;
    // Sizes in ascending order, each in 16-bit and then 32-bit colour, all at the display's rate: full screen
    // is the desktop, whose rate does not change.
    const ModeSize size = kModeSizes[Mode / std::size(kModeFormats)];
    pMode->Width = size.width;
    pMode->Height = size.height;
    pMode->RefreshRate = ReportedRate();
    pMode->Format = kModeFormats[Mode % std::size(kModeFormats)];
    return D3D_OK;
}

HRESULT WINAPI Direct3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (Adapter != 0 || !pMode) return D3DERR_INVALIDCALL;
    const Controls& c = CurrentControls();
    pMode->Width = c.displayWidth;
    pMode->Height = c.displayHeight;
    pMode->RefreshRate = ReportedRate();
    pMode->Format = c.displayFormat;
    return D3D_OK;
}

bool Direct3D::IsBackBufferFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5;
}

HRESULT WINAPI Direct3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                         D3DFORMAT BackBufferFormat, BOOL Windowed)
{
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (CheckType != D3DDEVTYPE_HAL && CheckType != D3DDEVTYPE_REF) return D3DERR_NOTAVAILABLE;
    if (!IsDisplayFormat(DisplayFormat) || !IsBackBufferFormat(BackBufferFormat)) return D3DERR_NOTAVAILABLE;
    if (Windowed && DisplayFormat != CurrentControls().displayFormat) return D3DERR_NOTAVAILABLE;
    // The back buffer has the display's layout, apart from an alpha channel over a 32-bit display.
    const bool same = BackBufferFormat == DisplayFormat ||
                      (DisplayFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8);
    return same ? D3D_OK : D3DERR_NOTAVAILABLE;
}

void Direct3D::FillCaps(D3DDEVTYPE type, D3DCAPS8& caps)
{
    const Controls& c = CurrentControls();
    caps = D3DCAPS8{};
    caps.DeviceType = type;
    caps.AdapterOrdinal = 0;
    caps.PresentationIntervals = c.presentationIntervals;
    caps.CursorCaps = D3DCURSORCAPS_COLOR;
    caps.DevCaps = D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX;
    caps.ZCmpCaps = 0xFF;         // all eight comparisons
    caps.AlphaCmpCaps = 0xFF;     // all eight comparisons
    caps.SrcBlendCaps = 0x7FF;    // ZERO to SRCALPHASAT
    caps.DestBlendCaps = 0x7FF;   // ZERO to SRCALPHASAT
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_MIPMAP;
    caps.MaxTextureWidth = c.maxTextureSize;
    caps.MaxTextureHeight = c.maxTextureSize;
    caps.MaxTextureRepeat = 8192;
    caps.MaxTextureAspectRatio = c.maxTextureSize;
    caps.MaxTextureBlendStages = 8;
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 16;
    caps.MaxPointSize = 64.0f;
    caps.MaxPrimitiveCount = 0xFFFFF;
    caps.MaxVertexIndex = 0xFFFFFF;
    caps.MaxStreams = 1;
    caps.MaxStreamStride = 256;
}

HRESULT WINAPI Direct3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps)
{
    if (Adapter != 0 || !pCaps) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_INVALIDCALL;
    FillCaps(DeviceType, *pCaps);
    return D3D_OK;
}

HRESULT WINAPI Direct3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                      D3DPRESENT_PARAMETERS* pPresentationParameters,
                                      IDirect3DDevice8** ppReturnedDeviceInterface)
{
    if (!ppReturnedDeviceInterface || !pPresentationParameters) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter != 0) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL && DeviceType != D3DDEVTYPE_REF) return D3DERR_INVALIDCALL;
    if (CurrentControls().failCreateDevice) return D3DERR_NOTAVAILABLE;
    Device* device = nullptr;
    const HRESULT hr = Device::Create(this, DeviceType, hFocusWindow, BehaviorFlags, *pPresentationParameters,
                                      &device);
    if (FAILED(hr)) return hr;
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

} // namespace platform::d3d

IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion)
{
    if (SDKVersion != D3D_SDK_VERSION || platform::d3d::CurrentControls().failDirect3DCreate) return nullptr;
    return new platform::d3d::Direct3D();
}
