// D3DX fonts: text in a rectangle of the back buffer, laid out with DrawText's flags and drawn with the faces of
// the layer's GDI fonts (fontconfig and FreeType), blended in the text colour by the glyphs' coverage.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "d3d8/Device.h"
#include "d3dx8.h"
#include "gdi/FontFace.h"
#include "win32_kernel.h"

namespace platform::d3dx {
namespace {

struct TextLine {
    std::wstring text;
    int width = 0;
};

// A negative count means the string ends at its NUL. The buffer holds one wide character per byte,
// is then cut to the count actually converted, and a failed conversion (0) gives an empty string.
std::wstring Widen(LPCSTR text, INT count)
{
    const int length = count < 0 ? static_cast<int>(std::strlen(text)) : count;
    if (length == 0) return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    const int made = MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), length);
    wide.resize(static_cast<size_t>(std::max(made, 0)));
    return wide;
}

// Lines at "\n" (a "\r" before it is dropped), and with DT_WORDBREAK also at the last space that keeps a line
// within the width; DT_SINGLELINE keeps everything on one line.
std::vector<TextLine> BreakLines(gdi::FontFace& face, const std::wstring& text, DWORD format, int width)
{
    std::vector<TextLine> lines;
    // Widths come from the face alone and are compared against the box width in the same units.
    auto measure = [&](const std::wstring& s) { return face.TextWidth(s.data(), s.size()); };
    std::vector<std::wstring> paragraphs;
    // Line breaks are removed rather than turned into spaces, so "a\nb" becomes "ab".
    if (format & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n') one.push_back(c);
        paragraphs.push_back(one);
    } else {
        std::wstring current;
        for (wchar_t c : text) {
            if (c == L'\r') continue;
            if (c == L'\n') {
                paragraphs.push_back(current);
                current.clear();
            } else {
                current.push_back(c);
            }
        }
        // The text after the last "\n" is always kept, so empty text gives one empty line and a
        // trailing "\n" adds a blank line that still counts toward the height.
        paragraphs.push_back(current);
    }
    for (const std::wstring& paragraph : paragraphs) {
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) {
            lines.push_back({paragraph, measure(paragraph)});
            continue;
        }
        std::wstring line;
        size_t i = 0;
        // Words are split at each single space, so two spaces in a row give an empty word and the
        // doubled space is kept inside the line. An empty paragraph passes once with an empty word
        // and yields one empty line.
        while (i <= paragraph.size()) {
            const size_t space = paragraph.find(L' ', i);
            const std::wstring word = paragraph.substr(i, space == std::wstring::npos ? std::wstring::npos : space - i);
            const std::wstring candidate = line.empty() ? word : line + L' ' + word;
            // A line is only ended when it already holds something, so a word wider than the box
            // on its own still gets a line to itself rather than looping or vanishing.
            if (!line.empty() && measure(candidate) > width) {
                lines.push_back({line, measure(line)});
                line = word;
            } else {
                line = candidate;
            }
            if (space == std::wstring::npos) break;
            i = space + 1;
        }
        lines.push_back({line, measure(line)});
    }
    return lines;
}

