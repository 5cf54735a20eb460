// Targets drawn by the game's scene drawing on the headless device: every move type appearing, out, leaving
// and hidden; the house of the depth picture in front of a target, a nearer target in front of a farther
// one, a path target crossing behind the house; and shots that must agree with what is drawn.
//
// With QV_TARGET_PICTURES naming a folder the frames are kept there as PNGs.
#include <gtest/gtest.h>

#include "targets/TargetTestSupport.h"
#include "targets/ZModifierSprite.h"

namespace {

using namespace targettest;

// The targets of the scene, in the level's order (their billboard numbers).
enum Placed : size_t {
    kFlapLeft,
    kFlapRight,
    kFlapTop,
    kFlapBottom,
    kSlideLeft,
    kSlideRight,
    kSlideTop,
    kMirroredFlapLeft,
    kRotatingNone,
    kSlideBottom,
    kMirroredFlapBottom,
    kTwistedFlapBottom,
    kBehindHouse,
    kFar,
    kNear,
    kPath,
    kPlacedCount
};

struct Placement {
    const char* move;
    int x, y;
    unsigned layer = 100;
    unsigned flipX = 0, flipY = 0;
    float twist = 0;
    bool fade = false;
    int rotate = 0;
    unsigned templateId = 0;
};

// Four columns of twelve move types to the left and right of the house, a target partly behind the house, a
// near target over a far one above the house, and a path target that crosses behind the house.
const Placement kScene[kPlacedCount] = {
    {"FlapLeft", 60, 40},
    {"FlapRight", 200, 40},
    {"FlapTop", 540, 40},
    {"FlapBottom", 680, 40},
    {"SlideLeft", 60, 180},
    {"SlideRight", 200, 180},
    {"SlideTop", 540, 180},
    {"FlapLeft", 680, 180, 100, 1},
    {"None", 60, 320, 100, 0, 0, 0.0f, true, 4000},
    {"SlideBottom", 200, 320},
    {"FlapBottom", 540, 320, 100, 0, 1},
    {"FlapBottom", 680, 320, 100, 0, 0, 0.5f},
    {"FlapBottom", 455, 330},
    {"FlapBottom", 360, 140},
    {"FlapBottom", 376, 160, 150, 0, 0, 0.0f, false, 0, 1},
    {"None", 100, 430, 100, 0, 0, 0.0f, false, 0, 2},
};
// The path goes to (740, 480): 641 units, one every 9 ms at difficulty 0, 50 pixels down on the way.
constexpr int kPathEndX = 740, kPathEndY = 480;
DWORD PathUnitTime(int unit)
{
    return 1000 + 9 * static_cast<DWORD>(unit);
}

// The moments of one showing that starts at 1000 at difficulty 0 (speed factor 1.4): appearing 1000 to 1714,
// fully out until 3286, leaving until 3500.
constexpr DWORD kOut = 2000, kLeavingHalf = 3393, kNearlyGone = 3490, kHidden = 3500;

class MovementPictures : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        LoadTestTexts();
        std::map<std::string, std::string> sections = {
            {"Template0", gametest::TemplateKeys("target.bmp", 100, "EnemyEasy")},
            {"Template1", gametest::TemplateKeys("near.bmp", 100, "EnemyEasy")},
            {"Template2", gametest::TemplateKeys("target.bmp", 100, "EnemyPath")}};
        for (size_t n = 0; n < kPlacedCount; ++n) {
            const Placement& p = kScene[n];
            gametest::BillboardKeys keys;
            keys.templateId = p.templateId, keys.x = p.x, keys.y = p.y, keys.layer = p.layer;
            keys.move = p.move, keys.flipX = p.flipX, keys.flipY = p.flipY, keys.twist = p.twist;
            keys.fade = p.fade, keys.rotate = p.rotate;
            if (p.templateId == 2) keys.path = true, keys.pathKeys = {kPathEndX, kPathEndY};
            sections["Billboard" + std::to_string(n)] = keys.Text();
        }
        Load(sections);
        renderer.SetMode(ModeNormal);
        renderer.SetDifficulty(0);
        StartAll(1000, 0);
    }

    // The first time of the appearing at which a flap has come half way out (eased).
    DWORD AppearingHalf()
    {
        DWORD t = 1000;
        while (Target(kFlapLeft).GetPhase(t, false) > 0.5f)
            ++t;
        return t;
    }

    // Whether a target's pixel shows at a point relative to the top left of where the target is placed.
    bool TargetAt(Placed n, int dx, int dy) const { return !Scenery(kScene[n].x + dx, kScene[n].y + dy); }

    // How many columns of a rectangle show anything but scenery.
    int TargetColumns(int left, int top, int right, int bottom) const
    {
        int columns = 0;
        for (int x = std::max(left, 0); x < std::min(right, 800); ++x) {
            for (int y = std::max(top, 0); y < std::min(bottom, 600); ++y) {
                if (!Scenery(x, y)) {
                    ++columns;
                    break;
                }
            }
        }
        return columns;
    }
};

} // namespace

