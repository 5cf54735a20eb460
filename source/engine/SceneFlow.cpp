// Which targets come out when: the schedule of waves per game mode, the camera's walk from scene to scene in
// Normal play with its travel, the bonus carriers, the challenge scenes, and the schedule run every frame.
#include <algorithm>
#include <cmath>

#include "crt.h"
#include "engine/DXGameRenderer.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/LevelRandom.h"
#include "targets/MovingBillbSprite.h"
#include "targets/WaveBuilders.h"

namespace {

// A camera position within this many pixels of either level end snaps to that end. A travel
// shorter than this distance is not animated.
constexpr int32_t EDGE_SNAP = 40;
// The time limits of the challenge modes: Hit 'em All gets the shorter one, every other mode the
// longer one.
constexpr DWORD CHALLENGE_TIME = 18000, HIT_EM_ALL_TIME = 13000;
// Duel waves are built for the time limit less this margin, so the duel target has its turn before
// the limit runs out.
constexpr DWORD DUEL_WINDOW_MARGIN = 1500;
// Indexed by the challenge mode, from 0 to 4, to pick the message StartChallenge shows.
constexpr int MODE_MESSAGES[5] = {0, 4, 2, 1, 3};

} // namespace

// With no timeline the schedule counts as run out, so RunSchedule asks PrepareWave for the next
// wave.
bool DXGameRenderer::ScheduleRunOut() const
{
    return !mTimeline || GameTime(true) >= mTimeline->mEnd;
}

// The first wave becomes the timeline, and the start cursor is reset so RunSchedule scans it from
// entry 0. Later waves are merged into the timeline already running. A null wave changes nothing.
void DXGameRenderer::MergeWave(std::unique_ptr<BillboardWave> wave)
{
    if (!wave) return;
    if (!mTimeline) {
        mTimeline = std::move(wave);
        mPreviousLimit = 0;
        mPreviousEntry = 0;
    } else {
        mTimeline->Merge(*wave);
    }
}

void DXGameRenderer::PrepareWave()
{
    if (mScenes.empty()) return;
    // The current scene index is clamped to the last scene, in case it runs past the end.
    const BillboardPlayGroup& scene = *mScenes[std::min<size_t>(mCurrentScene, mScenes.size() - 1)];
    switch (mMode) {
    // Each challenge case builds its wave inside a LevelRandomSaver scope. Normal play's walk
    // draws from LevelRandom without one.
    case ModeArmageddon: {
        LevelRandomSaver saved;
        MergeWave(MakeAllWave(scene));
        RequestTravel();
        break;
    }
    case ModeHitEmAll:
    case ModeHitEmHard: {
        LevelRandomSaver saved;
        MergeWave(MakeModeWave(scene, mMode));
        RequestTravel();
        break;
    }
    case ModeDuel: {
        LevelRandomSaver saved;
        // This is the unsigned-safe window: a limit of 18000 gives 16500, and a limit of 1500 or
        // less gives 1 instead of wrapping around.
        const DWORD window = mTimeLimit > DUEL_WINDOW_MARGIN ? mTimeLimit - DUEL_WINDOW_MARGIN : 1;
        MergeWave(MakeSingleWave(scene, window));
        break;
    }
    case ModeSniperTime: {
        LevelRandomSaver saved;
        // Sniper Time reseeds the level random generator from the frame time before it builds its
        // wave.
        SeedLevelRandom(static_cast<int32_t>(FrameTime()));
        MergeWave(MakeWave(scene));
        break;
    }
    default:
        WalkScenes();
        RequestTravel();
        break;
    }
    // The event records the mode, the scene and the timeline's end, or 0 when no timeline exists.
    Event("wave\t" + std::to_string(mMode) + "\t" + std::to_string(mCurrentScene) + "\t" +
          std::to_string(mTimeline ? mTimeline->mEnd : 0));
}

