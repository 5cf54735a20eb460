#pragma once
// Fixtures for the targets' tests: the game with the state the targets read (game mode, difficulty, the
// timeline clock) set through its own fields, a small scene to place targets in, and helpers to start, move
// and look at them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/DXGameRenderer.h"
#include "platform_testing.h"
#include "support/GameFixture.h"
#include "support/LevelFiles.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/BonusObject.h"
#include "targets/MovingBillbSprite.h"

namespace targettest {

// The game whose mode, difficulty and clock a test sets. The clock stays the game's own: the level clock is
// frozen at 0 and the timeline offset carries the time, so GameTime(true) reads exactly that time.
class TestGame : public DXGameRenderer {
  public:
    void SetMode(uint32_t mode) { mMode = mode; }
    void SetDifficulty(uint32_t difficulty) { mDifficulty = difficulty; }
    void SetGameTime(DWORD time)
    {
        mClockFrozen = true;
        mFrozenTime = 0;
        mTimelineOffset = time;
        mTimeLimit = 0;
        mTimeline = nullptr;
    }
    void AddDuelTarget(BillboardSprite* target) { mDuelTargets.push_back(target); }
    // The level clock itself stopped at a time: GameTime(false) reads it, the timeline its scaled value.
    void SetPlayTime(DWORD time)
    {
        mClockFrozen = true;
        mFrozenTime = time;
        mTimelineOffset = 0;
        mTimeLimit = 0;
        mTimeline = nullptr;
    }
    void SetFrameDelta(DWORD delta) { mFrameDelta = delta; }
    // The bonus picture list of a scenario, and a bonus object launched from it into the scene.
    void BuildBonusTemplates(uint32_t scenario)
    {
        mScenario = scenario;
        BuildBonusList();
    }
    const std::vector<std::unique_ptr<BillboardSprite>>& BonusTemplates() const { return mBonusTemplates; }
    BonusObject* Launch(uint32_t bonus) { return LaunchBonus(bonus); }
};

// Colours of the scene (0xRRGGBB as the picture files hold them).
constexpr uint32_t kSky = 0x6080B0, kWall = 0xA05030, kGround = 0x407030, kMagenta = 0xFF00FF;
// The target picture: a green body with a red band at its left edge, a blue one at its right, a yellow one
// along its top and a cyan one along its bottom, and a transparent hole in the middle.
constexpr uint32_t kLeftBand = 0xE03030, kRightBand = 0x3030E0, kTopBand = 0xE0E030, kBottomBand = 0x30E0E0,
                   kBody = 0x30C030, kNearColour = 0xA030C0;
// Its size is a power of two, as the texture loader would otherwise stretch it.
constexpr int kTargetWidth = 32, kTargetHeight = 64;
constexpr int kBand = 6;
constexpr int kHoleLeft = 12, kHoleTop = 24, kHoleWidth = 8, kHoleHeight = 16;
// The house of the depth picture: x 330 to 469, y 300 to 559 at depth 200; the ground from y 560 on at 250;
// the sky behind everything at 0.
constexpr int kHouseLeft = 330, kHouseRight = 470, kHouseTop = 300, kGroundTop = 560;
constexpr uint8_t kHouseDepth = 200, kGroundDepth = 250;

inline uint32_t TargetTexel(int x, int y)
{
    if (x >= kHoleLeft && x < kHoleLeft + kHoleWidth && y >= kHoleTop && y < kHoleTop + kHoleHeight)
        return kMagenta;
    if (x < kBand) return kLeftBand;
    if (x >= kTargetWidth - kBand) return kRightBand;
    if (y < kBand) return kTopBand;
    if (y >= kTargetHeight - kBand) return kBottomBand;
    return kBody;
}

inline bool InHouse(int x, int y)
{
    return x >= kHouseLeft && x < kHouseRight && y >= kHouseTop && y < kGroundTop;
}

// Whether a drawn pixel (0xFFRRGGBB) shows a colour, within the rounding of 16-bit textures.
inline bool Shows(uint32_t pixel, uint32_t colour, int tolerance = 10)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) >
            tolerance)
            return false;
    return true;
}

