#include "d3d8/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

struct Rgba {
    float r, g, b, a;
};
Rgba FromValue(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }
Rgba FromDword(DWORD c)
{
    return {static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
            static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f};
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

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
    viewport_ = state.viewport;
    for (int s = 0; s < kMaxStages; ++s)
        texCoordIndex_[s] = static_cast<int>(state.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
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
    const Rgba ambient = FromDword(rs[D3DRS_AMBIENT]);
    ambient_[0] = ambient.r, ambient_[1] = ambient.g, ambient_[2] = ambient.b;
    normalize_ = rs[D3DRS_NORMALIZENORMALS] != 0;
    localViewer_ = rs[D3DRS_LOCALVIEWER] != 0;
    specular_ = rs[D3DRS_SPECULARENABLE] != 0;
    const bool colourVertex = rs[D3DRS_COLORVERTEX] != 0;
    diffuseSource_ = colourVertex ? rs[D3DRS_DIFFUSEMATERIALSOURCE] : DWORD{D3DMCS_MATERIAL};
    specularSource_ = colourVertex ? rs[D3DRS_SPECULARMATERIALSOURCE] : DWORD{D3DMCS_MATERIAL};
    ambientSource_ = colourVertex ? rs[D3DRS_AMBIENTMATERIALSOURCE] : DWORD{D3DMCS_MATERIAL};
    emissiveSource_ = colourVertex ? rs[D3DRS_EMISSIVEMATERIALSOURCE] : DWORD{D3DMCS_MATERIAL};
    material_ = state.material;
}

void VertexPipeline::ProcessVertex(const uint8_t* data, const FvfLayout& layout, ClipVertex& out) const
{
    ScreenVertex& s = out.s;
    const float px = ReadFloat(data), py = ReadFloat(data + 4), pz = ReadFloat(data + 8);

    // Colours as the vertex gives them (white and black when absent); lighting may replace them.
    if (layout.diffuse >= 0)
        ColourToFloats(ReadDword(data + layout.diffuse), s.diffuse);
    else
        s.diffuse[0] = s.diffuse[1] = s.diffuse[2] = s.diffuse[3] = 255.0f;
    if (layout.specular >= 0)
        ColourToFloats(ReadDword(data + layout.specular), s.specular);
    else
        s.specular[0] = s.specular[1] = s.specular[2] = s.specular[3] = 0.0f;
    for (int st = 0; st < kMaxStages; ++st) {
        const int index = texCoordIndex_[st];
        if (index < layout.texCount) {
            s.tex[st][0] = ReadFloat(data + layout.tex + 8 * index);
            s.tex[st][1] = ReadFloat(data + layout.tex + 8 * index + 4);
        } else {
            s.tex[st][0] = s.tex[st][1] = 0.0f;
        }
    }

    if (transformed_) {
        s.x = px;
        s.y = py;
        s.z = pz;
        s.rhw = ReadFloat(data + 12);
        out.x = out.y = out.z = 0.0f;
        out.w = 1.0f;
        return;
    }
    const float(&m)[4][4] = worldViewProj_;
    out.x = px * m[0][0] + py * m[1][0] + pz * m[2][0] + m[3][0];
    out.y = px * m[0][1] + py * m[1][1] + pz * m[2][1] + m[3][1];
    out.z = px * m[0][2] + py * m[1][2] + pz * m[2][2] + m[3][2];
    out.w = px * m[0][3] + py * m[1][3] + pz * m[2][3] + m[3][3];
    if (lighting_) {
        const float(&v)[4][4] = worldView_;
        const float camera[3] = {px * v[0][0] + py * v[1][0] + pz * v[2][0] + v[3][0],
                                 px * v[0][1] + py * v[1][1] + pz * v[2][1] + v[3][1],
                                 px * v[0][2] + py * v[1][2] + pz * v[2][2] + v[3][2]};
        Light(data, layout, camera, out);
    }
}

void VertexPipeline::Light(const uint8_t* data, const FvfLayout& layout, const float camera[3], ClipVertex& out) const
{
    const bool hasDiffuse = layout.diffuse >= 0, hasSpecular = layout.specular >= 0;
    const Rgba vertexDiffuse = hasDiffuse ? FromDword(ReadDword(data + layout.diffuse)) : Rgba{1, 1, 1, 1};
    const Rgba vertexSpecular = hasSpecular ? FromDword(ReadDword(data + layout.specular)) : Rgba{0, 0, 0, 0};
    auto source = [&](DWORD which, const D3DCOLORVALUE& fromMaterial) {
        if (which == D3DMCS_COLOR1 && hasDiffuse) return vertexDiffuse;
        if (which == D3DMCS_COLOR2 && hasSpecular) return vertexSpecular;
        return FromValue(fromMaterial);
    };
    const Rgba cd = source(diffuseSource_, material_.Diffuse);
    const Rgba ca = source(ambientSource_, material_.Ambient);
    const Rgba cs = source(specularSource_, material_.Specular);
    const Rgba ce = source(emissiveSource_, material_.Emissive);

    float normal[3] = {0, 0, 0};
    const bool hasNormal = layout.normal >= 0;
    if (hasNormal) {
        const float n[3] = {ReadFloat(data + layout.normal), ReadFloat(data + layout.normal + 4),
                            ReadFloat(data + layout.normal + 8)};
        for (int j = 0; j < 3; ++j)
            normal[j] = n[0] * normalMatrix_[0][j] + n[1] * normalMatrix_[1][j] + n[2] * normalMatrix_[2][j];
        if (normalize_) Normalize3(normal);
    }
    float toViewer[3] = {0.0f, 0.0f, 1.0f};
    if (specular_ && localViewer_) {
        toViewer[0] = -camera[0], toViewer[1] = -camera[1], toViewer[2] = -camera[2];
        Normalize3(toViewer);
    }

    float ambientSum[3] = {ambient_[0], ambient_[1], ambient_[2]};
    float diffuseSum[3] = {0, 0, 0}, specularSum[3] = {0, 0, 0};
    for (const CameraLight& l : lights_) {
        for (int j = 0; j < 3; ++j) ambientSum[j] += l.ambient[j];
        if (!hasNormal) continue;
        const float nl = Dot3(normal, l.direction);
        if (nl <= 0.0f) continue;
        for (int j = 0; j < 3; ++j) diffuseSum[j] += l.diffuse[j] * nl;
        if (specular_) {
            float half[3] = {toViewer[0] + l.direction[0], toViewer[1] + l.direction[1], toViewer[2] + l.direction[2]};
            Normalize3(half);
            const float nh = Dot3(normal, half);
            if (nh > 0.0f) {
                const float f = material_.Power > 0.0f ? std::pow(nh, material_.Power) : 1.0f;
                for (int j = 0; j < 3; ++j) specularSum[j] += l.specular[j] * f;
            }
        }
    }
    const float cdc[3] = {cd.r, cd.g, cd.b}, cac[3] = {ca.r, ca.g, ca.b}, cec[3] = {ce.r, ce.g, ce.b};
    const float csc[3] = {cs.r, cs.g, cs.b};
    for (int j = 0; j < 3; ++j) {
        out.s.diffuse[j] = Clamp01(cec[j] + cac[j] * ambientSum[j] + cdc[j] * diffuseSum[j]) * 255.0f;
        out.s.specular[j] = Clamp01(csc[j] * specularSum[j]) * 255.0f;
    }
    out.s.diffuse[3] = Clamp01(cd.a) * 255.0f;
    out.s.specular[3] = 0.0f;
}

void VertexPipeline::Project(ClipVertex& v) const
{
    const float rhw = 1.0f / v.w;
    v.s.x = static_cast<float>(viewport_.X) + (1.0f + v.x * rhw) * static_cast<float>(viewport_.Width) * 0.5f;
    v.s.y = static_cast<float>(viewport_.Y) + (1.0f - v.y * rhw) * static_cast<float>(viewport_.Height) * 0.5f;
    v.s.z = viewport_.MinZ + v.z * rhw * (viewport_.MaxZ - viewport_.MinZ);
    v.s.rhw = rhw;
}

void VertexPipeline::DrawTriangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                                  Rasterizer& rasterizer) const
{
    if (transformed_) {
        DrawScreenTriangle(a.s, b.s, c.s, rasterizer);
        return;
    }
    const unsigned codes[3] = {a.codes, b.codes, c.codes};
    if (codes[0] & codes[1] & codes[2]) return;
    if ((codes[0] | codes[1] | codes[2]) == 0) {
        rasterizer.Triangle(a.s, b.s, c.s); // projected when processed
        return;
    }

    // Sutherland-Hodgman in clip space, where all attributes are linear.
    ClipVertex bufferA[16], bufferB[16];
    ClipVertex* poly = bufferA;
    ClipVertex* next = bufferB;
    int count = 3;
    poly[0] = a, poly[1] = b, poly[2] = c;
    const unsigned any = codes[0] | codes[1] | codes[2];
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

bool VertexPipeline::DrawTrianglePair(const ClipVertex* const first[3], const ClipVertex* const second[3],
                                      Rasterizer& rasterizer) const
{
    for (const ClipVertex* const* triangle : {first, second})
        for (int i = 0; i < 3; ++i) {
            const ClipVertex& v = *triangle[i];
            if (transformed_ ? !InsideScreenGuard(v.s) : v.codes != 0) return false;
        }
    const ScreenVertex* a[3] = {&first[0]->s, &first[1]->s, &first[2]->s};
    const ScreenVertex* b[3] = {&second[0]->s, &second[1]->s, &second[2]->s};
    rasterizer.TrianglePair(a, b);
    return true;
}

void VertexPipeline::DrawScreenTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c,
                                        Rasterizer& rasterizer) const
{
    if (InsideScreenGuard(a) && InsideScreenGuard(b) && InsideScreenGuard(c)) {
        rasterizer.Triangle(a, b, c);
        return;
    }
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

UINT VertexPipeline::IndexAt(UINT i) const
{
    if (call_.indices16) return call_.indices16[i];
    if (call_.indices32) return call_.indices32[i];
    return i;
}

HRESULT VertexPipeline::Prepare(const DrawCall& call, const DeviceState& state)
{
    count_ = 0;
    reachArea_ = 0.0;
    call_ = call;
    layout_ = DescribeFvf(call.fvf);
    if (!layout_.valid || !call.vertices || call.stride < static_cast<UINT>(layout_.size))
        return D3DERR_INVALIDCALL;
    const UINT count = VerticesFor(call.type, call.primitiveCount);
    if (count == 0) return call.primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;

    // The highest vertex used must lie inside the vertex data.
    UINT highest = count - 1;
    if (call.indices16 || call.indices32) {
        highest = 0;
        for (UINT i = 0; i < count; ++i)
            highest = std::max(highest, IndexAt(i));
    }
    if (size_t{highest} * call.stride + static_cast<size_t>(layout_.size) > call.vertexBytes)
        return D3DERR_INVALIDCALL;

    PrepareStates(state, layout_);
    pointSize_ = StateFloat(state.renderStates[D3DRS_POINTSIZE]);
    processed_.resize(size_t{highest} + 1);
    used_.assign(size_t{highest} + 1, 0);
    for (UINT i = 0; i < count; ++i)
        used_[IndexAt(i)] = 1;
    for (UINT index = 0; index <= highest; ++index) {
        if (!used_[index]) continue;
        ClipVertex& v = processed_[index];
        ProcessVertex(call.vertices + size_t{index} * call.stride, layout_, v);
        v.codes = 0;
        if (!transformed_) {
            for (int p = 0; p < kClipPlanes; ++p)
                v.codes |= static_cast<unsigned>(PlaneDistance(p, v.x, v.y, v.z, v.w) < 0.0f) << p;
            if (v.codes == 0) Project(v);
        }
    }
    count_ = count;
    FindReach();
    return D3D_OK;
}

void VertexPipeline::FindReach()
{
    const float width = static_cast<float>(viewport_.Width), height = static_cast<float>(viewport_.Height);
    // Points reach half their size around their vertex; a size from the vertices may be anything.
    float margin = 1.0f;
    if (call_.type == D3DPT_POINTLIST) {
        if (layout_.pointSize >= 0 || !(pointSize_ < width + height)) {
            reachArea_ = double(width) * height;
            return;
        }
        margin += std::max(pointSize_, 0.0f) * 0.5f;
    }
    float left = width, top = height, right = 0.0f, bottom = 0.0f;
    for (size_t i = 0; i < processed_.size(); ++i) {
        if (!used_[i]) continue;
        const ClipVertex& v = processed_[i];
        // Clipped triangles may reach anywhere in the viewport.
        if (v.codes != 0 || !(std::fabs(v.s.x) < 1e9f && std::fabs(v.s.y) < 1e9f)) {
            reachArea_ = double(width) * height;
            return;
        }
        left = std::min(left, v.s.x - static_cast<float>(viewport_.X));
        right = std::max(right, v.s.x - static_cast<float>(viewport_.X));
        top = std::min(top, v.s.y - static_cast<float>(viewport_.Y));
        bottom = std::max(bottom, v.s.y - static_cast<float>(viewport_.Y));
    }
    const float w = std::clamp(right + margin, 0.0f, width) - std::clamp(left - margin, 0.0f, width);
    const float h = std::clamp(bottom + margin, 0.0f, height) - std::clamp(top - margin, 0.0f, height);
    reachArea_ = std::max(0.0, double(w) * h);
}

void VertexPipeline::Assemble(Rasterizer& rasterizer) const
{
    const UINT count = count_;
    auto vertex = [&](UINT i) -> const ClipVertex& { return processed_[IndexAt(i)]; };
    switch (call_.type) {
    case D3DPT_POINTLIST:
        for (UINT i = 0; i < count; ++i) {
            const float size =
                layout_.pointSize >= 0
                    ? ReadFloat(call_.vertices + size_t{IndexAt(i)} * call_.stride + layout_.pointSize)
                    : pointSize_;
            DrawPoint(vertex(i), size, rasterizer);
        }
        break;
    case D3DPT_TRIANGLELIST:
        for (UINT i = 0; i + 2 < count; i += 3) {
            const ClipVertex* first[3] = {&vertex(i), &vertex(i + 1), &vertex(i + 2)};
            if (i + 5 < count) {
                const ClipVertex* second[3] = {&vertex(i + 3), &vertex(i + 4), &vertex(i + 5)};
                if (DrawTrianglePair(first, second, rasterizer)) {
                    i += 3;
                    continue;
                }
            }
            DrawTriangle(*first[0], *first[1], *first[2], rasterizer);
        }
        break;
    case D3DPT_TRIANGLESTRIP:
        // Every other triangle of a strip is taken in reverse, so all keep the first one's winding.
        for (UINT i = 0; i + 2 < count; ++i) {
            const ClipVertex& a = vertex(i);
            const ClipVertex& b = vertex(i + 1);
            const ClipVertex& c = vertex(i + 2);
            if (i % 2 == 0)
                DrawTriangle(a, b, c, rasterizer);
            else
                DrawTriangle(b, a, c, rasterizer);
        }
        break;
    case D3DPT_TRIANGLEFAN:
        for (UINT i = 1; i + 1 < count; ++i)
            DrawTriangle(vertex(0), vertex(i), vertex(i + 1), rasterizer);
        break;
    default:
        break;
    }
}

} // namespace platform::d3d
