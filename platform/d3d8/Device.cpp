/*
 * Implements a Direct3D 8 device in software. It checks presentation parameters, owns the back,
 * front and depth buffers as plain vectors, and keeps the transform, light, render-state and stage
 * state. Clear, draw calls and Present each fill a Command taken from a ring of slots by
 * NextCommand; the Command either runs at once on the calling thread or is posted to
 * RasterThreads, where each band handles the horizontal strips it owns. FinishDrawing must run
 * before anything reads, resizes or writes the buffers directly, as Reset, Present, BlendCoverage
 * and the LastDraw queries do. Lifetime combines the COM count with internal references held by
 * tracked textures and vertex buffers, and the object is deleted only when both counts are zero.
 */
#include "d3d8/Device.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "d3d8/WindowSystem.h"
#include "d3d8/Controls.h"
#include "d3d8/Direct3D.h"
#include "d3d8/Formats.h"
#include "d3d8/PixelOps.h"
#include "d3d8/Resources.h"
#include "kernel/Clock.h"

namespace platform::d3d {
namespace {

// Accepts the run of operations from SELECTARG1 to BLENDFACTORALPHA, plus BLENDCURRENTALPHA.
// DISABLE and any other value fail, and BuildPixelSetup uses that failure to end the stage chain.
bool IsKnownStageOp(DWORD op)
{
    return (op >= D3DTOP_SELECTARG1 && op <= D3DTOP_BLENDFACTORALPHA) || op == D3DTOP_BLENDCURRENTALPHA;
}

// Checks presentation parameters and fills in the sizes a windowed device takes from its window.
HRESULT ValidateParameters(D3DPRESENT_PARAMETERS& pp, HWND focusWindow)
{
    const Controls& c = CurrentControls();
    if (!Direct3D::IsBackBufferFormat(pp.BackBufferFormat)) return D3DERR_INVALIDCALL;
    // At most three back buffers. A count of 0 passes here and becomes 1 at the end.
    if (pp.BackBufferCount > 3) return D3DERR_INVALIDCALL;
    if (pp.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    if (pp.SwapEffect < D3DSWAPEFFECT_DISCARD || pp.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
    const bool copy = pp.SwapEffect == D3DSWAPEFFECT_COPY || pp.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
    // Copy swap effects allow only a single back buffer.
    if (copy && pp.BackBufferCount > 1) return D3DERR_INVALIDCALL;
    // Only a 16-bit depth buffer can be made, matching the 16-bit values CreateBuffers stores in
    // depth_.
    if (pp.EnableAutoDepthStencil && pp.AutoDepthStencilFormat != D3DFMT_D16) return D3DERR_INVALIDCALL;
    if (pp.Windowed) {
        // A windowed device may not ask for a refresh rate or a presentation interval; both are
        // full-screen settings.
        if (pp.FullScreen_RefreshRateInHz != 0 || pp.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_DEFAULT)
            return D3DERR_INVALIDCALL;
        // A zero side takes the client area of the device window, else the focus window. The
        // reported display size is used when there is no window or GetClientRect is absent. Each
        // side is at least 1, so an empty client area gives 1 x 1.
        if (pp.BackBufferWidth == 0 || pp.BackBufferHeight == 0) {
            RECT client{0, 0, static_cast<LONG>(c.displayWidth), static_cast<LONG>(c.displayHeight)};
            HWND window = pp.hDeviceWindow ? pp.hDeviceWindow : focusWindow;
            if (window && &::GetClientRect != nullptr) ::GetClientRect(window, &client);
            if (pp.BackBufferWidth == 0) pp.BackBufferWidth = std::max<LONG>(1, client.right - client.left);
            if (pp.BackBufferHeight == 0) pp.BackBufferHeight = std::max<LONG>(1, client.bottom - client.top);
        }
    } else {
        // Full screen is the desktop with the frame scaled into it: any listed mode at the display's rate.
        bool listed = false;
        // Only three 4:3 sizes are listed: w * 3 / 4 gives 480, 600 and 768 for widths 640, 800
        // and 1024.
        for (UINT w : {640u, 800u, 1024u})
            listed = listed || (pp.BackBufferWidth == w && pp.BackBufferHeight == w * 3 / 4);
        if (!listed) return D3DERR_INVALIDCALL;
        if (pp.BackBufferFormat != D3DFMT_R5G6B5 && pp.BackBufferFormat != D3DFMT_X8R8G8B8 &&
            pp.BackBufferFormat != D3DFMT_A8R8G8B8)
            return D3DERR_INVALIDCALL;
        // A rate of 0 means the default. Any other rate must equal DisplayRate(), which is 60 when
        // neither a control nor the window system gives one.
        if (pp.FullScreen_RefreshRateInHz != 0 && pp.FullScreen_RefreshRateInHz != DisplayRate())
            return D3DERR_INVALIDCALL;
        const UINT interval = pp.FullScreen_PresentationInterval;
        // A requested interval must be one that the controls report as supported.
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && !(interval & c.presentationIntervals))
            return D3DERR_INVALIDCALL;
        // The interval must be a single bit, because x & (x - 1) clears the lowest set bit. ONE |
        // IMMEDIATE therefore fails even when both are supported.
        if (interval != D3DPRESENT_INTERVAL_DEFAULT && (interval & (interval - 1)) != 0) return D3DERR_INVALIDCALL;
    }
    // The 16384 cap applies in both modes, including to sizes taken from the window.
    if (pp.BackBufferWidth > 16384 || pp.BackBufferHeight > 16384) return D3DERR_INVALIDCALL;
    if (pp.BackBufferCount == 0) pp.BackBufferCount = 1;
    return D3D_OK;
}

// Gives null when the base texture is not this platform's Texture.
Texture* AsTexture(IDirect3DBaseTexture8* texture) { return dynamic_cast<Texture*>(texture); }

} // namespace

// ---- creation and lifetime

HRESULT Device::Create(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                       const D3DPRESENT_PARAMETERS& parameters, Device** out)
{
    // Exactly one of the three vertex-processing flags must be set; passing none or two of them
    // fails.
    const DWORD vp = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                 D3DCREATE_MIXED_VERTEXPROCESSING);
    if (vp != D3DCREATE_SOFTWARE_VERTEXPROCESSING && vp != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        vp != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // Validation fills in sizes and the back buffer count on a copy, so the caller's structure is
    // left unchanged.
    D3DPRESENT_PARAMETERS pp = parameters;
    const HRESULT hr = ValidateParameters(pp, focusWindow);
    if (FAILED(hr)) return hr;
    *out = new Device(direct3d, type, focusWindow, pp);
    return D3D_OK;
}

// Takes a reference to the Direct3D object, which the destructor releases. The texture limit is
// read once, so later control changes do not affect this device. There is one command per
// RasterThreads slot and kMaxRasterThreads + 1 rasterizers, indexed by the band a command runs in.
Device::Device(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters)
    : direct3d_(direct3d), type_(type), focusWindow_(focusWindow), parameters_(parameters),
      maxTextureSize_(CurrentControls().maxTextureSize), commands_(RasterThreads::kSlots),
      rasterizers_(kMaxRasterThreads + 1)
{
    // A command reaches the buffers and rasterizers through its device when a thread runs it.
    for (Command& command : commands_)
        command.device = this;
    direct3d_->AddRef();
    CreateBuffers();
    ResetToDefaults(state_, parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                    parameters_.EnableAutoDepthStencil != 0);
    // Registration is what lets the test controls reach this device; the destructor removes it.
    LiveDevices().push_back(this);
}

Device::~Device()
{
    // The device's cursor goes with it.
    if (cursor_.visible && &platform::ShowHardwareCursor != nullptr) platform::ShowHardwareCursor(false);
    // Removes every entry for this device, even if it was added more than once.
    auto& live = LiveDevices();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    direct3d_->Release();
}

// The back buffer starts as black quantized to its format and the front buffer as opaque black.
// Depth starts at the far value 0xFFFF, but only with an auto depth buffer; otherwise depth_ stays
// empty, which Clear, MakeTarget and BuildPixelSetup all check.
void Device::CreateBuffers()
{
    // The product is taken in size_t, and front, back and depth all get the same pixel count.
    const size_t pixels = size_t{parameters_.BackBufferWidth} * parameters_.BackBufferHeight;
    back_.assign(pixels, QuantizeForTarget(parameters_.BackBufferFormat, 0));
    front_.assign(pixels, 0xFF000000u);
    depth_.assign(parameters_.EnableAutoDepthStencil ? pixels : 0, 0xFFFF);
}

ULONG WINAPI Device::Release()
{
    // A Release at zero changes nothing and returns 0.
    if (refs_ == 0) return 0;
    const ULONG n = --refs_;
    if (n == 0) {
        // Unbinding releases textures that may hold the last inner references; keep one until done.
        AddInternalRef();
        // released_ marks the COM side as gone. MaybeDestroy then deletes the device only once the
        // tracked resources' internal references are also gone.
        released_ = true;
        ReleaseBindings();
        ReleaseInternalRef();
    }
    return n;
}

void Device::ReleaseInternalRef()
{
    --internalRefs_;
    MaybeDestroy();
}

// Deletion needs all three conditions. A device whose user never brings Release to zero stays
// alive even after every internal reference is dropped.
void Device::MaybeDestroy()
{
    if (released_ && refs_ == 0 && internalRefs_ == 0) delete this;
}

// Each tracked texture or buffer holds one internal reference, dropped in Untrack, so the device
// outlives each resource tracked with it.
void Device::Track(Texture* texture)
{
    ++internalRefs_;
    textures_.push_back(texture);
}
void Device::Untrack(Texture* texture)
{
    textures_.erase(std::remove(textures_.begin(), textures_.end(), texture), textures_.end());
    ReleaseInternalRef();
}
void Device::Track(VertexBuffer* buffer)
{
    ++internalRefs_;
    buffers_.push_back(buffer);
}
void Device::Untrack(VertexBuffer* buffer)
{
    buffers_.erase(std::remove(buffers_.begin(), buffers_.end(), buffer), buffers_.end());
    ReleaseInternalRef();
}

// Drops the references taken by SetTexture and SetStreamSource. Each Release may untrack a
// resource and end the device, which is why Release holds an internal reference around this call.
void Device::ReleaseBindings()
{
    for (Texture*& t : state_.textures) {
        if (t) t->Release();
        t = nullptr;
    }
    if (state_.stream) state_.stream->Release();
    state_.stream = nullptr;
}

// Frames go to the device window when one is set, otherwise to the focus window.
HWND Device::PresentWindow() const { return parameters_.hDeviceWindow ? parameters_.hDeviceWindow : focusWindow_; }

// ---- adapter questions

HRESULT WINAPI Device::TestCooperativeLevel()
{
    // Loss is checked first. A lost device also needs a reset, but it reports DEVICELOST until
    // SetLost(false) is called.
    if (lost_) return D3DERR_DEVICELOST;
    if (needsReset_) return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

HRESULT WINAPI Device::GetDirect3D(IDirect3D8** ppD3D8)
{
    if (!ppD3D8) return D3DERR_INVALIDCALL;
    // The caller gets its own reference and must release it.
    direct3d_->AddRef();
    *ppD3D8 = direct3d_;
    return D3D_OK;
}

HRESULT WINAPI Device::GetDeviceCaps(D3DCAPS8* pCaps)
{
    if (!pCaps) return D3DERR_INVALIDCALL;
    // The caps start from the adapter's description for this device type.
    Direct3D::FillCaps(type_, *pCaps);
    // A device keeps the limit it was created with.
    pCaps->MaxTextureWidth = pCaps->MaxTextureHeight = pCaps->MaxTextureAspectRatio = maxTextureSize_;
    return D3D_OK;
}

// Always asks about adapter 0.
HRESULT WINAPI Device::GetDisplayMode(D3DDISPLAYMODE* pMode) { return direct3d_->GetAdapterDisplayMode(0, pMode); }

// ---- cursor

HRESULT WINAPI Device::SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap)
{
    // Only this platform's surfaces are accepted; any other surface fails the cast.
    auto* surface = dynamic_cast<Surface*>(pCursorBitmap);
    if (!surface) return D3DERR_INVALIDCALL;
    const PixelLevel& level = surface->Level();
    // The cursor picture is 32-bit with alpha, no larger than the display, with its hot spot inside it.
    if (level.Format() != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    const Controls& c = CurrentControls();
    if (level.Width() > c.displayWidth || level.Height() > c.displayHeight) return D3DERR_INVALIDCALL;
    // For example, a 32 x 32 picture accepts hot spots 0 to 31 on each axis.
    if (XHotSpot >= level.Width() || YHotSpot >= level.Height()) return D3DERR_INVALIDCALL;
    cursor_.width = level.Width();
    cursor_.height = level.Height();
    cursor_.hotX = XHotSpot;
    cursor_.hotY = YHotSpot;
    const uint32_t* argb = level.Argb();
    // The pixels are copied into cursor_, so the surface may change or go away after this call.
    cursor_.pixels.assign(argb, argb + size_t{level.Width()} * level.Height());
    // The window system shows the picture as the pointer (a real cursor of the desktop, not drawn into frames).
    if (&platform::SetHardwareCursor != nullptr)
        platform::SetHardwareCursor(cursor_.pixels.data(), static_cast<int>(cursor_.width),
                                    static_cast<int>(cursor_.height), static_cast<int>(XHotSpot),
                                    static_cast<int>(YHotSpot));
    return D3D_OK;
}

void WINAPI Device::SetCursorPosition(int X, int Y, DWORD /*Flags*/)
{
    // Only the position is recorded; the flags are ignored and nothing is sent to the window
    // system.
    cursor_.x = X;
    cursor_.y = Y;
}

BOOL WINAPI Device::ShowCursor(BOOL bShow)
{
    // Returns the previous visibility. The window system is told on every call, even when the
    // visibility does not change.
    const BOOL was = cursor_.visible ? TRUE : FALSE;
    cursor_.visible = bShow != FALSE;
    if (&platform::ShowHardwareCursor != nullptr) platform::ShowHardwareCursor(cursor_.visible);
    return was;
}

// ---- reset, presentation

void Device::SetLost(bool lost)
{
    // Loss also demands a reset. Regaining the device clears only lost_, so TestCooperativeLevel
    // reports DEVICENOTRESET until Reset succeeds.
    if (lost) {
        lost_ = true;
        needsReset_ = true;
    } else {
        lost_ = false;
    }
}

HRESULT WINAPI Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (!pPresentationParameters) return D3DERR_INVALIDCALL;
    // A device that is still lost cannot be reset.
    if (lost_) return D3DERR_DEVICELOST;
    D3DPRESENT_PARAMETERS pp = *pPresentationParameters;
    const HRESULT hr = ValidateParameters(pp, focusWindow_);
    // Validation works on a copy, so a failed reset leaves the parameters and buffers as they
    // were.
    if (FAILED(hr)) return hr;
    // Queued commands must finish before the buffers they write are replaced.
    FinishDrawing();
    parameters_ = pp;
    // A reset loses everything the device keeps in video memory: states, bindings, and the contents of the
    // default pool. Resources of the default pool stay usable, with undefined (here: zero) contents.
    ReleaseBindings();
    CreateBuffers();
    // The strip count follows the new back buffer height.
    if (threads_) threads_->SetStrips(StripCount());
    ResetToDefaults(state_, parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                    parameters_.EnableAutoDepthStencil != 0);
    for (Texture* t : textures_)
        if (t->Pool() == D3DPOOL_DEFAULT) t->DiscardContents();
    for (VertexBuffer* b : buffers_)
        if (b->Pool() == D3DPOOL_DEFAULT) b->DiscardContents();
    // A reset also closes any open scene.
    inScene_ = false;
    needsReset_ = false;
    return D3D_OK;
}

void Device::PaceToDisplay()
{
    // Presentation waits for the next retrace of the display, on the platform clock (which tests may drive).
    const uint64_t period = 1000000u / std::max(1u, DisplayRate());
    const uint64_t now = platform::clock::NowMicroseconds();
    const uint64_t next = (now / period + 1) * period;
    // On a manual clock the time jumps forward instead of the thread sleeping.
    if (platform::clock::IsManual())
        platform::clock::Advance(next - now);
    else
        std::this_thread::sleep_for(std::chrono::microseconds(next - now));
    // Records the retrace reached, not the moment the call returns.
    lastPresentMicroseconds_ = next;
}

HRESULT WINAPI Device::Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                               const void* pDirtyRegion)
{
    // Only whole-frame presentation is supported; any rectangle or dirty region fails.
    if (pSourceRect || pDestRect || pDirtyRegion) return D3DERR_INVALIDCALL;
    // Unlike Clear and Draw, which accept work while lost, presenting reports DEVICELOST, and it
    // does so until Reset as well.
    if (lost_ || needsReset_) return D3DERR_DEVICELOST;
    // The copy is shared by the drawing threads, strip by strip.
    Command& copy = NextCommand();
    // The back-to-front copy goes through the command slots like clears and draws.
    copy.kind = Command::Kind::Copy;
    Submit(copy);
    // The end of a frame: the threads' shares of the next follow how long each took for this one.
    if (sharing_) threads_->Balance();
    // Waits for the copy, so front_ is complete before it is handed to the window.
    FinishDrawing();
    ++presents_;
    HWND window = hDestWindowOverride ? hDestWindowOverride : PresentWindow();
    if (window && &platform::PresentToWindow != nullptr) {
        PresentRequest request;
        request.pixels = front_.data();
        request.width = static_cast<int>(parameters_.BackBufferWidth);
        request.height = static_cast<int>(parameters_.BackBufferHeight);
        // front_ holds 32-bit pixels, so the pitch is four bytes per pixel, for example 3200 bytes
        // at width 800.
        request.pitchBytes = request.width * 4;
        request.fullscreen = !parameters_.Windowed;
        platform::PresentToWindow(window, request);
    }
    // A windowed device waits for retrace only with COPY_VSYNC. Full screen waits unless the
    // interval is IMMEDIATE, so both DEFAULT and ONE pace.
    const bool vsync = parameters_.Windowed
                           ? parameters_.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC
                           : parameters_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    if (vsync) PaceToDisplay();
    return D3D_OK;
}

// ---- resources

HRESULT WINAPI Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                     D3DPOOL Pool, IDirect3DTexture8** ppTexture)
{
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    // The output is cleared first, so every failure leaves null.
    if (Width == 0 || Height == 0 || !IsSurfaceFormat(Format)) return D3DERR_INVALIDCALL;
    // Pools past SCRATCH are not known.
    if (Pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
    // Textures cannot be render targets or depth buffers here.
    if (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
    // Scratch textures are plain memory, outside the device's limits; the others must fit them.
    if (Pool != D3DPOOL_SCRATCH && (Width > maxTextureSize_ || Height > maxTextureSize_)) return D3DERR_INVALIDCALL;
    // Even scratch textures are capped at 16384 on a side.
    if (Width > 16384 || Height > 16384) return D3DERR_INVALIDCALL;
    // Palettized pictures can be loaded and read, but the rasterizer does not sample them.
    if (Format == D3DFMT_P8 && Pool != D3DPOOL_SCRATCH && Pool != D3DPOOL_SYSTEMMEM) return D3DERR_NOTAVAILABLE;
    const UINT full = Texture::FullChainLength(Width, Height);
    // A Levels value of 0 asks for the whole chain; asking for more levels than the chain has
    // fails.
    if (Levels == 0) Levels = full;
    if (Levels > full) return D3DERR_INVALIDCALL;
    *ppTexture = new Texture(this, Width, Height, Levels, Usage, Format, Pool);
    return D3D_OK;
}

HRESULT WINAPI Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                          IDirect3DVertexBuffer8** ppVertexBuffer)
{
    if (!ppVertexBuffer) return D3DERR_INVALIDCALL;
    *ppVertexBuffer = nullptr;
    // Scratch and unknown pools fail; only DEFAULT, MANAGED and SYSTEMMEM pass.
    if (Length == 0 || Pool > D3DPOOL_SYSTEMMEM) return D3DERR_INVALIDCALL;
    // With an FVF, the buffer must hold at least one vertex of that layout. With FVF 0, any
    // nonzero length is accepted.
    if (FVF != 0) {
        const FvfLayout layout = DescribeFvf(FVF);
        if (!layout.valid || Length < static_cast<UINT>(layout.size)) return D3DERR_INVALIDCALL;
    }
    *ppVertexBuffer = new VertexBuffer(this, Length, Usage, FVF, Pool);
    return D3D_OK;
}

HRESULT WINAPI Device::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface)
{
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // No device texture limit applies here, only the 16384 cap and a known format.
    if (Width == 0 || Height == 0 || Width > 16384 || Height > 16384 || !IsSurfaceFormat(Format))
        return D3DERR_INVALIDCALL;
    *ppSurface = new Surface(this, Format, Width, Height);
    return D3D_OK;
}

