/*
 * Runs the player's weapons: a standard gun in slot 0 and three bonus guns per scenario. It also
 * handles bullet holes, reload timing, automatic fire, shotgun pellets, kill combinations, the
 * hardware crosshair and the weapon HUD. SetScenario loads the slot pictures and sounds,
 * LoadCrosshairs loads the cursors, and Update and UpdateCrosshair run each frame. OnButton turns
 * mouse buttons into Fire, automatic fire or Reload. Reload and Update share mNextActionTime and
 * mTriggerState: one sets when reloading or the next automatic shot starts, the other counts
 * rounds or fires from it.
 */
#include "engine/WeaponManager.h"

#include <algorithm>
#include <cstdio>

#include "crt.h"
#include "engine/DXGameRenderer.h"
#include "startup/MsgException.h"
#include "targets/BillboardSprite.h"
#include "toolbox/ComRef.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"
#include "win32_user.h"

namespace {

// Reload and shot sounds go to separate channels, which LoadSlot reserves.
constexpr int CHANNEL_WEAPON = 2;
constexpr int CHANNEL_RELOAD = 1;
// The weapon picture and the ammunition bag are drawn at fixed depths next to each other.
constexpr float WEAPON_DEPTH = 16513.0f;
constexpr float BAG_DEPTH = 16512.0f;

// The bullet holes, 3 bytes a pixel (blue, green, red); M is magenta (nothing drawn there).
#define M 0xFF, 0x00, 0xFF
#define D 0x10, 0x10, 0x10
#define G 0x30, 0x38, 0x40
#define L 0x70, 0x78, 0x80
// clang-format off
constexpr uint8_t SMALL_HOLE[5 * 5 * 3] = {
    M, G, L, G, M,
    G, D, D, D, G,
    L, D, D, D, L,
    G, D, D, D, G,
    M, G, L, G, M,
};
constexpr uint8_t BIG_HOLE[6 * 6 * 3] = {
    M, M, G, L, M, M,
    M, G, D, D, G, M,
    G, D, D, D, D, L,
    L, D, D, D, D, G,
    M, G, D, D, G, M,
    M, M, L, G, M, M,
};
constexpr uint8_t LONG_HOLE[6 * 7 * 3] = {
    M, M, G, L, M, M,
    M, G, D, D, G, M,
    G, D, D, D, D, G,
    L, D, D, D, D, L,
    G, D, D, D, D, G,
    M, G, D, D, G, M,
    M, M, L, G, M, M,
};
// clang-format on
#undef M
#undef D
#undef G
#undef L
// Each hole is width, height and bytes per pixel over one of the tables above.
constexpr HolePicture HOLE_SMALL{5, 5, 3, SMALL_HOLE};
constexpr HolePicture HOLE_BIG{6, 6, 3, BIG_HOLE};
constexpr HolePicture HOLE_LONG{6, 7, 3, LONG_HOLE};

// One weapon's files and timings. The times are in milliseconds before scaling; pellets is the
// shots per pull, and spread is the side of the square they scatter in.
struct WeaponRow {
    const char* picture;
    const char* bullet;
    const char* sounds[4]; // shoot, reload, empty, change
    int32_t capacity, roundTime, reloadDelay, automaticInterval, pellets, spread;
};

// clang-format off
constexpr WeaponRow STANDARD =
    {"Small_Colt.png", "B_Small_colt.png", {"small_colt-shoot.wav", "small_colt-reload.wav", "small_colt-empty.wav", "change_small_colt.wav"}, 5, 175, 150, 0, 1, 0};
constexpr WeaponRow BIG_COLT =
    {"Big_Colt.png", "B_Big_colt.png", {"big_colt-shoot.wav", "big_colt-reload.wav", "big_colt-empty.wav", "change_big_colt.wav"}, 7, 150, 125, 0, 1, 0};
constexpr WeaponRow SHOTGUN =
    {"Shotgun.png", "B_Shotgun.png", {"shotgun-shoot.wav", "shotgun-reload.wav", "shotgun-empty.wav", "change_shotgun.wav"}, 2, 400, 0, 0, 15, 150};
constexpr WeaponRow GATLING =
    {"Gatling.png", "B_Gatling.png", {"gatling-shoot.wav", "gatling-reload.wav", "gatling-empty.wav", "change_gatling.wav"}, 51, 20, 60, 60, 1, 0};
// Indexed by scenario, then slot minus one. Each scenario has three bonus guns, in the same order
// as the first row's big Colt, shotgun and Gatling.
constexpr WeaponRow BONUS_WEAPONS[3][3] = {
    {BIG_COLT, SHOTGUN, GATLING},
    {{"Magnum.png", "B_Big_colt.png", {"big_colt-shoot.wav", "big_colt-reload.wav", "big_colt-empty.wav", "change_big_colt.wav"}, 7, 150, 125, 0, 1, 0},
     {"Rifle.png", "B_Rifle_bullet.png", {"shotgun-shoot.wav", "shotgun-reload.wav", "shotgun-empty.wav", "change_shotgun.wav"}, 2, 400, 0, 0, 15, 150},
     {"Machinegun.png", "B_Gatling.png", {"gatling-shoot.wav", "gatling-reload.wav", "gatling-empty.wav", "change_gatling.wav"}, 51, 20, 60, 60, 1, 0}},
    {{"laser_gun.png", "B_Big_colt.png", {"laser-shoot.wav", "laser-reload.wav", "laser-empty.wav", "change-laser.wav"}, 7, 150, 125, 0, 1, 0},
     {"double_gun.png", "B_Shotgun.png", {"double-shoot.wav", "double-reload.wav", "double-empty.wav", "change-double.wav"}, 2, 400, 0, 0, 15, 150},
     {"futmach_gun.png", "B_Gatling.png", {"futmach-shoot.wav", "futmach-reload.wav", "futmach-empty.wav", "change-futmach.wav"}, 51, 20, 60, 60, 1, 0}},
};
// clang-format on

// The crosshair picture of the three flags: standard weapon, big (just fired), empty magazine.
std::string CrosshairName(bool standard, bool big, bool empty)
{
    // Standard, big and empty gives "kreuz_bigempty.tga". Standard and empty alone gives
    // "kreuz_empty.tga". Non-standard and big gives "kreuz_extbig.tga".
    std::string name = standard ? "kreuz" : "kreuz_ext";
    if (big) name += standard ? "_big" : "big";
    if (empty) name += (standard && !big) ? "_empty" : "empty";
    return name + ".tga";
}

int CrosshairIndex(bool standard, bool big, bool empty)
{
    // One bit per flag: standard and big gives 2, non-standard and empty gives 5. All eight
    // pictures fit mCrosshairs.
    return (standard ? 0 : 4) | (big ? 2 : 0) | (empty ? 1 : 0);
}

void PlayOn(int channel, FSOUND_SAMPLE* sample)
{
    // Nothing plays for a missing sample or when the sound system has no samples.
    if (!sample || FSOUND_GetMaxSamples() == 0) return;
    const int handle = FSOUND_PlaySound(channel, sample);
    if (handle >= 0) FSOUND_SetVolume(handle & 0xFFF, WeaponManager::SOUND_VOLUME);
}

} // namespace

