// One showing of a target: its durations at every difficulty and speed, the four times Start sets in and
// outside the Armageddon mode, the phase with its easing and swings, the points a hit is worth, and what a
// hit does to the showing in each game mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "targets/TargetTestSupport.h"

namespace {

using namespace targettest;

// The four times of a showing.
struct Times {
    DWORD appear, shown, disappear, gone;
    bool operator==(const Times&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Times& t)
{
    return out << "{" << t.appear << ", " << t.shown << ", " << t.disappear << ", " << t.gone << "}";
}

class BillboardShowing : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        LoadTestTexts();
    }

    // Billboards of the target picture on layer 100 with the given keys, templates: 0 an enemy of 100 points,
    // 1 a friend of 100, 2 a friend of -100, 3 an enemy of -16, 4 a gag of 500, 5 a bonus carrier of 50.
    void LoadTargets(const std::vector<gametest::BillboardKeys>& billboards)
    {
        std::map<std::string, std::string> sections = {
            {"Template0", gametest::TemplateKeys("target.bmp", 100, "EnemyEasy")},
            {"Template1", gametest::TemplateKeys("target.bmp", 100, "FriendHard")},
            {"Template2", gametest::TemplateKeys("target.bmp", -100, "FriendHard")},
            {"Template3", gametest::TemplateKeys("target.bmp", -16, "EnemyNormal")},
            {"Template4", gametest::TemplateKeys("target.bmp", 500, "Gag")},
            {"Template5", gametest::TemplateKeys("target.bmp", 50, "BonusHard")}};
        for (size_t i = 0; i < billboards.size(); ++i) {
            gametest::BillboardKeys keys = billboards[i];
            keys.x = 100 + 70 * static_cast<long long>(i);
            keys.y = 100;
            keys.layer = 100;
            sections["Billboard" + std::to_string(i)] = keys.Text();
        }
        Load(sections);
    }
    static gametest::BillboardKeys Keys(const std::string& move, float border1 = 0.0f, float border2 = 1.0f,
                                        bool fade = false, unsigned templateId = 0, unsigned bonus = 0)
    {
        gametest::BillboardKeys keys;
        keys.move = move;
        keys.border1 = border1;
        keys.border2 = border2;
        keys.fade = fade;
        keys.templateId = templateId;
        keys.bonus = bonus;
        return keys;
    }
    static Times TimesOf(const BillboardSprite& b)
    {
        return {b.mAppearStart, b.mShownFrom, b.mDisappearStart, b.mGoneAt};
    }
};

} // namespace

TEST_F(BillboardShowing, DurationsAtEveryDifficultyAndSpeed)
{
    // 0: a full range; 1: borders 0.5 and 1, half the range; 2: "None" without fade; 3: "None" with fade.
    LoadTargets({Keys("FlapLeft"), Keys("FlapLeft", 0.5f, 1.0f), Keys("None"), Keys("None", 0, 1, true)});
    EXPECT_FLOAT_EQ(Target(1).mLowerBorder, 0.0f);
    EXPECT_FLOAT_EQ(Target(1).mUpperBorder, 0.5f);
    // The appearing and disappearing movements at each speed factor for the full and the half range, and how
    // much longer (or shorter) than the time fully out at speed 1 the stay is.
    struct Speed {
        uint32_t setting;
        DWORD appear, disappear, halfAppear, halfDisappear;
        int stayExtra, halfStayExtra;
    };
    const Speed speeds[] = {{0, 714, 214, 357, 107, 372, 186},
                            {1, 869, 260, 434, 130, 171, 86},
                            {2, 1111, 333, 555, 166, -144, -71},
                            {3, 1428, 428, 714, 214, -556, -278}};
    const DWORD fullyOut[3] = {1200, 2400, 3600};
    for (const Speed& s : speeds) {
        renderer.SetDifficulty(s.setting);
        for (uint32_t difficulty = 0; difficulty < 3; ++difficulty) {
            SCOPED_TRACE("speed setting " + std::to_string(s.setting) + ", difficulty " +
                         std::to_string(difficulty));
            StartAll(1000, difficulty);
            const DWORD out = fullyOut[difficulty];
            const DWORD stay = out + static_cast<DWORD>(s.stayExtra);
            const DWORD halfStay = out + static_cast<DWORD>(s.halfStayExtra);
            EXPECT_EQ(TimesOf(Target(0)), (Times{1000, 1000 + s.appear, 1000 + s.appear + stay,
                                                 1000 + s.appear + stay + s.disappear}));
            EXPECT_EQ(TimesOf(Target(1)), (Times{1000, 1000 + s.halfAppear, 1000 + s.halfAppear + halfStay,
                                                 1000 + s.halfAppear + halfStay + s.halfDisappear}));
            EXPECT_EQ(TimesOf(Target(2)), (Times{1000, 1000, 1000 + out, 1000 + out}));
            EXPECT_EQ(TimesOf(Target(3)), TimesOf(Target(0)));
            // A showing lasts as long at every speed.
            EXPECT_EQ(Target(0).GetShowDuration(difficulty), out + 1300);
            EXPECT_EQ(Target(1).GetShowDuration(difficulty), out + 650);
            EXPECT_EQ(Target(2).GetShowDuration(difficulty), out);
            EXPECT_EQ(Target(3).GetShowDuration(difficulty), out + 1300);
        }
    }
}

