// The heads-up display's font as the demo data set ships it, drawn the way the game draws its texts: every
// letter stands in its own place, apart from its neighbours, and a centred text is centred.
//
// With QV_FONT_PICTURES naming a folder the texts are also kept there as PNGs, drawn as the game draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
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

class HudFontTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        const std::string archive = std::string(QV_CONTENT_DIR) + "/Quelvar.cfs";
        if (!std::filesystem::exists(archive))
            GTEST_SKIP() << "the demo data set is not built (" << QV_CONTENT_DIR << ")";
        static bool open = false;
        if (!open) gArchive.Open(archive.c_str());
        open = true;
        LoadTestTexts();
        ASSERT_TRUE(device);
        font.Init(device.get(), 20, 30, 12);
        font.LoadTable("font.tbl");
    }
    void TearDown() override
    {
        font.Release();
        TextTable::FreeTexts();
    }

    std::vector<uint32_t> Draw(const std::string& text, const D3DXVECTOR3& position,
                               const D3DXVECTOR3& rotation, const D3DXVECTOR3& scale, float advance)
    {
        GameCamera(device);
        SetHudLights(device.get());
        SetHudTextStates(device.get());
        UseHudLight(device.get(), LIGHT_POSITIVE_SCORE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        device->BeginScene();
        font.DrawText(text, position, rotation, scale, advance, -1.0f);
        device->EndScene();
        return device.Frame();
    }
    // The pixels that the i-th letter of the text covers where the game puts it, drawn flat (the letter's
    // walls edge-on).
    std::vector<bool> Letter(const std::string& text, size_t i, float scale, float advance)
    {
        std::string alone(text.size(), ' ');
        alone[i] = text[i];
        const auto frame = Draw(alone, {10, 10, 16512}, {0, 0, 0}, {scale, scale, scale}, advance);
        std::vector<bool> covered(frame.size());
        for (size_t p = 0; p < frame.size(); ++p)
            covered[p] = frame[p] != kBlack;
        return covered;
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

    d3dtest::Device device{kWidth, kHeight};
    MeshFont font;
};

// Whether two letters come within a pixel of each other (or cover the same pixels).
bool Touch(const std::vector<bool>& a, const std::vector<bool>& b)
{
    for (size_t p = 0; p < a.size(); ++p) {
        if (!a[p]) continue;
        const int x = static_cast<int>(p % kWidth), y = static_cast<int>(p / kWidth);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < static_cast<int>(kWidth) && ny < static_cast<int>(kHeight) &&
                    b[static_cast<size_t>(ny) * kWidth + static_cast<size_t>(nx)])
                    return true;
            }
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
            std::vector<bool> previous;
            for (size_t i = 0; i < text.size(); ++i) {
                if (text[i] == ' ') {
                    previous.clear();
                    continue;
                }
                std::vector<bool> letter = Letter(text, i, c.scale, c.advance);
                ASSERT_GT(std::count(letter.begin(), letter.end(), true), 0) << "no glyph for " << text[i];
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
        const float width = font.TextWidth(text, 2.0f, 1.0f);
        const D3DXVECTOR2 centre(kWidth / 2.0f, kHeight / 2.0f);
        const auto frame =
            Draw(text, {centre.x - width / 2, centre.y - font.Height(), 16512}, {0, 0, 0}, {2, 2, 2}, 1.0f);
        const Box box = Drawn(frame, kWidth, kBlack);
        ASSERT_FALSE(box.Empty()) << text;
        EXPECT_NEAR(box.CentreX(), centre.x, 2.0f) << text;
        EXPECT_NEAR(box.CentreY(), centre.y, 2.0f) << text;
    }
}
