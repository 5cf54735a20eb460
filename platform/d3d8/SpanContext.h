#pragma once
// What a span loop needs to know about the triangle (or point) being filled: its attribute planes in screen space
// and the per-draw plan of the texture stages. Private to the rasterizer.
#include <cstdint>

#include "d3d8/Raster.h"

namespace platform::d3d {

// Attribute slots: diffuse red, green, blue, alpha; specular red, green, blue; then u, v per stage.
enum : int {
    kAttrDiffuse = 0,
    kAttrSpecular = 4,
    kAttrTex = 7,
    kAttrCount = kAttrTex + 2 * kMaxStages,
};

// value(x, y) = c + dx * x + dy * y, in pixel coordinates.
struct Plane {
    double c = 0, dx = 0, dy = 0;
    double At(double x, double y) const { return c + dx * x + dy * y; }
};

struct SpanContext {
    const PixelSetup* setup = nullptr;
    const RenderTarget* target = nullptr;
    const StagePlan* plans = nullptr;
    bool perspective = false;
    Plane q; // rhw; constant 1 for affine triangles
    Plane z; // depth from 0 to 1
    // With perspective these are attribute x rhw, otherwise the attribute itself.
    Plane attr[kAttrCount];
    bool diffuseVarying = false;
    bool specularVarying = false;
    uint32_t diffuse = 0;  // packed 0xAARRGGBB when not varying
    uint32_t specular = 0; // packed when not varying
    uint64_t* pixelCounter = nullptr;
};

} // namespace platform::d3d