// Centres the screen on the given level x and clamps it to the range from 0 to level width minus
// screen width. Positions near an end snap to it. With a range of 1600, a wanted x of 25 becomes
// 0, 1580 becomes 1600 and 100 stays. mEdge records whether the position had to move.
void DXGameRenderer::PlaceCameraAt(float centre)
{
    const float range = static_cast<float>(LevelWidth()) - SCREEN_WIDTH;
    float x = centre - SCREEN_WIDTH / 2.0f;
    const float wanted = x;
    if (x < 0)
        x = 0;
    else if (x >= range)
        x = range;
    else if (x < EDGE_SNAP)
        x = 0;
    else if (range - x < EDGE_SNAP)
        x = range;
    mEdge = x != wanted;
    // When the level is narrower than the screen the range is negative, and this keeps the camera
    // at 0.
    PlaceCamera(std::max(x, 0.0f));
}

void DXGameRenderer::WalkScenes()
{
    // The step is 30 to 429 pixels, or 130 to 529 when the camera sits at an edge.
    const int32_t step = LevelRandom() % 400 + (mEdge ? 130 : 30);
    const float cameraX = ViewOffsetX() - mShakeX;
    if (mEdge) {
        // At an edge the walk turns toward the level's middle: it goes right when the camera is in
        // the left half.
        mWalkRight = cameraX <= static_cast<float>((LevelWidth() - SCREEN_WIDTH) / 2);
        mTurnCounter = 0;
    } else {
        const int32_t r = LevelRandom() % 10;
        // r runs from 0 to 9, so each step without a turn makes the next turn more likely. At
        // counter 0 only r of 8 or 9 turns; at counter 3 any r of 5 or more does.
        if (r + mTurnCounter > 7) {
            mWalkRight = !mWalkRight;
            mTurnCounter = 0;
        } else {
            ++mTurnCounter;
        }
    }
    const int32_t here = mScenes[mCurrentScene]->mPosition;
    // Only the right-hand goal is capped at the level width. A left goal may be negative, which
    // only makes the leftmost scene the closest.
    const int32_t goal =
        mWalkRight ? std::min<int32_t>(here + step, static_cast<int32_t>(LevelWidth())) : here - step;
    // The search walks scenes from the current one in the walking direction and skips scenes not
    // for Normal play. It keeps the scene closest to the goal until the distance starts to grow.
    // Scenes at 100, 300 and 600 with a goal of 500 give distances 400, 200 and 100; a next scene
    // at 900 (distance 400) stops the search at 600. If the first playable scene is over 800 away,
    // or none is found, the scene does not change.
    int32_t best = 800;
    int32_t taken = -1, previousPlayable = -1;
    const int32_t direction = mWalkRight ? 1 : -1;
    for (int32_t i = static_cast<int32_t>(mCurrentScene); i >= 0 && i < static_cast<int32_t>(mScenes.size());
         i += direction) {
        if (!mScenes[static_cast<size_t>(i)]->IsForNormalPlay()) continue;
        const int32_t distance = std::abs(mScenes[static_cast<size_t>(i)]->mPosition - goal);
        if (distance > best) {
            taken = previousPlayable;
            break;
        }
        best = distance;
        previousPlayable = i;
    }
    if (taken < 0) taken = previousPlayable;
    if (taken >= 0) mCurrentScene = static_cast<uint32_t>(taken);
    // The bonus bag is refilled only once it has been used up.
    if (mBonusBag.empty()) FillBonusBag(mBonusBag, mBagSeed, 100);
    MergeWave(MakeModeWave(*mScenes[mCurrentScene], ModeNormal));
    AddBonusCarriers();
}

