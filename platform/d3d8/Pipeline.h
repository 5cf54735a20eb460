#pragma once
// The vertex side of drawing: reading vertices by their flexible vertex format, transforming them by world, view
// and projection (row vectors), lighting them, clipping, and handing screen-space triangles and points to the
// rasterizer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "d3d8/DeviceState.h"
#include "d3d8/Raster.h"

namespace platform::d3d {

// Where each part of a vertex lies, in bytes from its start; -1 when absent.
struct FvfLayout {
    bool valid = false;
    bool transformed = false; // D3DFVF_XYZRHW
    int normal = -1;
    int pointSize = -1;
    int diffuse = -1;
    int specular = -1;
    int tex = -1;
    int texCount = 0;
    int size = 0; // bytes the format needs per vertex
};

// The formats the layer draws: a position (XYZ or XYZRHW), optional normal (not with XYZRHW), point size,
// diffuse and specular colours and up to eight pairs of texture coordinates.
FvfLayout DescribeFvf(DWORD fvf);

struct DrawCall {
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    UINT primitiveCount = 0;
    const uint8_t* vertices = nullptr; // vertex 0
    size_t vertexBytes = 0;            // bytes readable from `vertices`
    UINT stride = 0;
    DWORD fvf = 0;
    // Optional index list (16- or 32-bit); without one, vertices are taken in order.
    const uint16_t* indices16 = nullptr;
    const uint32_t* indices32 = nullptr;
};

// The number of vertices a primitive type needs for a primitive count; 0 for types not drawn.
UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount);

class VertexPipeline {
public:
  // Checks the call against its vertex data, then transforms, lights and projects each vertex the call uses,
  // once. The call's data must stay as they are until Assemble has drawn it.
  HRESULT Prepare(const DrawCall& call, const DeviceState& state);
  // Draws the prepared call's primitives into the rasterizer, which must have been begun with the pixel setup
  // of the same states, clipping those that need it. It changes nothing here, so several threads may assemble
  // one call at once, each into its own rasterizer.
  void Assemble(Rasterizer& rasterizer) const;
  // How many pixels of the viewport the prepared call may reach at most: the area its vertices span.
  double ReachArea() const { return reachArea_; }

private:
    struct ClipVertex {
        float x, y, z, w;
        ScreenVertex s;
        // The clip planes it lies outside of, one bit each; a vertex inside them all is projected once, when it
        // is processed, and its triangles reach the rasterizer without copies.
        unsigned codes;
    };

    void PrepareStates(const DeviceState& state, const FvfLayout& layout);
    void FindReach();
    void ProcessVertex(const uint8_t* data, const FvfLayout& layout, ClipVertex& out) const;
    void Light(const uint8_t* data, const FvfLayout& layout, const float camera[3], ClipVertex& out) const;
    void Project(ClipVertex& v) const;
    UINT IndexAt(UINT i) const;
    void DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                      Rasterizer& rasterizer) const;
    // Two consecutive triangles of a list that need no clipping go to the rasterizer together, which may fill
    // them as one quadrilateral; false when they need clipping and must be drawn one by one.
    bool DrawTrianglePair(const ClipVertex* const first[3], const ClipVertex* const second[3],
                          Rasterizer& rasterizer) const;
    void DrawScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                            Rasterizer& rasterizer) const;
    void DrawPoint(const ClipVertex& v, float size, Rasterizer& rasterizer) const;

    struct CameraLight {
        float direction[3]; // towards the light, normalised, camera space
        float diffuse[3], specular[3], ambient[3];
    };

    // Per draw.
    bool transformed_ = false;
    bool lighting_ = false;
    float worldViewProj_[4][4] = {};
    float worldView_[4][4] = {};
    float normalMatrix_[3][3] = {};
    std::vector<CameraLight> lights_;
    float ambient_[3] = {};
    bool normalize_ = false;
    bool localViewer_ = true;
    bool specular_ = false;
    DWORD diffuseSource_ = 0, specularSource_ = 0, ambientSource_ = 0, emissiveSource_ = 0;
    D3DMATERIAL8 material_{};
    int texCoordIndex_[kMaxStages] = {};
    D3DVIEWPORT8 viewport_{};
    float pointSize_ = 1.0f;

    // The prepared call.
    DrawCall call_;
    FvfLayout layout_;
    UINT count_ = 0; // vertices its primitives take
    double reachArea_ = 0.0;
    std::vector<ClipVertex> processed_;
    std::vector<uint8_t> used_;
};

} // namespace platform::d3d