TEST_F(MovementPictures, EveryMoveTypeAppearingOutLeavingAndHidden)
{
    constexpr int w = kTargetWidth, h = kTargetHeight;
    // Fully out: every picture at its place, its hole showing the sky.
    DrawAt(kOut);
    KeepPicture("targets-out");
    for (Placed n : {kFlapLeft, kFlapRight, kFlapTop, kFlapBottom, kSlideLeft, kSlideRight, kSlideTop,
                     kMirroredFlapLeft, kSlideBottom, kMirroredFlapBottom}) {
        SCOPED_TRACE(kScene[n].move);
        EXPECT_TRUE(TargetAt(n, 1, 1));
        EXPECT_TRUE(TargetAt(n, w - 2, h - 2));
        EXPECT_FALSE(TargetAt(n, w / 2, h / 2)); // the hole
        EXPECT_FALSE(TargetAt(n, -2, h / 2));
        EXPECT_FALSE(TargetAt(n, w + 1, h / 2));
        EXPECT_FALSE(TargetAt(n, w / 2, h + 1));
    }
    auto at = [this](Placed n, int dx, int dy) { return Pixel(kScene[n].x + dx, kScene[n].y + dy); };
    EXPECT_TRUE(Shows(at(kFlapLeft, 2, h / 2), kLeftBand));
    EXPECT_TRUE(Shows(at(kMirroredFlapLeft, 2, h / 2), kRightBand));
    EXPECT_TRUE(Shows(at(kMirroredFlapBottom, w / 2, 2), kBottomBand));
    // A quarter turn of its 4 s period: the picture lies on its side about its centre.
    EXPECT_TRUE(TargetAt(kRotatingNone, w / 2 + 24, h / 2));
    EXPECT_FALSE(TargetAt(kRotatingNone, w / 2, h / 2 - 24));

    // Half way out, eased: each flap turns about its own edge, mirrored ones about their visual edge; the
    // slides are half their size away from their place.
    DrawAt(AppearingHalf());
    KeepPicture("targets-appearing-half");
    struct Hinge {
        Placed target;
        int fixedX, fixedY;   // a point near the edge that stays
        int turnedX, turnedY; // a point near the far edge, which has turned away (seen from the screen's
                              // centre, a far edge moves towards it)
    };
    const Hinge hinges[] = {
        {kFlapLeft, 1, h / 2 + 10, w - 2, 1},         {kFlapRight, w - 2, h / 2 + 10, 1, h / 2 + 10},
        {kFlapTop, w / 2 + 6, 1, w / 2 + 6, h - 2},   {kFlapBottom, w / 2 + 6, h - 2, w / 2 + 6, 1},
        {kMirroredFlapLeft, 1, 8, w - 2, h / 2 + 10}, {kMirroredFlapBottom, w / 2 + 6, h - 2, w / 2 + 6, 1},
        {kSlideLeft, 1 - w / 2, 8, w / 2 + 3, 8},     {kSlideRight, w / 2 + w - 2, 8, w / 2 - 3, 8},
        {kSlideTop, 8, 1 - h / 2, 8, h / 2 + 3},      {kSlideBottom, 8, h / 2 + h - 2, 8, h / 2 - 3},
    };
    for (const Hinge& hinge : hinges) {
        SCOPED_TRACE(kScene[hinge.target].move + std::string(kScene[hinge.target].flipX ? " mirrored" : ""));
        EXPECT_TRUE(TargetAt(hinge.target, hinge.fixedX, hinge.fixedY));
        EXPECT_FALSE(TargetAt(hinge.target, hinge.turnedX, hinge.turnedY));
    }
    // The mirrored flap's hinge is its picture's right band, drawn at the left, darkened as it turns.
    EXPECT_TRUE(Shows(at(kMirroredFlapLeft, 1, 8), kRightBand, 60));

    // Leaving half way: the slides leave as flaps, at their place.
    DrawAt(kLeavingHalf);
    KeepPicture("targets-leaving-half");
    for (const Hinge& hinge :
         {Hinge{kSlideLeft, 1, h / 2 + 10, w - 2, 1}, Hinge{kSlideRight, w - 2, h / 2 + 10, 1, h / 2 + 10},
          Hinge{kSlideTop, w / 2 + 6, 1, w / 2 + 6, h - 2},
          Hinge{kSlideBottom, w / 2 + 6, h - 2, w / 2 + 6, 1}}) {
        SCOPED_TRACE(kScene[hinge.target].move);
        EXPECT_TRUE(TargetAt(hinge.target, hinge.fixedX, hinge.fixedY));
        EXPECT_FALSE(TargetAt(hinge.target, hinge.turnedX, hinge.turnedY));
    }
    const Placement& flap = kScene[kFlapLeft];
    const int halfColumns = TargetColumns(flap.x - 8, flap.y, flap.x + w + 8, flap.y + h);

    // Nearly gone, a flap is a narrow sliver at its hinge.
    DrawAt(kNearlyGone);
    KeepPicture("targets-nearly-gone");
    const int slimColumns = TargetColumns(flap.x - 8, flap.y, flap.x + w + 8, flap.y + h);
    EXPECT_TRUE(TargetAt(kFlapLeft, 0, h / 2 + 10));
    EXPECT_GT(slimColumns, 0);
    EXPECT_LT(slimColumns, halfColumns);
    EXPECT_EQ(TargetColumns(flap.x, flap.y, flap.x + slimColumns, flap.y + h), slimColumns);

    // Gone: nothing but the scenery, except the path target still on its way.
    DrawAt(kHidden);
    KeepPicture("targets-hidden");
    int shown = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (!(y >= kScene[kPath].y && y < kPathEndY + h) && !Scenery(x, y)) ++shown;
    EXPECT_EQ(shown, 0);
}

