// The options, credits and target pictures pages driven by injected input.
#include "LauncherFixture.h"
#include "launcher/ChooseTargetWindow.h"
#include "launcher/CreditsWindow.h"
#include "launcher/OptionsWindow.h"
#include "launcher/TargetSettingsFile.h"
#include "launcher/TargetsWindow.h"

using namespace launchertest;

// Clicks RATE twice for each offered rate and expects exactly one warning box (text 81,
// exclamation icon). It then restarts with the highest rate stored in options.ini and expects no
// warning at all.
TEST_F(LauncherTest, TheRefreshRateWarningShowsOnceAndNeverForAStoredRate)
{
    Start();
    ClickControl(Main(), CMainWindow::OPTIONS);
    COptionsWindow& options = *Frame().GetOptionsPage();
    ASSERT_TRUE(Visible(&options));
    // A std::set is ordered with no duplicates, so *rates.rbegin() is the highest offered rate.
    const std::set<uint16_t> rates = COptionsWindow::ListRefreshRates();
    ASSERT_GE(rates.size(), 2u) << "the headless display offers its own rate besides the default";
    // This drains any boxes raised by starting up or opening the page, so the count below covers
    // only the RATE clicks.
    pt::TakeMessageBoxes();
    for (size_t step = 0; step < 2 * rates.size(); ++step)
        ClickControl(options, COptionsWindow::RATE);
    const auto boxes = pt::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Text(81));
    EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
    ClickControl(options, COptionsWindow::BACK);
    EXPECT_TRUE(Visible(&Main()));
    Stop();

    // Lines in options.ini order: rate, music on, sync on, difficulty 0, 32-bit colour off.
    dir.Write("options.ini", std::to_string(*rates.rbegin()) + "\n1\n1\n0\n0\n");
    Start();
    // The stored rate is one the display offers, so it is kept after reading instead of being
    // reset.
    EXPECT_EQ(Frame().GetOptions().refreshRate, *rates.rbegin());
    ClickControl(Main(), CMainWindow::OPTIONS);
    for (size_t step = 0; step < 2 * rates.size(); ++step)
        ClickControl(*Frame().GetOptionsPage(), COptionsWindow::RATE);
    EXPECT_TRUE(pt::TakeMessageBoxes().empty());
}

TEST_F(LauncherTest, AnAdapterWithOnlyTheRetraceIntervalFixesVerticalSyncOn)
{
    // Only the retrace interval is offered, so sync off cannot be honoured. This matches the "sync
    // off, only retrace" case in PlayerFiles_test.
    pt::SetPresentationIntervals(D3DPRESENT_INTERVAL_ONE);
    dir.Write("options.ini", "0\n1\n0\n0\n0\n"); // sync off in the file
    Start();
    EXPECT_TRUE(Frame().GetOptions().verticalSync);
    ClickControl(Main(), CMainWindow::OPTIONS);
    COptionsWindow& options = *Frame().GetOptionsPage();
    // Because sync is fixed, the SYNC button is disabled and its caption reads "On" although the
    // file asked for off.
    EXPECT_FALSE(Enabled(options, COptionsWindow::SYNC));
    EXPECT_EQ(
        std::wstring(
            Tessel::CWindow::GetWindow(GetDlgItem(options.GetHandle(), COptionsWindow::SYNC))->GetText()),
        L"On");
}

TEST_F(LauncherTest, TheCreditsScrollAndStartAgainFromTheTop)
{
    Start();
    ClickControl(Main(), CMainWindow::CREDITS);
    CCreditsWindow& credits = *Frame().GetCredits();
    ASSERT_TRUE(Visible(&credits));
    // By the same arithmetic as the 3132-tick run below, 200 over steps of 20 is 10 ticks, and the
    // offset drops by one for each tick.
    pt::RunFor(200, 20);
    EXPECT_EQ(credits.GetList()->GetOffset(), -10);
    ClickControl(credits, 0); // back
    // Back stops the scrolling, and opening the page again restarts it at offset 0.
    EXPECT_FALSE(credits.GetList()->IsRunning());
    ClickControl(Main(), CMainWindow::CREDITS);
    EXPECT_EQ(credits.GetList()->GetOffset(), 0);
    pt::RunFor(3132 * 20, 20);
    EXPECT_EQ(credits.GetList()->GetOffset(), 0); // wrapped after 3132 ticks
    EXPECT_NE(std::string(CCreditsWindow::Lines()[12]), "");
}