// Owns one reference to its device for its whole life, taken in the constructor and given back in
// the destructor, and shares the face with whoever opened it.
class Font final : public ID3DXFont {
public:
    Font(d3d::Device* device, const LOGFONTA& logFont, std::shared_ptr<gdi::FontFace> face)
        : device_(device), logFont_(logFont), face_(std::move(face))
    {
        device_->AddRef();
    }

    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override
    {
        const ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }
    HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) override
    {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }
    HRESULT WINAPI GetLogFont(LOGFONTA* pLogFont) override
    {
        if (!pLogFont) return D3DERR_INVALIDCALL;
        *pLogFont = logFont_;
        return D3D_OK;
    }
    // The glyphs are drawn straight into the back buffer, so there is no batch to open or close and nothing of the
    // device's to give back on loss.
    HRESULT WINAPI Begin() override { return D3D_OK; }
    HRESULT WINAPI End() override { return D3D_OK; }
    HRESULT WINAPI OnLostDevice() override { return D3D_OK; }
    HRESULT WINAPI OnResetDevice() override { return D3D_OK; }

    INT WINAPI DrawTextA(LPCSTR pString, INT Count, LPRECT pRect, DWORD Format, D3DCOLOR Color) override
    {
        // A null string or rectangle draws nothing and reports a height of 0.
        if (!pString || !pRect) return 0;
        gdi::FontFace& face = *face_;
        const gdi::FontMetrics& metrics = face.Metrics();
        const std::wstring text = Widen(pString, Count);
        const int boxWidth = pRect->right - pRect->left;
        const std::vector<TextLine> lines = BreakLines(face, text, Format, boxWidth);
        const int lineHeight = metrics.height;
        // Every line takes the face's full height, so the text's height is that height times the
        // number of lines. Three lines of a 16-pixel face give 48.
        const int total = lineHeight * static_cast<int>(lines.size());
        // DT_CALCRECT only measures: it grows the rectangle's right and bottom to fit the text and
        // draws nothing.
        if (Format & DT_CALCRECT) {
            int widest = 0;
            for (const TextLine& line : lines) widest = std::max(widest, line.width);
            pRect->right = pRect->left + widest;
            pRect->bottom = pRect->top + total;
            return total;
        }
        int top = pRect->top;
        // Vertical placement is honoured only for single-line text. If both DT_VCENTER and
        // DT_BOTTOM are given, DT_BOTTOM is tested last and wins. A 100-high box with a 20-high
        // line centres at top + 40.
        if (Format & DT_SINGLELINE) {
            if (Format & DT_VCENTER) top = pRect->top + (pRect->bottom - pRect->top - lineHeight) / 2;
            if (Format & DT_BOTTOM) top = pRect->bottom - lineHeight;
        }
        // With DT_NOCLIP the clip becomes a rectangle of plus or minus 2^20 on each side, so
        // glyphs may fall outside the caller's box.
        const RECT noClip{-(1 << 20), -(1 << 20), 1 << 20, 1 << 20};
        const RECT& clip = (Format & DT_NOCLIP) ? noClip : *pRect;
        for (const TextLine& line : lines) {
            int x = pRect->left;
            // DT_RIGHT is tested after DT_CENTER and overrides it. Centring a 60-wide line in a
            // 100-wide box starts it at left + 20.
            if (Format & DT_CENTER) x = pRect->left + (boxWidth - line.width) / 2;
            if (Format & DT_RIGHT) x = pRect->right - line.width;
            // A glyph's top is measured upward from the baseline, hence baseline minus glyph.top
            // for its first row.
            const int baseline = top + metrics.ascent;
            for (wchar_t c : line.text) {
                const gdi::Glyph& glyph = face.GetGlyph(static_cast<char32_t>(c));
                // Glyphs with no bitmap, such as a space, only move the pen forward.
                if (glyph.width > 0 && glyph.height > 0)
                    device_->BlendCoverage(x + glyph.left, baseline - glyph.top, glyph.width, glyph.height,
                                           glyph.coverage.data(), Color, clip);
                x += glyph.advance;
            }
            top += lineHeight;
        }
        // The height is returned for drawn text too, matching the DT_CALCRECT result.
        return total;
    }

private:
    ~Font() override { device_->Release(); }

    d3d::Device* device_;
    LOGFONTA logFont_;
    std::shared_ptr<gdi::FontFace> face_;
    ULONG refs_ = 1;
};

} // namespace
} // namespace platform::d3dx

// Clears the output first, so every failing return leaves it null. Only devices of this layer's
// own Device type are accepted. A face that cannot be opened gives E_FAIL. The new font's single
// reference belongs to the caller.
HRESULT WINAPI D3DXCreateFontIndirect(IDirect3DDevice8* pDevice, const LOGFONTA* pLogFont, ID3DXFont** ppFont)
{
    if (ppFont) *ppFont = nullptr;
    auto* device = dynamic_cast<platform::d3d::Device*>(pDevice);
    if (!device || !pLogFont || !ppFont) return D3DERR_INVALIDCALL;
    std::shared_ptr<platform::gdi::FontFace> face = platform::gdi::FontFace::Open(*pLogFont);
    if (!face) return E_FAIL;
    *ppFont = new platform::d3dx::Font(device, *pLogFont, std::move(face));
    return D3D_OK;
}
