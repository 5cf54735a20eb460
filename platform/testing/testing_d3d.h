#pragma once
// Test control of the Direct3D stand-in: lower the adapter's limits, cause failures and device loss, and read
// what a device presented.
#include <cstdint>
#include <vector>

#include "d3d8.h"

namespace platform::testing {

// Back to the defaults: 2048-pixel textures, both presentation intervals, no failures, the real refresh rate,
// specialised span loops, wide runs where the processor has them, quadrilaterals, edges walked together, and
// the number of drawing threads from the environment.
void ResetD3D();
void SetMaxTextureSize(DWORD size);
// The presentation intervals GetDeviceCaps reports (D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE
// by default).
void SetPresentationIntervals(DWORD intervals);
void FailDirect3DCreate(bool fail);
void FailCreateDevice(bool fail);
// The display's refresh rate as Direct3D reports it and paces to; 0 asks the window system.
void SetDisplayRefreshRate(UINT hz);
// Display modes report a refresh rate of 0 (a display that tells none); presentation still paces to the rate.
void ReportUnknownRefreshRate(bool unknown);
// Draw with the general span loop only (false) or with the specialised ones too (true, the default); both
// must give the same pixels.
void UseSpecialisedSpans(bool use);
// The specialised loops fill whole groups of eight pixels with AVX2 where the processor has it (true, the
// default) or pixel by pixel (false); both must give the same pixels. WideSpansPresent says whether this
// processor has them at all.
void UseWideSpans(bool use);
bool WideSpansPresent();
// Where the processor has AVX-512 (F, VL, BW) as well, the wide runs use it (true, the default) or AVX2 only
// (false); both must give the same pixels. WideAvx512Present says whether this processor has it.
void UseWideAvx512(bool use);
bool WideAvx512Present();
// Two triangles of a list that share an edge, make a convex quadrilateral and lie on one plane in every
// attribute are filled as one polygon (true, the default) or one by one (false). The pixels covered are the
// same, and so are their colours without perspective; with perspective, texels along the ends of the
// perspective runs may differ within the runs' rounding.
void UseQuads(bool use);
// Polygons whose edge walks fit in 31 bits have their edges walked together in 32-bit lanes (true, the
// default) or one by one in 64 bits (false); both must give the same pixels.
void UseNarrowWalks(bool use);
// The number of threads that share the drawing (0, the default: QV_RASTER_THREADS when set, else one per
// processor). Any number gives the same pixels and depth values.
void SetRasterThreads(int count);
// How many threads share the drawing now.
int RasterThreads();

// Device loss: a lost device answers D3DERR_DEVICELOST; once restored it answers D3DERR_DEVICENOTRESET until
// the program resets it.
void LoseDevice(IDirect3DDevice8* device);
void RestoreDevice(IDirect3DDevice8* device);
void LoseAllDevices();
void RestoreAllDevices();

// The last presented frame (0xFFRRGGBB, top row first); false for an object that is not a device of the layer.
bool ReadFrontBuffer(IDirect3DDevice8* device, std::vector<uint32_t>& pixels, UINT& width, UINT& height);
uint64_t PresentCount(IDirect3DDevice8* device);
// Pixels the last draw call's span loops went through (covered pixels, before any test).
uint64_t LastDrawPixels(IDirect3DDevice8* device);
// Triangle pairs the last draw call filled as one quadrilateral (see UseQuads).
uint64_t LastDrawQuads(IDirect3DDevice8* device);
// The bands of rows the last draw call was shared out in: 1 when it was drawn on one thread.
int LastDrawBands(IDirect3DDevice8* device);
// The depth buffer as it is now (rows top first); false without one, or for an object that is not a device of
// the layer.
bool ReadDepthBuffer(IDirect3DDevice8* device, std::vector<uint16_t>& depth);

struct D3DCursor {
    std::vector<uint32_t> pixels; // 0xAARRGGBB
    UINT width = 0, height = 0, hotX = 0, hotY = 0;
    int x = 0, y = 0;
    bool visible = false;
};
bool ReadD3DCursor(IDirect3DDevice8* device, D3DCursor& cursor);

} // namespace platform::testing