TEST_F(MovementPictures, SceneryAndNearerTargetsCoverWhatIsBehindThem)
{
    DrawAt(kOut);
    // The house (depth 200) stands in front of the target on layer 100: it covers the target's left part.
    const Placement& behind = kScene[kBehindHouse];
    EXPECT_TRUE(Shows(Pixel(behind.x + 2, behind.y + 20), kWall));
    EXPECT_TRUE(Shows(Pixel(kHouseRight - 1, behind.y + 20), kWall));
    EXPECT_TRUE(Shows(Pixel(kHouseRight + 1, behind.y + 20), kBody));
    EXPECT_TRUE(Shows(Pixel(behind.x + kTargetWidth - 2, behind.y + 20), kRightBand));
    // The near target (layer 150) covers the far one (layer 100); through its hole the far one shows.
    const Placement& nearTarget = kScene[kNear];
    const Placement& farTarget = kScene[kFar];
    EXPECT_TRUE(Shows(Pixel(nearTarget.x + 8, nearTarget.y + 8), kNearColour));
    EXPECT_TRUE(Shows(Pixel(farTarget.x + 8, farTarget.y + 2), kTopBand));
    const int holeX = nearTarget.x + kHoleLeft + 1, holeY = nearTarget.y + kHoleTop + 4;
    EXPECT_TRUE(Shows(Pixel(holeX, holeY), TargetTexel(holeX - farTarget.x, holeY - farTarget.y)));
    EXPECT_TRUE(Shows(Pixel(holeX + 6, holeY), kSky));

    // The path target crosses behind the house: its z-modifier covers the whole path, keeping masks only
    // under the target. Where the house stands the target is hidden, beside it it shows.
    const MovingBillbSprite& path = PathTarget(kPath);
    ASSERT_NE(path.ZModifier(), nullptr);
    EXPECT_TRUE(path.ZModifier()->IsMoving());
    struct Crossing {
        int unit;
        int shownColumns; // right of the house
    };
    for (const Crossing& c : {Crossing{250, 0}, Crossing{350, 450 + kTargetWidth - kHouseRight}}) {
        DrawAt(PathUnitTime(c.unit));
        KeepPicture("targets-path-unit-" + std::to_string(c.unit));
        const POINT at = path.PathPosition(PathUnitTime(c.unit));
        ASSERT_EQ(at.x, kScene[kPath].x + c.unit);
        EXPECT_EQ(TargetColumns(at.x, at.y, kHouseRight, at.y + kTargetHeight), 0) << c.unit;
        EXPECT_EQ(TargetColumns(kHouseRight, at.y, at.x + kTargetWidth, at.y + kTargetHeight),
                  c.shownColumns);
    }
}

