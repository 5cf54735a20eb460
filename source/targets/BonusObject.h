#pragma once
// A flying bonus object: a small picture of a bonus (a weapon of the scenario, a watch, a turtle ...) that
// flies across the screen in a straight line, faster as the level goes on; shooting it gives the bonus it
// shows.
#include "targets/BillboardSprite.h"

class BonusObject : public BillboardSprite {
  public:
    static constexpr int32_t NO_BONUS = 9;

    ~BonusObject() override;
    void Clear() override;
    bool Update(DWORD time, DXGameRenderer& renderer) override;
    bool OnHit(DXGameRenderer& renderer, int32_t& points) override;
    DWORD Start(const BillboardWave& wave, UINT index, DXGameRenderer& renderer) override { return 0; }
    void ResetShow() override {}
    DWORD GetShowDuration(uint32_t difficulty) const override { return 0; }
    float GetPhase(DWORD time, bool raw) override { return 0.0f; }

    // The game's clock for bonus objects: game time slowed by the speed factor.
    static DWORD BonusClock(const DXGameRenderer& renderer);
    // A new object of the bonus's template flying in from the top, or null for a number beyond the list.
    static BonusObject* LaunchBonus(uint32_t bonus, DXGameRenderer& renderer,
                                    const std::vector<std::unique_ptr<BillboardSprite>>& templates);

    bool WasHit() const { return mDisappearStart != mGoneAt; }
    // Fallen out of the screen or faded out after a hit.
    bool Finished(const DXGameRenderer& renderer) const;

    float mVelocityX = 0, mVelocityY = 0;
    float mStartX = 0, mStartY = 0;
    int32_t mBonus = NO_BONUS;
};

// The pictures of the nine bonuses of a scenario (none for scenario 3 and above).
const char* BonusPicture(uint32_t scenario, uint32_t bonus);