HRESULT WINAPI Device::GetFrontBuffer(IDirect3DSurface8* pDestSurface)
{
    auto* surface = dynamic_cast<Surface*>(pDestSurface);
    // Only an unlocked 32-bit ARGB surface can receive the picture.
    if (!surface || surface->Level().Format() != D3DFMT_A8R8G8B8 || surface->Level().IsLocked())
        return D3DERR_INVALIDCALL;
    PixelLevel& level = surface->Level();
    const uint32_t width = parameters_.BackBufferWidth, height = parameters_.BackBufferHeight;
    // Parts of the surface outside the front buffer are opaque black, and the part inside copies
    // front_ with alpha forced to 0xFF. For example, a 1024 x 768 surface from an 800 x 600 device
    // gets 224 black columns and 168 black rows.
    std::vector<uint32_t> row(level.Width(), 0xFF000000u);
    for (uint32_t y = 0; y < level.Height(); ++y) {
        std::fill(row.begin(), row.end(), 0xFF000000u);
        if (y < height) {
            const uint32_t n = std::min(width, level.Width());
            for (uint32_t x = 0; x < n; ++x) row[x] = front_[size_t{y} * width + x] | 0xFF000000u;
        }
        // Each row is written at the surface's pitch, so surfaces with row padding are handled.
        WriteRow(D3DFMT_A8R8G8B8, level.Bytes(), level.Pitch(), 0, y, level.Width(), row.data());
    }
    level.MarkChanged();
    return D3D_OK;
}