// Adds bonus carriers from the cursor up to the timeline's end, one chance every BONUS_INTERVAL.
// Each chance aims at a random point 120 pixels either side of the scene. The cursor persists
// across waves, so the slots continue where the previous wave stopped.
void DXGameRenderer::AddBonusCarriers()
{
    if (!mTimeline || mBonusCarriers.empty()) return;
    while (mBonusCursor < mTimeline->mEnd) {
        const int32_t point = mScenes[mCurrentScene]->mPosition + LevelRandom() % 240 - 120;
        BillboardSprite* chosen = nullptr;
        int32_t nearest = INT32_MAX;
        for (BillboardSprite* carrier : mBonusCarriers) {
            int32_t x;
            // A moving carrier counts at the middle of its path's first and last keys, a still one
            // at its position.
            if (auto* moving = dynamic_cast<MovingBillbSprite*>(carrier);
                moving && moving->mPathKeys.size() > 1)
                x = (moving->mPathKeys.front().x + moving->mPathKeys.back().x) / 2;
            else
                x = static_cast<int32_t>(carrier->GetPosition().x);
            const DWORD start = mBonusCursor, end = start + carrier->GetShowDuration(0);
            bool overlaps = false;
            // A carrier is skipped while it already has an entry in the timeline overlapping the
            // new show interval, so one sprite is not scheduled twice at once.
            for (const WaveEntry& e : mTimeline->mEntries)
                if (e.billboard == carrier && e.startOffset < end &&
                    start < e.startOffset + carrier->GetShowDuration(e.difficulty))
                    overlaps = true;
            if (overlaps || std::abs(x - point) >= nearest) continue;
            nearest = std::abs(x - point);
            chosen = carrier;
        }
        // When every carrier overlaps, the slot stays empty but the cursor still advances.
        if (chosen) mTimeline->AddEntry({chosen, mBonusCursor, 0}, false);
        mBonusCursor += BONUS_INTERVAL;
    }
}

// Drives the camera's eased travel between scenes. A requested travel sets the start, the
// amplitude and the direction. Moving frames shift the camera by a sine-shaped speed until the
// duration ends.
void DXGameRenderer::UpdateTravel()
{
    const float now = static_cast<float>(FrameTime());
    const float width = static_cast<float>(LevelWidth());
    const float factor = SpeedFactor();
    if (mTravelState == TRAVEL_REQUESTED) {
        if (mMode == ModeArmageddon) {
            // In Armageddon the camera starts at a random end of the level and crosses to the
            // other.
            const bool even = crt::rand() % 2 == 0;
            mTravelX = even ? width - SCREEN_WIDTH : 0.0f;
            const float target = even ? 0.0f : width - SCREEN_WIDTH;
            mTravelStart = mTravelLast = now;
            // The travel shifts by sin(pi t / D) times amplitude per millisecond. Over D that adds
            // up to about 0.637 D times the amplitude, so the factor 1.55 makes the camera cover
            // about 98.7 percent of the distance. The clamp absorbs the rest at the ends.
            mTravelAmplitude = (mTravelX - target) / TRAVEL_ARMAGEDDON_MS * 1.55f;
            mTravelLastStep = 0;
            mTravelState = TRAVEL_MOVING;
        } else if (mMode == ModeNormal) {
            mTravelState = TRAVEL_IDLE;
            // Normal play drops the request when the clock is frozen or no scenes exist.
            if (mClockFrozen || mScenes.empty()) return;
            mTravelX = ViewOffsetX() - mShakeX;
            const float centre = static_cast<float>(mScenes[mCurrentScene]->mPosition);
            if (centre < 0 || centre > width) return;
            // PlaceCameraAt moves the camera, so the eye is saved, the placed offset is read and
            // the eye is put back. The travel then starts from where the camera was.
            const D3DXVECTOR3 eye = mEye;
            PlaceCameraAt(centre);
            const float placed = ViewOffsetX();
            SetCamera(&eye, nullptr, nullptr);
            const float d = mTravelX - placed;
            // Within the snap distance no travel starts. mEdge can still be set when the camera
            // sits near a level end, which makes the next walk turn toward the middle.
            if (d > -EDGE_SNAP && d < EDGE_SNAP) {
                if (mTravelX < 10 || mTravelX > width - 810) mEdge = true;
                return;
            }
            mTravelStart = mTravelLast = now;
            mTravelAmplitude = d / TRAVEL_NORMAL_MS * 1.55f;
            mTravelLastStep = 0;
            mTravelState = TRAVEL_MOVING;
        }
        return;
    }
    if (mTravelState != TRAVEL_MOVING || (mMode != ModeNormal && mMode != ModeArmageddon)) return;
    // Times are divided by the speed factor, so a faster game travels in fewer real milliseconds.
    float t = (now - mTravelStart) / factor;
    float step = (now - mTravelLast) / factor;
    // In Normal play a frame step may grow at most 25 percent over the last one. The excess is
    // moved into the start time, so a long frame delays the travel instead of making it jump.
    // After a 16 ms step, a 40 ms frame counts as 20 ms and the start moves 20 ms later.
    if (mMode == ModeNormal && mTravelLastStep != 0) {
        const float cap =
            static_cast<float>(static_cast<int32_t>(static_cast<float>(mTravelLastStep) * 1.25f));
        if (step > cap) {
            mTravelStart += step - cap;
            t = (now - mTravelStart) / factor;
            step = cap;
        }
    }
    mTravelLastStep = static_cast<int32_t>(step);
    mTravelLast = now;
    const float duration = mMode == ModeArmageddon ? TRAVEL_ARMAGEDDON_MS : TRAVEL_NORMAL_MS;
    if (t >= duration) {
        mTravelState = TRAVEL_IDLE;
        return;
    }
    mTravelX -= std::sin(t / duration * D3DX_PI) * mTravelAmplitude * step;
    // The travel never leaves the level, and the shake is added back on top.
    mTravelX = std::clamp(mTravelX, 0.0f, std::max(0.0f, width - SCREEN_WIDTH));
    PlaceCamera(mTravelX + mShakeX);
}

