#pragma once
// The launcher on the headless desktop with the demo data set: its resource library (texts, skins) and its
// archive, a fresh current directory for the player's files, the manual clock and headless sound. Tests drive
// the pages with injected input only, and may install a game that plays a level by a script.
#include <filesystem>
#include <gtest/gtest.h>

#include "archive/CFSReader.h"
#include "launcher/BaseWindow.h"
#include "launcher/GameHost.h"
#include "launcher/LauncherApp.h"
#include "launcher/MainWindow.h"
#include "platform_testing.h"
#include "startup/BackgroundMute.h"
#include "support/DemoData.h"
#include "support/TempDir.h"
#include "text/TextTable.h"

namespace launchertest {

namespace pt = platform::testing;

// A game that plays by a script: it records what the launcher gave it and returns the results it was told.
struct ScriptedGame : GameHost {
    bool passed = false;
    std::vector<int32_t> scores;
    int starts = 0;
    uint32_t gameNumber = 0;
    std::string level;
    LauncherOptions options;
    ScoresToBeat highScores;
    bool campaignLevel = false;
    bool frameVisibleDuringPlay = true;

    void StartGame(uint32_t number, LevelInfo* info, const LauncherOptions& o,
                   const std::vector<TargetPictureSetting>&, const ScoresToBeat& table,
                   bool campaign) override
    {
        ++starts;
        gameNumber = number;
        level = info->name;
        options = o;
        highScores = table;
        campaignLevel = campaign;
        frameVisibleDuringPlay = gFrame && IsWindowVisible(gFrame->GetHandle());
    }
    void RunLoop() override {}
    bool IsLevelPassed() override { return passed; }
    std::vector<ScrambledScore> GetResults() override
    {
        std::vector<ScrambledScore> results;
        for (int32_t s : scores)
            results.push_back(Scramble(s));
        return results;
    }
    void DestroyGame() override {}
};

class LauncherTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        if (!DemoDataBuilt())
            GTEST_SKIP() << "the demo data set is not built (" << QV_CONTENT_DIR << ")";
        pt::UseHeadlessDisplay();
        pt::UseManualClock(true);
        pt::UseAudioOutput(pt::AudioOutput::Headless);
        FSOUND_Init(44100, 16, 1);
        mResources = LoadDemoTexts();
        ASSERT_NE(mResources, nullptr);
        static bool archiveOpen = false;
        if (!archiveOpen) gArchive.Open(ContentFile("Quelvar.cfs").c_str());
        archiveOpen = true;
    }

    void TearDown() override
    {
        Stop();
        gGameHost = nullptr;
        pt::ResetWindows();
        pt::SetMessageBoxAnswer(nullptr);
        pt::SetFileDialogAnswer(nullptr);
        pt::ResetD3D();
        for (const char* name : {"Launcher", "MainWindow"})
            UnregisterClassA(name, GetModuleHandleA(nullptr));
        TextTable::FreeTexts();
        if (mResources) FreeLibrary(mResources);
        FSOUND_Close();
        BackgroundMute::SetEnabled(true); // as a frame reading no options file leaves it
        pt::UseManualClock(false);
    }

    // Starts the launcher as the entry point does and runs it until the main page waits for input.
    void Start()
    {
        mApp = std::make_unique<CLauncherApp>();
        mApp->Create(GetModuleHandleA(nullptr), nullptr, mResources, const_cast<LPSTR>(""), SW_SHOWNORMAL);
        Idle();
    }
    // Ends the launcher (writing the player's files as it does when the player quits).
    void Stop() { mApp.reset(); }

    void Idle() { pt::RunUntilIdle(); }
    CBaseWindow& Frame() { return *mApp->GetFrame(); }
    CMainWindow& Main() { return *Frame().GetMainPage(); }

    // Clicks the middle of a page's control.
    void ClickControl(const Tessel::CWindow& page, int id)
    {
        HWND control = GetDlgItem(page.GetHandle(), id);
        ASSERT_NE(control, nullptr) << "control " << id;
        RECT r;
        ::GetClientRect(control, &r);
        pt::ClickWindow(control, r.right / 2, r.bottom / 2);
        Idle();
    }
    bool Enabled(const Tessel::CWindow& page, int id)
    {
        return IsWindowEnabled(GetDlgItem(page.GetHandle(), id));
    }
    bool Visible(const Tessel::CWindow* page) { return page && IsWindowVisible(page->GetHandle()); }
    std::vector<std::string> LevelNames()
    {
        std::vector<std::string> names;
        for (const LevelInfo* level : Main().GetLevels())
            names.push_back(level->name);
        return names;
    }

    TempDir dir;
    HMODULE mResources = nullptr;
    std::unique_ptr<CLauncherApp> mApp;
};

} // namespace launchertest
