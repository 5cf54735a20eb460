#pragma once
// The whole state of a game: the loaded level and its targets, the game mode and its rules, the level clock
// with its pauses, freezes and slow motion, and the per-frame order of work. The game window derives from it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/BonusBag.h"
#include "engine/CampaignGauge.h"
#include "engine/DXRenderer.h"
#include "engine/FloatingScores.h"
#include "engine/MeshFont.h"
#include "engine/MessageDisplay.h"
#include "engine/WeaponManager.h"
#include "fsound.h"
#include "startup/HandOver.h"
#include "startup/ScrambledScore.h"
#include "targets/BillboardGroup.h"
#include "targets/BillboardWave.h"
#include "targets/ImpactEffect.h"
#include "targets/LayerData.h"
#include "targets/Sprite.h"

class LevelReader;
class BillboardSprite;

class BonusObject;
class ImpactEffect;
struct ID3DXFont;

// What the game tells an observer (the self-playing mode's event file, tests): one line of tab-separated
// fields, the game time first.
using GameEventSink = std::function<void(const std::string& line)>;

// The difficulty's time factor: it stretches the level's timeline, reload times and bonus weapon times.
constexpr float TIME_FACTOR[4] = {1.4f, 1.15f, 0.9f, 0.7f};

class DXGameRenderer : public DXRenderer {
  public:
    using TemplateList = std::vector<std::unique_ptr<BillboardSprite>>;
    using BillboardList = std::vector<std::unique_ptr<BillboardSprite>>;
    using GroupList = std::vector<std::unique_ptr<BillboardPlayGroup>>;
    // All targets of the level in drawing order: ascending depth coordinate, equal depths in arrival order.
    using TargetMap = std::multimap<float, BillboardSprite*>;

    // The high-score table: best first.
    using ScoreTable = std::multimap<int32_t, ScrambledScore, std::greater<int32_t>>;

    DXGameRenderer();
    ~DXGameRenderer() override;

    // Virtual operations, in slot order after the renderer's.
    void Release() override;
    void SetPause(bool pause) override;
    void SetSceneStates() override;
    void Draw() override;
    virtual void InitGame(uint32_t scenario, uint32_t difficulty, const char* levelPicture,
                          const char* backgroundPicture, const char* depthPicture, int levelValue1,
                          int levelValue2, const std::vector<TargetPictureSetting>& targetPictures,
                          HWND window, bool windowed, bool prefer32Bit, uint16_t refreshRate, bool vsync,
                          UINT adapter, UINT vertexCount);
    // Resets the statistics and the score keeping of a game (the game's further operation).
    virtual void ResetGameState();

    void SetHighScores(const ScoreTable& table, bool campaignLevel);
    void PlayMusic(bool on);
    void StartLevel(DWORD timeLimit, uint32_t gameNumber);
    void Restart(bool force);
    // Pauses or resumes the game (keys); resuming with centreCursor puts the cursor in the window's middle.
    void SetPause(bool pause, bool centreCursor);
    void OnTargetHit(BillboardSprite* target, bool byDynamite);
    void AddScore(int32_t points);
    void RecordScore();
    // Bonuses: the effect of a kind, and a kind given as a reward (9: the next of the bag).
    void ApplyBonus(uint32_t kind);
    void GiveBonus(uint32_t kind);
    // The target at a screen point, with the shot's hole and effects (the weapon manager's hit test).
    BillboardSprite* HitTest(int x, int y, const HolePicture* hole, bool& byHole);
    // A hit on a known target at a screen point (the spread weapon's pellets), and whether the target's
    // picture is hit there at all.
    void ApplyHit(BillboardSprite* target, int x, int y, const HolePicture* hole, bool& byHole);
    bool PictureHit(BillboardSprite& target, int x, int y);
    // The burst a missed shot raises at a screen point, without its hole or any rule (benchmarks); false where
    // a shot raises none (the sky).
    bool BurstAt(int x, int y);
    // How long the last frame's heads-up display took to draw (its texts, clock, weapons and gauge).
    double LastHudMicroseconds() const { return mLastHudMicroseconds; }
    // The bonus weapon's seconds left, right-aligned against the weapon picture.
    void DrawBonusSeconds(const char* text, float rightEdge);
    float SlowOffset() const { return mSlowOffset; }
    void ToggleFrameRate() { mShowFrameRate = !mShowFrameRate; }

