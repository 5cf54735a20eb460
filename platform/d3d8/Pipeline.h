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
  // once. Assemble reads nothing of the call's data: they may change as soon as this returns.
  HRESULT Prepare(const DrawCall& call, const DeviceState& state);
  // Draws the prepared call's primitives into the rasterizer, which must have been begun with the pixel setup
  // of the same states, clipping those that need it. It changes nothing here, so several threads may assemble
  // one call at once, each into its own rasterizer.
  void Assemble(Rasterizer& rasterizer) const;
  // The rows of the target the prepared call may reach, from the first to the last (none when the last comes
  // before the first).
  int ReachTop() const { return reachTop_; }
  int ReachBottom() const { return reachBottom_; }

private:
  struct ClipVertex {
      // The clip planes it lies outside of, one bit each (pre-transformed vertices: 1 outside the screen's
      // guard band); a vertex inside them all is projected once, when it is placed, and its triangles reach
      // the rasterizer without copies.
      unsigned codes;
      ScreenVertex s;
      float x, y, z, w;
  };
    // What becomes of a triangle, decided once per draw.
    enum class Fate : uint8_t {
        Outside, // wholly outside one clip plane
        Clip,    // drawn after clipping
        Dropped, // needs no clipping, and the rasterizer drops it (see Dropped)
        Fill,    // needs no clipping and goes to the rasterizer as it is
    };
    // (The two fates without clipping come last.)
    static bool Unclipped(Fate fate) { return fate >= Fate::Dropped; }
    // How far a vertex is processed: not used, placed (positioned and projected), coloured too.
    enum : uint8_t { kUnused, kPlaced, kColoured };
    // Where a colour of lighting comes from.
    enum : int { kFromMaterial, kFromDiffuse, kFromSpecular };

    void PrepareStates(const DeviceState& state, const FvfLayout& layout);
    // The rows the draw may reach: the whole viewport where `unbounded` (a vertex that is clipped or far out),
    // else the rows from `least` to `most` (the coloured vertices' y) and a margin.
    void FindReach(bool unbounded, float least, float most);
    // Places the vertices `which` of a draw transformed here, a batch at a time: each step is a loop over the
    // batch that the compiler turns into vector instructions (the same operations for each vertex, so the
    // same values as one by one).
    void PlaceVertices(const UINT* which, size_t count);
    void PlaceScreenVertex(const uint8_t* data, ClipVertex& out) const;
    // Viewport scaling, from clip space and rhw to the screen.
    float ScreenX(float x, float rhw) const { return viewportX_ + (1.0f + x * rhw) * viewportWidth_ * 0.5f; }
    float ScreenY(float y, float rhw) const { return viewportY_ + (1.0f - y * rhw) * viewportHeight_ * 0.5f; }
    float ScreenZ(float z, float rhw) const { return viewport_.MinZ + z * rhw * depthRange_; }
    // A coloured vertex's texture coordinates (zero for the stages without), and its colours where
    // LightVertices does not work them out.
    void TextureCoordinates(const uint8_t* data, ScreenVertex& s) const;
    void ColourVertex(const uint8_t* data, ScreenVertex& s) const;
    void Light(const uint8_t* data, ScreenVertex& s) const;
    // Light for the vertices `which` a batch at a time, as PlaceVertices places them, when neither specular
    // light nor emissive and ambient colours from the vertices are wanted.
    void LightVertices(const UINT* which, size_t count);
    void LightSpecular(const uint8_t* data, const float normal[3], ScreenVertex& s) const;
    void Project(ClipVertex& v) const;
    // Fills order_ for the call's `count` vertices; answers the highest vertex, and the lowest in `lowest`.
    UINT BuildOrder(UINT count, UINT& lowest);
    static Fate Judge(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, DWORD cullMode,
                      bool transformed);
    void DrawTriangle(UINT t, Rasterizer& rasterizer) const;
    // Triangles t and t + 1 of a list, neither needing clipping.
    void DrawTrianglePair(UINT t, Rasterizer& rasterizer) const;
    void ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                      Rasterizer& rasterizer) const;
    void ClipScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                            Rasterizer& rasterizer) const;
    void DrawPoint(const ClipVertex& v, float size, Rasterizer& rasterizer) const;

    struct CameraLight {
        float direction[3]; // towards the light, normalised, camera space
        float diffuse[3], specular[3], ambient[3];
    };

    // Per draw.
    bool transformed_ = false;
    bool lighting_ = false;
    DWORD cullMode_ = D3DCULL_CCW;
    float worldViewProj_[4][4] = {};
    float worldView_[4][4] = {};
    float normalMatrix_[3][3] = {};
    std::vector<CameraLight> lights_;
    float ambientSum_[3] = {}; // the global ambient light and the lights' ambient shares
    bool normalize_ = false;
    bool localViewer_ = true;
    bool specular_ = false;
    int diffuseFrom_ = kFromMaterial, specularFrom_ = kFromMaterial;
    int ambientFrom_ = kFromMaterial, emissiveFrom_ = kFromMaterial;
    D3DMATERIAL8 material_{};
    // Emissive plus ambient of the material, when neither comes from the vertices.
    bool baseFixed_ = false;
    float fixedBase_[3] = {};
    int texOffset_[kMaxStages] = {}; // where each stage's texture coordinates lie in a vertex, or -1
    int texStage_[kMaxStages] = {};  // the stages with coordinates
    int texturedStages_ = 0;
    D3DVIEWPORT8 viewport_{};
    float viewportX_ = 0, viewportY_ = 0, viewportWidth_ = 0, viewportHeight_ = 0, depthRange_ = 0;
    float pointSize_ = 1.0f;

    // The prepared call.
    DrawCall call_;
    FvfLayout layout_;
    UINT count_ = 0; // vertices its primitives take
    int reachTop_ = 0, reachBottom_ = -1;
    std::vector<ClipVertex> processed_;
    // The vertices of the primitives in the order they are drawn (the corners of triangle t at 3 t to 3 t +
    // 2).
    std::vector<UINT> order_;
    std::vector<uint8_t> use_;
    std::vector<UINT> placed_;   // the vertices used, in order
    std::vector<UINT> coloured_; // those that are coloured
    std::vector<Fate> fates_; // per triangle
    std::vector<float> pointSizes_; // per vertex, of points with sizes of their own
};

} // namespace platform::d3d