class TargetsFixture : public gametest::GameRendererFixtureOf<TestGame> {
  protected:
    void SetUp() override
    {
        GameRendererFixtureOf<TestGame>::SetUp();
        dir.Write("Data/LevelImage/level.bmp", gametest::Bmp24(800, 600, [](int x, int y) {
                      return y >= kGroundTop ? kGround : InHouse(x, y) ? kWall : kMagenta;
                  }));
        dir.Write("Data/LevelImage/LevelBackground/sky.bmp",
                  gametest::Bmp24(800, 600, [](int, int) { return kSky; }));
        dir.Write("Data/LevelImage/DepthBuffer/depth.bmp",
                  gametest::DepthBmp(800, 600, [](int x, int y) -> uint8_t {
                      return y >= kGroundTop ? kGroundDepth : InHouse(x, y) ? kHouseDepth : 0;
                  }));
        dir.Write("Data/BillboardGfx/target.bmp", gametest::Bmp24(kTargetWidth, kTargetHeight, TargetTexel));
        dir.Write("Data/BillboardGfx/near.bmp",
                  gametest::Bmp24(kTargetWidth, kTargetHeight, [](int x, int y) {
                      return TargetTexel(x, y) == kMagenta ? kMagenta : kNearColour;
                  }));
    }

    // Writes the level with the scene's pictures and these sections, and loads it.
    void Load(const std::map<std::string, std::string>& sections)
    {
        dir.Write(
            "Data/Level/test.lvl",
            gametest::LevelText(7, sections,
                                "LevelImage=level.bmp\r\nBackgroundImage=sky.bmp\r\nDepthImage=depth.bmp\r\n"
                                "Music=none.ogg\r\n"));
        renderer.LoadLevel("Data\\Level\\test.lvl");
    }

    BillboardSprite& Target(size_t n) { return *renderer.Billboards().at(n); }
    MovingBillbSprite& PathTarget(size_t n) { return dynamic_cast<MovingBillbSprite&>(Target(n)); }

    // Starts every billboard at the offset with the difficulty, one wave entry each, in the game's mode.
    void StartAll(DWORD offset, uint32_t difficulty)
    {
        wave = BillboardWave();
        for (const auto& billboard : renderer.Billboards())
            wave.AddEntry({billboard.get(), offset, difficulty}, true);
        for (UINT i = 0; i < wave.mEntries.size(); ++i)
            wave.mEntries[i].billboard->Start(wave, i, renderer);
    }

    // The game's frame at a time: the clock, every target updated in the drawing order, the scene drawn.
    void DrawAt(DWORD time)
    {
        renderer.SetGameTime(time);
        for (const auto& [depth, target] : renderer.Targets())
            target->Update(time, renderer);
        renderer.Render();
        frame = Frame();
    }
    uint32_t Pixel(int x, int y) const
    {
        return frame.at(static_cast<size_t>(y) * 800 + static_cast<size_t>(x));
    }
    bool Scenery(int x, int y) const
    {
        const uint32_t pixel = Pixel(x, y);
        return Shows(pixel, kSky) || Shows(pixel, kWall) || Shows(pixel, kGround);
    }

    // A shot at a screen pixel's centre, as the game casts it: from the eye, straight into the scene.
    bool Shoot(BillboardSprite& target, int x, int y, UINT& texelX, UINT& texelY)
    {
        const D3DXVECTOR3 eye = renderer.Eye();
        return target.HitTest(
            D3DXVECTOR3(static_cast<float>(x) + eye.x, static_cast<float>(y) + eye.y, eye.z),
            D3DXVECTOR3(0, 0, -1), texelX, texelY);
    }
    bool Shoot(BillboardSprite& target, int x, int y)
    {
        UINT texelX = 0, texelY = 0;
        return Shoot(target, x, y, texelX, texelY);
    }

    // With QV_TARGET_PICTURES naming a folder, the frame drawn last is kept there as a PNG.
    void KeepPicture(const std::string& name) const
    {
        const char* folder = std::getenv("QV_TARGET_PICTURES");
        if (!folder || !*folder) return;
        platform::testing::SavePixelsPng(std::string(folder) + "/" + name + ".png", frame, 800, 600);
    }

    BillboardWave wave;
    std::vector<uint32_t> frame;
};

} // namespace targettest
