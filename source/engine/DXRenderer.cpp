/*
 * Owns the Direct3D object, the rendering device and one dynamic vertex buffer, and paces frames
 * on a pausable millisecond clock for a flat 800 x 600 scene. Init picks the adapter through
 * SelectAdapter and fills mPresentParameters through SetPresentation. It then creates the device
 * and sets the states, the buffer and the clock, in that order. Release undoes all of it, and the
 * destructor runs it too. Render is the per-frame path: it copes with a lost or resettable device,
 * advances the clock, and calls the derived Draw between BeginScene and EndScene before
 * presenting. mPresentParameters is kept so that SwitchPresentation and ResetDevice can reset the
 * device with it, and mClockOffset, mLastFrameTime and mPauseStart tie together GetTime, SetPause,
 * IsFrameDue and Render.
 */
#include "engine/DXRenderer.h"

#include <algorithm>
#include <chrono>

#include "startup/MsgException.h"
#include "win32_kernel.h"
#include "win32_user.h"

namespace {

// Near and far planes of the orthographic projection in view space; depths outside this range are
// clipped.
constexpr float PROJECTION_NEAR = 1.0f;
constexpr float PROJECTION_FAR = 16641.0f;
// Frame interval in ms before Init measures one, and the value RestoreDefaults returns to; 16 ms
// is about 60 frames a second.
constexpr DWORD DEFAULT_FRAME_INTERVAL = 16;
// The pace while the display sets it (vertical sync) or tells no refresh rate.
constexpr DWORD FREE_FRAME_INTERVAL = 3;

// Doubles from 2 until the size reaches atLeast or limit, then clamps to limit. For example, (300,
// 2048) gives 512, (300, 256) gives 256, and (1, 2048) gives 2. A limit that is not a power of two
// comes back as itself once it is reached, and a limit of 0 gives 0.
UINT SmallestPowerOfTwo(UINT atLeast, UINT limit)
{
    UINT size = 2;
    while (size < atLeast && size < limit)
        size *= 2;
    return std::min(size, limit);
}

} // namespace

DXRenderer::DXRenderer() = default;

// Release is idempotent because every pointer is nulled after it is released, so an explicit
// Release before destruction does no harm.
DXRenderer::~DXRenderer()
{
    // The qualified call makes plain that the base Release runs here, since a derived override is
    // no longer reachable during destruction.
    DXRenderer::Release();
}

// Returns the camera, adapter, pause, buffer and clock fields to the header's initial values. The
// device pointers, the presentation choices and the timer period are left for Release to handle.
void DXRenderer::RestoreDefaults()
{
    mEye = {0, 0, 0};
    mLookAt = {0, 0, 0};
    mUp = {0, 1, 0};
    mZoom = 1.0f;
    mAdapter = 0;
    mMaxTextureSize = 0;
    mPaused = false;
    mPauseStart = 0;
    mPausedByDeviceLoss = false;
    mVertexCapacity = 0;
    mVerticesUsed = 0;
    mFrameDelta = DEFAULT_FRAME_INTERVAL;
    mLastFrameTime = 0;
    mFrameInterval = DEFAULT_FRAME_INTERVAL;
    mClockOffset = 0;
    mPerformanceFrequency = 0;
}

void DXRenderer::SelectAdapter(UINT request, IDirect3D8* direct3d)
{
    // A repeated request returns before any temporary Direct3D object is created.
    if (request == mAdapter) return;
    if (request == 0) {
        mAdapter = 0;
        return;
    }
    // The object created here is released at the end of the method; an object passed in by the
    // caller is never released.
    IDirect3D8* temporary = nullptr;
    if (!direct3d) {
        temporary = direct3d = Direct3DCreate8(D3D_SDK_VERSION);
        if (!direct3d) FatalError(6);
    }
    // A request within the adapter count is taken as it stands; only an out-of-range number
    // triggers the search below.
    mAdapter = request;
    const UINT count = direct3d->GetAdapterCount();
    if (count <= request) {
        mAdapter = 0;
        // Searches from the highest adapter down to 1, and adapter 0 stays as the fallback. With 3
        // adapters and a request of 5, adapters 2 and then 1 are tested. With a count of 0 or 1,
        // the loop does not run and 0 remains.
        for (UINT adapter = count > 0 ? count - 1 : 0; adapter >= 1; --adapter) {
            D3DCAPS8 caps{};
            if (direct3d->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps) == D3D_OK &&
                (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION)) {
                mAdapter = adapter;
                break;
            }
        }
    }
    if (temporary) temporary->Release();
}

