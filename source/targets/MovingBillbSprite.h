#pragma once
// A target that travels along a polyline of path keys (key 0 is its placed position). Path enemies, friends
// and bonus carriers come out with the waves and cross the scene; a hit makes them rush on along the rest of
// the path or fade. A path gag waits at its place and sets off along its path when it is hit.
#include <vector>

#include "targets/StayingBillboardSprite.h"

class MovingBillbSprite : public StayingBillboardSprite {
  public:
    bool Update(DWORD time, DXGameRenderer& renderer) override;
    bool OnHit(DXGameRenderer& renderer, int32_t& points) override;
    DWORD Start(const BillboardWave& wave, UINT index, DXGameRenderer& renderer) override;
    void ResetShow() override;
    DWORD GetShowDuration(uint32_t difficulty) const override;
    float GetPhase(DWORD time, bool raw) override;
    float GetRotationPhase(DWORD time) override;
    // The rectangle covered at every path key: the travel between two keys stays within theirs.
    void GetBounds(RECT& bounds) const override;

    // Overwrites a key, appends at the end, refuses (false) an index beyond the count.
    bool SetPathKey(UINT index, int32_t x, int32_t y);
    // Key 0 at the billboard's position (whole numbers), then the count keys of the array (x, y pairs).
    void AddPathKeys(uint32_t count, const int32_t* keys);
    // 1 with fewer than two keys, else 1 + the sum of the segments' longer sides.
    DWORD PathLength() const;
    // The position at a time of the showing; key 0 once the path is done.
    POINT PathPosition(DWORD time) const;

    std::vector<POINT> mPathKeys;
    DWORD mStepTime = 0;

  private:
    bool IsGagPath() const { return mType == GagPath; }
    // Which segment the travel is on at a time (-1 when none).
    int SegmentAt(DWORD time) const;
};
