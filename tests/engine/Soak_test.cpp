// A soak: games of a demo level run by the game's own loop under a seeded stream of random input (the mouse
// moving anywhere, inside the window and out of it, both buttons clicked and held, the game's keys and
// others) with now and then a random bonus, for thousands of frames of uneven length. The game must play on
// without a fault, keep its invariants after every frame, and start again cleanly whenever the input leaves
// it.
#include <random>

#include "GamePlay.h"

using namespace playtest;

namespace {

// The sanitizer build draws some fifty times slower.
constexpr uint32_t kFrames = kSanitized ? 100 : 2000;

class Soak : public GamePlay {
  protected:
    // The random input of one frame, as the desktop queues it: mostly the mouse, now and then a key. A pause
    // is soon lifted again and the keys that leave or restart the game are rare, so that games run long
    // enough to reach their challenges and their end.
    void Play()
    {
        const auto chance = [this](uint32_t perTenThousand) { return mRandom() % 10000 < perTenThousand; };
        if (chance(5000)) {
            // Anywhere, or at a target now and then, so that shots hit too.
            POINT aim{static_cast<int>(mRandom() % 1000) - 100, static_cast<int>(mRandom() % 800) - 100};
            if (chance(3000)) AimAtAnyTarget(aim);
            const POINT at = pt::ClientToScreenPoint(gGame.Window(), aim.x, aim.y);
            const uint32_t roll = mRandom() % 100;
            if (roll < 40)
                pt::MouseMove(at.x, at.y);
            else if (roll < 75)
                pt::Click(at.x, at.y);
            else if (roll < 83)
                pt::MouseDown(at.x, at.y); // held: the automatic weapon fires until the button comes up
            else if (roll < 92)
                pt::MouseUp(at.x, at.y);
            else
                pt::Click(at.x, at.y, pt::Button::Right);
        }
        if (chance(gGame.IsPaused() ? 500 : 25)) pt::PressKey(mRandom() % 2 ? 'P' : VK_PAUSE);
        if (chance(7)) pt::PressKey(VK_F5);
        if (chance(50)) pt::PressKey(VK_F9);
        if (chance(5)) pt::PressKey(VK_F8); // each press writes a picture file
        if (chance(50)) pt::PressKey(mRandom() % 2 ? VK_RETURN : VK_SPACE);
        if (chance(50)) pt::PressKey(mRandom() % 2 ? 'A' : VK_LEFT);
        if (chance(3)) pt::PressKey(VK_ESCAPE);
        if (chance(3)) pt::PressKey(VK_F12);
        if (chance(50)) gGame.ApplyBonus(mRandom() % 9);
    }

    void AimAtAnyTarget(POINT& aim)
    {
        std::vector<BillboardSprite*> shown;
        for (const auto& [depth, target] : gGame.Targets())
            if (target->IsShown()) shown.push_back(target);
        if (shown.empty()) return;
        RECT r{};
        if (gGame.TargetScreenRect(*shown[mRandom() % shown.size()], r))
            aim = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    // What holds after every frame.
    void Check()
    {
        const DWORD frameTime = gGame.FrameTime(), gameTime = gGame.GameTime(false);
        const size_t restarts = Count("restart") + Count("mode\t");
        ASSERT_GE(gGame.Score(), 0);
        ASSERT_GE(frameTime, mFrameTime) << "the frame clock never runs backwards";
        if (restarts == mRestarts) {
            ASSERT_GE(gameTime, mGameTime) << "nor the game clock within a scene";
        }
        const Weapon& weapon = gGame.Weapons().Current();
        ASSERT_GE(weapon.rounds, 0);
        ASSERT_LE(weapon.rounds, weapon.capacity);
        ASSERT_GE(gGame.Multiplier(), 10u);
        ASSERT_LE(gGame.TransitionPhase(), 2u);
        if (gGame.TimeLimit() != 0) {
            ASSERT_LE(gameTime, gGame.TimeLimit());
            ASSERT_LE(gGame.TimeLimit() - gameTime, DXGameRenderer::LEVEL_TIME);
        }
        mFrameTime = frameTime;
        mGameTime = gameTime;
        mRestarts = restarts;
    }

    std::mt19937 mRandom{20240613};
    DWORD mFrameTime = 0, mGameTime = 0;
    size_t mRestarts = 0;
};

} // namespace

TEST_F(Soak, RandomInputForThousandsOfFramesKeepsTheGameWhole)
{
    uint32_t frames = 0, games = 0;
    while (frames < kFrames && !HasFatalFailure()) {
        const char* levels[] = {"western1", "horror2", "scifi1"};
        Start(levels[games % 3], mRandom() % 100000, static_cast<int>(mRandom() % 4));
        ++games;
        mFrameTime = mGameTime = 0;
        mRestarts = Count("restart") + Count("mode\t");
        gGame.mIdle = [&] {
            if (!gGame.IsFrameDue()) pt::AdvanceClock(16 + mRandom() % 85);
            if (!gGame.IsFrameDue()) return;
            Check();
            if (HasFatalFailure() || ++frames >= kFrames) {
                gGame.SetQuit();
                return;
            }
            Play();
        };
        gGame.RunLoop();
        gGame.mIdle = nullptr;
        // What the input left behind for a game that is gone (a quit message among it) goes with it.
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        gGame.DestroyGame();
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_GT(Count("shot\t"), 0u);
    std::printf("soak: %u frames in %u games, %zu shots, %zu hits, %zu challenges, %zu restarts, %zu ends\n",
                frames, games, Count("shot\t"), Count("hit\t"), Count("mode\t") / 2, Count("restart"),
                Count("timeover\t"));
}
