// The flow of a demo level: a restart brings the same targets and bonuses again, and scene-change bonuses
// lead into each challenge mode with its rules and back to Normal play.
#include <set>

#include "GamePlay.h"

using namespace playtest;

namespace {

// The event lines of play before a game time.
std::vector<std::string> Before(const std::vector<std::string>& lines, DWORD ms)
{
    std::vector<std::string> before;
    for (const std::string& line : lines)
        if (std::stoul(line) < ms && line.find("\tgive\t") == std::string::npos) before.push_back(line);
    return before;
}

class SceneFlow : public GamePlay {
  protected:
    // The events of a stretch of play without input: frames of 100 ms (longer in the slow sanitizer build)
    // for the given game time, then the kinds of five bag bonuses.
    std::vector<std::string> Watch(DWORD ms)
    {
        const size_t from = events.size();
        Run(ms, kSanitized ? 1000 : 100);
        std::vector<std::string> seen(events.begin() + static_cast<ptrdiff_t>(from), events.end());
        for (int i = 0; i < 5; ++i)
            gGame.GiveBonus(9);
        for (size_t i = from + seen.size(); i < events.size(); ++i)
            if (events[i].find("\tgive\t") != std::string::npos) seen.push_back(events[i]);
        return seen;
    }
};

} // namespace

TEST_F(SceneFlow, F5RestartsTheLevelWithTheSameScenesTargetsAndBonuses)
{
    // Game 17 turns the walk over the scenes at its first step only when it has walked before: a restart
    // right after that step shows whether the walk starts afresh.
    Start("western1", 17, 1);
    const auto scenePositions = [] {
        std::vector<int32_t> positions;
        for (const auto& group : gGame.Groups())
            positions.push_back(group->mPosition);
        return positions;
    };
    const std::vector<int32_t> positions = scenePositions();
    Watch(2000);
    const std::vector<std::string> fresh = Before(events, 2000);
    const auto restart = [this] {
        events.clear();
        Press(VK_F5);
        EXPECT_EQ(events.empty() ? "" : events.front().substr(events.front().find('\t') + 1), "restart");
        if (!events.empty()) events.erase(events.begin());
        Frame();
        std::vector<std::string> run = events;
        const std::vector<std::string> watched = Watch(40000);
        run.insert(run.end(), watched.begin(), watched.end());
        return run;
    };
    const std::vector<std::string> early = restart();
    ASSERT_GT(Count("wave\t"), 3u) << "the camera walked over several scenes";
    EXPECT_EQ(Before(early, 2000), fresh);
    // After a while of play (path targets have travelled), once more.
    EXPECT_EQ(restart(), early);
    EXPECT_EQ(scenePositions(), positions) << "the path targets moved no scene";
}

namespace {

// A billboard of the level, not yet showing, of a kind and other than the one given.
BillboardSprite* Idle(bool (*kind)(uint32_t), const BillboardSprite* other = nullptr)
{
    for (const auto& billboard : gGame.Billboards())
        if (kind(billboard->Type()) && !billboard->IsShown() && billboard.get() != other &&
            !IsPathType(billboard->Type()))
            return billboard.get();
    return nullptr;
}

bool IsEnemyType(uint32_t type)
{
    return IsEnemy(type);
}
bool IsFriendType(uint32_t type)
{
    return IsFriend(type);
}

} // namespace