// Slots 1 and 2 share the big hole; slot 3 leaves the long hole.
WeaponManager::WeaponManager()
{
    mHoles[0] = &HOLE_SMALL;
    mHoles[1] = mHoles[2] = &HOLE_BIG;
    mHoles[3] = &HOLE_LONG;
}

WeaponManager::~WeaponManager()
{
    Release();
}

void WeaponManager::ReleaseSlots()
{
    for (Weapon& w : mWeapons) {
        w.picture.Release();
        w.bullet.Release();
        // Every sample is freed and its pointer nulled, so a second release frees nothing twice.
        for (FSOUND_SAMPLE** s : {&w.shoot, &w.empty, &w.reload, &w.change}) {
            if (*s) FSOUND_Sample_Free(*s);
            *s = nullptr;
        }
        w.rounds = w.capacity = 0;
    }
}

void WeaponManager::Release()
{
    ReleaseSlots();
    mBag.Release();
    for (IDirect3DTexture8*& c : mCrosshairs) {
        if (c) c->Release();
        c = nullptr;
    }
    // Scenario 3 means nothing is loaded, so the next SetScenario with 0 to 2 loads the slots
    // again.
    mScenario = 3;
    mCrosshairShown = -1;
}

void WeaponManager::LoadSlot(int slot, const char* picture, const char* bullet, const char* sounds[4],
                             int32_t capacity, int32_t roundTime, int32_t reloadDelay,
                             int32_t automaticInterval, int32_t pellets, int32_t spread)
{
    Weapon& w = mWeapons[slot];
    IDirect3DDevice8* device = mGame->Device();
    w.picture.Load(device, Folders::WeaponGfx + picture);
    w.bullet.Load(device, Folders::WeaponGfx + bullet);
    w.shoot = LoadSample(Folders::WeaponSound + sounds[0], SAMPLE_MODE_PLAIN);
    w.reload = LoadSample(Folders::WeaponSound + sounds[1], SAMPLE_MODE_PLAIN);
    w.empty = LoadSample(Folders::WeaponSound + sounds[2], SAMPLE_MODE_PLAIN);
    w.change = LoadSample(Folders::WeaponSound + sounds[3], SAMPLE_MODE_PLAIN);
    w.capacity = capacity;
    w.rounds = capacity;
    w.roundTime = roundTime;
    w.reloadDelay = reloadDelay;
    w.automaticInterval = automaticInterval;
    // At least one pellet is kept, so a row with 0 still fires a single shot.
    w.pellets = std::max(1, pellets);
    w.spreadWidth = w.spreadHeight = spread;
    FSOUND_SetReserved(CHANNEL_RELOAD, 1);
    FSOUND_SetReserved(CHANNEL_WEAPON, 1);
}

