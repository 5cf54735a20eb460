/*
 * Moves a billboard along a polyline of path keys on the wave's clock. Start sets a window from
 * appear to shown-from, whose length is the path length times a step time chosen by difficulty.
 * PathPosition and SegmentAt map a time in that window to a point and a segment, and Update places
 * the sprite there each frame until the window ends or the fade is done. OnHit reuses the same
 * fields: it starts the fade and, unless the sprite fades, replays the path at a 2 ms step from
 * its current spot. Path gags start, and take their phase, as staying sprites.
 */
#include "targets/MovingBillbSprite.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/DXGameRenderer.h"
#include "targets/BillboardWave.h"
#include "targets/TargetSoundBank.h"
#include "targets/ZModifierSprite.h"

namespace {

// Milliseconds per unit of path length for difficulties 0, 1 and 2; higher difficulties use 2's
// value.
constexpr DWORD STEP_TIME_MS[3] = {9, 16, 23};
constexpr DWORD RUSH_STEP_MS = 2;

DWORD StepTime(uint32_t difficulty)
{
    return STEP_TIME_MS[std::min(difficulty, 2u)];
}

// Keys may lie anywhere in the 32-bit range: their differences and the lengths are taken in 64 bits.
int64_t SegmentLength(const POINT& a, const POINT& b)
{
    // The length is the larger of the two axis distances, so a step of (3, 4) counts 4.
    return std::max(std::abs(int64_t{b.x} - a.x), std::abs(int64_t{b.y} - a.y));
}

// A level coordinate as a whole number within the 32-bit range (0 for one that is not a number).
LONG Clamped(double value)
{
    // Clamping in double before the cast keeps the conversion within LONG's range.
    if (std::isnan(value)) return 0;
    return static_cast<LONG>(
        std::clamp<double>(value, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

DWORD SaturatedTime(uint64_t value)
{
    return static_cast<DWORD>(std::min<uint64_t>(value, std::numeric_limits<DWORD>::max()));
}

} // namespace

bool MovingBillbSprite::SetPathKey(UINT index, int32_t x, int32_t y)
{
    // A key may replace an existing one or be appended just past the end; a larger index is
    // refused, so keys stay contiguous.
    if (index > mPathKeys.size()) return false;
    if (index == mPathKeys.size())
        mPathKeys.push_back({x, y});
    else
        mPathKeys[index] = {x, y};
    return true;
}

void MovingBillbSprite::AddPathKeys(uint32_t count, const int32_t* keys)
{
    const D3DXVECTOR3 position = GetPosition();
    mPathKeys.clear();
    // Key 0 is the sprite's current position, so the path starts where the sprite stands. keys
    // holds count x, y pairs, and a null pointer adds none.
    SetPathKey(0, Clamped(position.x), Clamped(position.y));
    for (uint32_t i = 0; keys && i < count; ++i)
        SetPathKey(i + 1, keys[2 * i], keys[2 * i + 1]);
}

DWORD MovingBillbSprite::PathLength() const
{
    // The total is the segment lengths plus 1. Keys (0,0), (10,0), (10,4) give 1 + 10 + 4 = 15;
    // fewer than two keys give 1.
    if (mPathKeys.size() < 2) return 1;
    uint64_t length = 1;
    for (size_t i = 1; i < mPathKeys.size(); ++i)
        length += static_cast<uint64_t>(SegmentLength(mPathKeys[i - 1], mPathKeys[i]));
    return SaturatedTime(length);
}

DWORD MovingBillbSprite::GetShowDuration(uint32_t difficulty) const
{
    if (IsGag(mType)) return 0;
    // A length of 15 at difficulty 1 takes 15 x 16 = 240 ms.
    return SaturatedTime(uint64_t{PathLength()} * StepTime(difficulty));
}

void MovingBillbSprite::ResetShow()
{
    if (IsGagPath()) {
        StayingBillboardSprite::ResetShow();
    } else {
        BillboardSprite::ResetShow();
    }
    // A step time of 0 makes OnHit count no travelled units.
    mStepTime = 0;
}

DWORD MovingBillbSprite::Start(const BillboardWave& wave, UINT index, DXGameRenderer& renderer)
{
    if (IsGagPath()) {
        mStepTime = 0;
        return StayingBillboardSprite::Start(wave, index, renderer);
    }
    ResetShow();
    const WaveEntry& entry = wave.mEntries.at(index);
    mAppearStart = entry.startOffset;
    mShownFrom = mAppearStart + GetShowDuration(entry.difficulty);
    mStepTime = StepTime(entry.difficulty);
    // Until a hit, the disappear start holds the fade-out duration and the gone-at time stays 0.
    mDisappearStart = static_cast<DWORD>(300.0f / renderer.SpeedFactor());
    mGoneAt = 0;
    // In 32 bits that wrap, as every score does: a template may carry any score.
    const uint32_t templateScore = mTemplate ? static_cast<uint32_t>(mTemplate->mScore) : 0;
    // Difficulty 0 triples the template score, 1 doubles it, and 2 keeps it.
    mScore = static_cast<int32_t>((3 - std::min(entry.difficulty, 2u)) * templateScore);
    return mAppearStart;
}

POINT MovingBillbSprite::PathPosition(DWORD time) const
{
    const POINT home = mPathKeys.empty() ? POINT{0, 0} : mPathKeys[0];
    const DWORD window = mShownFrom - mAppearStart;
    // u is the distance reached: the path length times the elapsed fraction of the window. Length
    // 15, window 240 and 120 ms elapsed give u = 7.
    const uint64_t u = window == 0 ? 0 : uint64_t(PathLength()) * uint64_t(time - mAppearStart) / window;
    uint64_t start = 0;
    for (size_t i = 1; i < mPathKeys.size(); ++i) {
        const POINT& a = mPathKeys[i - 1];
        const POINT& b = mPathKeys[i];
        const int64_t length = SegmentLength(a, b);
        // Skipping zero-length segments keeps dominant from being 0.
        if (length == 0) continue;
        // The first segment whose end reaches u is taken, so a u exactly at a key maps to the end
        // of the earlier segment.
        if (start + static_cast<uint64_t>(length) >= u) {
            const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
            // The axis with the larger difference advances by e; ties go to y. The other axis
            // follows in proportion, truncated toward zero. For a = (0,0), b = (10,4) and u -
            // start = 5, the result is (5, 2).
            const bool alongX = std::abs(dx) > std::abs(dy);
            const int64_t dominant = alongX ? dx : dy;
            int64_t e = static_cast<int64_t>(u - start);
            if (dominant < 0) e = -e;
            // The product of two 33-bit differences needs more than 64 bits; the position it gives lies
            // between the two keys again and fits in 32.
            const auto across = [&](int64_t d) { return static_cast<int64_t>(__int128{e} * d / dominant); };
            if (alongX) return {static_cast<LONG>(a.x + e), static_cast<LONG>(a.y + across(dy))};
            return {static_cast<LONG>(a.x + across(dx)), static_cast<LONG>(a.y + e)};
        }
        start += static_cast<uint64_t>(length);
    }
    // A u past the last key, or a path of fewer than two keys, gives key 0 (the origin with no
    // keys).
    return home;
}

int MovingBillbSprite::SegmentAt(DWORD time) const
{
    const DWORD window = mShownFrom - mAppearStart;
    const uint64_t u = window == 0 ? 0 : uint64_t(PathLength()) * uint64_t(time - mAppearStart) / window;
    uint64_t start = 0;
    for (size_t i = 1; i < mPathKeys.size(); ++i) {
        const int64_t length = SegmentLength(mPathKeys[i - 1], mPathKeys[i]);
        if (length == 0) continue;
        if (start + static_cast<uint64_t>(length) >= u) return static_cast<int>(i);
        start += static_cast<uint64_t>(length);
    }
    // -1 when u lies past the last key or no segment has length.
    return -1;
}

float MovingBillbSprite::GetRotationPhase(DWORD time)
{
    // Only a negative rotation period, on a path of at least two keys, turns the picture with the
    // path's heading.
    if (mRotationPeriod >= 0 || mPathKeys.size() < 2) return BillboardSprite::GetRotationPhase(time);
    const int segment = SegmentAt(time);
    if (segment < 1) return 0.0f;
    const POINT& a = mPathKeys[static_cast<size_t>(segment) - 1];
    const POINT& b = mPathKeys[static_cast<size_t>(segment)];
    // The picture faces the way the whole path goes (right or left) and tilts with each segment's heading.
    const bool leftwards = mPathKeys.back().x < mPathKeys[mPathKeys.size() - 2].x;
    const float dx = static_cast<float>(leftwards ? a.x - b.x : b.x - a.x);
    const float dy = static_cast<float>(leftwards ? a.y - b.y : b.y - a.y);
    // atan2 in turns lies in [-0.5, 0.5]; it is mirrored for leftwards paths and wrapped into [0,
    // 1). A rightwards path heading straight to positive y gives 0.25.
    float turns = std::atan2(dy, dx) / (2 * D3DX_PI);
    if (leftwards) turns = -turns;
    return turns < 0 ? turns + 1.0f : turns;
}

void MovingBillbSprite::GetBounds(RECT& bounds) const
{
    StayingBillboardSprite::GetBounds(bounds);
    // A rectangle with left past right is taken as empty and left alone.
    if (mPathKeys.size() < 2 || bounds.left > bounds.right) return;
    const D3DXVECTOR3 at = GetPosition();
    const RECT here = bounds;
    // The sprite's rectangle is shifted to every key, so the bounds cover the whole path.
    for (const POINT& key : mPathKeys) {
        const double dx = key.x - static_cast<double>(at.x), dy = key.y - static_cast<double>(at.y);
        bounds.left = std::min(bounds.left, Clamped(here.left + dx));
        bounds.top = std::min(bounds.top, Clamped(here.top + dy));
        bounds.right = std::max(bounds.right, Clamped(here.right + dx));
        bounds.bottom = std::max(bounds.bottom, Clamped(here.bottom + dy));
    }
}

float MovingBillbSprite::GetPhase(DWORD time, bool raw)
{
    if (IsGagPath()) return StayingBillboardSprite::GetPhase(time, raw);
    float p = 0.0f;
    // Before a hit, mGoneAt is 0 and the disappear start holds a duration, so the fade progress
    // stays 0. After a hit, it runs from 0 to 1 between disappear start and gone-at.
    if (mGoneAt != 0 && mDisappearStart < mGoneAt) {
        if (time >= mGoneAt)
            p = 1.0f;
        else if (time > mDisappearStart)
            p = static_cast<float>(time - mDisappearStart) / static_cast<float>(mGoneAt - mDisappearStart);
    }
    // The non-raw phase maps 0 to the lower border and 1 to the upper.
    if (!raw) p = mUpperBorder - (1.0f - p) * (mUpperBorder - mLowerBorder);
    return p;
}

bool MovingBillbSprite::Update(DWORD time, DXGameRenderer& renderer)
{
    // A path gag waits at its place until it is hit; one that fades leaves there.
    if (IsGagPath() && (!IsLeaving() || mFade)) return UpdateStanding(time, renderer);

    // Outside the window, or once a fading or moving sprite passes its gone-at time, the sprite
    // stops its sound and hides.
    const bool travelling = mAppearStart <= time && time < mShownFrom;
    const bool faded =
        (mFade || (mMoveType != MoveNone && mUpperBorder == 1.0f)) && mGoneAt != 0 && time >= mGoneAt;
    if (!travelling || IsMarked() || faded) {
        gTargetSounds.Stop(*this);
        return Hide();
    }
    // The moving sound plays only until the sprite is hit.
    if ((IsEnemy(mType) || IsFriend(mType)) && mGoneAt == 0)
        gTargetSounds.PlayForTarget(gTargetSounds.mMoving, *this);
    const POINT at = PathPosition(time);
    const D3DXVECTOR3 scale = GetScale();
    // The depth coordinate is kept from the current world matrix.
    SetTransform(D3DXVECTOR3(static_cast<float>(at.x), static_cast<float>(at.y), mWorld._43), scale,
                 IsMirroredX(), IsMirroredY());
    const float phase = GetPhase(time, false);
    const float rawPhase = GetPhase(time, true);
    // The raw phase is passed only for a fading sprite.
    ProjectPhase(renderer, time, phase, mFade ? rawPhase : 0.0f);
    // Shown while its alpha (as PhaseColour makes it) is not 0.
    const bool visible = !mFade || static_cast<DWORD>((1.0f - rawPhase) * 255.0f) != 0;
    SetShown(visible);
    CreateZModifier(renderer);
    if (mZModifier) mZModifier->UpdateMask(renderer, *this);
    return true;
}

bool MovingBillbSprite::OnHit(DXGameRenderer& renderer, int32_t& points)
{
    points = 0;
    // After a hit the disappear start lies before gone-at, so further hits return false with no
    // points; before a hit, mGoneAt is 0.
    if (mDisappearStart < mGoneAt) return false;
    const DWORD now = renderer.GameTime(true);
    const float s = renderer.SpeedFactor();
    gTargetSounds.PlayForTarget(gTargetSounds.mHit, *this);
    if (IsGagPath()) {
        // A gag fades over 300 ms from now, and its path restarts now at a 9 ms step, both scaled
        // by speed.
        mGoneAt = now + static_cast<DWORD>(300.0f / s);
        mDisappearStart = now;
        mStepTime = static_cast<DWORD>(9.0f / s);
        mAppearStart = now;
        if (!mFade) mShownFrom = PathLength() * mStepTime + now;
        points = mTemplate ? mTemplate->mScore : 0;
        return true;
    }
    // The disappear start still holds the fade duration here, so it must be read before the next
    // step overwrites it.
    mGoneAt = now + mDisappearStart;
    // With a step of 16 ms and 480 ms since appearing, 30 units have been covered.
    const DWORD units = mStepTime ? (now - mAppearStart) / mStepTime : 0;
    mDisappearStart = now;
    if (!mFade) {
        mStepTime = RUSH_STEP_MS;
        // Moving the appear start back by 2 x 30 ms gives a window of 2 x length; PathPosition at
        // now then gives length x 60 / (2 x length) = 30, the same spot.
        mAppearStart = now - RUSH_STEP_MS * units;
        mShownFrom = PathLength() * RUSH_STEP_MS + mAppearStart;
    }
    points = mScore;
    return true;
}