// ---- scene and states

HRESULT WINAPI Device::BeginScene()
{
    // Scenes do not nest; a second BeginScene fails.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT WINAPI Device::EndScene()
{
    // Ending a scene that was never begun fails. Queued drawing is not waited for here.
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// Describes the back buffer, clipped to the viewport. The const_casts let commands write through a
// const device, and depth is null when there is no depth buffer.
RenderTarget Device::MakeTarget() const
{
    RenderTarget t;
    t.colour = const_cast<uint32_t*>(back_.data());
    t.depth = depth_.empty() ? nullptr : const_cast<uint16_t*>(depth_.data());
    t.width = static_cast<int>(parameters_.BackBufferWidth);
    t.height = static_cast<int>(parameters_.BackBufferHeight);
    t.format = parameters_.BackBufferFormat;
    const D3DVIEWPORT8& vp = state_.viewport;
    t.clipLeft = static_cast<int>(vp.X);
    t.clipTop = static_cast<int>(vp.Y);
    // Right and bottom are exclusive: a viewport at X 10 with width 100 clips columns to 10 up to
    // 109.
    t.clipRight = static_cast<int>(vp.X + vp.Width);
    t.clipBottom = static_cast<int>(vp.Y + vp.Height);
    return t;
}

namespace {

// Fills n values through 64-bit words: element-wise fills of 16- and 32-bit values are not vectorised at -O2,
// and a full-screen depth clear would otherwise take a store per pixel.
template <typename T>
void FillValues(T* p, size_t n, T value)
{
    uint64_t word = 0;
    // Repeats the value across the word. For a 16-bit 0x1234 that gives 0x1234123412341234, so
    // each element-sized part of the word equals the value whatever the byte order.
    for (size_t k = 0; k < sizeof word / sizeof(T); ++k) word = (word << (8 * sizeof(T))) | value;
    size_t i = 0;
    // Single stores run until an 8-byte boundary, whole words follow, and single stores finish the
    // tail. For example, 10 16-bit values starting 2 bytes past a boundary take 3 singles, one
    // word of 4, then 3 singles.
    for (; i < n && (reinterpret_cast<uintptr_t>(p + i) % sizeof word) != 0; ++i) p[i] = value;
    for (; i + sizeof word / sizeof(T) <= n; i += sizeof word / sizeof(T)) std::memcpy(p + i, &word, sizeof word);
    for (; i < n; ++i) p[i] = value;
}

} // namespace

Device::Command& Device::NextCommand()
{
    // The controls are read on every command, so a test can change the thread count between
    // commands.
    const int wanted = RasterThreadCount();
    // With one thread, every command uses slot 0 and runs inline. Finishing first keeps earlier
    // shared work from overlapping it.
    if (wanted == 1) {
        // Drawing here alone, once the threads are done (they stay for when more are wanted again).
        FinishDrawing();
        sharing_ = false;
        return commands_[0];
    }
    if (!threads_ || threads_->Count() != wanted) {
        threads_.reset(); // its workers finish and end first
        threads_ = std::make_unique<RasterThreads>(wanted);
        // A new pool gets the current strip count, as Reset does for an existing pool.
        threads_->SetStrips(StripCount());
    }
    sharing_ = true;
    // The chosen slot's previous contents are overwritten by the caller.
    return commands_[static_cast<size_t>(threads_->NextSlot())];
}

int Device::Submit(Command& command)
{
    // Returns how many bands share the command: 1 when it runs inline with a default Band,
    // otherwise the pool's thread count. Draw keeps this number to know whether its counters mean
    // anything.
    if (!sharing_) {
        command(Band{});
        return 1;
    }
    threads_->Post(command);
    return threads_->Count();
}

int Device::StripCount() const
{
    // Rounds up, so a height one row past a multiple of kStripRows gets an extra strip of a single
    // row.
    return static_cast<int>((parameters_.BackBufferHeight + kStripRows - 1) / kStripRows);
}

void Device::FinishDrawing()
{
    if (threads_) threads_->Finish();
}

void Device::Command::operator()(Band band)
{
    switch (kind) {
    case Kind::Draw: {
        // Picks the rasterizer for this band's index, so each band draws with its own.
        Rasterizer& rasterizer = device->rasterizers_[static_cast<size_t>(band.index)];
        rasterizer.Begin(plan, band);
        // Primitives are assembled only when the band owns some row between their top and bottom
        // reach, which skips bands the draw cannot touch.
        if (band.OwnsAnyOf(pipeline.ReachTop(), pipeline.ReachBottom())) pipeline.Assemble(rasterizer);
        // (Its share may come in several parts: the strips of the helper band, one by one.)
        if (rasterizer.PixelsVisited() != 0) pixels.fetch_add(rasterizer.PixelsVisited(), std::memory_order_relaxed);
        if (rasterizer.QuadsFilled() != 0) quads.fetch_add(rasterizer.QuadsFilled(), std::memory_order_relaxed);
        break;
    }
    case Kind::Clear:
        for (const D3DRECT& r : rects) {
            // Each rectangle is clipped to the viewport. A zero or negative width skips it, and a
            // zero or negative height leaves the row loop empty.
            const int left = std::max<LONG>(r.x1, target.clipLeft), top = std::max<LONG>(r.y1, target.clipTop);
            const int right = std::min<LONG>(r.x2, target.clipRight);
            const int bottom = std::min<LONG>(r.y2, target.clipBottom);
            if (left >= right) continue;
            const size_t count = static_cast<size_t>(right - left);
            for (int y = band.FirstFrom(std::max(top, 0)); y < bottom; ++y) {
                // Rows the band does not own are skipped, so a band writes only its own rows.
                if (!band.Owns(y)) continue;
                const size_t at = static_cast<size_t>(y) * target.width + static_cast<size_t>(left);
                if (flags & D3DCLEAR_TARGET) FillValues(target.colour + at, count, colour);
                // Depth is filled only when asked. Clear rejects ZBUFFER without a depth buffer,
                // so target.depth is not null here.
                if (flags & D3DCLEAR_ZBUFFER) FillValues(target.depth + at, count, depth);
            }
        }
        break;
    case Kind::Copy: {
        const int width = static_cast<int>(device->parameters_.BackBufferWidth);
        const int height = static_cast<int>(device->parameters_.BackBufferHeight);
        // Copies back to front in whole strips, each band taking the strips whose first row it
        // owns. The last strip may be short: with height - row below kStripRows, only those rows
        // are copied.
        for (int row = 0; row < height; row += kStripRows) {
            if (!band.Owns(row)) continue;
            const size_t at = size_t(row) * size_t(width), rows = size_t(std::min(kStripRows, height - row));
            // Both buffers have the same size because CreateBuffers sizes them together.
            std::memcpy(device->front_.data() + at, device->back_.data() + at, rows * width * sizeof(uint32_t));
        }
        break;
    }
    }
}


HRESULT WINAPI Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                             DWORD /*Stencil*/)
{
    // A nonzero Count needs rectangles. Stencil is never supported, and clearing depth needs a
    // depth buffer.
    if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) || ((Flags & D3DCLEAR_ZBUFFER) && depth_.empty())) return D3DERR_INVALIDCALL;
    // At least one of TARGET and ZBUFFER must be set.
    if (!(Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER))) return D3DERR_INVALIDCALL;
    // A lost device checks the arguments, then accepts the clear and ignores it.
    if (lost_) return D3D_OK;
    Command& clear = NextCommand();
    clear.kind = Command::Kind::Clear;
    clear.target = MakeTarget();
    clear.colour = QuantizeForTarget(clear.target.format, Color);
    // Z is clamped, then rounded to 16 bits: 0.5 gives 0.5 * 65535 + 0.5 = 32768.0, so 32768; 1.0
    // gives 65535.
    clear.depth = static_cast<uint16_t>(std::floor(std::clamp(Z, 0.0f, 1.0f) * 65535.0f + 0.5f));
    clear.flags = Flags;
    // The rectangles inside the viewport, filled in their order by each band in its rows.
    const RenderTarget& t = clear.target;
    // With no rectangles the whole viewport is cleared. Given rectangles are clipped to the
    // viewport when the command runs.
    if (Count == 0)
        clear.rects.assign(1, D3DRECT{t.clipLeft, t.clipTop, t.clipRight, t.clipBottom});
    else
        clear.rects.assign(pRects, pRects + Count);
    Submit(clear);
    return D3D_OK;
}

