#include "d3d8/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// The loops that place and light a draw's vertices a batch at a time, and the one over its vertex order, are
// built for AVX-512 and AVX2 as well, and the processor's best form is chosen when the library loads: the same
// operations on wider registers, so the same values (contraction stays off).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define QV_VERTEX_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define QV_VERTEX_CLONES
#endif

namespace platform::d3d {
namespace {

// Triangles are clipped against a guard band this many times the viewport's half size, which keeps screen
// coordinates small while sparing nearly all triangles the cost of clipping.
constexpr float kGuardBand = 16.0f;
// Pre-transformed triangles reaching further than this from the origin are clipped in screen space.
constexpr float kScreenGuard = 32768.0f;
constexpr float kMinW = 1e-6f;

float ReadFloat(const uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
DWORD ReadDword(const uint8_t* p)
{
    DWORD d;
    std::memcpy(&d, p, 4);
    return d;
}

void ColourToFloats(DWORD c, float out[4])
{
    out[0] = static_cast<float>((c >> 16) & 0xFF);
    out[1] = static_cast<float>((c >> 8) & 0xFF);
    out[2] = static_cast<float>(c & 0xFF);
    out[3] = static_cast<float>(c >> 24);
}

void Multiply(const float a[4][4], const float b[4][4], float out[4][4])
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[i][k] * b[k][j];
            out[i][j] = sum;
        }
}

void Copy(const D3DMATRIX& m, float out[4][4]) { std::memcpy(out, m.m, sizeof(float) * 16); }

float Dot3(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Normalize3(float v[3])
{
    const float len = std::sqrt(Dot3(v, v));
    if (len > 0.0f) {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}

using Rgba = D3DCOLORVALUE;
Rgba FromDword(DWORD c)
{
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Writes the indices of the entries of `use` that are at least `least` to `out`, in order; answers how many.
// (Without a branch per entry: which vertices a draw uses is hard to foresee.)
size_t Gather(const std::vector<uint8_t>& use, uint8_t least, UINT* out)
{
    size_t count = 0;
    for (size_t index = 0; index < use.size(); ++index) {
        out[count] = static_cast<UINT>(index);
        count += use[index] >= least;
    }
    return count;
}

// Distances to the clip planes of clip space (inside when not negative).
constexpr int kClipPlanes = 7;
[[gnu::always_inline]] inline float PlaneDistance(int plane, float x, float y, float z, float w)
{
    switch (plane) {
    case 0:
        return kGuardBand * w - x;
    case 1:
        return kGuardBand * w + x;
    case 2:
        return kGuardBand * w - y;
    case 3:
        return kGuardBand * w + y;
    case 4:
        return z;
    case 5:
        return w - z;
    default:
        return w - kMinW;
    }
}

// The clip planes a clip-space position lies outside of, one bit each.
inline unsigned ClipCodes(float x, float y, float z, float w)
{
    unsigned codes = 0;
    for (int p = 0; p < kClipPlanes; ++p)
        codes |= static_cast<unsigned>(PlaneDistance(p, x, y, z, w) < 0.0f) << p;
    return codes;
}

void LerpScreen(const ScreenVertex& a, const ScreenVertex& b, float t, ScreenVertex& out)
{
    auto lerp = [t](float p, float q) { return p + (q - p) * t; };
    for (int c = 0; c < 4; ++c) {
        out.diffuse[c] = lerp(a.diffuse[c], b.diffuse[c]);
        out.specular[c] = lerp(a.specular[c], b.specular[c]);
    }
    for (int s = 0; s < kMaxStages; ++s)
        for (int k = 0; k < 2; ++k) out.tex[s][k] = lerp(a.tex[s][k], b.tex[s][k]);
}

// Screen-space cut of an edge of a pre-transformed triangle: position, depth and rhw are linear on the screen,
// the other attributes are linear after multiplication by rhw.
ScreenVertex CutScreenEdge(const ScreenVertex& a, const ScreenVertex& b, float t)
{
    ScreenVertex out;
    out.x = a.x + (b.x - a.x) * t;
    out.y = a.y + (b.y - a.y) * t;
    out.z = a.z + (b.z - a.z) * t;
    out.rhw = a.rhw + (b.rhw - a.rhw) * t;
    const float wa = a.rhw * (1.0f - t), wb = b.rhw * t;
    auto mix = [&](float p, float q) { return (p * wa + q * wb) / out.rhw; };
    for (int c = 0; c < 4; ++c) {
        out.diffuse[c] = mix(a.diffuse[c], b.diffuse[c]);
        out.specular[c] = mix(a.specular[c], b.specular[c]);
    }
    for (int s = 0; s < kMaxStages; ++s)
        for (int k = 0; k < 2; ++k) out.tex[s][k] = mix(a.tex[s][k], b.tex[s][k]);
    SnapToGrid(out);
    return out;
}

float ScreenPlaneDistance(int plane, const ScreenVertex& v)
{
    switch (plane) {
    case 0:
        return kScreenGuard - v.x;
    case 1:
        return kScreenGuard + v.x;
    case 2:
        return kScreenGuard - v.y;
    default:
        return kScreenGuard + v.y;
    }
}

// A pre-transformed vertex inside the screen guard band (false for NaN positions): its triangles need no clipping.
bool InsideScreenGuard(const ScreenVertex& v)
{
    for (int p = 0; p < 4; ++p)
        if (!(ScreenPlaneDistance(p, v) >= 0.0f)) return false;
    return true;
}

} // namespace

FvfLayout DescribeFvf(DWORD fvf)
{
    FvfLayout layout;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return layout;
    // Bits of the formats not drawn here: the reserved bit and texture coordinate sizes other than two.
    if (fvf & 0x1u) return layout;
    if (fvf & 0xFFFF0000u) return layout;
    layout.transformed = position == D3DFVF_XYZRHW;
    int offset = layout.transformed ? 16 : 12;
    if (fvf & D3DFVF_NORMAL) {
        if (layout.transformed) return layout;
        layout.normal = offset;
        offset += 12;
    }
    if (fvf & D3DFVF_PSIZE) {
        layout.pointSize = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuse = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
        layout.specular = offset;
        offset += 4;
    }
    layout.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (layout.texCount > kMaxStages) return layout;
    layout.tex = offset;
    offset += 8 * layout.texCount;
    layout.size = offset;
    layout.valid = true;
    return layout;
}

UINT VerticesFor(D3DPRIMITIVETYPE type, UINT primitiveCount)
{
    if (primitiveCount == 0) return 0;
    switch (type) {
    case D3DPT_POINTLIST:
        return primitiveCount;
    case D3DPT_TRIANGLELIST:
        return primitiveCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitiveCount + 2;
    default:
        return 0;
    }
}

void VertexPipeline::PrepareStates(const DeviceState& state, const FvfLayout& layout)
{
    const DWORD* rs = state.renderStates;
    transformed_ = layout.transformed;
    lighting_ = !transformed_ && rs[D3DRS_LIGHTING] != 0;
    cullMode_ = rs[D3DRS_CULLMODE];
    viewport_ = state.viewport;
    viewportX_ = static_cast<float>(viewport_.X), viewportY_ = static_cast<float>(viewport_.Y);
    viewportWidth_ = static_cast<float>(viewport_.Width),
    viewportHeight_ = static_cast<float>(viewport_.Height);
    depthRange_ = viewport_.MaxZ - viewport_.MinZ;
    texturedStages_ = 0;
    for (int s = 0; s < kMaxStages; ++s) {
        const int index = static_cast<int>(state.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
        texOffset_[s] = index < layout.texCount ? layout.tex + 8 * index : -1;
        if (texOffset_[s] >= 0) texStage_[texturedStages_++] = s;
    }
    if (transformed_) return;

    float world[4][4], view[4][4], proj[4][4], wv[4][4];
    Copy(state.world, world);
    Copy(state.view, view);
    Copy(state.projection, proj);
    Multiply(world, view, wv);
    Multiply(wv, proj, worldViewProj_);
    std::memcpy(worldView_, wv, sizeof wv);
    if (!lighting_) return;

    // Normals go to camera space by the inverse transpose of the world-view matrix's upper 3 x 3.
    const float(&m)[4][4] = wv;
    const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    std::memset(normalMatrix_, 0, sizeof normalMatrix_);
    if (det != 0.0f) {
        // normalMatrix = cofactor(M) / det, which is (M^-1)^T.
        normalMatrix_[0][0] = c00 / det;
        normalMatrix_[0][1] = c01 / det;
        normalMatrix_[0][2] = c02 / det;
        normalMatrix_[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
        normalMatrix_[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
        normalMatrix_[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
        normalMatrix_[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
        normalMatrix_[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
        normalMatrix_[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    }

    lights_.clear();
    for (const LightSlot& slot : state.lights) {
        if (!slot.enabled) continue;
        const D3DLIGHT8& l = slot.light;
        CameraLight cl{};
        // Only directional lights are lit per vertex here; the program uses no other kind.
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            const float d[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
            for (int j = 0; j < 3; ++j) cl.direction[j] = -(d[0] * view[0][j] + d[1] * view[1][j] + d[2] * view[2][j]);
            Normalize3(cl.direction);
        }
        cl.diffuse[0] = l.Diffuse.r, cl.diffuse[1] = l.Diffuse.g, cl.diffuse[2] = l.Diffuse.b;
        cl.specular[0] = l.Specular.r, cl.specular[1] = l.Specular.g, cl.specular[2] = l.Specular.b;
        cl.ambient[0] = l.Ambient.r, cl.ambient[1] = l.Ambient.g, cl.ambient[2] = l.Ambient.b;
        if (l.Type != D3DLIGHT_DIRECTIONAL) {
            cl.diffuse[0] = cl.diffuse[1] = cl.diffuse[2] = 0.0f;
            cl.specular[0] = cl.specular[1] = cl.specular[2] = 0.0f;
        }
        lights_.push_back(cl);
    }
    // The global ambient light and every light's ambient share, summed in the lights' order.
    const Rgba ambient = FromDword(rs[D3DRS_AMBIENT]);
    ambientSum_[0] = ambient.r, ambientSum_[1] = ambient.g, ambientSum_[2] = ambient.b;
    for (const CameraLight& l : lights_)
        for (int j = 0; j < 3; ++j)
            ambientSum_[j] += l.ambient[j];
    normalize_ = rs[D3DRS_NORMALIZENORMALS] != 0;
    localViewer_ = rs[D3DRS_LOCALVIEWER] != 0;
    specular_ = rs[D3DRS_SPECULARENABLE] != 0;
    // Each of the material's colours comes from the vertex when COLORVERTEX is on, its source names a colour
    // and the vertex has that colour.
    const bool colourVertex = rs[D3DRS_COLORVERTEX] != 0;
    auto from = [&](D3DRENDERSTATETYPE source) {
        if (!colourVertex) return kFromMaterial;
        if (rs[source] == D3DMCS_COLOR1 && layout.diffuse >= 0) return kFromDiffuse;
        if (rs[source] == D3DMCS_COLOR2 && layout.specular >= 0) return kFromSpecular;
        return kFromMaterial;
    };
    diffuseFrom_ = from(D3DRS_DIFFUSEMATERIALSOURCE);
    specularFrom_ = from(D3DRS_SPECULARMATERIALSOURCE);
    ambientFrom_ = from(D3DRS_AMBIENTMATERIALSOURCE);
    emissiveFrom_ = from(D3DRS_EMISSIVEMATERIALSOURCE);
    material_ = state.material;
    // Emissive plus ambient is the same for every vertex when both come from the material.
    baseFixed_ = ambientFrom_ == kFromMaterial && emissiveFrom_ == kFromMaterial;
    if (baseFixed_) {
        const float cac[3] = {material_.Ambient.r, material_.Ambient.g, material_.Ambient.b};
        const float cec[3] = {material_.Emissive.r, material_.Emissive.g, material_.Emissive.b};
        for (int j = 0; j < 3; ++j)
            fixedBase_[j] = cec[j] + cac[j] * ambientSum_[j];
    }
}

void VertexPipeline::PlaceScreenVertex(const uint8_t* data, ClipVertex& out) const
{
    ScreenVertex& s = out.s;
    s.x = ReadFloat(data);
    s.y = ReadFloat(data + 4);
    s.z = ReadFloat(data + 8);
    s.rhw = ReadFloat(data + 12);
    SnapToGrid(s);
    out.x = out.y = out.z = 0.0f;
    out.w = 1.0f;
    // Triangles reaching past the screen guard band are clipped on the screen.
    out.codes = InsideScreenGuard(s) ? 0u : 1u;
}

inline void VertexPipeline::TextureCoordinates(const uint8_t* data, ScreenVertex& s) const
{
    std::memset(s.tex, 0, sizeof s.tex);
    for (int i = 0; i < texturedStages_; ++i) {
        const int st = texStage_[i], at = texOffset_[st];
        s.tex[st][0] = ReadFloat(data + at);
        s.tex[st][1] = ReadFloat(data + at + 4);
    }
}

void VertexPipeline::ColourVertex(const uint8_t* data, ScreenVertex& s) const
{
    if (lighting_) return Light(data, s);
    // Colours as the vertex gives them (white and black when absent).
    if (layout_.diffuse >= 0)
        ColourToFloats(ReadDword(data + layout_.diffuse), s.diffuse);
    else
        s.diffuse[0] = s.diffuse[1] = s.diffuse[2] = s.diffuse[3] = 255.0f;
    if (layout_.specular >= 0)
        ColourToFloats(ReadDword(data + layout_.specular), s.specular);
    else
        s.specular[0] = s.specular[1] = s.specular[2] = s.specular[3] = 0.0f;
}

QV_VERTEX_CLONES void VertexPipeline::LightVertices(const UINT* which, size_t count)
{
    constexpr size_t kBatch = 64;
    alignas(64) float n0[kBatch], n1[kBatch], n2[kBatch], nl[kBatch];
    alignas(64) float cd[4][kBatch];
    alignas(64) float sum[3][kBatch];
    const bool hasNormal = layout_.normal >= 0;
    const float cdFixed[4] = {material_.Diffuse.r, material_.Diffuse.g, material_.Diffuse.b,
                              material_.Diffuse.a};
    const float(&m)[3][3] = normalMatrix_;
    // (A local: the stores below could otherwise change the vector, for all the compiler knows.)
    ClipVertex* const processed = processed_.data();
    for (size_t first = 0; first < count; first += kBatch) {
        const size_t n = std::min(kBatch, count - first);
        auto data = [&](size_t k) { return call_.vertices + size_t{which[first + k]} * call_.stride; };
        // The diffuse colour of the vertices, or of the material.
        if (diffuseFrom_ != kFromMaterial) {
            const int at = diffuseFrom_ == kFromDiffuse ? layout_.diffuse : layout_.specular;
            for (size_t k = 0; k < n; ++k) {
                const Rgba c = FromDword(ReadDword(data(k) + at));
                cd[0][k] = c.r, cd[1][k] = c.g, cd[2][k] = c.b, cd[3][k] = c.a;
            }
        } else {
            for (int j = 0; j < 4; ++j)
                std::fill(cd[j], cd[j] + n, cdFixed[j]);
        }
        // (The whole batch's sums at once: a size the compiler knows is a few wide stores.)
        std::memset(sum, 0, sizeof sum);
        if (hasNormal) {
            for (size_t k = 0; k < n; ++k) {
                const uint8_t* at = data(k) + layout_.normal;
                n0[k] = ReadFloat(at), n1[k] = ReadFloat(at + 4), n2[k] = ReadFloat(at + 8);
            }
            // To camera space; each vertex's normal as Light works it out.
            for (size_t k = 0; k < n; ++k) {
                const float x = n0[k], y = n1[k], z = n2[k];
                n0[k] = x * m[0][0] + y * m[1][0] + z * m[2][0];
                n1[k] = x * m[0][1] + y * m[1][1] + z * m[2][1];
                n2[k] = x * m[0][2] + y * m[1][2] + z * m[2][2];
            }
            if (normalize_) {
                for (size_t k = 0; k < n; ++k) {
                    const float length = std::sqrt(n0[k] * n0[k] + n1[k] * n1[k] + n2[k] * n2[k]);
                    const bool scale = length > 0.0f;
                    n0[k] = scale ? n0[k] / length : n0[k];
                    n1[k] = scale ? n1[k] / length : n1[k];
                    n2[k] = scale ? n2[k] / length : n2[k];
                }
            }
            // The lights in their order; one facing away adds nothing.
            for (const CameraLight& l : lights_) {
                const float d0 = l.direction[0], d1 = l.direction[1], d2 = l.direction[2];
                for (size_t k = 0; k < n; ++k)
                    nl[k] = n0[k] * d0 + n1[k] * d1 + n2[k] * d2;
                // (One loop per channel: GCC vectorises a choice per loop.)
                for (int j = 0; j < 3; ++j) {
                    const float light = l.diffuse[j];
                    float* const channel = sum[j];
                    for (size_t k = 0; k < n; ++k)
                        channel[k] = nl[k] <= 0.0f ? channel[k] : channel[k] + light * nl[k];
                }
            }
        }
        for (int j = 0; j < 3; ++j) {
            const float base = fixedBase_[j];
            float *channel = sum[j], *colour = cd[j];
            for (size_t k = 0; k < n; ++k)
                channel[k] = Clamp01(base + colour[k] * channel[k]) * 255.0f;
        }
        for (size_t k = 0; k < n; ++k)
            cd[3][k] = Clamp01(cd[3][k]) * 255.0f;
        size_t k = 0;
#if defined(__SSE2__)
        // Four vertices at a time: each one's colour is a row of the four channels, and no specular light.
        for (; k + 4 <= n; k += 4) {
            __m128 r = _mm_load_ps(sum[0] + k), g = _mm_load_ps(sum[1] + k), b = _mm_load_ps(sum[2] + k),
                   a = _mm_load_ps(cd[3] + k);
            _MM_TRANSPOSE4_PS(r, g, b, a);
            const __m128 rows[4] = {r, g, b, a};
            for (int i = 0; i < 4; ++i) {
                ScreenVertex& s = processed[which[first + k + static_cast<size_t>(i)]].s;
                _mm_storeu_ps(s.diffuse, rows[i]);
                _mm_storeu_ps(s.specular, _mm_setzero_ps());
            }
        }
#endif
        for (; k < n; ++k) {
            ScreenVertex& s = processed[which[first + k]].s;
            s.diffuse[0] = sum[0][k], s.diffuse[1] = sum[1][k], s.diffuse[2] = sum[2][k],
            s.diffuse[3] = cd[3][k];
            s.specular[0] = s.specular[1] = s.specular[2] = s.specular[3] = 0.0f;
        }
    }
}

void VertexPipeline::Light(const uint8_t* data, ScreenVertex& s) const
{
    // The colour sources the vertex gives (the states chose them for the draw), else the material's.
    auto source = [&](int which) {
        if (which == kFromDiffuse) return FromDword(ReadDword(data + layout_.diffuse));
        if (which == kFromSpecular) return FromDword(ReadDword(data + layout_.specular));
        return Rgba{};
    };
    const Rgba cd = diffuseFrom_ ? source(diffuseFrom_) : material_.Diffuse;

    float normal[3] = {0, 0, 0};
    const bool hasNormal = layout_.normal >= 0;
    if (hasNormal) {
        const float n[3] = {ReadFloat(data + layout_.normal), ReadFloat(data + layout_.normal + 4),
                            ReadFloat(data + layout_.normal + 8)};
        for (int j = 0; j < 3; ++j)
            normal[j] = n[0] * normalMatrix_[0][j] + n[1] * normalMatrix_[1][j] + n[2] * normalMatrix_[2][j];
        if (normalize_) Normalize3(normal);
    }
    float diffuseSum[3] = {0, 0, 0};
    if (hasNormal) {
        for (const CameraLight& l : lights_) {
            const float nl = Dot3(normal, l.direction);
            if (nl <= 0.0f) continue;
            for (int j = 0; j < 3; ++j)
                diffuseSum[j] += l.diffuse[j] * nl;
        }
    }
    // Emissive plus ambient, then the lights' diffuse share.
    float base[3] = {fixedBase_[0], fixedBase_[1], fixedBase_[2]};
    if (!baseFixed_) {
        const Rgba ca = ambientFrom_ ? source(ambientFrom_) : material_.Ambient;
        const Rgba ce = emissiveFrom_ ? source(emissiveFrom_) : material_.Emissive;
        const float cac[3] = {ca.r, ca.g, ca.b}, cec[3] = {ce.r, ce.g, ce.b};
        for (int j = 0; j < 3; ++j)
            base[j] = cec[j] + cac[j] * ambientSum_[j];
    }
    const float cdc[3] = {cd.r, cd.g, cd.b};
    for (int j = 0; j < 3; ++j)
        s.diffuse[j] = Clamp01(base[j] + cdc[j] * diffuseSum[j]) * 255.0f;
    s.diffuse[3] = Clamp01(cd.a) * 255.0f;
    s.specular[0] = s.specular[1] = s.specular[2] = s.specular[3] = 0.0f;
    if (specular_ && hasNormal) LightSpecular(data, normal, s);
}

void VertexPipeline::LightSpecular(const uint8_t* data, const float normal[3], ScreenVertex& s) const
{
    float toViewer[3] = {0.0f, 0.0f, 1.0f};
    if (localViewer_) {
        const float px = ReadFloat(data), py = ReadFloat(data + 4), pz = ReadFloat(data + 8);
        const float(&v)[4][4] = worldView_;
        toViewer[0] = -(px * v[0][0] + py * v[1][0] + pz * v[2][0] + v[3][0]);
        toViewer[1] = -(px * v[0][1] + py * v[1][1] + pz * v[2][1] + v[3][1]);
        toViewer[2] = -(px * v[0][2] + py * v[1][2] + pz * v[2][2] + v[3][2]);
        Normalize3(toViewer);
    }
    float specularSum[3] = {0, 0, 0};
    for (const CameraLight& l : lights_) {
        if (Dot3(normal, l.direction) <= 0.0f) continue;
        float half[3] = {toViewer[0] + l.direction[0], toViewer[1] + l.direction[1],
                         toViewer[2] + l.direction[2]};
        Normalize3(half);
        const float nh = Dot3(normal, half);
        if (nh > 0.0f) {
            const float f = material_.Power > 0.0f ? std::pow(nh, material_.Power) : 1.0f;
            for (int j = 0; j < 3; ++j)
                specularSum[j] += l.specular[j] * f;
        }
    }
    const Rgba cs = specularFrom_
                        ? (specularFrom_ == kFromDiffuse ? FromDword(ReadDword(data + layout_.diffuse))
                                                         : FromDword(ReadDword(data + layout_.specular)))
                        : material_.Specular;
    const float csc[3] = {cs.r, cs.g, cs.b};
    for (int j = 0; j < 3; ++j)
        s.specular[j] = Clamp01(csc[j] * specularSum[j]) * 255.0f;
}

void VertexPipeline::Project(ClipVertex& v) const
{
    const float rhw = 1.0f / v.w;
    v.s.x = ScreenX(v.x, rhw);
    v.s.y = ScreenY(v.y, rhw);
    v.s.z = ScreenZ(v.z, rhw);
    v.s.rhw = rhw;
    SnapToGrid(v.s);
}

QV_VERTEX_CLONES void VertexPipeline::PlaceVertices(const UINT* which, size_t count)
{
    // The rows of four fields that PlaceVertices stores at once lie side by side.
    static_assert(offsetof(ClipVertex, s) == offsetof(ClipVertex, codes) + 4 && offsetof(ScreenVertex, x) == 0 &&
                  offsetof(ScreenVertex, y) == 4 && offsetof(ScreenVertex, z) == 8 &&
                  offsetof(ScreenVertex, rhw) == 12 && offsetof(ScreenVertex, drawable) == 16 &&
                  offsetof(ScreenVertex, gridX) == 20 && offsetof(ScreenVertex, gridY) == 24 &&
                  offsetof(ClipVertex, y) == offsetof(ClipVertex, x) + 4 &&
                  offsetof(ClipVertex, z) == offsetof(ClipVertex, x) + 8 &&
                  offsetof(ClipVertex, w) == offsetof(ClipVertex, x) + 12);
    constexpr size_t kBatch = 64;
    alignas(64) float px[kBatch], py[kBatch], pz[kBatch];
    alignas(64) float cx[kBatch], cy[kBatch], cz[kBatch], cw[kBatch];
    alignas(64) float sx[kBatch], sy[kBatch], sz[kBatch], rhw[kBatch];
    alignas(64) int32_t codes[kBatch], drawable[kBatch], gx[kBatch], gy[kBatch];
    const float(&m)[4][4] = worldViewProj_;
    // (A local: the stores below could otherwise change the vector, for all the compiler knows.)
    ClipVertex* const processed = processed_.data();
    for (size_t first = 0; first < count; first += kBatch) {
        const size_t n = std::min(kBatch, count - first);
        for (size_t k = 0; k < n; ++k) {
            const uint8_t* data = call_.vertices + size_t{which[first + k]} * call_.stride;
            px[k] = ReadFloat(data), py[k] = ReadFloat(data + 4), pz[k] = ReadFloat(data + 8);
        }
        for (size_t k = 0; k < n; ++k) {
            cx[k] = px[k] * m[0][0] + py[k] * m[1][0] + pz[k] * m[2][0] + m[3][0];
            cy[k] = px[k] * m[0][1] + py[k] * m[1][1] + pz[k] * m[2][1] + m[3][1];
            cz[k] = px[k] * m[0][2] + py[k] * m[1][2] + pz[k] * m[2][2] + m[3][2];
            cw[k] = px[k] * m[0][3] + py[k] * m[1][3] + pz[k] * m[2][3] + m[3][3];
        }
        for (size_t k = 0; k < n; ++k)
            codes[k] = static_cast<int32_t>(ClipCodes(cx[k], cy[k], cz[k], cw[k]));
        for (size_t k = 0; k < n; ++k) {
            rhw[k] = 1.0f / cw[k];
            sx[k] = ScreenX(cx[k], rhw[k]);
            sy[k] = ScreenY(cy[k], rhw[k]);
            sz[k] = ScreenZ(cz[k], rhw[k]);
        }
        // (Coordinates past the limit are not snapped: they would not fit.)
        for (size_t k = 0; k < n; ++k)
            drawable[k] = DrawablePosition(sx[k], sy[k], rhw[k]);
        for (size_t k = 0; k < n; ++k)
            sx[k] = drawable[k] ? sx[k] : 0.0f, sy[k] = drawable[k] ? sy[k] : 0.0f;
        for (size_t k = 0; k < n; ++k)
            gx[k] = GridCoordinate(sx[k]), gy[k] = GridCoordinate(sy[k]);
        for (size_t k = 0; k < n;) {
#if defined(__SSE2__)
            // Four vertices inside every clip plane at a time: their fields go over as three rows of four (the
            // codes and screen position; rhw, whether drawable and the grid position; the clip position), a
            // store each. (A vertex outside goes alone, so the four may start anywhere in the columns.)
            if (k + 4 <= n && (codes[k] | codes[k + 1] | codes[k + 2] | codes[k + 3]) == 0) {
                auto floats = [&](const float* column) { return _mm_loadu_ps(column + k); };
                auto ints = [&](const int32_t* column) {
                    return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + k)));
                };
                __m128 a0 = ints(codes), a1 = floats(sx), a2 = floats(sy), a3 = floats(sz);
                __m128 b0 = floats(rhw), b1 = ints(drawable), b2 = ints(gx), b3 = ints(gy);
                __m128 c0 = floats(cx), c1 = floats(cy), c2 = floats(cz), c3 = floats(cw);
                _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
                _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
                _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
                const __m128 rows[4][3] = {{a0, b0, c0}, {a1, b1, c1}, {a2, b2, c2}, {a3, b3, c3}};
                for (int i = 0; i < 4; ++i) {
                    ClipVertex& v = processed[which[first + k + static_cast<size_t>(i)]];
                    _mm_storeu_ps(reinterpret_cast<float*>(&v.codes), rows[i][0]);
                    _mm_storeu_ps(&v.s.rhw, rows[i][1]);
                    _mm_storeu_ps(&v.x, rows[i][2]);
                }
                k += 4;
                continue;
            }
#endif
            ClipVertex& v = processed[which[first + k]];
            v.x = cx[k], v.y = cy[k], v.z = cz[k], v.w = cw[k];
            v.codes = static_cast<unsigned>(codes[k]);
            // Vertices outside a clip plane are projected after clipping.
            if (codes[k] == 0) {
                v.s.x = sx[k], v.s.y = sy[k], v.s.z = sz[k], v.s.rhw = rhw[k];
                v.s.drawable = drawable[k], v.s.gridX = gx[k], v.s.gridY = gy[k];
            }
            ++k;
        }
    }
}

QV_VERTEX_CLONES UINT VertexPipeline::BuildOrder(UINT count, UINT& lowest)
{
    // The vertices of the primitives in the order they are drawn: triangles three by three.
    const DrawCall& c = call_;
    auto index = [&](UINT i) -> UINT {
        return c.indices16 ? c.indices16[i] : c.indices32 ? c.indices32[i] : i;
    };
    switch (c.type) {
    case D3DPT_TRIANGLESTRIP:
        // Every other triangle of a strip is taken in reverse, so all keep the first one's winding.
        order_.resize(size_t{count - 2} * 3);
        for (UINT t = 0; t + 2 < count; ++t) {
            order_[3 * t] = index(t % 2 == 0 ? t : t + 1);
            order_[3 * t + 1] = index(t % 2 == 0 ? t + 1 : t);
            order_[3 * t + 2] = index(t + 2);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        order_.resize(size_t{count - 2} * 3);
        for (UINT t = 0; t + 2 < count; ++t) {
            order_[3 * t] = index(0);
            order_[3 * t + 1] = index(t + 1);
            order_[3 * t + 2] = index(t + 2);
        }
        break;
    default:
        order_.resize(count);
        if (c.indices16)
            std::copy(c.indices16, c.indices16 + count, order_.begin());
        else if (c.indices32)
            std::copy(c.indices32, c.indices32 + count, order_.begin());
        else
            for (UINT i = 0; i < count; ++i)
                order_[i] = i;
        break;
    }
    // (Plain loops over the values, which the compiler vectorises.)
    UINT highest = 0, least = order_.empty() ? 0 : order_.front();
    for (const UINT vertex : order_) {
        highest = std::max(highest, vertex);
        least = std::min(least, vertex);
    }
    lowest = least;
    return highest;
}

[[gnu::always_inline]] inline VertexPipeline::Fate
VertexPipeline::Judge(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, DWORD cullMode,
                      bool transformed)
{
    if ((a.codes | b.codes | c.codes) == 0)
        return Dropped(a.s, b.s, c.s, cullMode) ? Fate::Dropped : Fate::Fill;
    if (!transformed && (a.codes & b.codes & c.codes)) return Fate::Outside;
    return Fate::Clip;
}

void VertexPipeline::DrawTriangle(UINT t, Rasterizer& rasterizer) const
{
    const UINT* v = &order_[3 * size_t{t}];
    const ClipVertex &a = processed_[v[0]], &b = processed_[v[1]], &c = processed_[v[2]];
    switch (fates_[t]) {
    case Fate::Fill:
        rasterizer.Triangle(a.s, b.s, c.s); // projected when placed
        return;
    case Fate::Clip:
        if (transformed_)
            ClipScreenTriangle(a.s, b.s, c.s, rasterizer);
        else
            ClipTriangle(a, b, c, rasterizer);
        return;
    default:
        return;
    }
}

inline void VertexPipeline::DrawTrianglePair(UINT t, Rasterizer& rasterizer) const
{
    // A dropped triangle leaves the other to be filled alone, as the rasterizer would fill it: two triangles
    // filled as one turn the same way and have area.
    const bool fillFirst = fates_[t] == Fate::Fill, fillSecond = fates_[t + 1] == Fate::Fill;
    if (!fillFirst && !fillSecond) return;
    const UINT* v = &order_[3 * size_t{t}];
    auto corner = [&](int i) -> const ScreenVertex& { return processed_[v[i]].s; };
    if (fillFirst && fillSecond)
        rasterizer.TrianglePair(corner(0), corner(1), corner(2), corner(3), corner(4), corner(5));
    else if (fillFirst)
        rasterizer.Triangle(corner(0), corner(1), corner(2));
    else if (fillSecond)
        rasterizer.Triangle(corner(3), corner(4), corner(5));
}

void VertexPipeline::ClipTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                                  Rasterizer& rasterizer) const
{
    // Sutherland-Hodgman in clip space, where all attributes are linear.
    ClipVertex bufferA[16], bufferB[16];
    ClipVertex* poly = bufferA;
    ClipVertex* next = bufferB;
    int count = 3;
    poly[0] = a, poly[1] = b, poly[2] = c;
    const unsigned any = a.codes | b.codes | c.codes;
    for (int p = 0; p < kClipPlanes && count >= 3; ++p) {
        if (!(any & (1u << p))) continue;
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const ClipVertex& cur = poly[i];
            const ClipVertex& nxt = poly[(i + 1) % count];
            const float dc = PlaneDistance(p, cur.x, cur.y, cur.z, cur.w);
            const float dn = PlaneDistance(p, nxt.x, nxt.y, nxt.z, nxt.w);
            if (dc >= 0.0f) next[out++] = cur;
            if ((dc >= 0.0f) != (dn >= 0.0f)) {
                const float t = dc / (dc - dn);
                ClipVertex& v = next[out++];
                v.x = cur.x + (nxt.x - cur.x) * t;
                v.y = cur.y + (nxt.y - cur.y) * t;
                v.z = cur.z + (nxt.z - cur.z) * t;
                v.w = cur.w + (nxt.w - cur.w) * t;
                LerpScreen(cur.s, nxt.s, t, v.s);
            }
        }
        count = out;
        std::swap(poly, next);
    }
    if (count < 3) return;
    for (int i = 0; i < count; ++i) Project(poly[i]);
    for (int i = 1; i + 1 < count; ++i) rasterizer.Triangle(poly[0].s, poly[i].s, poly[i + 1].s);
}

void VertexPipeline::ClipScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                                        Rasterizer& rasterizer) const
{
    ScreenVertex bufferA[16], bufferB[16];
    ScreenVertex* poly = bufferA;
    ScreenVertex* next = bufferB;
    int count = 3;
    poly[0] = a, poly[1] = b, poly[2] = c;
    for (int p = 0; p < 4 && count >= 3; ++p) {
        int out = 0;
        for (int i = 0; i < count; ++i) {
            const ScreenVertex& cur = poly[i];
            const ScreenVertex& nxt = poly[(i + 1) % count];
            const float dc = ScreenPlaneDistance(p, cur), dn = ScreenPlaneDistance(p, nxt);
            if (!(dc == dc) || !(dn == dn)) return; // NaN positions draw nothing
            if (dc >= 0.0f) next[out++] = cur;
            if ((dc >= 0.0f) != (dn >= 0.0f)) next[out++] = CutScreenEdge(cur, nxt, dc / (dc - dn));
        }
        count = out;
        std::swap(poly, next);
    }
    for (int i = 1; i + 1 < count; ++i) rasterizer.Triangle(poly[0], poly[i], poly[i + 1]);
}

void VertexPipeline::DrawPoint(const ClipVertex& v, float size, Rasterizer& rasterizer) const
{
    if (transformed_) {
        rasterizer.Point(v.s, size);
        return;
    }
    // A point is drawn when its centre lies inside the view volume.
    if (!(v.w > kMinW) || v.x < -v.w || v.x > v.w || v.y < -v.w || v.y > v.w || v.z < 0.0f || v.z > v.w) return;
    ClipVertex p = v;
    Project(p);
    rasterizer.Point(p.s, size);
}

HRESULT VertexPipeline::Prepare(const DrawCall& call, const DeviceState& state)
{
    count_ = 0;
    reachTop_ = 0;
    reachBottom_ = -1;
    call_ = call;
    layout_ = DescribeFvf(call.fvf);
    if (!layout_.valid || !call.vertices || call.stride < static_cast<UINT>(layout_.size))
        return D3DERR_INVALIDCALL;
    const UINT count = VerticesFor(call.type, call.primitiveCount);
    if (count == 0) return call.primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;

    // The highest vertex used must lie inside the vertex data.
    UINT lowest = 0;
    const UINT highest = BuildOrder(count, lowest);
    if (size_t{highest} * call.stride + static_cast<size_t>(layout_.size) > call.vertexBytes)
        return D3DERR_INVALIDCALL;

    PrepareStates(state, layout_);
    pointSize_ = StateFloat(state.renderStates[D3DRS_POINTSIZE]);
    processed_.resize(size_t{highest} + 1);
    use_.assign(size_t{highest} + 1, kUnused);
    auto data = [&](UINT index) { return call.vertices + size_t{index} * call.stride; };
    const size_t range = size_t{highest} - lowest + 1;
    if (range <= order_.size()) {
        // The vertices serve several primitives each (a mesh's, a strip's): placing all of their range costs
        // less than finding which are used.
        placed_.resize(range);
        for (size_t k = 0; k < range; ++k)
            placed_[k] = lowest + static_cast<UINT>(k);
    } else {
        for (UINT index : order_)
            use_[index] = kPlaced;
        placed_.resize(size_t{highest} + 1);
        placed_.resize(Gather(use_, kPlaced, placed_.data()));
    }
    if (transformed_) {
        for (UINT index : placed_)
            PlaceScreenVertex(data(index), processed_[index]);
    } else {
        PlaceVertices(placed_.data(), placed_.size());
    }

    // Each vertex is placed once; its colours are worked out only for the triangles that will be drawn.
    if (call.type == D3DPT_POINTLIST) {
        for (UINT index : order_)
            use_[index] = kColoured;
        // Sizes from the vertices are read now: the call's data may change before the points are drawn.
        if (layout_.pointSize >= 0) {
            pointSizes_.resize(size_t{highest} + 1);
            for (UINT index : order_)
                pointSizes_[index] = ReadFloat(data(index) + layout_.pointSize);
        }
    } else {
        const size_t triangles = order_.size() / 3;
        fates_.resize(triangles);
        // (Locals: the compiler would otherwise read the vectors and states again after every byte stored.)
        const ClipVertex* const processed = processed_.data();
        const UINT* const order = order_.data();
        Fate* const fates = fates_.data();
        uint8_t* const use = use_.data();
        const DWORD cullMode = cullMode_;
        const bool transformed = transformed_;
        for (size_t t = 0; t < triangles; ++t) {
            const UINT* v = order + 3 * t;
            const Fate fate = Judge(processed[v[0]], processed[v[1]], processed[v[2]], cullMode, transformed);
            fates[t] = fate;
            if (fate == Fate::Fill || fate == Fate::Clip) use[v[0]] = use[v[1]] = use[v[2]] = kColoured;
        }
    }
    coloured_.resize(placed_.size());
    coloured_.resize(Gather(use_, kColoured, coloured_.data()));
    // Lit without specular light and with emissive and ambient from the material (the glyphs of text), all at
    // once; Light lights the others one by one.
    const bool litAtOnce = lighting_ && !specular_ && baseFixed_;
    // The rows the coloured vertices reach are found on the way.
    unsigned unbounded = 0;
    float least = std::numeric_limits<float>::max(), most = -std::numeric_limits<float>::max();
    ClipVertex* const processed = processed_.data();
    for (UINT index : coloured_) {
        ClipVertex& v = processed[index];
        TextureCoordinates(data(index), v.s);
        if (!litAtOnce) ColourVertex(data(index), v.s);
        // Clipped triangles may reach anywhere in the viewport.
        unbounded |= v.codes | static_cast<unsigned>(!(std::fabs(v.s.y) < 1e9f));
        least = std::min(least, v.s.y);
        most = std::max(most, v.s.y);
    }
    if (litAtOnce) LightVertices(coloured_.data(), coloured_.size());
    count_ = count;
    FindReach(unbounded != 0, least, most);
    return D3D_OK;
}

void VertexPipeline::FindReach(bool unbounded, float least, float most)
{
    // The whole viewport, unless the vertices say less.
    const int viewTop = static_cast<int>(viewport_.Y);
    const int viewBottom = viewTop + static_cast<int>(viewport_.Height) - 1;
    reachTop_ = viewTop;
    reachBottom_ = viewBottom;
    // Points reach half their size around their vertex; a size from the vertices may be anything.
    float margin = 1.0f;
    if (call_.type == D3DPT_POINTLIST) {
        if (layout_.pointSize >= 0 || !(pointSize_ < float(viewport_.Width) + float(viewport_.Height))) return;
        margin += std::max(pointSize_, 0.0f) * 0.5f;
    }
    if (unbounded) return;
    const float top = std::min(static_cast<float>(viewBottom) + 1.0f, least);
    const float bottom = std::max(static_cast<float>(viewTop) - 1.0f, most);
    reachTop_ = std::max(viewTop, static_cast<int>(std::floor(top - margin)));
    reachBottom_ = std::min(viewBottom, static_cast<int>(std::ceil(bottom + margin)));
}

void VertexPipeline::Assemble(Rasterizer& rasterizer) const
{
    if (count_ == 0) return;
    if (call_.type == D3DPT_POINTLIST) {
        for (UINT index : order_) {
            const float size = layout_.pointSize >= 0 ? pointSizes_[index] : pointSize_;
            DrawPoint(processed_[index], size, rasterizer);
        }
        return;
    }
    const UINT triangles = static_cast<UINT>(fates_.size());
    if (call_.type != D3DPT_TRIANGLELIST) {
        for (UINT t = 0; t < triangles; ++t)
            DrawTriangle(t, rasterizer);
        return;
    }
    // Two triangles of a list in a row that need no clipping go to the rasterizer together, which may fill
    // them as one quadrilateral.
    const Fate* const fates = fates_.data();
    for (UINT t = 0; t < triangles;) {
        if (t + 1 < triangles && Unclipped(fates[t]) && Unclipped(fates[t + 1])) {
            DrawTrianglePair(t, rasterizer);
            t += 2;
        } else {
            DrawTriangle(t, rasterizer);
            ++t;
        }
    }
}

} // namespace platform::d3d
