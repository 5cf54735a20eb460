// Choosing faces with fontconfig and rendering them with FreeType, sized as GDI sizes its fonts.
#include "gdi/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace platform::gdi {
namespace {

// The faces that stand in for the ones the program names, best first; DejaVu Sans is always the last resort.
struct Alias {
    // The name the program asks for, compared with it case-insensitively in Choose.
    const char* face;
    // fontconfig families tried in this order before the general fallbacks.
    std::vector<const char*> families;
    int minimumWeight; // a face whose name says "Black" or "Bold" is heavy whatever weight was asked
};

// The table is built once, on the first call.
const std::vector<Alias>& Aliases()
{
    static const std::vector<Alias> aliases = {
        {"Arial", {"Liberation Sans", "Arimo"}, 0},
        {"Arial Black", {"Liberation Sans", "DejaVu Sans"}, FW_BLACK},
        {"Comic Sans MS", {"Comic Neue"}, 0},
        {"Impact", {"Bebas Neue"}, 0},
        {"Times New Roman", {"Liberation Serif"}, 0},
        {"Courier New", {"Liberation Mono", "DejaVu Sans Mono"}, 0},
        {"Courier", {"Liberation Mono", "DejaVu Sans Mono"}, 0},
        {"System", {"DejaVu Sans"}, 0},
        {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}, 0},
        {"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans"}, 0},
        {"MS Shell Dlg 2", {"Liberation Sans", "DejaVu Sans"}, 0},
        {"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans"}, 0},
        {"Tahoma", {"DejaVu Sans"}, 0},
        {"Verdana", {"DejaVu Sans"}, 0},
    };
    return aliases;
}

struct Library {
    std::mutex lock; // FreeType and fontconfig calls of all faces go through here
    FT_Library freetype = nullptr;
    // Set before initialisation, so a failed FreeType start is not retried: freetype stays null
    // and Open gives null from then on.
    bool ready = false;
    // Keyed by file, face index, height, width, italic, monochrome and chosen weight; weak
    // pointers leave the faces' lifetime to their users, and expired entries stay in the map until
    // reused.
    std::map<std::tuple<std::string, int, long, long, bool, bool, int>, std::weak_ptr<FontFace>> faces;
};

Library& TheLibrary()
{
    static auto* library = new Library;
    if (!library->ready) {
        library->ready = true;
        FcInit();
        // fontconfig keeps its configuration and caches until told to let go.
        std::atexit(FcFini);
        if (FT_Init_FreeType(&library->freetype) != 0) library->freetype = nullptr;
    }
    return *library;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
    // The weight is in fontconfig's scale, converted back with FcWeightToOpenType in Open.
    int weight = FC_WEIGHT_REGULAR; // of the face found
    int slant = FC_SLANT_ROMAN;
};

// Asks fontconfig for the best face of one family; false when it only has something of another family.
bool MatchFamily(const char* family, int weight, bool italic, Match& out)
{
    FcPattern* pattern = FcPatternCreate();
    // The weight is handed over on fontconfig's scale and only scalable faces are asked for.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    FcChar8* file = nullptr;
    FcChar8* foundFamily = nullptr;
    // fontconfig always offers its best substitute, so the family it reports must equal the one
    // asked for, ignoring case.
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
              FcPatternGetString(found, FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
              strcasecmp(reinterpret_cast<const char*>(foundFamily), family) == 0;
    if (ok) {
        out.file = reinterpret_cast<const char*>(file);
        out.family = reinterpret_cast<const char*>(foundFamily);
        // Index, weight and slant are left as they were when the match lacks them.
        FcPatternGetInteger(found, FC_INDEX, 0, &out.index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &out.weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &out.slant);
    }
    FcPatternDestroy(found);
    return ok;
}

bool Choose(const LOGFONTA& font, int& weight, Match& match)
{
    std::string face(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
    // FW_DONTCARE counts as FW_NORMAL; an alias may raise the weight further: "Arial Black" at
    // FW_DONTCARE is chosen at FW_BLACK.
    weight = font.lfWeight == FW_DONTCARE ? FW_NORMAL : static_cast<int>(font.lfWeight);
    std::vector<std::string> families;
    for (const Alias& alias : Aliases())
        if (strcasecmp(alias.face, face.c_str()) == 0) {
            for (const char* f : alias.families)
                families.emplace_back(f);
            weight = std::max(weight, alias.minimumWeight);
        }
    // A name without an alias is tried as a family itself; an empty name goes straight to the
    // fallbacks.
    if (families.empty() && !face.empty()) families.push_back(face);
    families.emplace_back("DejaVu Sans");
    families.emplace_back("Liberation Sans");
    for (const std::string& family : families)
        if (MatchFamily(family.c_str(), weight, font.lfItalic != 0, match)) return true;
    // Whatever fontconfig offers, as long as it is a file FreeType can read.
    FcPattern* pattern = FcPatternCreate();
    // An empty pattern gets fontconfig's default face; its weight stays regular in the match, so
    // bold requests against it are emboldened.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    FcChar8* file = nullptr;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) match.file = reinterpret_cast<const char*>(file), match.family = "(default)";
    FcPatternDestroy(found);
    return ok;
}

long Round(double v)
{
    // Halves round away from zero.
    return static_cast<long>(std::lround(v));
}

} // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    bool emboldened = false; // the face is lighter than asked: glyphs are made bolder
    bool slanted = false;    // the face is upright but italic was asked
    bool monochrome = false; // NONANTIALIASED_QUALITY
    // Embolden strength in 26.6 fixed-point pixels.
    FT_Pos strength = 0;
};

