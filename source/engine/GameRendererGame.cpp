// The game's rules: setting up a game and a level, restarts and pauses, what a hit does, the score with its
// rewards and the high-score table, and the bonuses.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "crt.h"
#include "engine/DXGameRenderer.h"
#include "engine/HudLights.h"
#include "startup/MsgException.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/BonusObject.h"
#include "targets/ImpactEffect.h"
#include "targets/LevelRandom.h"
#include "targets/TargetSoundBank.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"
#include "win32_user.h"

namespace {

// Slot numbers handed to mMessages.ShowMessage; the weapon bonuses take theirs from
// WEAPON_MESSAGES instead.
constexpr int MESSAGE_COMBINATION = 10, MESSAGE_HIDDEN = 18, MESSAGE_NEW_HIGHSCORE = 20, MESSAGE_PAUSED = 21;
constexpr int MESSAGE_EXTRA_TIME = 5, MESSAGE_DYNAMITE = 6, MESSAGE_SLOW_DOWN = 7, MESSAGE_BONUS_SCORE = 8,
              MESSAGE_MULTIPLIER = 9;
// Gauge run times, in the units GameTime and FrameTime use. StartLevel picks the shorter one only
// for difficulty 0.
constexpr DWORD GAUGE_TIME_EASY = 15000, GAUGE_TIME = 20000;
constexpr DWORD DUEL_END_DELAY = 2000;
constexpr DWORD MULTIPLIER_TIME = 15000;
constexpr DWORD BONUS_WEAPON_TIME = 20000;
constexpr DWORD SHAKE_TIME = 1000;
constexpr int32_t BONUS_SCORE = 2500;
// One past the bonus kinds 0 to 8 that ApplyBonus handles. GiveBonus reads it as a request and
// swaps it for a kind drawn from the bag.
constexpr uint32_t NEXT_FROM_BAG = 9;
// Matches case 3 in ApplyBonus, which adds time to the limit; AddScore gives it for each score
// step reached.
constexpr uint32_t KIND_EXTRA_TIME = 3;
constexpr float FONT_WIDTH = 20.0f, FONT_HEIGHT = 30.0f, FONT_DEPTH = 12.0f;

// Points of a hit under the rules: a level may give its targets any score, so the rules' products saturate
// instead of wrapping round to the other sign.
int32_t SaturatedPoints(int64_t points)
{
    // Example: multiplier 30 and a target worth 1000000000 give 3000000000 in 64 bits, which
    // clamps to 2147483647 instead of turning negative.
    return static_cast<int32_t>(std::clamp<int64_t>(points, INT32_MIN, INT32_MAX));
}

// The bonus weapons' messages by scenario (kinds 0 to 2).
constexpr int WEAPON_MESSAGES[3][3] = {{11, 12, 13}, {14, 17, 15}, {16, 12, 15}};

} // namespace

DXGameRenderer::DXGameRenderer()
{
    mWeapons.Attach(this);
}

DXGameRenderer::~DXGameRenderer()
{
    // Qualified so this class's Release runs; it ends by releasing the base renderer.
    DXGameRenderer::Release();
}

void DXGameRenderer::Release()
{
    ResetLevel();
    mBonusObjects.clear();
    mBonusTemplates.clear();
    mImpacts.clear();
    ImpactEffect::ClearPoints();
    mTimeline.reset();
    mSaved.timeline.reset();
    mWeapons.Release();
    mMessages.Release();
    mFont.Release();
    mFloatingScores.Clear();
    mClockFace.Clear();
    mClockSlow.Clear();
    mClockRim.Clear();
    // Each sample pointer is nulled after freeing, so a later Release (the destructor calls it
    // again) finds nothing left to free.
    for (FSOUND_SAMPLE*& tick : mClockTicks) {
        if (tick) FSOUND_Sample_Free(tick);
        tick = nullptr;
    }
    if (mCircle) mCircle->Release();
    mCircle = nullptr;
    if (mFrameRateFont) mFrameRateFont->Release();
    mFrameRateFont = nullptr;
    gTargetSounds.Release();
    // With this cleared, SetLevelScenario stops touching weapons and bonus templates once the
    // game's resources are gone.
    mGameReady = false;
    DXRenderer::Release();
}

