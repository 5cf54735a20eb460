/*
 * Declares the Direct3D 8 object model as pure-virtual interfaces. Direct3DCreate8 yields an
 * IDirect3D8, and its CreateDevice yields the IDirect3DDevice8, which creates textures, image
 * surfaces and vertex buffers and holds the transform, light, material, render and texture-stage
 * states. Textures hand out their mip levels as surfaces, and the device draws from a bound vertex
 * buffer or from caller memory. Every interface derives from IUnknown, so each object of any kind
 * is let go through Release alone.
 */
#pragma once
// Direct3D 8: the interfaces and calls that the game and Tessel make. Interfaces are abstract classes with
// reference counts; AddRef and Release return the new count, and an object is destroyed when its count
// reaches zero. Every object is made by the software rasterizer of the platform layer.
#include "d3d8types.h"

// Callers pass this constant to Direct3DCreate8 rather than writing the number themselves.
constexpr UINT D3D_SDK_VERSION = 220;

// These forward declarations let the pointer typedefs and the methods below name each other before
// they are defined, as IDirect3D8::CreateDevice does with IDirect3DDevice8.
struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DResource8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;
struct IDirect3DSurface8;
struct IDirect3DVertexBuffer8;

typedef IDirect3D8* LPDIRECT3D8;
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;
typedef IDirect3DResource8* LPDIRECT3DRESOURCE8;
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;

// The shared base offers only AddRef and Release and has no QueryInterface, so moving between
// interfaces goes by the C++ inheritance declared below.
struct IUnknown {
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;

protected:
    // Protected, so callers cannot delete an interface pointer and must release it instead;
    // virtual, so deleting through this base runs the implementation's own destructor.
    virtual ~IUnknown() = default;
};

// The Direct3D object: one adapter, its display modes and capabilities, and device creation.
struct IDirect3D8 : IUnknown {
    virtual UINT WINAPI GetAdapterCount() = 0;
    virtual UINT WINAPI GetAdapterModeCount(UINT Adapter) = 0;
    // Mode runs from 0 to GetAdapterModeCount(Adapter) minus one, and the mode found is written to
    // *pMode.
    virtual HRESULT WINAPI EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT WINAPI GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT WINAPI CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                           D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
    virtual HRESULT WINAPI GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) = 0;
    // On success the new device is written to *ppReturnedDeviceInterface; Reset takes the same
    // presentation-parameter structure later.
    virtual HRESULT WINAPI CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                        DWORD BehaviorFlags, D3DPRESENT_PARAMETERS* pPresentationParameters,
                                        IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
};

