// One frame of the game: the clock's slow motion and transitions, the weapons and the scene's logic, the
// scene drawn, the heads-up display, and the end of the level; and the hit test of a shot.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "crt.h"
#include "engine/DXGameRenderer.h"
#include "engine/HudLights.h"
#include "engine/HudQuad.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/BonusObject.h"
#include "targets/ImpactEffect.h"
#include "targets/TargetSoundBank.h"
#include "text/TextTable.h"
#include "win32_user.h"

namespace {

// The message number shown when a timed normal level runs out.
constexpr int MESSAGE_TIME_OVER = 19;
// A transition fades out over its first 750 ms and fades in until 1500 ms; its start is dated 112
// ms early, so the first frame is already partly faded.
constexpr DWORD TRANSITION_HALF = 750, TRANSITION_END = 1500, TRANSITION_LEAD = 112;
// The brightness change per ms: 750 ms times this rate is about 1, so the fade out reaches about 0
// at the halfway point.
constexpr float FADE_RATE = 0.0013333f;
constexpr float CHALLENGE_BRIGHTNESS = 0.85f;
// A new random shake offset is chosen every 50 ms.
constexpr DWORD SHAKE_STEP = 50;
constexpr float HUD_DEPTH = 16512.0f;
constexpr float TURN = D3DX_PI / 10.0f;
constexpr int CLOCK_SEGMENTS = 60;
constexpr float CLOCK_X = 43.0f, CLOCK_Y = 61.0f, CLOCK_RADIUS = 30.0f;
// The clock warns under 10 s left, blinks in 500 ms halves and runs back over 2 s.
constexpr DWORD CLOCK_WARNING = 10000, CLOCK_BLINK = 500, CLOCK_RUN_BACK = 2000;

// Matches the D3DFVF_XYZ | D3DFVF_DIFFUSE layout DrawClock sets for the sector fan.
struct ColourVertex {
    float x, y, z;
    D3DCOLOR colour;
};

} // namespace

// ---- the frame

