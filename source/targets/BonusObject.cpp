/*
 * Handles flying bonus objects. BonusPicture maps a scenario and a bonus to a picture name.
 * LaunchBonus clones the bonus's template onto layer 256 with a random straight-line velocity that
 * grows with game time. Update moves the object along that line on the bonus clock and fades it
 * after a hit, and Finished reports when it has faded out or fallen below the screen. The showing
 * times take new meanings here: mAppearStart is the launch time, and mDisappearStart and mGoneAt
 * bound the fade, staying equal until OnHit.
 */
#include "targets/BonusObject.h"

#include "crt.h"
#include "engine/DXGameRenderer.h"
#include "targets/TargetKinds.h"

namespace {

// clang-format off
constexpr const char* BONUS_PICTURES[9][3] = {
    {"FLYING_BigColt.png", "FLYING_Magnum.png", "FLYING_LaserGun.png"},
    {"FLYING_Shotgun.png", "FLYING_Rifle.png", "FLYING_double_barrelled_gun.png"},
    {"FLYING_Gatling.png", "FLYING_MachineGun.png", "FLYING_FuturistMachine.png"},
    {"FLYING_Watch.png", "FLYING_Watch.png", "FLYING_Watch.png"},
    {"FLYING_Turtle.png", "FLYING_Turtle.png", "FLYING_Turtle.png"},
    {"FLYING_Abacus.png", "FLYING_Abacus.png", "FLYING_Abacus.png"},
    {"FLYING_Dynamite.png", "FLYING_Dynamite.png", "FLYING_Dynamite.png"},
    {"FLYING_Gold_chest.png", "FLYING_Gold_chest.png", "FLYING_Gold_chest.png"},
    {"FLYING_Long-view.png", "FLYING_Long-view.png", "FLYING_Long-view.png"},
};
// clang-format on
constexpr uint32_t DYNAMITE = 6;
// Being above 254, this layer never gets a z-modifier from CreateZModifier.
constexpr uint32_t LAYER_IN_FRONT = 256;

} // namespace

const char* BonusPicture(uint32_t scenario, uint32_t bonus)
{
    // The row is the bonus and the column the scenario.
    return scenario < 3 && bonus < 9 ? BONUS_PICTURES[bonus][scenario] : nullptr;
}

BonusObject::~BonusObject()
{
    BonusObject::Clear();
}

void BonusObject::Clear()
{
    mVelocityX = mVelocityY = mStartX = mStartY = 0;
    mBonus = NO_BONUS;
    BillboardSprite::Clear();
}

DWORD BonusObject::BonusClock(const DXGameRenderer& renderer)
{
    // For example, 10000 ms of game time at a speed factor of 2 gives 5000.
    return static_cast<DWORD>(static_cast<float>(renderer.GameTime(false)) / renderer.SpeedFactor());
}