    // Reads the level file through the level reader and builds the level from it.
    void LoadLevel(const std::string& path);
    // Walks a parsed level: settings, pictures, templates, billboards and groups (the three lists are emptied
    // first).
    void ReadLevel(LevelReader& reader, TemplateList& templates, BillboardList& billboards,
                   GroupList& groups);

    // The camera that makes scene coordinates pixels with y downwards, its left edge at x.
    void PlaceCamera(float x);
    float ViewOffsetX() const { return mEye.x - CAMERA_ORIGIN; }
    float ViewOffsetY() const { return mEye.y - CAMERA_ORIGIN; }
    // The depth buffer value of a depth coordinate as the scene's projection gives it, for the billboards'
    // pre-transformed vertices.
    float ScreenDepth(float z) const;

    // The game clock in ms (the timeline's clock when asked), capped by the level's end.
    DWORD GameTime(bool timeline) const;
    float SpeedFactor() const { return TIME_FACTOR[mDifficulty & 3]; }
    // A colour of the scene at the scene's brightness (below 1 while a transition fades, and in challenges).
    D3DCOLOR Dimmed(D3DCOLOR colour) const;
    // The level has run out: its time limit reached, or without one the end of its timeline.
    bool LevelRunOut() const;
    // A duration stretched by the difficulty's time factor, truncated. The product is taken in double
    // precision: rounded to a float first, 175 x 1.4f would make 245 ms, not the 244 that the factor a little
    // below 1.4 gives.
    DWORD TimeFactorOf(DWORD ms) const
    {
        return static_cast<DWORD>(static_cast<double>(ms) * static_cast<double>(SpeedFactor()));
    }

    // Game state, for the game window, the weapons, tests and tools.
    int32_t Score() const { return Unscramble(mScore); }
    uint32_t Multiplier() const { return mMultiplier; }
    bool IsClockFrozen() const { return mClockFrozen; }
    bool IsQuit() const { return mQuit; }
    void SetQuit() { mQuit = true; }
    bool IsLevelPassed() const { return mLevelPassed; }
    const ScoreTable& Results() const { return mResults; }
    int32_t Place() const { return mPlace; }
    DWORD EndDisplayTime() const { return mEndDisplayTime; }
    bool EndScreenDue() const { return mEndDisplayTime != 0 && FrameTime() >= mEndDisplayTime; }
    bool EndDelayPassed() const { return mEndDisplayTime != 0 && FrameTime() > mEndDisplayTime + END_DELAY; }
    WeaponManager& Weapons() { return mWeapons; }
    const MessageDisplay& Messages() const { return mMessages; }
    uint32_t TransitionPhase() const { return mTransitionPhase; }
    uint32_t CurrentScene() const { return mCurrentScene; }
    DWORD TimeLimit() const { return mTimeLimit; }
    const BillboardWave* Timeline() const { return mTimeline.get(); }
    struct Statistics {
        uint32_t enemiesAppeared = 0, friendsAppeared = 0, hiddenTotal = 0;
        uint32_t enemiesHit = 0, friendsHit = 0, hiddenFound = 0;
    };
    const Statistics& Stats() const { return mStats; }
    bool NoHardwareCursor() const { return mNoHardwareCursor; }
    void SetNoHardwareCursor(bool off) { mNoHardwareCursor = off; }
    HWND Window() const { return mWindow; }
    void ShowMessage(int slot);
    void SetEventSink(GameEventSink sink) { mEvents = std::move(sink); }
    // Writes one event line (game time, then the fields) when an observer listens.
    void Event(const std::string& fields) const;
    // The screen rectangle of a target's current drawing (for aiming).
    bool TargetScreenRect(const BillboardSprite& target, RECT& rect) const;

    static constexpr DWORD END_DELAY = 1000;
    static constexpr DWORD LEVEL_TIME = 120000;