void DXGameRenderer::Draw()
{
    // Without a game (a level viewer, a test of the scenery) only the scene is drawn, as it stands.
    if (!mGameReady || !mLevelLoaded) {
        DrawScene();
        return;
    }
    // All game logic for the frame runs before anything is drawn, so the scene, the HUD and the
    // messages show the same state.
    gTargetSounds.NewFrame();
    UpdateShake();
    if (GameTime(false) < mSlowDownEnd) UpdateSlowMotion();
    // Continues a transition in progress, or starts one when a special mode's level time runs out
    // while the clock is running.
    if (mTransitionPhase != 0 || (mMode != ModeNormal && !mClockFrozen && LevelRunOut())) UpdateTransition();
    // A non-zero expiry means a raised multiplier is pending; once its time is reached, the
    // multiplier falls back to 10, which DrawScore does not show.
    if (mMultiplierExpiry != 0 && GameTime(false) >= mMultiplierExpiry) {
        mMultiplier = 10;
        mMultiplierExpiry = 0;
    }
    mWeapons.Update();
    mWeapons.UpdateCrosshair();
    RunSchedule();
    UpdateTravel();
    mGauge.Update(mTimeLimit != 0 ? GameTime(false) : GameTime(true), mStats.enemiesAppeared,
                  mStats.enemiesHit, mStats.friendsHit);
    RemoveFinishedEffects();

    // The draw time covers everything from here to the end. The HUD time counts DrawHud plus the
    // messages, frame rate and end screen, but not CheckLevelEnd.
    const auto drawing = std::chrono::steady_clock::now();
    DrawScene();
    // The shots' bursts, the bonus objects and the fade of a transition over the scene.
    ImpactEffect::SetPointStates(mDevice);
    ImpactEffect::DrawPoints(mDevice);
    if (mShakeX != 0 || mShakeY != 0) {
        // The strips the shaken scene uncovers are black.
        D3DRECT strips[2];
        DWORD count = 0;
        // A shake of x = 5 blacks out columns 795 to 800, and y = -3 blacks out the top three
        // rows.
        const LONG sx = static_cast<LONG>(mShakeX), sy = static_cast<LONG>(mShakeY);
        if (sx > 0) strips[count++] = {static_cast<LONG>(SCREEN_WIDTH) - sx, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
        if (sx < 0) strips[count++] = {0, 0, -sx, SCREEN_HEIGHT};
        if (sy > 0) strips[count++] = {0, static_cast<LONG>(SCREEN_HEIGHT) - sy, SCREEN_WIDTH, SCREEN_HEIGHT};
        if (sy < 0) strips[count++] = {0, 0, SCREEN_WIDTH, -sy};
        // Clear is called only when at least one strip exists.
        if (count) mDevice->Clear(count, strips, D3DCLEAR_TARGET, 0, 1.0f, 0);
    }
    const auto hud = std::chrono::steady_clock::now();
    DrawHud();
    const auto levelEnd = std::chrono::steady_clock::now();
    CheckLevelEnd();
    const auto messages = std::chrono::steady_clock::now();
    SetHudTextStates(mDevice);
    // Messages are drawn after CheckLevelEnd, so a time-over message appears in the same frame.
    mMessages.DrawMessage(mDevice, mFont, FrameTime(), static_cast<int>(mMode), LevelRunOut(),
                          D3DXVECTOR2(ViewOffsetX(), ViewOffsetY()));
    if (mShowFrameRate) DrawFrameRate();
    if (EndScreenDue()) DrawEndScreen();
    const auto end = std::chrono::steady_clock::now();
    mLastDrawMicroseconds = std::chrono::duration<double, std::micro>(end - drawing).count();
    mLastHudMicroseconds = std::chrono::duration<double, std::micro>((levelEnd - hud) + (end - messages)).count();
}

// Adds the slowed time to mSlowOffset. The strength ramps up over the first SLOW_DOWN_RAMP ms and
// down over the last ones, so halfway through either ramp half the full strength is added.
void DXGameRenderer::UpdateSlowMotion()
{
    const DWORD now = GameTime(false);
    const DWORD remaining = mSlowDownEnd - now;
    // The time since the start is derived as the duration minus the time remaining, which assumes
    // mSlowDownEnd lies SLOW_DOWN_DURATION after the start.
    const DWORD into = SLOW_DOWN_DURATION > remaining ? SLOW_DOWN_DURATION - remaining : 0;
    float ramp = 1.0f;
    if (into < SLOW_DOWN_RAMP)
        ramp = static_cast<float>(into) / SLOW_DOWN_RAMP;
    else if (remaining < SLOW_DOWN_RAMP)
        ramp = static_cast<float>(remaining) / SLOW_DOWN_RAMP;
    mSlowOffset += static_cast<float>(mFrameDelta) * SLOW_DOWN_STRENGTH * ramp;
}

void DXGameRenderer::UpdateTransition()
{
    // Phase 0 means no transition, phase 1 is fading out and phase 2 is fading in. Starting one
    // freezes the game clock for its whole length.
    if (mTransitionPhase == 0) {
        FreezeClock();
        mTransitionPhase = 1;
        mTransitionStart = FrameTime() - TRANSITION_LEAD;
    }
    const DWORD t = FrameTime() - mTransitionStart;
    if (mTransitionPhase == 1) {
        // At t = 375 the brightness is about 0.5, and from t = 750 it is about 0.
        mBrightness = 1.0f - static_cast<float>(std::min(t, TRANSITION_HALF)) * FADE_RATE;
        if (t < TRANSITION_HALF) return;
        // The mode flips at the darkest point: a normal level enters its challenge, and any other
        // mode returns to normal.
        if (mMode == ModeNormal)
            StartChallenge();
        else
            ReturnToNormal();
        mTransitionPhase = 2;
    }
    // The phase 1 call that switched modes falls through to here, so the fade in begins on that
    // same frame.
    if (t < TRANSITION_END) {
        mBrightness = static_cast<float>(t - TRANSITION_HALF) * FADE_RATE;
        // mMode is already the new mode here. At t = 1125 the brightness is 0.5, or 0.425 once a
        // challenge has begun.
        if (mMode != ModeNormal) mBrightness *= CHALLENGE_BRIGHTNESS;
        return;
    }
    if (mMode == ModeNormal) {
        mBrightness = 1.0f;
        std::vector<uint32_t> held;
        // The held rewards are moved out before GiveBonus runs, so the loop never runs over the
        // member while bonuses are given.
        held.swap(mHeldBackRewards);
        for (uint32_t kind : held)
            GiveBonus(kind);
    } else {
        mBrightness = CHALLENGE_BRIGHTNESS;
    }
    // The clock restarts only after the transition is complete, so its 1500 ms cost no game time.
    UnfreezeClock();
    mTransitionPhase = 0;
}

void DXGameRenderer::UpdateShake()
{
    const float oldX = mShakeX;
    if (FrameTime() < mShakeEnd) {
        if (FrameTime() >= mNextShake) {
            // Each axis gets a random offset from -12 to 11 pixels.
            mShakeX = static_cast<float>(crt::rand() % 24 - 12);
            mShakeY = static_cast<float>(crt::rand() % 24 - 12);
            mNextShake = FrameTime() + SHAKE_STEP;
        }
    } else {
        mShakeX = mShakeY = 0;
    }
    // PlaceCamera is called only when mShakeX changed, and it gets the view offset moved by that
    // change, so the camera follows the horizontal shake.
    if (mShakeX != oldX) PlaceCamera(ViewOffsetX() + mShakeX - oldX);
}

void DXGameRenderer::RemoveFinishedEffects()
{
    // Both loops run backwards, so erasing an element does not skip the next one. An effect whose
    // Update returns true has finished.
    for (size_t i = mImpacts.size(); i-- > 0;)
        if (mImpacts[i]->Update(*this)) mImpacts.erase(mImpacts.begin() + static_cast<ptrdiff_t>(i));
    for (size_t i = mBonusObjects.size(); i-- > 0;) {
        auto* object = static_cast<BonusObject*>(mBonusObjects[i].get());
        if (!object->Finished(*this)) continue;
        // The object leaves the target list before its entry is erased, so the list keeps no
        // pointer to it.
        RemoveTarget(object);
        mBonusObjects.erase(mBonusObjects.begin() + static_cast<ptrdiff_t>(i));
    }
}

void DXGameRenderer::CheckLevelEnd()
{
    // Acts once per timed normal level with a running clock; a non-zero mEndDisplayTime marks that
    // it has already run.
    if (mClockFrozen || mMode != ModeNormal || mTimeLimit == 0 || !LevelRunOut() || mEndDisplayTime != 0)
        return;
    ShowMessage(MESSAGE_TIME_OVER);
    RecordScore();
    // The end screen is due once the time-over message has had its full duration.
    mEndDisplayTime = FrameTime() + mMessages.MessageDuration(static_cast<int>(mMode), true);
    for (const auto& billboard : mBillboards)
        gTargetSounds.Stop(*billboard);
    gTargetSounds.SetMuted(true);
    // A level already passed stays passed; otherwise only a campaign level whose gauge reached its
    // goal counts.
    if (!mLevelPassed) mLevelPassed = mCampaignLevel && mGauge.GoalReached();
    // Reports the unscrambled score and pass state as a tab-separated event.
    Event("timeover\t" + std::to_string(Unscramble(mScore)) + "\t" + (mLevelPassed ? "1" : "0"));
}

// ---- the shot

bool DXGameRenderer::TargetScreenRect(const BillboardSprite& target, RECT& rect) const
{
    // False for hidden targets and for bounds with no width or height.
    if (!target.IsShown()) return false;
    rect = target.ProjectedBounds();
    return rect.right > rect.left && rect.bottom > rect.top;
}

namespace {
// The pick ray of a screen point: from the eye's plane straight into the scene.
void PickRay(const DXRenderer& renderer, int x, int y, D3DXVECTOR3& origin)
{
    // The translation row of the inverse view is the eye's position. The screen point, divided by
    // zoom, is added to it: at zoom 2, x = 400 lies 200 units from the eye.
    D3DXMATRIX view, inverse;
    D3DXMatrixLookAtLH(&view, &renderer.Eye(), &renderer.LookAt(), &renderer.Up());
    D3DXMatrixInverse(&inverse, nullptr, &view);
    origin = D3DXVECTOR3(static_cast<float>(x) / renderer.Zoom() + inverse._41,
                         static_cast<float>(y) / renderer.Zoom() + inverse._42, inverse._43);
}
} // namespace

// Tests one target alone, without the recoil, events, holes or effects of a shot.
bool DXGameRenderer::PictureHit(BillboardSprite& target, int x, int y)
{
    D3DXVECTOR3 origin;
    PickRay(*this, x, y, origin);
    UINT px = 0, py = 0;
    return target.HitTest(origin, D3DXVECTOR3(0, 0, -1), px, py);
}

BillboardSprite* DXGameRenderer::HitTest(int x, int y, const HolePicture* hole, bool& byHole)
{
    byHole = false;
    // Points off the screen return before any recoil, event or multiplier change.
    if (x < 0 || y < 0 || x >= static_cast<int>(SCREEN_WIDTH) || y >= static_cast<int>(SCREEN_HEIGHT))
        return nullptr;
    D3DXVECTOR3 origin;
    PickRay(*this, x, y, origin);
    // Nearest first: the target a shot meets is the one drawn in front.
    BillboardSprite* hit = nullptr;
    // Walks the targets from the end of mTargets backwards and stops at the first one whose
    // picture the ray meets.
    for (auto it = mTargets.rbegin(); it != mTargets.rend() && !hit; ++it) {
        UINT px = 0, py = 0;
        if (it->second->HitTest(origin, D3DXVECTOR3(0, 0, -1), px, py)) hit = it->second;
    }
    // In this mode every enemy hit raises the multiplier by 10 (one step of the X shown), and a
    // miss or a friend hit resets it to 10.
    if (mMode == ModeHitEmAll) {
        if (hit && !IsFriend(hit->Type()))
            mMultiplier += 10;
        else
            mMultiplier = 10;
    }
    mWeapons.Recoil();
    // Ray coordinates minus CAMERA_ORIGIN give the point in level picture coordinates, which
    // DrawHole and StartImpact use.
    const float levelX = origin.x - CAMERA_ORIGIN, levelY = origin.y - CAMERA_ORIGIN;
    Event("shot\t" + std::to_string(x) + "\t" + std::to_string(y) + "\t" +
          (hit ? std::to_string(TargetNumber(hit)) : std::string("miss")));
    // A miss leaves a hole in the scenery and raises dust there.
    if (!hit) {
        DrawHole(levelX, levelY, hole);
        StartImpact(levelX, levelY, nullptr);
        return nullptr;
    }
    ApplyHit(hit, x, y, hole, byHole);
    return hit;
}

bool DXGameRenderer::BurstAt(int x, int y)
{
    D3DXVECTOR3 origin;
    PickRay(*this, x, y, origin);
    // Returns true only when an effect was actually added; a point on the sky adds none.
    const size_t before = mImpacts.size();
    StartImpact(origin.x - CAMERA_ORIGIN, origin.y - CAMERA_ORIGIN, nullptr);
    return mImpacts.size() > before;
}

void DXGameRenderer::ApplyHit(BillboardSprite* target, int x, int y, const HolePicture*, bool& byHole)
{
    // The hole picture is not used on a target hit, and byHole stays false.
    byHole = false;
    D3DXVECTOR3 origin;
    PickRay(*this, x, y, origin);
    StartImpact(origin.x - CAMERA_ORIGIN, origin.y - CAMERA_ORIGIN, target);
    OnTargetHit(target, false);
}

uint16_t DXGameRenderer::SceneryColour(int x, int y, bool& opaque) const
{
    opaque = false;
    const TiledTexture* picture = mLevelPicture.Picture().get();
    // Outside the picture, without a picture, with a missing tile or when the lock fails, the
    // result is colour 0 and not opaque.
    if (!picture || x < 0 || y < 0 || static_cast<UINT>(x) >= picture->mPictureWidth ||
        static_cast<UINT>(y) >= picture->mPictureHeight)
        return 0;
    // The tile index is row * columns + column, and the pixel lies at the remainders. With 256 x
    // 256 tiles, (300, 70) is tile column 1, row 0, at row 70 and byte 2 * 44 of that row.
    const UINT column = static_cast<UINT>(x) / picture->mTileWidth,
               row = static_cast<UINT>(y) / picture->mTileHeight;
    IDirect3DTexture8* tile = picture->Tile(row * picture->mColumns + column);
    if (!tile) return 0;
    D3DLOCKED_RECT lock{};
    if (tile->LockRect(0, &lock, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0;
    uint16_t pixel;
    std::memcpy(&pixel,
                static_cast<const uint8_t*>(lock.pBits) +
                    static_cast<size_t>(static_cast<UINT>(y) % picture->mTileHeight) * lock.Pitch +
                    2 * (static_cast<UINT>(x) % picture->mTileWidth),
                2);
    tile->UnlockRect(0);
    // Each pixel takes 16 bits: the top bit flags opaque scenery and the low 15 bits hold the
    // colour.
    opaque = (pixel & 0x8000) != 0;
    return static_cast<uint16_t>(pixel & 0x7FFF);
}

void DXGameRenderer::DrawHole(float levelX, float levelY, const HolePicture* hole)
{
    const TiledTexture* picture = mLevelPicture.Picture().get();
    if (!hole || !picture) return;
    // The hole picture is centred on the shot's point.
    const int left = static_cast<int>(levelX) - static_cast<int>(hole->width) / 2;
    const int top = static_cast<int>(levelY) - static_cast<int>(hole->height) / 2;
    for (UINT hy = 0; hy < hole->height; ++hy) {
        for (UINT hx = 0; hx < hole->width; ++hx) {
            const uint8_t* p = hole->pixels + (hy * hole->width + hx) * hole->bytesPerPixel;
            // Hole pixels whose first three bytes are FF, 00, FF are skipped.
            if (p[0] == 0xFF && p[1] == 0x00 && p[2] == 0xFF) continue;
            const int x = left + static_cast<int>(hx), y = top + static_cast<int>(hy);
            if (x < 0 || y < 0 || static_cast<UINT>(x) >= picture->mPictureWidth ||
                static_cast<UINT>(y) >= picture->mPictureHeight)
                continue;
            const UINT column = static_cast<UINT>(x) / picture->mTileWidth;
            const UINT row = static_cast<UINT>(y) / picture->mTileHeight;
            IDirect3DTexture8* tile = picture->Tile(row * picture->mColumns + column);
            if (!tile) continue;
            D3DLOCKED_RECT lock{};
            // Every hole pixel locks its tile on its own, so a hole may span tile borders.
            if (tile->LockRect(0, &lock, nullptr, 0) != D3D_OK) continue;
            uint8_t* at = static_cast<uint8_t*>(lock.pBits) +
                          static_cast<size_t>(static_cast<UINT>(y) % picture->mTileHeight) * lock.Pitch +
                          2 * (static_cast<UINT>(x) % picture->mTileWidth);
            uint16_t pixel;
            std::memcpy(&pixel, at, 2);
            // Holes only in the scenery, never in the sky behind it.
            if (pixel & 0x8000) {
                // Each of the three bytes keeps its top 5 bits: p[2] goes to bits 10 to 14, p[1]
                // to bits 5 to 9 and p[0] to bits 0 to 4, and the opaque bit stays set.
                pixel = static_cast<uint16_t>(0x8000 | (p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3);
                std::memcpy(at, &pixel, 2);
                // The mask holds one bit per pixel in rows of (width + 7) / 8 bytes. For an
                // 800-wide picture that is 100 bytes, and x = 13 sets bit 5 of byte 1.
                const size_t stride = (picture->mPictureWidth + 7) / 8;
                if (!mLevelMask.empty())
                    mLevelMask[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 8] |=
                        static_cast<uint8_t>(1u << (x % 8));
            }
            tile->UnlockRect(0);
        }
    }
}

void DXGameRenderer::StartImpact(float levelX, float levelY, const BillboardSprite* target)
{
    bool opaque = false;
    uint16_t colour = SceneryColour(static_cast<int>(levelX), static_cast<int>(levelY), opaque);
    uint32_t depth = mDepthPicture.At(static_cast<int>(levelX), static_cast<int>(levelY));
    if (target) {
        // A hit target's layer, capped at 255, replaces the scenery depth, so the splinters appear
        // at the target's depth.
        depth = std::min(target->Layer(), 255u);
        colour = 0x5294; // a light grey for the targets' splinters
    } else if (!opaque) {
        return; // a shot into the sky raises no dust
    }
    auto effect = std::make_unique<ImpactEffect>();
    // Only the flag that the shot hit scenery and not a target is derived here; the last argument
    // is passed as it stands.
    effect->Start(levelX, levelY, depth, colour, *this, target == nullptr, 0xFF);
    mImpacts.push_back(std::move(effect));
}

// ---- the heads-up display

void DXGameRenderer::DrawHud()
{
    IDirect3DDevice8* device = mDevice;
    // HUD states: no depth test, so draw order decides what lies on top, plus alpha test and
    // blending, point filtering, and texture colour and alpha modulated by the diffuse colour.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // The weapons and the clock are drawn with alpha test; the test is then turned off for the
    // gauge and the text.
    mWeapons.Draw();
    DrawClock();
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    mGauge.Draw(*this);
    SetHudTextStates(device);
    // Figures past their lifetime are dropped just before drawing, so none remains after its time.
    mFloatingScores.Update(FrameTime());
    mFloatingScores.Draw(device, mFont, FrameTime());
    DrawScore();
    // Lighting is left off for whatever is drawn after the HUD.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
}

void DXGameRenderer::DrawClock()
{
    const float ox = ViewOffsetX(), oy = ViewOffsetY();
    // During slow motion a different clock face sprite is shown.
    const bool slow = GameTime(false) < mSlowDownEnd;
    Sprite& face = slow ? mClockSlow : mClockFace;
    auto place = [&](Sprite& sprite, float z) {
        sprite.SetTransform(D3DXVECTOR3(ox, oy, z), D3DXVECTOR3(1, 1, 1), false, false);
        sprite.Draw(*this);
    };
    place(face, HUD_DEPTH);

    // The red sector of the time used, in 60ths of the level time.
    const DWORD total = mInitialLevelTime != 0 ? mInitialLevelTime : (mTimeline ? mTimeline->mEnd : 0);
    // On a timed level, time taken off before the current limit counts as used. With an initial
    // 60000, a limit of 50000 and game time 15000, 25000 is used and 25 of 60 segments are filled.
    // A total of 0 fills none.
    const DWORD used = mTimeLimit != 0
                           ? GameTime(false) + (mInitialLevelTime - std::min(mTimeLimit, mInitialLevelTime))
                           : GameTime(true);
    int filled =
        total ? static_cast<int>(std::min<uint64_t>(CLOCK_SEGMENTS, uint64_t(used) * CLOCK_SEGMENTS / total))
              : 0;
    // In normal mode, when the sector shrinks (time was added), it runs back from the old fill
    // instead of jumping.
    if (mMode == ModeNormal && filled < mClockFilled && mClockRunBackStart == 0) {
        mClockRunBackStart = FrameTime();
        mClockRunBackFrom = mClockFilled;
    }
    if (mClockRunBackStart != 0) {
        // A linear run back over 2 s: from 40 to 20, at t = 1000 the fill is 40 - 20 * 1000 / 2000
        // = 30.
        const DWORD t = FrameTime() - mClockRunBackStart;
        if (t >= CLOCK_RUN_BACK)
            mClockRunBackStart = 0;
        else
            filled = mClockRunBackFrom - static_cast<int>((mClockRunBackFrom - filled) * static_cast<int>(t) /
                                                          static_cast<int>(CLOCK_RUN_BACK));
    }
    mClockFilled = filled;
    const DWORD left = mTimeLimit > GameTime(false) ? mTimeLimit - GameTime(false) : 0;
    D3DCOLOR colour = 0xFFFF0000;
    // The warning needs a timed level, under 10 s left and at least 48 of the 60 segments filled.
    if (mTimeLimit != 0 && left < CLOCK_WARNING && filled * 10 >= CLOCK_SEGMENTS * 8) {
        // The colour is opaque in even 500 ms slices and at alpha 0x99 in odd ones.
        const bool opaque = (FrameTime() / CLOCK_BLINK) % 2 == 0;
        colour = opaque ? 0xFFFF0000 : 0x99FF0000;
        // A tick is played only when the colour turns opaque, once a second, indexed by the whole
        // seconds left.
        if (opaque && !mClockOpaque) {
            const DWORD seconds = left / 1000;
            // Plays only when FMOD has samples and a tick is loaded for that second; duels never
            // tick, and normal mode skips second 0.
            if (FSOUND_GetMaxSamples() != 0 && seconds < 10 && mMode != ModeDuel &&
                !(seconds == 0 && mMode == ModeNormal) && mClockTicks[seconds]) {
                const int handle = FSOUND_PlaySound(3, mClockTicks[seconds]);
                (void)handle;
            }
        }
        mClockOpaque = opaque;
    }
    if (filled > 0) {
        // The centre plus filled + 1 rim points make filled triangles, so 60 segments need 62
        // vertices.
        ColourVertex fan[CLOCK_SEGMENTS + 2];
        const float cx = CLOCK_X + ox, cy = CLOCK_Y + oy, z = HUD_DEPTH + 1;
        fan[0] = {cx, cy, z, colour};
        for (int i = 0; i <= filled; ++i) {
            // Each segment spans 6 degrees, and point 0 sits at (cx, cy - radius).
            const float a = static_cast<float>(i) * 2.0f * D3DX_PI / CLOCK_SEGMENTS;
            fan[i + 1] = {cx + std::sin(a) * CLOCK_RADIUS, cy - std::cos(a) * CLOCK_RADIUS, z, colour};
        }
        // Culling is off for the fan and set back to counter-clockwise culling for the rest of the
        // HUD.
        mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        mDevice->SetTexture(0, nullptr);
        mDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        // The vertices already carry screen-offset positions, so the world transform is set to
        // identity.
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        mDevice->SetTransform(D3DTS_WORLD, &identity);
        mDevice->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, static_cast<UINT>(filled), fan, sizeof(ColourVertex));
        mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    }
    // The rim is drawn last, so with depth testing off it covers the edge of the face and the
    // sector.
    place(mClockRim, HUD_DEPTH + 2);
}

void DXGameRenderer::DrawScore()
{
    IDirect3DDevice8* device = mDevice;
    const float ox = ViewOffsetX(), oy = ViewOffsetY();
    char text[96];
    // The score and the label are right-aligned 10 pixels from the right edge, following the view
    // offset.
    std::snprintf(text, sizeof text, "%i %s", Unscramble(mScore), Text(49));
    const D3DXVECTOR3 turned(TURN, -TURN, 0.0f);
    UseHudLight(device, LIGHT_SCORE);
    float width = mFont.TextWidth(text, 1.4f, 1.0f);
    mFont.DrawText(text, D3DXVECTOR3(SCREEN_WIDTH - 10 - width + ox, 4 + oy, HUD_DEPTH), turned,
                   D3DXVECTOR3(1.4f, 1.4f, 1.4f), 1.0f, -1.0f);
    if (!mHighScores.empty()) {
        // The best score is the key of mHighScores' first entry.
        const int32_t best = mHighScores.begin()->first;
        std::snprintf(text, sizeof text, "%u %s", static_cast<unsigned>(best), Text(65));
        // The third argument is whether the current score beats the best.
        UseHudLight(device, LIGHT_BEST_SCORE, Unscramble(mScore) > best);
        width = mFont.TextWidth(text, 0.8f, 0.5f);
        mFont.DrawText(
            text, D3DXVECTOR3(SCREEN_WIDTH - 10 - width + ox, 4 + 1.4f * mFont.Height() + 10 + oy, HUD_DEPTH),
            turned, D3DXVECTOR3(0.8f, 0.8f, 0.8f), 0.5f, -1.0f);
    }
    if (mMode == ModeDuel) {
        // Grows by 120 every 700 ms of duel time, starting at 25 * 120; after 7000 ms it reads (10
        // + 25) * 120 = 4200.
        std::snprintf(text, sizeof text, "%i",
                      static_cast<int>((GameTime(false) - mDuelStart) / 700 + 25) * 120);
        UseHudLight(device, LIGHT_SCORE);
        width = mFont.TextWidth(text, 1.0f, 1.0f);
        mFont.DrawText(text, D3DXVECTOR3(SCREEN_WIDTH - 10 - width + ox, 90 + oy, HUD_DEPTH), turned,
                       D3DXVECTOR3(1, 1, 1), 1.0f, -1.0f);
    }
    // Shown only above 10, in tens: 30 reads X3.
    if ((mMode == ModeNormal || mMode == ModeHitEmAll) && mMultiplier > 10) {
        std::snprintf(text, sizeof text, "X%i", static_cast<int>(mMultiplier / 10));
        UseHudLight(device, LIGHT_MULTIPLIER);
        width = mFont.TextWidth(text, 1.2f, 1.0f);
        mFont.DrawText(text, D3DXVECTOR3(SCREEN_WIDTH - 4 - width + ox, 90 + oy, HUD_DEPTH), turned,
                       D3DXVECTOR3(1.2f, 1.2f, 1.2f), 1.0f, -1.0f);
    }
}

void DXGameRenderer::DrawBonusSeconds(const char* text, float rightEdge)
{
    SetHudTextStates(mDevice);
    UseHudLight(mDevice, LIGHT_NEUTRAL);
    const float width = mFont.TextWidth(text, 1.0f, 1.0f);
    mFont.DrawText(text,
                   D3DXVECTOR3(rightEdge - width + ViewOffsetX(),
                               SCREEN_HEIGHT - 4 - mFont.Height() + ViewOffsetY(), HUD_DEPTH),
                   D3DXVECTOR3(D3DX_PI / 10, D3DX_PI / 10, 0), D3DXVECTOR3(1, 1, 1), 1.0f, -1.0f);
    // Leaves lighting and depth testing off and texture-by-diffuse modulation on for drawing that
    // follows.
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void DXGameRenderer::DrawFrameRate()
{
    ++mFrameCount;
    const DWORD elapsed = GetTime() - mFrameCountStart;
    // The rate is recomputed after more than 500 ms, and the text is kept between updates. For
    // example, 31 frames in 510 ms give 16 ms per frame and a rate of 62.
    if (elapsed > 500) {
        const DWORD perFrame = std::max<DWORD>(1, elapsed / mFrameCount);
        std::snprintf(mFrameRateText, sizeof mFrameRateText, "%u", static_cast<unsigned>(1000 / perFrame));
        mFrameCount = 0;
        mFrameCountStart = GetTime();
    }
    // Frames are still counted when no font exists; only the text is skipped.
    if (!mFrameRateFont) return;
    RECT r{2, 4, static_cast<LONG>(SCREEN_WIDTH), static_cast<LONG>(SCREEN_HEIGHT)};
    mFrameRateFont->DrawTextA(mFrameRateText, -1, &r, 0, 0xFF2ABC34);
}

void DXGameRenderer::DrawEndScreen()
{
    IDirect3DDevice8* device = mDevice;
    SetHudTextStates(device);
    const float ox = ViewOffsetX(), oy = ViewOffsetY();
    const bool passed = mLevelPassed;
    auto centred = [&](const char* text, float y, float scale, float advance, float alpha) {
        const float width = mFont.TextWidth(text, scale, advance);
        mFont.DrawText(text, D3DXVECTOR3((SCREEN_WIDTH - width) / 2 + ox, y + oy, HUD_DEPTH),
                       D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(scale, scale, scale), advance, alpha);
    };
    // The title's light and text depend on whether the level was passed.
    UseHudLight(device, passed ? LIGHT_TITLE_PASSED : LIGHT_TITLE_FAILED);
    centred(Text(passed ? 66 : 67), 120, 2.0f, 1.5f, -1.0f);
    float y = 120 + 2.0f * mFont.Height() + 20;
    char line[160];
    UseHudLight(device, LIGHT_END_LINES);
    // The place line appears only for a place in the high scores, and it is shown counting from 1.
    if (mPlace >= 0) {
        std::snprintf(line, sizeof line, "%s %u", Text(44), static_cast<unsigned>(mPlace + 1));
        centred(line, y, 1.0f, 0.8f, -1.0f);
        y += mFont.Height() + 20;
    }
    // Each line pairs a text number with the counts shown as achieved/total.
    const std::pair<int, std::pair<uint32_t, uint32_t>> lines[3] = {
        {68, {mStats.enemiesHit, mStats.enemiesAppeared}},
        {69, {mStats.friendsHit, mStats.friendsAppeared}},
        {70, {mStats.hiddenFound, mStats.hiddenTotal}}};
    for (const auto& [text, counts] : lines) {
        std::snprintf(line, sizeof line, "%s %u/%u", Text(text), counts.first, counts.second);
        centred(line, y, 1.0f, 0.8f, -1.0f);
        y += mFont.Height() + 20;
    }
    // The continue prompt waits END_DELAY ms after the end screen becomes due, then pulses.
    const DWORD promptFrom = mEndDisplayTime + END_DELAY;
    if (FrameTime() < promptFrom) return;
    SetPromptLight(device, PromptPulse(FrameTime(), mEndDisplayTime));
    UseHudLight(device, LIGHT_END_PROMPT);
    // The prompt fades in over 800 ms, since 800 * 0.00125 = 1, and stays fully opaque after that.
    const float alpha = std::min(1.0f, static_cast<float>(FrameTime() - promptFrom) * 0.00125f);
    y += 40;
    centred(Text(71), y, 1.0f, 0.8f, alpha);
    centred(Text(72), y + mFont.Height() + 20, 1.0f, 0.8f, alpha);
}
