// Floating scores: where a figure starts, how long it lives, and the light each list is drawn under.
#include "HudTestSupport.h"

#include <climits>

#include "engine/FloatingScores.h"
#include "engine/HudLights.h"
#include "engine/MeshFont.h"

using namespace hudtest;

TEST(FloatingScores, FiguresStartCentredAboveTheTargetAndInsideTheScreen)
{
    struct Case {
        float x, y;
        int score;
        const char* text;
        bool positive;
        float figureX, figureY;
    };
    // Character box 20 x 30, screen 800 wide.
    const Case cases[] = {
        {400, 300, 250, "250", true, 370, 270},
        {400, 300, 0, "0", true, 390, 270},
        {400, 300, -1000, "1000", false, 360, 270},
        {25, 300, 250, "250", true, 0, 270},    // would start left of the screen
        {30, 300, 250, "250", true, 0, 270},    // exactly at the edge
        {400, 20, 250, "250", true, 370, 0},    // would start above the screen
        {820, 300, 250, "250", true, 790, 270}, // inside once moved left: kept
        {840, 300, 250, "250", true, 740, 270}, // at the screen's width: pulled back by the text's width
        {1000, 300, -12345, "12345", false, 700, 270},
        {400, 300, INT_MIN, "2147483648", false, 300, 270},
    };
    for (const Case& c : cases) {
        const auto f = FloatingScores::MakeFigure(c.x, c.y, c.score, 777, 20, 30, 800);
        EXPECT_EQ(f.text, c.text) << c.score;
        EXPECT_EQ(f.positive, c.positive) << c.score;
        EXPECT_EQ(f.x, c.figureX) << c.x << ", " << c.y;
        EXPECT_EQ(f.y, c.figureY) << c.x << ", " << c.y;
        EXPECT_EQ(f.depth, 16448.0f);
        EXPECT_EQ(f.startTime, 777u);
    }
}

TEST(FloatingScores, FiguresRiseFadeAndLeaveWithinASecond)
{
    FloatingScores scores;
    scores.Add(100, 100, 50, 1000, 20, 30, 800);
    scores.Add(100, 100, -50, 1000, 20, 30, 800);
    scores.Add(100, 100, 70, 1600, 20, 30, 800);
    EXPECT_EQ(scores.Positive().size(), 2u);
    EXPECT_EQ(scores.Negative().size(), 1u);
    scores.Update(1999);
    EXPECT_EQ(scores.Positive().size(), 2u);
    EXPECT_EQ(scores.Negative().size(), 1u);
    scores.Update(2000);
    EXPECT_EQ(scores.Positive().size(), 1u);
    EXPECT_EQ(scores.Negative().size(), 0u);
    scores.Update(2600);
    EXPECT_TRUE(scores.Positive().empty());

    // Rising all the way and fading to nothing, faster at first and slower at the end.
    float rise = -1, alpha = 2;
    for (uint32_t t = 0; t <= FloatingScores::LIFETIME; t += 50) {
        EXPECT_GT(FloatingScores::Rise(t), rise) << t;
        EXPECT_LT(FloatingScores::Alpha(t), alpha) << t;
        rise = FloatingScores::Rise(t), alpha = FloatingScores::Alpha(t);
    }
    EXPECT_EQ(FloatingScores::Rise(0), 0.0f);
    EXPECT_EQ(FloatingScores::Alpha(0), 1.0f);
    EXPECT_EQ(rise, FloatingScores::RISE);
    EXPECT_EQ(alpha, 0.0f);
    EXPECT_GT(FloatingScores::Rise(250), FloatingScores::RISE / 4);
}

TEST(FloatingScores, NegativeFiguresAreLitRedAndPositiveOnesGreen)
{
    LoadTestTexts();
    TempDir dir;
    dir.Write("Data/Font/box.X", BoxGlyph());
    dir.Write("Data/Font/font.tbl", FontTable({{'5', "box"}}));
    d3dtest::Device device(200, 100);
    ASSERT_TRUE(device);
    MeshFont font;
    font.Init(device.get(), 20, 30, 12);
    font.LoadTable("font.tbl");
    FloatingScores scores;
    scores.Add(50, 60, -5, 0, 20, 30, 200);
    scores.Add(150, 60, 5, 0, 20, 30, 200);

    GameCamera(device);
    SetHudLights(device.get());
    SetHudTextStates(device.get());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    scores.Draw(device.get(), font, 0);
    device->EndScene();
    const auto frame = device.Frame();
    // Each figure's box lies around x = 50 or 150, from y = 30 to 60 at its start.
    const uint32_t negative = frame[45 * 200 + 50], positive = frame[45 * 200 + 150];
    EXPECT_GT(Red(negative), 2 * Green(negative)) << std::hex << negative;
    EXPECT_GT(Green(positive), 2 * Red(positive)) << std::hex << positive;
    font.Release();
    TextTable::FreeTexts();
}
