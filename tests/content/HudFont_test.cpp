// The heads-up display's font as the demo data set ships it, drawn the way the game draws its texts: every
// letter stands in its own place, apart from its neighbours, and a centred text is centred.
//
// With QV_FONT_PICTURES naming a folder the texts are also kept there as PNGs, drawn as the game draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/CFSReader.h"
#include "engine/HudLights.h"
#include "engine/HudTestSupport.h"
#include "engine/MeshFont.h"

namespace {

using namespace hudtest;

constexpr UINT kWidth = 420, kHeight = 100;
constexpr uint32_t kBlack = 0xFF000000;
constexpr float kTurn = D3DX_PI / 10;

struct Span {
    int left = 1 << 30, right = -1;
};

// The device and the font, loaded once for all the tests (the glyphs take a while to read unoptimised).
struct Loaded {
    d3dtest::Device device{kWidth, kHeight};
    MeshFont font;
};

class HudFontTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        const std::string archive = std::string(QV_CONTENT_DIR) + "/Quelvar.cfs";
        if (!std::filesystem::exists(archive)) return;
        gArchive.Open(archive.c_str());
        LoadTestTexts();
        loaded = std::make_unique<Loaded>();
        loaded->font.Init(loaded->device.get(), 20, 30, 12);
        loaded->font.LoadTable("font.tbl");
    }
    static void TearDownTestSuite()
    {
        loaded.reset();
        TextTable::FreeTexts();
    }
    void SetUp() override
    {
        if (!loaded) GTEST_SKIP() << "the demo data set is not built (" << QV_CONTENT_DIR << ")";
        ASSERT_TRUE(loaded->device);
    }

    std::vector<uint32_t> Draw(const std::string& text, const D3DXVECTOR3& position,
                               const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, float advance)
    {
        d3dtest::Device& device = loaded->device;
        GameCamera(device);
        SetHudLights(device.get());
        SetHudTextStates(device.get());
        UseHudLight(device.get(), LIGHT_POSITIVE_SCORE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        device->BeginScene();
        loaded->font.DrawText(text, position, rotation, scale, advance, -1.0f);
        device->EndScene();
        return device.Frame();
    }
    // Where the i-th letter of the text lies where the game puts it, drawn flat (its walls edge-on): the
    // leftmost and rightmost pixel it covers in each row (left > right in rows it does not cover).
    std::vector<Span> Letter(const std::string& text, size_t i, float scale, float advance)
    {
        std::string alone(text.size(), ' ');
        alone[i] = text[i];
        const auto frame = Draw(alone, {10, 10, 16512}, {0, 0, 0}, {scale, scale, scale}, advance);
        std::vector<Span> rows(kHeight);
        for (size_t p = 0; p < frame.size(); ++p) {
            if (frame[p] == kBlack) continue;
            Span& row = rows[p / kWidth];
            const int x = static_cast<int>(p % kWidth);
            row.left = std::min(row.left, x), row.right = std::max(row.right, x);
        }
        return rows;
    }
    // Keeps the text drawn as the game draws it (turned and lit) when QV_FONT_PICTURES names a folder.
    void KeepPicture(const std::string& name, const std::string& text, float scale, float advance,
                     bool turned)
    {
        const char* folder = std::getenv("QV_FONT_PICTURES");
        if (!folder || !*folder) return;
        const D3DXVECTOR3 rotation = turned ? D3DXVECTOR3(kTurn, kTurn, 0) : D3DXVECTOR3(0, 0, 0);
        const auto frame = Draw(text, {10, 10, 16512}, rotation, {scale, scale, scale}, advance);
        std::string file = name;
        for (char& c : file)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        platform::testing::SavePixelsPng(std::string(folder) + "/" + file + ".png", frame, kWidth, kHeight);
    }

    static inline std::unique_ptr<Loaded> loaded;
};

// Whether a letter comes within a pixel of the letter to its right, or reaches into it, in a row or
// diagonally.
bool Touch(const std::vector<Span>& left, const std::vector<Span>& right)
{
    for (size_t y = 0; y < left.size(); ++y) {
        if (left[y].left > left[y].right) continue;
        for (size_t ny = y > 0 ? y - 1 : 0; ny <= y + 1 && ny < right.size(); ++ny)
            if (right[ny].left <= right[ny].right && right[ny].left <= left[y].right + 1) return true;
    }
    return false;
}

} // namespace

// The game's texts at the sizes and advances it draws them with; the messages at their starting size, twice
// the glyph box on a step of one box, are the tightest.
TEST_F(HudFontTest, NeighbouringLettersStandApart)
{
    struct Case {
        const char* what;
        float scale, advance;
        bool turned;
        std::vector<std::string> texts;
    } cases[] = {
        {"message",
         2.0f,
         1.0f,
         true,
         {"TIME OVER", "GAME PAUSED", "BRILLIANT", "MARVELOUS", "HIDDEN TARGET", "MACHINEGUN",
          "NEW HIGHSCORE", "AWESOME"}},
        {"score", 1.4f, 1.0f, true, {"1234567890 POINTS"}},
        {"best score", 0.8f, 0.5f, true, {"98765 BEST"}},
        {"end title", 2.0f, 1.5f, false, {"LEVEL PASSED"}},
        {"end line", 1.0f, 0.8f, false, {"ENEMIES HIT 47/52", "PLACE 3"}},
        {"multiplier", 1.2f, 1.0f, true, {"X4"}},
        {"floating score", 1.0f, 1.0f, false, {"2500"}},
    };
    for (const Case& c : cases) {
        for (const std::string& text : c.texts) {
            SCOPED_TRACE(std::string(c.what) + " \"" + text + "\"");
            KeepPicture(std::string(c.what) + " " + text, text, c.scale, c.advance, c.turned);
            std::vector<Span> previous;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == ' ') {
                    previous.clear();
                    continue;
                }
                std::vector<Span> letter = Letter(text, i, c.scale, c.advance);
                ASSERT_TRUE(std::any_of(letter.begin(), letter.end(),
                                        [](const Span& r) { return r.left <= r.right; }))
                    << "no glyph for " << text[i];
                EXPECT_FALSE(!previous.empty() && Touch(previous, letter))
                    << "'" << text[i - 1] << "' touches '" << text[i] << "'";
                previous = std::move(letter);
            }
        }
    }
}

// A text placed by the width its glyph boxes span, as the messages and the end screen centre theirs, shows
// its letters centred there, across and down.
TEST_F(HudFontTest, CentredTextsAreCentred)
{
    for (const char* text : {"TIME OVER", "GAME PAUSED", "HIT EM HARD"}) {
        const float width = loaded->font.TextWidth(text, 2.0f, 1.0f);
        const D3DXVECTOR2 centre(kWidth / 2.0f, kHeight / 2.0f);
        const auto frame = Draw(text, {centre.x - width / 2, centre.y - loaded->font.Height(), 16512},
                                {0, 0, 0}, {2, 2, 2}, 1.0f);
        const Box box = Drawn(frame, kWidth, kBlack);
        ASSERT_FALSE(box.Empty()) << text;
        EXPECT_NEAR(box.CentreX(), centre.x, 2.0f) << text;
        EXPECT_NEAR(box.CentreY(), centre.y, 2.0f) << text;
    }
}
