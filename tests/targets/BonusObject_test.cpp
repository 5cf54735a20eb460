// Flying bonus objects in the test scene: the pictures of each scenario's bonuses, a launch from the seeded
// runtime generator, the straight flight on the bonus clock, and a hit that fades the object out once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "crt.h"
#include "support/Raised.h"
#include "targets/TargetTestSupport.h"

namespace {

using namespace targettest;

// Each bonus picture has a size of its own, so that a template tells which file it was made from.
struct PictureSize {
    int width, height;
};
const std::map<std::string, PictureSize> kPictureSizes = {
    {"FLYING_BigColt.png", {32, 16}},       {"FLYING_Magnum.png", {16, 16}},
    {"FLYING_LaserGun.png", {64, 16}},      {"FLYING_Shotgun.png", {32, 32}},
    {"FLYING_Rifle.png", {16, 32}},         {"FLYING_double_barrelled_gun.png", {64, 32}},
    {"FLYING_Gatling.png", {128, 16}},      {"FLYING_MachineGun.png", {128, 32}},
    {"FLYING_FuturistMachine.png", {8, 8}}, {"FLYING_Watch.png", {32, 64}},
    {"FLYING_Turtle.png", {64, 64}},        {"FLYING_Abacus.png", {16, 64}},
    {"FLYING_Dynamite.png", {8, 16}},       {"FLYING_Gold_chest.png", {8, 32}},
    {"FLYING_Long-view.png", {256, 32}},
};
// Every bonus picture is this one colour.
constexpr uint32_t kBonusColour = 0xF0D020;

class BonusObjectTest : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        const auto folder = dir.Path() / "Data" / "BillboardGfx";
        for (const auto& [name, size] : kPictureSizes) {
            const std::vector<uint32_t> pixels(static_cast<size_t>(size.width) * size.height,
                                               0xFF000000 | kBonusColour);
            ASSERT_TRUE(
                platform::testing::SavePixelsPng((folder / name).string(), pixels, size.width, size.height));
        }
        Load({});
        ASSERT_EQ(RaisedBuffer([&] { renderer.BuildBonusTemplates(0); }), "(nothing raised)");
    }

    // A bonus launched at a time of the level clock at a difficulty, from the generator seeded with the seed.
    std::unique_ptr<BonusObject> Launch(unsigned seed, uint32_t difficulty, DWORD time, uint32_t bonus)
    {
        renderer.SetDifficulty(difficulty);
        renderer.SetPlayTime(time);
        crt::srand(seed);
        return std::unique_ptr<BonusObject>(
            BonusObject::LaunchBonus(bonus, renderer, renderer.BonusTemplates()));
    }
    // The frame at a time of the level clock: every target updated, the scene drawn.
    void DrawAtPlayTime(DWORD time)
    {
        renderer.SetPlayTime(time);
        for (const auto& [depth, target] : renderer.Targets())
            target->Update(time, renderer);
        renderer.Render();
        frame = Frame();
    }
};

TEST_F(BonusObjectTest, EachScenarioHasItsNinePictures)
{
    const char* const expected[3][9] = {
        {"FLYING_BigColt.png", "FLYING_Shotgun.png", "FLYING_Gatling.png", "FLYING_Watch.png",
         "FLYING_Turtle.png", "FLYING_Abacus.png", "FLYING_Dynamite.png", "FLYING_Gold_chest.png",
         "FLYING_Long-view.png"},
        {"FLYING_Magnum.png", "FLYING_Rifle.png", "FLYING_MachineGun.png", "FLYING_Watch.png",
         "FLYING_Turtle.png", "FLYING_Abacus.png", "FLYING_Dynamite.png", "FLYING_Gold_chest.png",
         "FLYING_Long-view.png"},
        {"FLYING_LaserGun.png", "FLYING_double_barrelled_gun.png", "FLYING_FuturistMachine.png",
         "FLYING_Watch.png", "FLYING_Turtle.png", "FLYING_Abacus.png", "FLYING_Dynamite.png",
         "FLYING_Gold_chest.png", "FLYING_Long-view.png"},
    };
    for (uint32_t scenario = 0; scenario < 3; ++scenario) {
        renderer.BuildBonusTemplates(scenario);
        const auto& templates = renderer.BonusTemplates();
        ASSERT_EQ(templates.size(), 9u) << scenario;
        for (uint32_t bonus = 0; bonus < 9; ++bonus) {
            SCOPED_TRACE(std::string(expected[scenario][bonus]) + " in scenario " + std::to_string(scenario));
            EXPECT_STREQ(BonusPicture(scenario, bonus), expected[scenario][bonus]);
            const BillboardSprite& made = *templates[bonus];
            EXPECT_EQ(made.Type(), 10u);
            EXPECT_EQ(made.Score(), 0);
            const PictureSize size = kPictureSizes.at(expected[scenario][bonus]);
            EXPECT_EQ(made.Picture()->mPictureWidth, static_cast<UINT>(size.width));
            EXPECT_EQ(made.Picture()->mPictureHeight, static_cast<UINT>(size.height));
        }
    }
    // No pictures beyond the three scenarios: the list stays empty and nothing launches.
    renderer.BuildBonusTemplates(3);
    EXPECT_TRUE(renderer.BonusTemplates().empty());
    EXPECT_EQ(BonusPicture(3, 0), nullptr);
    EXPECT_EQ(Launch(1, 0, 0, 0), nullptr);
}

