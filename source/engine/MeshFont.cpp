/*
 * Keeps one glyph mesh per byte value and draws text as one mesh per byte, each with its own world
 * transform. Init must come first, since every glyph load and draw uses the device it stores.
 * LoadTable parses a whole font table before loading the glyphs it names, while LoadGlyphs loads
 * glyphs named after the characters themselves. DrawText asks GlyphFor for each byte's mesh and
 * GlyphWorld for its transform, and TextWidth measures the same layout.
 */
#include "engine/MeshFont.h"

#include "startup/MsgException.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"

namespace {

constexpr unsigned char TABLE_HEADER[2] = {0x00, 0x01};
constexpr size_t MAX_NAME_LENGTH = 127;

// The unaccented letter of each Windows-1252 byte from 0xC0 to 0xFF ('?' where there is none).
constexpr char UNACCENTED[64 + 1] = "AAAAAA?CEEEEIIII?NOOOOO?OUUUUY??"
                                    "aaaaaa?ceeeeiiii?nooooo?ouuuuy?y";

// Bytes 0x8A to 0x9F are handled by the switch, and 0xC0 to 0xFF by the table: 0xC9 reads index 9,
// 'E'. Any other byte, or a '?' entry, comes back unchanged, which GlyphFor treats as having no
// fallback.
unsigned char Unaccented(unsigned char c)
{
    switch (c) {
    case 0x8A:
        return 'S';
    case 0x8E:
        return 'Z';
    case 0x9A:
        return 's';
    case 0x9E:
        return 'z';
    case 0x9F:
        return 'Y';
    }
    if (c >= 0xC0 && UNACCENTED[c - 0xC0] != '?') return static_cast<unsigned char>(UNACCENTED[c - 0xC0]);
    return c;
}

} // namespace

void MeshFont::Init(IDirect3DDevice8* device, float width, float height, float depth)
{
    mDevice = device;
    mBox = {width, height, depth};
}

void MeshFont::LoadTable(const std::string& fileName)
{
    const std::string path = Folders::Font + fileName;
    std::vector<TableRecord> records;
    {
        // The file is only borrowed within this block, so it is let go before any glyph loads.
        BorrowedFile bytes(path);
        if (!bytes.Data()) FatalError(25, path);
        records = ParseTable(bytes.Data(), bytes.Size());
    }
    for (const auto& [character, name] : records)
        LoadGlyph(character, name + ".X");
}

std::vector<MeshFont::TableRecord> MeshFont::ParseTable(const uint8_t* data, size_t size)
{
    if (size < 2 || data[0] != TABLE_HEADER[0] || data[1] != TABLE_HEADER[1]) FatalError(27);
    // The whole table is read before the first glyph loads, so a damaged one loads nothing.
    std::vector<TableRecord> records;
    // Each record is a character byte, a length byte and the name: 00 01 41 01 'A' gives the one
    // record ('A', "A").
    for (size_t at = 2; at < size;) {
        // A single byte left after the last record is damage, not a record.
        if (size - at < 2) FatalError(27);
        const unsigned char character = data[at];
        const size_t length = data[at + 1];
        at += 2;
        // Comparing with size - at rather than at + length cannot overflow.
        if (length > MAX_NAME_LENGTH || size - at < length) FatalError(27);
        records.emplace_back(character, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
    }
    return records;
}

void MeshFont::LoadGlyphs(std::string_view characters)
{
    for (char c : characters)
        LoadGlyph(static_cast<unsigned char>(c), std::string(1, c) + ".x");
}

void MeshFont::LoadGlyph(unsigned char c, const std::string& name)
{
    mGlyphs[c].Load(mDevice, Folders::Font + name);
}

void MeshFont::Release()
{
    for (D3DXMeshExt& glyph : mGlyphs)
        glyph.Release();
}

const D3DXMeshExt* MeshFont::GlyphFor(unsigned char c) const
{
    if (mGlyphs[c].IsLoaded()) return &mGlyphs[c];
    const unsigned char base = Unaccented(c);
    if (base != c && mGlyphs[base].IsLoaded()) return &mGlyphs[base];
    return nullptr;
}

D3DXMATRIX MeshFont::GlyphWorld(size_t i, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                                const D3DXVECTOR3& scale, float advance) const
{
    // After the mirror the box spans z from -depth to 0, so its centre lies at (width, height, -depth) / 2.
    const D3DXVECTOR3 centre(mBox.x / 2, mBox.y / 2, -mBox.z / 2);
    D3DXMATRIX mirror, toCentre, turnX, turnY, turnZ, fromCentre, scaling, placing;
    D3DXMatrixScaling(&mirror, 1.0f, 1.0f, -1.0f);
    D3DXMatrixTranslation(&toCentre, -centre.x, -centre.y, -centre.z);
    D3DXMatrixRotationX(&turnX, rotation.x);
    D3DXMatrixRotationY(&turnY, rotation.y);
    D3DXMatrixRotationZ(&turnZ, rotation.z);
    D3DXMatrixTranslation(&fromCentre, centre.x, centre.y, centre.z);
    D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
    D3DXMatrixTranslation(&placing, position.x + static_cast<float>(i) * mBox.x * advance, position.y,
                          position.z);
    // D3DX multiplies row vectors, so the leftmost matrix acts first: mirror, turn about the box
    // centre, scale, then place. Glyph 2 with a box width of 20 and an advance of 1 lands 40 units
    // right of the position.
    return mirror * toCentre * turnX * turnY * turnZ * fromCentre * scaling * placing;
}

void MeshFont::DrawText(std::string_view text, const D3DXVECTOR3& position, const D3DXVECTOR3& rotation,
                        const D3DXVECTOR3& scale, float advance, float alpha)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const D3DXMeshExt* glyph = GlyphFor(static_cast<unsigned char>(text[i]));
        // A byte with no glyph is skipped, but i still counts it, so it leaves a gap.
        if (!glyph) continue;
        const D3DXMATRIX world = GlyphWorld(i, position, rotation, scale, advance);
        mDevice->SetTransform(D3DTS_WORLD, &world);
        glyph->Draw(alpha);
    }
}

float MeshFont::TextWidth(std::string_view text, float scale, float advance) const
{
    if (text.empty()) return 0.0f;
    // Every box but the last adds width x advance, and the last adds its scaled width: "ABC" with
    // width 20, advance 1 and scale 2 gives 40 + 40 = 80.
    return static_cast<float>(text.size() - 1) * mBox.x * advance + mBox.x * scale;
}
