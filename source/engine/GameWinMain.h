#pragma once
// The game as the launcher sees it: one global object that is at once the game window, the renderer and the
// game logic. The launcher plays a level by three calls, StartGame, RunLoop and DestroyGame, then reads the
// results.
#include <functional>
#include <map>
#include <vector>

#include "engine/DXGameRenderer.h"
#include "startup/HandOver.h"
#include "win32_user.h"

// The game window's procedure: the messages go to the one game object.
LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class GameWinMain : public DXGameRenderer {
  public:
    GameWinMain();
    ~GameWinMain() override;

    void Release() override;

    void StartGame(uint32_t gameNumber, const LevelInfo& level, const LauncherOptions& options,
                   const std::vector<TargetPictureSetting>& targetPictures, const ScoreTable& highScores,
                   bool campaignLevel);
    void RunLoop();
    void DestroyGame() { Release(); }
    bool IsLevelPassed() const { return DXGameRenderer::IsLevelPassed(); }
    const ScoreTable& GetResults() const { return Results(); }

    void SaveScreenshot();
    // Beyond the original: Alt+Enter switches the running game between its window and full screen.
    void ToggleFullScreen();

    // Start-up settings (the command line's switches).
    HINSTANCE mInstance = nullptr;
    bool mWindowedMode = false;

    // Called by the loop whenever no message is waiting, before it looks whether a frame is due: the seat of
    // the self-playing mode, which simulates the player there.
    std::function<void()> mIdle;
    // Beyond the original, for recordings: every message the loop takes from the queue, before it is
    // dispatched; and whether painting the window draws a frame (a replay draws only the loop's frames).
    std::function<void(const MSG&)> mOnMessage;
    bool mPaintDraws = true;

  private:
    friend LRESULT CALLBACK GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND CreateGameWindow(bool windowed);
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void InvalidateCrosshair();
    void ShootOrContinue();
    // Keeps the pointer inside the window while a level is played in a window and the game is active and not
    // paused; frees it otherwise.
    void ConfinePointer();
    bool mActive = true;
    bool mPointerConfined = false;
};

// The one game object of the process.
extern GameWinMain gGame;