void DXGameRenderer::Event(const std::string& fields) const
{
    // Each event line is the unslowed game time, a tab, then the caller's tab-separated fields;
    // nothing is built when no handler is set.
    if (mEvents) mEvents(std::to_string(GameTime(false)) + "\t" + fields);
}

void DXGameRenderer::ShowMessage(int slot)
{
    // The message picks with crt::rand through the lambda; an event is logged only if a message
    // actually went up.
    mMessages.ShowMessage(slot, FrameTime(), [] { return crt::rand(); });
    if (mMessages.IsShowing()) Event(std::string("message\t") + mMessages.Text());
}

void DXGameRenderer::InitGame(uint32_t scenario, uint32_t difficulty, const char*, const char*, const char*,
                              int, int, const std::vector<TargetPictureSetting>& targetPictures, HWND window,
                              bool windowed, bool prefer32Bit, uint16_t refreshRate, bool vsync, UINT adapter,
                              UINT vertexCount)
{
    // The device must exist first, as the font, textures and pictures below are all created on it.
    Init(window, windowed, prefer32Bit, refreshRate, vsync, adapter, vertexCount);
    mWindow = window;
    mWindowed = windowed;
    mTargetPictures = targetPictures;
    LOGFONTA font{};
    font.lfHeight = 20;
    font.lfWeight = 600;
    std::strcpy(font.lfFaceName, "Arial");
    if (D3DXCreateFontIndirect(mDevice, &font, &mFrameRateFont) != D3D_OK) FatalError(4);
    PlaceCamera(0.0f);
    mCircle = LoadTexture(mDevice, Folders::InterfaceGfx + "circle.png", D3DX_DEFAULT, D3DX_DEFAULT,
                          D3DX_DEFAULT, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                          0xFFFF00FF, nullptr, nullptr);
    // Crosshair pictures are loaded only when the hardware cursor is in use.
    if (!mNoHardwareCursor) {
        mWeapons.LoadCrosshairs(mDevice);
        mWeapons.UpdateCrosshair();
    }
    mClockFace.LoadPicture(Folders::InterfaceGfx + "Clock_02.png", D3DFMT_A8R8G8B8, *this, 0, 0, 1);
    mClockSlow.LoadPicture(Folders::InterfaceGfx + "Clock_03.png", D3DFMT_A8R8G8B8, *this, 0, 0, 1);
    mClockRim.LoadPicture(Folders::InterfaceGfx + "Clock_01.png", D3DFMT_A8R8G8B8, *this, 0, 0, 1);
    // Ten tick samples, read from files named 0.wav to 9.wav in the clock sound folder.
    for (int digit = 0; digit < 10; ++digit)
        mClockTicks[digit] =
            LoadSample(Folders::ClockSound + std::to_string(digit) + ".wav", SAMPLE_MODE_PLAIN);
    // A first start, not a campaign one, with the normal time; StartLevel starts the gauge again
    // with the level's own settings.
    mGauge.Start(false, 100, GAUGE_TIME);
    mQuit = false;
    mLevelPassed = false;
    ResetGameState();
    mWeapons.SetScenario(scenario);
    // Difficulty is capped at 3, so a request for 7 plays as 3; the value also feeds the
    // extra-time bonus.
    mDifficulty = std::min(difficulty, 3u);
    mFont.Init(mDevice, FONT_WIDTH, FONT_HEIGHT, FONT_DEPTH);
    mFont.LoadTable("font.tbl");
    // Keeps channel 0 out of general use; PlayMusic starts and stops its stream on channel 0.
    FSOUND_SetReserved(0, 1);
    gTargetSounds.Load();
    // Set last, so SetLevelScenario builds weapons and bonuses only once everything above is
    // loaded.
    mGameReady = true;
}

