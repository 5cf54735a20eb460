// Starting a game from the main page, and the menu music with its fade-in.
#include "archive/CFSReader.h"
#include "launcher/BaseWindow.h"
#include "launcher/GameHost.h"
#include "launcher/HighscoresWindow.h"
#include "launcher/MainWindow.h"
#include "launcher/PageKit.h"
#include "launcher/PlayerFiles.h"
#include "text/TextTable.h"
#include "toolbox/DataFolders.h"

namespace {
// The stream reads the whole file from memory and loops it.
constexpr unsigned MUSIC_MODE = FSOUND_LOADMEMORY | FSOUND_LOOP_NORMAL; // 0x8002
// The fade raises the volume by 10 every 20 ms. From 0 it reaches 250 after 25 ticks and is capped
// at 255 on the 26th, about half a second.
constexpr int FADE_STEP = 10, FULL_VOLUME = 255, FADE_PERIOD_MS = 20;
constexpr const char* NO_GAME_YET =
    "Playing a level is not available in this version yet:\nthe game itself is still being built.";
} // namespace

void CMainWindow::StartMusic()
{
    DWORD size = 0;
    const BYTE* bytes = gArchive.LoadFile(Folders::Music + "Menu.wav", &size);
    if (!bytes) return;
    mpStream =
        FSOUND_Stream_OpenFile(reinterpret_cast<const char*>(bytes), MUSIC_MODE, static_cast<int>(size));
    if (!mpStream) {
        // No sound: nothing will read the bytes.
        gArchive.ReleaseFile(bytes);
        return;
    }
    // The bytes stay held while the stream plays from them. StopMusic releases them only after
    // closing the stream.
    mpMusicBytes = bytes;
    miChannel = FSOUND_Stream_Play(FSOUND_FREE, mpStream);
    mbFadeIn = true;
    SetTimer(MUSIC_TIMER, FADE_PERIOD_MS);
    mbTimerRunning = true;
    FSOUND_SetVolumeAbsolute(miChannel, miVolume);
}

void CMainWindow::StopMusic()
{
    if (!mpStream) return;
    // The timer is killed only while the window handle exists, but the flags are cleared either
    // way.
    if (mbTimerRunning && mhWnd) KillTimer(MUSIC_TIMER);
    mbTimerRunning = false;
    mbFadeIn = false;
    FSOUND_Stream_Close(mpStream);
    mpStream = nullptr;
    gArchive.ReleaseFile(mpMusicBytes);
    miChannel = -1;
    miVolume = 0;
}

void CMainWindow::OnTimer(unsigned int timerId)
{
    // Ticks are ignored while music is off. Unmuting sets full volume, so the next tick ends the
    // fade.
    if (timerId != MUSIC_TIMER || !mOptions.music) return;
    miVolume = std::min(FULL_VOLUME, miVolume + FADE_STEP);
    FSOUND_SetVolumeAbsolute(miChannel, miVolume);
    if (miVolume == FULL_VOLUME) {
        KillTimer(MUSIC_TIMER);
        mbTimerRunning = false;
        mbFadeIn = false;
    }
}

void CMainWindow::SetMusicMuted(bool muted)
{
    mOptions.music = !muted;
    if (!muted) miVolume = FULL_VOLUME;
    if (miChannel >= 0) {
        if (!muted) FSOUND_SetVolumeAbsolute(miChannel, miVolume);
        FSOUND_SetMute(miChannel, muted ? 1 : 0);
    }
    UpdateControls();
}

void CMainWindow::StartGame()
{
    LevelInfo* level = Selected();
    if (!level) return;
    if (!gGameHost) {
        MessageBoxA(gFrame ? gFrame->GetHandle() : nullptr, NO_GAME_YET, Text(23), MB_ICONINFORMATION);
        return;
    }
    StopMusic();
    const uint32_t gameNumber = GetGameNumber();
    if (gFrame) gFrame->Show(SW_HIDE);
    GameHost::ScoresToBeat scores;
    // Every place of the level's table is passed, keyed by its unscrambled value and paired with
    // the scrambled form.
    if (CHighscoresWindow* table = gFrame ? gFrame->GetHighscores() : nullptr)
        for (int place = 1; place <= CHighscores::PLACES; ++place) {
            const ScrambledScore score = table->GetEntry(level->name, place).score;
            scores.emplace(Unscramble(score), score);
        }
    gGameHost->StartGame(gameNumber, level, mOptions, mTargetSettings, scores,
                     level->reachedDifficulty < mOptions.difficulty);
    // Blocks until the game ends, with the music stopped and the frame hidden.
    gGameHost->RunLoop();
    const bool passed = gGameHost->IsLevelPassed();
    mResults = gGameHost->GetResults();
    gGameHost->DestroyGame();
    if (passed) {
        // A pass records the difficulty just played and writes the status file at once.
        level->reachedDifficulty = mOptions.difficulty;
        PlayerFiles::WriteStatus(mLevels);
    }
    if (gFrame) {
        gFrame->Show(SW_SHOW);
        BringWindowToTop(gFrame->GetHandle());
        PageKit::PostToFrame(CmdGameOver, *this);
    }
    UpdateControls();
}
