#pragma once
// The campaign gauge: during a level that counts for the player's campaign, the share of the targets handled
// well (achieved) against a requirement that falls by one point every 15 or 20 seconds. The level is passed
// when the achieved percentage is not below the required one at its end.
#include <cstdint>

#include "d3d8.h"

class DXGameRenderer;

class CampaignGauge {
  public:
    void Start(bool shown, int32_t percent, uint32_t gaugeTime);
    // gameTime: the game time (on the timeline without a time limit).
    void Update(uint32_t gameTime, uint32_t enemiesAppeared, uint32_t enemiesHit, uint32_t friendsHit);
    bool GoalReached() const { return mAchieved >= mRequired; }
    void Draw(const DXGameRenderer& game) const;

    bool Shown() const { return mShown; }
    int32_t Achieved() const { return mAchieved; }
    int32_t Required() const { return mRequired; }

  private:
    bool mShown = false;
    int32_t mAchieved = 100, mRequired = 100;
    uint32_t mGaugeTime = 20000;
};
