// Fonts as GDI objects and text: TextOut with the text alignment and background mode, extents and metrics,
// and DrawText's lines, alignment, word breaks and clipping.
#include <cstring>
#include <string>
#include <vector>

#include "gdi/DeviceContext.h"
#include "gdi/FontFace.h"
#include "gdi/GdiObjects.h"
#include "win32_kernel.h"

namespace platform::gdi {
namespace {

// When the slot names no font the stock SYSTEM_FONT is used. Stock fonts are made without a face,
// so the face is opened here on first use and kept in the Font; the result is null only if no face
// can be opened.
FontFace* FaceOf(DeviceContext& dc)
{
    Font* font = FindFont(dc.state.font);
    if (!font) font = FindFont(GetStockObject(SYSTEM_FONT));
    if (!font) return nullptr;
    if (!font->face) font->face = FontFace::Open(font->logFont);
    return font->face.get();
}

// A negative count means the text ends at its terminator. MultiByteToWideChar runs twice, once for
// the length and once to convert; a length of 0 or below gives an empty string.
std::wstring Widen(const char* text, int count)
{
    if (!text) return {};
    if (count < 0) count = static_cast<int>(std::strlen(text));
    if (count == 0) return {};
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
    std::wstring wide(static_cast<size_t>(std::max(needed, 0)), L'\0');
    if (needed > 0) MultiByteToWideChar(CP_ACP, 0, text, count, wide.data(), needed);
    return wide;
}

// A negative count means the length up to the terminator.
size_t Length(const wchar_t* text, int count)
{
    if (!text) return 0;
    if (count >= 0) return static_cast<size_t>(count);
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Draws one run with its cell's top-left corner at (x, top) in logical coordinates.
void DrawRun(DeviceContext& dc, FontFace& face, int x, int top, const wchar_t* text, size_t count, int width,
             bool opaque, const pixman_region32_t* extraClip)
{
    DrawTarget target(dc);
    if (target.Empty()) return;
    pixman_region32_t clip;
    pixman_region32_init(&clip);
    // The target's clip is copied so that narrowing it by the extra clip leaves the device
    // context's own clip unchanged.
    pixman_region32_copy(&clip, const_cast<pixman_region32_t*>(&target.clip()));
    if (extraClip) {
        pixman_region32_t more;
        pixman_region32_init(&more);
        pixman_region32_copy(&more, const_cast<pixman_region32_t*>(extraClip));
        // The extra clip is in logical coordinates, so it is moved by the same offset as the text
        // before the intersection.
        pixman_region32_translate(&more, target.dx(), target.dy());
        pixman_region32_intersect(&clip, &clip, &more);
        pixman_region32_fini(&more);
    }
    const FontMetrics& m = face.Metrics();
    const int cx = x + target.dx(), cy = top + target.dy();
    const Canvas& canvas = target.canvas();
    // With an opaque background the cell, width pixels wide and m.height tall, is filled with the
    // background colour inside the clip before the glyphs go on top.
    if (opaque && width > 0) {
        const uint32_t background = PixelFromColour(dc.state.backgroundColour);
        for (int y = std::max(cy, 0); y < std::min(cy + m.height, canvas.height); ++y)
            for (int px = std::max(cx, 0); px < std::min(cx + width, canvas.width); ++px)
                if (pixman_region32_contains_point(&clip, px, y, nullptr)) canvas.Row(y)[px] = background;
    }
    // A rectangular clip (the common case) is tested with four comparisons instead of a region lookup.
    const bool rectangular = pixman_region32_n_rects(&clip) == 1;
    const pixman_box32_t box = *pixman_region32_extents(&clip);
    const uint32_t pixel = PixelFromColour(dc.state.textColour);
    // The baseline lies ascent pixels below the cell top: a top of 10 with an ascent of 12 puts it
    // at 22.
    if (rectangular)
        face.Draw(canvas, cx, cy + m.ascent, text, count, pixel,
                  [&](int px, int py) { return px >= box.x1 && px < box.x2 && py >= box.y1 && py < box.y2; });
    else
        face.Draw(canvas, cx, cy + m.ascent, text, count, pixel, [&](int px, int py) {
            return pixman_region32_contains_point(&clip, px, py, nullptr) != 0;
        });
    pixman_region32_fini(&clip);
    target.MarkDrawn();
}

bool TextOut(HDC handle, int x, int y, const wchar_t* text, size_t count)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return false;
    FontFace* face = FaceOf(*dc);
    if (!face) return false;
    const FontMetrics& m = face->Metrics();
    const int width = face->TextWidth(text, count);
    const UINT align = dc->state.textAlign;
    // With TA_UPDATECP the x and y arguments are replaced by the current position.
    if (align & TA_UPDATECP) {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    int left = x;
    // TA_CENTER includes TA_RIGHT's bit, so it is tested by equality and first; otherwise centred
    // text would be taken as right-aligned. For x 100 and width 40, centring gives left 80 and
    // right alignment 60.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    // TA_BASELINE likewise includes TA_BOTTOM's bit. Baseline alignment puts y on the baseline,
    // bottom alignment puts it at the cell bottom.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - m.ascent;
    else if (align & TA_BOTTOM)
        top = y - m.height;
    // The measured width is passed so that an opaque background covers exactly the text.
    DrawRun(*dc, *face, left, top, text, count, width, dc->state.backgroundMode == OPAQUE, nullptr);
    if (align & TA_UPDATECP) {
        // The current position moves past the text in the direction of the alignment.
        if ((align & TA_CENTER) == TA_CENTER)
            ;
        else if (align & TA_RIGHT)
            dc->state.position.x = x - width;
        else
            dc->state.position.x = x + width;
    }
    return true;
}

struct Line {
    std::wstring text;
    int width = 0;
};

// Removes the mnemonic markers: "&x" shows x, "&&" shows "&".
std::wstring StripPrefixes(const std::wstring& text)
{
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The character after an ampersand is kept and the ampersand dropped, so "&File" shows
        // File and "&&" one ampersand; a lone ampersand at the end is kept.
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Steps run in order: prefixes are stripped, each tab becomes eight spaces rather than moving to a
// tab stop, then the text splits into paragraphs at CR, LF or CR LF, each counting as one break.
// DT_SINGLELINE drops the breaks instead. Empty text gives one empty line.
std::vector<Line> BreakLines(FontFace& face, std::wstring text, UINT format, int maxWidth)
{
    if (!(format & DT_NOPREFIX)) text = StripPrefixes(text);
    if (format & DT_EXPANDTABS) {
        std::wstring expanded;
        for (wchar_t c : text)
            expanded += c == L'\t' ? std::wstring(8, L' ') : std::wstring(1, c);
        text = expanded;
    }
    std::vector<std::wstring> paragraphs;
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n') one += c;
        paragraphs.push_back(one);
    } else {
        std::wstring current;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' || text[i] == L'\n') {
                if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
                paragraphs.push_back(current);
                current.clear();
            } else {
                current += text[i];
            }
        }
        paragraphs.push_back(current);
    }
    std::vector<Line> lines;
    for (const std::wstring& paragraph : paragraphs) {
        // Without word breaking each paragraph is one line, however wide.
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back(Line{paragraph, face.TextWidth(paragraph.data(), paragraph.size())});
            continue;
        }
        // Words are added while the line fits; a word wider than the rectangle stands alone.
        size_t start = 0;
        // Trace for "aa bb cc" where only "aa bb" fits: the inner loop records breaks at 2 and 5,
        // stops when "aa bb cc" is too wide, and emits "aa bb"; start skips the space to 6 and the
        // next pass emits "cc". An empty paragraph passes once and emits one empty line.
        while (start <= paragraph.size()) {
            size_t end = start, lastBreak = std::wstring::npos;
            while (end < paragraph.size()) {
                size_t wordEnd = paragraph.find(L' ', end);
                if (wordEnd == std::wstring::npos) wordEnd = paragraph.size();
                // Width is measured from the line start to the end of the candidate word; the
                // first word is never refused, since lastBreak is still unset.
                if (face.TextWidth(paragraph.data() + start, wordEnd - start) > maxWidth &&
                    lastBreak != std::wstring::npos)
                    break;
                lastBreak = wordEnd;
                end = wordEnd < paragraph.size() ? wordEnd + 1 : wordEnd;
            }
            // With no break found the rest of the paragraph is the line.
            const size_t lineEnd = lastBreak == std::wstring::npos ? paragraph.size() : lastBreak;
            std::wstring line = paragraph.substr(start, lineEnd - start);
            lines.push_back(Line{line, face.TextWidth(line.data(), line.size())});
            if (lineEnd >= paragraph.size()) break;
            start = lineEnd;
            // Spaces at a break are dropped rather than starting the next line.
            while (start < paragraph.size() && paragraph[start] == L' ')
                ++start;
            if (start >= paragraph.size()) break;
        }
    }
    return lines;
}