TEST_F(BillboardShowing, ArmageddonKeepsTargetsOutUntilTheWaveEnds)
{
    LoadTargets({Keys("FlapLeft"), Keys("FlapLeft", 0.5f, 1.0f)});
    // The wave ends with the longest showing: 1000 + 1200 + 1300.
    renderer.SetMode(ModeNormal);
    StartAll(1000, 0);
    EXPECT_EQ(wave.mEnd, 3500u);
    EXPECT_EQ(TimesOf(Target(1)), (Times{1000, 1357, 2743, 2850}));
    renderer.SetMode(ModeArmageddon);
    StartAll(1000, 0);
    EXPECT_EQ(TimesOf(Target(0)), (Times{1000, 1714, 3286, 3500}));
    EXPECT_EQ(TimesOf(Target(1)), (Times{1000, 1357, 3393, 3500}));
}

TEST_F(BillboardShowing, EasingSlowsIntoPlaceThenSwingsTwice)
{
    // Progress q = 1 - p; the swings start at 0.7: the first of 0.15 with the amplitude, the second of 0.1
    // with half of it, then rest.
    struct Case {
        float q, expected;
        bool vibrating;
    };
    const Case cases[] = {{0.0f, 1.0f, false},      {0.35f, 0.7625f, false}, {0.69f, 0.03386f, false},
                          {0.705f, 0.01333f, true}, {0.7375f, 0.1f, true},   {0.775f, 0.2f, true},
                          {0.85f, 0.0f, true},      {0.9f, 0.1f, true},      {0.95f, 0.0f, true},
                          {0.97f, 0.0f, true},      {1.0f, 0.0f, true}};
    for (const Case& c : cases) {
        bool vibrating = false;
        EXPECT_NEAR(EaseAppearing(1.0f - c.q, 0.2f, vibrating), c.expected, 2e-4f) << "q " << c.q;
        EXPECT_EQ(vibrating, c.vibrating) << "q " << c.q;
    }
    bool vibrating = false;
    EXPECT_NEAR(EaseAppearing(1.0f - 0.775f, 0.1f, vibrating), 0.1f, 1e-4f);
}

