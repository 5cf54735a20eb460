#pragma once
// What a span loop needs to know about the triangle (or point) being filled: its attribute planes in screen space
// and the per-draw plan of the texture stages. Private to the rasterizer.
#include <cstdint>

#include "d3d8types.h"

#include "d3d8/Raster.h"

namespace platform::d3d {

// Attribute slots: diffuse red, green, blue, alpha; specular red, green, blue; then u, v per stage.
enum : int {
    kAttrDiffuse = 0,
    kAttrSpecular = 4,
    kAttrTex = 7,
    kAttrCount = kAttrTex + 2 * kMaxStages,
};

// The covered pixels x0 to x1 of row y.
struct RowSpan {
    int y, x0, x1;
};

// value(x, y) = c + dx * x + dy * y, in pixel coordinates.
// Left uninitialised on purpose: a triangle's setup fills every plane it uses, and zeroing them all would cost
// more than some small triangles take to fill.
struct Plane {
    double c, dx, dy;
    double At(double x, double y) const { return c + dx * x + dy * y; }
};

// A texture stage's sampling state for one run of pixels.
// Filled by ChooseLevel, FindInside and the run's coordinates before use (uninitialised for the same reason as
// Plane).
struct Sampler {
    const uint32_t* texels;
    const uint8_t* alpha; // the texels' alpha alone, or null
    int width, height;
    bool linear;
    // Every texel the run reads lies inside the texture, so no address mode needs applying.
    bool inside;
    DWORD addressU, addressV;
    uint32_t border;
    int64_t u, v, du, dv;
    int64_t uEnd, vEnd; // perspective runs: the coordinates at the run's end point
};

// An affine triangle samples each stage at one level of detail: its texture level and texel coordinate planes
// are set up once per triangle.
struct AffineStage {
    Sampler sampler;
    Plane u, v;     // texel coordinates of the chosen level
    int64_t du, dv; // their steps per pixel in 32.32 fixed point, rounded up
};

struct SpanContext {
    const PixelSetup* setup = nullptr;
    const RenderTarget* target = nullptr;
    const StagePlan* plans = nullptr;
    bool perspective = false;
    Plane q; // rhw; constant 1 for affine triangles
    Plane z; // depth from 0 to 1
    int64_t zStep = 0; // DepthStep(z)
    // With perspective these are attribute x rhw, otherwise the attribute itself.
    Plane attr[kAttrCount];
    bool diffuseVarying = false;
    bool specularVarying = false;
    uint32_t diffuse = 0;  // packed 0xAARRGGBB when not varying
    uint32_t specular = 0; // packed when not varying
    // Untextured triangles of one colour: the stage cascade's result, worked out by the first span that needs it
    // (it is the same for every pixel of the triangle).
    mutable bool flatColourReady = false;
    mutable uint32_t flatColour = 0;
    uint64_t* pixelCounter = nullptr;
    bool wide = false; // the wide runs may fill whole groups of eight pixels
    PolygonFill polygonFill = nullptr; // the wide kernel's fill of small polygons, with RasterPlan::polygon
    AffineStage affine[kMaxStages];
    // Affine triangles: the colours' steps per pixel (32.32, rounded up).
    int64_t diffuseStep[4];
    int64_t specularStep[3];
};

} // namespace platform::d3d