void DXGameRenderer::SetSceneStates()
{
    if (mDevice) SetHudLights(mDevice);
}

void DXGameRenderer::SetLevelScenario(uint32_t scenario)
{
    // Worked out before mScenario is overwritten. An empty template list also counts as a change,
    // so the first call builds the list even when the scenario number is the same.
    const bool changed = scenario != mScenario || mBonusTemplates.empty();
    mScenario = scenario;
    // The scenario's weapons and bonus pictures belong to a game; a level read by a tool has none.
    if (!mGameReady) return;
    mWeapons.SetScenario(scenario);
    if (changed) BuildBonusList();
}

void DXGameRenderer::BuildBonusList()
{
    mBonusObjects.clear();
    mBonusTemplates.clear();
    for (uint32_t bonus = 0; bonus < 9; ++bonus) {
        const char* picture = BonusPicture(mScenario, bonus);
        // The loop stops at the first kind without a picture, so only the kinds before that gap
        // get a template.
        if (!picture) return;
        mBonusTemplates.emplace_back(CreateTemplate(picture, 0, BonusFlying));
    }
}

void DXGameRenderer::SetHighScores(const ScoreTable& table, bool campaignLevel)
{
    // A new table starts a new set of results with no place yet.
    mHighScores = table;
    mResults.clear();
    mPlace = -1;
    mCampaignLevel = campaignLevel;
}

void DXGameRenderer::PlayMusic(bool on)
{
    // Nothing happens when no music stream is loaded.
    if (!mMusic) return;
    if (on) {
        const int channel = FSOUND_Stream_Play(0, mMusic);
        if (channel >= 0) FSOUND_SetVolumeAbsolute(channel, 255);
    } else {
        FSOUND_StopSound(0);
    }
}

void DXGameRenderer::ResetGameState()
{
    // The score is only ever kept scrambled; every read goes through Unscramble.
    mScore = Scramble(0);
    // A count of 1 puts the first time reward at one mRewardStep.
    mRewardCount = 1;
    // The multiplier is in tenths: 10 scores hits at face value, and each multiplier bonus adds
    // another 10.
    mMultiplier = 10;
    mMultiplierExpiry = 0;
    mSlowDownEnd = 0;
    mSlowOffset = 0;
    // The frame clock starts again with each level: times kept from an earlier game would hold back the
    // next shake step and run the clock's sector back from where that game left it.
    mShakeEnd = mNextShake = 0;
    mShakeX = mShakeY = 0;
    mClockFilled = 0;
    mClockRunBackStart = 0;
    mStats = Statistics{};
    mPlace = -1;
    mBonusBag.clear();
    mHeldBackRewards.clear();
    mMessages.Clear();
    mNewHighScoreAnnounced = false;
    mDuelState = 0;
    mDuelFlag = true;
    mDuelStart = 0;
    mEndDisplayTime = 0;
    mEdge = false;
    mTransitionPhase = 0;
    mBrightness = 1.0f;
    mWeapons.SelectWeapon(0, 0, true, true);
    mFloatingScores.Clear();
}

void DXGameRenderer::ResetTargets()
{
    for (const auto& billboard : mBillboards) {
        billboard->ResetShow();
        gTargetSounds.Stop(*billboard);
    }
    for (const auto& object : mBonusObjects)
        RemoveTarget(object.get());
    mBonusObjects.clear();
    mImpacts.clear();
    mAppearances.clear();
    mDuelTargets.clear();
}