// Runs once a frame. It refills the schedule, counts the targets that have appeared, starts the
// timeline entries that are due and updates every target. When everything is idle it skips the
// clock ahead to the next entry.
void DXGameRenderer::RunSchedule()
{
    const DWORD t = GameTime(true);
    // Armageddon and Duel keep the single wave StartChallenge built. Every other mode gets a new
    // wave once the current one has run out.
    if (ScheduleRunOut() && mMode != ModeArmageddon && mMode != ModeDuel) PrepareWave();
    // Appearances are counted only once their recorded start time is reached.
    for (auto it = mAppearances.begin(); it != mAppearances.end();) {
        if (t < it->first) {
            ++it;
            continue;
        }
        if (IsEnemy(it->second->Type())) ++mStats.enemiesAppeared;
        if (IsFriend(it->second->Type())) ++mStats.friendsAppeared;
        it = mAppearances.erase(it);
    }
    if (!mTimeline) {
        for (const auto& [depth, target] : mTargets)
            target->Update(t, *this);
        return;
    }
    // If the limit went backwards since the last frame, the scan restarts at entry 0. Otherwise it
    // resumes at the entry where the last frame stopped.
    DWORD limit = mClockFrozen ? mFrozenTime : GameTime(false);
    if (mTimeLimit == 0) limit = std::min(limit, TimeFactorOf(mTimeline->mEnd));
    size_t entry = mPreviousLimit > limit ? 0 : mPreviousEntry;
    const std::vector<WaveEntry>& entries = mTimeline->mEntries;
    if (mMode != ModeDuel) {
        // The scan stops at the first entry still in the future, which relies on entries being in
        // startOffset order. Entries whose show time has already passed are skipped, except in
        // Armageddon. In Duel no entry is started here; the duel target was started by
        // StartChallenge.
        for (; entry < entries.size() && entries[entry].startOffset <= t; ++entry) {
            const WaveEntry& e = entries[entry];
            if (mMode != ModeArmageddon && e.startOffset + e.billboard->GetShowDuration(e.difficulty) <= t)
                continue;
            const DWORD started = e.billboard->Start(*mTimeline, static_cast<UINT>(entry), *this);
            Event("target\t" + std::to_string(TargetNumber(e.billboard)) + "\t" +
                  std::to_string(e.billboard->Type()) + "\t" + std::to_string(e.startOffset) + "\t" +
                  std::to_string(e.difficulty));
            if (mMode == ModeNormal && (IsEnemy(e.billboard->Type()) || IsFriend(e.billboard->Type())))
                mAppearances.emplace_back(started, e.billboard);
        }
    }
    bool allIdle = true;
    for (const auto& [depth, target] : mTargets)
        if (target->Update(t, *this)) allIdle = false;
    mPreviousLimit = limit;
    mPreviousEntry = entry;
    // When no target is busy and no shake is running, the gap to the next entry is skipped. At t
    // 4000 with the next entry at 6500, the offset grows by 2500. With no entries left, the gap to
    // the timeline's end is skipped instead.
    if (allIdle && !mClockFrozen && t < mTimeline->mEnd && mShakeX == 0 && mShakeY == 0 &&
        mMode != ModeArmageddon) {
        const DWORD next = entry < entries.size() ? entries[entry].startOffset : mTimeline->mEnd;
        if (next > t) mTimelineOffset += next - t;
    }
}

