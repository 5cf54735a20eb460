#pragma once
// The lights of the heads-up display. Its text meshes are lit by one directional light each, and each light
// has an ambient part: a texture factor that is added to the lit colour while its text is drawn. The lights
// are set on the device at every device set-up; a text selects its light before it is drawn.
#include <cstdint>

#include "d3d8.h"

struct HudLight {
    float r, g, b;   // diffuse colour
    D3DCOLOR factor; // D3DRS_TEXTUREFACTOR while the light's text is drawn
    float x, y, z;   // direction in which the light shines
};

constexpr int HUD_LIGHT_COUNT = 10;

// Light indices, by what they light.
enum HudLightIndex : int {
    LIGHT_NEGATIVE_SCORE = 0, // negative floating scores
    LIGHT_POSITIVE_SCORE = 1, // positive floating scores, messages
    LIGHT_BEST_SCORE = 2, // the best-score line (its colour changes once the score is above the table's best)
    LIGHT_SCORE = 3,      // the score display
    LIGHT_NEUTRAL = 4,    // bonus weapon seconds; its factor is the ambient factor of the heads-up pictures
    LIGHT_MULTIPLIER = 5, // multiplier
    LIGHT_TITLE_PASSED = 6, // end screen title when the level is passed
    LIGHT_TITLE_FAILED = 7, // end screen title otherwise
    LIGHT_END_LINES = 8,    // end screen lines
    LIGHT_END_PROMPT = 9,   // end screen prompt, pulsing
};

// clang-format off
inline constexpr HudLight HUD_LIGHTS[HUD_LIGHT_COUNT] = {
    //  r      g      b     factor       direction
    {0.90f, 0.20f, 0.00f, 0x30300000, -5.0f, 2.5f, -10.0f},
    {0.20f, 0.90f, 0.00f, 0x30003000, -5.0f, 2.5f, -10.0f},
    {0.56f, 0.00f, 0.00f, 0x20200000,  5.0f, 2.5f, -10.0f},
    {1.26f, 0.56f, 0.00f, 0x30303000,  5.0f, 2.5f, -10.0f},
    {0.77f, 0.77f, 0.77f, 0x20202020,  5.0f, 2.5f, -10.0f},
    {0.24f, 1.08f, 0.00f, 0x30001000,  5.0f, 2.5f, -10.0f},
    {2.00f, 1.60f, 0.40f, 0x30301000,  5.0f, 2.5f, -10.0f},
    {1.80f, 0.80f, 0.00f, 0x30301500,  5.0f, 2.5f, -10.0f},
    {0.10f, 0.70f, 0.00f, 0x30103000,  5.0f, 2.5f, -10.0f},
    {0.10f, 0.70f, 0.00f, 0x30103000,  5.0f, 2.5f, -10.0f}, // colour times the pulse
};
// Light 2 once the score is above the table's best.
inline constexpr HudLight BEST_SCORE_BEATEN_LIGHT =
    {0.00f, 0.48f, 0.00f, 0x20002000,  5.0f, 2.5f, -10.0f};
// clang-format on

// Sets the ten lights, all disabled, with light 2 for a best score not yet beaten and light 9 at the start of
// its pulse.
void SetHudLights(IDirect3DDevice8* device);
// Light 2, recomputed at every score change.
void SetBestScoreLight(IDirect3DDevice8* device, bool beaten);
// Light 9 with its colour times the pulse value.
void SetPromptLight(IDirect3DDevice8* device, float pulse);

// The pulse of light 9, from 0.4 up to 1.0 and back within two seconds, starting 1000 ms after the end
// display time.
float PromptPulse(uint32_t frameTime, uint32_t endDisplayTime);

// The texture factor that goes with a light.
D3DCOLOR HudLightFactor(int light, bool bestScoreBeaten = false);
// Makes the light the only one enabled and sets its texture factor.
void UseHudLight(IDirect3DDevice8* device, int light, bool bestScoreBeaten = false);

// Render states for the lit text meshes: lighting on, the texture factor added to the lit colour, blending by
// the material's alpha, depth test and write, counter-clockwise faces culled.
void SetHudTextStates(IDirect3DDevice8* device);