HRESULT WINAPI Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix)
{
    if (!pMatrix) return D3DERR_INVALIDCALL;
    // Only view, projection and world matrices are kept; every other transform fails.
    switch (static_cast<DWORD>(State)) {
    case D3DTS_VIEW:
        state_.view = *pMatrix;
        return D3D_OK;
    case D3DTS_PROJECTION:
        state_.projection = *pMatrix;
        return D3D_OK;
    case D3DTS_WORLD:
        state_.world = *pMatrix;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT WINAPI Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix)
{
    if (!pMatrix) return D3DERR_INVALIDCALL;
    switch (static_cast<DWORD>(State)) {
    case D3DTS_VIEW:
        *pMatrix = state_.view;
        return D3D_OK;
    case D3DTS_PROJECTION:
        *pMatrix = state_.projection;
        return D3D_OK;
    case D3DTS_WORLD:
        *pMatrix = state_.world;
        return D3D_OK;
    default:
        return D3DERR_INVALIDCALL;
    }
}

HRESULT WINAPI Device::SetViewport(const D3DVIEWPORT8* pViewport)
{
    if (!pViewport) return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& v = *pViewport;
    // The sums are taken in 64 bits so that X + Width cannot wrap. For example, X = 4294967295
    // with Width 2 would wrap to 1 in 32 bits.
    if (v.Width == 0 || v.Height == 0 || uint64_t{v.X} + v.Width > parameters_.BackBufferWidth ||
        uint64_t{v.Y} + v.Height > parameters_.BackBufferHeight)
        return D3DERR_INVALIDCALL;
    // Written so that NaN depths fail, because every comparison with NaN is false.
    if (!(v.MinZ >= 0.0f && v.MaxZ <= 1.0f && v.MinZ <= v.MaxZ)) return D3DERR_INVALIDCALL;
    state_.viewport = v;
    return D3D_OK;
}

HRESULT WINAPI Device::GetViewport(D3DVIEWPORT8* pViewport)
{
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = state_.viewport;
    return D3D_OK;
}

HRESULT WINAPI Device::SetMaterial(const D3DMATERIAL8* pMaterial)
{
    if (!pMaterial) return D3DERR_INVALIDCALL;
    state_.material = *pMaterial;
    return D3D_OK;
}

HRESULT WINAPI Device::GetMaterial(D3DMATERIAL8* pMaterial)
{
    if (!pMaterial) return D3DERR_INVALIDCALL;
    *pMaterial = state_.material;
    return D3D_OK;
}

HRESULT WINAPI Device::SetLight(DWORD Index, const D3DLIGHT8* pLight)
{
    // Only point, spot and directional lights are accepted. Indices of 4096 and above fail, which
    // bounds how far the light vector can grow.
    if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
    if (Index >= 4096) return D3DERR_INVALIDCALL;
    if (state_.lights.size() <= Index) state_.lights.resize(size_t{Index} + 1);
    state_.lights[Index].light = *pLight;
    return D3D_OK;
}

HRESULT WINAPI Device::GetLight(DWORD Index, D3DLIGHT8* pLight)
{
    // A slot whose light type is 0 counts as unset here and in GetLightEnable.
    if (!pLight || Index >= state_.lights.size() || state_.lights[Index].light.Type == 0) return D3DERR_INVALIDCALL;
    *pLight = state_.lights[Index].light;
    return D3D_OK;
}

HRESULT WINAPI Device::LightEnable(DWORD Index, BOOL Enable)
{
    if (Index >= 4096) return D3DERR_INVALIDCALL;
    if (state_.lights.size() <= Index) state_.lights.resize(size_t{Index} + 1);
    LightSlot& slot = state_.lights[Index];
    // Enabling an unset slot first gives it the default light, so the slot then reads as set.
    if (slot.light.Type == 0) slot.light = DefaultLight();
    slot.enabled = Enable != FALSE;
    return D3D_OK;
}

HRESULT WINAPI Device::GetLightEnable(DWORD Index, BOOL* pEnable)
{
    if (!pEnable || Index >= state_.lights.size() || state_.lights[Index].light.Type == 0) return D3DERR_INVALIDCALL;
    *pEnable = state_.lights[Index].enabled ? TRUE : FALSE;
    return D3D_OK;
}

HRESULT WINAPI Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value)
{
    // Any state below kRenderStateCount is stored without checking its value; values are
    // interpreted when drawing.
    if (static_cast<DWORD>(State) >= kRenderStateCount) return D3DERR_INVALIDCALL;
    state_.renderStates[State] = Value;
    return D3D_OK;
}

