// How a billboard moves through one showing: the durations, the phase with its easing, the geometry of each
// move type seen in perspective, the colour and fade, and the hit test that undoes all of it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/DXGameRenderer.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/TargetSoundBank.h"
#include "targets/ZModifierSprite.h"

namespace {

constexpr DWORD DISAPPEARING_MS[3] = {300, 300, 300};
constexpr DWORD APPEARING_MS[3] = {1000, 1000, 1000};
constexpr DWORD FULLY_OUT_MS[3] = {1200, 2400, 3600};

constexpr float FOCAL_DISTANCE = 768.0f;
constexpr float HALF_PI = D3DX_PI / 2;
constexpr float EASE_SPLIT = 0.7f;
constexpr float FLAP_SWING = 0.2f;
constexpr float SLIDE_SWING = 0.1f;
constexpr D3DCOLOR WHITE = 0xFFFFFFFF;

uint32_t Clamped(uint32_t difficulty)
{
    return std::min(difficulty, 2u);
}

D3DXMATRIX Translation(float x, float y, float z)
{
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

D3DXMATRIX RotationY(float angle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, angle);
    return m;
}

D3DXMATRIX RotationZ(float angle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, angle);
    return m;
}

D3DXMATRIX RotationAxis(const D3DXVECTOR3& axis, float angle)
{
    D3DXMATRIX m;
    D3DXMatrixRotationAxis(&m, &axis, angle);
    return m;
}

D3DXVECTOR3 Transform(const D3DXVECTOR3& v, const D3DXMATRIX& m)
{
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &v, &m);
    return out;
}

} // namespace

// The appearing phase eased: a fast start that slows into place, then two small swings back and forth.
float EaseAppearing(float p, float amplitude, bool& vibrating)
{
    const float q = 1.0f - p;
    const float k = EASE_SPLIT;
    if (q < k) {
        const float f = (q - 0.3f * q) / (0.7f * k);
        return 1.0f - (f * f * f * 0.7f * k + 0.3f * q) / k;
    }
    vibrating = true;
    float d = q - k;
    float swing = (1.0f - k) / 2, a = amplitude;
    for (int i = 0; i < 2; ++i) {
        if (d < swing) {
            const float h = swing / 2;
            float x = d;
            if (x > h) x = h - (x - h);
            return a / h * x;
        }
        d -= swing;
        swing = (1.0f - k) / 3;
        a = amplitude / 2;
    }
    return 0.0f;
}