void DXRenderer::Init(HWND window, bool windowed, bool prefer32Bit, uint16_t refreshRate, bool vsync,
                      UINT adapter, UINT vertexCount)
{
    mDirect3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!mDirect3D) FatalError(6);
    SelectAdapter(adapter, mDirect3D);

    // Vertex processing is mixed only when the HAL caps of the chosen adapter report hardware
    // transform and lighting; otherwise it is software.
    DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    D3DCAPS8 caps{};
    if (mDirect3D->GetDeviceCaps(mAdapter, D3DDEVTYPE_HAL, &caps) == D3D_OK &&
        (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        behaviour = D3DCREATE_MIXED_VERTEXPROCESSING;

    mPresentParameters = {};
    // The choices are stored before SetPresentation because it reads them, and SwitchPresentation
    // reuses them later.
    mPrefer32Bit = prefer32Bit;
    mRefreshRequest = refreshRate;
    mVerticalSync = vsync;
    SetPresentation(windowed);
    // A windowed game needs a client area of at least 800 x 600, since the back buffer below
    // always has that size.
    if (windowed) {
        RECT client{};
        GetClientRect(window, &client);
        if (client.right - client.left < static_cast<LONG>(SCREEN_WIDTH) ||
            client.bottom - client.top < static_cast<LONG>(SCREEN_HEIGHT))
            FatalError(18);
    }
    mPresentParameters.BackBufferWidth = SCREEN_WIDTH;
    mPresentParameters.BackBufferHeight = SCREEN_HEIGHT;
    mPresentParameters.BackBufferCount = 1;
    mPresentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    mPresentParameters.hDeviceWindow = window;
    mPresentParameters.EnableAutoDepthStencil = TRUE;
    mPresentParameters.AutoDepthStencilFormat = D3DFMT_D16;

    // Creation uses mAdapter as settled by SelectAdapter, not the raw request, so an out-of-range
    // request still gets a real adapter.
    if (mDirect3D->CreateDevice(mAdapter, D3DDEVTYPE_HAL, window, behaviour, &mPresentParameters, &mDevice) !=
        D3D_OK)
        FatalError(8);

    D3DCAPS8 deviceCaps{};
    mDevice->GetDeviceCaps(&deviceCaps);
    // The smaller of the two limits becomes a square bound for FitTextureSize.
    mMaxTextureSize = std::min(deviceCaps.MaxTextureWidth, deviceCaps.MaxTextureHeight);

    // With vertical sync, or a display mode that reports 0 Hz, the short free interval stays.
    // Otherwise SetRefreshRate turns the rate into ms: 60 Hz gives 16 ms, and 85 Hz gives 11 ms.
    mFrameInterval = FREE_FRAME_INTERVAL;
    if (!vsync) {
        D3DDISPLAYMODE mode{};
        mDevice->GetDisplayMode(&mode);
        if (mode.RefreshRate != 0) SetRefreshRate(mode.RefreshRate);
    }

    // On an adapter other than 0 in a window, a second reference-rasterizer device is also made on
    // adapter 0, with no back buffer and no depth buffer; it is kept in mSecondDevice until
    // Release.
    if (mAdapter != 0 && windowed) {
        D3DPRESENT_PARAMETERS second = mPresentParameters;
        second.BackBufferCount = 0;
        second.EnableAutoDepthStencil = FALSE;
        second.FullScreen_RefreshRateInHz = 0;
        if (mDirect3D->CreateDevice(0, D3DDEVTYPE_REF, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &second,
                                    &mSecondDevice) != D3D_OK)
            FatalError(8);
    }

    // Clears the back buffer to black before the first frame is drawn.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    SetDefaultStates();
    // Comes after device creation because CreateVertexBuffer calls into mDevice.
    CreateVertexBuffer(vertexCount);

    LARGE_INTEGER frequency{};
    // A frequency of 0 makes GetTime fall back to timeGetTime.
    mPerformanceFrequency = QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
    TIMECAPS timeCaps{};
    // The timer resolution is raised only once (mTimerPeriod is 0 until then), to at least 1 ms;
    // Release ends it with the same period.
    if (mTimerPeriod == 0 && timeGetDevCaps(&timeCaps, sizeof timeCaps) == TIMERR_NOERROR) {
        mTimerPeriod = std::max(1u, timeCaps.wPeriodMin);
        timeBeginPeriod(mTimerPeriod);
    }

    mFrameDelta = mFrameInterval;
    // On a fresh or released renderer the offset is still 0, so GetTime returns the raw clock
    // here; storing it as the offset makes game time count from about 0.
    mClockOffset = GetTime();
    mLastFrameTime = 0;
}

void DXRenderer::SetPresentation(bool windowed)
{
    // In full screen the back buffer is 32-bit only when 32-bit is preferred and the HAL accepts
    // that format; otherwise it is 16-bit R5G6B5. The swap chain discards, and vertical sync picks
    // presentation interval one over immediate.
    if (!windowed) {
        mPresentParameters.BackBufferFormat =
            mPrefer32Bit && mDirect3D->CheckDeviceType(mAdapter, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                       D3DFMT_X8R8G8B8, FALSE) == D3D_OK
                ? D3DFMT_X8R8G8B8
                : D3DFMT_R5G6B5;
        mPresentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        mPresentParameters.FullScreen_RefreshRateInHz = mRefreshRequest;
        mPresentParameters.FullScreen_PresentationInterval =
            mVerticalSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    } else {
        // In a window the back buffer must match the desktop's format, so the adapter's current
        // mode is read.
        D3DDISPLAYMODE mode{};
        if (mDirect3D->GetAdapterDisplayMode(mAdapter, &mode) != D3D_OK) FatalError(7);
        mPresentParameters.BackBufferFormat = mode.Format;
        mPresentParameters.SwapEffect = mVerticalSync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
        // Windowed devices take refresh 0 and the default interval; syncing with the display comes
        // only from the COPY_VSYNC swap effect.
        mPresentParameters.FullScreen_RefreshRateInHz = 0;
        mPresentParameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;
    }
    mPresentParameters.Windowed = windowed;
}

// Does nothing without a device or when the requested mode is already current.
void DXRenderer::SwitchPresentation(bool windowed)
{
    if (!mDevice || windowed == static_cast<bool>(mPresentParameters.Windowed)) return;
    SetPresentation(windowed);
    ResetDevice();
}

void DXRenderer::Release()
{
    // Releases the buffer before the device and the devices before the Direct3D object that
    // created them.
    if (mVertexBuffer) mVertexBuffer->Release();
    mVertexBuffer = nullptr;
    if (mDevice) mDevice->Release();
    mDevice = nullptr;
    if (mSecondDevice) mSecondDevice->Release();
    mSecondDevice = nullptr;
    if (mDirect3D) mDirect3D->Release();
    mDirect3D = nullptr;
    mPresentParameters = {};
    RestoreDefaults();
    // Matches the timeBeginPeriod call in Init, and zeroing the period lets a later Init raise the
    // resolution again.
    if (mTimerPeriod != 0) timeEndPeriod(mTimerPeriod);
    mTimerPeriod = 0;
}

// While paused, FrameTime reports mPauseStart. On resuming, the paused span is added to
// mClockOffset, so game time continues from where it stopped. For example, pausing with a last
// frame at 5000 and resuming when GetTime reads 8000 adds 3000 to the offset, and GetTime then
// reads 5000 again.
void DXRenderer::SetPause(bool pause)
{
    if (pause == mPaused) return;
    if (pause) {
        // The pause dates from the last drawn frame, not from GetTime, so FrameTime does not jump
        // when the pause begins.
        mPauseStart = mLastFrameTime;
        mPaused = true;
        return;
    }
    // GetTime is read after the offset changes, so mLastFrameTime becomes the resumed clock, which
    // is close to mPauseStart.
    mClockOffset += GetTime() - mPauseStart;
    mLastFrameTime = GetTime();
    mPauseStart = 0;
    mPaused = false;
    mPausedByDeviceLoss = false;
}

void DXRenderer::ResetDevice()
{
    if (!mDevice) return;
    // In a window the back buffer format is refreshed from adapter 0's current display mode, in
    // case the desktop's mode changed while the device was lost.
    if (mPresentParameters.Windowed) {
        D3DDISPLAYMODE mode{};
        if (mDirect3D && mDirect3D->GetAdapterDisplayMode(0, &mode) == D3D_OK)
            mPresentParameters.BackBufferFormat = mode.Format;
    }
    // The result of Reset is not checked here. Either way, the default states are set again and
    // the vertex buffer is remade at its last capacity.
    mDevice->Reset(&mPresentParameters);
    SetDefaultStates();
    CreateVertexBuffer(mVertexCapacity);
}

void DXRenderer::SetDefaultStates()
{
    SetProjection();
    SetView();
    SetSceneStates();
    // Texture coordinates are clamped on stages 0 and 1, so tile edges do not wrap around.
    for (DWORD stage = 0; stage < 2; ++stage) {
        mDevice->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        mDevice->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    }
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
}

void DXRenderer::SetProjection()
{
    D3DXMATRIX ortho, shift;
    // An orthographic volume 800 / zoom by 600 / zoom wide, centred on the view axis. With zoom 2,
    // 400 by 300 view units fill the screen.
    D3DXMatrixOrthoLH(&ortho, SCREEN_WIDTH / mZoom, SCREEN_HEIGHT / mZoom, PROJECTION_NEAR, PROJECTION_FAR);
    // Shifts clip space by (-1, 1) so the view origin lands on the top-left corner. At zoom 1,
    // view x 0 maps to clip -1 (the left edge) and x 800 maps to +1 (the right edge).
    D3DXMatrixTranslation(&shift, -1.0f, 1.0f, 0.0f);
    D3DXMATRIX projection = ortho * shift;
    mDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

void DXRenderer::SetView()
{
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &mEye, &mLookAt, &mUp);
    mDevice->SetTransform(D3DTS_VIEW, &view);
}

// An empty hook for derived classes; SetDefaultStates calls it between the view and the texture
// states.
void DXRenderer::SetSceneStates() {}

void DXRenderer::SetRefreshRate(UINT hz)
{
    // 0 Hz gives 1 ms. Otherwise the value is 1000 / hz, at least 1: 60 gives 16, 144 gives 6, and
    // 2000 gives 1.
    mFrameInterval = hz == 0 ? 1 : std::max(1u, 1000 / hz);
}

DWORD DXRenderer::GetTime()
{
    DWORD raw;
    LARGE_INTEGER counter{};
    // Counter ticks times 1000 over ticks per second gives ms. A frequency of 10,000,000 and a
    // count of 25,000,000 give 2500. The result is cut to 32 bits, and timeGetTime serves when no
    // counter is available.
    if (mPerformanceFrequency != 0 && QueryPerformanceCounter(&counter))
        raw = static_cast<DWORD>(static_cast<uint64_t>(counter.QuadPart) * 1000 /
                                 static_cast<uint64_t>(mPerformanceFrequency));
    else
        raw = timeGetTime();
    // Unsigned subtraction, so the value wraps rather than going negative.
    return raw - mClockOffset;
}

bool DXRenderer::IsFrameDue()
{
    // If the last frame came late, the excess is taken off the next deadline so lateness does not
    // accumulate. With an interval of 16 and a last delta of 20, the next frame is due 12 ms after
    // the last one.
    DWORD overrun = mFrameDelta > mFrameInterval ? mFrameDelta - mFrameInterval : 0;
    // Compared as the unsigned millisecond counts they are, so the wrap of the 32-bit clock plays no part
    // unless a frame is 24 days late.
    return GetTime() >= mLastFrameTime - overrun + mFrameInterval;
}

void DXRenderer::Render()
{
    if (!mDevice) return;
    // The callback runs before the device test, so it fires even on frames skipped for a lost
    // device.
    if (mBeforeFrame) mBeforeFrame();
    const auto started = std::chrono::steady_clock::now();
    HRESULT level = mDevice->TestCooperativeLevel();
    // A lost device pauses the clock once and marks the pause as caused by the loss, and no frame
    // is drawn until the device comes back.
    if (level == D3DERR_DEVICELOST) {
        if (!mPaused) {
            SetPause(true);
            mPausedByDeviceLoss = true;
        }
        return;
    }
    // A device that can be reset is reset and the frame is drawn in the same call.
    if (level == D3DERR_DEVICENOTRESET) ResetDevice();

    DWORD now = GetTime();
    // While paused the delta is 0, so logic driven by mFrameDelta does not advance.
    mFrameDelta = mPaused ? 0 : now - mLastFrameTime;
    mLastFrameTime = now;
    // Resuming comes after the delta is taken, so the lost span is folded into mClockOffset and
    // mLastFrameTime returns to the pause start.
    if (mPausedByDeviceLoss) SetPause(false);

    // Present runs even when BeginScene fails, so the frame is still shown.
    if (mDevice->BeginScene() == D3D_OK) {
        Draw();
        mDevice->EndScene();
    }
    mDevice->Present(nullptr, nullptr, nullptr, nullptr);
    // Measured from after the callback to after Present. Frames that return early for a lost
    // device leave the previous value.
    mLastFrameMicroseconds =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
}

void DXRenderer::CreateVertexBuffer(UINT count)
{
    if (mVertexBuffer) mVertexBuffer->Release();
    mVertexBuffer = nullptr;
    mVerticesUsed = 0;
    // The capacity is kept even at 0, so ResetDevice can remake a buffer of the same size.
    mVertexCapacity = count;
    if (count == 0) return;
    // Each vertex takes 32 bytes, so 1000 vertices take 32,000 bytes. The buffer is dynamic,
    // write-only and in the default pool.
    if (mDevice->CreateVertexBuffer(count * sizeof(MeshVertex), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                    MESH_VERTEX_FVF, D3DPOOL_DEFAULT, &mVertexBuffer) != D3D_OK)
        FatalError(0, count);
}

void DXRenderer::SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* lookAt, const D3DXVECTOR3* up)
{
    if (eye) mEye = *eye;
    if (lookAt) mLookAt = *lookAt;
    if (up) mUp = *up;
    SetView();
}

