#pragma once
// The game's Direct3D objects and everything that does not depend on the game's rules: adapter choice, device
// creation and reset, the fixed camera and projection of a flat 800 x 600 scene, frame pacing on a pausable
// millisecond clock, lost devices, one dynamic vertex buffer, power-of-two tile sizes and screenshots.
//
// The clock: GetTime() reads the platform's clock less the clock offset (the start time plus every paused
// stretch), so game time stands still during a pause. Code that wants "now" reads FrameTime(): the pause
// start while paused, the last frame's time otherwise.
#include <cstdint>
#include <functional>

#include "d3dx8.h"

// Vertex of the dynamic buffer: position, normal, one texture coordinate pair.
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr DWORD MESH_VERTEX_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
static_assert(sizeof(MeshVertex) == 32);

constexpr UINT SCREEN_WIDTH = 800;
constexpr UINT SCREEN_HEIGHT = 600;

class DXRenderer {
  public:
    DXRenderer();
    DXRenderer(const DXRenderer&) = delete;
    DXRenderer& operator=(const DXRenderer&) = delete;

    // Virtual operations, in slot order.
    virtual ~DXRenderer();
    virtual void Init(HWND window, bool windowed, bool prefer32Bit, uint16_t refreshRate, bool vsync,
                      UINT adapter, UINT vertexCount);
    virtual void Release();
    virtual void SetPause(bool pause);
    virtual void ResetDevice();
    virtual void SetDefaultStates();
    virtual void SetProjection();
    virtual void SetView();
    virtual void SetSceneStates();
    virtual void Draw() = 0;

    // 0 selects adapter 0; an adapter number the machine does not have (-1 included) chooses the highest
    // adapter with hardware rasterization, else adapter 0. Without a Direct3D object a temporary one is made.
    void SelectAdapter(UINT request, IDirect3D8* direct3d);
    DWORD GetTime();
    bool IsFrameDue();
    void Render();
    void SetRefreshRate(UINT hz);
    void CreateVertexBuffer(UINT count);
    // A null vector keeps its value; then the view is set again.
    void SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up);
    // Power-of-two tile sizes for a picture of this size (in: the picture, out: the tile).
    void FitTextureSize(UINT& width, UINT& height) const;
    void GetTextureSize(IDirect3DTexture8* texture, UINT& width, UINT& height) const;
    // Beyond the original: the running game between its window and full screen (Alt+Enter). The device is
    // reset with the other mode's presentation; its resources of the managed pool stay.
    void SwitchPresentation(bool windowed);
    // The displayed picture as a bitmap file (or, beyond the original, as PNG).
    bool SaveFrontBuffer(const char* fileName, D3DXIMAGE_FILEFORMAT format = D3DXIFF_BMP);

    // The time game code reads as "now": the pause start while paused, else the last frame's time.
    DWORD FrameTime() const { return mPaused ? mPauseStart : mLastFrameTime; }
    IDirect3DDevice8* Device() const { return mDevice; }
    UINT Adapter() const { return mAdapter; }
    UINT MaxTextureSize() const { return mMaxTextureSize; }
    bool IsPaused() const { return mPaused; }
    DWORD FrameDelta() const { return mFrameDelta; }
    DWORD FrameInterval() const { return mFrameInterval; }
    float Zoom() const { return mZoom; }
    const D3DXVECTOR3& Eye() const { return mEye; }
    const D3DXVECTOR3& LookAt() const { return mLookAt; }
    const D3DXVECTOR3& Up() const { return mUp; }
    IDirect3DVertexBuffer8* VertexBuffer() const { return mVertexBuffer; }
    UINT VertexCapacity() const { return mVertexCapacity; }
    // How long the last frame took on the wall clock (for benchmarks): all of Render, and its drawing alone.
    double LastFrameMicroseconds() const { return mLastFrameMicroseconds; }
    double LastDrawMicroseconds() const { return mLastDrawMicroseconds; }

    // Called as each frame begins (recordings of games).
    std::function<void()> mBeforeFrame;

  protected:
    IDirect3D8* mDirect3D = nullptr;
    IDirect3DDevice8* mDevice = nullptr;
    IDirect3DDevice8* mSecondDevice = nullptr;
    D3DPRESENT_PARAMETERS mPresentParameters{};
    D3DXVECTOR3 mEye{0, 0, 0};
    D3DXVECTOR3 mLookAt{0, 0, 0};
    D3DXVECTOR3 mUp{0, 1, 0};
    float mZoom = 1.0f;
    UINT mAdapter = 0;
    UINT mMaxTextureSize = 0;
    bool mPaused = false;
    DWORD mPauseStart = 0;
    bool mPausedByDeviceLoss = false;
    IDirect3DVertexBuffer8* mVertexBuffer = nullptr;
    UINT mVertexCapacity = 0;
    UINT mVerticesUsed = 0;
    DWORD mFrameDelta = 16;
    DWORD mLastFrameTime = 0;
    DWORD mFrameInterval = 16;
    DWORD mClockOffset = 0;
    UINT mTimerPeriod = 0;
    int64_t mPerformanceFrequency = 0;
    double mLastFrameMicroseconds = 0;
    double mLastDrawMicroseconds = 0;

  private:
    void RestoreDefaults();
    // The presentation parameters that depend on windowed or full-screen play (text 7 when the desktop's mode
    // cannot be read).
    void SetPresentation(bool windowed);
    bool mPrefer32Bit = false;
    uint16_t mRefreshRequest = 0;
    bool mVerticalSync = true;
};