TEST_F(BillboardShowing, PhaseAcrossAShowing)
{
    LoadTargets({Keys("FlapLeft"), Keys("SlideLeft"), Keys("FlapLeft", 0.5f, 1.0f), Keys("None"),
                 Keys("SlideBottom", 0.5f, 1.0f)});
    StartAll(1000, 0); // appear start 1000, fully out 1714 to 3286, gone at 3500
    BillboardSprite& flap = Target(0);
    struct Case {
        DWORD time;
        float raw;
    };
    for (const Case& c :
         {Case{0, 1.0f}, Case{999, 1.0f}, Case{1000, 1.0f}, Case{1357, 0.5f}, Case{1714, 0.0f},
          Case{2500, 0.0f}, Case{3286, 0.0f}, Case{3393, 0.5f}, Case{3500, 1.0f}, Case{0xFFFFFFFFu, 1.0f}}) {
        EXPECT_FLOAT_EQ(flap.GetPhase(c.time, true), c.raw) << c.time;
        // Disappearing is linear, eased or not.
        if (c.time >= 1714) {
            EXPECT_FLOAT_EQ(flap.GetPhase(c.time, false), c.raw) << c.time;
        }
    }
    // Eased, the appearing swings back by at most the amplitude (0.2 for a flap, 0.1 for a slide), twice, and
    // rests from 95 % of the movement on; half the range halves the swing and the phase stays within it.
    struct Swing {
        BillboardSprite* target;
        float lower, upper, amplitude;
    };
    for (const Swing& s : {Swing{&Target(0), 0.0f, 1.0f, 0.2f}, Swing{&Target(1), 0.0f, 1.0f, 0.1f},
                           Swing{&Target(2), 0.0f, 0.5f, 0.1f}, Swing{&Target(4), 0.0f, 0.5f, 0.05f}}) {
        const DWORD appear = s.target->mAppearStart, shown = s.target->mShownFrom;
        float highest = 0, lowest = 1;
        int returns = 0; // times the swing comes back to the lower border
        float previous = s.upper;
        for (DWORD t = appear; t <= shown; ++t) {
            const float p = s.target->GetPhase(t, false);
            lowest = std::min(lowest, p);
            EXPECT_LE(p, s.upper) << t;
            const float q = static_cast<float>(t - appear) / static_cast<float>(shown - appear);
            if (q >= 0.72f) highest = std::max(highest, p - s.lower);
            if (q >= 0.96f) {
                EXPECT_FLOAT_EQ(p, s.lower) << t;
            }
            if (q > 0.7f && p <= s.lower + 0.005f && previous > s.lower + 0.005f) ++returns;
            previous = p;
        }
        EXPECT_LE(highest, s.amplitude + 1e-6f);
        EXPECT_GE(highest, s.amplitude * 0.95f);
        EXPECT_GE(lowest, s.lower);
        EXPECT_EQ(returns, 2);
    }
    // "None" without fade comes and goes at once: out for its whole window, hidden outside it.
    BillboardSprite& none = Target(3);
    EXPECT_FLOAT_EQ(none.GetPhase(1000, false), 1.0f);
    EXPECT_FLOAT_EQ(none.GetPhase(1001, false), 0.0f);
    EXPECT_FLOAT_EQ(none.GetPhase(2199, false), 0.0f);
    EXPECT_FLOAT_EQ(none.GetPhase(2200, false), 1.0f);
}

TEST_F(BillboardShowing, ScoresInAndOutsideTheNormalMode)
{
    LoadTargets({Keys("FlapLeft", 0, 1, false, 0, 50), Keys("FlapLeft", 0, 1, false, 1),
                 Keys("FlapLeft", 0, 1, false, 2), Keys("FlapLeft"), Keys("FlapLeft", 0, 1, false, 3),
                 Keys("FlapLeft", 0, 1, false, 0, 3), Keys("None", 0, 1, false, 4, 20),
                 Keys("FlapLeft", 0, 1, false, 5, 100)});
    StartAll(1000, 0); // appearing from 1000, fully out 1714 to 3286
    struct Case {
        size_t billboard;
        uint32_t mode;
        DWORD time;
        int32_t points;
    };
    const Case cases[] = {
        {0, ModeHitEmAll, 2000, 150},  // 100 points and 50 % bonus
        {1, ModeHitEmAll, 2000, -100}, // friends cost their points
        {2, ModeHitEmAll, 2000, -100}, // whatever their sign
        {2, ModeNormal, 2000, -100},
        {3, ModeHitEmAll, 1200, 100}, // outside the Normal mode the time does not matter
        {3, ModeNormal, 1714, 150},   // fully out: 50 + 100 + 9 = 159, lowered to 150
        {3, ModeNormal, 3285, 100},   // just before it leaves
        {3, ModeNormal, 3286, 100},   // when it starts to leave
        {3, ModeNormal, 3287, 0},     // after
        {3, ModeNormal, 1200, 200},   // before it is fully out: double
        {4, ModeNormal, 1714, -10},   // -8 + -16 + 9 = -15 goes toward zero
        {5, ModeNormal, 1200, 200},   // 2 x 103 = 206: Normal scores are multiples of 10
        {5, ModeNormal, 2500, 130},   // 51 - 60 x 786 / 1572 + 103 + 9 = 133 -> 130
        {6, ModeNormal, 2000, 600},   // gags and bonus targets: their points with the bonus
        {7, ModeNormal, 2000, 100},
    };
    for (const Case& c : cases) {
        renderer.SetMode(c.mode);
        EXPECT_EQ(Target(c.billboard).GetScore(c.time, renderer), c.points)
            << "billboard " << c.billboard << " mode " << c.mode << " at " << c.time;
    }
    EXPECT_EQ(renderer.Templates()[0]->GetScore(2000, renderer), 0); // a template is worth nothing
}

