#pragma once
// The launcher's one way to the game: the calls the main page makes to play a level. The game object
// implements it; until a game is installed (gGameHost is null) the main page says that play is not available.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "startup/HandOver.h"
#include "startup/ScrambledScore.h"

class GameHost {
  public:
    // The level's seven best scores, highest first (keyed by the decoded score).
    using ScoresToBeat = std::multimap<int32_t, ScrambledScore, std::greater<int32_t>>;

    virtual ~GameHost() = default;
    // Creates the game window and loads the level; campaignLevel tells whether winning still counts for the
    // campaign (the level's reached difficulty is below the current one).
    virtual void StartGame(uint32_t gameNumber, LevelInfo* level, const LauncherOptions& options,
                           const std::vector<TargetPictureSetting>& targetPictures,
                           const ScoresToBeat& highScores, bool campaignLevel) = 0;
    // Plays until the player leaves.
    virtual void RunLoop() = 0;
    virtual bool IsLevelPassed() = 0;
    // The final scores of the game just played, in the game's order.
    virtual std::vector<ScrambledScore> GetResults() = 0;
    // Destroys the game window and releases the game's resources.
    virtual void DestroyGame() = 0;
};

// The game of this process, or null while the program has none.
extern GameHost* gGameHost;