    // Level contents, for the game's parts and tools.
    const TargetMap& Targets() const { return mTargets; }
    const TemplateList& Templates() const { return mTemplates; }
    const BillboardList& Billboards() const { return mBillboards; }
    const GroupList& Groups() const { return mGroups; }
    const LayerData& DepthPicture() const { return mDepthPicture; }
    LayerData& DepthPicture() { return mDepthPicture; }
    const Sprite& LevelPicture() const { return mLevelPicture; }
    const Sprite& Background() const { return mBackground; }
    const std::string& MusicName() const { return mMusicName; }
    uint32_t Scenario() const { return mScenario; }
    uint32_t Mode() const { return mMode; }
    // The width of the level in pixels (the level picture's, else the depth picture's, else the screen's).
    UINT LevelWidth() const;
    // Duel targets: the first is always handled as shown in the Duel mode.
    const std::vector<BillboardSprite*>& DuelTargets() const { return mDuelTargets; }
    void SetTargetPictures(const std::vector<TargetPictureSetting>& pictures) { mTargetPictures = pictures; }

    static constexpr float CAMERA_ORIGIN = 0.5f;
    static constexpr float CAMERA_DISTANCE = 16640.0f;

  protected:
    // What reading a level relies on.
    void ResetLevel();
    void LoadLevelPicture(const char* name);
    void LoadBackgroundPicture(const char* name);
    void LoadMusic(const char* name, int flags);
    void LoadDepthPicture(const char* name);
    void SetLevelScenario(uint32_t scenario);
    BillboardSprite* CreateTemplate(const char* pictureName, int32_t score, uint32_t type);
    void InsertTarget(BillboardSprite* billboard);
    BillboardPlayGroup* CreateGroup();
    void ReleaseMusic();
    void CheckLevelSizes() const;

    // Drawing of the scenery and the targets (the frame's steps 1 and 4 to 6).
    void DrawScene();
    // The frame's other steps.
    void UpdateSlowMotion();
    void UpdateTransition();
    void UpdateShake();
    void CheckLevelEnd();
    void DrawHud();
    void DrawScore();
    void DrawEndScreen();
    void DrawFrameRate();
    void DrawClock();
    void DrawHole(float levelX, float levelY, const HolePicture* hole);
    void StartImpact(float levelX, float levelY, const BillboardSprite* target);
    // The level picture's colour (15 bits) at a level point, and whether it is opaque there.
    uint16_t SceneryColour(int x, int y, bool& opaque) const;
    void RemoveFinishedEffects();
    void FreezeClock();
    void UnfreezeClock();
    void ResetTargets();
    void RemoveTarget(const BillboardSprite* target);
    // The billboard's number in the level's list, -1 for the game's own objects.
    int TargetNumber(const BillboardSprite* target) const;

    // Scene flow: the schedule, the camera and the challenge scenes.
    void PrepareWave();
    void MergeWave(std::unique_ptr<BillboardWave> wave);
    void WalkScenes();
    void AddBonusCarriers();
    void PlaceCameraAt(float centre);
    void RequestTravel() { mTravelState = TRAVEL_REQUESTED; }
    void UpdateTravel();
    void RunSchedule();
    void StartChallenge();
    void ReturnToNormal();
    void SelectModeWeapon();
    bool ScheduleRunOut() const;

    // Bonus objects.
    void BuildBonusList();
    BonusObject* LaunchBonus(uint32_t kind);

    // The game state, in the order the game keeps it.
    TargetMap mTargets;
    ID3DXFont* mFrameRateFont = nullptr;
    bool mShowFrameRate = false;
    double mLastHudMicroseconds = 0;
    ScrambledScore mScore;
    int32_t mRewardCount = 1;
    int32_t mRewardStep = 20000;
    std::vector<uint32_t> mHeldBackRewards;
    uint32_t mGameNumber = 0;
    ScoreTable mHighScores;
    ScoreTable mResults;
    int32_t mPlace = -1;
    bool mLevelPassed = false;
    bool mCampaignLevel = false;
    WeaponManager mWeapons;
    MessageDisplay mMessages;
    // The level's scenes (its play groups, sorted by position) and, per challenge mode, the scenes taking
    // part.
    std::vector<BillboardPlayGroup*> mScenes;
    std::vector<uint32_t> mModeScenes[5];
    uint32_t mScenario = 1;
    bool mNewHighScoreAnnounced = false;
    uint32_t mDuelState = 0;
    bool mDuelFlag = false;
    DWORD mDuelStart = 0;
    bool mQuit = false;
    bool mNoHardwareCursor = false;
    DWORD mEndDisplayTime = 0;
    Statistics mStats;
    uint32_t mMode = 5;
    uint32_t mTransitionPhase = 0;
    DWORD mTransitionStart = 0;
    float mBrightness = 1.0f;
    static constexpr float SLOW_DOWN_STRENGTH = 0.65f;
    static constexpr DWORD SLOW_DOWN_DURATION = 7000;
    static constexpr DWORD SLOW_DOWN_RAMP = 1000;
    std::vector<BillboardSprite*> mBonusCarriers;
    BonusBagKinds mBonusBag;
    uint32_t mBagSeed = 0;
    uint32_t mDifficulty = 0;
    uint32_t mMultiplier = 10;
    DWORD mMultiplierExpiry = 0;
    DWORD mSlowDownEnd = 0;
    float mSlowOffset = 0;
    DWORD mLevelStart = 0;
    DWORD mTimelineOffset = 0;
    std::unique_ptr<BillboardWave> mTimeline;
    bool mClockFrozen = false;
    DWORD mFrozenTime = 0;
    DWORD mTimeLimit = 0;
    DWORD mInitialLevelTime = 0;
    CampaignGauge mGauge;
    std::vector<TargetPictureSetting> mTargetPictures;
    std::vector<BillboardSprite*> mDuelTargets;
    HWND mWindow = nullptr;
    bool mWindowed = false;
    uint32_t mLowestLayer = 0;
    bool mGameReady = false; // InitGame has run: the game's pictures, sounds and font are loaded

