// The Direct3D object and device: creation and its failures, capabilities and modes, resources and their pools,
// locking, device loss and reset, presentation pacing, the front buffer and the cursor.
#include "D3DTestSupport.h"

#include "testing_clock.h"

using namespace d3dtest;

namespace {

// Every device test uses this fixture, which calls ResetD3D before and after each test. Several
// tests below switch on controls such as FailCreateDevice or SetMaxTextureSize and never switch
// them off, so they depend on this.
class D3D : public ::testing::Test {
protected:
    void SetUp() override { platform::testing::ResetD3D(); }
    void TearDown() override { platform::testing::ResetD3D(); }
};

// Both sets ask for 800 x 600, one back buffer and a D16 depth buffer. Windowed uses X8R8G8B8,
// COPY and interval 0. Full screen uses R5G6B5, DISCARD and INTERVAL_ONE. Tests start from the
// full-screen set and change one field to provoke a refusal.
D3DPRESENT_PARAMETERS GameParameters(bool windowed)
{
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = 800;
    pp.BackBufferHeight = 600;
    pp.BackBufferFormat = windowed ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
    pp.BackBufferCount = 1;
    pp.SwapEffect = windowed ? D3DSWAPEFFECT_COPY : D3DSWAPEFFECT_DISCARD;
    pp.Windowed = windowed;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    pp.FullScreen_PresentationInterval = windowed ? 0 : D3DPRESENT_INTERVAL_ONE;
    return pp;
}

} // namespace

TEST_F(D3D, CreationNeedsSdkVersion220AndCanBeMadeToFail)
{
    // Versions below 220 get no object.
    EXPECT_EQ(Direct3DCreate8(219), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    // A new object starts with one reference, so AddRef returns 2 and two Releases bring it to 0.
    EXPECT_EQ(d3d->AddRef(), 2u);
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
    // With this control on, even version 220 yields null; nothing here switches it off before
    // TearDown.
    platform::testing::FailDirect3DCreate(true);
    EXPECT_EQ(Direct3DCreate8(220), nullptr);
}

TEST_F(D3D, AdapterCapsModesAndDisplay)
{
    // The rate is set before the object is created, and every enumerated mode and the current
    // display mode must then report 75.
    platform::testing::SetDisplayRefreshRate(75);
    IDirect3D8* d3d = Direct3DCreate8(220);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->GetAdapterCount(), 1u);
    D3DCAPS8 caps{};
    ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION);
    EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(caps.MaxTextureWidth, 2048u);
    EXPECT_EQ(caps.MaxTextureHeight, 2048u);
    EXPECT_EQ(caps.PresentationIntervals, D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE);
    // Only adapter 0 exists, so asking for adapter 1 is an invalid call.
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);

    // The options page collects the rates of modes 800 wide or 600 high.
    bool found800x600 = false;
    const UINT modes = d3d->GetAdapterModeCount(0);
    ASSERT_GT(modes, 0u);
    // Each mode must carry the configured rate, and at least one must be exactly 800 x 600, the
    // size GameParameters asks for in full screen.
    for (UINT i = 0; i < modes; ++i) {
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
        EXPECT_EQ(mode.RefreshRate, 75u);
        found800x600 = found800x600 || (mode.Width == 800 && mode.Height == 600);
    }
    EXPECT_TRUE(found800x600);
    D3DDISPLAYMODE mode{};
    // modes is one past the last valid index.
    EXPECT_EQ(d3d->EnumAdapterModes(0, modes, &mode), D3DERR_INVALIDCALL);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(mode.RefreshRate, 75u);

    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE), D3D_OK);
    // A display format that differs from the back-buffer format is refused; the two matching pairs
    // pass.
    EXPECT_NE(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    d3d->Release();
}

