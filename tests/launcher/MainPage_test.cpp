// The main page driven by injected input on the demo data set.
#include "LauncherFixture.h"
#include "launcher/Highscores.h"
#include "launcher/OptionsWindow.h"
#include "launcher/SplashWindow.h"
#include "CfsWriter.h"

using namespace launchertest;

namespace {

// Builds a table whose only stored level is this one, with the score placed by AddEntry, and saves
// it for the next Start to read.
void StoreBestScore(const char* level, int32_t score)
{
    CHighscores table;
    HighscoreEntry e;
    e.score = Scramble(score);
    table.AddEntry(level, e);
    table.Save();
}

// The order the main page lists the levels in; other tests index into it, where 2 is horror1 and 4
// is scifi1.
const std::vector<std::string> CAMPAIGN_ORDER = {"western1", "western2", "horror1",
                                                 "horror2",  "scifi1",   "scifi2"};

} // namespace

TEST_F(LauncherTest, StartsFromTheSplashOnTheMainPageWithTheLevelsInCampaignOrder)
{
    Start();
    EXPECT_TRUE(Visible(&Main()));
    EXPECT_FALSE(Visible(Frame().GetSplash()));
    EXPECT_TRUE(pt::PointerVisible());
    EXPECT_EQ(LevelNames(), CAMPAIGN_ORDER);
    EXPECT_EQ(Main().GetSelectedName(), "western1");
    EXPECT_EQ(Main().GetSelectedTitle(), "Dusty Gulch");
    // At the easiest difficulty only the first scenario is open until its levels are won.
    EXPECT_TRUE(Enabled(Main(), CMainWindow::START));
    EXPECT_FALSE(Enabled(Main(), CMainWindow::PREVIOUS));
    EXPECT_FALSE(Enabled(Main(), CMainWindow::DIFFICULTY_0));
    // A disabled DIFFICULTY_0 button marks the difficulty already chosen, not a locked one.
    EXPECT_FALSE(Main().IsLevelAvailable(*Main().GetLevels()[2]));
}

TEST_F(LauncherTest, ALevelWhoseScenarioTheCampaignDoesNotNameIsNeverListed)
{
    // A second archive adds a level of a scenario "campaign.dat" does not name.
    const std::string level =
        "[LevelSettings]\r\nVersion=7\r\nScenario=Pirates\r\nPreviewImage=western1.jpg\r\n";
    // BuildCfs packs a single level file with its bytes into a new archive in the temporary
    // directory.
    dir.Write("extra.cfs",
              BuildCfs({{"Data/Level/pirates1.lvl", std::vector<uint8_t>(level.begin(), level.end())}}));
    gArchive.Open("extra.cfs");
    Start();
    EXPECT_EQ(LevelNames(), CAMPAIGN_ORDER);
}

TEST_F(LauncherTest, TheBestScoreGatesTheGameNumberDigits)
{
    const struct {
        int32_t best;
        int firstUsable; // digits from this one to the last can change
    } cases[] = {{59999, 4}, {60000, 3}, {100000, 2}, {139999, 2}, {140000, 1}, {180000, 0}};
    for (const auto& c : cases) {
        StoreBestScore("western1", c.best);
        Start();
        for (int k = 0; k < CMainWindow::DIGITS; ++k) {
            EXPECT_EQ(Enabled(Main(), CMainWindow::DIGIT_UP_0 + k), k >= c.firstUsable)
                << c.best << " digit " << k;
            EXPECT_EQ(Enabled(Main(), CMainWindow::DIGIT_DOWN_0 + k), k >= c.firstUsable)
                << c.best << " digit " << k;
        }
        // Stop comes before the removal, so a file written when the launcher ends cannot carry one
        // case's score into the next.
        Stop();
        std::remove(CHighscores::FILE_NAME);
    }
    // Without a score of 60000 only the last digit changes: the game number stays within 0 to 9.
    Start();
    // With the file removed, only digit 4 can change. Down from 0 wraps to 9, and two clicks of Up
    // go 9, 0, 1.
    ClickControl(Main(), CMainWindow::DIGIT_DOWN_0 + 4);
    EXPECT_EQ(Main().GetGameNumber(), 9u);
    ClickControl(Main(), CMainWindow::DIGIT_UP_0 + 4);
    ClickControl(Main(), CMainWindow::DIGIT_UP_0 + 4);
    EXPECT_EQ(Main().GetGameNumber(), 1u);
    ClickControl(Main(), CMainWindow::DIGIT_UP_0 + 3);
    // Digit 3's Up button is disabled, so the click leaves the number at 1.
    EXPECT_EQ(Main().GetGameNumber(), 1u);
}

