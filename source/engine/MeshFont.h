#pragma once
// The heads-up display's font of three-dimensional letters: one glyph mesh per byte value, drawn letter by
// letter with its own world transform.
//
// Texts are Windows-1252 bytes, and byte value c is drawn with glyph c. A byte without a glyph of its own
// borrows the glyph of its letter without the accent (0xC9, E with an acute accent, is drawn as E) when the
// font has that one; otherwise it draws nothing but still takes its place, as a space does. Every byte takes
// the same place, so a text's width follows from its length alone.
//
// Glyph meshes are modelled in a box of width x height x depth units, x to the right and y downwards (as the
// scene's pixels), with the front face at z = 0 and the back at z = depth.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "d3dx8.h"
#include "engine/D3DXMeshExt.h"

class MeshFont {
  public:
    static constexpr int GLYPH_COUNT = 256;

    // One record of a font table: a character and the name of its glyph (without ".X").
    using TableRecord = std::pair<unsigned char, std::string>;

    MeshFont() = default;
    MeshFont(const MeshFont&) = delete;
    MeshFont& operator=(const MeshFont&) = delete;

    // The device to load and draw with, and the glyph box (the game's is 20 x 30 x 12).
    void Init(IDirect3DDevice8* device, float width, float height, float depth);
    // Reads the table (bytes 0x00 0x01, then records of a character, a name length of 0 to 127 and the name)
    // from the fonts folder and loads the glyph of each record from the fonts folder: the name followed by
    // ".X". A missing table raises text 25 with its path; a wrong header, a record longer than the file or a
    // name longer than 127 bytes raises text 27. A glyph that cannot be loaded raises text 21.
    void LoadTable(const std::string& fileName);
    // The records of a font table's bytes; a wrong header, a record longer than the bytes or a name longer
    // than 127 bytes raises text 27.
    static std::vector<TableRecord> ParseTable(const uint8_t* data, size_t size);
    // Loads, for each character of the string, the glyph named by the character followed by ".x".
    void LoadGlyphs(std::string_view characters);
    void Release();

    // Draws the text with its first glyph box's top left front corner at the position. Each glyph is mirrored
    // in z (so that its front faces the viewer), turned about the centre of its box by the rotation (radians
    // about x, then y, then z), scaled, and moved to position.x + i x width x advance. The advance is not
    // scaled: the caller chooses the spacing. Alpha as D3DXMeshExt::Draw.
    void DrawText(std::string_view text, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                  const D3DXVECTOR3& scale, float advance, float alpha);
    // The world transform DrawText gives the glyph at index i of a text.
    D3DXMATRIX GlyphWorld(size_t i, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                          const D3DXVECTOR3& scale, float advance) const;
    // The width that DrawText's glyph boxes span for a text drawn at this scale (x) and advance: from the
    // first box's left to the last box's right, 0 for an empty text. Centring and right alignment use it.
    float TextWidth(std::string_view text, float scale, float advance) const;

    float Width() const { return mBox.x; }
    float Height() const { return mBox.y; }
    float Depth() const { return mBox.z; }
    // The glyph that byte c is drawn with, or null when it draws nothing.
    const D3DXMeshExt* GlyphFor(unsigned char c) const;

  private:
    void LoadGlyph(unsigned char c, const std::string& name);

    IDirect3DDevice8* mDevice = nullptr;
    D3DXVECTOR3 mBox{20.0f, 30.0f, 12.0f};
    std::array<D3DXMeshExt, GLYPH_COUNT> mGlyphs;
};