class Challenges : public SceneFlow {
  protected:
    // Starts a billboard showing now, whether or not the challenge's schedule has it, and runs a frame.
    void ShowNow(BillboardSprite& billboard)
    {
        mWave = std::make_unique<BillboardWave>();
        mWave->AddEntry({&billboard, gGame.GameTime(true), 2}, true);
        billboard.Start(*mWave, 0, gGame);
        Frame();
    }
    // Frames until a target of the kind shows on screen (at most the challenge's time).
    BillboardSprite* WaitFor(bool (*kind)(uint32_t), POINT& at)
    {
        for (int frame = 0; frame < 1000 && !gGame.LevelRunOut(); ++frame) {
            if (BillboardSprite* target = ShownTarget(kind, at)) return target;
            Frame();
        }
        return nullptr;
    }
    // The points of the last hit event of a type.
    int32_t LastHitPoints(uint32_t type) const
    {
        const std::string hit = "\thit\t" + std::to_string(type) + "\t";
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->find(hit) != std::string::npos) return std::stoi(it->substr(it->find(hit) + hit.size()));
        ADD_FAILURE() << "no hit of type " << type;
        return 0;
    }

    void CheckArmageddon()
    {
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), 3) << "the automatic weapon for the whole scene";
        EXPECT_EQ(Count("message\tARMAGEDDON"), ++mMessages[0]);
    }
    void CheckHitEmAll()
    {
        EXPECT_EQ(Count("message\tHIT ALL FOES"), ++mMessages[1]);
        POINT at{};
        BillboardSprite* enemy = WaitFor(IsEnemyType, at);
        ASSERT_NE(enemy, nullptr);
        bool byHole = false;
        EXPECT_EQ(gGame.HitTest(at.x, at.y, nullptr, byHole), enemy);
        EXPECT_EQ(gGame.Multiplier(), 20u) << "a hit raises the multiplier";
        const POINT empty = EmptyPoint();
        EXPECT_EQ(gGame.HitTest(empty.x, empty.y, nullptr, byHole), nullptr);
        EXPECT_EQ(gGame.Multiplier(), 10u) << "a miss sets it back";
    }
    void CheckHitEmHard()
    {
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), 1);
        EXPECT_EQ(gGame.Multiplier(), 15u);
        EXPECT_EQ(Count("message\tHIT EM HARD"), ++mMessages[2]);
        BillboardSprite* enemy = Idle(IsEnemyType);
        ASSERT_NE(enemy, nullptr);
        ShowNow(*enemy);
        const int32_t own = enemy->GetScore(gGame.GameTime(true), gGame);
        gGame.OnTargetHit(enemy, false);
        EXPECT_EQ(LastHitPoints(enemy->Type()), 15 * own / 10);
    }
    void CheckDuel()
    {
        EXPECT_EQ(Count("message\tDUEL"), ++mMessages[3]);
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), 0);
        EXPECT_EQ(gGame.Weapons().Current().rounds, 1) << "one round in the magazine";
        ASSERT_FALSE(gGame.DuelTargets().empty());
        BillboardSprite& duel = *gGame.DuelTargets().front();
        // The duel target can be hit only while it comes out: halfway (timeline time runs slower by the
        // factor).
        const DWORD halfway = duel.mAppearStart + (duel.mShownFrom - duel.mAppearStart) / 2;
        FrameAt(gGame.TimeFactorOf(halfway));
        while (gGame.GameTime(true) < halfway)
            Frame(1);
        ASSERT_LT(gGame.GameTime(true), duel.mShownFrom);
        const POINT at = AimAt(duel);
        const int32_t before = gGame.Score();
        const size_t combinations = Combinations();
        Click(at.x, at.y);
        const DWORD t = gGame.GameTime(false);
        EXPECT_EQ(gGame.Score() - before, static_cast<int32_t>((t / 700 + 25) * 120 + 5000));
        EXPECT_EQ(Combinations(), combinations + 1);
        EXPECT_EQ(gGame.TimeLimit(), t + 2000) << "the duel ends two seconds after it is decided";
        Click(at.x, at.y, pt::Button::Right);
        EXPECT_EQ(gGame.Weapons().TriggerState(), WeaponManager::TRIGGER_IDLE) << "no reloading in a duel";

        // A second target hit in those two seconds scores its own score and does not put the end off.
        Frame(500);
        BillboardSprite* second = Idle(IsEnemyType, &duel);
        ASSERT_NE(second, nullptr);
        ShowNow(*second);
        const int32_t own = second->GetScore(gGame.GameTime(true), gGame);
        const int32_t score = gGame.Score();
        gGame.OnTargetHit(second, false);
        EXPECT_EQ(gGame.Score() - score, own);
        EXPECT_EQ(gGame.TimeLimit(), t + 2000);
    }
    void CheckSniperTime()
    {
        EXPECT_EQ(Count("message\tSNIPER TIME"), ++mMessages[4]);
        // A friend costs three times its penalty.
        BillboardSprite* friendTarget = Idle(IsFriendType);
        ASSERT_NE(friendTarget, nullptr);
        ShowNow(*friendTarget);
        gGame.OnTargetHit(friendTarget, false);
        EXPECT_EQ(LastHitPoints(friendTarget->Type()),
                  3 * friendTarget->GetScore(gGame.GameTime(true), gGame));
        // An enemy scores five times and takes every other enemy and friend showing with it.
        BillboardSprite* enemy = Idle(IsEnemyType);
        BillboardSprite* other = Idle(IsFriendType, friendTarget);
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(other, nullptr);
        ShowNow(*enemy);
        ShowNow(*other);
        const int32_t own = enemy->GetScore(gGame.GameTime(true), gGame);
        const int32_t penalty = other->GetScore(gGame.GameTime(true), gGame);
        const size_t dynamite = Count("hit\t4\t") + Count("hit\t5\t");
        gGame.OnTargetHit(enemy, false);
        EXPECT_EQ(Count("hit\t" + std::to_string(enemy->Type()) + "\t" + std::to_string(5 * own)), 1u);
        EXPECT_GT(Count("hit\t4\t") + Count("hit\t5\t"), dynamite);
        EXPECT_NE(std::find_if(events.begin(), events.end(),
                               [&](const std::string& line) {
                                   return line.find("\thit\t" + std::to_string(other->Type()) + "\t" +
                                                    std::to_string(3 * penalty) + "\tdynamite") !=
                                          std::string::npos;
                               }),
                  events.end());
        for (const auto& [depth, target] : gGame.Targets()) {
            int32_t points = 0;
            if (target->IsShown() && (IsEnemy(target->Type()) || IsFriend(target->Type()))) {
                EXPECT_FALSE(target->OnHit(gGame, points)) << "every enemy and friend showing was hit";
            }
        }
    }

    std::unique_ptr<BillboardWave> mWave;
    size_t mMessages[5] = {};
};

