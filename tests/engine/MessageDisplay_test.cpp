// The zooming messages: the table, the entry chosen, the voices, the animation over time and where a message
// is drawn.
#include "HudTestSupport.h"

#include <set>

#include "engine/HudLights.h"
#include "engine/MeshFont.h"
#include "engine/MessageDisplay.h"

using namespace hudtest;
using platform::testing::AudioEvent;

namespace {

// A random source that answers from a list and counts the questions.
struct Numbers {
    std::vector<int> values;
    size_t asked = 0;
    MessageDisplay::Random Source()
    {
        // Answers cycle through values by index, and asked keeps rising across all calls and
        // across every source made from this object, since each lambda captures this; with {9,
        // 12345} the questions answer 9, 12345, 9.
        return [this] { return values[asked++ % values.size()]; };
    }
};

std::vector<AudioEvent> Plays()
{
    std::vector<AudioEvent> plays;
    // Takes the audio events recorded so far and keeps only play and volume changes, so each call
    // sees just what happened since the previous one; the per-round counts below rely on that.
    for (const AudioEvent& e : platform::testing::TakeAudioEvents())
        if (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::Volume) plays.push_back(e);
    return plays;
}

class MessageDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { LoadTestTexts({{19, "Unable to load the sound %s."}}); }
    void TearDown() override
    {
        messages.Release();
        TextTable::FreeTexts();
    }

    // Every voice of the table as a loose file.
    void WriteVoices()
    {
        // Entries with an empty sound name, such as GAME PAUSED, get no file; the shared gun.wav
        // is simply written again for each weapon slot.
        for (const MessageSlot& slot : MESSAGES)
            for (int i = 0; i < slot.count; ++i)
                if (slot.entries[i].sound[0])
                    dir.Write(std::string("Data/SoundFX/") + slot.entries[i].sound, Wav());
    }

    TempDir dir;
    // With the single value 0, every question answers 0.
    Numbers random{{0}};
    MessageDisplay messages;
};

} // namespace

TEST_F(MessageDisplayTest, TableHoldsTheTextsAndVoices)
{
    const std::vector<std::vector<std::pair<std::string, std::string>>> expected = {
        {{"ARMAGEDDON", "armageddon.wav"}},
        {{"DUEL", "duell.wav"}},
        {{"HIT EM HARD", "hitemhard.wav"}},
        {{"SNIPER TIME", "snipertime.wav"}},
        {{"HIT ALL FOES", "hitallfoes.wav"}},
        {{"EXTRA TIME", "bonustime.wav"}},
        {{"DYNAMITE", "dynamite.wav"}},
        {{"SLOW DOWN", "slowdown.wav"}},
        {{"BONUS SCORE", "bonusscore.wav"}},
        {{"MULTIPLIER", "multiplier.wav"}},
        {{"EXCELLENT", "excellent.wav"},
         {"PERFECT", "perfect.wav"},
         {"BRILLIANT", "brilliant.wav"},
         {"AWESOME", "awesome.wav"},
         {"MARVELOUS", "marvelous.wav"},
         {"FANTASTIC", "fantastic.wav"},
         {"INSANE", "insane.wav"}},
        {{"COLT", "gun.wav"}},
        {{"SHOTGUN", "gun.wav"}},
        {{"GATLING", "gun.wav"}},
        {{"MAGNUM", "gun.wav"}},
        {{"MACHINEGUN", "gun.wav"}},
        {{"LASER", "gun.wav"}},
        {{"RIFLE", "gun.wav"}},
        {{"HIDDEN TARGET", "hiddentarget.wav"}},
        {{"TIME OVER", "timeover.wav"}},
        {{"NEW HIGHSCORE", "marvelous.wav"}},
        {{"GAME PAUSED", ""}},
    };
    // One row per slot, 22 in all; ShowMessage with slot 22, one past the last, clears the display
    // further down.
    ASSERT_EQ(expected.size(), size_t{MESSAGE_SLOTS});
    for (size_t s = 0; s < expected.size(); ++s) {
        // Asserted rather than expected, so a short slot stops the test before the inner loop
        // reads entries it does not have.
        ASSERT_EQ(MESSAGES[s].count, static_cast<int>(expected[s].size())) << "slot " << s;
        for (size_t i = 0; i < expected[s].size(); ++i) {
            EXPECT_EQ(MESSAGES[s].entries[i].text, expected[s][i].first) << "slot " << s << " entry " << i;
            EXPECT_EQ(MESSAGES[s].entries[i].sound, expected[s][i].second) << "slot " << s << " entry " << i;
        }
    }
}