FontFace::~FontFace()
{
    // The lock is taken because all faces share one FreeType library.
    if (mImpl && mImpl->face) {
        std::lock_guard<std::mutex> guard(TheLibrary().lock);
        FT_Done_Face(mImpl->face);
    }
}

std::shared_ptr<FontFace> FontFace::Open(const LOGFONTA& font)
{
    Library& library = TheLibrary();
    // The whole open, including the cache lookup and store, runs under the library lock.
    std::lock_guard<std::mutex> guard(library.lock);
    if (!library.freetype) return nullptr;
    int weight = FW_NORMAL;
    Match match;
    if (!Choose(font, weight, match)) return nullptr;
    const bool monochrome = font.lfQuality == NONANTIALIASED_QUALITY;
    const auto key = std::make_tuple(match.file, match.index, static_cast<long>(font.lfHeight),
                                     static_cast<long>(font.lfWidth), font.lfItalic != 0, monochrome, weight);
    // The lookup inserts an empty entry when the key is new; an expired entry locks to null too,
    // and the new face is stored at the end.
    if (auto existing = library.faces[key].lock()) return existing;

    FT_Face face = nullptr;
    if (FT_New_Face(library.freetype, match.file.c_str(), match.index, &face) != 0) return nullptr;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // The face's Windows metrics when it has them, else its horizontal header.
    const auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const double units = face->units_per_EM > 0 ? face->units_per_EM : 1000;
    double winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    double winDescent = os2 && os2->usWinDescent ? os2->usWinDescent : -face->descender;
    // A face with no usable vertical metrics gets 80% ascent and 20% descent: 800 and 200 for 1000
    // units.
    if (winAscent + winDescent <= 0) winAscent = units * 0.8, winDescent = units * 0.2;
    const double averageUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;

    // GDI's sizes: a positive height is the cell, a negative one the em; 0 asks for the usual 16-pixel cell.
    const long requested = font.lfHeight == 0 ? 16 : font.lfHeight;
    // With 1000 units, ascent 900 and descent 300, a height of 24 gives an em of 24 × 1000 / 1200
    // = 20 pixels, and a height of -20 gives the same 20-pixel em.
    const double emPixels = requested > 0 ? requested * units / (winAscent + winDescent) : -requested;
    const double yScale = emPixels / units;
    // A width is scaled so the average character comes out that wide: with an average of 500
    // units, a width of 8 gives 16 pixels per em; zero keeps the em square.
    const double widthPixels = font.lfWidth != 0 ? std::abs(font.lfWidth) * units / averageUnits : emPixels;
    const double xScale = widthPixels / units;
    // Sizes are 26.6 fixed point at 72 dpi, so one point is one pixel.
    FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(widthPixels * 64)),
                     static_cast<FT_F26Dot6>(std::lround(emPixels * 64)), 72, 72);

    std::shared_ptr<FontFace> result(new FontFace);
    result->mImpl = std::make_unique<Impl>();
    result->mImpl->face = face;
    result->mImpl->monochrome = monochrome;
    // A face lighter than the weight asked for is emboldened, as GDI does.
    const int foundWeight = static_cast<int>(FcWeightToOpenType(match.weight));
    if (weight >= FW_SEMIBOLD && foundWeight < FW_SEMIBOLD) {
        result->mImpl->emboldened = true;
        // The strength is a twenty-fourth of the em in 26.6 pixels, at least half a pixel: a
        // 20-pixel em is 1280, giving 53.
        result->mImpl->strength =
            std::max<FT_Pos>(FT_MulFix(face->units_per_EM, face->size->metrics.y_scale) / 24, 32);
    }
    // Only an upright face is slanted; a face already italic or oblique is used as found.
    result->mImpl->slanted = font.lfItalic && match.slant == FC_SLANT_ROMAN;
    result->underline = font.lfUnderline != 0;
    result->strikeOut = font.lfStrikeOut != 0;

    FontMetrics& m = result->mMetrics;
    m.ascent = static_cast<int>(Round(winAscent * yScale));
    // A positive height is kept as the cell exactly; in the example above, height -20 gives
    // round(1200 × 0.02) = 24 and ascent 18.
    m.height = requested > 0 ? static_cast<int>(requested)
                             : static_cast<int>(Round((winAscent + winDescent) * yScale));
    m.descent = m.height - m.ascent;
    m.internalLeading = m.height - static_cast<int>(Round(emPixels));
    // The typographic line spacing that goes beyond the cell becomes external leading, never below
    // zero.
    m.externalLeading =
        os2 ? std::max(0, static_cast<int>(Round((os2->sTypoLineGap + os2->sTypoAscender -
                                                  os2->sTypoDescender - (winAscent + winDescent)) *
                                                 yScale)))
            : 0;
    m.averageWidth = static_cast<int>(Round(averageUnits * xScale));
    m.maxWidth = static_cast<int>(Round((face->bbox.xMax - face->bbox.xMin) * xScale));
    m.weight = weight;
    m.italic = font.lfItalic != 0;
    // FreeType gives the underline position as negative below the baseline; it is negated here,
    // and both values are at least one pixel.
    m.underlinePosition = std::max(1, static_cast<int>(Round(-face->underline_position * yScale)));
    m.underlineThickness = std::max(1, static_cast<int>(Round(face->underline_thickness * yScale)));
    m.family = match.family;
    m.file = match.file;
    library.faces[key] = result;
    return result;
}

