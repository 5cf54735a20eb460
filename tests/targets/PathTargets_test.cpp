// Targets that travel along their path keys and targets that stay out until they are hit (gags): path
// lengths and positions, their showings, their hits (a rush at 2 ms a unit, or a fade), the heading as a
// rotation, and how gags leave and stay hidden.
#include <gtest/gtest.h>

#include "targets/StayingBillboardSprite.h"
#include "targets/TargetTestSupport.h"

namespace {

using namespace targettest;

// The polyline of the travelling targets: from (100, 100) right and a little down, a key repeated (a segment
// of length 0), down and left, left, then up and a little right. Segment lengths 30, 0, 40, 10 and 30: the
// path is 111 units long.
const std::vector<long long> kPath = {130, 110, 130, 110, 100, 150, 90, 150, 95, 120};

class PathTargets : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        LoadTestTexts();
        auto path = [](const std::string& move, std::vector<long long> keys, bool fade = false,
                       unsigned templateId = 0, long long x = 100, long long y = 100) {
            gametest::BillboardKeys b;
            b.templateId = templateId, b.x = x, b.y = y, b.layer = 100, b.move = move, b.fade = fade;
            b.path = true, b.pathKeys = std::move(keys);
            return b.Text();
        };
        gametest::BillboardKeys gag;
        gag.templateId = 2, gag.x = 500, gag.y = 100, gag.layer = 100, gag.move = "FlapLeft";
        gametest::BillboardKeys vanishingGag = gag;
        vanishingGag.move = "None";
        Load({{"Template0", gametest::TemplateKeys("target.bmp", 100, "EnemyPath")},
              {"Template1", gametest::TemplateKeys("target.bmp", 40, "GagPath")},
              {"Template2", gametest::TemplateKeys("target.bmp", 70, "Gag")},
              {"Billboard0", path("FlapBottom", kPath)},
              {"Billboard1", path("FlapBottom", kPath, true)},
              {"Billboard2", path("FlapBottom", {})},
              {"Billboard3", path("FlapBottom", kPath, false, 1)},
              {"Billboard4", gag.Text()},
              {"Billboard5", vanishingGag.Text()},
              {"Billboard6", path("None", kPath)}});
    }
};

} // namespace

TEST_F(PathTargets, LengthsAndPositionsAlongThePolyline)
{
    EXPECT_EQ(PathTarget(0).PathLength(), 111u);
    EXPECT_EQ(PathTarget(2).PathLength(), 1u); // a single key
    // The show duration is the length at 9, 16 or 23 ms a unit; gags have none.
    EXPECT_EQ(PathTarget(0).GetShowDuration(0), 999u);
    EXPECT_EQ(PathTarget(0).GetShowDuration(1), 1776u);
    EXPECT_EQ(PathTarget(0).GetShowDuration(2), 2553u);
    EXPECT_EQ(PathTarget(2).GetShowDuration(2), 23u);
    EXPECT_EQ(PathTarget(3).GetShowDuration(0), 0u);

    renderer.SetDifficulty(0); // speed factor 1.4
    StartAll(1000, 0);
    MovingBillbSprite& target = PathTarget(0);
    EXPECT_EQ(target.mAppearStart, 1000u);
    EXPECT_EQ(target.mShownFrom, 1999u);
    EXPECT_EQ(target.mStepTime, 9u);
    EXPECT_EQ(target.mDisappearStart, 214u); // the fade-out time until a hit: 300 / 1.4
    EXPECT_EQ(target.mGoneAt, 0u);
    EXPECT_EQ(target.mScore, 300); // 3 x its template's points at difficulty 0
    // Along the path: one unit every 9 ms.
    struct Case {
        DWORD unit;
        LONG x, y;
    };
    const Case cases[] = {{0, 100, 100},  {15, 115, 105},  {30, 130, 110},  {31, 130, 111}, {50, 115, 130},
                          {70, 100, 150}, {75, 95, 150},   {80, 90, 150},   {85, 90, 145},  {92, 92, 138},
                          {110, 95, 120}, {111, 100, 100}, {5000, 100, 100}};
    for (const Case& c : cases) {
        const POINT at = target.PathPosition(1000 + 9 * c.unit);
        EXPECT_EQ(at.x, c.x) << "unit " << c.unit;
        EXPECT_EQ(at.y, c.y) << "unit " << c.unit;
    }
    // Update puts the picture there and shows it while it travels, not before or after.
    for (const Case& c : {cases[1], cases[4], cases[9]}) {
        EXPECT_TRUE(target.Update(1000 + 9 * c.unit, renderer));
        EXPECT_TRUE(target.IsShown());
        EXPECT_EQ(target.GetPosition().x, static_cast<float>(c.x));
        EXPECT_EQ(target.GetPosition().y, static_cast<float>(c.y));
    }
    EXPECT_FALSE(target.Update(999, renderer));
    EXPECT_FALSE(target.IsShown());
    EXPECT_FALSE(target.Update(1999, renderer));
    // Keys: an index beyond the count is refused, the count appends, a smaller one overwrites.
    EXPECT_FALSE(target.SetPathKey(7, 0, 0));
    EXPECT_TRUE(target.SetPathKey(6, 100, 200));
    EXPECT_TRUE(target.SetPathKey(6, 95, 220));
    EXPECT_EQ(target.PathLength(), 211u);
}

