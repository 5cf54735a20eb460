#include "GlyphMesh.h"

#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <stdexcept>

namespace {

// What the tessellator callbacks fill: the points (the contours' own and those made where edges cross) and
// the triangles of the front face.
struct Tessellation {
    std::deque<std::array<GLdouble, 3>> points;
    bool boundary = false;
    std::vector<uint32_t> pending;
    std::vector<std::array<uint32_t, 3>> triangles;
    std::vector<std::vector<uint32_t>> loops;
    GLenum error = 0;
};

void* IndexData(size_t i)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(i));
}
uint32_t DataIndex(void* data)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
}

void GLAPIENTRY OnBegin(GLenum, void* user)
{
    static_cast<Tessellation*>(user)->pending.clear();
}

void GLAPIENTRY OnVertex(void* vertex, void* user)
{
    auto* t = static_cast<Tessellation*>(user);
    t->pending.push_back(DataIndex(vertex));
    if (!t->boundary && t->pending.size() == 3) {
        t->triangles.push_back({t->pending[0], t->pending[1], t->pending[2]});
        t->pending.clear();
    }
}

void GLAPIENTRY OnEnd(void* user)
{
    auto* t = static_cast<Tessellation*>(user);
    if (t->boundary) t->loops.push_back(t->pending);
}

// With an edge-flag callback the tessellator hands out separate triangles only (no fans or strips).
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* user)
{
    auto* t = static_cast<Tessellation*>(user);
    t->points.push_back({coords[0], coords[1], 0.0});
    *out = IndexData(t->points.size() - 1);
}

void GLAPIENTRY OnError(GLenum error, void* user)
{
    static_cast<Tessellation*>(user)->error = error;
}

