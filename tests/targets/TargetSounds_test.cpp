// The targets' sounds on the headless mixer: at most two start in a frame, a third is remembered as the
// billboard's sound; a path target's "moving.wav" loops while it travels and stops when it is hidden; the hit
// sound takes over the billboard's own channel; muting stops them all.
#include <gtest/gtest.h>

#include "engine/HudTestSupport.h"
#include "targets/TargetSoundBank.h"
#include "targets/TargetTestSupport.h"

namespace {

using namespace targettest;
using platform::testing::AudioEvent;

class TargetSounds : public TargetsFixture {
  protected:
    void SetUp() override
    {
        TargetsFixture::SetUp();
        LoadTestTexts();
        for (const char* name : {"hitsmal.wav", "disappearing.wav", "vibrating.wav", "moving.wav"})
            dir.Write(std::string("Data/SoundFX/Target/") + name, hudtest::Wav());
        gametest::BillboardKeys path;
        path.layer = 100, path.x = 100, path.y = 100, path.path = true, path.pathKeys = {600, 100};
        gametest::BillboardKeys flap;
        flap.layer = 100, flap.x = 100, flap.y = 300;
        std::map<std::string, std::string> sections = {
            {"Template0", gametest::TemplateKeys("target.bmp", 100, "EnemyPath")},
            {"Template1", gametest::TemplateKeys("target.bmp", 100, "EnemyEasy")}};
        for (int n = 0; n < 3; ++n) {
            path.y = 100 + 70 * n;
            sections["Billboard" + std::to_string(n)] = path.Text();
        }
        flap.templateId = 1;
        sections["Billboard3"] = flap.Text();
        Load(sections);
        gTargetSounds.Load();
        StartAll(1000, 0); // the path targets travel from 1000 to 1000 + 501 x 9
        platform::testing::TakeAudioEvents();
    }
    void TearDown() override
    {
        gTargetSounds.Release();
        TargetsFixture::TearDown();
    }

    // A frame of the game's: the bank's counter reset, then the targets moved.
    void GameFrame(DWORD time, std::initializer_list<size_t> targets)
    {
        gTargetSounds.NewFrame();
        for (size_t n : targets)
            Target(n).Update(time, renderer);
    }
    static std::vector<AudioEvent> Plays()
    {
        std::vector<AudioEvent> plays;
        for (const AudioEvent& e : platform::testing::TakeAudioEvents())
            if (e.kind == AudioEvent::Kind::Play) plays.push_back(e);
        return plays;
    }

    hudtest::Sound sound{true};
};

} // namespace

TEST_F(TargetSounds, AtMostTwoStartInAFrameAndTheThirdIsRemembered)
{
    for (int channel = TargetSoundBank::FIRST_CHANNEL; channel < TargetSoundBank::FIRST_CHANNEL + 8;
         ++channel)
        EXPECT_TRUE(platform::testing::GetAudioChannel(channel).reserved) << channel;
    GameFrame(1100, {0, 1, 2});
    const std::vector<AudioEvent> plays = Plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].channel, 4);
    EXPECT_EQ(plays[1].channel, 5);
    for (const AudioEvent& play : plays) {
        EXPECT_EQ(play.sample, gTargetSounds.mMoving);
        EXPECT_EQ(platform::testing::GetAudioChannel(play.channel).volume, TargetSoundBank::VOLUME);
    }
    for (size_t n : {0u, 1u, 2u})
        EXPECT_EQ(Target(n).mCurrentSound, gTargetSounds.mMoving) << n;
    // Next frame nothing starts again: each asks for the sound it already has.
    GameFrame(1150, {0, 1, 2});
    EXPECT_TRUE(Plays().empty());
    // The hit sound takes over the billboard's own channel.
    gTargetSounds.NewFrame();
    renderer.SetGameTime(1200);
    int32_t points = 0;
    ASSERT_TRUE(Target(1).OnHit(renderer, points));
    const std::vector<AudioEvent> hit = Plays();
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].channel, 5);
    EXPECT_EQ(hit[0].sample, gTargetSounds.mHit);
}

TEST_F(TargetSounds, MovingLoopsWhileThePathTargetTravelsAndStopsWhenItIsHidden)
{
    GameFrame(1100, {0});
    ASSERT_EQ(Plays().size(), 1u);
    // The sample lasts 10 ms; it goes on playing as long as the target travels.
    for (DWORD t = 1116; t < 3000; t += 16) {
        platform::testing::AdvanceClock(16);
        GameFrame(t, {0});
    }
    EXPECT_TRUE(platform::testing::GetAudioChannel(4).playing);
    EXPECT_EQ(platform::testing::GetAudioChannel(4).sample, gTargetSounds.mMoving);
    EXPECT_TRUE(Plays().empty());
    // At the end of its path it is hidden and its sound stops.
    GameFrame(1000 + 501 * 9, {0});
    EXPECT_FALSE(Target(0).IsShown());
    EXPECT_FALSE(platform::testing::GetAudioChannel(4).playing);
    EXPECT_EQ(Target(0).mCurrentSound, nullptr);
    // Muting stops every target sound; nothing starts while muted.
    GameFrame(1100, {1, 2});
    EXPECT_TRUE(platform::testing::GetAudioChannel(5).playing);
    gTargetSounds.SetMuted(true);
    for (int channel = 4; channel < 12; ++channel)
        EXPECT_FALSE(platform::testing::GetAudioChannel(channel).playing) << channel;
    Plays();
    gTargetSounds.NewFrame();
    gTargetSounds.PlayForTarget(gTargetSounds.mHit, Target(3));
    EXPECT_TRUE(Plays().empty());
}

TEST_F(TargetSounds, AFlapVibratesAtTheEndOfItsAppearingAndSoundsWhenItLeaves)
{
    // Appearing 1000 to 1714: the swings begin at 70 % of it.
    GameFrame(1300, {3});
    EXPECT_TRUE(Plays().empty());
    GameFrame(1600, {3});
    std::vector<AudioEvent> plays = Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].sample, gTargetSounds.mVibrating);
    GameFrame(3300, {3});
    plays = Plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].sample, gTargetSounds.mDisappearing);
    EXPECT_EQ(plays[0].channel, 4); // its own channel again
    // Hit, it does not switch to the disappearing sound while leaving.
    StartAll(1000, 0);
    GameFrame(2000, {3});
    renderer.SetGameTime(2000);
    int32_t points = 0;
    ASSERT_TRUE(Target(3).OnHit(renderer, points));
    Plays();
    GameFrame(2100, {3});
    EXPECT_TRUE(Plays().empty());
    EXPECT_EQ(Target(3).mCurrentSound, gTargetSounds.mHit);
}