TEST_F(D3D, TestControlsLowerLimitsAndRemoveIntervals)
{
    // Both limits are set before the object is created. The caps then report 256 and only
    // INTERVAL_ONE.
    platform::testing::SetMaxTextureSize(256);
    platform::testing::SetPresentationIntervals(D3DPRESENT_INTERVAL_ONE);
    IDirect3D8* d3d = Direct3DCreate8(220);
    D3DCAPS8 caps{};
    d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_EQ(caps.MaxTextureWidth, 256u);
    EXPECT_EQ(caps.PresentationIntervals, D3DPRESENT_INTERVAL_ONE);

    // Full screen with an interval the adapter does not offer cannot be created.
    D3DPRESENT_PARAMETERS pp = GameParameters(false);
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(device, nullptr);
    pp = GameParameters(false);
    // Mixed vertex processing is accepted just as software processing is.
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &device), D3D_OK);

    // Textures above the limit fail, except in the scratch pool, which is plain memory.
    IDirect3DTexture8* texture = nullptr;
    // A width of 512 is over the 256 limit and leaves the pointer null; 256 x 256 sits exactly at
    // the limit and succeeds.
    EXPECT_EQ(device->CreateTexture(512, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(device->CreateTexture(256, 256, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    texture->Release();
    // Scratch textures may exceed the limit and still be created, but SetTexture rejects them.
    ASSERT_EQ(device->CreateTexture(512, 64, 1, 0, D3DFMT_A1R5G5B5, D3DPOOL_SCRATCH, &texture), D3D_OK);
    EXPECT_EQ(device->SetTexture(0, texture), D3DERR_INVALIDCALL) << "scratch textures are not drawn";
    texture->Release();
    device->Release();

    // With this control on, CreateDevice fails even with the valid parameters that just worked;
    // only a non-OK result is checked.
    platform::testing::FailCreateDevice(true);
    EXPECT_NE(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device),
              D3D_OK);
    // Reaching 0 here shows that neither the released device nor the failed creation left a
    // reference on the object.
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D, CreateDeviceChecksItsParameters)
{
    IDirect3D8* d3d = Direct3DCreate8(220);
    // Each case starts from the full-screen parameters, applies one change and passes its own
    // flags. It must be refused with the device pointer left null.
    struct Case {
        const char* name;
        void (*change)(D3DPRESENT_PARAMETERS&);
        DWORD flags;
    };
    // Notes on the cases. "No vertex processing flag" keeps valid parameters but passes flags 0.
    // "Full screen size not a mode" works because 801 x 600 matches no enumerated mode. "Windowed
    // with an interval" keeps the INTERVAL_ONE of the full-screen set, which a windowed device
    // refuses.
    const Case cases[] = {
        {"no vertex processing flag", [](D3DPRESENT_PARAMETERS&) {}, 0},
        {"depth format", [](D3DPRESENT_PARAMETERS& p) { p.AutoDepthStencilFormat = D3DFMT_D24S8; },
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {"full screen size not a mode", [](D3DPRESENT_PARAMETERS& p) { p.BackBufferWidth = 801; },
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {"windowed with an interval",
         [](D3DPRESENT_PARAMETERS& p) {
             p.Windowed = TRUE;
             p.SwapEffect = D3DSWAPEFFECT_COPY;
         },
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
        {"copy with two back buffers",
         [](D3DPRESENT_PARAMETERS& p) {
             p.SwapEffect = D3DSWAPEFFECT_COPY;
             p.BackBufferCount = 2;
         },
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases) {
        D3DPRESENT_PARAMETERS pp = GameParameters(false);
        c.change(pp);
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, c.flags, &pp, &device), D3DERR_INVALIDCALL) << c.name;
        EXPECT_EQ(device, nullptr) << c.name;
    }
    d3d->Release();
}

TEST_F(D3D, DeviceStartsWithDirect3DDefaults)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    // Each of these states must read back this value on a fresh device, before any SetRenderState
    // call.
    const Case cases[] = {{D3DRS_ZENABLE, D3DZB_TRUE},       {D3DRS_ZWRITEENABLE, TRUE},
                          {D3DRS_CULLMODE, D3DCULL_CCW},     {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                          {D3DRS_LIGHTING, TRUE},            {D3DRS_SRCBLEND, D3DBLEND_ONE},
                          {D3DRS_DESTBLEND, D3DBLEND_ZERO},  {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
                          {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}, {D3DRS_POINTSIZE, 0x3F800000},
                          {D3DRS_COLORVERTEX, TRUE},         {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1}};
    for (const Case& c : cases) {
        DWORD v = 0;
        EXPECT_EQ(device->GetRenderState(c.state, &v), D3D_OK);
        EXPECT_EQ(v, c.value) << "state " << c.state;
    }
    DWORD v = 0;
    // Stage 0 modulates and stage 1 is disabled. Stage 1 takes coordinate set 1, and addressing
    // wraps.
    device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
    device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_DISABLE));
    device->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 1u);
    device->GetTextureStageState(0, D3DTSS_ADDRESSU, &v);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_WRAP));
}