HRESULT WINAPI Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue)
{
    if (!pValue || static_cast<DWORD>(State) >= kRenderStateCount) return D3DERR_INVALIDCALL;
    *pValue = state_.renderStates[State];
    return D3D_OK;
}

HRESULT WINAPI Device::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture)
{
    if (!ppTexture || Stage >= kMaxStages) return D3DERR_INVALIDCALL;
    Texture* t = state_.textures[Stage];
    // The caller gets its own reference. An empty stage gives null with success.
    if (t) t->AddRef();
    *ppTexture = t;
    return D3D_OK;
}

HRESULT WINAPI Device::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture)
{
    if (Stage >= kMaxStages) return D3DERR_INVALIDCALL;
    Texture* texture = nullptr;
    if (pTexture) {
        texture = AsTexture(pTexture);
        // Scratch textures never reach the device; palettized ones are not sampled.
        if (!texture || texture->OwnerDevice() != this || texture->Pool() == D3DPOOL_SCRATCH ||
            texture->Format() == D3DFMT_P8)
            return D3DERR_INVALIDCALL;
        // The new texture gains its reference before the old one is released, so setting the same
        // texture again does not drop its count to zero.
        texture->AddRef();
    }
    if (state_.textures[Stage]) state_.textures[Stage]->Release();
    state_.textures[Stage] = texture;
    return D3D_OK;
}