TEST_F(MovementPictures, ShotsThroughTransparentOrCoveredTexelsMiss)
{
    DrawAt(kOut);
    const Placement& flap = kScene[kFlapLeft];
    UINT x = 0, y = 0;
    EXPECT_TRUE(Shoot(Target(kFlapLeft), flap.x + 16, flap.y + 10, x, y));
    EXPECT_EQ(x, 16u);
    EXPECT_EQ(y, 10u);
    EXPECT_FALSE(Shoot(Target(kFlapLeft), flap.x + kHoleLeft + 4, flap.y + kHoleTop + 8)); // the hole
    // Behind the house the target's texels are opaque, but the house's z-modifier stops the shot.
    const Placement& behind = kScene[kBehindHouse];
    ASSERT_NE(Target(kBehindHouse).ZModifier(), nullptr);
    EXPECT_FALSE(Shoot(Target(kBehindHouse), behind.x + 5, behind.y + 20));
    EXPECT_TRUE(Shoot(Target(kBehindHouse), behind.x + kTargetWidth - 3, behind.y + 20, x, y));
    EXPECT_EQ(x, static_cast<UINT>(kTargetWidth - 3));
    // A mirrored picture is hit in its own texels.
    const Placement& mirrored = kScene[kMirroredFlapLeft];
    EXPECT_TRUE(Shoot(Target(kMirroredFlapLeft), mirrored.x + 2, mirrored.y + 30, x, y));
    EXPECT_EQ(x, static_cast<UINT>(kTargetWidth - 3));
    // The path target behind the house.
    DrawAt(PathUnitTime(250));
    const POINT at = PathTarget(kPath).PathPosition(PathUnitTime(250));
    EXPECT_FALSE(Shoot(Target(kPath), at.x + 5, at.y + 5));
    DrawAt(PathUnitTime(350));
    const POINT later = PathTarget(kPath).PathPosition(PathUnitTime(350));
    EXPECT_FALSE(Shoot(Target(kPath), later.x + 5, later.y + 5));
    EXPECT_TRUE(Shoot(Target(kPath), later.x + kTargetWidth - 3, later.y + 5));
}

TEST_F(MovementPictures, ShotsHitWhereTheTurnedPictureIsDrawn)
{
    // Every pixel around each moving target, drawn alone, half way out and half way gone: the shot hits
    // exactly where the target's picture is drawn, but for a few pixels along its outline.
    for (DWORD time : {AppearingHalf(), kLeavingHalf}) {
        for (Placed n : {kFlapLeft, kFlapRight, kFlapTop, kFlapBottom, kSlideLeft, kSlideTop,
                         kMirroredFlapLeft, kRotatingNone, kMirroredFlapBottom, kTwistedFlapBottom}) {
            SCOPED_TRACE(std::string(kScene[n].move) + " at " + std::to_string(time));
            for (size_t other = 0; other < kPlacedCount; ++other)
                Target(other).SetMarked(other != n);
            DrawAt(time);
            const Placement& p = kScene[n];
            int drawn = 0, disagree = 0;
            for (int y = std::max(p.y - 40, 0); y < p.y + kTargetHeight + 40; y += 2) {
                for (int x = std::max(p.x - 40, 0); x < std::min(p.x + kTargetWidth + 40, 800); x += 2) {
                    const bool pictured = !Scenery(x, y);
                    drawn += pictured;
                    disagree += pictured != Shoot(Target(n), x, y);
                }
            }
            EXPECT_GT(drawn, 100);
            EXPECT_LT(disagree, drawn / 20) << drawn;
        }
    }
}