int DrawTextImpl(HDC handle, const std::wstring& text, LPRECT rect, UINT format)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc || !rect) return 0;
    FontFace* face = FaceOf(*dc);
    if (!face) return 0;
    const FontMetrics& m = face->Metrics();
    // DT_EXTERNALLEADING adds the font's external leading between lines.
    const int lineHeight = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const int rectWidth = rect->right - rect->left;
    // Lines are broken to the rectangle's width as given, for DT_CALCRECT too.
    const std::vector<Line> lines = BreakLines(*face, text, format, rectWidth);
    const int totalHeight = static_cast<int>(lines.size()) * lineHeight;

    // DT_CALCRECT draws nothing: the rectangle keeps its top-left corner and is resized to the
    // widest line and the total height, and that height is returned.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        rect->right = rect->left + widest;
        rect->bottom = rect->top + totalHeight;
        return totalHeight;
    }
    int top = rect->top;
    // Vertical placement applies only to single-line text; for a rectangle from 0 to 30 and a line
    // height of 16, DT_VCENTER gives a top of 7 and DT_BOTTOM 14.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rect->bottom - lineHeight;
    }
    pixman_region32_t clip;
    // The clip is set up only without DT_NOCLIP and finalised under the same test below; a
    // rectangle of negative size gives an empty clip that hides all text.
    if (!(format & DT_NOCLIP))
        pixman_region32_init_rect(
            &clip, rect->left, rect->top, static_cast<unsigned>(std::max(0, rectWidth)),
            static_cast<unsigned>(std::max(0L, static_cast<long>(rect->bottom - rect->top))));
    const bool opaque = dc->state.backgroundMode == OPAQUE;
    int y = top;
    for (const Line& line : lines) {
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rectWidth - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - line.width;
        DrawRun(*dc, *face, x, y, line.text.data(), line.text.size(), line.width, opaque,
                (format & DT_NOCLIP) ? nullptr : &clip);
        y += lineHeight;
    }
    if (!(format & DT_NOCLIP)) pixman_region32_fini(&clip);
    // With vertical centring or bottom alignment Windows answers the offset of the text's bottom.
    if ((format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))) return top - rect->top + totalHeight;
    return totalHeight;
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* logFont)
{
    if (!logFont) return nullptr;
    auto font = std::make_unique<Font>();
    // The copy's face name is forced to end within LF_FACESIZE, whatever the caller passed.
    font->logFont = *logFont;
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    // The face is found now, so that a font that cannot exist fails here rather than when drawing.
    font->face = FontFace::Open(font->logFont);
    if (!font->face) return nullptr;
    return AddObject(std::move(font));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                         DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Any non-zero flag is stored as 1.
    font.lfItalic = static_cast<BYTE>(italic ? 1 : 0);
    font.lfUnderline = static_cast<BYTE>(underline ? 1 : 0);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut ? 1 : 0);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // The zeroed LOGFONTA keeps the last name byte 0, so a long name is cut but stays terminated;
    // a null name leaves it empty.
    if (faceName) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&font);
}