void WeaponManager::SetScenario(uint32_t scenario)
{
    // Setting the same scenario again keeps the loaded slots. Any value above 2 only unloads them.
    if (scenario == mScenario) return;
    ReleaseSlots();
    mScenario = scenario;
    if (scenario > 2) return;
    auto load = [&](int slot, const WeaponRow& r) {
        LoadSlot(slot, r.picture, r.bullet, const_cast<const char**>(r.sounds), r.capacity, r.roundTime,
                 r.reloadDelay, r.automaticInterval, r.pellets, r.spread);
    };
    load(0, STANDARD);
    for (int slot = 1; slot < SLOTS; ++slot)
        load(slot, BONUS_WEAPONS[scenario][slot - 1]);
    // The bag picture is shared by every scenario and loaded only once.
    if (!mBag.Texture()) mBag.Load(mGame->Device(), Folders::InterfaceGfx + "colt_bag.png");
}

DWORD WeaponManager::RoundTime(int slot) const
{
    // A round's reload time, scaled by the game's time factor like the rest of game time.
    return mGame->TimeFactorOf(static_cast<DWORD>(mWeapons[slot].roundTime));
}

DWORD WeaponManager::Now() const
{
    // Weapon timing adds the slow-down offset to game time, so reloads and automatic fire go on
    // during a slow-down.
    return mGame->GameTime(false) + static_cast<DWORD>(mGame->SlowOffset());
}

void WeaponManager::SetRounds(int slot, int32_t rounds)
{
    mWeapons[slot].rounds = std::min(rounds, mWeapons[slot].capacity);
    mTriggerState = TRIGGER_IDLE;
}

void WeaponManager::SelectWeapon(int slot, DWORD expiry, bool force, bool resetCombination)
{
    if (slot != mCurrentSlot || force) {
        mTriggerState = TRIGGER_IDLE;
        mCurrentSlot = slot;
    }
    mBonusExpiry = expiry;
    // Selecting a slot always refills it, even when the slot stays the same.
    mWeapons[slot].rounds = mWeapons[slot].capacity;
    if (resetCombination) {
        mCombinationCount = 0;
        mRecentHits.clear();
    }
}

// While the level runs, button 0 fires, or starts automatic fire when slot 3 has rounds. Button 1
// stops automatic fire, and button 2 reloads. After the level ends, button 0 quits once the end
// delay has passed and the clock is not frozen, and button 2 restarts through Reload.
void WeaponManager::OnButton(int button, int x, int y)
{
    if (!mGame->LevelRunOut()) {
        if (button == 0) {
            if (mCurrentSlot == 3) {
                if (mWeapons[3].rounds > 0) {
                    mNextActionTime = Now();
                    mTriggerState = TRIGGER_AUTOMATIC;
                }
            } else {
                Fire(x, y, true);
            }
        } else if (button == 1) {
            if (mCurrentSlot == 3 && mTriggerState == TRIGGER_AUTOMATIC) mTriggerState = TRIGGER_IDLE;
        } else if (button == 2) {
            Reload();
        }
        return;
    }
    if (button == 0 && !mGame->IsClockFrozen() && mGame->EndDelayPassed()) mGame->SetQuit();
    if (button == 2) Reload();
}