TEST_F(BonusObjectTest, LaunchDrawsItsFlightFromTheGenerator)
{
    // Worked out by hand from the generator's numbers: seed 1 draws 41, 18467, 6334, 26500, so velocity x is
    // -(41 mod 200 + 200) x 0.001 (18467 is odd), velocity y (6334 mod 100 + 200) x 0.0016666667, and the
    // object flies left from 26500 mod 400 + 400. Later in the level a = time / truncate(1250000 / s) is
    // added away from 0 (s = 1.4, 1.15, 0.9, 0.7); dynamite flies at a tenth before that. The bonus clock is
    // the level time / s.
    struct Case {
        unsigned seed;
        uint32_t difficulty;
        DWORD time;
        uint32_t bonus;
        float velocityX, velocityY;
        float startX, startY;
        DWORD appear;
    } cases[] = {
        {1, 0, 0, 0, -0.241f, 0.39f, 500, 1 - 16, 0},
        {7, 3, 60000, 4, 0.2946f, 0.39193335f, 240, 1 - 64, 85714},
        {12345, 1, 30000, 6, 0.066f, 0.07676668f, 125, 1 - 16, 26086},
        {99, 2, 90000, 8, -0.4258f, 0.4298f, 609, 1 - 32, 100000},
        {3, 2, 90000, 8, 0.3128f, 0.5548f, 291, 1 - 32, 100000},
        {2024, 0, 120000, 2, 0.3824f, 0.5494f, 136, 1 - 16, 85714},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const auto object = Launch(c.seed, c.difficulty, c.time, c.bonus);
        ASSERT_NE(object, nullptr);
        EXPECT_NEAR(object->mVelocityX, c.velocityX, 2e-6f);
        EXPECT_NEAR(object->mVelocityY, c.velocityY, 2e-6f);
        EXPECT_EQ(object->mStartX, c.startX);
        EXPECT_EQ(object->mStartY, c.startY);
        EXPECT_EQ(object->mAppearStart, c.appear);
        EXPECT_EQ(object->mBonus, static_cast<int32_t>(c.bonus));
        // Flying left it starts in the right half; flying right, never further right than 800 minus its
        // width.
        if (c.velocityX < 0)
            EXPECT_GE(object->mStartX, 400.0f);
        else
            EXPECT_LE(object->mStartX + static_cast<float>(object->Picture()->mPictureWidth), 800.0f);
        EXPECT_FALSE(object->WasHit());
        EXPECT_FALSE(object->IsShown());
        // A clone of the bonus's template in front of every depth layer, without a z-modifier.
        EXPECT_EQ(object->Template(), renderer.BonusTemplates()[c.bonus].get());
        EXPECT_EQ(object->Type(), 10u);
        EXPECT_EQ(object->Layer(), 256u);
        EXPECT_EQ(object->ZModifier(), nullptr);
        EXPECT_EQ(object->mMoveType, 6u);
        EXPECT_EQ(object->GetPosition().x, c.startX);
        EXPECT_EQ(object->GetPosition().y, c.startY);
    }
    for (uint32_t bonus : {9u, 10u, 0xFFFFFFFFu})
        EXPECT_EQ(Launch(1, 0, 0, bonus), nullptr) << bonus;
}