void DXGameRenderer::StartLevel(DWORD timeLimit, uint32_t gameNumber)
{
    mMode = ModeNormal;
    // The scenes are placed and sorted where the level puts its targets, once per loaded level: a restart
    // keeps them, as path targets stand wherever their last showing left them and would move their scenes.
    if (mScenes.empty()) {
        for (const auto& group : mGroups) {
            group->ComputePosition();
            mScenes.push_back(group.get());
        }
        // A stable sort keeps groups with equal positions in the level's own order.
        std::stable_sort(mScenes.begin(), mScenes.end(),
                         [](const BillboardPlayGroup* a, const BillboardPlayGroup* b) {
                             return a->mPosition < b->mPosition;
                         });
    }
    for (auto& list : mModeScenes)
        list.clear();
    // mModeScenes[mode] holds indices into mScenes for each of modes 0 to 4 in which a scene has
    // focus.
    for (uint32_t mode = 0; mode < 5; ++mode)
        for (uint32_t i = 0; i < mScenes.size(); ++i)
            if (mScenes[i]->HasFocus(mode)) mModeScenes[mode].push_back(i);

    mStats.hiddenTotal = 0;
    mBonusCarriers.clear();
    mLowestLayer = 0;
    for (const auto& billboard : mBillboards) {
        if (IsGag(billboard->Type())) ++mStats.hiddenTotal;
        if (IsBonusCarrier(billboard->Type())) mBonusCarriers.push_back(billboard.get());
        const uint32_t layer = billboard->Layer();
        // Layer 0 is skipped. For example, layers 0, 3 and 2 give 2.
        if (layer != 0 && (mLowestLayer == 0 || layer < mLowestLayer)) mLowestLayer = layer;
    }
    mGauge.Start(mCampaignLevel, 100, mDifficulty == 0 ? GAUGE_TIME_EASY : GAUGE_TIME);

    // Seeding from the game number makes the draws below repeat: the bonus cursor, the first scene
    // and the walk direction. Restart passes the same number, so it replays them.
    SeedLevelRandom(static_cast<int32_t>(gameNumber));
    mGameNumber = gameNumber;
    mBagSeed = gameNumber;
    mTimeLimit = mInitialLevelTime = timeLimit;
    mLevelStart = FrameTime();
    mSlowOffset = 0;
    mTimelineOffset = 0;
    mClockFrozen = false;
    mFrozenTime = 0;
    mTimeline.reset();
    mPreviousLimit = 0;
    mPreviousEntry = 0;
    mTravelState = TRAVEL_IDLE;
    mWeapons.SelectWeapon(0, 0, true, true);

    // The first bonus comes within the first half of BONUS_INTERVAL.
    mBonusCursor = static_cast<DWORD>(LevelRandom()) % (BONUS_INTERVAL / 2);
    // Guarded so an empty scene list never takes a modulo by zero.
    mCurrentScene = mScenes.empty() ? 0 : static_cast<uint32_t>(LevelRandom()) % mScenes.size();
    mWalkRight = LevelRandom() % 2 != 0;
    // The walk starts afresh, so that a restart walks the scenes in the same order as the first start did.
    mTurnCounter = 0;
    Event("start\t" + std::to_string(gameNumber) + "\t" + std::to_string(timeLimit));
    PrepareWave();
    if (!mScenes.empty()) PlaceCameraAt(static_cast<float>(mScenes[mCurrentScene]->mPosition));
    mTravelState = TRAVEL_IDLE;
}

void DXGameRenderer::Restart(bool force)
{
    // Unless forced, a restart is refused until the end delay has passed.
    if (!force && !EndDelayPassed()) return;
    // This goes to the base class because this class's SetPause does nothing once the level has
    // run out.
    if (IsPaused()) DXRenderer::SetPause(false);
    if (mMode != ModeNormal) ReturnToNormal();
    // A restart gets the level's initial time, not a limit stretched by extra-time bonuses.
    const DWORD limit = mInitialLevelTime;
    ResetGameState();
    mWeapons.ResetCrosshair();
    for (const auto& billboard : mBillboards) {
        // Gags are unmarked so they can be found and counted again.
        if (IsGag(billboard->Type())) billboard->SetMarked(false);
    }
    ResetTargets();
    gTargetSounds.SetMuted(false);
    // Once the level has been passed, restarts no longer run as a campaign level.
    if (mLevelPassed) mCampaignLevel = false;
    Event("restart");
    StartLevel(limit, mGameNumber);
}