// Non-zero winding number of a point against the contours.
bool Inside(const std::vector<Contour>& contours, double x, double y)
{
    int winding = 0;
    for (const Contour& c : contours) {
        for (size_t i = 0; i < c.size(); ++i) {
            auto [x0, y0] = c[i];
            auto [x1, y1] = c[(i + 1) % c.size()];
            if (y0 <= y) {
                if (y1 > y && (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) > 0) ++winding;
            } else if (y1 <= y && (x1 - x0) * (y - y0) - (x - x0) * (y1 - y0) < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

Vec3 Cross(const Vec3& a, const Vec3& b, const Vec3& c)
{
    Vec3 u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

double Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Orders a triangle so that its winding normal points against the outward normal (see the header).
void AddOriented(Mesh& mesh, uint32_t a, uint32_t b, uint32_t c, const Vec3& outward, uint32_t material)
{
    Vec3 n = Cross(mesh.positions[a], mesh.positions[b], mesh.positions[c]);
    if (Dot(n, outward) > 0) std::swap(b, c);
    mesh.triangles.push_back({{a, b, c}, material});
}

} // namespace

namespace {

// One pass of the GLU tessellator over the contours: the triangles that fill them, or (boundary) the loops
// around the filled region, with overlaps resolved and the points where edges cross added.
Tessellation Tessellate(const std::vector<Contour>& contours, bool boundary)
{
    Tessellation t;
    t.boundary = boundary;
    GLUtesselator* tess = gluNewTess();
    if (!tess) throw std::runtime_error("no GLU tessellator");
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(OnBegin));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(OnVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(OnEnd));
    if (!boundary) gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(OnEdgeFlag));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(OnCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(OnError));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, boundary ? GL_TRUE : GL_FALSE);
    gluTessNormal(tess, 0.0, 0.0, 1.0);
    for (const Contour& c : contours)
        for (auto [x, y] : c)
            t.points.push_back({x, y, 0.0});
    gluTessBeginPolygon(tess, &t);
    size_t index = 0;
    for (const Contour& c : contours) {
        gluTessBeginContour(tess);
        for (size_t i = 0; i < c.size(); ++i, ++index)
            gluTessVertex(tess, t.points[index].data(), IndexData(index));
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    if (t.error) throw std::runtime_error(reinterpret_cast<const char*>(gluErrorString(t.error)));
    return t;
}

} // namespace

void PlaceGlyph(std::vector<Contour>& contours, double glyphAdvance, const FontMetrics& font,
                const GlyphBox& box, const GlyphLayout& layout)
{
    if (contours.empty()) return;
    const double sx = layout.cell / font.advance, sy = layout.capHeight / font.capHeight;
    const double cellLeft = (box.width - layout.cell) / 2;
    const double baseline = (box.height + layout.capHeight) / 2;
    // What the outline may cover across: the cell less a margin on either side.
    const double left = cellLeft + layout.margin, right = cellLeft + layout.cell - layout.margin;
    double minX = 1e300, maxX = -1e300;
    for (const Contour& c : contours)
        for (auto [x, y] : c)
            minX = std::min(minX, x), maxX = std::max(maxX, x);
    // The letter's advance centred in the cell; an outline that would reach past the margins is moved back
    // between them, or squeezed to fit when it is wider than the room between them.
    double scaleX = sx;
    if ((maxX - minX) * sx > right - left) scaleX = (right - left) / (maxX - minX);
    double pen = cellLeft + (layout.cell - glyphAdvance * sx) / 2;
    pen = std::clamp(pen, left - minX * scaleX, std::max(left - minX * scaleX, right - maxX * scaleX));
    for (Contour& c : contours)
        for (auto& [x, y] : c)
            x = pen + x * scaleX, y = baseline - y * sy;
}

Mesh Extrude(const std::vector<Contour>& contours, const GlyphBox& box)
{
    Mesh mesh;
    if (contours.empty()) return mesh;
    // First the loops around the filled region (overlaps resolved, crossing points added), then the faces
    // filled from those loops: so the faces meet the walls along the same edges, with no vertex of one lying
    // in the middle of an edge of the other, and the solid is closed.
    Tessellation edges = Tessellate(contours, true);
    std::vector<Contour> loops;
    for (const auto& loop : edges.loops) {
        Contour c;
        for (uint32_t i : loop)
            c.push_back({edges.points[i][0], edges.points[i][1]});
        loops.push_back(c);
    }
    Tessellation t = Tessellate(loops, false);

    // Front (z = 0) and back (z = depth) faces share the tessellation.
    const uint32_t count = static_cast<uint32_t>(t.points.size());
    for (const auto& p : t.points) {
        mesh.positions.push_back({p[0], p[1], 0.0});
        mesh.normals.push_back({0.0, 0.0, -1.0});
    }
    for (const auto& p : t.points) {
        mesh.positions.push_back({p[0], p[1], box.depth});
        mesh.normals.push_back({0.0, 0.0, 1.0});
    }
    // The tessellator winds all its triangles one way; turn them all together (decided by their total area,
    // so that the slivers of no area it makes along straight runs of points keep the same winding and the
    // surface stays closed). Front faces are clockwise on the screen: (b - a) x (c - a) has a positive z.
    double area = 0;
    for (const auto& tri : t.triangles) {
        const auto &a = t.points[tri[0]], &b = t.points[tri[1]], &c = t.points[tri[2]];
        area += (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    }
    const bool turn = area < 0;
    for (const auto& tri : t.triangles) {
        uint32_t a = tri[0], b = turn ? tri[2] : tri[1], c = turn ? tri[1] : tri[2];
        mesh.triangles.push_back({{a, b, c}, 0});
        mesh.triangles.push_back({{count + a, count + c, count + b}, 0});
    }

    // Walls: one flat quad per edge of the filled region's boundary (so edges inside overlapping contours get
    // none), facing away from the filled side.
    for (const Contour& loop : loops) {
        for (size_t i = 0; i < loop.size(); ++i) {
            auto [x0, y0] = loop[i];
            auto [x1, y1] = loop[(i + 1) % loop.size()];
            double dx = x1 - x0, dy = y1 - y0;
            double length = std::hypot(dx, dy);
            if (length < 1e-9) continue;
            Vec3 n{dy / length, -dx / length, 0.0};
            double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
            if (Inside(contours, mx + n.x * 0.01, my + n.y * 0.01)) n = {-n.x, -n.y, 0.0};
            uint32_t base = static_cast<uint32_t>(mesh.positions.size());
            mesh.positions.push_back({x0, y0, 0.0});
            mesh.positions.push_back({x1, y1, 0.0});
            mesh.positions.push_back({x1, y1, box.depth});
            mesh.positions.push_back({x0, y0, box.depth});
            for (int k = 0; k < 4; ++k)
                mesh.normals.push_back(n);
            AddOriented(mesh, base, base + 1, base + 2, n, 1);
            AddOriented(mesh, base, base + 2, base + 3, n, 1);
        }
    }
    return mesh;
}

namespace {

void Append(std::string& out, const char* format, double a, double b, double c, const char* end)
{
    char line[128];
    std::snprintf(line, sizeof line, format, a, b, c, end);
    out += line;
}

const char* Separator(size_t i, size_t count)
{
    return i + 1 < count ? "," : ";";
}

} // namespace

std::string WriteXFile(const Mesh& mesh, const std::string& name)
{
    std::string out =
        "xof 0303txt 0032\n\n// " + name + ": one letter of the heads-up display's mesh font.\n\n";
    out += "Mesh " + name + " {\n " + std::to_string(mesh.positions.size()) + ";\n";
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        const Vec3& p = mesh.positions[i];
        Append(out, " %.6f;%.6f;%.6f;%s\n", p.x, p.y, p.z, Separator(i, mesh.positions.size()));
    }
    out += " " + std::to_string(mesh.triangles.size()) + ";\n";
    auto faces = [&](std::string& text) {
        for (size_t i = 0; i < mesh.triangles.size(); ++i) {
            const Triangle& t = mesh.triangles[i];
            text += " 3;" + std::to_string(t.v[0]) + "," + std::to_string(t.v[1]) + "," +
                    std::to_string(t.v[2]) + ";" + Separator(i, mesh.triangles.size()) + "\n";
        }
    };
    faces(out);
    out += "\n MeshNormals {\n  " + std::to_string(mesh.normals.size()) + ";\n";
    for (size_t i = 0; i < mesh.normals.size(); ++i) {
        const Vec3& n = mesh.normals[i];
        Append(out, "  %.6f;%.6f;%.6f;%s\n", n.x, n.y, n.z, Separator(i, mesh.normals.size()));
    }
    out += "  " + std::to_string(mesh.triangles.size()) + ";\n";
    faces(out);
    out += " }\n\n MeshMaterialList {\n  2;\n  " + std::to_string(mesh.triangles.size()) + ";\n";
    for (size_t i = 0; i < mesh.triangles.size(); ++i)
        out += "  " + std::to_string(mesh.triangles[i].material) +
               (i + 1 < mesh.triangles.size() ? "," : ";;") + "\n";
    out += "  Material Face {\n   1.000000;1.000000;1.000000;1.000000;;\n   12.000000;\n"
           "   0.400000;0.400000;0.400000;;\n   0.000000;0.000000;0.000000;;\n  }\n";
    out += "  Material Wall {\n   0.550000;0.550000;0.550000;1.000000;;\n   4.000000;\n"
           "   0.100000;0.100000;0.100000;;\n   0.000000;0.000000;0.000000;;\n  }\n";
    out += " }\n}\n";
    return out;
}