TEST_F(Challenges, SceneChangesLeadIntoEachChallengeModeWithItsRulesAndBackToNormalPlay)
{
    Start("western1", 2024, 1);
    Run(3000, kSanitized ? 1000 : 100);
    gGame.ApplyBonus(5); // a multiplier of the Normal play waits through the challenges
    std::set<uint32_t> played;
    uint32_t previous = ModeNormal;
    for (int round = 0; round < 9 && played.size() < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const DWORD normalTime = gGame.GameTime(false), normalLimit = gGame.TimeLimit();
        gGame.ApplyBonus(8);
        EXPECT_TRUE(gGame.IsClockFrozen());
        EXPECT_EQ(gGame.TransitionPhase(), 1u);
        Frame(300);
        if (round == 0) {
            // The scene change's fade waits while the game is paused.
            Press('P');
            EXPECT_TRUE(gGame.IsPaused());
            Frame(2000);
            EXPECT_EQ(gGame.Mode(), static_cast<uint32_t>(ModeNormal));
            Press('P');
        }
        Frame(500);
        const uint32_t mode = gGame.Mode();
        ASSERT_LT(mode, 5u);
        EXPECT_NE(mode, previous);
        played.insert(mode);
        Frame(800);
        ASSERT_EQ(gGame.TransitionPhase(), 0u);
        ASSERT_FALSE(gGame.IsClockFrozen());
        const DWORD limits[5] = {gGame.TimeFactorOf(18000), 13000, 18000, gGame.TimeFactorOf(18000), 18000};
        EXPECT_EQ(gGame.TimeLimit(), limits[mode]);

        // A reward in a challenge waits for Normal play.
        const size_t given = Count("give\t");
        gGame.GiveBonus(9);
        EXPECT_EQ(Count("give\t"), given);
        EXPECT_EQ(Count("heldback\t"), static_cast<size_t>(round + 1));
        const uint32_t heldBack =
            static_cast<uint32_t>(std::stoul(events.back().substr(events.back().rfind('\t') + 1)));

        switch (mode) {
        case ModeArmageddon:
            CheckArmageddon();
            break;
        case ModeHitEmAll:
            CheckHitEmAll();
            break;
        case ModeHitEmHard:
            CheckHitEmHard();
            break;
        case ModeDuel:
            CheckDuel();
            break;
        default:
            CheckSniperTime();
            break;
        }

        // The challenge's end fades back to Normal play; no pause during that fade.
        FrameAt(gGame.TimeLimit());
        EXPECT_EQ(gGame.TransitionPhase(), 1u);
        Press('P');
        EXPECT_FALSE(gGame.IsPaused());
        Frame(700);
        EXPECT_EQ(gGame.Mode(), static_cast<uint32_t>(ModeNormal));
        Frame(800);
        EXPECT_EQ(gGame.TransitionPhase(), 0u);
        EXPECT_EQ(gGame.TimeLimit(), normalLimit);
        EXPECT_EQ(gGame.GameTime(false), normalTime)
            << "the Normal clock goes on where the scene change stopped it";
        EXPECT_EQ(gGame.Multiplier(), 20u);
        EXPECT_EQ(gGame.Weapons().CurrentSlot(), 0);
        EXPECT_EQ(Count("give\t" + std::to_string(heldBack)), 1u) << "the held-back reward comes now";
        events.erase(std::remove_if(
                         events.begin(), events.end(),
                         [](const std::string& line) { return line.find("\tgive\t") != std::string::npos; }),
                     events.end());
        previous = mode;
    }
    EXPECT_EQ(played.size(), 5u) << "every challenge mode came";
}