// The index in mBillboards, found by a linear search, or -1 for a target not in the list.
int DXGameRenderer::TargetNumber(const BillboardSprite* target) const
{
    for (size_t i = 0; i < mBillboards.size(); ++i)
        if (mBillboards[i].get() == target) return static_cast<int>(i);
    return -1;
}

// Armageddon and Hit 'em Hard hold a bonus slot until the level's time limit. Duel gets slot 0
// with a single round. Every other mode gets slot 0 with no expiry.
void DXGameRenderer::SelectModeWeapon()
{
    switch (mMode) {
    case ModeArmageddon:
        mWeapons.SelectWeapon(3, mLevelStart + mTimeLimit, true, false);
        break;
    case ModeHitEmHard:
        mWeapons.SelectWeapon(1, mLevelStart + mTimeLimit, true, false);
        break;
    case ModeDuel:
        mWeapons.SelectWeapon(0, 0, true, false);
        mWeapons.SetRounds(0, 1);
        break;
    default:
        mWeapons.SelectWeapon(0, 0, true, false);
        break;
    }
}

// Saves the whole Normal play state, the timeline included, into mSaved for ReturnToNormal. It
// then starts a random challenge mode on a frozen clock.
void DXGameRenderer::StartChallenge()
{
    mSaved.multiplier = mMultiplier;
    mSaved.multiplierExpiry = mMultiplierExpiry;
    mSaved.slowDownEnd = mSlowDownEnd;
    mSaved.slowOffset = mSlowOffset;
    mSaved.levelStart = mLevelStart;
    mSaved.clockFrozen = mClockFrozen;
    mSaved.frozenTime = mFrozenTime;
    mSaved.timeLimit = mTimeLimit;
    mSaved.initialLevelTime = mInitialLevelTime;
    mSaved.timelineOffset = mTimelineOffset;
    mSaved.timeline = std::move(mTimeline);
    mSaved.currentScene = mCurrentScene;
    mSaved.previousLimit = mPreviousLimit;
    mSaved.previousEntry = mPreviousEntry;

    mTimeline.reset();
    mTimeLimit = mInitialLevelTime = 0;
    mCurrentScene = 0;
    mMultiplier = 10;
    mMultiplierExpiry = 0;
    mSlowDownEnd = 0;
    mSlowOffset = 0;
    mTimelineOffset = 0;
    mLevelStart = FrameTime();
    mClockFrozen = true;
    mFrozenTime = 0;
    mPreviousLimit = 0;
    mPreviousEntry = 0;
    mFloatingScores.Clear();
    mImpacts.clear();
    mAppearances.clear();
    ResetTargets();

    // Starting from a random mode, the next unplayed one is taken: with modes 0, 1 and 3 played, a
    // draw of 1 gives 2. Once all five are marked the set is cleared, and only the current mode
    // stays marked. At most four are ever marked on entry, so the loop always finds an unplayed
    // mode.
    uint32_t mode = static_cast<uint32_t>(crt::rand()) % 5;
    for (int i = 0; i < 5 && mPlayedModes[mode]; ++i)
        mode = (mode + 1) % 5;
    mPlayedModes[mode] = true;
    if (std::all_of(std::begin(mPlayedModes), std::end(mPlayedModes), [](bool b) { return b; })) {
        std::fill(std::begin(mPlayedModes), std::end(mPlayedModes), false);
        mPlayedModes[mode] = true;
    }
    mMode = mode;
    mTimeLimit = mInitialLevelTime = mode == ModeHitEmAll ? HIT_EM_ALL_TIME : CHALLENGE_TIME;
    // The scene comes from the scenes listed for the mode, or from all scenes when the mode lists
    // none.
    const std::vector<uint32_t>& scenes = mModeScenes[mode];
    if (!scenes.empty())
        mCurrentScene = scenes[static_cast<size_t>(crt::rand()) % scenes.size()];
    else if (!mScenes.empty())
        mCurrentScene = static_cast<uint32_t>(crt::rand()) % mScenes.size();
    Event("mode\t" + std::to_string(mode) + "\t" + std::to_string(mCurrentScene));

    mTimeline = std::make_unique<BillboardWave>();
    switch (mode) {
    case ModeArmageddon:
        if (!mScenes.empty()) {
            LevelRandomSaver saved;
            auto wave = MakeAllWave(*mScenes[mCurrentScene]);
            for (const WaveEntry& e : wave->mEntries)
                mTimeline->AddEntry(e, false);
        }
        // Armageddon and Duel keep the end in unscaled time and scale the limit by the time
        // factor.
        mTimeline->mEnd = mTimeLimit;
        mTimeLimit = TimeFactorOf(mTimeLimit);
        mMultiplierExpiry = mLevelStart + mTimeLimit;
        mMultiplier = 10;
        RequestTravel();
        break;
    case ModeHitEmAll:
    case ModeHitEmHard:
        mMultiplierExpiry = mLevelStart + mTimeLimit;
        mMultiplier = mode == ModeHitEmHard ? 15 : 10;
        break;
    case ModeDuel:
        if (!mScenes.empty()) {
            LevelRandomSaver saved;
            auto wave = MakeSingleWave(*mScenes[mCurrentScene], mTimeLimit - DUEL_WINDOW_MARGIN);
            for (const WaveEntry& e : wave->mEntries)
                mTimeline->AddEntry(e, false);
        }
        mTimeline->mEnd = mTimeLimit;
        mTimeLimit = TimeFactorOf(mTimeLimit);
        // The duel target is started at once and remembered in mDuelTargets, since RunSchedule
        // starts no entries in Duel.
        if (!mTimeline->mEntries.empty()) {
            BillboardSprite* duel = mTimeline->mEntries.front().billboard;
            duel->Start(*mTimeline, 0, *this);
            mDuelTargets.push_back(duel);
        }
        mDuelState = 0;
        mDuelStart = 0;
        mDuelFlag = false;
        break;
    default:
        break;
    }
    // An empty timeline is dropped for the other modes. The first RunSchedule then sees the
    // schedule run out and calls PrepareWave, which builds the wave for Hit 'em All, Hit 'em Hard
    // and Sniper Time.
    if (mTimeline->mEntries.empty() && mode != ModeArmageddon && mode != ModeDuel) mTimeline.reset();
    if (!mScenes.empty() && mode != ModeArmageddon)
        PlaceCameraAt(static_cast<float>(mScenes[mCurrentScene]->mPosition));
    SelectModeWeapon();
    ShowMessage(MODE_MESSAGES[mode]);
}