void WeaponManager::Reload()
{
    if (!mGame->LevelRunOut()) {
        Weapon& w = mWeapons[mCurrentSlot];
        if (mGame->IsClockFrozen() || mGame->IsPaused() || mGame->Mode() == ModeDuel ||
            w.rounds >= w.capacity)
            return;
        const DWORD perRound = RoundTime(mCurrentSlot);
        // The start is placed so that elapsed time divided by the round time equals the rounds
        // already in the magazine. For the standard Colt with 2 rounds, unscaled, it is now minus
        // 200. Update then reaches 3 rounds after 325 ms and full after 675 ms.
        const DWORD base =
            Now() + static_cast<DWORD>(w.reloadDelay) - perRound * static_cast<DWORD>(w.rounds);
        // A reload already under way with an earlier or equal start keeps going, so pressing again
        // cannot slow it down.
        if (mTriggerState == TRIGGER_RELOADING && static_cast<int32_t>(mNextActionTime - base) <= 0) return;
        mTriggerState = TRIGGER_RELOADING;
        mNextActionTime = base;
        mGame->Event("reload\t" + std::to_string(mCurrentSlot));
        return;
    }
    if (!mGame->IsClockFrozen()) mGame->Restart(false);
}

void WeaponManager::Update()
{
    // An expired bonus falls back to slot 0 with a full magazine.
    if (mCurrentSlot != 0 && mBonusExpiry != 0 && mBonusExpiry < mGame->GameTime(false)) {
        mTriggerState = TRIGGER_IDLE;
        mCurrentSlot = 0;
        mBonusExpiry = 0;
        mWeapons[0].rounds = mWeapons[0].capacity;
    }
    Weapon& w = mWeapons[mCurrentSlot];
    if (mTriggerState == TRIGGER_RELOADING) {
        const DWORD perRound = std::max<DWORD>(1, RoundTime(mCurrentSlot));
        const int32_t since = static_cast<int32_t>(Now() - mNextActionTime);
        // Rounds only ever rise here: a count at or below the rounds already held does nothing. A
        // full magazine ends the reload.
        const int32_t n = since >= 0 ? since / static_cast<int32_t>(perRound) : 0;
        if (n > w.rounds) {
            w.rounds = n;
            if (w.rounds >= w.capacity) {
                w.rounds = w.capacity;
                mTriggerState = TRIGGER_IDLE;
            }
            PlayOn(CHANNEL_RELOAD, w.reload);
        }
    } else if (mTriggerState == TRIGGER_AUTOMATIC) {
        // The signed differences keep the comparison right when the millisecond clock wraps.
        if (static_cast<int32_t>(mNextActionTime - Now()) <= 0) {
            POINT cursor{};
            ClientCursor(cursor);
            // The next shot time advances by the interval, not from the current time, so a late
            // frame fires one shot and catches up on the frames after.
            mNextActionTime += static_cast<DWORD>(w.automaticInterval);
            Fire(cursor.x, cursor.y, false);
        }
    }
}

bool WeaponManager::ClientCursor(POINT& point) const
{
    if (!GetCursorPos(&point)) return false;
    return ScreenToClient(mGame->Window(), &point) != FALSE;
}

// While a recoil is still running, the start is moved back a full RECOIL_MS and the shot flag is
// not set.
void WeaponManager::Recoil()
{
    const DWORD now = mGame->FrameTime();
    if (now - mRecoilStart < RECOIL_MS) {
        mRecoilStart -= RECOIL_MS;
    } else {
        mRecoilStart = now;
        mShotFlag = true;
    }
}

// Every target hit counts. Enemy hits count only when they did not strike an existing hole, and
// any friend sets friendHit.
void WeaponManager::CountHit(BillboardSprite* target, bool byHole, PullResult& pull) const
{
    if (!target) return;
    ++pull.hits;
    if (IsEnemy(target->Type()) && !byHole) ++pull.enemyHits;
    if (IsFriend(target->Type())) pull.friendHit = true;
}

bool WeaponManager::Fire(int x, int y, bool single)
{
    if (mGame->IsClockFrozen() || mGame->IsPaused()) return false;
    Weapon& w = mWeapons[mCurrentSlot];
    if (w.rounds <= 0) {
        PlayOn(CHANNEL_WEAPON, w.empty);
        return false;
    }
    --w.rounds;
    // The last round starts a reload at once, with EMPTY_RELOAD_EXTRA added to its start. The
    // trigger then stays in reloading, not idle.
    if (w.rounds == 0) {
        Reload();
        mNextActionTime += EMPTY_RELOAD_EXTRA;
    } else if (single) {
        mTriggerState = TRIGGER_IDLE;
    }
    PlayOn(CHANNEL_WEAPON, w.shoot);

    PullResult pull;
    bool byHole = false;
    BillboardSprite* hit = mGame->HitTest(x, y, mHoles[mCurrentSlot], byHole);
    CountHit(hit, byHole, pull);
    // Multi-pellet weapons fire the rest of their pellets around the shot, counting into the same
    // pull.
    if (w.pellets > 1) FirePellets(x, y, hit, pull);
    AccountCombination(pull);
    return true;
}

