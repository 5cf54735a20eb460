// glyphmesh FONT OUTDIR: writes the heads-up display's mesh font into OUTDIR: one text ".X" mesh per
// printable ASCII character and the table "font.tbl" that names them (bytes 0x00 0x01, then per glyph the
// character, the length of the name and the name; the mesh file is the name followed by ".X").
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GlyphMesh.h"

namespace {

// Curves are flattened into this many straight pieces.
constexpr int CONIC_STEPS = 6;
constexpr int CUBIC_STEPS = 8;

struct Outline {
    std::vector<Contour> contours; // in font units, y upwards
    FT_Vector last{};
};

Outline* Of(void* user)
{
    return static_cast<Outline*>(user);
}

int MoveTo(const FT_Vector* to, void* user)
{
    Outline* o = Of(user);
    o->contours.emplace_back();
    o->contours.back().push_back({double(to->x), double(to->y)});
    o->last = *to;
    return 0;
}

int LineTo(const FT_Vector* to, void* user)
{
    Outline* o = Of(user);
    o->contours.back().push_back({double(to->x), double(to->y)});
    o->last = *to;
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
{
    Outline* o = Of(user);
    for (int i = 1; i <= CONIC_STEPS; ++i) {
        double t = double(i) / CONIC_STEPS, u = 1 - t;
        o->contours.back().push_back({u * u * o->last.x + 2 * u * t * control->x + t * t * to->x,
                                      u * u * o->last.y + 2 * u * t * control->y + t * t * to->y});
    }
    o->last = *to;
    return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    Outline* o = Of(user);
    for (int i = 1; i <= CUBIC_STEPS; ++i) {
        double t = double(i) / CUBIC_STEPS, u = 1 - t;
        o->contours.back().push_back(
            {u * u * u * o->last.x + 3 * u * u * t * c1->x + 3 * u * t * t * c2->x + t * t * t * to->x,
             u * u * u * o->last.y + 3 * u * u * t * c1->y + 3 * u * t * t * c2->y + t * t * t * to->y});
    }
    o->last = *to;
    return 0;
}

// Drops the closing point that repeats the first and points that repeat their predecessor.
void Clean(Contour& c)
{
    Contour out;
    for (const auto& p : c)
        if (out.empty() || std::hypot(p.first - out.back().first, p.second - out.back().second) > 1e-9)
            out.push_back(p);
    while (out.size() > 1 &&
           std::hypot(out.front().first - out.back().first, out.front().second - out.back().second) < 1e-9)
        out.pop_back();
    c = out;
}

std::string GlyphName(unsigned char c)
{
    char name[16];
    std::snprintf(name, sizeof name, "glyph%02X", c);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: glyphmesh FONT OUTDIR\n", stderr);
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face)) {
        std::fprintf(stderr, "glyphmesh: cannot open the font %s\n", argv[1]);
        return 1;
    }
    // The layout's measures: the height of capital H, and the advance of the widest digit (of every letter in
    // a fixed-width font).
    FontMetrics metrics{0.0, 0.0};
    if (FT_Load_Char(face, 'H', FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 1;
    FT_BBox hbox;
    FT_Outline_Get_CBox(&face->glyph->outline, &hbox);
    metrics.capHeight = double(hbox.yMax);
    for (char digit = '0'; digit <= '9'; ++digit) {
        if (FT_Load_Char(face, digit, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 1;
        metrics.advance = std::max(metrics.advance, double(face->glyph->metrics.horiAdvance));
    }
    if (metrics.capHeight <= 0 || metrics.advance <= 0) {
        std::fprintf(stderr, "glyphmesh: the font %s has no capital H or no digits\n", argv[1]);
        return 1;
    }

    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    std::string table("\x00\x01", 2);
    const GlyphBox box;
    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    for (int code = 0x21; code <= 0x7E; ++code) {
        if (FT_Load_Char(face, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) continue;
        Outline outline;
        if (FT_Outline_Decompose(&face->glyph->outline, &funcs, &outline)) continue;
        for (Contour& c : outline.contours)
            Clean(c);
        outline.contours.erase(std::remove_if(outline.contours.begin(), outline.contours.end(),
                                              [](const Contour& c) { return c.size() < 3; }),
                               outline.contours.end());
        if (outline.contours.empty()) continue;
        PlaceGlyph(outline.contours, double(face->glyph->metrics.horiAdvance), metrics, box);
        Mesh mesh = Extrude(outline.contours, box);
        const std::string name = GlyphName(static_cast<unsigned char>(code));
        std::ofstream(out / (name + ".X"), std::ios::binary) << WriteXFile(mesh, name);
        table += static_cast<char>(code);
        table += static_cast<char>(name.size());
        table += name;
    }
    std::ofstream(out / "font.tbl", std::ios::binary) << table;
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
