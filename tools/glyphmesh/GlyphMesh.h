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

// Where a letter sits in the glyph box. The game places the i-th character of a text at i x box width x
// advance, and that step does not grow with the size it draws at: its messages are drawn at twice the size
// and more with an advance of 1, its score at 1.4 times the size with an advance of 1. So a letter with its
// spacing takes half the box's width: a cell of that width, centred across the box, holds the letter as the
// font spaces it, no closer than the margin to either side, and capitals of the given height are centred
// down the box.
struct GlyphLayout {
    double cell = 10.0;
    double margin = 0.5;
    double capHeight = 14.0;
};

// What the layout needs of a font, in font units: the width it advances by after a letter (one for all of
// them in a fixed-width font; the widest of the digits otherwise) and the height of its capitals.
struct FontMetrics {
    double advance;
    double capHeight;
};

// Moves a letter's contours from font units (x to the right, y upwards from the baseline, the pen at x = 0)
// into box pixels: the font's advance scaled to the cell and the letter's own advance centred in it; an
// outline that would come closer to the cell's sides than the margin is moved back, or squeezed across when
// it is too wide for the room between the margins.
void PlaceGlyph(std::vector<Contour>& contours, double glyphAdvance, const FontMetrics& font,
                const GlyphBox& box, const GlyphLayout& layout = {});

// The solid for a set of contours (filled by the non-zero winding rule, as TrueType outlines are). Every
// triangle is wound so that it is clockwise when seen from outside after that mirroring, the way Direct3D
// culls counter-clockwise faces.
Mesh Extrude(const std::vector<Contour>& contours, const GlyphBox& box);

// A text-format DirectX file holding the mesh with its normals, face and wall materials.
std::string WriteXFile(const Mesh& mesh, const std::string& name);