void DXRenderer::FitTextureSize(UINT& width, UINT& height) const
{
    const UINT pictureWidth = width, pictureHeight = height;
    const UINT startWidth = SmallestPowerOfTwo(pictureWidth, mMaxTextureSize);
    const UINT startHeight = SmallestPowerOfTwo(pictureHeight, mMaxTextureSize);
    // Tries every power-of-two tile size from the starting sizes down to 2 and keeps the cheapest.
    // A tie keeps the earlier, larger tile.
    uint64_t best = UINT64_MAX;
    // With a limit below 2 the loops do not run and the picture size comes back unchanged.
    for (UINT tw = startWidth; tw >= 2; tw /= 2) {
        const uint64_t nx = (pictureWidth + tw - 1) / tw;
        const uint64_t spareX = nx * tw - pictureWidth;
        for (UINT th = startHeight; th >= 2; th /= 2) {
            const uint64_t ny = (pictureHeight + th - 1) / th;
            const uint64_t spareY = ny * th - pictureHeight;
            // The cost adds the unused rows below the picture across all columns, plus 512 for
            // each tile, plus the unused columns over the picture's height. For 640 x 480 with a
            // limit of 1024, the result is 128 x 512: five columns fit exactly, and one row wastes
            // 32 pixels at a cost of (32*128+512)*5 = 23040.
            const uint64_t cost = (spareY * tw + ny * 512) * nx + spareX * pictureHeight;
            if (cost < best) {
                best = cost;
                width = tw;
                height = th;
            }
            // An exact fit on both axes ends the search at once. In the 640 x 480 case this
            // happens at 128 x 32, after 128 x 512 has already won.
            if (spareX == 0 && spareY == 0) return;
        }
        // Once a width fits exactly, narrower widths are not tried.
        if (spareX == 0) return;
    }
}

void DXRenderer::GetTextureSize(IDirect3DTexture8* texture, UINT& width, UINT& height) const
{
    // Both sizes are 0 for a null texture or an unreadable top level.
    width = height = 0;
    if (!texture) return;
    D3DSURFACE_DESC desc{};
    if (texture->GetLevelDesc(0, &desc) != D3D_OK) return;
    width = desc.Width;
    height = desc.Height;
    FitTextureSize(width, height);
}

bool DXRenderer::SaveFrontBuffer(const char* fileName, D3DXIMAGE_FILEFORMAT format)
{
    if (!mDevice) return false;
    D3DDISPLAYMODE mode{};
    if (mDevice->GetDisplayMode(&mode) != D3D_OK) return false;
    IDirect3DSurface8* surface = nullptr;
    // The surface takes the display mode's size and the A8R8G8B8 format that GetFrontBuffer copies
    // into.
    if (mDevice->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface) != D3D_OK)
        return false;
    // The surface is released whether or not the copy and the save succeed.
    bool saved = mDevice->GetFrontBuffer(surface) == D3D_OK &&
                 D3DXSaveSurfaceToFileA(fileName, format, surface, nullptr, nullptr) == D3D_OK;
    surface->Release();
    return saved;
}
