#pragma once
// A hidden target (a gag): it does not come and go with the waves but stays out until it is hit, then leaves.
// A gag that was hit stays hidden until the level restarts.
#include "targets/BillboardSprite.h"

class StayingBillboardSprite : public BillboardSprite {
  public:
    bool Update(DWORD time, DXGameRenderer& renderer) override;
    bool OnHit(DXGameRenderer& renderer, int32_t& points) override;
    DWORD Start(const BillboardWave& wave, UINT index, DXGameRenderer& renderer) override;
    void ResetShow() override;
    float GetPhase(DWORD time, bool raw) override;

    bool IsLeaving() const { return mDisappearStart != mGoneAt; }

  protected:
    // Leaving: the phase runs from 0 to 1 between the disappear start and the gone-at time.
    float LeavingPhase(DWORD time, bool raw) const;
    // Shows the gag at its place, leaving or not.
    bool UpdateStanding(DWORD time, DXGameRenderer& renderer);
};
