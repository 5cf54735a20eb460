// The heads-up display's lights on a device: the table's colours and directions, one light at a time with its
// texture factor, the best-score colours and the prompt's pulse.
#include "HudTestSupport.h"

#include "engine/HudLights.h"

using namespace hudtest;

// Checks the light table that SetHudLights writes to the device, then how UseHudLight,
// SetBestScoreLight, PromptPulse and SetPromptLight change it. SetHudLights must run first: every
// later check reads the lights it set. Each of the HUD_LIGHT_COUNT lights is directional, and all
// start disabled. UseHudLight then turns on exactly one light and sets the texture factor that
// goes with it.
TEST(HudLights, TheTenLightsAreSetAndUsedOneAtATime)
{
    d3dtest::Device device;
    ASSERT_TRUE(device);
    SetHudLights(device.get());
    // Colours are compared with FLOAT_EQ because some are products, such as light 9's 0.1 and 0.7
    // scaled by its pulse of 0.4.
    const float colours[HUD_LIGHT_COUNT][3] = {{0.9f, 0.2f, 0},    {0.2f, 0.9f, 0},       {0.56f, 0, 0},
                                               {1.26f, 0.56f, 0},  {0.77f, 0.77f, 0.77f}, {0.24f, 1.08f, 0},
                                               {2.0f, 1.6f, 0.4f}, {1.8f, 0.8f, 0},       {0.1f, 0.7f, 0},
                                               {0.04f, 0.28f, 0}}; // light 9 at the start of its pulse (0.4)
    // One factor per light, read back from D3DRS_TEXTUREFACTOR after that light is used.
    const D3DCOLOR factors[HUD_LIGHT_COUNT] = {0x30300000, 0x30003000, 0x20200000, 0x30303000, 0x20202020,
                                               0x30001000, 0x30301000, 0x30301500, 0x30103000, 0x30103000};
    for (int i = 0; i < HUD_LIGHT_COUNT; ++i) {
        D3DLIGHT8 light{};
        ASSERT_EQ(device->GetLight(i, &light), D3D_OK) << i;
        EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
        EXPECT_FLOAT_EQ(light.Diffuse.r, colours[i][0]) << i;
        EXPECT_FLOAT_EQ(light.Diffuse.g, colours[i][1]) << i;
        EXPECT_FLOAT_EQ(light.Diffuse.b, colours[i][2]) << i;
        // Only lights 0 and 1 shine from x = -5; all others share x = 5, y = 2.5 and z = -10.
        EXPECT_EQ(light.Direction.x, i < 2 ? -5.0f : 5.0f) << i;
        EXPECT_EQ(light.Direction.y, 2.5f);
        EXPECT_EQ(light.Direction.z, -10.0f);
        // Starting from TRUE means a GetLightEnable call that writes nothing fails the check.
        BOOL enabled = TRUE;
        device->GetLightEnable(i, &enabled);
        EXPECT_FALSE(enabled) << i;
    }
    // Each call must also turn off the light chosen before it, so every light is checked on each
    // pass.
    for (int used = 0; used < HUD_LIGHT_COUNT; ++used) {
        UseHudLight(device.get(), used);
        for (int i = 0; i < HUD_LIGHT_COUNT; ++i) {
            BOOL enabled = FALSE;
            device->GetLightEnable(i, &enabled);
            EXPECT_EQ(enabled != FALSE, i == used) << "using " << used << ", light " << i;
        }
        DWORD factor = 0;
        device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
        EXPECT_EQ(factor, factors[used]) << used;
    }
}

// The best-score light switches between green and red, and the prompt light's strength follows
// PromptPulse.
TEST(HudLights, BestScoreTurnsGreenAndThePromptPulses)
{
    d3dtest::Device device;
    ASSERT_TRUE(device);
    SetHudLights(device.get());
    D3DLIGHT8 light{};
    DWORD factor = 0;
    SetBestScoreLight(device.get(), true);
    UseHudLight(device.get(), LIGHT_BEST_SCORE, true);
    device->GetLight(LIGHT_BEST_SCORE, &light);
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_EQ(light.Diffuse.r, 0.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.g, 0.48f);
    EXPECT_EQ(factor, 0x20002000u);
    SetBestScoreLight(device.get(), false);
    UseHudLight(device.get(), LIGHT_BEST_SCORE, false);
    device->GetLight(LIGHT_BEST_SCORE, &light);
    device->GetRenderState(D3DRS_TEXTUREFACTOR, &factor);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0.56f);
    EXPECT_EQ(factor, 0x20200000u);

    // From 1000 ms after the end display time: up from 0.4 to 1.0 in a second, down again in the next.
    struct Case {
        uint32_t frameTime, endDisplayTime;
        float pulse;
    };
    // The pulse stays at 0.4 until 1000 ms after the end display time, and also for frame times
    // before it (100). After that it rises and falls by 0.6 per second over a 2000 ms cycle: 8250
    // is 250 ms into the second cycle, so 0.4 + 0.15 = 0.55.
    const Case cases[] = {{5000, 5000, 0.4f}, {5999, 5000, 0.4f}, {100, 5000, 0.4f},  {6000, 5000, 0.4f},
                          {6500, 5000, 0.7f}, {7000, 5000, 1.0f}, {7500, 5000, 0.7f}, {7999, 5000, 0.4006f},
                          {8000, 5000, 0.4f}, {8250, 5000, 0.55f}};
    for (const Case& c : cases)
        EXPECT_NEAR(PromptPulse(c.frameTime, c.endDisplayTime), c.pulse, 1e-4f) << c.frameTime;
    // The prompt colour scales linearly with the pulse: 0.5 × 0.1 = 0.05 red and 0.5 × 0.7 = 0.35
    // green.
    SetPromptLight(device.get(), 0.5f);
    device->GetLight(LIGHT_END_PROMPT, &light);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0.05f);
    EXPECT_FLOAT_EQ(light.Diffuse.g, 0.35f);
}