TEST_F(D3D, TexturesHaveLevelsDescriptionsAndLocks)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    IDirect3DTexture8* texture = nullptr;
    // Asking for 0 levels gives a full chain in which each side halves and stops at 1: 64x16,
    // 32x8, 16x4, 8x2, 4x1, 2x1, 1x1. That is seven levels, so index 7 is past the end.
    ASSERT_EQ(device->CreateTexture(64, 16, 0, 0, D3DFMT_A1R5G5B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 7u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(6, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(desc.Height, 1u);
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 4u);
    EXPECT_EQ(desc.Format, D3DFMT_A1R5G5B5);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(texture->GetLevelDesc(7, &desc), D3DERR_INVALIDCALL);

    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Level 0 has 64 pixels of 2 bytes each, so its pitch is 128 with no padding.
    EXPECT_EQ(locked.Pitch, 128);
    // A level cannot be locked twice, and unlocking a level that is not locked fails.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    // A right edge of 65 exceeds the 64-pixel width.
    RECT outside{60, 0, 65, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);

    // A level surface shares the texture's reference count and knows its device.
    IDirect3DSurface8* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(1, &surface), D3D_OK);
    // The texture holds 1 and the surface adds 1 to the same count, so AddRef gives 3. After the
    // Release below and the surface's Release, the final Release reaches 0.
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    IDirect3DDevice8* owner = nullptr;
    // GetDevice adds a reference to the device, which is why owner is released.
    ASSERT_EQ(surface->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, device.get());
    owner->Release();
    surface->Release();
    // SetPriority returns the previous priority, which is 0 for a new texture.
    EXPECT_EQ(texture->SetPriority(5), 0u);
    EXPECT_EQ(texture->GetPriority(), 5u);
    texture->PreLoad();
    EXPECT_EQ(texture->Release(), 0u);

    // Default-pool textures cannot be locked unless dynamic.
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
    ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture), D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    texture->UnlockRect(0);
    texture->Release();
}

TEST_F(D3D, VertexBuffersLockInsideTheirLength)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    IDirect3DVertexBuffer8* vb = nullptr;
    // Ten vertices of the mesh format, each eight floats or 32 bytes, give 320 bytes.
    ASSERT_EQ(device->CreateVertexBuffer(10 * 32, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x112, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    D3DVERTEXBUFFER_DESC desc{};
    vb->GetDesc(&desc);
    EXPECT_EQ(desc.Size, 320u);
    EXPECT_EQ(desc.FVF, 0x112u);
    BYTE* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer.
    EXPECT_EQ(vb->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(vb->Unlock(), D3D_OK);
    // 300 + 32 = 332 runs past 320, so the lock fails and leaves nothing to unlock.
    EXPECT_EQ(vb->Lock(300, 32, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(vb->Unlock(), D3DERR_INVALIDCALL);
    vb->Release();
    // 16 bytes cannot hold even one 32-byte vertex of this format.
    EXPECT_EQ(device->CreateVertexBuffer(16, 0, 0x112, D3DPOOL_MANAGED, &vb), D3DERR_INVALIDCALL)
        << "shorter than one vertex";
}

TEST_F(D3D, DrawingFromAVertexBufferStaysInsideIt)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    device.FlatStates();
    IDirect3DVertexBuffer8* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(6 * sizeof(TLVertex), 0, kFvfTL, D3DPOOL_MANAGED, &vb), D3D_OK);
    BYTE* data = nullptr;
    vb->Lock(0, 0, &data, 0);
    // The six vertices of Quad cover the whole 16 x 16 target in green.
    const auto quad = Quad(0, 0, 16, 16, 0xFF00FF00);
    std::memcpy(data, quad.data(), 6 * sizeof(TLVertex));
    vb->Unlock();
    device->SetStreamSource(0, vb, sizeof(TLVertex));
    device->SetVertexShader(kFvfTL);
    device->BeginScene();
    // Starting at vertex 0, two triangles read vertices 0 to 5, all in the buffer. Starting at 3
    // would read 3 to 8, past the six stored.
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 2), D3DERR_INVALIDCALL);
    device->EndScene();
    // Frame presents first, so pixel 0 shows the green from the draw that was accepted.
    EXPECT_EQ(device.Frame()[0], 0xFF00FF00u);
    vb->Release();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL) << "outside a scene";
}