void DXGameRenderer::SetPause(bool pause)
{
    SetPause(pause, false);
}

void DXGameRenderer::SetPause(bool pause, bool centreCursor)
{
    // Pausing is locked once time is up, and a request that changes nothing is ignored.
    if (LevelRunOut() || pause == IsPaused()) return;
    DXRenderer::SetPause(pause);
    if (pause) {
        ShowMessage(MESSAGE_PAUSED);
        return;
    }
    if (centreCursor && mWindow) {
        RECT client{};
        GetClientRect(mWindow, &client);
        // The centre of the client area, turned into screen coordinates for SetCursorPos.
        POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
        ClientToScreen(mWindow, &centre);
        SetCursorPos(centre.x, centre.y);
    }
}

bool DXGameRenderer::LevelRunOut() const
{
    if (!mLevelLoaded) return false;
    // A nonzero limit counts unslowed game time; with a limit of 0 the level ends with its
    // timeline, judged on the other clock.
    if (mTimeLimit != 0) return GameTime(false) >= mTimeLimit;
    return mTimeline && GameTime(true) >= mTimeline->mEnd;
}

void DXGameRenderer::OnTargetHit(BillboardSprite* target, bool byDynamite)
{
    int32_t points = 0;
    // If the target refuses the hit, nothing is scored, counted or logged.
    if (!target->OnHit(*this, points)) return;
    const uint32_t type = target->Type();
    if (mMode == ModeDuel) {
        // A duel scores only its first hit. Example: a hit 1400 after the duel start gives (2 +
        // 25) * 120 = 3240, plus 5000 and the combination message when mDuelFlag is false. The
        // level then ends DUEL_END_DELAY later.
        if (mDuelState != 2) {
            mDuelState = 2;
            const DWORD t = GameTime(false) - mDuelStart;
            points = static_cast<int32_t>((t / 700 + 25) * 120) + (mDuelFlag ? 0 : 5000);
            if (!mDuelFlag) ShowMessage(MESSAGE_COMBINATION);
            mTimeLimit = GameTime(false) + DUEL_END_DELAY;
        }
    } else {
        // Example: a target worth 50 with the multiplier at 20 gives 100.
        points = SaturatedPoints(int64_t{mMultiplier} * points / 10);
    }
    // In sniper time, friends count triple and enemies fivefold, and an enemy hit also hits every
    // other shown enemy or friend as though by dynamite.
    if (mMode == ModeSniperTime) {
        if (IsFriend(type)) {
            points = SaturatedPoints(int64_t{points} * 3);
        } else if (IsEnemy(type)) {
            points = SaturatedPoints(int64_t{points} * 5);
            for (const auto& [depth, other] : mTargets)
                if (other != target && other->IsShown() &&
                    (IsEnemy(other->Type()) || IsFriend(other->Type())))
                    OnTargetHit(other, true);
            if (mTimeline) mPreviousEntry = mTimeline->mEntries.size();
        }
    }
    // A carrier drops a bonus drawn from the bag.
    if (IsBonusCarrier(type)) GiveBonus(NEXT_FROM_BAG);
    if (IsGag(type)) ShowMessage(MESSAGE_HIDDEN);
    if (type == BonusFlying) ApplyBonus(static_cast<uint32_t>(static_cast<BonusObject*>(target)->mBonus));
    // Statistics count only in normal mode, and friends struck by dynamite are not held against
    // the player.
    if (mMode == ModeNormal) {
        if (IsEnemy(type)) ++mStats.enemiesHit;
        if (IsFriend(type) && !byDynamite) ++mStats.friendsHit;
        if (IsGag(type)) ++mStats.hiddenFound;
    }
    Event("hit\t" + std::to_string(type) + "\t" + std::to_string(points) + (byDynamite ? "\tdynamite" : ""));
    AddScore(points);
    // A dynamite hit shows its points only when they are positive. For example, a friend worth
    // -100 hit by dynamite still loses 100 points but shows no floating number.
    if (points != 0 && (!byDynamite || points >= 1)) {
        RECT r{};
        if (TargetScreenRect(*target, r))
            mFloatingScores.Add(static_cast<float>(r.left + r.right) / 2,
                                static_cast<float>(r.top + r.bottom) / 2, points, FrameTime(), mFont.Width(),
                                mFont.Height(), SCREEN_WIDTH);
    }
}