TEST_F(PathTargets, AHitRushesOnAlongThePathOrFades)
{
    StartAll(1000, 0);
    const DWORD now = 1000 + 9 * 2; // two units along
    renderer.SetGameTime(now);
    // Rushing: 2 ms a unit from where it is, turning away (a flap) until the fade-out time has passed.
    MovingBillbSprite& rush = PathTarget(0);
    int32_t points = 0;
    ASSERT_TRUE(rush.OnHit(renderer, points));
    EXPECT_EQ(points, 300);
    EXPECT_EQ(rush.mStepTime, 2u);
    EXPECT_EQ(rush.mAppearStart, now - 4);
    EXPECT_EQ(rush.mShownFrom, now - 4 + 222);
    EXPECT_EQ(rush.mDisappearStart, now);
    EXPECT_EQ(rush.mGoneAt, now + 214);
    EXPECT_EQ(rush.PathPosition(now).x, 102);
    EXPECT_EQ(rush.PathPosition(now + 10).x, 107); // 5 units in 10 ms
    EXPECT_FALSE(rush.OnHit(renderer, points));
    EXPECT_EQ(points, 0);
    EXPECT_TRUE(rush.Update(now + 100, renderer));
    EXPECT_FLOAT_EQ(rush.GetPhase(now + 107, false), 0.5f);
    EXPECT_FALSE(rush.Update(now + 214, renderer)); // a flap is gone once it has turned away
    EXPECT_FALSE(rush.IsShown());

    // "None" does not turn away: it rushes on to the end of its path.
    MovingBillbSprite& none = PathTarget(6);
    ASSERT_TRUE(none.OnHit(renderer, points));
    EXPECT_TRUE(none.Update(now + 214, renderer));
    EXPECT_TRUE(none.IsShown());
    EXPECT_EQ(none.GetPosition().x, 94.0f); // unit 109 of 111
    EXPECT_EQ(none.GetPosition().y, 121.0f);
    EXPECT_FALSE(none.Update(now + 218, renderer));

    // Fading: it keeps its speed and fades out over the fade-out time.
    MovingBillbSprite& fade = PathTarget(1);
    ASSERT_TRUE(fade.OnHit(renderer, points));
    EXPECT_EQ(fade.mStepTime, 9u);
    EXPECT_EQ(fade.mAppearStart, 1000u);
    EXPECT_EQ(fade.mShownFrom, 1999u);
    EXPECT_TRUE(fade.Update(now + 107, renderer));
    EXPECT_TRUE(fade.IsShown());
    EXPECT_FLOAT_EQ(fade.GetPhase(now + 107, true), 0.5f);
    EXPECT_EQ(fade.GetPosition().x, 113.0f); // unit 13
    EXPECT_FALSE(fade.Update(now + 214, renderer));
    EXPECT_FALSE(fade.IsShown());
}