TEST_F(BillboardShowing, HitsInEachMode)
{
    LoadTargets({Keys("FlapLeft"), Keys("SlideLeft"), Keys("None")});
    // Fully out from 1714 to 3286, leaving until 3500; disappearing takes 214 ms.
    struct Case {
        const char* what;
        uint32_t mode;
        size_t billboard;
        DWORD now;
        bool accepted;
        int32_t points;
        Times after; // the appear start is the one value a hit before it changes
    };
    const Case cases[] = {
        {"out: leaves at once", ModeNormal, 0, 2000, true, 140, {1000, 1714, 2000, 2214}},
        {"leaving: too late", ModeNormal, 0, 3286, false, 0, {1000, 1714, 3286, 3500}},
        {"before it appears", ModeNormal, 0, 900, true, 200, {0, 1714, 0, 0}},
        {"slide appearing: leaves at once", ModeNormal, 1, 1300, true, 200, {1000, 1714, 1300, 1514}},
        {"None: gone at once", ModeNormal, 2, 1500, true, 130, {1000, 1000, 1500, 1500}},
        {"HitEmHard appearing", ModeHitEmHard, 0, 1300, true, 100, {1000, 1714, 3286, 3500}},
        // Thrown back into its appearing: fully out again 1 + 0.3 x 714 ms later.
        {"HitEmHard out", ModeHitEmHard, 0, 2000, true, 100, {1501, 2215, 3286, 3500}},
        {"HitEmHard out, late", ModeHitEmHard, 0, 3100, true, 100, {1000, 1714, 3100, 3314}},
        {"Duel appearing", ModeDuel, 1, 1300, true, 100, {1000, 1714, 1300, 1514}},
        {"Duel out", ModeDuel, 0, 1714, false, 0, {1000, 1714, 3286, 3500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        renderer.SetMode(c.mode);
        StartAll(1000, 0);
        renderer.SetGameTime(c.now);
        int32_t points = -1;
        EXPECT_EQ(Target(c.billboard).OnHit(renderer, points), c.accepted);
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(TimesOf(Target(c.billboard)), c.after);
    }
}

TEST_F(BillboardShowing, FlapHitWhileAppearingTurnsBackFromWhereItIs)
{
    // A flap, "None" with fade, and a flap over half the range (hidden half turned).
    LoadTargets({Keys("FlapLeft"), Keys("None", 0, 1, true), Keys("FlapBottom", 0.5f, 1.0f)});
    for (size_t n : {0u, 1u, 2u}) {
        SCOPED_TRACE(n);
        StartAll(1000, 0);
        BillboardSprite& target = Target(n);
        const float phase = target.GetPhase(1300, false);
        renderer.SetGameTime(1300);
        int32_t points = 0;
        ASSERT_TRUE(target.OnHit(renderer, points));
        const DWORD out = n == 2 ? 107 : 214;
        const float along = phase / target.mUpperBorder;
        EXPECT_EQ(target.mDisappearStart, 1300 - static_cast<DWORD>(along * static_cast<float>(out)));
        EXPECT_EQ(target.mGoneAt, target.mDisappearStart + out);
        // From there it goes back the way it came, and is hidden when it is gone.
        EXPECT_NEAR(target.GetPhase(1300, false), phase, 0.01f);
        float previous = phase;
        for (DWORD t = 1301; t < target.mGoneAt; ++t) {
            const float p = target.GetPhase(t, false);
            EXPECT_GE(p, previous) << t;
            previous = p;
        }
        EXPECT_FLOAT_EQ(target.GetPhase(target.mGoneAt, false), target.mUpperBorder);
        EXPECT_FALSE(target.Update(target.mGoneAt, renderer));
        EXPECT_FALSE(target.IsShown());
        // A second hit is refused.
        EXPECT_FALSE(target.OnHit(renderer, points));
    }
}

TEST_F(BillboardShowing, TheDuelTargetIsHandledAsShownOutsideItsShowing)
{
    LoadTargets({Keys("FlapLeft"), Keys("FlapLeft")});
    StartAll(1000, 0);
    renderer.AddDuelTarget(&Target(0));
    renderer.SetMode(ModeDuel);
    EXPECT_TRUE(Target(0).Update(5000, renderer));
    EXPECT_FALSE(Target(1).Update(5000, renderer));
    renderer.SetMode(ModeNormal);
    EXPECT_FALSE(Target(0).Update(5000, renderer));
}