void DXGameRenderer::AddScore(int32_t points)
{
    const int64_t sum = static_cast<int64_t>(Unscramble(mScore)) + points;
    // The sum is taken in 64 bits and clamped, so the score never falls below 0 (100 plus -300
    // gives 0) and never wraps past INT32_MAX.
    const int32_t score = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
    mScore = Scramble(score);
    if (points != 0) Event("score\t" + std::to_string(score));
    // The new-high-score message and its bag bonus come at most once per game, and only when the
    // table's first entry holds a nonzero score that is now beaten.
    if (!mHighScores.empty() && mHighScores.begin()->first != 0 && score > mHighScores.begin()->first &&
        !mNewHighScoreAnnounced) {
        ShowMessage(MESSAGE_NEW_HIGHSCORE);
        mNewHighScoreAnnounced = true;
        GiveBonus(NEXT_FROM_BAG);
    }
    // Rewards fall at each multiple of mRewardStep. With a step of 10000 the first comes at 10000
    // and the next at 20000; a single call gives at most one, even if several steps are passed.
    if (score >= mRewardStep * mRewardCount) {
        ++mRewardCount;
        GiveBonus(KIND_EXTRA_TIME);
    }
}

void DXGameRenderer::RecordScore()
{
    const int32_t score = Unscramble(mScore);
    // Scores below 1 take no place in the table.
    if (score < 1) {
        mPlace = -1;
        return;
    }
    const size_t size = mHighScores.size();
    const auto at = mHighScores.emplace(score, Scramble(score));
    mPlace = static_cast<int32_t>(std::distance(mHighScores.begin(), at));
    // The last entry is dropped to keep the table the same size; if that was the new score itself,
    // the place becomes -1.
    if (size != 0) mHighScores.erase(std::prev(mHighScores.end()));
    if (mPlace >= static_cast<int32_t>(mHighScores.size())) mPlace = -1;
    // Each recorded score also goes into this session's results.
    mResults.emplace(score, Scramble(score));
}