BOOL WINAPI GetTextMetricsA(HDC handle, LPTEXTMETRICA out)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc || !out) return FALSE;
    FontFace* face = FaceOf(*dc);
    if (!face) return FALSE;
    const FontMetrics& m = face->Metrics();
    // Fields not set below stay zero. Height, ascent, leading and widths come from the face; the
    // aspect, character range and charset are fixed values.
    std::memset(out, 0, sizeof *out);
    out->tmHeight = m.height;
    out->tmAscent = m.ascent;
    out->tmDescent = m.descent;
    out->tmInternalLeading = m.internalLeading;
    out->tmExternalLeading = m.externalLeading;
    out->tmAveCharWidth = m.averageWidth;
    out->tmMaxCharWidth = m.maxWidth;
    out->tmWeight = m.weight;
    out->tmDigitizedAspectX = 96;
    out->tmDigitizedAspectY = 96;
    out->tmFirstChar = 0x20;
    out->tmLastChar = 0xFF;
    out->tmDefaultChar = 0x1F;
    out->tmBreakChar = 0x20;
    out->tmItalic = m.italic ? 1 : 0;
    out->tmUnderlined = face->underline ? 1 : 0;
    out->tmStruckOut = face->strikeOut ? 1 : 0;
    out->tmPitchAndFamily = 0x06; // variable pitch, TrueType
    out->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC handle, int count, LPSTR faceName)
{
    DeviceContext* dc = FindDC(handle);
    if (!dc) return 0;
    Font* font = FindFont(dc->state.font);
    // With no font selected the name reported is System.
    const char* name = font ? font->logFont.lfFaceName : "System";
    const int length = static_cast<int>(std::strlen(name));
    // A null buffer asks for the length with room for the terminator. Otherwise at most count - 1
    // characters are copied and terminated, and the count copied is returned: "Arial" into 3 bytes
    // gives "Ar" and 2.
    if (!faceName) return length + 1;
    if (count <= 0) return 0;
    const int copied = std::min(length, count - 1);
    std::memcpy(faceName, name, static_cast<size_t>(copied));
    faceName[copied] = 0;
    return copied;
}

