/*
 * Runs a gag's one showing. Start clears the times, UpdateStanding shows the gag until it is
 * marked or its leaving has ended, and OnHit scores the hit and sets the leaving window that
 * LeavingPhase turns into a phase. Leaving is recorded only as mDisappearStart differing from
 * mGoneAt, so every hit keeps those two apart.
 */
#include "targets/StayingBillboardSprite.h"

#include <algorithm>

#include "engine/DXGameRenderer.h"
#include "targets/TargetSoundBank.h"
#include "targets/ZModifierSprite.h"

DWORD StayingBillboardSprite::Start(const BillboardWave&, UINT, DXGameRenderer&)
{
    mAppearStart = mShownFrom = mDisappearStart = mGoneAt = 0;
    mOffsetX = mOffsetY = 0;
    SetMarked(false);
    return 0;
}

void StayingBillboardSprite::ResetShow()
{
    // The leaving state is read before the base reset and carried into the mark, so a hit gag
    // stays hidden afterwards.
    const bool hit = IsLeaving();
    BillboardSprite::ResetShow();
    if (hit) SetMarked(true);
}

float StayingBillboardSprite::LeavingPhase(DWORD time, bool raw) const
{
    if (!IsLeaving()) return raw ? 0.0f : mLowerBorder;
    float p = 1.0f;
    // Example: leaving from 1000 to 1400 at time 1100 gives a raw phase of 0.25.
    if (time < mGoneAt && mGoneAt > mDisappearStart)
        p = static_cast<float>(time - mDisappearStart) / static_cast<float>(mGoneAt - mDisappearStart);
    if (time < mDisappearStart) p = 0.0f;
    if (raw) return p;
    bool vibrating = false;
    p = 1.0f - EaseAppearing(1.0f - p, IsSlide(mMoveType) ? 0.1f : 0.2f, vibrating);
    return mUpperBorder - (1.0f - p) * (mUpperBorder - mLowerBorder);
}

float StayingBillboardSprite::GetPhase(DWORD time, bool raw)
{
    return LeavingPhase(time, raw);
}

bool StayingBillboardSprite::UpdateStanding(DWORD time, DXGameRenderer& renderer)
{
    if (IsMarked() || (IsLeaving() && time >= mGoneAt)) return Hide();
    return ShowAtPhase(time, renderer);
}

bool StayingBillboardSprite::Update(DWORD time, DXGameRenderer& renderer)
{
    return UpdateStanding(time, renderer);
}

bool StayingBillboardSprite::OnHit(DXGameRenderer& renderer, int32_t& points)
{
    points = 0;
    if (IsLeaving()) return false;
    const DWORD now = renderer.GameTime(true);
    points = mTemplate ? mTemplate->mScore : 0;
    gTargetSounds.PlayForTarget(gTargetSounds.mHit, *this);
    // A gag that neither moves nor fades leaves at once: UpdateStanding hides it as soon as the
    // time reaches the hit time.
    if (mMoveType == MoveNone && !mFade) {
        mDisappearStart = 0;
        mGoneAt = now;
        if (mGoneAt == mDisappearStart) mGoneAt = 1; // a hit at time 0 must still count as leaving
    } else {
        mDisappearStart = now;
        mGoneAt = now + std::max<DWORD>(1, DisappearDuration(0, renderer.SpeedFactor()));
    }
    return true;
}