HRESULT WINAPI Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue)
{
    if (!pValue || Stage >= kMaxStages || static_cast<DWORD>(Type) >= kStageStateCount) return D3DERR_INVALIDCALL;
    *pValue = state_.stageStates[Stage][Type];
    return D3D_OK;
}

HRESULT WINAPI Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value)
{
    if (Stage >= kMaxStages || static_cast<DWORD>(Type) >= kStageStateCount) return D3DERR_INVALIDCALL;
    state_.stageStates[Stage][Type] = Value;
    return D3D_OK;
}

HRESULT WINAPI Device::SetVertexShader(DWORD Handle)
{
    // Only FVF codes are accepted as the vertex shader.
    if (!DescribeFvf(Handle).valid) return D3DERR_INVALIDCALL;
    state_.vertexShader = Handle;
    return D3D_OK;
}

HRESULT WINAPI Device::GetVertexShader(DWORD* pHandle)
{
    if (!pHandle) return D3DERR_INVALIDCALL;
    *pHandle = state_.vertexShader;
    return D3D_OK;
}

HRESULT WINAPI Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride)
{
    // Only stream 0 exists.
    if (StreamNumber != 0) return D3DERR_INVALIDCALL;
    auto* buffer = dynamic_cast<VertexBuffer*>(pStreamData);
    // Null unbinds the stream; a non-null buffer of another kind fails. The new buffer gains its
    // reference before the old one is released, for the same reason as in SetTexture.
    if (pStreamData && !buffer) return D3DERR_INVALIDCALL;
    if (buffer) buffer->AddRef();
    if (state_.stream) state_.stream->Release();
    state_.stream = buffer;
    state_.streamStride = Stride;
    return D3D_OK;
}

