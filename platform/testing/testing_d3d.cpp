/*
 * Test controls for the Direct3D layer work in two ways. Setters write fields of the control block
 * returned by CurrentControls, which the device code reads. Readers downcast the interface to the
 * layer's Device and return false or 0 for any other object. Buffer reads call FinishDrawing on
 * the device before copying. WideSpansPresent briefly switches the wideSpans control on to ask
 * about the processor alone, then puts the test's setting back.
 */
#include "testing_d3d.h"

#include "d3d8/Controls.h"
#include "d3d8/Device.h"
#include "d3d8/SpanWide.h"

namespace platform::testing {
namespace {

// dynamic_cast gives null for an interface that is not a d3d::Device, and every caller checks for
// that.
d3d::Device* AsDevice(IDirect3DDevice8* device) { return dynamic_cast<d3d::Device*>(device); }

} // namespace

void ResetD3D() { d3d::ResetControls(); }
void SetMaxTextureSize(DWORD size) { d3d::CurrentControls().maxTextureSize = size; }
void SetPresentationIntervals(DWORD intervals) { d3d::CurrentControls().presentationIntervals = intervals; }
void FailDirect3DCreate(bool fail) { d3d::CurrentControls().failDirect3DCreate = fail; }
void FailCreateDevice(bool fail) { d3d::CurrentControls().failCreateDevice = fail; }
void SetDisplayRefreshRate(UINT hz) { d3d::CurrentControls().refreshRate = hz; }
void ReportUnknownRefreshRate(bool unknown) { d3d::CurrentControls().rateUnknown = unknown; }
void UseSpecialisedSpans(bool use) { d3d::CurrentControls().specialisedSpans = use; }
void UseWideSpans(bool use) { d3d::CurrentControls().wideSpans = use; }
void UseWideAvx512(bool use) { d3d::CurrentControls().wideAvx512 = use; }
bool WideAvx512Present() { return d3d::WideAvx512Present(); }
void UseQuads(bool use) { d3d::CurrentControls().quads = use; }
void UseNarrowWalks(bool use)
{
    d3d::CurrentControls().narrowWalks = use;
}
void SetRasterThreads(int count) { d3d::CurrentControls().rasterThreads = count; }
int RasterThreads() { return d3d::RasterThreadCount(); }
bool WideSpansPresent()
{
    // WideSpansAvailable is asked with the control forced on, so the answer depends only on the
    // processor. The saved value is put back, so the test's own choice from UseWideSpans stands.
    const bool saved = d3d::CurrentControls().wideSpans;
    d3d::CurrentControls().wideSpans = true;
    const bool present = d3d::WideSpansAvailable();
    d3d::CurrentControls().wideSpans = saved;
    return present;
}

void LoseDevice(IDirect3DDevice8* device)
{
    if (d3d::Device* d = AsDevice(device)) d->SetLost(true);
}
void RestoreDevice(IDirect3DDevice8* device)
{
    if (d3d::Device* d = AsDevice(device)) d->SetLost(false);
}
void LoseAllDevices()
{
    // Every device in LiveDevices is marked lost; RestoreAllDevices below undoes this the same
    // way.
    for (d3d::Device* d : d3d::LiveDevices()) d->SetLost(true);
}
void RestoreAllDevices()
{
    for (d3d::Device* d : d3d::LiveDevices()) d->SetLost(false);
}

bool ReadFrontBuffer(IDirect3DDevice8* device, std::vector<uint32_t>& pixels, UINT& width, UINT& height)
{
    d3d::Device* d = AsDevice(device);
    if (!d) return false;
    d->FinishDrawing();
    pixels = d->FrontBuffer();
    // The top byte is forced to 0xFF, so callers always get 0xFFRRGGBB whatever the device stored
    // there. For example, 0x00336699 becomes 0xFF336699.
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    width = d->BackBufferWidth();
    height = d->BackBufferHeight();
    return true;
}

uint64_t PresentCount(IDirect3DDevice8* device)
{
    const d3d::Device* d = AsDevice(device);
    return d ? d->PresentCount() : 0;
}

uint64_t LastDrawPixels(IDirect3DDevice8* device)
{
    d3d::Device* d = AsDevice(device);
    return d ? d->LastDrawPixels() : 0;
}

uint64_t LastDrawQuads(IDirect3DDevice8* device)
{
    d3d::Device* d = AsDevice(device);
    return d ? d->LastDrawQuads() : 0;
}

int LastDrawBands(IDirect3DDevice8* device)
{
    const d3d::Device* d = AsDevice(device);
    return d ? d->LastDrawBands() : 0;
}

bool ReadDepthBuffer(IDirect3DDevice8* device, std::vector<uint16_t>& depth)
{
    d3d::Device* d = AsDevice(device);
    if (!d) return false;
    d->FinishDrawing();
    // With no depth buffer the device holds an empty vector. In that case the caller's vector is
    // left untouched and false is returned.
    if (d->DepthBuffer().empty()) return false;
    depth = d->DepthBuffer();
    return true;
}

bool ReadD3DCursor(IDirect3DDevice8* device, D3DCursor& cursor)
{
    const d3d::Device* d = AsDevice(device);
    if (!d) return false;
    // The cursor is copied field by field into the test type; FinishDrawing is not called here.
    const d3d::CursorImage& c = d->Cursor();
    cursor.pixels = c.pixels;
    cursor.width = c.width;
    cursor.height = c.height;
    cursor.hotX = c.hotX;
    cursor.hotY = c.hotY;
    cursor.x = c.x;
    cursor.y = c.y;
    cursor.visible = c.visible;
    return true;
}

} // namespace platform::testing