// Restores the state StartChallenge saved and goes back to Normal play. It logs mode 5, a number
// outside the challenge modes 0 to 4.
void DXGameRenderer::ReturnToNormal()
{
    ResetTargets();
    mTimeline = std::move(mSaved.timeline);
    mMultiplier = mSaved.multiplier;
    mMultiplierExpiry = mSaved.multiplierExpiry;
    mSlowDownEnd = mSaved.slowDownEnd;
    mSlowOffset = mSaved.slowOffset;
    mLevelStart = mSaved.levelStart;
    mClockFrozen = mSaved.clockFrozen;
    mFrozenTime = mSaved.frozenTime;
    mTimeLimit = mSaved.timeLimit;
    mInitialLevelTime = mSaved.initialLevelTime;
    mTimelineOffset = mSaved.timelineOffset;
    mCurrentScene = mSaved.currentScene;
    mPreviousLimit = mSaved.previousLimit;
    mPreviousEntry = mSaved.previousEntry;
    mMode = ModeNormal;
    mDuelFlag = true;
    mImpacts.clear();
    mFloatingScores.Clear();
    SelectModeWeapon();
    if (!mScenes.empty()) PlaceCameraAt(static_cast<float>(mScenes[mCurrentScene]->mPosition));
    Event("mode\t5\t" + std::to_string(mCurrentScene));
}