// ---- drawing

void Device::BuildPixelSetup(const FvfLayout& /*layout*/, PixelSetup& setup) const
{
    const DWORD* rs = state_.renderStates;
    setup.alphaTest = rs[D3DRS_ALPHATESTENABLE] != 0;
    setup.blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    setup.srcBlend = rs[D3DRS_SRCBLEND];
    setup.destBlend = rs[D3DRS_DESTBLEND];
    setup.blendOp = rs[D3DRS_BLENDOP];
    // Alpha testing that leaves colour alone makes a depth-only pass, and such a pass also hands
    // the sampler each level's alpha plane.
    const bool depthOnlyAlphaTest = setup.alphaTest && LeavesColour(setup);
    setup.stageCount = 0;
    for (int s = 0; s < kMaxStages; ++s) {
        const DWORD* ts = state_.stageStates[s];
        // Stages are used up to the first with DISABLE or an unknown colour op; later stages are
        // ignored even if set.
        if (!IsKnownStageOp(ts[D3DTSS_COLOROP])) break;
        StageSetup& st = setup.stages[s];
        st.colorOp = ts[D3DTSS_COLOROP];
        st.colorArg1 = ts[D3DTSS_COLORARG1];
        st.colorArg2 = ts[D3DTSS_COLORARG2];
        // An unknown alpha op becomes DISABLE instead of ending the chain.
        st.alphaOp = IsKnownStageOp(ts[D3DTSS_ALPHAOP]) ? ts[D3DTSS_ALPHAOP] : DWORD{D3DTOP_DISABLE};
        st.alphaArg1 = ts[D3DTSS_ALPHAARG1];
        st.alphaArg2 = ts[D3DTSS_ALPHAARG2];
        st.addressU = ts[D3DTSS_ADDRESSU];
        st.addressV = ts[D3DTSS_ADDRESSV];
        st.border = ts[D3DTSS_BORDERCOLOR];
        st.magFilter = ts[D3DTSS_MAGFILTER];
        st.minFilter = ts[D3DTSS_MINFILTER];
        st.mipFilter = ts[D3DTSS_MIPFILTER];
        st.lodBias = StateFloat(ts[D3DTSS_MIPMAPLODBIAS]);
        // Clamped so the level index stays inside the view's arrays.
        st.maxMipLevel = static_cast<int>(std::min<DWORD>(ts[D3DTSS_MAXMIPLEVEL], kMaxLevels - 1));
        Texture* texture = state_.textures[s];
        st.textured = texture != nullptr;
        st.texture = TextureView{};
        if (texture) {
            // Levels beyond kMaxLevels are never seen by the sampler.
            const int levels = static_cast<int>(std::min<uint32_t>(texture->LevelCount(), kMaxLevels));
            for (int i = 0; i < levels; ++i) {
                PixelLevel& level = texture->Level(static_cast<uint32_t>(i));
                st.texture.level[i] = level.Argb();
                // Depth-only passes that test alpha read a quarter of the bytes.
                if (depthOnlyAlphaTest) st.texture.alpha[i] = level.Alpha();
                st.texture.width[i] = static_cast<int>(level.Width());
                st.texture.height[i] = static_cast<int>(level.Height());
            }
            st.texture.levels = levels;
        }
        setup.stageCount = s + 1;
    }
    setup.textureFactor = rs[D3DRS_TEXTUREFACTOR];
    setup.addSpecular = rs[D3DRS_SPECULARENABLE] != 0;
    setup.flatShading = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    setup.alphaFunc = rs[D3DRS_ALPHAFUNC];
    setup.alphaRef = rs[D3DRS_ALPHAREF] & 0xFF;
    setup.alphaMask = CompareMask(setup.alphaFunc);
    // The table changes only with the comparison or the reference.
    const uint32_t alphaKey = setup.alphaMask << 8 | setup.alphaRef;
    // The 256-entry table lives in the command slot's setup and survives between draws that reuse
    // the slot. The key packs the mask above the 8-bit reference, so changing either one rebuilds
    // the table.
    if (setup.alphaPassesKey != alphaKey) {
        for (uint32_t a = 0; a < 256; ++a)
            setup.alphaPasses[a] = CompareByMask(setup.alphaMask, a, setup.alphaRef);
        setup.alphaPassesKey = alphaKey;
    }
    // The depth test needs both a depth buffer and ZENABLE, and depth writes also need
    // ZWRITEENABLE, so without a buffer nothing touches depth.
    const bool depth = !depth_.empty() && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    setup.depthTest = depth;
    setup.depthFunc = rs[D3DRS_ZFUNC];
    setup.depthMask = CompareMask(setup.depthFunc);
    setup.depthWrite = depth && rs[D3DRS_ZWRITEENABLE] != 0;
    setup.cullMode = rs[D3DRS_CULLMODE];
}