    // The heads-up display.
    MeshFont mFont;
    FloatingScores mFloatingScores;
    IDirect3DTexture8* mCircle = nullptr;
    Sprite mClockFace, mClockSlow, mClockRim;
    DWORD mClockSwitch = 0;
    bool mClockOpaque = false;
    int mClockFilled = 0;
    DWORD mClockRunBackStart = 0;
    int mClockRunBackFrom = 0;
    FSOUND_SAMPLE* mClockTicks[10] = {};
    uint32_t mFrameCount = 0;
    DWORD mFrameCountStart = 0;
    char mFrameRateText[16] = "";

    // Bonus effects.
    DWORD mShakeEnd = 0;
    float mShakeX = 0, mShakeY = 0;
    DWORD mNextShake = 0;
    std::vector<std::unique_ptr<BillboardSprite>> mBonusTemplates;
    std::vector<std::unique_ptr<BillboardSprite>> mBonusObjects;
    std::vector<std::unique_ptr<ImpactEffect>> mImpacts;

    // Scene flow.
    uint32_t mCurrentScene = 0;
    bool mWalkRight = true;
    int32_t mTurnCounter = 0;
    bool mEdge = false;
    DWORD mBonusCursor = 0;
    static constexpr DWORD BONUS_INTERVAL = 25000;
    bool mPlayedModes[5] = {};
    struct SavedNormal {
        uint32_t multiplier;
        DWORD multiplierExpiry, slowDownEnd;
        float slowOffset;
        DWORD levelStart;
        bool clockFrozen;
        DWORD frozenTime, timeLimit, initialLevelTime, timelineOffset;
        std::unique_ptr<BillboardWave> timeline;
        uint32_t currentScene;
        DWORD previousLimit;
        size_t previousEntry;
    } mSaved{};
    static constexpr uint32_t TRAVEL_IDLE = 0, TRAVEL_REQUESTED = 1, TRAVEL_MOVING = 2;
    uint32_t mTravelState = TRAVEL_IDLE;
    float mTravelX = 0, mTravelStart = 0, mTravelLast = 0, mTravelAmplitude = 0;
    int32_t mTravelLastStep = 0;
    static constexpr float TRAVEL_NORMAL_MS = 1000.0f;
    static constexpr float TRAVEL_ARMAGEDDON_MS = 18000.0f;
    std::vector<std::pair<DWORD, BillboardSprite*>> mAppearances;
    DWORD mPreviousLimit = 0;
    size_t mPreviousEntry = 0;

    GameEventSink mEvents;

    // The level.
    bool mLevelLoaded = false;
    Sprite mLevelPicture;
    std::vector<uint8_t> mLevelMask; // one bit per pixel of the level picture, rows of (width + 7) / 8 bytes
    Sprite mBackground;
    std::string mMusicName;
    FSOUND_STREAM* mMusic = nullptr;
    const BYTE* mMusicBytes = nullptr;
    LayerData mDepthPicture;
    TemplateList mTemplates;
    BillboardList mBillboards;
    GroupList mGroups;
    BillboardGroup mTemplateGroup;
};