const Glyph& FontFace::GetGlyph(char32_t character)
{
    // Glyphs are cached per face, including failed ones, so a character is loaded only once.
    auto it = mGlyphs.find(character);
    if (it != mGlyphs.end()) return it->second;
    Glyph glyph;
    {
        std::lock_guard<std::mutex> guard(TheLibrary().lock);
        FT_Face face = mImpl->face;
        // A character the face lacks gets glyph index 0, the face's missing-glyph shape.
        const FT_UInt index = FT_Get_Char_Index(face, character);
        const FT_Int32 flags = mImpl->monochrome ? (FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) : FT_LOAD_DEFAULT;
        if (FT_Load_Glyph(face, index, flags) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
                if (mImpl->slanted) {
                    // In 16.16 fixed point, 0x0366A is about 0.2126, so each point moves right by
                    // a fifth of its height.
                    FT_Matrix shear{0x10000, 0x0366A, 0,
                                    0x10000}; // about 12 degrees, as synthetic italics lean
                    FT_Outline_Transform(&slot->outline, &shear);
                }
                // Emboldening comes after the shear, so the added weight follows the slanted
                // outline.
                if (mImpl->emboldened) FT_Outline_Embolden(&slot->outline, mImpl->strength);
            }
            // The 26.6 advance is rounded to whole pixels: 600 becomes 9; emboldening adds its
            // strength the same way, 53 adding 1.
            glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
            if (mImpl->emboldened) glyph.advance += static_cast<int>((mImpl->strength + 32) >> 6);
            if (FT_Render_Glyph(slot, mImpl->monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bitmap = slot->bitmap;
                glyph.left = slot->bitmap_left;
                glyph.top = slot->bitmap_top;
                glyph.width = static_cast<int>(bitmap.width);
                glyph.height = static_cast<int>(bitmap.rows);
                glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.height, 0);
                for (int y = 0; y < glyph.height; ++y) {
                    const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
                    for (int x = 0; x < glyph.width; ++x) {
                        const bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
                        // Monochrome rows pack eight pixels per byte, highest bit first: pixel 10
                        // is bit 5 of byte 1, expanded to 0 or 255.
                        const uint8_t value = mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
                        glyph.coverage[static_cast<size_t>(y) * glyph.width + x] = value;
                    }
                }
            }
        }
    }
    return mGlyphs.emplace(character, std::move(glyph)).first->second;
}

int FontFace::TextWidth(const wchar_t* text, size_t count)
{
    // Rounded advances are summed with no kerning, so rounding builds up across the text.
    int width = 0;
    for (size_t i = 0; i < count; ++i)
        width += GetGlyph(static_cast<char32_t>(text[i])).advance;
    return width;
}

} // namespace platform::gdi
