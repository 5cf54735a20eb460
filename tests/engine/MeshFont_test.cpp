// The mesh font: its table file, the glyphs it loads, where DrawText puts each glyph and what it draws.
#include "HudTestSupport.h"

#include <cmath>

#include "engine/HudLights.h"
#include "engine/MeshFont.h"
#include "support/Raised.h"

using namespace hudtest;

namespace {

class MeshFontTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        LoadTestTexts(
            {{21, "Unable to load the mesh %s."}, {25, "Unable to read the file %s."}, {27, "Damaged."}});
        ASSERT_TRUE(device);
        font.Init(device.get(), 20, 30, 12);
        dir.Write("Data/Font/box.X", BoxGlyph());
    }
    void TearDown() override
    {
        font.Release();
        TextTable::FreeTexts();
    }

    void Table(const std::vector<uint8_t>& bytes) { dir.Write("Data/Font/font.tbl", bytes); }
    // Glyphs of the ASCII bytes (the others may borrow these).
    int Loaded()
    {
        int n = 0;
        for (int c = 0; c < 128; ++c)
            n += font.GlyphFor(static_cast<unsigned char>(c)) ? 1 : 0;
        return n;
    }

    // Draws the text lit by light 1 over black and returns the frame.
    std::vector<uint32_t> Draw(const std::string& text, const D3DXVECTOR3& position,
                               const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, float advance)
    {
        GameCamera(device);
        SetHudLights(device.get());
        SetHudTextStates(device.get());
        UseHudLight(device.get(), LIGHT_POSITIVE_SCORE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        device->BeginScene();
        font.DrawText(text, position, rotation, scale, advance, -1.0f);
        device->EndScene();
        return device.Frame();
    }

    TempDir dir;
    d3dtest::Device device{200, 100};
    MeshFont font;
};

} // namespace

TEST_F(MeshFontTest, TableRecordsLoadTheirGlyphs)
{
    dir.Write("Data/Font/other.X", BoxGlyph());
    Table(FontTable({{'A', "box"}, {'E', "Box"}, {'\xE9', "other"}, {'1', "other"}}));
    font.LoadTable("font.tbl");
    EXPECT_EQ(Loaded(), 3);
    EXPECT_NE(font.GlyphFor('A'), nullptr);
    EXPECT_NE(font.GlyphFor(0xE9), nullptr);
    EXPECT_EQ(font.GlyphFor('B'), nullptr);
    EXPECT_EQ(font.GlyphFor('a'), nullptr) << "no case folding";
    EXPECT_EQ(font.GlyphFor(0xC9), font.GlyphFor('E'));
    EXPECT_NE(font.GlyphFor(0xE9), font.GlyphFor('E')) << "a byte with its own glyph keeps it";
    EXPECT_EQ(font.GlyphFor(0xC8), font.GlyphFor('E'));
    EXPECT_EQ(font.GlyphFor(0xC6), nullptr) << "no letter to fall back on";

    // A second table adds its glyphs and replaces those it names again.
    Table(FontTable({{'A', "other"}, {'Q', "box"}}));
    font.LoadTable("font.tbl");
    EXPECT_EQ(Loaded(), 4);
}

TEST_F(MeshFontTest, HeaderOnlyTableLoadsNothingAndDrawsNothing)
{
    Table({0x00, 0x01});
    font.LoadTable("font.tbl");
    EXPECT_EQ(Loaded(), 0);
    std::string all;
    for (int c = 1; c < 256; ++c)
        all += static_cast<char>(c);
    const auto frame = Draw(all, {0, 0, 16512}, {0, 0, 0}, {1, 1, 1}, 1.0f);
    EXPECT_EQ(d3dtest::CountIf(frame, [](uint32_t p) { return p != 0xFF000000; }), 0);
}

TEST_F(MeshFontTest, BadTablesRaiseTheirTexts)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string text;
    };
    std::vector<uint8_t> longName = FontTable({{'A', std::string(128, 'x')}});
    const Case cases[] = {
        {"empty", {}, "Damaged."},
        {"one byte", {0x00}, "Damaged."},
        {"header swapped", {0x01, 0x00}, "Damaged."},
        {"record without its length", {0x00, 0x01, 'A'}, "Damaged."},
        {"name past the end", {0x00, 0x01, 'A', 4, 'b', 'o', 'x'}, "Damaged."},
        {"name over 127 bytes", longName, "Damaged."},
        {"missing glyph", FontTable({{'A', "box"}, {'B', "nothing"}}),
         "Unable to load the mesh Data\\Font\\nothing.X."},
        {"glyph that is no mesh", FontTable({{'A', "font.tbl"}}),
         "Unable to load the mesh Data\\Font\\font.tbl.X."},
    };
    dir.Write("Data/Font/font.tbl.X", "xof 0303txt 0032\nHeader { 1; 0; 1; }\n");
    for (const Case& c : cases) {
        Table(c.bytes);
        EXPECT_EQ(RaisedText([&] { font.LoadTable("font.tbl"); }), c.text) << c.name;
        if (c.text == "Damaged.") {
            EXPECT_EQ(Loaded(), 0) << c.name << ": nothing loads from a damaged table";
        }
        font.Release();
    }
    EXPECT_EQ(RaisedText([&] { font.LoadTable("missing.tbl"); }),
              "Unable to read the file Data\\Font\\missing.tbl.");
}