BonusObject* BonusObject::LaunchBonus(uint32_t bonus, DXGameRenderer& renderer,
                                      const std::vector<std::unique_ptr<BillboardSprite>>& templates)
{
    // A number beyond the list or an empty template slot gives null.
    if (bonus >= templates.size() || !templates[bonus]) return nullptr;
    const BillboardSprite& from = *templates[bonus];
    const float s = renderer.SpeedFactor();
    // Horizontal speed is 0.2..0.399 pixels per ms, with a random direction. Vertical speed is
    // (200..299) / 600, about 0.33..0.5.
    float vx = static_cast<float>(crt::rand() % 200 + 200) * 0.001f;
    if (crt::rand() % 2 != 0) vx = -vx;
    float vy = static_cast<float>(crt::rand() % 100 + 200) * 0.0016666667f;
    if (bonus == DYNAMITE) vx *= 0.1f, vy *= 0.1f;
    // The extra speed a grows with game time: at factor 1, k is 1250000, so 125000 ms adds 0.1 to
    // both speeds. It is added away from zero, so the object only gets faster in its own
    // direction.
    const float k = static_cast<float>(static_cast<DWORD>(1250000.0f / s));
    const float a = static_cast<float>(renderer.GameTime(false)) / k;
    vx = vx < 0 ? vx - a : vx + a;
    vy += a;
    // A template without a picture counts as size 0.
    const float width = static_cast<float>(from.Picture() ? from.Picture()->mPictureWidth : 0);
    const float height = static_cast<float>(from.Picture() ? from.Picture()->mPictureHeight : 0);
    // Leftward objects start at 400..799. Rightward ones start at 0..399, kept so that the whole
    // picture begins on screen.
    float startX = static_cast<float>(crt::rand() % 400);
    if (vx < 0)
        startX += 400;
    else
        startX = std::min(startX, SCREEN_WIDTH - width);
    // The picture's bottom row starts at y 0, so the object begins just above the screen.
    const float startY = 1.0f - height;
    // This relies on MakeBillboardOfType giving a BonusObject for bonus templates. Borders (0, 1)
    // give lower 0 and upper 1.
    auto* object = static_cast<BonusObject*>(const_cast<BillboardSprite&>(from).Clone(
        renderer, LAYER_IN_FRONT,
        D3DXVECTOR2(startX + renderer.ViewOffsetX(), startY + renderer.ViewOffsetY()), 1.0f, MoveNone, false,
        false, 0.0f, 1.0f, 0.0f, true, 0, 0, nullptr));
    object->mAppearStart = BonusClock(renderer);
    // Both are 0, so WasHit is false until OnHit.
    object->mDisappearStart = object->mGoneAt = 0;
    object->mVelocityX = vx;
    object->mVelocityY = vy;
    object->mStartX = startX;
    object->mStartY = startY;
    object->mBonus = static_cast<int32_t>(bonus);
    object->SetShown(false);
    return object;
}

bool BonusObject::Update(DWORD, DXGameRenderer& renderer)
{
    const DWORD t = BonusClock(renderer);
    // The difference is taken as signed, so a clock behind the launch time gives a negative
    // distance rather than a huge one.
    const float d = static_cast<float>(static_cast<int32_t>(t - mAppearStart));
    // The view offset is re-added every frame, so the path is fixed relative to the screen.
    const float x = mStartX + d * mVelocityX + renderer.ViewOffsetX();
    const float y = mStartY + d * mVelocityY + renderer.ViewOffsetY();
    SetTransform(D3DXVECTOR3(x, y, mWorld._43), GetScale(), IsMirroredX(), IsMirroredY());
    DWORD alpha = 255;
    if (WasHit()) {
        // With a 300 ms fade, 150 ms after the hit gives f 0.5 and alpha 127; from mGoneAt on,
        // alpha is 0.
        const float f = t < mGoneAt ? static_cast<float>(t - mDisappearStart) /
                                          static_cast<float>(mGoneAt - mDisappearStart)
                                    : 1.0f;
        alpha = static_cast<DWORD>((1.0f - f) * 255.0f);
    }
    // Alpha goes in the top byte over a white colour.
    ProjectVertices(renderer, BuildMovement(MoveNone, 0.0f, 0.0f), alpha << 24 | 0x00FFFFFF);
    const bool shown = y < static_cast<float>(SCREEN_HEIGHT) && alpha != 0;
    SetShown(shown);
    return shown;
}

bool BonusObject::OnHit(DXGameRenderer& renderer, int32_t& points)
{
    points = 0;
    if (WasHit()) return false;
    mDisappearStart = BonusClock(renderer);
    // The fade lasts at least 1 ms, so mGoneAt differs from mDisappearStart and WasHit turns true.
    mGoneAt = mDisappearStart + std::max<DWORD>(1, static_cast<DWORD>(300.0f * renderer.SpeedFactor()));
    return true;
}

bool BonusObject::Finished(const DXGameRenderer& renderer) const
{
    const DWORD t = BonusClock(renderer);
    if (WasHit() && t >= mGoneAt) return true;
    // The view offset is taken off to compare in screen rows.
    return GetPosition().y - renderer.ViewOffsetY() >= static_cast<float>(SCREEN_HEIGHT);
}