HRESULT Device::Draw(const DrawCall& call)
{
    // Drawing outside BeginScene and EndScene fails.
    if (!inScene_) return D3DERR_INVALIDCALL;
    const FvfLayout layout = DescribeFvf(call.fvf);
    if (!layout.valid) return D3DERR_INVALIDCALL;
    // A lost device accepts drawing and does nothing with it.
    if (lost_) return D3D_OK;
    // Stays zero until Submit returns, so a failed Prepare leaves LastDrawPixels and LastDrawQuads
    // reading 0.
    lastDrawBands_ = 0;
    Command& draw = NextCommand();
    draw.kind = Command::Kind::Draw;
    const HRESULT hr = draw.pipeline.Prepare(call, state_);
    // On failure, nothing is submitted.
    if (FAILED(hr)) return hr;
    BuildPixelSetup(layout, draw.setup);
    const Controls& controls = CurrentControls();
    // The controls are read on every draw, so tests can switch span kinds between draws.
    const RasterOptions options{controls.specialisedSpans, controls.quads, controls.narrowWalks};
    PlanRaster(draw.setup, MakeTarget(), options, draw.plan);
    // Zeroed before submitting, because the slot may still hold an earlier draw's totals.
    draw.pixels.store(0, std::memory_order_relaxed);
    draw.quads.store(0, std::memory_order_relaxed);
    lastDraw_ = &draw;
    lastDrawBands_ = Submit(draw);
    return D3D_OK;
}

uint64_t Device::LastDrawPixels()
{
    // Waits for every band, so all of their counts are included.
    FinishDrawing();
    return lastDrawBands_ > 0 ? lastDraw_->pixels.load(std::memory_order_relaxed) : 0;
}

uint64_t Device::LastDrawQuads()
{
    FinishDrawing();
    return lastDrawBands_ > 0 ? lastDraw_->quads.load(std::memory_order_relaxed) : 0;
}

HRESULT WINAPI Device::DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount)
{
    VertexBuffer* stream = state_.stream;
    // Needs a bound stream with a nonzero stride, and the start vertex must begin inside the
    // buffer.
    if (!stream || state_.streamStride == 0) return D3DERR_INVALIDCALL;
    const size_t offset = size_t{StartVertex} * state_.streamStride;
    if (offset >= stream->Size()) return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.vertices = stream->Data() + offset;
    // Passes the rest of the buffer from the start vertex. For example, a 1000-byte buffer with
    // stride 32 and start 10 gives offset 320 and 680 bytes.
    call.vertexBytes = stream->Size() - offset;
    call.stride = state_.streamStride;
    call.fvf = state_.vertexShader;
    return Draw(call);
}

HRESULT WINAPI Device::DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                       const void* pVertexStreamZeroData, UINT VertexStreamZeroStride)
{
    if (!pVertexStreamZeroData || VertexStreamZeroStride == 0) return D3DERR_INVALIDCALL;
    DrawCall call;
    call.type = PrimitiveType;
    call.primitiveCount = PrimitiveCount;
    call.vertices = static_cast<const uint8_t*>(pVertexStreamZeroData);
    // The caller vouches for the data of the vertices the primitives need.
    call.vertexBytes = size_t{VerticesFor(PrimitiveType, PrimitiveCount)} * VertexStreamZeroStride;
    call.stride = VertexStreamZeroStride;
    call.fvf = state_.vertexShader;
    // The stream is unbound whether or not the draw succeeded.
    const HRESULT hr = Draw(call);
    // Drawing from memory leaves stream 0 unset, as Direct3D 8 does.
    if (state_.stream) state_.stream->Release();
    state_.stream = nullptr;
    state_.streamStride = 0;
    return hr;
}

void Device::BlendCoverage(int x, int y, int width, int height, const uint8_t* coverage, D3DCOLOR colour,
                           const RECT& clip)
{
    // Writes back_ directly, so queued drawing must finish first. Outside a scene, or while lost,
    // it does nothing.
    if (!inScene_ || lost_) return;
    FinishDrawing();
    const RenderTarget t = MakeTarget();
    // The box is clipped to the coverage area, the caller's clip and the viewport; an empty result
    // leaves both loops empty.
    const int left = std::max({x, static_cast<int>(clip.left), t.clipLeft});
    const int top = std::max({y, static_cast<int>(clip.top), t.clipTop});
    const int right = std::min({x + width, static_cast<int>(clip.right), t.clipRight});
    const int bottom = std::min({y + height, static_cast<int>(clip.bottom), t.clipBottom});
    const uint32_t opaque = colour | kAlphaMask;
    for (int py = top; py < bottom; ++py) {
        uint32_t* row = back_.data() + static_cast<size_t>(py) * t.width;
        // Coverage rows are width bytes apart starting at (x, y), so clipped pixels index it with
        // px - x and py - y.
        const uint8_t* cover = coverage + static_cast<size_t>(py - y) * width;
        for (int px = left; px < right; ++px) {
            // Each pixel's alpha is its coverage scaled by the colour's alpha; pixels whose alpha
            // comes out as zero are left untouched.
            const uint32_t alpha = Mul8(cover[px - x], colour >> 24);
            if (alpha == 0) continue;
            const uint32_t source = (opaque & 0x00FFFFFFu) | (alpha << 24);
            // Blended by source alpha, then quantized back to the target's format.
            row[px] = QuantizeForTarget(t.format, BlendSourceAlpha(source, row[px]));
        }
    }
}

// Builds a DrawCall from caller memory with 16- or 32-bit indices. It uses the given FVF instead
// of the device's vertex shader and leaves stream 0 as it is.
HRESULT Device::DrawIndexedFromMemory(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                      size_t vertexBytes, UINT stride, DWORD fvf, const uint16_t* indices16,
                                      const uint32_t* indices32)
{
    DrawCall call;
    call.type = type;
    call.primitiveCount = primitiveCount;
    call.vertices = static_cast<const uint8_t*>(vertices);
    call.vertexBytes = vertexBytes;
    call.stride = stride;
    call.fvf = fvf;
    call.indices16 = indices16;
    call.indices32 = indices32;
    return Draw(call);
}

} // namespace platform::d3d