TEST_F(MeshFontTest, LoadGlyphsNamesEachMeshByItsCharacter)
{
    dir.Write("Data/Font/Q.x", BoxGlyph());
    dir.Write("Data/Font/7.x", BoxGlyph());
    font.LoadGlyphs("Q7");
    EXPECT_NE(font.GlyphFor('Q'), nullptr);
    EXPECT_NE(font.GlyphFor('7'), nullptr);
    EXPECT_EQ(Loaded(), 2);
    EXPECT_EQ(RaisedText([&] { font.LoadGlyphs("Z"); }), "Unable to load the mesh Data\\Font\\Z.x.");
}

// Where a glyph's points land: the mirror puts the front face (z = 0) nearest the viewer at the position's
// depth and the back behind it; the turn keeps the box's centre in place; the scale comes after the turn; the
// advance moves by whole box widths, unscaled.
TEST_F(MeshFontTest, GlyphTransformMirrorsTurnsAboutTheCentreScalesThenPlaces)
{
    auto at = [](const D3DXMATRIX& m, float x, float y, float z) {
        D3DXVECTOR3 in(x, y, z), out;
        D3DXVec3TransformCoord(&out, &in, &m);
        return out;
    };
    auto near = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    };
    const D3DXVECTOR3 position(100, 50, 16512);
    const D3DXVECTOR3 none(0, 0, 0), quarter(0, 0, D3DX_PI / 2);

    D3DXMATRIX plain = font.GlyphWorld(0, position, none, {1, 1, 1}, 1.0f);
    EXPECT_TRUE(near(at(plain, 0, 0, 0), {100, 50, 16512}));
    EXPECT_TRUE(near(at(plain, 20, 30, 12), {120, 80, 16500})) << "the back lies behind the front";

    const D3DXVECTOR3 scale(2, 3, 0.5f);
    for (size_t i : {0u, 3u}) {
        D3DXMATRIX turned = font.GlyphWorld(i, position, {0.3f, -0.7f, 1.1f}, scale, 1.5f);
        const D3DXVECTOR3 centre(100 + i * 30.0f + 10 * 2, 50 + 15 * 3, 16512 - 6 * 0.5f);
        EXPECT_TRUE(near(at(turned, 10, 15, 6), centre)) << "glyph " << i << ": the box centre stays put";
    }
    // A quarter turn about z, then the scale: the box's top left front corner (0, 0, 0) lies at (10 + 15, 15
    // - 10, 0) after the turn, (50, 15, 0) once scaled.
    D3DXMATRIX q = font.GlyphWorld(1, position, quarter, scale, 1.5f);
    EXPECT_TRUE(near(at(q, 0, 0, 0), {100 + 30 + 50, 50 + 15, 16512}));
}

TEST_F(MeshFontTest, DrawTextPlacesEachLitGlyph)
{
    Table(FontTable({{'A', "box"}}));
    font.LoadTable("font.tbl");
    // " A": the space draws nothing but takes its place. The box turned a quarter about z and stretched twice
    // along x is 60 x 20 pixels around (30 + 30 + 20, 30 + 15) = (80, 45).
    const auto frame = Draw(" A", {30, 30, 16512}, {0, 0, D3DX_PI / 2}, {2, 1, 1}, 1.5f);
    const Box box = Drawn(frame, 200, 0xFF000000);
    EXPECT_EQ(box.left, 50);
    EXPECT_EQ(box.right, 109);
    EXPECT_EQ(box.top, 35);
    EXPECT_EQ(box.bottom, 54);
    // The front faces the light: light 1's green (0.9 x the facing) and its texture factor, little red.
    const uint32_t p = frame[45 * 200 + 80];
    EXPECT_GT(Green(p), 200) << std::hex << p;
    EXPECT_LT(Red(p), 60) << std::hex << p;
    EXPECT_EQ(Blue(p), 0) << std::hex << p;
}

TEST_F(MeshFontTest, TextWidthSpansTheGlyphBoxes)
{
    EXPECT_EQ(font.TextWidth("", 2.0f, 1.0f), 0.0f);
    EXPECT_EQ(font.TextWidth("A", 2.0f, 1.0f), 40.0f);
    EXPECT_EQ(font.TextWidth("ABCD", 1.4f, 1.0f), 3 * 20.0f + 28.0f);
    EXPECT_EQ(font.TextWidth("ABCD", 0.8f, 0.5f), 3 * 10.0f + 16.0f);

    // Drawn, the boxes of a text span exactly that width.
    Table(FontTable({{'A', "box"}}));
    font.LoadTable("font.tbl");
    const auto frame = Draw("AAA", {10, 10, 16512}, {0, 0, 0}, {2, 2, 2}, 0.5f);
    const Box box = Drawn(frame, 200, 0xFF000000);
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right - box.left + 1, font.TextWidth("AAA", 2.0f, 0.5f));
}
