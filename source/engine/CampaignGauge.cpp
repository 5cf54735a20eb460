/*
 * Keeps a campaign level's achieved and required percentages and draws them as a bar over the
 * scene. Start sets both to one percentage; each Update then recomputes the requirement from the
 * game time and the achievement from the hit counts. Draw renders a dark frame, a fill whose
 * length and red-to-green colour follow the achieved share, and a white mark at the required
 * share, and does nothing unless Start was given shown.
 */
#include "engine/CampaignGauge.h"

#include <algorithm>

#include "engine/DXGameRenderer.h"
#include "targets/SpriteBase.h"

namespace {

constexpr int32_t FEW_ENEMIES = 40;
constexpr float BAR_LEFT = 120.0f, BAR_TOP = 14.0f, BAR_WIDTH = 200.0f, BAR_HEIGHT = 10.0f;
constexpr float BAR_DEPTH = 16512.0f;

struct ColourVertex {
    float x, y, z;
    D3DCOLOR colour;
};

// From red at 0 % through yellow to green at 100 %.
D3DCOLOR GaugeColour(int32_t percent)
{
    const int32_t p = std::clamp(percent, 0, 100);
    // Only one channel falls at a time: p = 25 gives red 255 and green 127, and p = 75 gives red
    // 127 and green 255.
    const uint32_t red = p < 50 ? 255u : static_cast<uint32_t>(255 * (100 - p) / 50);
    const uint32_t green = p > 50 ? 255u : static_cast<uint32_t>(255 * p / 50);
    return 0xE0000000u | red << 16 | green << 8 | 0x20u;
}

} // namespace

void CampaignGauge::Start(bool shown, int32_t percent, uint32_t gaugeTime)
{
    mShown = shown;
    mAchieved = mRequired = percent;
    // The floor of 1 keeps the division in Update from dividing by zero.
    mGaugeTime = std::max(1u, gaugeTime);
}

void CampaignGauge::Update(uint32_t gameTime, uint32_t enemiesAppeared, uint32_t enemiesHit,
                           uint32_t friendsHit)
{
    // The requirement drops one point per mGaugeTime ms: a gauge time of 20000 at game time 61000
    // gives 97. It can go below 0; Draw clamps it.
    mRequired = 100 - static_cast<int32_t>(gameTime / mGaugeTime);
    // With no enemy seen yet, the achieved value stays as it was (Start's percent at first).
    if (enemiesAppeared == 0) return;
    const int32_t a = static_cast<int32_t>(enemiesAppeared), h = static_cast<int32_t>(enemiesHit);
    const int32_t f = static_cast<int32_t>(friendsHit);
    // Below 40 enemies the ratio starts full and each unhit enemy costs a fortieth: 10 appeared
    // and 8 hit gives 38/40, so 95. From 40 on it is hits over appearances: 40 hits of 50 with one
    // friend hit gives 35/50, so 70. Each friend hit counts as five lost hits.
    const float ratio = a < FEW_ENEMIES ? static_cast<float>(FEW_ENEMIES - 5 * f - a + h) / FEW_ENEMIES
                                        : static_cast<float>(h - 5 * f) / static_cast<float>(a);
    mAchieved = std::max(0, static_cast<int32_t>(ratio * 100.0f));
}

void CampaignGauge::Draw(const DXGameRenderer& game) const
{
    if (!mShown) return;
    IDirect3DDevice8* device = game.Device();
    const float ox = game.ViewOffsetX(), oy = game.ViewOffsetY();
    auto rect = [&](float x0, float y0, float x1, float y1, D3DCOLOR c) {
        // Two triangles cover the rectangle; adding the view offset keeps the bar fixed on screen
        // while the camera moves.
        const ColourVertex v[6] = {{x0 + ox, y0 + oy, BAR_DEPTH, c}, {x1 + ox, y1 + oy, BAR_DEPTH, c},
                                   {x0 + ox, y1 + oy, BAR_DEPTH, c}, {x0 + ox, y0 + oy, BAR_DEPTH, c},
                                   {x1 + ox, y0 + oy, BAR_DEPTH, c}, {x1 + ox, y1 + oy, BAR_DEPTH, c}};
        device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ColourVertex));
    };
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTexture(0, nullptr);
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    const float filled = BAR_WIDTH * static_cast<float>(std::clamp(mAchieved, 0, 100)) / 100.0f;
    // A requirement of 97 puts the mark at 120 + 194 = 314.
    const float mark = BAR_LEFT + BAR_WIDTH * static_cast<float>(std::clamp(mRequired, 0, 100)) / 100.0f;
    // The frame reaches 2 px past the bar on every side; the mark below reaches 5 px above and
    // below it.
    rect(BAR_LEFT - 2, BAR_TOP - 2, BAR_LEFT + BAR_WIDTH + 2, BAR_TOP + BAR_HEIGHT + 2, 0xA0202020);
    rect(BAR_LEFT, BAR_TOP, BAR_LEFT + filled, BAR_TOP + BAR_HEIGHT, GaugeColour(mAchieved));
    rect(mark - 1, BAR_TOP - 5, mark + 1, BAR_TOP + BAR_HEIGHT + 5, 0xFFFFFFFF);
}
