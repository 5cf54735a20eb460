#pragma once
// Fonts: a LOGFONTA becomes a FreeType face chosen by fontconfig, sized the way GDI sizes fonts (a positive
// height is the cell height, ascent plus descent from the face's Windows metrics; a negative one the em
// height; a width scales the face so that its average character width is that many pixels), and its glyphs
// are rendered as 8-bit coverage. The faces the program names are served by free faces that stand in for
// them:
//   Arial -> Liberation Sans; Arial Black -> Liberation Sans Bold (else DejaVu Sans Bold);
//   Comic Sans MS -> Comic Neue; Impact -> Bebas Neue; anything not found -> DejaVu Sans.
// D3DX's fonts draw through the same faces.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gdi/Canvas.h"
#include "win32_gdi.h"

namespace platform::gdi {

struct FontMetrics {
    int height = 0; // ascent + descent
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0; // height minus the em height
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    int underlinePosition = 0; // pixels below the baseline
    int underlineThickness = 1;
    std::string family; // the face actually used
    std::string file;
};

struct Glyph {
    int advance = 0; // pixels to the next glyph's origin
    int left = 0;    // from the origin to the bitmap's left edge
    int top = 0;     // from the baseline up to the bitmap's top edge
    int width = 0;
    int height = 0;
    std::vector<uint8_t> coverage; // width x height, 0 (nothing) to 255 (covered)
};

class FontFace {
  public:
    // The face for a logical font; faces are shared between equal requests. Null only when no font at all
    // can be found on the system.
    static std::shared_ptr<FontFace> Open(const LOGFONTA& font);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return mMetrics; }
    const Glyph& GetGlyph(char32_t character);
    int TextWidth(const wchar_t* text, size_t count);

    // Draws a run of text with its first glyph's origin at (x, baseline) of the canvas, blending the colour
    // (0x00RRGGBB) by the glyphs' coverage, only where inside says so. Underline and strike-out as the font
    // asks.
    template <class Inside>
    void Draw(const Canvas& canvas, int x, int baseline, const wchar_t* text, size_t count, uint32_t pixel,
              Inside inside);

    bool underline = false;
    bool strikeOut = false;

  private:
    FontFace() = default;
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    FontMetrics mMetrics;
    std::unordered_map<char32_t, Glyph> mGlyphs;
};

inline uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha)
{
    if (alpha >= 255) return over;
    const unsigned inverse = 255 - alpha;
    const unsigned r = (((over >> 16) & 0xFF) * alpha + ((under >> 16) & 0xFF) * inverse + 127) / 255;
    const unsigned g = (((over >> 8) & 0xFF) * alpha + ((under >> 8) & 0xFF) * inverse + 127) / 255;
    const unsigned b = ((over & 0xFF) * alpha + (under & 0xFF) * inverse + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

template <class Inside>
void FontFace::Draw(const Canvas& canvas, int x, int baseline, const wchar_t* text, size_t count,
                    uint32_t pixel, Inside inside)
{
    int pen = x;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& glyph = GetGlyph(static_cast<char32_t>(text[i]));
        const int left = pen + glyph.left, top = baseline - glyph.top;
        for (int gy = 0; gy < glyph.height; ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= canvas.height) continue;
            uint32_t* row = canvas.Row(y);
            const uint8_t* cover = glyph.coverage.data() + static_cast<size_t>(gy) * glyph.width;
            for (int gx = 0; gx < glyph.width; ++gx) {
                const unsigned alpha = cover[gx];
                const int px = left + gx;
                if (!alpha || px < 0 || px >= canvas.width || !inside(px, y)) continue;
                row[px] = Blend(row[px], pixel, alpha);
            }
        }
        pen += glyph.advance;
    }
    auto line = [&](int y, int thickness) {
        for (int t = 0; t < thickness; ++t) {
            const int py = y + t;
            if (py < 0 || py >= canvas.height) continue;
            for (int px = std::max(x, 0); px < std::min(pen, canvas.width); ++px)
                if (inside(px, py)) canvas.Row(py)[px] = pixel;
        }
    };
    if (underline) line(baseline + mMetrics.underlinePosition, mMetrics.underlineThickness);
    if (strikeOut) line(baseline - mMetrics.ascent / 3, mMetrics.underlineThickness);
}

} // namespace platform::gdi