void DXGameRenderer::ApplyBonus(uint32_t kind)
{
    Event("bonus\t" + std::to_string(kind));
    const DWORD now = GameTime(false);
    switch (kind) {
    case 0:
    case 1:
    case 2: {
        if (mScenario < 3) ShowMessage(WEAPON_MESSAGES[mScenario][kind]);
        // Kinds 0 to 2 select weapons 1 to 3, since weapon 0 is the one a level starts with; each
        // lasts BONUS_WEAPON_TIME after scaling by TimeFactorOf.
        mWeapons.SelectWeapon(static_cast<int>(kind) + 1, now + TimeFactorOf(BONUS_WEAPON_TIME), false,
                              false);
        break;
    }
    case 3: {
        ShowMessage(MESSAGE_EXTRA_TIME);
        DWORD add = (mDifficulty + 8) * 2000;
        // Remaining time is capped at the initial time. Example: initial 60000, now 50000, limit
        // 100000 and add 18000: 68000 remaining is too much, so add becomes 10000, leaving exactly
        // 60000.
        if (mTimeLimit + add - now > mInitialLevelTime) add = now + mInitialLevelTime - mTimeLimit;
        mTimeLimit += add;
        break;
    }
    case 4:
        ShowMessage(MESSAGE_SLOW_DOWN);
        mSlowDownEnd = now + SLOW_DOWN_DURATION;
        break;
    case 5:
        ShowMessage(MESSAGE_MULTIPLIER);
        // Each multiplier bonus stacks another tenth-based step and resets the expiry.
        mMultiplier += 10;
        mMultiplierExpiry = now + MULTIPLIER_TIME;
        break;
    case 6: {
        ShowMessage(MESSAGE_DYNAMITE);
        mShakeEnd = FrameTime() + SHAKE_TIME;
        // Victims are gathered first because hitting a carrier can launch a bonus, and
        // InsertTarget then changes mTargets while it is being walked.
        std::vector<BillboardSprite*> victims;
        for (const auto& [depth, target] : mTargets) {
            RECT r{};
            // Only shown enemies and friends whose screen rectangle overlaps the screen are hit.
            if (target->IsShown() && (IsEnemy(target->Type()) || IsFriend(target->Type())) &&
                TargetScreenRect(*target, r) && r.right > 0 && r.left < static_cast<LONG>(SCREEN_WIDTH) &&
                r.bottom > 0 && r.top < static_cast<LONG>(SCREEN_HEIGHT))
                victims.push_back(target);
        }
        for (BillboardSprite* victim : victims)
            OnTargetHit(victim, true);
        break;
    }
    case 7:
        ShowMessage(MESSAGE_BONUS_SCORE);
        AddScore(BONUS_SCORE);
        break;
    case 8:
        mTransitionStart = FrameTime();
        mTransitionPhase = 1;
        // The clock is frozen only once, so an earlier freeze time is kept.
        if (!mClockFrozen) FreezeClock();
        break;
    default:
        break;
    }
}

void DXGameRenderer::GiveBonus(uint32_t kind)
{
    // The bag draw uses mBagSeed, which StartLevel sets from the game number.
    if (kind == NEXT_FROM_BAG) kind = TakeFromBag(mBonusBag, mBagSeed);
    // Outside normal mode, rewards are queued instead of launched.
    if (mMode != ModeNormal) {
        mHeldBackRewards.push_back(kind);
        Event("heldback\t" + std::to_string(kind));
        return;
    }
    Event("give\t" + std::to_string(kind));
    LaunchBonus(kind);
}

BonusObject* DXGameRenderer::LaunchBonus(uint32_t kind)
{
    BonusObject* object = BonusObject::LaunchBonus(kind, *this, mBonusTemplates);
    // When no bonus could be launched, nothing is kept or inserted.
    if (!object) return nullptr;
    mBonusObjects.emplace_back(object);
    InsertTarget(object);
    Event("launch\t" + std::to_string(kind));
    return object;
}

void DXGameRenderer::RemoveTarget(const BillboardSprite* target)
{
    // Only the first entry holding the target is removed.
    for (auto it = mTargets.begin(); it != mTargets.end(); ++it) {
        if (it->second != target) continue;
        mTargets.erase(it);
        return;
    }
}

void DXGameRenderer::FreezeClock()
{
    mFrozenTime = GameTime(false);
    mClockFrozen = true;
}

void DXGameRenderer::UnfreezeClock()
{
    if (!mClockFrozen) return;
    // running is the clock as it would read now. Moving mLevelStart forward by running minus
    // mFrozenTime puts it back to the frozen value. Example: frozen at 30000 and now reading
    // 35000, the start moves 5000 later.
    const DWORD running = FrameTime() - static_cast<DWORD>(mSlowOffset) - mLevelStart;
    mLevelStart += running - mFrozenTime;
    mClockFrozen = false;
}