// Each state setter has a getter keyed by the same state enum, stage or index, so callers can save
// a value and put it back.
struct IDirect3DDevice8 : IUnknown {
    virtual HRESULT WINAPI TestCooperativeLevel() = 0;
    virtual HRESULT WINAPI GetDirect3D(IDirect3D8** ppD3D8) = 0;
    virtual HRESULT WINAPI GetDeviceCaps(D3DCAPS8* pCaps) = 0;
    virtual HRESULT WINAPI GetDisplayMode(D3DDISPLAYMODE* pMode) = 0;
    virtual HRESULT WINAPI SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap) = 0;
    virtual void WINAPI SetCursorPosition(int X, int Y, DWORD Flags) = 0;
    virtual BOOL WINAPI ShowCursor(BOOL bShow) = 0;
    virtual HRESULT WINAPI Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
    // The dirty region is not supported: pass NULL.
    virtual HRESULT WINAPI Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                   const void* pDirtyRegion) = 0;
    virtual HRESULT WINAPI CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                         D3DPOOL Pool, IDirect3DTexture8** ppTexture) = 0;
    virtual HRESULT WINAPI CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                              IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
    virtual HRESULT WINAPI CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              IDirect3DSurface8** ppSurface) = 0;
    // Copies the last presented frame into an A8R8G8B8 surface at its top-left corner.
    virtual HRESULT WINAPI GetFrontBuffer(IDirect3DSurface8* pDestSurface) = 0;
    // As in Direct3D 8, drawing calls go between BeginScene and EndScene, and Present then shows
    // the frame.
    virtual HRESULT WINAPI BeginScene() = 0;
    virtual HRESULT WINAPI EndScene() = 0;
    virtual HRESULT WINAPI Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                 DWORD Stencil) = 0;
    virtual HRESULT WINAPI SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
    virtual HRESULT WINAPI GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
    virtual HRESULT WINAPI SetViewport(const D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT WINAPI GetViewport(D3DVIEWPORT8* pViewport) = 0;
    virtual HRESULT WINAPI SetMaterial(const D3DMATERIAL8* pMaterial) = 0;
    virtual HRESULT WINAPI GetMaterial(D3DMATERIAL8* pMaterial) = 0;
    virtual HRESULT WINAPI SetLight(DWORD Index, const D3DLIGHT8* pLight) = 0;
    virtual HRESULT WINAPI GetLight(DWORD Index, D3DLIGHT8* pLight) = 0;
    virtual HRESULT WINAPI LightEnable(DWORD Index, BOOL Enable) = 0;
    virtual HRESULT WINAPI GetLightEnable(DWORD Index, BOOL* pEnable) = 0;
    virtual HRESULT WINAPI SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
    virtual HRESULT WINAPI GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
    virtual HRESULT WINAPI GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;
    virtual HRESULT WINAPI SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;
    virtual HRESULT WINAPI GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
    virtual HRESULT WINAPI SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
    // DrawPrimitive reads vertices from the stream bound with SetStreamSource, starting at
    // StartVertex; DrawPrimitiveUP reads them from caller memory at the given stride. Both read
    // vertices by the handle given to SetVertexShader.
    virtual HRESULT WINAPI DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
    virtual HRESULT WINAPI DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                           const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
    // In Direct3D 8 this handle can be an FVF code that gives the vertex layout.
    virtual HRESULT WINAPI SetVertexShader(DWORD Handle) = 0;
    virtual HRESULT WINAPI GetVertexShader(DWORD* pHandle) = 0;
    virtual HRESULT WINAPI SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) = 0;
};

// Common base of textures and vertex buffers. Surfaces derive from IUnknown instead, so a surface
// is not a resource here and declares its own GetDevice.
struct IDirect3DResource8 : IUnknown {
    virtual HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual DWORD WINAPI SetPriority(DWORD PriorityNew) = 0;
    virtual DWORD WINAPI GetPriority() = 0;
    virtual void WINAPI PreLoad() = 0;
    virtual D3DRESOURCETYPE WINAPI GetType() = 0;
};

// SetTexture and GetTexture take this base type, so an IDirect3DTexture8 is passed without a cast.
struct IDirect3DBaseTexture8 : IDirect3DResource8 {
    virtual DWORD WINAPI GetLevelCount() = 0;
};

struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
    virtual HRESULT WINAPI GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT WINAPI GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) = 0;
    // Each successful LockRect pairs with UnlockRect on the same level; in Direct3D 8 a null pRect
    // covers the whole level.
    virtual HRESULT WINAPI LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT WINAPI UnlockRect(UINT Level) = 0;
};

struct IDirect3DSurface8 : IUnknown {
    virtual HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT WINAPI GetDesc(D3DSURFACE_DESC* pDesc) = 0;
    virtual HRESULT WINAPI LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
    virtual HRESULT WINAPI UnlockRect() = 0;
};

struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
    // The pointer written to *ppbData stays valid until Unlock; in Direct3D 8 a SizeToLock of 0
    // locks the whole buffer.
    virtual HRESULT WINAPI Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
    virtual HRESULT WINAPI Unlock() = 0;
    virtual HRESULT WINAPI GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

// SDKVersion must be 220; anything else gives NULL, as does a creation failure set by the test-control API.
IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion);
