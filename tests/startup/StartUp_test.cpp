// The program's start-up: the switches, the colour-depth refusal, a missing resource library, the single
// instance, and the staged program started from another folder.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "fsound.h"
#include "platform_testing.h"
#include "qv_display.h"
#include "launcher/PlayerFiles.h"
#include "startup/GameGlobals.h"
#include "startup/StartUp.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

namespace pt = platform::testing;
namespace fs = std::filesystem;

namespace {

bool HaveContent()
{
    return fs::exists(std::string(QV_CONTENT_DIR) + "/Quelvar.dll");
}

// Whether a Quelvar runs on this machine already (it would hold the one instance mutex that every copy names).
bool AnotherInstanceRuns()
{
    HANDLE probe = CreateMutexA(nullptr, FALSE, GameGlobals::INSTANCE_MUTEX);
    const bool exists = GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe) CloseHandle(probe);
    return exists;
}

// The program with its data in a folder of its own, as a player's copy is staged.
void Stage(const fs::path& folder, bool withLibrary, bool withArchive)
{
    fs::create_directories(folder);
    fs::copy_file(QUELVAR_PATH, folder / "quelvar", fs::copy_options::overwrite_existing);
    if (withLibrary) fs::copy_file(std::string(QV_CONTENT_DIR) + "/Quelvar.dll", folder / "Quelvar.dll");
    if (withArchive) fs::copy_file(std::string(QV_CONTENT_DIR) + "/Quelvar.cfs", folder / "Quelvar.cfs");
}

// What "options.ini" in the current folder keeps beyond the launcher's fields, as start-up reads it.
PlayerFiles::ExtraOptions SavedOptions()
{
    PlayerFiles::ExtraOptions saved;
    PlayerFiles::ReadOptions(&saved);
    return saved;
}

const std::string HEADLESS = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LANG=C.UTF-8 ";

} // namespace

TEST(StartUp, SwitchesAreSubstringsAnywhereInTheLine)
{
    const struct {
        const char* line;
        bool windowed, noCursor;
        int adapter;
        bool wholeNumbers = false;
    } cases[] = {
        {"", false, false, -1},
        {"/window /nodxcursor", true, true, -1},
        {"/nodxcursor x y /window", true, true, -1},
        {"/Window", false, false, -1},
        {"/device", false, false, 0},
        {"/device1", false, false, 1},
        {"/device   7 /window", true, false, 7},
        {"/device 2 /device 3", false, false, 2},
        {"/integerscale", false, false, -1, true},
        {"/window/integerscale", true, false, -1, true},
    };
    for (const auto& c : cases) {
        const GameGlobals::Switches s = GameGlobals::ParseSwitches(c.line);
        EXPECT_EQ(s.windowed, c.windowed) << c.line;
        EXPECT_EQ(s.noHardwareCursor, c.noCursor) << c.line;
        EXPECT_EQ(s.adapterRequest, c.adapter) << c.line;
        EXPECT_EQ(s.wholeNumberScaling, c.wholeNumbers) << c.line;
    }
}

TEST(StartUp, TheAudioSwitchTakesTheRestOfItsArgument)
{
    const struct {
        const char* line;
        std::optional<std::string> device;
        bool list = false;
        bool windowed = false;
    } cases[] = {
        {"", std::nullopt},
        {"/window", std::nullopt, false, true},
        {"/audio Built-in Audio Analog Stereo /window", "Built-in Audio Analog Stereo", false, true},
        {"/window /audio   HDMI 2  ", "HDMI 2", false, true},
        {"/audio", ""}, // the default device for this run
        {"/audio  /window", "", false, true},
        {"/audioUSB", "USB"},
        {"/audio Line/Out 1", "Line/Out 1"},
        {"/audio list", "list", true},
        {"/audio list /window", "list", true, true},
        {"/audio listen", "listen"},
        {"/Audio X", std::nullopt},
    };
    for (const auto& c : cases) {
        const GameGlobals::Switches s = GameGlobals::ParseSwitches(c.line);
        EXPECT_EQ(s.audioDevice, c.device) << c.line;
        EXPECT_EQ(s.listAudioDevices, c.list) << c.line;
        EXPECT_EQ(s.windowed, c.windowed) << c.line;
    }
}