namespace {

// A coordinate as a whole number, saturated: pictures far outside the level, or scaled beyond reason, still
// give a rectangle.
LONG Saturated(double value)
{
    if (!(value > std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
    if (!(value < std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
    return static_cast<LONG>(value);
}

LONG SaturatingAdd(LONG a, LONG b)
{
    return Saturated(static_cast<double>(a) + static_cast<double>(b));
}

void Extend(RECT& r, float x, float y)
{
    r.left = std::min(r.left, Saturated(std::floor(x)));
    r.top = std::min(r.top, Saturated(std::floor(y)));
    r.right = std::max(r.right, Saturated(std::ceil(x)));
    r.bottom = std::max(r.bottom, Saturated(std::ceil(y)));
}

constexpr int ROTATION_SAMPLES = 16;
constexpr RECT EMPTY_BOUNDS{std::numeric_limits<LONG>::max(), std::numeric_limits<LONG>::max(),
                            std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min()};

} // namespace

DWORD BillboardSprite::AppearDuration(uint32_t difficulty, float speed) const
{
    if (mMoveType == MoveNone && !mFade) return 0;
    return static_cast<DWORD>((mUpperBorder - mLowerBorder) * APPEARING_MS[Clamped(difficulty)] / speed);
}

DWORD BillboardSprite::DisappearDuration(uint32_t difficulty, float speed) const
{
    if (mMoveType == MoveNone && !mFade) return 0;
    return static_cast<DWORD>((mUpperBorder - mLowerBorder) * DISAPPEARING_MS[Clamped(difficulty)] / speed);
}

DWORD BillboardSprite::StayDuration(uint32_t difficulty, float speed) const
{
    return FULLY_OUT_MS[Clamped(difficulty)] - AppearDuration(difficulty, speed) -
           DisappearDuration(difficulty, speed) + DisappearDuration(difficulty, 1.0f) +
           AppearDuration(difficulty, 1.0f);
}

DWORD BillboardSprite::GetShowDuration(uint32_t difficulty) const
{
    return DisappearDuration(difficulty, 1.0f) + StayDuration(difficulty, 1.0f) +
           AppearDuration(difficulty, 1.0f);
}

DWORD BillboardSprite::Start(const BillboardWave& wave, UINT index, DXGameRenderer& renderer)
{
    ResetShow();
    const WaveEntry& entry = wave.mEntries.at(index);
    const float s = renderer.SpeedFactor();
    mAppearStart = entry.startOffset;
    mShownFrom = mAppearStart + AppearDuration(entry.difficulty, s);
    if (renderer.Mode() == ModeArmageddon) {
        mGoneAt = wave.mEnd;
        mDisappearStart = mGoneAt - DisappearDuration(entry.difficulty, s);
    } else {
        mDisappearStart = mShownFrom + StayDuration(entry.difficulty, s);
        mGoneAt = mDisappearStart + DisappearDuration(entry.difficulty, s);
    }
    return mAppearStart;
}

float BillboardSprite::GetPhase(DWORD time, bool raw)
{
    float p;
    if (time <= mAppearStart || time >= mGoneAt) {
        p = 1.0f;
    } else if (mShownFrom <= time && time <= mDisappearStart) {
        p = 0.0f;
    } else if (time < mShownFrom && time <= mDisappearStart) {
        // Appearing. A hit while appearing moves the disappear start before the shown-from time (the target
        // turns back or leaves at once); from then on the target is disappearing, not appearing.
        p = static_cast<float>(mShownFrom - time) / static_cast<float>(mShownFrom - mAppearStart);
        if (!raw) {
            bool vibrating = false;
            p = EaseAppearing(p, IsSlide(mMoveType) ? SLIDE_SWING : FLAP_SWING, vibrating);
            if (vibrating) gTargetSounds.PlayForTarget(gTargetSounds.mVibrating, *this);
        }
    } else {
        p = 1.0f - static_cast<float>(mGoneAt - time) / static_cast<float>(mGoneAt - mDisappearStart);
        gTargetSounds.PlayForTarget(gTargetSounds.mDisappearing, *this);
    }
    if (!raw) p = mUpperBorder - (1.0f - p) * (mUpperBorder - mLowerBorder);
    return p;
}

float BillboardSprite::GetRotationPhase(DWORD time)
{
    if (mRotationPeriod < 1) return 0.0f;
    const DWORD period = static_cast<DWORD>(mRotationPeriod);
    return static_cast<float>((time - mAppearStart) % period) / static_cast<float>(period);
}

uint32_t LeavingMoveType(uint32_t moveType)
{
    switch (moveType) {
    case SlideLeft:
        return FlapLeft;
    case SlideRight:
        return FlapRight;
    case SlideBottom:
        return FlapBottom;
    case SlideTop:
        return FlapTop;
    default:
        return moveType;
    }
}

uint32_t BillboardSprite::EffectiveMoveType(DWORD time) const
{
    if (mDisappearStart == mGoneAt || time < mDisappearStart) return mMoveType;
    return LeavingMoveType(mMoveType);
}

Movement BillboardSprite::BuildMovement(uint32_t moveType, float p, float rotationPhase) const
{
    const float w = mPicture ? static_cast<float>(mPicture->mPictureWidth) : 0.0f;
    const float h = mPicture ? static_cast<float>(mPicture->mPictureHeight) : 0.0f;
    float t = mTwist;
    if (IsMirroredX()) {
        t = -t;
        if (moveType == FlapLeft)
            moveType = FlapRight;
        else if (moveType == FlapRight)
            moveType = FlapLeft;
    }
    if (IsMirroredY()) {
        if (moveType == FlapTop)
            moveType = FlapBottom;
        else if (moveType == FlapBottom)
            moveType = FlapTop;
    }
    if (IsMirroredX() != IsMirroredY()) rotationPhase = -rotationPhase;

    const D3DXMATRIX twist = RotationY((t - (t / (p + 2.0f)) * p) * HALF_PI);
    const D3DXVECTOR3 centre(w / 2, h / 2, 0);
    Movement m;
    switch (moveType) {
    case FlapLeft:
        m.matrix = RotationY(p * -HALF_PI);
        m.pivot = D3DXVECTOR3(0, h / 2, 0);
        break;
    case FlapRight:
        m.matrix = Translation(-w, 0, 0) * RotationY(p * HALF_PI) * Translation(w, 0, 0);
        m.pivot = D3DXVECTOR3(w, h / 2, 0);
        break;
    case FlapBottom:
    case FlapTop: {
        const D3DXVECTOR3 axis = Transform(D3DXVECTOR3(1, 0, 0), twist);
        if (moveType == FlapBottom)
            m.matrix = Translation(-w / 2, 0, 0) * twist * Translation(0, -h, 0) *
                       RotationAxis(axis, -p * HALF_PI) * Translation(0, h, 0) * Translation(w / 2, 0, 0);
        else
            m.matrix = Translation(-w / 2, 0, 0) * twist * RotationAxis(axis, p * HALF_PI) *
                       Translation(w / 2, 0, 0);
        m.pivot = Transform(centre, m.matrix);
        m.pivot.z = 0;
        break;
    }
    case SlideBottom:
    case SlideTop:
        m.matrix = Translation(-w / 2, 0, 0) * RotationY(t * HALF_PI) * Translation(w / 2, 0, 0);
        m.pivot = centre;
        break;
    default:
        m.matrix = Translation(-centre.x, -centre.y, 0) * RotationZ(rotationPhase * 2 * D3DX_PI) *
                   RotationY(t * HALF_PI) * Translation(centre.x, centre.y, 0);
        m.pivot = centre;
        break;
    }
    return m;
}

void BillboardSprite::GetSlideOffset(uint32_t moveType, float p, float& x, float& y) const
{
    x = y = 0;
    switch (moveType) {
    case SlideLeft:
        x = -std::floor(p * ScaledWidth());
        break;
    case SlideRight:
        x = std::floor(p * ScaledWidth());
        break;
    case SlideBottom:
        y = std::floor(p * ScaledHeight());
        break;
    case SlideTop:
        y = -std::floor(p * ScaledHeight());
        break;
    default:
        break;
    }
}

// The perspective's eye looks at the middle of the screen: the camera's top left (the eye of the scene's
// camera) plus half the screen, taken into the picture's own coordinates (the inverse of the world matrix's
// scale and translation) and less the slide offset, which is added again after the projection. A turned
// picture is thus seen as from a viewer 768 of its own pixels in front of the screen's centre: its far edge
// shrinks towards the centre, and a flap far from the centre shows some of its face even when turned a
// quarter.
D3DXVECTOR3 BillboardSprite::VanishingPoint(const DXGameRenderer& renderer) const
{
    const float cx = renderer.Eye().x + SCREEN_WIDTH / 2.0f - mOffsetX;
    const float cy = renderer.Eye().y + SCREEN_HEIGHT / 2.0f - mOffsetY;
    const float sx = mWorld._11 != 0 ? mWorld._11 : 1.0f, sy = mWorld._22 != 0 ? mWorld._22 : 1.0f;
    return D3DXVECTOR3((cx - mWorld._41) / sx, (cy - mWorld._42) / sy, 0);
}

// Each corner: the movement, the perspective in the picture's own coordinates, then the world matrix. The
// vertices are pre-transformed, so the camera's scroll is taken out here (screen x = level x - the eye's x;
// the eye's half-pixel offset puts level pixels on screen pixels as the scene's projection does). Every
// corner gets the depth the scene's projection gives a level point on the billboard's layer (layer x 64),
// whatever its turn: the drawing of the scene compares targets, and the scenery masks of their z-modifiers
// half a layer in front of them, by layer alone.
void BillboardSprite::ProjectVertices(const DXGameRenderer& renderer, const Movement& movement,
                                      D3DCOLOR colour)
{
    const D3DXVECTOR3 vanishing = VanishingPoint(renderer);
    const float originX = renderer.Eye().x, originY = renderer.Eye().y;
    const float depth = renderer.ScreenDepth(mWorld._43);
    colour = renderer.Dimmed(colour);
    const BillboardSprite* source = mTemplate ? mTemplate : this;
    if (!mVertexBuffer || source->mTemplateVertices.size() < mVertexCount) return;
    BYTE* data = nullptr;
    if (mVertexBuffer->Lock(0, 0, &data, 0) != D3D_OK) return;
    auto* out = reinterpret_cast<ScreenVertex*>(data);
    const D3DXMATRIX& m = movement.matrix;
    RECT bounds = EMPTY_BOUNDS;
    for (UINT i = 0; i < mVertexCount; ++i) {
        const ScreenVertex& v = source->mTemplateVertices[i];
        const float x = v.x * m._11 + v.y * m._21 + m._41;
        const float y = v.x * m._12 + v.y * m._22 + m._42;
        const float z = v.x * m._13 + v.y * m._23 + m._43;
        const float k = FOCAL_DISTANCE / (z - vanishing.z + FOCAL_DISTANCE);
        const float px = k * (x - vanishing.x) + vanishing.x;
        const float py = k * (y - vanishing.y) + vanishing.y;
        out[i] = {px * mWorld._11 + mWorld._41 + mOffsetX - originX,
                  py * mWorld._22 + mWorld._42 + mOffsetY - originY,
                  depth,
                  k,
                  colour,
                  v.u,
                  v.v};
        Extend(bounds, out[i].x, out[i].y);
    }
    mVertexBuffer->Unlock();
    mProjectedBounds = bounds;
}

D3DCOLOR BillboardSprite::PhaseColour(uint32_t moveType, float phase, float rawPhase) const
{
    DWORD grey = 255;
    if (IsFlap(moveType) && phase >= 0.3f)
        grey = static_cast<DWORD>((1.0f - phase) * (1.0f / 0.7f) * 155.0f + 100.0f);
    const DWORD alpha = mFade ? static_cast<DWORD>((1.0f - rawPhase) * 255.0f) : 255;
    return (std::min<DWORD>(alpha, 255) << 24) | grey << 16 | grey << 8 | grey;
}

void BillboardSprite::ProjectPhase(DXGameRenderer& renderer, DWORD time, float phase, float rawPhase)
{
    const uint32_t moveType = EffectiveMoveType(time);
    GetSlideOffset(moveType, phase, mOffsetX, mOffsetY);
    const Movement movement = BuildMovement(moveType, phase, GetRotationPhase(time));
    ProjectVertices(renderer, movement, PhaseColour(moveType, phase, rawPhase));
}

bool BillboardSprite::Update(DWORD time, DXGameRenderer& renderer)
{
    const bool duelTarget = renderer.Mode() == ModeDuel && !renderer.DuelTargets().empty() &&
                            renderer.DuelTargets().front() == this;
    if (!duelTarget && (time < mAppearStart || time >= mGoneAt)) return Hide();
    return ShowAtPhase(time, renderer);
}

bool BillboardSprite::Hide()
{
    SetShown(false);
    if (gLazyZModifiers) DeleteZModifier();
    return false;
}

bool BillboardSprite::ShowAtPhase(DWORD time, DXGameRenderer& renderer)
{
    const float phase = GetPhase(time, false);
    SetShown(phase < 1.0f);
    CreateZModifier(renderer);
    ProjectPhase(renderer, time, phase, mFade ? GetPhase(time, true) : 0.0f);
    if (mZModifier) mZModifier->UpdateMask(renderer, *this);
    return true;
}

void BillboardSprite::PlaceAtRest(DXGameRenderer& renderer)
{
    ResetShow();
    CreateZModifier(renderer);
    ProjectVertices(renderer, BuildMovement(mMoveType, mLowerBorder, 0.0f), WHITE);
    SetShown(true);
    if (mZModifier) mZModifier->UpdateMask(renderer, *this);
}

bool BillboardSprite::OnHit(DXGameRenderer& renderer, int32_t& points)
{
    const DWORD now = renderer.GameTime(true);
    points = 0;
    if (now >= mDisappearStart || (renderer.Mode() == ModeDuel && now >= mShownFrom)) return false;
    gTargetSounds.PlayForTarget(gTargetSounds.mHit, *this);
    points = GetScore(now, renderer);
    if (renderer.Mode() == ModeHitEmHard) {
        if (now < mShownFrom) return true;
        const DWORD d = mShownFrom - mAppearStart;
        const DWORD t = now + 1 + static_cast<DWORD>(0.3f * static_cast<float>(d));
        if (t < mDisappearStart) {
            mShownFrom = t;
            mAppearStart = t - d;
            return true;
        }
    }
    const DWORD out = mGoneAt - mDisappearStart;
    if (now < mAppearStart) {
        mAppearStart = mDisappearStart = mGoneAt = 0;
    } else if (now < mShownFrom && (IsFlap(mMoveType) || (mMoveType == MoveNone && mFade))) {
        // Turns back from where it is: the leaving starts as far along as the target has still to come. The
        // eased phase lies within the movement range; taken back to the range's own 0 to 1 (which changes
        // nothing for the full range), the leaving goes on from the very position, not from a point the range
        // would map elsewhere.
        const float range = mUpperBorder - mLowerBorder;
        const float along = range > 0 ? (GetPhase(now, false) - mLowerBorder) / range : 0.0f;
        // Early on the clock (the first moments of a level or a challenge) the leaving cannot have begun
        // before time 0: a start that wrapped round would leave the target out and hittable again.
        const DWORD back = static_cast<DWORD>(std::clamp(along, 0.0f, 1.0f) * static_cast<float>(out));
        mDisappearStart = now - std::min(back, now);
        mGoneAt = mDisappearStart + out;
    } else {
        mDisappearStart = now;
        mGoneAt = now + out;
    }
    return true;
}

bool BillboardSprite::HitTest(const D3DXVECTOR3& shotPoint, const D3DXVECTOR3& direction, UINT& pictureX,
                              UINT& pictureY)
{
    if (!IsShown()) return false;
    if (mZModifier) {
        UINT maskX = 0, maskY = 0;
        if (mZModifier->HitTest(shotPoint, D3DXVECTOR3(0, 0, -1), maskX, maskY)) return false;
    }
    return HitTestPicture(shotPoint, pictureX, pictureY);
}

bool BillboardSprite::HitTestPicture(const D3DXVECTOR3& shotPoint, UINT& pictureX, UINT& pictureY)
{
    if (!mTemplate || mTemplate->mTemplateVertices.empty() || !mRenderer) return false;
    const DWORD time = mRenderer->GameTime(true);
    const Movement movement =
        BuildMovement(EffectiveMoveType(time), GetPhase(time, false), GetRotationPhase(time));
    // The shot point in the picture's own coordinates, then the ray from the eye of the perspective through
    // it: every point of that ray projects onto the shot point, so the first triangle it meets is the one
    // drawn there, turned and seen in perspective.
    const float sx = mWorld._11 != 0 ? mWorld._11 : 1.0f, sy = mWorld._22 != 0 ? mWorld._22 : 1.0f;
    const D3DXVECTOR3 onPicture((shotPoint.x - mOffsetX - mWorld._41) / sx,
                                (shotPoint.y - mOffsetY - mWorld._42) / sy, 0);
    const D3DXVECTOR3 vanishing = VanishingPoint(*mRenderer);
    const D3DXVECTOR3 eye(vanishing.x, vanishing.y, vanishing.z - FOCAL_DISTANCE);
    const D3DXVECTOR3 ray = onPicture - eye;
    const std::vector<ScreenVertex>& corners = mTemplate->mTemplateVertices;
    for (UINT t = 0; t + 1 <= corners.size() / 3; ++t) {
        D3DXVECTOR3 p[3];
        float u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            const ScreenVertex& c = corners[3 * t + k];
            p[k] = Transform(D3DXVECTOR3(c.x, c.y, 0), movement.matrix);
            u[k] = c.u;
            v[k] = c.v;
        }
        float hitU = 0, hitV = 0, distance = 0;
        if (D3DXIntersectTri(&p[0], &p[1], &p[2], &eye, &ray, &hitU, &hitV, &distance))
            return TestTexel(t, u, v, hitU, hitV, pictureX, pictureY);
    }
    return false;
}

float BillboardSprite::AddCornersToBounds(const Movement& movement, float offsetX, float offsetY,
                                          RECT& bounds) const
{
    const float w = mPicture ? static_cast<float>(mPicture->mPictureWidth) : 0.0f;
    const float h = mPicture ? static_cast<float>(mPicture->mPictureHeight) : 0.0f;
    float depth = 0;
    for (const D3DXVECTOR3& corner :
         {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(w, 0, 0), D3DXVECTOR3(0, h, 0), D3DXVECTOR3(w, h, 0)}) {
        const D3DXVECTOR3 moved = Transform(corner, movement.matrix);
        Extend(bounds, moved.x * mWorld._11 + mWorld._41 + offsetX,
               moved.y * mWorld._22 + mWorld._42 + offsetY);
        depth = std::max(depth, std::fabs(moved.z));
    }
    return depth;
}

void BillboardSprite::GetBoundsRaw(RECT& bounds) const
{
    bounds = EMPTY_BOUNDS;
    Movement rest;
    D3DXMatrixIdentity(&rest.matrix);
    AddCornersToBounds(rest, 0, 0, bounds);
    const bool turns = mMoveType == SlideLeft || mMoveType == SlideRight || mMoveType == MoveNone;
    if (mRotationPeriod >= 1 && turns) {
        const float w = mPicture ? static_cast<float>(mPicture->mPictureWidth) : 0.0f;
        const float h = mPicture ? static_cast<float>(mPicture->mPictureHeight) : 0.0f;
        for (int i = 0; i < ROTATION_SAMPLES; ++i) {
            Movement turn;
            turn.matrix = Translation(-w / 2, -h / 2, 0) *
                          RotationZ(static_cast<float>(i) / ROTATION_SAMPLES * 2 * D3DX_PI) *
                          Translation(w / 2, h / 2, 0);
            AddCornersToBounds(turn, 0, 0, bounds);
        }
    }
}

// The rectangle holds the corners at rest, turned when the target rotates, at the end of a slide, and through
// the movement at a few phases of its range (for a slide also as the flap it leaves as; twists reach beyond
// the picture's rest rectangle as they turn), all before the perspective. The perspective moves a corner of
// depth z (in the picture's own units) towards or away from the screen's centre by z / 768 of its distance
// from it as drawn, and a drawn corner lies at most half a screen from the centre: so the rectangle grows by
// that much of half the screen's width and height, whatever the camera.
void BillboardSprite::GetBounds(RECT& bounds) const
{
    GetBoundsRaw(bounds);
    float x = 0, y = 0;
    GetSlideOffset(mMoveType, mUpperBorder, x, y);
    Movement rest;
    D3DXMatrixIdentity(&rest.matrix);
    AddCornersToBounds(rest, x, y, bounds);

    constexpr int PHASE_SAMPLES = 8;
    const bool turns =
        mRotationPeriod >= 1 && (mMoveType == SlideLeft || mMoveType == SlideRight || mMoveType == MoveNone);
    const uint32_t leavingAs = LeavingMoveType(mMoveType);
    float depth = 0;
    for (uint32_t moveType : {mMoveType, leavingAs}) {
        for (int i = 0; i <= PHASE_SAMPLES; ++i) {
            const float phase =
                mLowerBorder + (mUpperBorder - mLowerBorder) * static_cast<float>(i) / PHASE_SAMPLES;
            for (int r = 0; r < (turns ? ROTATION_SAMPLES : 1); ++r) {
                const float rotation = static_cast<float>(r) / ROTATION_SAMPLES;
                depth = std::max(depth,
                                 AddCornersToBounds(BuildMovement(moveType, phase, rotation), 0, 0, bounds));
            }
        }
        if (leavingAs == mMoveType) break;
    }
    if (bounds.left > bounds.right) return;
    const LONG marginX = static_cast<LONG>(std::ceil(SCREEN_WIDTH / 2.0f * depth / FOCAL_DISTANCE));
    const LONG marginY = static_cast<LONG>(std::ceil(SCREEN_HEIGHT / 2.0f * depth / FOCAL_DISTANCE));
    bounds.left = SaturatingAdd(bounds.left, -marginX);
    bounds.top = SaturatingAdd(bounds.top, -marginY);
    bounds.right = SaturatingAdd(bounds.right, marginX);
    bounds.bottom = SaturatingAdd(bounds.bottom, marginY);
}
