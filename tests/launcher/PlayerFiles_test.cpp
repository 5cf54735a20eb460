/*
 * Exercises the launcher's plain-text player files (campaign order, per-level status, options.ini
 * with its optional extra lines, users.ini and target-settings .boz files) through their
 * Parse/Image functions on strings and their Read/Write functions on files. The Read and Write
 * functions use bare file names, the same names that dir.Write and std::remove use here. Each
 * format begins with a version line, and a version the code does not accept raises text 29 filled
 * in with that version and the file name. The fixture loads that one text before each test and
 * frees the table afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "launcher/PlayerFile.h"
#include "launcher/PlayerFiles.h"
#include "launcher/TargetSettingsFile.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TestTexts.h"

namespace {

class PlayerFilesTest : public ::testing::Test {
  protected:
    // Only text 29 is loaded, so RaisedText can compare the whole formatted message: version 2 and
    // "campaign.dat" give "Version 2 of campaign.dat is not supported.".
    void SetUp() override { LoadTestTexts({{29, "Version %u of %s is not supported."}}); }
    // Freeing the table after each test means every test starts from only the texts its own SetUp
    // loads.
    void TearDown() override { TextTable::FreeTexts(); }
    TempDir dir;
};

// The name is copied with strcpy into LevelInfo's fixed name array, so callers pass short
// literals; -1 is the value the status image below writes for a level built with the default.
LevelInfo Level(const char* name, int32_t reached = -1)
{
    LevelInfo level;
    std::strcpy(level.name, name);
    level.reachedDifficulty = reached;
    return level;
}

// Only the five values held on options.ini's first five lines are compared; the extra lines live
// in ExtraOptions and are checked field by field.
bool operator==(const LauncherOptions& a, const LauncherOptions& b)
{
    return a.refreshRate == b.refreshRate && a.music == b.music && a.verticalSync == b.verticalSync &&
           a.difficulty == b.difficulty && a.prefer32BitColour == b.prefer32BitColour;
}

} // namespace

TEST_F(PlayerFilesTest, CampaignOrder)
{
    using V = std::vector<std::string>;
    // Names come after version 1, one per line, with CR stripped: a final line feed adds an empty
    // name, "1\n" yields one empty name, "1" alone yields none, and a 300-character line is cut to
    // 259 characters.
    const struct {
        std::string bytes;
        V order;
    } cases[] = {
        {"1\nWestern\nHorror", {"Western", "Horror"}},
        {"1\r\nWestern\r\nHorror\r\n", {"Western", "Horror", ""}}, // a final line feed gives an empty name
        {"1\n", {""}},
        {"1", {}},
        {"1\n" + std::string(300, 'x'), {std::string(259, 'x')}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayerFiles::ParseCampaign(c.bytes), c.order) << c.bytes;
    EXPECT_EQ(RaisedText([] { PlayerFiles::ParseCampaign("2\nWestern\n"); }),
              "Version 2 of campaign.dat is not supported.");
}

TEST_F(PlayerFilesTest, StatusIsKeyedByLevelName)
{
    LevelInfo a = Level("western1"), b = Level("horror1", 2), c = Level("scifi1", 1);
    PlayerFiles::WriteStatus({&a, &b, &c});
    std::string bytes;
    // The image is version 1, then the count 3, then one "name<TAB>difficulty" line per level in
    // list order.
    EXPECT_EQ(PlayerFiles::StatusImage({&a, &b, &c}), "1\n3\nwestern1\t-1\nhorror1\t2\nscifi1\t1\n");

    // Read into another list: a renamed level loses its value, an unknown name is ignored, a level that has
    // no entry keeps what it had.
    LevelInfo renamed = Level("Western1", 3), same = Level("horror1", 0), other = Level("new", 3);
    // Matching is by exact name: "Western1" differs from the stored "western1" only in case, so it
    // finds no entry and keeps 3, "horror1" takes the stored 2, and "new" keeps 3.
    PlayerFiles::ReadStatus({&renamed, &same, &other});
    EXPECT_EQ(renamed.reachedDifficulty, 3);
    EXPECT_EQ(same.reachedDifficulty, 2);
    EXPECT_EQ(other.reachedDifficulty, 3);

    dir.Write("status.dat", "2\n0\n");
    EXPECT_EQ(RaisedText([&] { PlayerFiles::ReadStatus({&same}); }),
              "Version 2 of status.dat is not supported.");
    std::remove("status.dat");
    // A missing status.dat is not an error and leaves every level unchanged.
    PlayerFiles::ReadStatus({&same}); // no file: nothing happens
    EXPECT_EQ(same.reachedDifficulty, 2);
}

TEST_F(PlayerFilesTest, OptionsRoundTripAndPartialFiles)
{
    LauncherOptions written;
    written.refreshRate = 85;
    written.music = false;
    written.verticalSync = false;
    written.difficulty = 3;
    written.prefer32BitColour = true;
    PlayerFiles::ExtraOptions extra;
    extra.muteInBackground = false;
    extra.audioDevice = "USB Headset  Analog Stereo";
    PlayerFiles::WriteOptions(written, extra);
    PlayerFiles::ExtraOptions extraRead;
    EXPECT_TRUE(PlayerFiles::ReadOptions(&extraRead) == written);
    EXPECT_FALSE(extraRead.muteInBackground);
    EXPECT_EQ(extraRead.audioDevice, "USB Headset  Analog Stereo");
    // Eight lines: rate, music, sync, difficulty, 32-bit colour, mute in background, audio device,
    // then whole-number scaling, written as 0 because the default is off.
    EXPECT_EQ(PlayerFiles::OptionsImage(written, extra), "85\n0\n0\n3\n1\n0\nUSB Headset  Analog Stereo\n0\n");
    // Older builds read the first five values of the file and nothing else.
    EXPECT_TRUE(PlayerFiles::ReadOptions() == written);

    const LauncherOptions defaults;
    // An empty string gives back the default-constructed options.
    EXPECT_TRUE(PlayerFiles::ParseOptions("") == defaults);
    LauncherOptions partial = defaults;
    partial.refreshRate = 60;
    partial.music = false;
    // Parsing stops at the first unreadable line: "x" stands where sync is read, so only rate 60
    // and music off are taken, and difficulty 3 and 32-bit colour 1 after it stay at their
    // defaults.
    EXPECT_TRUE(PlayerFiles::ParseOptions("60\n0\nx\n3\n1\n0\ndevice\n", &extraRead) == partial);
    // extraRead still held mute off and a device name from the earlier read, so these checks show
    // that ParseOptions resets the extras to their defaults before reading.
    EXPECT_TRUE(extraRead.muteInBackground) << "the extra lines are not read after an unreadable value";
    EXPECT_EQ(extraRead.audioDevice, "");
    std::remove("options.ini");
    EXPECT_TRUE(PlayerFiles::ReadOptions(&extraRead) == defaults);
    EXPECT_TRUE(extraRead.muteInBackground);
}

TEST_F(PlayerFilesTest, ExtraOptionLinesOfOlderAndNewerFiles)
{
    // Every file has rate 60 and difficulty 2. A missing extra line gives its default (mute on, no
    // device, scaling off), CR is stripped, a mute or scaling line other than 0 or 1 gives the
    // default, lines past the eighth are written back unchanged, and the device name is cut to 259
    // characters.
    const struct {
        const char* what;
        std::string file;
        bool mute;
        std::string device;
        bool scaling;
        std::string writtenAgain; // the file this build writes back
    } cases[] = {
        {"an older build's five lines", "60\n1\n1\n2\n0\n", true, "", false, "60\n1\n1\n2\n0\n1\n\n0\n"},
        {"mute off, no device line", "60\n1\n1\n2\n0\n0\n", false, "", false, "60\n1\n1\n2\n0\n0\n\n0\n"},
        {"an empty device line is the default", "60\n1\n1\n2\n0\n0\n\n", false, "", false,
         "60\n1\n1\n2\n0\n0\n\n0\n"},
        {"edited on another system", "60\r\n1\r\n1\r\n2\r\n0\r\n0\r\nHDMI 2\r\n1\r\n", false, "HDMI 2", true,
         "60\n1\n1\n2\n0\n0\nHDMI 2\n1\n"},
        {"a mute line that is neither 0 nor 1", "60\n1\n1\n2\n0\nyes\nHDMI\n", true, "HDMI", false,
         "60\n1\n1\n2\n0\n1\nHDMI\n0\n"},
        {"a scaling line that is neither 0 nor 1", "60\n1\n1\n2\n0\n1\nHDMI\n2\n", true, "HDMI", false,
         "60\n1\n1\n2\n0\n1\nHDMI\n0\n"},
        {"no line feed at the end", "60\n1\n1\n2\n0\n0\nHDMI\n1", false, "HDMI", true,
         "60\n1\n1\n2\n0\n0\nHDMI\n1\n"},
        {"a newer build's further lines are kept", "60\n1\n1\n2\n0\n1\nHDMI\n1\n2\nmore\n", true, "HDMI", true,
         "60\n1\n1\n2\n0\n1\nHDMI\n1\n2\nmore\n"},
        {"a long device name is cut", "60\n1\n1\n2\n0\n1\n" + std::string(300, 'd') + "\n", true,
         std::string(259, 'd'), false, "60\n1\n1\n2\n0\n1\n" + std::string(259, 'd') + "\n0\n"},
    };
    for (const auto& c : cases) {
        dir.Write("options.ini", c.file);
        PlayerFiles::ExtraOptions extra;
        const LauncherOptions options = PlayerFiles::ReadOptions(&extra);
        EXPECT_EQ(options.refreshRate, 60) << c.what;
        EXPECT_EQ(options.difficulty, 2) << c.what;
        EXPECT_EQ(extra.muteInBackground, c.mute) << c.what;
        EXPECT_EQ(extra.audioDevice, c.device) << c.what;
        EXPECT_EQ(extra.wholeNumberScaling, c.scaling) << c.what;
        // Writing what was read and comparing the bytes checks that a read followed by a write
        // gives exactly writtenAgain.
        PlayerFiles::WriteOptions(options, extra);
        std::string bytes;
        ASSERT_TRUE(ReadPlayerFile("options.ini", bytes));
        EXPECT_EQ(bytes, c.writtenAgain) << c.what;
    }
    // A name holding a line break cannot shift the lines after it.
    PlayerFiles::ExtraOptions broken;
    broken.audioDevice = "Speakers\n0";
    // With default options (rate 0, music on, sync on, difficulty 0, 32-bit off, mute on) the name
    // is cut at its line break, so the "0" that follows is the scaling line and not part of the
    // name.
    EXPECT_EQ(PlayerFiles::OptionsImage(LauncherOptions{}, broken), "0\n1\n1\n0\n0\n1\nSpeakers\n0\n");
}

TEST_F(PlayerFilesTest, OptionChecksAfterReading)
{
    struct Case {
        const char* what;
        std::string file;
        PlayerFiles::OptionLimits limits;
        uint16_t rate;
        bool music, sync;
        int32_t difficulty;
    };
    // From the cases: the set holds the offered rates, the first flag off turns music off, the
    // second flag off forces sync off, and the third flag off forces sync on.
    const PlayerFiles::OptionLimits all{{0, 60, 85}, true, true, true};
    // A rate missing from the set becomes 0. Difficulty 7 becomes 0, and so does "-1", which is
    // read as a huge unsigned value and fails the same range check.
    const Case cases[] = {
        {"kept", "85\n1\n1\n2\n0\n", all, 85, true, true, 2},
        {"rate not offered", "75\n1\n1\n2\n0\n", all, 0, true, true, 2},
        {"difficulty 7", "0\n1\n1\n7\n0\n", all, 0, true, true, 0},
        {"difficulty -1 read as unsigned", "0\n1\n1\n-1\n0\n", all, 0, true, true, 0},
        {"no sound", "0\n1\n1\n0\n0\n", {{0}, false, true, true}, 0, false, true, 0},
        {"sync on, only immediate", "0\n1\n1\n0\n0\n", {{0}, true, false, true}, 0, true, false, 0},
        {"sync off, only retrace", "0\n1\n0\n0\n0\n", {{0}, true, true, false}, 0, true, true, 0},
        {"sync off, both offered", "0\n1\n0\n0\n0\n", all, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        LauncherOptions o = PlayerFiles::ParseOptions(c.file);
        PlayerFiles::CheckOptions(o, c.limits);
        EXPECT_EQ(o.refreshRate, c.rate) << c.what;
        EXPECT_EQ(o.music, c.music) << c.what;
        EXPECT_EQ(o.verticalSync, c.sync) << c.what;
        EXPECT_EQ(o.difficulty, c.difficulty) << c.what;
    }
}

TEST_F(PlayerFilesTest, UsersRoundTripInTheAnsiCodePage)
{
    const std::vector<UserEntry> users = {
        {L"Fran\u00e7oise", L"", false}, {L"", L"", false}, {L"Bob Ray", L"x", true}};
    PlayerFiles::WriteUsers(users);
    std::string bytes;
    // Each user is three lines after the count: name, second string, then flag as 0 or 1. "ç" is
    // written as the single byte 0xE7 and not as UTF-8.
    EXPECT_EQ(PlayerFiles::UsersImage(users), "3\nFran\xE7oise\n\n0\n\n\n0\nBob Ray\nx\n1\n");
    const std::vector<UserEntry> read = PlayerFiles::ReadUsers();
    ASSERT_EQ(read.size(), 3u);
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].name, users[i].name);
        EXPECT_EQ(read[i].second, users[i].second);
        EXPECT_EQ(read[i].flag, users[i].flag);
    }
    // A count larger than the number of records in the file yields only the users actually
    // present.
    EXPECT_TRUE(PlayerFiles::ParseUsers("5\nonly one\n\n0\n").size() == 1); // a count beyond the file
    std::remove("users.ini");
    // Without users.ini the list is empty, not an error.
    EXPECT_TRUE(PlayerFiles::ReadUsers().empty());
}

TEST_F(PlayerFilesTest, TargetSettingsFilesRoundTripWithEmptyReplacements)
{
    const std::vector<TargetPictureSetting> settings = {
        {"bandit.png", "", true}, {"ghost.png", "my ghost.png", false}, {"robot.png", "robot2.bmp", true}};
    const std::string image = TargetSettingsFile::Image(settings);
    // The image opens with version 2 and the count 3, and keeps an empty replacement as an empty
    // line so that Load gives back "".
    EXPECT_EQ(image, "2\n3\n1\nbandit.png\n\n0\nghost.png\nmy ghost.png\n\n1\nrobot.png\nrobot2.bmp\n\n");
    ASSERT_TRUE(TargetSettingsFile::Save("mine.boz", settings));
    const std::vector<TargetPictureSetting> read = TargetSettingsFile::Load("mine.boz");
    ASSERT_EQ(read.size(), settings.size());
    for (size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].gamePicture, settings[i].gamePicture);
        EXPECT_EQ(read[i].replacement, settings[i].replacement);
        EXPECT_EQ(read[i].mirrored, settings[i].mirrored);
    }
    // Parse takes the file name only for the error text, as "old.boz" shows, and a count of 0
    // yields an empty list.
    EXPECT_TRUE(TargetSettingsFile::Parse("2\n0\n", "x.boz").empty());
    EXPECT_EQ(RaisedText([] { TargetSettingsFile::Parse("3\n0\n", "old.boz"); }),
              "Version 3 of old.boz is not supported.");
}
