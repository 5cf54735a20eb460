#pragma once
// The whole state of a game: the loaded level and its targets, the game mode and its rules, the level clock
// with its pauses, freezes and slow motion, and the per-frame order of work. The game window derives from it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/DXRenderer.h"
#include "fsound.h"
#include "startup/HandOver.h"
#include "startup/ScrambledScore.h"
#include "targets/BillboardGroup.h"
#include "targets/LayerData.h"
#include "targets/Sprite.h"

class LevelReader;
class BillboardSprite;
class BillboardWave;

// The difficulty's time factor: it stretches the level's timeline, reload times and bonus weapon times.
constexpr float TIME_FACTOR[4] = {1.4f, 1.15f, 0.9f, 0.7f};

class DXGameRenderer : public DXRenderer {
  public:
    using TemplateList = std::vector<std::unique_ptr<BillboardSprite>>;
    using BillboardList = std::vector<std::unique_ptr<BillboardSprite>>;
    using GroupList = std::vector<std::unique_ptr<BillboardPlayGroup>>;
    // All targets of the level in drawing order: ascending depth coordinate, equal depths in arrival order.
    using TargetMap = std::multimap<float, BillboardSprite*>;

    DXGameRenderer();
    ~DXGameRenderer() override;

    void Release() override;
    void Draw() override;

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

    TargetMap mTargets;
    ScrambledScore mScore;
    uint32_t mGameNumber = 0;
    uint32_t mScenario = 1;
    bool mQuit = false;
    uint32_t mMode = 5;
    uint32_t mDifficulty = 0;
    DWORD mLevelStart = 0;
    DWORD mTimelineOffset = 0;
    BillboardWave* mTimeline = nullptr;
    bool mClockFrozen = false;
    DWORD mFrozenTime = 0;
    DWORD mTimeLimit = 0;
    DWORD mInitialLevelTime = 0;
    float mSlowOffset = 0;
    std::vector<TargetPictureSetting> mTargetPictures;
    std::vector<BillboardSprite*> mDuelTargets;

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