TEST(StartUp, AudioListPrintsThePlaybackDevicesWithoutTheGamesData)
{
    TempDir dir;
    Stage("bare", false, false);
    setenv("SDL_AUDIODRIVER", "dummy", 1); // the driver the program gets below
    // The devices the desktop reports to this process, as the program lists them.
    std::string expected;
    for (int i = 0, n = FSOUND_GetNumOutputDevices(); i < n; ++i)
        expected += std::string(FSOUND_GetOutputDeviceName(i)) + "\n";
    const ToolResult r = RunTool(HEADLESS + "bare/quelvar /audio list 2>/dev/null");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
}

TEST(StartUp, SoundStartsOnTheChosenDeviceOrSaysThatTheDefaultPlays)
{
    TempDir dir;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_GT(FSOUND_GetNumOutputDevices(), 0);
    const std::string listed = FSOUND_GetOutputDeviceName(0);
    // A name's control characters do not reach the terminal.
    const std::string masked = "quelvar: the audio device \"No Such?[2J Device\" cannot be opened; the default "
                               "device plays\n";
    const struct {
        const char* what;
        const char* optionsFile; // null for none
        std::string commandLine;
        std::string opened, printed;
    } cases[] = {
        {"no choice", nullptr, "/window", "", ""},
        {"a listed device", nullptr, "/audio " + listed + " /window", listed, ""},
        {"an unknown device", nullptr, "/audio No Such\x1B[2J Device", "", masked},
        {"the options file's device", "0\n1\n1\n0\n0\n1\nNo Such\x1B[2J Device\n", "", "", masked},
        {"the switch before the file", "0\n1\n1\n0\n0\n1\nNo Such\x1B[2J Device\n", "/audio", "", ""},
        {"the switch before the file, named", "0\n1\n1\n0\n0\n1\nNo Such Device\n", "/audio " + listed,
         listed, ""},
    };
    for (const auto& c : cases) {
        std::remove("options.ini");
        if (c.optionsFile) dir.Write("options.ini", c.optionsFile);
        ::testing::internal::CaptureStderr();
        gGameGlobals.StartSound(GameGlobals::ParseSwitches(c.commandLine.c_str()), SavedOptions());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.printed) << c.what;
        EXPECT_EQ(FSOUND_GetMaxSamples(), 1024) << c.what;
        EXPECT_EQ(std::string(FSOUND_GetOutputDevice()), c.opened) << c.what;
        FSOUND_Close();
    }
    FSOUND_SetOutputDevice(nullptr);
}

TEST(StartUp, WholeNumberScalingFromTheSwitchOrTheOptionsFile)
{
    TempDir dir;
    const struct {
        const char* what;
        const char* optionsFile; // null for none
        const char* commandLine;
        bool scaling;
    } cases[] = {
        {"no file, no switch", nullptr, "", false},
        {"the switch", nullptr, "/integerscale", true},
        {"an older build's file", "0\n1\n1\n0\n0\n", "", false},
        {"the file's choice", "0\n1\n1\n0\n0\n1\n\n1\n", "/window", true},
        {"the file says no", "0\n1\n1\n0\n0\n1\n\n0\n", "", false},
        {"the switch over the file", "0\n1\n1\n0\n0\n1\n\n0\n", "/integerscale", true},
    };
    for (const auto& c : cases) {
        std::remove("options.ini");
        if (c.optionsFile) dir.Write("options.ini", c.optionsFile);
        GameGlobals::ChooseScaling(GameGlobals::ParseSwitches(c.commandLine), SavedOptions());
        EXPECT_EQ(pt::WholeNumberScaling(), c.scaling) << c.what;
    }
    QvSetWholeNumberScaling(FALSE);
}

TEST(StartUp, AMissingResourceLibraryEndsWithTheThreeLanguageMessageAndCode3)
{
    TempDir dir;
    pt::UseHeadlessDisplay();
    pt::TakeMessageBoxes();
    char line[] = "";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWNORMAL), 3);
    const auto boxes = pt::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(
        boxes[0].text.find(":\nDeutsch: Quelvar.dll konnte nicht geladen werden.\nEnglish: Unable to load "
                           "Quelvar.dll.\nFran\xE7"
                           "ais: Quelvar.dll n'a pas pu \xEAtre charg\xE9."),
        std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
    pt::ResetWindows();
}