TEST_F(D3D, LossAndResetFollowTheCooperativeLevel)
{
    IDirect3D8* d3d = Direct3DCreate8(220);
    D3DPRESENT_PARAMETERS pp = GameParameters(true);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    IDirect3DVertexBuffer8* vb = nullptr;
    device->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &vb);
    // Lighting is turned off before the loss so that the read after Reset shows the default
    // restored.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);

    // While the device is lost, Present and Reset both report DEVICELOST, but a scene can still
    // begin.
    platform::testing::LoseAllDevices();
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&pp), D3DERR_DEVICELOST);
    EXPECT_EQ(device->BeginScene(), D3D_OK) << "drawing is accepted and dropped";
    device->EndScene();

    platform::testing::RestoreAllDevices();
    // Once restored, the device reports DEVICENOTRESET and Present keeps failing until Reset
    // succeeds. After that, TestCooperativeLevel and Present return OK.
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(device->Reset(&pp), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, static_cast<DWORD>(TRUE)) << "a reset restores the default states";
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    vb->Release();
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST_F(D3D, OneRetraceIntervalPacesPresentationToTheDisplay)
{
    platform::testing::UseManualClock(true);
    platform::testing::SetDisplayRefreshRate(50);
    IDirect3D8* d3d = Direct3DCreate8(220);
    D3DPRESENT_PARAMETERS pp = GameParameters(false);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    // At 50 Hz one retrace lasts 20000 microseconds. Five presents with INTERVAL_ONE must take
    // more than four retraces and at most five, since the first may wait less than a full period.
    const uint64_t start = platform::testing::ClockMicroseconds();
    for (int i = 0; i < 5; ++i) device->Present(nullptr, nullptr, nullptr, nullptr);
    const uint64_t elapsed = platform::testing::ClockMicroseconds() - start;
    EXPECT_GT(elapsed, 4u * 20000u);
    EXPECT_LE(elapsed, 5u * 20000u);
    device->Release();

    // With IMMEDIATE the clock must not move at all, yet PresentCount still counts all five
    // presents.
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device), D3D_OK);
    const uint64_t again = platform::testing::ClockMicroseconds();
    for (int i = 0; i < 5; ++i) device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(platform::testing::ClockMicroseconds(), again);
    EXPECT_EQ(platform::testing::PresentCount(device), 5u);
    device->Release();
    d3d->Release();
    platform::testing::UseManualClock(false);
}

TEST_F(D3D, FrontBufferCopiesIntoAnA8R8G8B8Surface)
{
    Device device(16, 8);
    ASSERT_TRUE(device);
    // The 16 x 8 back buffer is cleared and presented so that the front buffer holds the colour.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface8* surface = nullptr;
    // The 20 x 10 destination is larger than the 16 x 8 front buffer; the pixels outside it must
    // come back opaque black.
    ASSERT_EQ(device->CreateImageSurface(20, 10, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    ASSERT_EQ(device->GetFrontBuffer(surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Pitch is in bytes; dividing by 4 gives the row stride in 32-bit pixels.
    auto at = [&](int x, int y) { return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x]; };
    EXPECT_EQ(at(0, 0), 0xFF112233u);
    EXPECT_EQ(at(15, 7), 0xFF112233u);
    EXPECT_EQ(at(16, 0), 0xFF000000u);
    EXPECT_EQ(at(0, 8), 0xFF000000u);
    surface->UnlockRect();
    surface->Release();
    ASSERT_EQ(device->CreateImageSurface(16, 8, D3DFMT_X8R8G8B8, &surface), D3D_OK);
    // An X8R8G8B8 destination is refused even at exactly the buffer's size.
    EXPECT_EQ(device->GetFrontBuffer(surface), D3DERR_INVALIDCALL);
    surface->Release();
}

TEST_F(D3D, CursorTakesItsPictureFromAnA8R8G8B8Surface)
{
    Device device(16, 16);
    ASSERT_TRUE(device);
    // The picture is opaque red where x < 4 and fully transparent elsewhere. It sits in the
    // scratch pool, which cannot be drawn but is still accepted as a cursor picture.
    IDirect3DTexture8* texture =
        MakeTexture(device.get(), 8, 8, D3DFMT_A8R8G8B8, [](UINT, UINT x, UINT) { return x < 4 ? 0xFFFF0000u : 0u; },
                    1, D3DPOOL_SCRATCH);
    IDirect3DSurface8* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    // The hot spot must lie inside the 8 x 8 picture, and x = 8 is one past the last column.
    EXPECT_EQ(device->SetCursorProperties(8, 4, surface), D3DERR_INVALIDCALL) << "hot spot outside";
    ASSERT_EQ(device->SetCursorProperties(4, 4, surface), D3D_OK);
    device->SetCursorPosition(100, 50, D3DCURSOR_IMMEDIATE_UPDATE);
    // ShowCursor returns the previous visibility, which is FALSE on a new device.
    EXPECT_EQ(device->ShowCursor(TRUE), FALSE);
    platform::testing::D3DCursor cursor;
    ASSERT_TRUE(platform::testing::ReadD3DCursor(device.get(), cursor));
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.width, 8u);
    EXPECT_EQ(cursor.hotX, 4u);
    EXPECT_EQ(cursor.x, 100);
    // In the first row, pixel 0 falls in the red half and pixel 7 in the transparent half.
    EXPECT_EQ(cursor.pixels[0], 0xFFFF0000u);
    EXPECT_EQ(cursor.pixels[7], 0u);
    surface->Release();
    texture->Release();
}
