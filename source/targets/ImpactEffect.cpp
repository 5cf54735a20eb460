/*
 * Creates and animates short particle bursts at a hit point. Start places each burst's particles
 * there with random velocities scaled by depth, possibly turned away from nearby scenery, and
 * derives a tinted colour. Each frame, Update moves the particles, drops those that sink behind
 * scenery or find the shared list full, and appends the rest to a file-wide point array.
 * DrawPoints sends that whole array in one point-list call and empties it, so every Update of a
 * frame must come before DrawPoints. SetPointStates sets the blending the points rely on, and
 * ClearPoints drops a frame's points unsent.
 */
#include "targets/ImpactEffect.h"

#include <algorithm>
#include <cstring>

#include "crt.h"
#include "engine/DXGameRenderer.h"

namespace {

// DrawPrimitiveUP strides by sizeof(Point), so the layout must be exactly three floats and a
// 32-bit colour, as D3DFVF_XYZ | D3DFVF_DIFFUSE expects.
static_assert(sizeof(ImpactEffect::Point) == 16);

// Filled by every burst's Update since the last DrawPoints or ClearPoints; gPointCount never
// passes MAX_POINTS because Update checks before each append.
ImpactEffect::Point gPoints[ImpactEffect::MAX_POINTS];
uint32_t gPointCount = 0;
uint32_t gPointsDrawn = 0; // by the last DrawPoints

// A burst lasts 1000 ms of game time: alpha stays at its start value until 667 ms, then falls
// linearly to 0 over the remaining 333.
constexpr DWORD BURST_MS = 1000;
constexpr DWORD FADE_FROM_MS = 667;
constexpr DWORD FADE_MS = 333;

} // namespace

void ImpactEffect::Start(float x, float y, uint32_t depth, uint16_t colour, const DXGameRenderer& renderer,
                         bool testNeighbours, uint8_t alpha)
{
    // Clamping keeps the count at most 25 and the speed denominator below positive (16000 - 255 x
    // 29.41 = 8500).
    depth = std::min(depth, 255u);
    mStartTime = renderer.GameTime(false);
    // 12 particles at depth 0 and 25 (MAX_PARTICLES) at 255; depth 128 gives 128 x 13 / 255 = 6,
    // so 18.
    mCount = depth * 13 / 255 + 12;
    bool blockedLeft = false, blockedRight = false, blockedUp = false, blockedDown = false;
    if (testNeighbours) {
        const LayerData& picture = renderer.DepthPicture();
        const int px = static_cast<int>(x), py = static_cast<int>(y);
        // Three pixels are sampled in each direction; a direction is blocked when any of them has
        // a depth value greater than the hit's.
        for (int d = 1; d <= 3; ++d) {
            blockedLeft = blockedLeft || picture.At(px - d, py) > depth;
            blockedRight = blockedRight || picture.At(px + d, py) > depth;
            blockedUp = blockedUp || picture.At(px, py - d) > depth;
            blockedDown = blockedDown || picture.At(px, py + d) > depth;
        }
        // Each axis walled on one side only loses a quarter, rounded down: 25 becomes 19, then 15
        // when both axes are.
        if (blockedLeft != blockedRight) mCount -= mCount / 4;
        if (blockedUp != blockedDown) mCount -= mCount / 4;
    }
    // f runs from 1/16000 at depth 0 to 1/8500 at depth 255, so deeper values throw faster.
    const float f = 1.0f / (16000.0f - static_cast<float>(depth) * 29.411764f);
    for (uint32_t i = 0; i < mCount; ++i) {
        // vx lies in [-225, 224] x f and vy in [-500, 299] x f, so the vertical spread leans
        // towards negative y.
        float vx = static_cast<float>(crt::rand() % 450 - 225) * f;
        float vy = static_cast<float>(crt::rand() % 800 - 500) * f;
        // Only a one-sided wall turns particles back (walls on both sides count as neither).
        if (blockedLeft != blockedRight && ((vx < 0 && blockedLeft) || (vx > 0 && blockedRight))) vx = -vx;
        if (blockedUp != blockedDown && ((vy < 0 && blockedUp) || (vy > 0 && blockedDown))) vy = -vy;
        mVelocities[i][0] = vx;
        mVelocities[i][1] = vy;
        mPositions[i][0] = x;
        mPositions[i][1] = y;
        // z uses the same scale of depth x 64 that Update compares the depth picture against.
        mPositions[i][2] = static_cast<float>(depth) * 64.0f;
    }
    // Each 5-bit channel is widened to 0-255: 31 gives 255, 16 gives 16 x 255 / 31 = 131.
    uint32_t c[3] = {(colour >> 10 & 31u) * 255 / 31, (colour >> 5 & 31u) * 255 / 31,
                     (colour & 31u) * 255 / 31};
    // Dark colours (every channel below 191) are raised by 30 and scaled by 1.9, with k cut so the
    // brightest reaches at most 350 before the 255 clamp. For example, 100 becomes 247, while a
    // 180 channel becomes 210, so k = 350 / 210 and it clamps at 255. Other colours are dimmed to
    // 32%.
    if (c[0] < 191 && c[1] < 191 && c[2] < 191) {
        float k = 1.9f;
        for (uint32_t& channel : c)
            channel += 30;
        for (uint32_t channel : c)
            if (static_cast<float>(channel) * k > 350.0f) k = 350.0f / static_cast<float>(channel);
        for (uint32_t& channel : c)
            channel = std::min(255u, static_cast<uint32_t>(static_cast<float>(channel) * k));
    } else {
        for (uint32_t& channel : c)
            channel = static_cast<uint32_t>(static_cast<float>(channel) * 0.32f);
    }
    // The top byte holds the start alpha, which Update reads back as the fade's starting value.
    mColour = static_cast<D3DCOLOR>(alpha) << 24 | c[0] << 16 | c[1] << 8 | c[2];
}

