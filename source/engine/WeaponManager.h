#pragma once
// The player's weapons: four slots (the standard weapon and the three bonus weapons of the level's scenario),
// shots at screen points with their pellets and spread, reloading round by round, automatic fire, the return
// to the standard weapon when a bonus weapon's time is up, the count from which combinations arise, the
// hardware crosshair and the weapon display.
#include <cstdint>
#include <deque>

#include "d3d8.h"
#include "fsound.h"
#include "engine/HudQuad.h"

class DXGameRenderer;
class BillboardSprite;

// A bullet hole: 3 bytes a pixel (blue, green, red); magenta leaves the picture under it as it is.
struct HolePicture {
    UINT width, height, bytesPerPixel;
    const uint8_t* pixels;
};

struct Weapon {
    HudPicture picture;
    HudPicture bullet;
    int32_t rounds = 0;
    int32_t capacity = 0;
    int32_t roundTime = 0;
    int32_t reloadDelay = 0;
    int32_t automaticInterval = 0;
    int32_t pellets = 1;
    int32_t spreadWidth = 0, spreadHeight = 0;
    FSOUND_SAMPLE* shoot = nullptr;
    FSOUND_SAMPLE* empty = nullptr;
    FSOUND_SAMPLE* reload = nullptr;
    FSOUND_SAMPLE* change = nullptr;
};

class WeaponManager {
  public:
    static constexpr int SLOTS = 4;
    static constexpr int TRIGGER_IDLE = 0, TRIGGER_RELOADING = 1, TRIGGER_AUTOMATIC = 2;
    static constexpr int SOUND_VOLUME = 127;
    static constexpr DWORD EMPTY_RELOAD_EXTRA = 450;
    static constexpr DWORD RECOIL_MS = 100;
    static constexpr DWORD COMBINATION_WINDOW = 1500;

    WeaponManager();
    ~WeaponManager();
    WeaponManager(const WeaponManager&) = delete;
    WeaponManager& operator=(const WeaponManager&) = delete;

    void Attach(DXGameRenderer* game) { mGame = game; }
    // Defines the slots of a scenario (0 to 2); any other number empties them; the current one does nothing.
    void SetScenario(uint32_t scenario);
    bool Fire(int x, int y, bool single);
    void Reload();
    // Button 0 pressed, 1 released (left), 2 pressed (right).
    void OnButton(int button, int x, int y);
    void Update();
    void SetRounds(int slot, int32_t rounds);
    void SelectWeapon(int slot, DWORD expiry, bool force, bool resetCombination);
    void Draw();
    void Release();

    // The crosshair pictures as the device's cursor: loaded at the game's start, chosen each frame.
    void LoadCrosshairs(IDirect3DDevice8* device);
    void ResetCrosshair();
    void UpdateCrosshair();
    // The size of the crosshair picture showing.
    UINT CrosshairWidth() const { return mCrosshairWidth; }
    UINT CrosshairHeight() const { return mCrosshairHeight; }

    int CurrentSlot() const { return mCurrentSlot; }
    const Weapon& Current() const { return mWeapons[mCurrentSlot]; }
    const Weapon& Slot(int slot) const { return mWeapons[slot]; }
    int TriggerState() const { return mTriggerState; }
    DWORD BonusExpiry() const { return mBonusExpiry; }
    DWORD NextActionTime() const { return mNextActionTime; }
    int32_t CombinationCount() const { return mCombinationCount; }
    // The reload time of one round at the game's difficulty.
    DWORD RoundTime(int slot) const;

  private:
    // The game clock the weapons keep time on (the game time plus the time slow motion took from it).
    DWORD Now() const;
    void ReleaseSlots();
    void LoadSlot(int slot, const char* picture, const char* bullet, const char* sounds[4], int32_t capacity,
                  int32_t roundTime, int32_t reloadDelay, int32_t automaticInterval, int32_t pellets,
                  int32_t spread);
    // One pull's hits and the combination they make.
    struct PullResult {
        int hits = 0, enemyHits = 0;
        bool friendHit = false;
    };
    void CountHit(BillboardSprite* target, bool byHole, PullResult& pull) const;

  public:
    // A shot's recoil for the crosshair (the hit test's step).
    void Recoil();

  private:
    void FirePellets(int x, int y, BillboardSprite* first, PullResult& pull);
    void AccountCombination(const PullResult& pull);
    bool ClientCursor(POINT& point) const;

    DXGameRenderer* mGame = nullptr;
    const HolePicture* mHoles[SLOTS] = {};
    DWORD mNextActionTime = 0;
    int mTriggerState = TRIGGER_IDLE;
    Weapon mWeapons[SLOTS];
    int mCurrentSlot = 0;
    DWORD mBonusExpiry = 0;
    HudPicture mBag;
    int32_t mCombinationCount = 0;
    std::deque<DWORD> mRecentHits;
    uint32_t mScenario = 3;

    // The crosshair.
    IDirect3DTexture8* mCrosshairs[8] = {};
    int mCrosshairShown = -1;
    UINT mCrosshairWidth = 32, mCrosshairHeight = 32;
    DWORD mRecoilStart = 0;
    bool mShotFlag = false;
};
