#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "GlyphMesh.h"

namespace {

Contour Square(double x0, double y0, double x1, double y1, bool clockwise)
{
    Contour c{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    if (!clockwise) std::swap(c[1], c[3]);
    return c;
}

// The volume that the triangles enclose (divergence theorem). The mesh winds its triangles against their
// outward normals (clockwise as seen once the game mirrors z), so a closed, consistently wound solid gives
// minus its volume.
double SignedVolume(const Mesh& m)
{
    double v = 0;
    for (const Triangle& t : m.triangles) {
        const Vec3 &a = m.positions[t.v[0]], &b = m.positions[t.v[1]], &c = m.positions[t.v[2]];
        v += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
    }
    return v / 6;
}

// Every edge (by the positions of its ends) is used once in each direction: the solid is closed and its
// triangles agree on their winding.
bool ClosedAndConsistent(const Mesh& m)
{
    using Point = std::tuple<double, double, double>;
    std::map<std::pair<Point, Point>, int> edges;
    for (const Triangle& t : m.triangles)
        for (int k = 0; k < 3; ++k) {
            const Vec3 &a = m.positions[t.v[k]], &b = m.positions[t.v[(k + 1) % 3]];
            ++edges[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}];
        }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (count != 1 || back == edges.end() || back->second != 1) return false;
    }
    return true;
}

double ScreenCross(const Mesh& m, const Triangle& t)
{
    const Vec3 &a = m.positions[t.v[0]], &b = m.positions[t.v[1]], &c = m.positions[t.v[2]];
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

} // namespace

TEST(GlyphMesh, ExtrudesFilledRegionsIntoClosedSolids)
{
    const GlyphBox box;
    struct Case {
        const char* name;
        std::vector<Contour> contours;
        double area;
    } cases[] = {
        {"square", {Square(2, 4, 18, 26, true)}, 16 * 22},
        {"square of the other winding", {Square(2, 4, 18, 26, false)}, 16 * 22},
        // A ring: the hole winds the other way, so the non-zero rule leaves it open (an "O").
        {"ring", {Square(2, 4, 18, 26, true), Square(6, 8, 14, 22, false)}, 16 * 22 - 8 * 14},
        // Two squares of one winding overlap: the union counts once.
        {"overlap", {Square(2, 4, 12, 14, true), Square(8, 10, 18, 20, true)}, 100 + 100 - 16},
    };
    for (const Case& c : cases) {
        Mesh m = Extrude(c.contours, box);
        EXPECT_TRUE(ClosedAndConsistent(m)) << c.name;
        EXPECT_NEAR(SignedVolume(m), -c.area * box.depth, 1e-3) << c.name;
    }
}

TEST(GlyphMesh, FrontFacesTheViewerAndNormalsPointOutwards)
{
    Mesh m = Extrude({Square(2, 4, 18, 26, true), Square(6, 8, 14, 22, false)}, GlyphBox());
    int front = 0, back = 0;
    for (const Triangle& t : m.triangles) {
        const Vec3 &a = m.positions[t.v[0]], &b = m.positions[t.v[1]], &c = m.positions[t.v[2]];
        if (a.z == 0 && b.z == 0 && c.z == 0) {
            ++front;
            EXPECT_GT(ScreenCross(m, t), 0) << "front faces are clockwise on the screen";
            EXPECT_EQ(t.material, 0u);
        } else if (a.z == 12 && b.z == 12 && c.z == 12) {
            ++back;
            EXPECT_LT(ScreenCross(m, t), 0);
        } else {
            EXPECT_EQ(t.material, 1u);
        }
    }
    EXPECT_EQ(front, back);
    EXPECT_GE(front, 8);
    // Walls: the outer left wall faces -x, the hole's left wall faces +x (into the hole).
    int left = 0, holeLeft = 0;
    for (const Triangle& t : m.triangles) {
        if (t.material != 1) continue;
        double x[3] = {m.positions[t.v[0]].x, m.positions[t.v[1]].x, m.positions[t.v[2]].x};
        const Vec3& n = m.normals[t.v[0]];
        if (x[0] == 2 && x[1] == 2 && x[2] == 2) {
            ++left;
            EXPECT_EQ(n.x, -1.0);
        }
        if (x[0] == 6 && x[1] == 6 && x[2] == 6) {
            ++holeLeft;
            EXPECT_EQ(n.x, 1.0);
        }
    }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(holeLeft, 2);
}

TEST(GlyphMesh, WritesATextXFileWithTwoMaterials)
{
    Mesh m = Extrude({Square(2, 4, 18, 26, true)}, GlyphBox());
    std::string x = WriteXFile(m, "glyph48");
    EXPECT_EQ(x.compare(0, 16, "xof 0303txt 0032"), 0);
    EXPECT_NE(x.find("Mesh glyph48 {\n " + std::to_string(m.positions.size()) + ";\n"), std::string::npos);
    EXPECT_NE(x.find("MeshMaterialList {\n  2;\n  " + std::to_string(m.triangles.size()) + ";\n"),
              std::string::npos);
    EXPECT_EQ(std::count(x.begin(), x.end(), '{'), std::count(x.begin(), x.end(), '}'));
    // Arrays end with a doubled semicolon; no number is printed in any other form than %f.
    EXPECT_NE(x.find(";;\n 12;\n"), std::string::npos);
    EXPECT_EQ(x.find("e+"), std::string::npos);
}

// Letters laid out for a font whose advance is 600 units and whose capitals are 700 high: 60 units a pixel
// across, 50 down, into a cell of 10 pixels in the middle of the box with half a pixel of margin either side,
// capitals from y = 8 to the baseline at y = 22.
TEST(GlyphMesh, PlacesEachLetterInItsCellOfTheBox)
{
    const FontMetrics font{600, 700};
    struct Case {
        const char* name;
        double advance, left, right, bottom;
        double x0, x1, y0, y1;
    } cases[] = {
        {"a capital that fills its advance less the margins", 600, 30, 570, 0, 5.5, 14.5, 8, 22},
        {"a narrow letter of a narrow advance, centred", 300, 50, 250, 0, 50 / 6.0, 70 / 6.0, 8, 22},
        {"an outline wider than the cell, squeezed", 600, -100, 700, 0, 5.5, 14.5, 8, 22},
        {"an outline past its advance, moved back", 600, 200, 660, 0, 14.5 - 460 / 60.0, 14.5, 8, 22},
        {"a descender below the baseline", 600, 100, 500, -200, 5 + 100 / 60.0, 5 + 500 / 60.0, 8, 26},
    };
    for (const Case& c : cases) {
        std::vector<Contour> contours{Square(c.left, c.bottom, c.right, 700, true)};
        PlaceGlyph(contours, c.advance, font, GlyphBox());
        double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
        for (auto [x, y] : contours[0])
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        EXPECT_NEAR(x0, c.x0, 1e-9) << c.name;
        EXPECT_NEAR(x1, c.x1, 1e-9) << c.name;
        EXPECT_NEAR(y0, c.y0, 1e-9) << c.name;
        EXPECT_NEAR(y1, c.y1, 1e-9) << c.name;
    }
}