// Each of the seven combination texts comes with its own voice, once loaded and then reused; the random
// source is asked twice per message, and the voice plays on a free channel at volume 229.
TEST_F(MessageDisplayTest, CombinationPicksAnEntryByTheRandomNumberWithItsOwnVoice)
{
    Sound sound(true);
    WriteVoices();
    // Two questions per message: the first picks among the seven entries, the second is drawn and
    // unused, so only the values at even positions decide.
    random.values = {9, 12345, 3, 777, 12, 5, 7000, 1};
    std::set<FSOUND_SAMPLE*> samples;
    const char* seen[4];
    for (int round = 0; round < 4; ++round) {
        messages.ShowMessage(10, 100u * round, random.Source());
        seen[round] = messages.Text();
        const auto plays = Plays();
        ASSERT_EQ(plays.size(), 2u) << "round " << round;
        EXPECT_EQ(plays[0].kind, AudioEvent::Kind::Play);
        EXPECT_GE(plays[0].channel, 0);
        EXPECT_EQ(plays[1].kind, AudioEvent::Kind::Volume);
        EXPECT_EQ(plays[1].channel, plays[0].channel);
        EXPECT_EQ(plays[1].value, 229);
        samples.insert(plays[0].sample);
    }
    EXPECT_EQ(random.asked, 8u);
    // 9, 3, 12 and 7000 modulo 7; the numbers drawn between them are not used.
    EXPECT_STREQ(seen[0], "BRILLIANT");
    EXPECT_STREQ(seen[1], "AWESOME");
    EXPECT_STREQ(seen[2], "FANTASTIC");
    EXPECT_STREQ(seen[3], "EXCELLENT");
    EXPECT_EQ(samples.size(), 4u) << "every entry has a voice of its own";

    // A source that always answers 2 picks BRILLIANT again (2 modulo 7), whose sample must already
    // be in the set; this lambda counts nothing, so asked stays 8.
    messages.ShowMessage(10, 500, [] { return 2; });
    const auto again = Plays();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(samples.count(again[0].sample)) << "a voice is loaded once and kept";
}

TEST_F(MessageDisplayTest, VoicesNeedSoundAndAFile)
{
    {
        Sound off(false);
        // Slot 5 with sound off: the message shows and no audio event at all is recorded.
        messages.ShowMessage(5, 0, random.Source());
        EXPECT_TRUE(messages.IsShowing());
        EXPECT_TRUE(Plays().empty());
    }
    Sound on(true);
    // A voice that cannot be loaded plays nothing; the message still shows.
    messages.ShowMessage(19, 0, random.Source());
    EXPECT_TRUE(messages.IsShowing());
    EXPECT_STREQ(messages.Text(), "TIME OVER");
    EXPECT_TRUE(Plays().empty());
    // "GAME PAUSED" has no voice.
    WriteVoices();
    messages.ShowMessage(21, 0, random.Source());
    EXPECT_TRUE(Plays().empty());
    // The slot that played nothing earlier plays now that its file exists, so a failed load is
    // tried again on a later show rather than remembered.
    messages.ShowMessage(19, 0, random.Source());
    EXPECT_EQ(Plays().size(), 2u);
}

