// A game started from the main page and what follows it: campaign progress, the congratulations page with
// its name field, the high-score page, and the player's files read back by a second start.
#include <fstream>

#include "LauncherFixture.h"
#include "launcher/CongratulationsWindow.h"
#include "launcher/HighscoresWindow.h"
#include "launcher/PageKit.h"
#include "launcher/PlayerFiles.h"

using namespace launchertest;

namespace {

std::string Read(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(LauncherTest, WithoutAGameStartSaysPlainlyThatPlayIsNotAvailable)
{
    Start();
    pt::TakeMessageBoxes();
    ClickControl(Main(), CMainWindow::START);
    const auto boxes = pt::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("not available"), std::string::npos);
    EXPECT_TRUE(Visible(&Main()));
    EXPECT_TRUE(IsWindowVisible(Frame().GetHandle()));
}

TEST_F(LauncherTest, AWonGameWithANewHighScoreGoesThroughTheCongratulationsPage)
{
    dir.Write("users.ini", "2\nAnnabel\n\n0\nBob\n\n0\n");
    ScriptedGame game;
    game.passed = true;
    game.scores = {45000, 500};
    gGameHost = &game;
    Start();
    ClickControl(Main(), CMainWindow::DIFFICULTY_0 + 1);
    ClickControl(Main(), CMainWindow::DIGIT_UP_0 + 4);
    ClickControl(Main(), CMainWindow::START);

    EXPECT_EQ(game.starts, 1);
    EXPECT_FALSE(game.frameVisibleDuringPlay);
    EXPECT_EQ(game.level, "western1");
    EXPECT_EQ(game.gameNumber, 1u);
    EXPECT_EQ(game.options.difficulty, 1);
    EXPECT_TRUE(game.campaignLevel);
    ASSERT_EQ(game.highScores.size(), 7u);
    EXPECT_EQ(game.highScores.begin()->first, 38400);
    EXPECT_EQ(PlayerFiles::StatusImage(Main().GetLevels()).substr(0, 17), "1\n6\nwestern1\t1\nwe");

    CCongratulationsWindow& congratulations = *Frame().GetCongratulations();
    ASSERT_TRUE(Visible(&congratulations));
    EXPECT_TRUE(IsWindowVisible(Frame().GetHandle()));
    EXPECT_FALSE(Visible(&Main()));
    // The name completes from the known players; punctuation is not typed.
    pt::TypeText("A#n");
    Idle();
    EXPECT_EQ(congratulations.GetNameField()->GetValue(), L"Annabel");
    pt::PressKey(VK_BACK);
    pt::TypeText("nnie");
    Idle();
    EXPECT_EQ(congratulations.GetNameField()->GetValue(), L"Annie");
    pt::PressKey(VK_RETURN);
    Idle();

    CHighscoresWindow& highscores = *Frame().GetHighscores();
    ASSERT_TRUE(Visible(&highscores));
    EXPECT_EQ(highscores.GetLevelName(), "western1");
    const HighscoreEntry top = highscores.GetEntry("western1", 1);
    EXPECT_STREQ(top.name, "Annie");
    EXPECT_EQ(Unscramble(top.score), 45000);
    EXPECT_EQ(top.gameNumber, 1u);
    EXPECT_EQ(top.difficulty, 1);
    EXPECT_EQ(Unscramble(highscores.GetEntry("western1", 7).score), 1200); // 500 did not beat place 7

    // The files hold what they should at once, and the rest when the launcher ends.
    CHighscores file;
    ASSERT_EQ(file.LoadFile(CHighscores::FILE_NAME), CHighscores::FileState::Ok);
    EXPECT_STREQ(file.GetEntry("western1", 1).name, "Annie");
    EXPECT_EQ(Read("users.ini"), "3\nAnnabel\n\n0\nBob\n\n0\nAnnie\n\n0\n");
    EXPECT_NE(Read("status.dat").find("western1\t1\n"), std::string::npos);
    ClickControl(highscores, 1); // back
    EXPECT_TRUE(Visible(&Main()));
    Stop();
    // The five fields, muting on, the default device, no integer scaling.
    EXPECT_EQ(Read("options.ini"), "0\n1\n1\n1\n0\n1\n\n0\n");

    // A second start reads everything back.
    gGameHost = nullptr;
    Start();
    EXPECT_EQ(Main().GetOptions().difficulty, 1);
    EXPECT_EQ(Main().GetLevels()[0]->reachedDifficulty, 1);
    EXPECT_STREQ(Frame().GetHighscores()->GetEntry("western1", 1).name, "Annie");
    EXPECT_EQ(Frame().GetUsers().size(), 3u);
}

TEST_F(LauncherTest, WinningLowersTheStoredDifficultyAndAScoreThatDoesNotQualifyGoesBackToTheMenu)
{
    dir.Write("status.dat", "1\n1\nwestern1\t3\n");
    ScriptedGame game;
    game.passed = true;
    game.scores = {600}; // equal to place 7: does not qualify
    gGameHost = &game;
    Start();
    ClickControl(Main(), CMainWindow::DIFFICULTY_0 + 1);
    ClickControl(Main(), CMainWindow::START);
    EXPECT_FALSE(game.campaignLevel);
    EXPECT_EQ(Main().GetLevels()[0]->reachedDifficulty, 1);
    EXPECT_NE(Read("status.dat").find("western1\t1\n"), std::string::npos);
    EXPECT_TRUE(Visible(&Main()));
    EXPECT_FALSE(Visible(Frame().GetCongratulations()));
    EXPECT_EQ(Frame().GetLastCommand(), CmdGameOver);
}

TEST_F(LauncherTest, TheCongratulationsPageStepsThroughAndDeletesKnownNames)
{
    dir.Write("users.ini", "3\nAnn\n\n0\nBob\n\n0\nCy\n\n0\n");
    ScriptedGame game;
    game.scores = {40000};
    gGameHost = &game;
    Start();
    ClickControl(Main(), CMainWindow::START);
    CCongratulationsWindow& page = *Frame().GetCongratulations();
    ASSERT_TRUE(Visible(&page));
    CTextBox2& field = *page.GetNameField();
    ClickControl(page, CCongratulationsWindow::PREVIOUS_NAME); // from index 0 to the last name
    EXPECT_EQ(field.GetValue(), L"Cy");
    ClickControl(page, CCongratulationsWindow::NEXT_NAME); // from the last to the first
    EXPECT_EQ(field.GetValue(), L"Ann");
    ClickControl(page, CCongratulationsWindow::NEXT_NAME);
    EXPECT_EQ(field.GetValue(), L"Bob");
    ClickControl(page, CCongratulationsWindow::DELETE_NAME);
    ASSERT_EQ(Frame().GetUsers().size(), 2u);
    EXPECT_EQ(Frame().GetUsers()[1].name, L"Cy");
    EXPECT_EQ(field.GetValue(), L"Cy");
    ClickControl(page, CCongratulationsWindow::DELETE_NAME);
    ClickControl(page, CCongratulationsWindow::DELETE_NAME);
    EXPECT_TRUE(Frame().GetUsers().empty());
    EXPECT_EQ(field.GetValue(), L"");
    EXPECT_EQ(field.GetIndex(), -1);
    // OK with an empty field stores the result under an empty name and adds the empty name.
    ClickControl(page, CCongratulationsWindow::OK);
    EXPECT_STREQ(Frame().GetHighscores()->GetEntry("western1", 1).name, "");
    ASSERT_EQ(Frame().GetUsers().size(), 1u);
    EXPECT_EQ(Frame().GetUsers()[0].name, L"");
}

TEST_F(LauncherTest, ANameThatIsAPrefixOfALaterOneCompletesToItself)
{
    dir.Write("users.ini", "2\nJo\n\n0\nJoanna\n\n0\n");
    ScriptedGame game;
    game.scores = {40000};
    gGameHost = &game;
    Start();
    ClickControl(Main(), CMainWindow::START);
    CTextBox2& field = *Frame().GetCongratulations()->GetNameField();
    pt::TypeText("J");
    Idle();
    EXPECT_EQ(field.GetCompletion(), L"o");
    pt::TypeText("o");
    Idle();
    EXPECT_EQ(field.GetCompletion(), L"");
    EXPECT_EQ(field.GetValue(), L"Jo");
    pt::TypeText("a");
    Idle();
    EXPECT_EQ(field.GetValue(), L"Joanna");
    pt::PressKey(VK_BACK);
    Idle();
    EXPECT_EQ(field.GetValue(), L"Jo"); // the suggestion goes until the next letter
    EXPECT_EQ(field.GetCompletion(), L"");
}