TEST_F(PathTargets, GagsStayOutUntilHitThenLeaveAndStayHidden)
{
    StartAll(1000, 0);
    StayingBillboardSprite& gag = dynamic_cast<StayingBillboardSprite&>(Target(4));
    for (DWORD t : {0u, 1000u, 50000u}) {
        EXPECT_FLOAT_EQ(gag.GetPhase(t, false), 0.0f);
        EXPECT_TRUE(gag.Update(t, renderer));
        EXPECT_TRUE(gag.IsShown());
    }
    renderer.SetGameTime(2000);
    gag.mScore = 50; // a bonus percent does not count for a gag
    int32_t points = 0;
    ASSERT_TRUE(gag.OnHit(renderer, points));
    EXPECT_EQ(points, 70);
    EXPECT_FALSE(gag.OnHit(renderer, points));
    EXPECT_EQ(points, 0);
    // It turns away over its disappearing movement, eased, and is hidden after it.
    EXPECT_FLOAT_EQ(gag.GetPhase(2000, false), 0.0f);
    EXPECT_GT(gag.GetPhase(2100, false), 0.3f);
    EXPECT_TRUE(gag.Update(2100, renderer));
    EXPECT_FALSE(gag.Update(2000 + 214, renderer));
    EXPECT_FALSE(gag.IsShown());
    // Reset, a hit gag stays hidden until it is started again.
    gag.ResetShow();
    EXPECT_TRUE(gag.IsMarked());
    EXPECT_FALSE(gag.Update(3000, renderer));
    gag.Start(wave, 0, renderer);
    EXPECT_TRUE(gag.Update(3000, renderer));
    EXPECT_TRUE(gag.IsShown());

    // "None" without fade is gone at once.
    BillboardSprite& vanishing = Target(5);
    ASSERT_TRUE(vanishing.OnHit(renderer, points));
    EXPECT_FALSE(vanishing.Update(2000, renderer));
    EXPECT_FALSE(vanishing.IsShown());
}

TEST_F(PathTargets, APathGagWaitsThenSetsOffAlongItsPath)
{
    StartAll(1000, 0);
    MovingBillbSprite& gag = PathTarget(3);
    EXPECT_TRUE(gag.Update(5000, renderer));
    EXPECT_EQ(gag.GetPosition().x, 100.0f);
    renderer.SetGameTime(5000);
    int32_t points = 0;
    ASSERT_TRUE(gag.OnHit(renderer, points));
    EXPECT_EQ(points, 40);
    EXPECT_FALSE(gag.OnHit(renderer, points));
    // 9 / 1.4 = 6 ms a unit from where it stood; it turns away as it goes and is gone after 300 / 1.4 ms.
    EXPECT_EQ(gag.mStepTime, 6u);
    EXPECT_EQ(gag.mShownFrom, 5000u + 111 * 6);
    EXPECT_TRUE(gag.Update(5000 + 6 * 20, renderer));
    EXPECT_TRUE(gag.IsShown());
    EXPECT_EQ(gag.GetPosition().x, 120.0f);
    EXPECT_EQ(gag.GetPosition().y, 106.0f);
    EXPECT_FALSE(gag.Update(5000 + 214, renderer));
}

TEST_F(PathTargets, RotationFollowsThePeriodOrTheHeading)
{
    gametest::BillboardKeys b;
    b.layer = 100, b.move = "None", b.path = true;
    auto with = [&b](long long x, long long y, std::vector<long long> keys, long long rotate,
                     unsigned flipX = 0) {
        b.x = x, b.y = y, b.pathKeys = std::move(keys), b.rotate = rotate, b.flipX = flipX;
        return b.Text();
    };
    Load({{"Template0", gametest::TemplateKeys("target.bmp", 100, "EnemyPath")},
          {"Billboard0", with(100, 300, {200, 300}, -1)},
          {"Billboard1", with(100, 300, {200, 400}, -1)},
          {"Billboard2", with(300, 300, {200, 300, 100, 400}, -1, 1)},
          {"Billboard3", with(100, 300, {200, 300}, 1000)},
          {"Billboard4", with(100, 300, {200, 300}, 1)},
          {"Billboard5", with(100, 300, {200, 300}, 0)}});
    StartAll(1000, 0);
    // Heading right: upright; down and right at 45 degrees: an eighth of a turn clockwise on the screen.
    EXPECT_FLOAT_EQ(Target(0).GetRotationPhase(1000 + 9 * 50), 0.0f);
    EXPECT_FLOAT_EQ(Target(1).GetRotationPhase(1000 + 9 * 50), 0.125f);
    // Heading left, the picture (mirrored to face left) tilts the other way; the mirror undoes the sign.
    EXPECT_FLOAT_EQ(Target(2).GetRotationPhase(1000 + 9 * 50), 0.0f);
    EXPECT_FLOAT_EQ(Target(2).GetRotationPhase(1000 + 9 * 150), 0.125f);
    // A period: the fraction of it since the appear start; 1 ms is always a whole turn; 0 is none.
    EXPECT_FLOAT_EQ(Target(3).GetRotationPhase(1250), 0.25f);
    EXPECT_FLOAT_EQ(Target(3).GetRotationPhase(2750), 0.75f);
    EXPECT_FLOAT_EQ(Target(4).GetRotationPhase(1333), 0.0f);
    EXPECT_FLOAT_EQ(Target(5).GetRotationPhase(1333), 0.0f);
}
