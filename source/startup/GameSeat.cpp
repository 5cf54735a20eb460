/*
 * Forwards each GameHost call to the referenced GameWinMain, which must outlive the seat.
 */
#include "startup/GameSeat.h"

#include "engine/GameWinMain.h"

void GameSeat::StartGame(uint32_t gameNumber, LevelInfo* level, const LauncherOptions& options,
                         const std::vector<TargetPictureSetting>& targetPictures,
                         const ScoresToBeat& highScores, bool campaignLevel)
{
    mGame.StartGame(gameNumber, *level, options, targetPictures, highScores, campaignLevel);
}

void GameSeat::RunLoop()
{
    mGame.RunLoop();
}

bool GameSeat::IsLevelPassed()
{
    return mGame.IsLevelPassed();
}

std::vector<ScrambledScore> GameSeat::GetResults()
{
    std::vector<ScrambledScore> results;
    // Of each result pair, only the scrambled score reaches the launcher, in the game's order.
    for (const auto& [score, scrambled] : mGame.GetResults())
        results.push_back(scrambled);
    return results;
}

void GameSeat::DestroyGame()
{
    mGame.DestroyGame();
}