// Each enemy or bonus carrier overlapping the spread square, other than the first target hit, can
// take one pellet. Pellets left over land at random points in the square. With 15 pellets and 3
// such targets, the centre shot and up to 3 aimed pellets leave at least 11 random ones.
void WeaponManager::FirePellets(int x, int y, BillboardSprite* first, PullResult& pull)
{
    const Weapon& w = mWeapons[mCurrentSlot];
    const RECT area{x - w.spreadWidth / 2, y - w.spreadHeight / 2, x - w.spreadWidth / 2 + w.spreadWidth,
                    y - w.spreadHeight / 2 + w.spreadHeight};
    std::vector<BillboardSprite*> candidates;
    for (const auto& [depth, target] : mGame->Targets()) {
        if (target == first || !(IsEnemy(target->Type()) || IsBonusCarrier(target->Type()))) continue;
        RECT r{};
        if (!mGame->TargetScreenRect(*target, r)) continue;
        if (r.right <= area.left || r.left >= area.right || r.bottom <= area.top || r.top >= area.bottom)
            continue;
        candidates.push_back(target);
    }
    int pellets = w.pellets - 1;
    for (BillboardSprite* target : candidates) {
        if (pellets <= 0) break;
        RECT r{};
        mGame->TargetScreenRect(*target, r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        // The target's screen rectangle is split into a grid of at most 3 by 3 cells, smaller for
        // tiny targets. Cells are tried from a random start cell, with two random points each,
        // until one lands on a drawn pixel.
        const int g = std::max(1, std::min({3, width, height}));
        const int startRow = crt::rand() % g, startColumn = crt::rand() % g;
        bool struck = false;
        for (int cell = 0; cell < g * g && !struck; ++cell) {
            const int row = (startRow + cell / g) % g, column = (startColumn + cell % g) % g;
            const int cellW = std::max(1, width / g), cellH = std::max(1, height / g);
            for (int attempt = 0; attempt < 2 && !struck; ++attempt) {
                const int px = r.left + column * cellW + crt::rand() % cellW;
                const int py = r.top + row * cellH + crt::rand() % cellH;
                if (!mGame->PictureHit(*target, px, py)) continue;
                bool byHole = false;
                mGame->ApplyHit(target, px, py, mHoles[mCurrentSlot], byHole);
                CountHit(target, byHole, pull);
                --pellets;
                struck = true;
            }
        }
    }
    for (; pellets > 0; --pellets) {
        const int px = area.left + crt::rand() % std::max(1, w.spreadWidth);
        const int py = area.top + crt::rand() % std::max(1, w.spreadHeight);
        bool byHole = false;
        CountHit(mGame->HitTest(px, py, mHoles[mCurrentSlot], byHole), byHole, pull);
    }
}

// Only Normal play counts combinations. A friend hit clears everything, and a miss clears the
// count but keeps the recent times.
void WeaponManager::AccountCombination(const PullResult& pull)
{
    if (mGame->Mode() != ModeNormal) return;
    if (pull.friendHit) {
        mCombinationCount = 0;
        mRecentHits.clear();
        return;
    }
    if (pull.hits == 0) {
        mCombinationCount = 0;
        return;
    }
    if (pull.enemyHits == 0) return;
    bool combination = false;
    const DWORD now = mGame->GameTime(false);
    // For slot 2, one pull hitting 4 or more enemies is a combination at once; fewer adds one to
    // the count. Other slots add their enemy hits and keep the times of the last four hitting
    // pulls. More than 7 counted hits, or four pulls inside COMBINATION_WINDOW, is a combination:
    // hits at 0, 300, 600 and 900 ms qualify when the window exceeds 900.
    if (mCurrentSlot == 2) {
        if (pull.enemyHits >= 4)
            combination = true;
        else
            ++mCombinationCount;
    } else {
        mCombinationCount += pull.enemyHits;
        mRecentHits.push_back(now);
        if (mRecentHits.size() > 4) mRecentHits.pop_front();
    }
    if (mCombinationCount > 7 || (mRecentHits.size() == 4 && now - mRecentHits.front() < COMBINATION_WINDOW))
        combination = true;
    if (!combination) return;
    mGame->ShowMessage(10);
    mGame->GiveBonus(9);
    mCombinationCount = 0;
    mRecentHits.clear();
}

// Loads all eight crosshair pictures into scratch memory, replacing any loaded before. It resets
// the shown index so the next UpdateCrosshair sets the cursor again.
void WeaponManager::LoadCrosshairs(IDirect3DDevice8* device)
{
    for (int standard = 0; standard < 2; ++standard)
        for (int big = 0; big < 2; ++big)
            for (int empty = 0; empty < 2; ++empty) {
                const int i = CrosshairIndex(standard, big, empty);
                if (mCrosshairs[i]) mCrosshairs[i]->Release();
                mCrosshairs[i] =
                    LoadTexture(device, Folders::InterfaceGfx + CrosshairName(standard, big, empty),
                                D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH,
                                D3DX_DEFAULT, D3DX_DEFAULT, 0xFFFF00FF, nullptr, nullptr);
            }
    mCrosshairShown = -1;
}

void WeaponManager::ResetCrosshair()
{
    mCrosshairShown = -1;
    mRecoilStart = 0;
    mShotFlag = false;
}

void WeaponManager::UpdateCrosshair()
{
    IDirect3DDevice8* device = mGame->Device();
    if (!device || mGame->NoHardwareCursor()) return;
    const bool standard = mCurrentSlot == 0;
    const bool empty = mWeapons[mCurrentSlot].rounds <= 0;
    // The big picture shows for RECOIL_MS after a recoil start, or for one frame after the shot
    // flag. The flag is cleared as soon as it is read.
    const bool big = mGame->FrameTime() - mRecoilStart < RECOIL_MS || mShotFlag;
    mShotFlag = false;
    const int index = CrosshairIndex(standard, big, empty);
    // The cursor is set only when the wanted picture changes and is loaded. Its hot spot is the
    // picture's centre.
    if (index == mCrosshairShown || !mCrosshairs[index]) return;
    ComRef<IDirect3DSurface8> surface;
    D3DSURFACE_DESC desc{};
    if (mCrosshairs[index]->GetSurfaceLevel(0, surface.out()) != D3D_OK ||
        surface->GetDesc(&desc) != D3D_OK ||
        device->SetCursorProperties(desc.Width / 2, desc.Height / 2, surface.get()) != D3D_OK)
        FatalError(5);
    mCrosshairShown = index;
    mCrosshairWidth = desc.Width;
    mCrosshairHeight = desc.Height;
}

void WeaponManager::Draw()
{
    const Weapon& w = mWeapons[mCurrentSlot];
    if (!w.picture.Texture()) return;
    IDirect3DDevice8* device = mGame->Device();
    // The ammunition bag is drawn only in Duel.
    if (mGame->Mode() == ModeDuel && mBag.Texture())
        mBag.Draw(*mGame, 0.0f, static_cast<float>(SCREEN_HEIGHT - mBag.Height()), BAG_DEPTH);
    const float left = static_cast<float>(SCREEN_WIDTH - w.picture.Width());
    w.picture.Draw(*mGame, left, static_cast<float>(SCREEN_HEIGHT - w.picture.Height()), WEAPON_DEPTH);
    if (mCurrentSlot != 0 && mBonusExpiry != 0) {
        const DWORD now = mGame->GameTime(false);
        const DWORD left_ms = mBonusExpiry > now ? mBonusExpiry - now : 0;
        char seconds[16];
        // The seconds left are rounded up, so 1001 ms shows "02", and an expired bonus shows "00".
        std::snprintf(seconds, sizeof seconds, "%02u", static_cast<unsigned>((left_ms + 999) / 1000));
        mGame->DrawBonusSeconds(seconds, left);
    }
    if (w.rounds > 0 && w.bullet.Texture()) {
        // The bullets are one quad as wide as the rounds held, with the texture wrapped that many
        // times along U. It is drawn left of the weapon picture, and the address mode is put back
        // to clamp afterwards.
        const float width = static_cast<float>(w.bullet.Width()) * static_cast<float>(w.rounds);
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        DrawHudQuad(*mGame, w.bullet.Texture(),
                    {left - width, static_cast<float>(SCREEN_HEIGHT - w.bullet.Height()), width,
                     static_cast<float>(w.bullet.Height()), WEAPON_DEPTH,
                     w.bullet.UMax() * static_cast<float>(w.rounds), w.bullet.VMax()});
        device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    }
}
