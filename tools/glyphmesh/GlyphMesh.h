#pragma once
// Three-dimensional letters for the heads-up display's mesh font: a glyph's outline, taken from a font with
// FreeType and flattened into polygons, becomes a closed solid: the front face (tessellated with the GLU
// tessellator), the same face at the back and the walls between them.
#include <cstdint>
#include <string>
#include <vector>

struct Vec3 {
    double x, y, z;
};

struct Triangle {
    uint32_t v[3];
    uint32_t material; // 0 the faces, 1 the walls
};

struct Mesh {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals; // one per position
    std::vector<Triangle> triangles;
};

// A closed polygon in glyph-box pixels (x to the right, y downwards).
using Contour = std::vector<std::pair<double, double>>;

// The glyph box of the mesh font: 20 wide, 30 high, 12 deep. The front face lies at z = 0 and the back at
// z = depth: the game mirrors z when it draws, so the front faces the viewer.
struct GlyphBox {
    double width = 20.0;
    double height = 30.0;
    double depth = 12.0;
};

// The solid for a set of contours (filled by the non-zero winding rule, as TrueType outlines are). Every
// triangle is wound so that it is clockwise when seen from outside after that mirroring, the way Direct3D
// culls counter-clockwise faces.
Mesh Extrude(const std::vector<Contour>& contours, const GlyphBox& box);

// A text-format DirectX file holding the mesh with its normals, face and wall materials.
std::string WriteXFile(const Mesh& mesh, const std::string& name);
