#pragma once
// The process's game object as the launcher reaches it: the main page's calls passed to GameWinMain.
#include "launcher/GameHost.h"

class GameWinMain;

class GameSeat : public GameHost {
  public:
    explicit GameSeat(GameWinMain& game) : mGame(game) {}
    void StartGame(uint32_t gameNumber, LevelInfo* level, const LauncherOptions& options,
                   const std::vector<TargetPictureSetting>& targetPictures, const ScoresToBeat& highScores,
                   bool campaignLevel) override;
    void RunLoop() override;
    bool IsLevelPassed() override;
    std::vector<ScrambledScore> GetResults() override;
    void DestroyGame() override;

  private:
    GameWinMain& mGame;
};