TEST(StartUp, ADisplayOfFewerThan16BitsShowsText78AndEndsWithCode0)
{
    if (!HaveContent()) GTEST_SKIP() << "the demo data set is not built";
    TempDir dir;
    fs::copy_file(std::string(QV_CONTENT_DIR) + "/Quelvar.dll", "Quelvar.dll");
    pt::UseHeadlessDisplay(1024, 768, 8);
    pt::TakeMessageBoxes();
    char line[] = "";
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWNORMAL), 0);
    const auto boxes = pt::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Quelvar needs a display with at least 16 bits", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Quelvar");
    EXPECT_EQ(boxes[0].type, MB_ICONEXCLAMATION);
    EXPECT_FALSE(fs::exists("options.ini")); // nothing else ran
    pt::ResetWindows();
}

TEST(StartUp, AStatusFileOfAnotherVersionStopsTheLauncherWithText29)
{
    if (!HaveContent()) GTEST_SKIP() << "the demo data set is not built";
    TempDir dir;
    for (const char* name : {"Quelvar.dll", "Quelvar.cfs"})
        fs::copy_file(std::string(QV_CONTENT_DIR) + "/" + name, name);
    dir.Write("status.dat", "2\n0\n");
    pt::UseHeadlessDisplay();
    pt::UseAudioOutput(pt::AudioOutput::None);
    pt::TakeMessageBoxes();
    char line[] = "/window";
    // The error comes from the main page's first refresh, inside the launcher's message loop.
    EXPECT_EQ(WinMain(GetModuleHandleA(nullptr), nullptr, line, SW_SHOWNORMAL), 3);
    const auto boxes = pt::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(":\nVersion 2 of status.dat is not supported."), std::string::npos)
        << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Quelvar");
    pt::ResetWindows();
}

// One test, so that no other run of the program (which would find the first one running) overlaps it.
TEST(StartUp, TheStagedProgramFromAnyFolderAndASecondInstance)
{
    if (!HaveContent()) GTEST_SKIP() << "the demo data set is not built";
    if (AnotherInstanceRuns()) GTEST_SKIP() << "another Quelvar runs on this machine";
    TempDir dir;
    Stage("game", true, false);
    fs::create_directories("elsewhere");
    // Started from another folder, the program loads its resource library from its own folder and looks for
    // its archive there: the fatal message is a sentence from the library's texts.
    ToolResult r = RunTool("cd elsewhere && " + HEADLESS + "../game/quelvar 2>&1");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.out.find("Unable to read the file Quelvar.cfs."), std::string::npos) << r.out;

    // Without the library beside it: the three-language message, with "Français" as written (in the
    // terminal's UTF-8), and code 3.
    Stage("bare", false, true);
    r = RunTool("cd elsewhere && " + HEADLESS + "../bare/quelvar 2>&1");
    EXPECT_EQ(r.exitCode, 3) << r.out;
    EXPECT_NE(r.out.find("Fran\xC3\xA7"
                         "ais: Quelvar.dll n'a pas pu \xC3\xAAtre charg\xC3\xA9."),
              std::string::npos)
        << r.out;

    // A second start while the first runs brings the first to the front and ends with code 1.
    fs::copy_file(std::string(QV_CONTENT_DIR) + "/Quelvar.cfs", "game/Quelvar.cfs");
    const std::string program = (dir.Path() / "game" / "quelvar").string();
    struct Child {
        pid_t pid;
        ~Child()
        {
            int status = 0;
            if (pid > 0 && kill(pid, SIGKILL) == 0) waitpid(pid, &status, 0);
        }
    } first{fork()};
    ASSERT_GE(first.pid, 0);
    if (first.pid == 0) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Time for the first instance to show its launcher.
    usleep(1500 * 1000);
    r = RunTool(HEADLESS + program + " /window 2>&1");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    int status = 0;
    EXPECT_EQ(waitpid(first.pid, &status, WNOHANG), 0) << "the first instance goes on running";
}
