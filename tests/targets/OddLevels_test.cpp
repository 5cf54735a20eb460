// Levels with odd values where a level file reaches the targets: scales of 0, below 0, huge or not a number,
// borders outside 0 to 1, rotation periods of 1 ms and of the extremes, twists beyond reason, path keys
// single, repeated or far outside the picture, positions at the ends of the 32-bit range, empty and
// duplicated groups, and showings at the ends of the clock. They must play: every billboard started,
// updated, drawn, shot at and hit over a range of times, without a crash or a read out of bounds (the
// sanitizer build runs this too).
#include <gtest/gtest.h>

#include <climits>

#include "support/Raised.h"
#include "targets/TargetTestSupport.h"
#include "targets/ZModifierSprite.h"

namespace {

using namespace targettest;

class OddLevels : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        LoadTestTexts({{28, "Key %s missing in [%s]."}});
        dir.Write("Data/BillboardGfx/wide.bmp", gametest::Bmp24(256, 256, TargetTexel));
    }
};

// A billboard's keys with a few lines replaced by the odd ones given as written.
std::string Odd(unsigned templateId, const std::string& move, const std::vector<std::string>& lines,
                std::vector<long long> pathKeys = {}, bool path = false)
{
    gametest::BillboardKeys b;
    b.templateId = templateId, b.x = 300, b.y = 200, b.layer = 100, b.move = move;
    b.path = path, b.pathKeys = std::move(pathKeys);
    std::string text = b.Text();
    for (const std::string& line : lines) {
        // Replace the key's line, keeping the order of the others.
        const std::string key = line.substr(0, line.find('=') + 1);
        const size_t at = text.find(key);
        const size_t end = text.find("\r\n", at);
        text.replace(at, end - at, line);
    }
    return text;
}

} // namespace