TEST_F(LauncherTest, TheDiceChangesEveryUsableDigitEveryTime)
{
    // 200000 is above 180000, so every digit is usable and every digit must change on each roll.
    StoreBestScore("western1", 200000);
    Start();
    for (int roll = 0; roll < 40; ++roll) {
        int before[CMainWindow::DIGITS];
        for (int k = 0; k < CMainWindow::DIGITS; ++k)
            before[k] = Main().GetDigit(k);
        ClickControl(Main(), CMainWindow::DICE);
        for (int k = 0; k < CMainWindow::DIGITS; ++k) {
            EXPECT_NE(Main().GetDigit(k), before[k]) << "roll " << roll << " digit " << k;
            EXPECT_GE(Main().GetDigit(k), 0);
            EXPECT_LE(Main().GetDigit(k), 9);
        }
    }
}

TEST_F(LauncherTest, NextAndPreviousScrollThePairsAndStopOnTheLastOne)
{
    Start();
    using P = std::pair<int, int>; // left slot, selection
    const auto at = [&] { return P{Main().GetLeftIndex(), Main().GetSelectedIndex()}; };
    EXPECT_EQ(at(), P(0, 0));
    // Six levels give a left slot of at most 4; once there, Next only moves the selection into the
    // right slot.
    const P afterNext[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {4, 5}};
    for (const P& expected : afterNext) {
        ClickControl(Main(), CMainWindow::NEXT);
        EXPECT_EQ(at(), expected);
    }
    EXPECT_FALSE(Enabled(Main(), CMainWindow::NEXT)); // the selection is the last level
    ClickControl(Main(), CMainWindow::PREVIOUS);
    // Previous moves the selection back to 4 and scrolls the left slot to 3, so the selected level
    // sits on the right.
    EXPECT_EQ(at(), P(3, 4));
    // A click on the right preview selects it; Next then scrolls it into the left slot.
    pt::ClickWindow(Main().GetHandle(), 386, 240);
    Idle();
    // Clicking the preview that is already selected changes nothing.
    EXPECT_EQ(at(), P(3, 4));
    pt::ClickWindow(Main().GetHandle(), 150, 240);
    Idle();
    EXPECT_EQ(at(), P(3, 3));
    pt::ClickWindow(Main().GetHandle(), 386, 240);
    Idle();
    EXPECT_EQ(at(), P(3, 4));
    ClickControl(Main(), CMainWindow::NEXT);
    EXPECT_EQ(at(), P(4, 4));
}

TEST_F(LauncherTest, ScenariosOpenWhenThePreviousOneWasWonAtTheDifficulty)
{
    // western1 is stored at 1 and western2 at 2, so horror1 opens for difficulties 0 and 1 and
    // stays closed at 2 and 3. scifi1 needs horror levels, which the file does not list, so it
    // never opens.
    dir.Write("status.dat", "1\n2\nwestern1\t1\nwestern2\t2\n");
    Start();
    const LevelInfo& horror1 = *Main().GetLevels()[2];
    const LevelInfo& scifi1 = *Main().GetLevels()[4];
    const struct {
        int difficulty;
        bool horror, scifi;
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, false}, {3, false, false}};
    for (const auto& c : cases) {
        ClickControl(Main(), CMainWindow::DIFFICULTY_0 + c.difficulty);
        EXPECT_EQ(Main().GetOptions().difficulty, c.difficulty);
        EXPECT_FALSE(Enabled(Main(), CMainWindow::DIFFICULTY_0 + c.difficulty));
        EXPECT_EQ(Main().IsLevelAvailable(horror1), c.horror) << c.difficulty;
        EXPECT_EQ(Main().IsLevelAvailable(scifi1), c.scifi) << c.difficulty;
    }
}

TEST_F(LauncherTest, WithMusicOffTheMenuMusicPlaysAtVolumeZeroUntilSwitchedOn)
{
    dir.Write("options.ini", "0\n0\n1\n0\n0\n");
    Start();
    pt::RunFor(1000, 20);
    // GetAudioChannel takes the low twelve bits of the music handle as the channel number.
    const int channel = Main().GetMusicChannel() & 0xFFF;
    ASSERT_GE(Main().GetMusicChannel(), 0);
    EXPECT_TRUE(pt::GetAudioChannel(channel).playing);
    EXPECT_EQ(pt::GetAudioChannel(channel).volume, 0);
    ClickControl(Main(), CMainWindow::OPTIONS);
    ClickControl(*Frame().GetOptionsPage(), 4); // music
    EXPECT_EQ(pt::GetAudioChannel(channel).volume, 255);
    EXPECT_FALSE(pt::GetAudioChannel(channel).muted);
    ClickControl(*Frame().GetOptionsPage(), 4);
    // Switching the music off again mutes the channel instead of setting its volume back to 0 as
    // at start.
    EXPECT_TRUE(pt::GetAudioChannel(channel).muted);
}

TEST_F(LauncherTest, WithMusicOnTheMenuMusicFadesIn)
{
    // Without an options file the music is on, so the volume is partway up after 100 and full
    // after a further 1000.
    Start();
    const int channel = Main().GetMusicChannel() & 0xFFF;
    pt::RunFor(100, 20);
    const int early = pt::GetAudioChannel(channel).volume;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 255);
    pt::RunFor(1000, 20);
    EXPECT_EQ(pt::GetAudioChannel(channel).volume, 255);
}