bool ImpactEffect::Update(const DXGameRenderer& renderer)
{
    const DWORD e = renderer.GameTime(false) - mStartTime;
    // Once the time is up, the burst reports itself over without appending or removing its
    // particles.
    if (e >= BURST_MS) return true;
    const DWORD startAlpha = mColour >> 24;
    // With start alpha 255 at e = 833: 255 - 166 x 255 / 333 = 128. Because e stays below 1000,
    // the result never drops below 0.
    const DWORD alpha =
        e < FADE_FROM_MS ? startAlpha : startAlpha - ((e - FADE_FROM_MS) * startAlpha) / FADE_MS;
    const D3DCOLOR colour = (mColour & 0x00FFFFFFu) | (std::min<DWORD>(alpha, 255) << 24);
    const float dt = static_cast<float>(renderer.FrameDelta());
    const float ef = static_cast<float>(e);
    // g ramps to 1000 over the first 769 ms. It shifts vertical motion from the particle's own vy
    // to a steady 0.016 per ms of positive-y drift, while horizontal speed falls from vx to 0.1 vx
    // over the second.
    const float g = std::min(ef * 1.3f, 1000.0f);
    const LayerData& depth = renderer.DepthPicture();
    // i only advances for a kept particle, because RemoveParticle moves the last particle into
    // slot i, which must be examined next.
    for (uint32_t i = 0; i < mCount;) {
        // A particle ends when the list is full or when it has moved behind the scenery.
        bool keep = gPointCount < MAX_POINTS;
        float* p = mPositions[i];
        if (keep) {
            const float vx = mVelocities[i][0], vy = mVelocities[i][1];
            p[0] += dt * (vx * 0.1f + (1000.0f - ef) * vx * 0.9f * 0.001f);
            p[1] += dt * (g * 0.000016f + (1000.0f - g) * vy * 0.001f);
            // A particle is kept while the depth value at its pixel, times 64, does not exceed its
            // z. Outside the picture At gives 0, so it stays.
            keep =
                static_cast<float>(depth.At(static_cast<int>(p[0]), static_cast<int>(p[1]))) * 64.0f <= p[2];
        }
        if (!keep) {
            RemoveParticle(i);
            continue;
        }
        // Every point of this burst carries the same fading colour.
        gPoints[gPointCount++] = {p[0], p[1], p[2], colour};
        ++i;
    }
    return mCount == 0;
}

void ImpactEffect::RemoveParticle(uint32_t i)
{
    // Swap removal: positions and velocities move together so each index keeps its pair, but
    // particle order is not kept.
    --mCount;
    std::memcpy(mVelocities[i], mVelocities[mCount], sizeof mVelocities[i]);
    std::memcpy(mPositions[i], mPositions[mCount], sizeof mPositions[i]);
}

void ImpactEffect::DrawPoints(IDirect3DDevice8* device)
{
    // The count is recorded before the early return, so PointsDrawn reads 0 after an empty frame.
    gPointsDrawn = gPointCount;
    if (gPointCount == 0) return;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // With an identity world matrix the positions are used as stored; clearing texture 0 leaves
    // only the diffuse colour.
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->SetTexture(0, nullptr);
    device->DrawPrimitiveUP(D3DPT_POINTLIST, gPointCount, gPoints, sizeof(Point));
    // Emptying the array gives the next frame's bursts the full MAX_POINTS of room again.
    gPointCount = 0;
}

void ImpactEffect::SetPointStates(IDirect3DDevice8* device)
{
    // LESSEQUAL lets points at exactly a surface's depth pass; source-alpha blending applies the
    // fade alpha Update writes.
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
}

uint32_t ImpactEffect::PointCount()
{
    return gPointCount;
}
uint32_t ImpactEffect::PointsDrawn()
{
    return gPointsDrawn;
}
// Only the first PointCount entries are meaningful.
const ImpactEffect::Point* ImpactEffect::Points()
{
    return gPoints;
}
// Unlike DrawPoints, this leaves PointsDrawn unchanged.
void ImpactEffect::ClearPoints()
{
    gPointCount = 0;
}