BOOL WINAPI GetTextExtentPoint32W(HDC handle, LPCWSTR text, int count, LPSIZE size)
{
    DeviceContext* dc = FindDC(handle);
    // A zero count may come with null text; the height reported is the cell height whatever the
    // text.
    if (!dc || !size || count < 0 || (count > 0 && !text)) return FALSE;
    FontFace* face = FaceOf(*dc);
    if (!face) return FALSE;
    size->cx = face->TextWidth(text, static_cast<size_t>(count));
    size->cy = face->Metrics().height;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size)
{
    // A negative count is refused here before Widen, which would read it as a terminated string.
    if (count < 0) return FALSE;
    const std::wstring wide = Widen(text, count);
    return GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), size);
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count)
{
    if (count < 0 || (count > 0 && !text)) return FALSE;
    return TextOut(dc, x, y, text, static_cast<size_t>(count)) ? TRUE : FALSE;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int count)
{
    if (count < 0) return FALSE;
    const std::wstring wide = Widen(text, count);
    return TextOut(dc, x, y, wide.c_str(), wide.size()) ? TRUE : FALSE;
}

int WINAPI DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    if (!text) return 0;
    // A negative count draws up to the terminator; for DrawTextA, Widen treats a negative count
    // the same way.
    return DrawTextImpl(dc, std::wstring(text, Length(text, count)), rect, format);
}

int WINAPI DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format)
{
    if (!text) return 0;
    return DrawTextImpl(dc, Widen(text, count), rect, format);
}
