/*
 * Implements the game renderer's camera, depth and clock helpers and the drawing pass of the
 * scenery and targets. PlaceCamera sets mEye, which ScreenDepth and the view offsets read.
 * GameTime takes the level clock from the frame time less the level start and the slow-motion
 * offset. DrawScene layers the background, the rear targets, the level picture and then the front
 * targets, with a pass that writes only depth so that scenery and nearer targets can hide the
 * targets behind them.
 */
#include "engine/DXGameRenderer.h"

#include <algorithm>

#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/ZModifierSprite.h"

namespace {

// Texture stage states take a DWORD, so a float such as the LOD bias is passed as its bit pattern.
DWORD FloatBits(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

constexpr float PROJECTION_NEAR = 1.0f;
constexpr float PROJECTION_FAR = 16641.0f;

} // namespace

void DXGameRenderer::PlaceCamera(float x)
{
    // Eye and look-at share x and y, so the view runs straight down the z axis; the up vector of
    // -y makes y grow downwards.
    const D3DXVECTOR3 eye(x + CAMERA_ORIGIN, CAMERA_ORIGIN, CAMERA_DISTANCE);
    const D3DXVECTOR3 lookAt(x + CAMERA_ORIGIN, CAMERA_ORIGIN, 0.0f);
    const D3DXVECTOR3 up(0.0f, -1.0f, 0.0f);
    SetCamera(&eye, &lookAt, &up);
}

float DXGameRenderer::ScreenDepth(float z) const
{
    // With the eye at z 16640, depth 0 gives 16639/16640, just under 1, and depth 16639 gives 0;
    // anything outside is clamped to 0 to 1.
    const float depth = (mEye.z - z - PROJECTION_NEAR) / (PROJECTION_FAR - PROJECTION_NEAR);
    return std::clamp(depth, 0.0f, 1.0f);
}

UINT DXGameRenderer::LevelWidth() const
{
    if (mLevelPicture.Width() != 0) return mLevelPicture.Width();
    if (mDepthPicture.mWidth != 0) return mDepthPicture.mWidth;
    return SCREEN_WIDTH;
}

DWORD DXGameRenderer::GameTime(bool timeline) const
{
    if (!mLevelLoaded) return 0;
    // A frozen clock reports the time saved when it froze. Otherwise the truncated slow-motion
    // offset and the level start are both subtracted from the frame time.
    DWORD t = mClockFrozen ? mFrozenTime : FrameTime() - static_cast<DWORD>(mSlowOffset) - mLevelStart;
    // The timeline runs slower on easy levels: at difficulty 0 (factor 1.4) 14000 ms of game time
    // are 10000 ms of timeline, plus the offset.
    if (timeline) t = static_cast<DWORD>(static_cast<float>(t) / SpeedFactor()) + mTimelineOffset;
    // A time limit caps the time; only without one does the timeline's end cap it.
    if (mTimeLimit != 0) return std::min(t, mTimeLimit);
    if (mTimeline) return std::min(t, mTimeline->mEnd);
    return t;
}

D3DCOLOR DXGameRenderer::Dimmed(D3DCOLOR colour) const
{
    // At brightness 0.5, 0x80FF8040 becomes 0x807F4020; alpha is kept, and a negative brightness
    // counts as 0.
    if (mBrightness >= 1.0f) return colour;
    const float b = std::max(0.0f, mBrightness);
    auto channel = [&](int shift) {
        return static_cast<DWORD>(static_cast<float>((colour >> shift) & 0xFF) * b) << shift;
    };
    return (colour & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

void DXGameRenderer::DrawScene()
{
    IDirect3DDevice8* device = mDevice;
    // The scene is dimmed through its own vertex colours, so that no blended layer covers the screen.
    mBackground.SetMeshColour(Dimmed(0xFFFFFFFF));
    mLevelPicture.SetMeshColour(Dimmed(0xFFFFFFFF));
    // Only depth is cleared; the colour buffer is left as it is.
    device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    // The background, then the targets standing behind all scenery (layer 0), blended so that they can fade.
    mBackground.Draw(*this);
    device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(-1.0f));
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The alpha test drops texels of alpha 0, so transparent parts of a target write neither
    // colour nor depth.
    device->SetRenderState(D3DRS_ALPHAREF, 1);
    device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // The loop stops at the first target whose layer is not 0, so it depends on the layer-0
    // targets coming first in depth order; firstInFront marks where the last pass begins.
    auto firstInFront = mTargets.begin();
    for (; firstInFront != mTargets.end() && firstInFront->second->Layer() == 0; ++firstInFront)
        firstInFront->second->Draw(*this);

    // The level picture over them; then every target, nearest first, writes its depth (and its z-modifier the
    // depth of the scenery in front of it) without touching the colours.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    mLevelPicture.Draw(*this);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Blending with ZERO and ONE leaves the colour untouched while depth is still written.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Reverse order is the largest depth coordinate first, which is nearest the eye; with the LESS
    // test the first depth written at a pixel stays.
    for (auto it = mTargets.rbegin(); it != mTargets.rend(); ++it) {
        BillboardSprite* target = it->second;
        // A target that draws nothing also gets no z-modifier pass.
        if (!target->Draw(*this)) continue;
        if (target->ZModifier()) target->ZModifier()->Draw(*this);
    }

    // The targets in front of scenery, farthest first; each passes where its own depth was written and is
    // hidden where a nearer target or the scenery in front of it wrote a nearer one.
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    // LESSEQUAL lets a target pass where the depth pass stored its own depth exactly.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Ascending order draws the farthest first, so nearer targets blend over the farther ones.
    for (auto it = firstInFront; it != mTargets.end(); ++it)
        it->second->Draw(*this);
    // The bias goes back to 0 so that drawing after the scene is not affected.
    device->SetTextureStageState(0, D3DTSS_MIPMAPLODBIAS, FloatBits(0.0f));
}