TEST_F(BonusObjectTest, FliesInAStraightLineUntilItsTopPassesTheScreenBottom)
{
    // Seed 7 at difficulty 3, 60 s into the level: the turtle (64 x 64) starts at (240, -63) at bonus clock
    // 85714 and flies 0.2946 px/ms right and 0.39193335 px/ms down.
    renderer.SetDifficulty(3);
    renderer.SetPlayTime(60000);
    crt::srand(7);
    BonusObject* object = renderer.Launch(4);
    ASSERT_NE(object, nullptr);
    // The first level time at which the bonus clock reads a time.
    auto playTime = [this](DWORD bonusClock) {
        DWORD t = static_cast<DWORD>(static_cast<float>(bonusClock) * 0.7f);
        for (renderer.SetPlayTime(t); BonusObject::BonusClock(renderer) < bonusClock;
             renderer.SetPlayTime(++t)) {
        }
        return t;
    };

    // 800 ms of bonus clock on: (240 + 235.68, -63 + 313.55), drawn in its colour over the sky.
    DrawAtPlayTime(playTime(85714 + 800));
    ASSERT_EQ(BonusObject::BonusClock(renderer), 85714u + 800);
    EXPECT_NEAR(object->GetPosition().x, 240 + 800 * 0.2946f, 1e-3f);
    EXPECT_NEAR(object->GetPosition().y, -63 + 800 * 0.39193335f, 1e-3f);
    EXPECT_TRUE(object->IsShown());
    EXPECT_TRUE(Shows(Pixel(240 + 236 + 32, -63 + 314 + 32), kBonusColour));
    EXPECT_FALSE(object->Finished(renderer));

    // Its top edge reaches y = 600 after 663 / 0.39193335 = 1691.6 ms: shown at 1691, hidden from 1692 on.
    DrawAtPlayTime(playTime(85714 + 1691));
    EXPECT_LT(object->GetPosition().y, 600.0f);
    EXPECT_TRUE(object->IsShown());
    EXPECT_FALSE(object->Finished(renderer));
    DrawAtPlayTime(playTime(85714 + 1692));
    EXPECT_GE(object->GetPosition().y, 600.0f);
    EXPECT_FALSE(object->IsShown());
    EXPECT_TRUE(object->Finished(renderer));
}

TEST_F(BonusObjectTest, AHitFadesItOutAndCountsOnce)
{
    struct Case {
        uint32_t difficulty;
        DWORD fade; // truncate(300 x s) ms of bonus clock
    } cases[] = {{0, 420}, {1, 345}, {2, 270}, {3, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE("difficulty " + std::to_string(c.difficulty));
        const auto object = Launch(1, c.difficulty, 0, 5);
        renderer.SetPlayTime(1000);
        const DWORD hitAt = BonusObject::BonusClock(renderer);
        int32_t points = 77;
        EXPECT_TRUE(object->OnHit(renderer, points));
        EXPECT_EQ(points, 0);
        EXPECT_TRUE(object->WasHit());
        EXPECT_EQ(object->mDisappearStart, hitAt);
        EXPECT_EQ(object->mGoneAt, hitAt + c.fade);
        points = 77;
        renderer.SetPlayTime(1010);
        EXPECT_FALSE(object->OnHit(renderer, points)) << "a second hit on a fading object is no hit";
        EXPECT_EQ(points, 0);
        EXPECT_EQ(object->mDisappearStart, hitAt);
    }
}

TEST_F(BonusObjectTest, AHitObjectFadesOverTheScene)
{
    // Seed 1 at difficulty 0: the big colt (32 x 16) flies left from (500, -15); hit at once, it fades over
    // 420 ms of bonus clock (588 ms of level time).
    renderer.SetPlayTime(0);
    crt::srand(1);
    BonusObject* object = renderer.Launch(0);
    ASSERT_NE(object, nullptr);
    DrawAtPlayTime(1400); // bonus clock 1000: (259, 375), over the sky
    const int x = 259 + 16, y = 375 + 8;
    EXPECT_TRUE(Shows(Pixel(x, y), kBonusColour));
    int32_t points = 0;
    ASSERT_TRUE(object->OnHit(renderer, points));

    // Half way (210 ms): alpha 127, halfway between the picture and the sky, a little further on.
    DrawAtPlayTime(1400 + 294);
    EXPECT_TRUE(object->IsShown());
    const int px = static_cast<int>(object->GetPosition().x) + 16,
              py = static_cast<int>(object->GetPosition().y) + 8;
    auto mix = [](uint32_t a, uint32_t b, int shift) {
        return (static_cast<int>((a >> shift) & 0xFF) * 127 + static_cast<int>((b >> shift) & 0xFF) * 128) /
               255;
    };
    const uint32_t half = static_cast<uint32_t>(mix(kBonusColour, kSky, 16) << 16 |
                                                mix(kBonusColour, kSky, 8) << 8 | mix(kBonusColour, kSky, 0));
    EXPECT_TRUE(Shows(Pixel(px, py), half, 12)) << std::hex << Pixel(px, py) << " " << half;
    EXPECT_FALSE(object->Finished(renderer));

    // Faded out: hidden, and done with.
    DrawAtPlayTime(1400 + 588);
    EXPECT_FALSE(object->IsShown());
    EXPECT_TRUE(object->Finished(renderer));
    EXPECT_TRUE(Shows(
        Pixel(static_cast<int>(object->GetPosition().x) + 16, static_cast<int>(object->GetPosition().y) + 8),
        kSky));

    object->Clear();
    EXPECT_EQ(object->mBonus, BonusObject::NO_BONUS);
    EXPECT_EQ(object->mVelocityX, 0.0f);
    EXPECT_EQ(object->mVelocityY, 0.0f);
}

} // namespace