// One setting per game picture, which records its replacement and mirroring. A setting left with
// neither is removed.
TEST_F(LauncherTest, MirroringReplacingAndSettingsFiles)
{
    Start();
    ClickControl(Main(), CMainWindow::TARGETS);
    CTargetsWindow& targets = *Frame().GetTargets();
    ASSERT_TRUE(Visible(&targets));
    ASSERT_FALSE(targets.GetGamePictures().empty());
    const std::string first = targets.GetCurrentGamePicture();

    // Mirroring twice removes the setting again.
    ClickControl(targets, CTargetsWindow::MIRROR);
    ASSERT_EQ(targets.GetSettings().size(), 1u);
    EXPECT_TRUE(targets.GetSettings()[0].mirrored);
    ClickControl(targets, CTargetsWindow::MIRROR);
    EXPECT_TRUE(targets.GetSettings().empty());

    // A replacement chosen for a mirrored target keeps the mirroring.
    dir.Write("UserBillboards/mine.png", std::vector<uint8_t>{});
    // Mirroring first creates the setting that the replacement is then added to.
    ClickControl(targets, CTargetsWindow::MIRROR);
    ClickControl(targets, CTargetsWindow::REPLACEMENT);
    CChooseTargetWindow& chooser = *Frame().GetChooser();
    ASSERT_TRUE(Visible(&chooser));
    // The chooser lists mine.png even though the file has no bytes.
    EXPECT_EQ(chooser.GetFiles(), std::vector<std::string>{"mine.png"});
    ClickControl(chooser, CChooseTargetWindow::BACK); // leaving with Back changes nothing
    EXPECT_TRUE(Visible(&targets));
    EXPECT_EQ(targets.GetSettings()[0].replacement, "");
    ClickControl(targets, CTargetsWindow::REPLACEMENT);
    // CHOOSE is pressed with a real pointer click inside the button, and Idle lets the return to
    // the targets page finish before the settings are read.
    pt::ClickWindow(GetDlgItem(chooser.GetHandle(), CChooseTargetWindow::CHOOSE), 5, 5);
    Idle();
    ASSERT_EQ(targets.GetSettings().size(), 1u);
    EXPECT_EQ(targets.GetSettings()[0].gamePicture, first);
    EXPECT_EQ(targets.GetSettings()[0].replacement, "mine.png");
    EXPECT_TRUE(targets.GetSettings()[0].mirrored);

    // Choosing a game picture makes it the current one.
    ClickControl(targets, CTargetsWindow::GAME_PICTURE);
    // NEXT moves the chooser off its current file, so choosing creates a second setting rather
    // than changing the first.
    ClickControl(chooser, CChooseTargetWindow::NEXT);
    const std::string second = chooser.GetFiles()[chooser.GetCurrent()];
    pt::ClickWindow(GetDlgItem(chooser.GetHandle(), CChooseTargetWindow::CHOOSE), 5, 5);
    Idle();
    EXPECT_EQ(targets.GetCurrentGamePicture(), second);
    // Mirroring the new current picture adds the second setting: mirrored, with no replacement.
    ClickControl(targets, CTargetsWindow::MIRROR);

    // Saved through the save dialog (".boz" added), restored, loaded back through the open dialog.
    std::vector<pt::FileDialogRecord> asked;
    // The dialog answers a name without an extension; the later Load of "set.boz" shows that
    // saving adds ".boz".
    pt::SetFileDialogAnswer([&](const pt::FileDialogRecord& r) -> std::optional<std::string> {
        asked.push_back(r);
        return std::string("UserBillboards/set");
    });
    ClickControl(targets, CTargetsWindow::SAVE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].patterns, std::vector<std::string>{"*.boz"});
    const auto saved = TargetSettingsFile::Load("UserBillboards/set.boz");
    ASSERT_EQ(saved.size(), 2u);
    ClickControl(targets, CTargetsWindow::RESTORE_ALL);
    EXPECT_TRUE(targets.GetSettings().empty());
    // Answering std::nullopt acts as the user cancelling the open dialog.
    pt::SetFileDialogAnswer(
        [&](const pt::FileDialogRecord&) -> std::optional<std::string> { return std::nullopt; });
    ClickControl(targets, CTargetsWindow::LOAD); // cancelled: nothing changes
    EXPECT_TRUE(targets.GetSettings().empty());
    pt::SetFileDialogAnswer([&](const pt::FileDialogRecord&) -> std::optional<std::string> {
        return std::string("UserBillboards/set.boz");
    });
    ClickControl(targets, CTargetsWindow::LOAD);
    ASSERT_EQ(targets.GetSettings().size(), 2u);
    EXPECT_EQ(targets.GetSettings()[0].replacement, "mine.png");
    EXPECT_EQ(targets.GetSettings()[1].gamePicture, second);
    EXPECT_EQ(targets.GetSettings()[1].replacement, "");
    EXPECT_TRUE(targets.GetSettings()[1].mirrored);

    // The main page gets the settings on the way back.
    ClickControl(targets, CTargetsWindow::BACK);
    EXPECT_EQ(Main().GetTargetSettings().size(), 2u);
}