TEST_F(MessageDisplayTest, AnimationGrowsFromTwiceToFourTimesWhileItFades)
{
    struct Case {
        uint32_t elapsed, duration;
        bool showing;
        float size, depthScale, alpha;
    };
    // With t = elapsed / duration, the rows follow size = 2 + 2t², depthScale = size - 0.8 and
    // alpha = 1 - t²; at 900/1000, t² = 0.81 gives 3.62, 2.82 and 0.19. Elapsed equal to the
    // duration ends the message, and a huge elapsed such as 0xFFFFFF00 (an unsigned subtraction
    // for a time 256 ms before the start) also reports not showing.
    const Case cases[] = {
        {0, 1000, true, 2.0f, 1.2f, 1.0f},
        {500, 1000, true, 2.5f, 1.7f, 0.75f},
        {900, 1000, true, 3.62f, 2.82f, 0.19f},
        {999, 1000, true, 3.996002f, 3.196002f, 0.001999f},
        {1000, 1000, false, 0, 0, 0},
        {1000, 2000, true, 2.5f, 1.7f, 0.75f},
        {1999, 2000, true, 3.998f, 3.198f, 0.00099975f},
        {2000, 2000, false, 0, 0, 0},
        {0xFFFFFF00u, 1000, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MessageDisplay::Look look{};
        ASSERT_EQ(MessageDisplay::Animate(c.elapsed, c.duration, look), c.showing)
            << c.elapsed << "/" << c.duration;
        if (!c.showing) continue;
        EXPECT_NEAR(look.size, c.size, 1e-5f) << c.elapsed << "/" << c.duration;
        EXPECT_NEAR(look.depthScale, c.depthScale, 1e-5f) << c.elapsed << "/" << c.duration;
        EXPECT_NEAR(look.alpha, c.alpha, 1e-5f) << c.elapsed << "/" << c.duration;
    }
}

TEST_F(MessageDisplayTest, DurationDependsOnTheModeAndTheLevelsEnd)
{
    EXPECT_EQ(messages.MessageDuration(MessageDisplay::NORMAL_MODE, true), 0u) << "nothing showing";
    messages.ShowMessage(19, 1000, random.Source());
    // Started at 1000 in Normal mode: 2000 ms when the level has run out, 1000 otherwise; the loop
    // shows that modes 0 to 4 always get 1000, so NORMAL_MODE lies outside that range.
    EXPECT_EQ(messages.MessageDuration(MessageDisplay::NORMAL_MODE, true), 2000u);
    EXPECT_EQ(messages.MessageDuration(MessageDisplay::NORMAL_MODE, false), 1000u);
    for (int mode = 0; mode < 5; ++mode)
        EXPECT_EQ(messages.MessageDuration(mode, true), 1000u) << mode;
    // Slot 22 clears instead of showing: no slot, a zero duration, and asked stays at the 2 drawn
    // for the slot 19 message.
    messages.ShowMessage(22, 1000, random.Source());
    EXPECT_FALSE(messages.IsShowing());
    EXPECT_EQ(messages.Slot(), NO_MESSAGE);
    EXPECT_EQ(messages.MessageDuration(MessageDisplay::NORMAL_MODE, false), 0u);
    EXPECT_EQ(random.asked, 2u) << "clearing draws no random number";
}

namespace {

// Messages drawn with the box glyph for every letter, on an 800 x 600 device with the game's camera.
class MessageDrawingTest : public MessageDisplayTest {
  protected:
    void SetUp() override
    {
        MessageDisplayTest::SetUp();
        ASSERT_TRUE(device);
        dir.Write("Data/Font/box.X", BoxGlyph());
        // Only A to Z get the box glyph; the space in a message such as EXTRA TIME has none but
        // still takes its advance.
        std::vector<std::pair<char, std::string>> records;
        for (char c = 'A'; c <= 'Z'; ++c)
            records.push_back({c, "box"});
        dir.Write("Data/Font/font.tbl", FontTable(records));
        font.Init(device.get(), 20, 30, 12);
        font.LoadTable("font.tbl");
    }
    void TearDown() override
    {
        font.Release();
        MessageDisplayTest::TearDown();
    }

    std::vector<uint32_t> Frame(uint32_t frameTime, int mode = MessageDisplay::NORMAL_MODE,
                                bool runOut = false, D3DXVECTOR2 offset = {0, 0})
    {
        // The offset goes both to the camera and to DrawMessage, which keeps the message at the
        // same screen point when the camera moves.
        GameCamera(device, offset.x, offset.y);
        SetHudLights(device.get());
        SetHudTextStates(device.get());
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        device->BeginScene();
        messages.DrawMessage(device.get(), font, frameTime, mode, runOut, offset);
        device->EndScene();
        return device.Frame();
    }
    Box Drawn(const std::vector<uint32_t>& frame) { return hudtest::Drawn(frame, 800, kBackground); }

    static constexpr uint32_t kBackground = 0xFF000000;
    d3dtest::Device device{800, 600};
    MeshFont font;
};

} // namespace

// A message is centred at (400, 264) on the screen whatever the camera's offset, and grows about that centre.
TEST_F(MessageDrawingTest, MessagesAreCentredAndGrow)
{
    messages.ShowMessage(6, 10000, random.Source()); // "DYNAMITE"
    const Box start = Drawn(Frame(10000, 3, false, {120, -40}));
    ASSERT_FALSE(start.Empty());
    EXPECT_NEAR(start.CentreX(), 400, 5);
    EXPECT_NEAR(start.CentreY(), 264, 5);
    // Eight boxes 40 x 60 every 20 pixels span 180 x 60 pixels, a little more or less once turned.
    EXPECT_NEAR(start.right - start.left, 180, 10);
    EXPECT_NEAR(start.bottom - start.top, 60, 6);

    // 2.5 times the size: the boxes are 50 x 75, still every 20 pixels.
    const Box later = Drawn(Frame(10500));
    EXPECT_NEAR(later.CentreX(), 400, 5);
    EXPECT_NEAR(later.CentreY(), 264, 5);
    // Half of a 1000 ms message has passed, so t² = 0.25 gives size 2.5; widths differ by 50 - 40
    // = 10 and heights by 75 - 60 = 15.
    EXPECT_NEAR((later.right - later.left) - (start.right - start.left), 10, 3);
    EXPECT_NEAR((later.bottom - later.top) - (start.bottom - start.top), 15, 3);
    EXPECT_TRUE(messages.IsShowing());

    // 1000 ms after the start in Normal mode without the level's end, elapsed equals the duration:
    // nothing is drawn and the display turns itself off.
    EXPECT_TRUE(Drawn(Frame(11000)).Empty());
    EXPECT_FALSE(messages.IsShowing()) << "done once its time is over";
    EXPECT_EQ(messages.MessageDuration(MessageDisplay::NORMAL_MODE, false), 0u);
    // Asking for an earlier frame time afterwards draws nothing: once over, the message is not
    // revived.
    EXPECT_TRUE(Drawn(Frame(10500)).Empty()) << "a done message stays done";
}

TEST_F(MessageDrawingTest, MessagesLastTwiceAsLongAtTheEndOfANormalLevel)
{
    messages.ShowMessage(19, 5000, random.Source());
    // Started at 5000 with the level run out in Normal mode, the 2000 ms duration covers 6500
    // (elapsed 1500) and ends exactly at 7000.
    EXPECT_FALSE(Drawn(Frame(6500, MessageDisplay::NORMAL_MODE, true)).Empty());
    EXPECT_TRUE(Drawn(Frame(7000, MessageDisplay::NORMAL_MODE, true)).Empty());
    messages.ShowMessage(19, 5000, random.Source());
    EXPECT_TRUE(Drawn(Frame(6500, 2, true)).Empty()) << "1000 ms in the other modes";
}

TEST_F(MessageDrawingTest, SecondMessageReplacesTheFirstAtOnce)
{
    Sound sound(true);
    WriteVoices();
    // EXTRA TIME is ten characters and DUEL four: six fewer advances of 20 pixels make the second
    // message start 120 pixels narrower.
    messages.ShowMessage(5, 1000, random.Source());
    const Box first = Drawn(Frame(1000));
    // Advances the first message 300 ms before the second replaces it.
    Frame(1300);
    messages.ShowMessage(1, 1300, random.Source());
    EXPECT_EQ(messages.Slot(), 1);
    EXPECT_EQ(messages.StartTime(), 1300u);
    // "DUEL" at its starting size: narrower than "EXTRA TIME" was at its start.
    const Box second = Drawn(Frame(1300));
    EXPECT_NEAR(second.right - second.left, (first.right - first.left) - 6 * 20, 4);
    EXPECT_NEAR(second.CentreX(), 400, 4);
    // Its own second of animation, from its own start.
    EXPECT_FALSE(Drawn(Frame(2200)).Empty());
    // 2300 is 1000 ms after the second start, so it ends there; the first, started at 1000, would
    // have ended at 2000.
    EXPECT_TRUE(Drawn(Frame(2300)).Empty());
    const auto plays = Plays();
    // Two messages, each with a Play and a Volume event; the Play events at 0 and 2 carry the two
    // different voices.
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_NE(plays[0].sample, plays[2].sample);
}

// The game's clock stands still while it is paused, and so does "GAME PAUSED"; it goes on when the clock
// does.
TEST_F(MessageDrawingTest, GamePausedHoldsStillWhileTheFrameTimeStandsStill)
{
    Sound sound(true);
    WriteVoices();
    messages.ShowMessage(21, 42000, random.Source());
    EXPECT_TRUE(Plays().empty()) << "no voice";
    const auto held = Frame(42000);
    const Box box = Drawn(held);
    ASSERT_FALSE(box.Empty());
    for (int frame = 0; frame < 20; ++frame) {
        // The frame time does not move, so every frame is identical pixel for pixel and the
        // message never runs out.
        ASSERT_EQ(Frame(42000), held) << "frame " << frame;
        ASSERT_TRUE(messages.IsShowing());
    }
    // 600 ms in, it is taller than at its start; at 43000, 1000 ms in, it is over.
    const Box resumed = Drawn(Frame(42600));
    EXPECT_GT(resumed.bottom - resumed.top, box.bottom - box.top);
    EXPECT_TRUE(Drawn(Frame(43000)).Empty());
}