TEST_F(OddLevels, OddTargetsPlayWithoutFaults)
{
    const std::map<std::string, std::string> level = {
        {"Template0", gametest::TemplateKeys("target.bmp", 100, "EnemyEasy")},
        {"Template1", gametest::TemplateKeys("target.bmp", INT_MAX, "EnemyPath")},
        {"Template2", gametest::TemplateKeys("target.bmp", INT_MIN, "GagPath")},
        {"Template3", gametest::TemplateKeys("target.bmp", 5, "Gag")},
        {"Template4", gametest::TemplateKeys("wide.bmp", 100, "FriendPath")},
        {"Template5", gametest::TemplateKeys("wide.bmp", -7, "BonusPath")},
        {"Template6", gametest::TemplateKeys("wide.bmp", 100, "FriendHard")},
        {"Billboard0", Odd(0, "FlapLeft", {"Scale=0.000000"})},
        {"Billboard1", Odd(0, "FlapRight", {"Scale=-1.000000"})},
        {"Billboard2", Odd(0, "FlapBottom", {"Scale=1e30"})},
        {"Billboard3", Odd(0, "FlapTop", {"Scale=nan"})},
        {"Billboard4", Odd(0, "SlideLeft", {"MoveBorders=-2.000000 5.000000"})},
        {"Billboard5", Odd(0, "SlideTop", {"MoveBorders=nan inf"})},
        {"Billboard6", Odd(0, "FlapLeft", {"MoveBorders=5.000000 -3.000000", "Fade=1"})},
        {"Billboard7", Odd(0, "None", {"Rotate=1"})},
        {"Billboard8", Odd(0, "SlideLeft", {"Rotate=2147483647", "Fade=1"})},
        {"Billboard9", Odd(0, "None", {"Rotate=-2147483648", "Twist=-1.000000"})},
        {"Billboard10", Odd(0, "FlapBottom", {"Twist=1e30"})},
        {"Billboard11", Odd(0, "FlapTop", {"Twist=nan", "Rotate=3"})},
        {"Billboard12", Odd(1, "FlapBottom", {}, {}, true)},
        {"Billboard13", Odd(1, "SlideRight", {}, {2000000000, -2000000000, INT_MIN, INT_MAX}, true)},
        {"Billboard14", Odd(1, "None", {"Rotate=-1"}, {300, 200, 300, 200, 300, 200}, true)},
        {"Billboard15", Odd(2, "FlapLeft", {"Fade=1"}, {INT_MIN, INT_MIN, 50, 60}, true)},
        {"Billboard16", Odd(4, "None", {"Rotate=-1"}, {INT_MAX, 200, -5000, INT_MAX}, true)},
        {"Billboard17", Odd(5, "FlapRight", {"Scale=4.000000", "Layer=3"}, {0, 0, 900, 599}, true)},
        {"Billboard18", Odd(0, "FlapBottom", {"Position=2147483647 -2147483648", "Layer=255"})},
        {"Billboard19", Odd(6, "SlideBottom", {"Bonus=4294967295", "Layer=254", "Scale=8.000000"})},
        {"Billboard20", Odd(3, "FlapTop", {"Position=-2147483648 100", "FlipXY=1 1"})},
        {"Billboard21", Odd(1, "FlapLeft", {"Rotate=1", "Layer=0"}, {400, 300}, true)},
        {"Billboard22", Odd(2, "None", {"Scale=-3.000000"}, {-400, 900}, true)},
        {"BillboardGroup0", gametest::GroupKeys("", "FocusCnt=0\r\n")},
        {"BillboardGroup1", gametest::GroupKeys("15 20 17", "FocusCnt=0\r\n")},
        {"BillboardGroup2",
         gametest::GroupKeys("0 0 0 12 13 18 2 19", "FocusCnt=2\r\nFocus0=Duel\r\nFocus1=\r\n")}};
    ASSERT_EQ(RaisedBuffer([&] { Load(level); }), "(nothing raised)");
    ASSERT_EQ(renderer.Billboards().size(), 23u);
    // The border rule keeps every range within 0 to 1, lower first.
    for (const auto& billboard : renderer.Billboards()) {
        EXPECT_GE(billboard->mLowerBorder, 0.0f);
        EXPECT_LE(billboard->mLowerBorder, billboard->mUpperBorder);
        EXPECT_LE(billboard->mUpperBorder, 1.0f);
    }
    EXPECT_EQ(PathTarget(12).PathLength(), 1u);
    EXPECT_EQ(PathTarget(14).PathLength(), 1u);
    EXPECT_TRUE(renderer.Groups()[0]->Members().empty());
    EXPECT_TRUE(renderer.Groups()[1]->Members().empty());
    for (const auto& group : renderer.Groups())
        group->ComputePosition();

    for (const auto& billboard : renderer.Billboards())
        billboard->PlaceAtRest(renderer);
    renderer.Render();

    struct Run {
        uint32_t mode, speed, difficulty;
        DWORD offset;
    };
    const Run runs[] = {{ModeNormal, 0, 0, 0},
                        {ModeArmageddon, 3, 2, 1000},
                        {ModeHitEmHard, 1, 1, 0xFFFFF000u},
                        {ModeDuel, 2, 3, 500},
                        {ModeNormal, 3, 2, 0xFFFFFFFFu}};
    for (const Run& run : runs) {
        SCOPED_TRACE("mode " + std::to_string(run.mode) + " offset " + std::to_string(run.offset));
        renderer.SetMode(run.mode);
        renderer.SetDifficulty(run.speed);
        StartAll(run.offset, run.difficulty);
        if (run.mode == ModeDuel) renderer.AddDuelTarget(&Target(13));
        const DWORD times[] = {0,
                               1,
                               run.offset,
                               run.offset + 1,
                               run.offset + 300,
                               run.offset + 900,
                               run.offset + 2500,
                               run.offset + 40000,
                               0x7FFFFFFFu,
                               0xFFFFFFFEu,
                               0xFFFFFFFFu};
        for (DWORD time : times) {
            renderer.SetGameTime(time);
            for (const auto& [depth, target] : renderer.Targets()) {
                target->Update(time, renderer);
                RECT bounds{};
                target->GetBounds(bounds);
                EXPECT_LE(bounds.left, bounds.right);
                (void)target->GetScore(time, renderer);
                for (int y = 5; y < 600; y += 150)
                    for (int x = 5; x < 800; x += 150)
                        Shoot(*target, x, y);
            }
            renderer.Render();
            if (time == run.offset + 300) {
                for (const auto& billboard : renderer.Billboards()) {
                    int32_t points = 0;
                    billboard->OnHit(renderer, points);
                }
            }
        }
        for (const auto& billboard : renderer.Billboards())
            billboard->ResetShow();
    }
}

TEST_F(OddLevels, APathKeyCountBeyondTheValuesIsTheLevelsFault)
{
    // The count's values would not fit in 32 bits: the array runs out of text as any short array does.
    for (const char* count : {"2147483649", "4294967295", "3"}) {
        SCOPED_TRACE(count);
        std::string keys = Odd(0, "FlapLeft", {}, {10, 20}, true);
        keys.replace(keys.find("PathKeyCnt=1"), 12, std::string("PathKeyCnt=") + count);
        EXPECT_EQ(RaisedText([&] {
                      Load({{"Template0", gametest::TemplateKeys("target.bmp", 1, "EnemyPath")},
                            {"Billboard0", keys}});
                  }),
                  "Key PathKeys missing in [Billboard0].");
    }
}
