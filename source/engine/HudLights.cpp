/*
 * Sets up the Direct3D lights and render states used to draw HUD text. SetHudLights defines every
 * HUD light as a directional light and leaves all of them off. SetHudTextStates makes each pixel's
 * colour the lit diffuse plus a texture factor, with alpha taken from the diffuse. UseHudLight
 * then switches on the one light each piece of text uses, together with its factor. The end
 * prompt's light is rebuilt at the brightness PromptPulse gives.
 */
#include "engine/HudLights.h"

#include <cstdint>

namespace {

void SetLight(IDirect3DDevice8* device, int index, const HudLight& light, float brightness = 1.0f)
{
    D3DLIGHT8 d3dLight{};
    d3dLight.Type = D3DLIGHT_DIRECTIONAL;
    // Brightness scales red, green and blue only; alpha stays 1.
    d3dLight.Diffuse = {light.r * brightness, light.g * brightness, light.b * brightness, 1.0f};
    d3dLight.Direction = {light.x, light.y, light.z};
    device->SetLight(static_cast<DWORD>(index), &d3dLight);
}

// Where the pulse of light 9 starts, after the end display time, and how long one rise and fall takes.
constexpr int64_t PULSE_DELAY = 1000;
constexpr int64_t PULSE_PERIOD = 2000;
constexpr float PULSE_BASE = 0.4f;
constexpr float PULSE_RATE = 0.0006f;

} // namespace

void SetHudLights(IDirect3DDevice8* device)
{
    for (int i = 0; i < HUD_LIGHT_COUNT; ++i) {
        // The prompt light starts at the pulse's lowest brightness.
        SetLight(device, i, HUD_LIGHTS[i], i == LIGHT_END_PROMPT ? PULSE_BASE : 1.0f);
        device->LightEnable(static_cast<DWORD>(i), FALSE);
    }
}

void SetBestScoreLight(IDirect3DDevice8* device, bool beaten)
{
    SetLight(device, LIGHT_BEST_SCORE, beaten ? BEST_SCORE_BEATEN_LIGHT : HUD_LIGHTS[LIGHT_BEST_SCORE]);
}

void SetPromptLight(IDirect3DDevice8* device, float pulse)
{
    SetLight(device, LIGHT_END_PROMPT, HUD_LIGHTS[LIGHT_END_PROMPT], pulse);
}

float PromptPulse(uint32_t frameTime, uint32_t endDisplayTime)
{
    // Time past the pulse's start, held at 0 before it. For example, e = 0 gives 0.4, e = 1000
    // gives 1.0, and e = 1500 gives 1.3, which folds to 0.7, so the brightness rises and falls
    // between 0.4 and 1 every 2000.
    int64_t e = int64_t{frameTime} - (int64_t{endDisplayTime} + PULSE_DELAY);
    if (e < 0) e = 0;
    float v = static_cast<float>(e % PULSE_PERIOD) * PULSE_RATE + PULSE_BASE;
    if (v > 1.0f) v = 2.0f - v;
    return v;
}

D3DCOLOR HudLightFactor(int light, bool bestScoreBeaten)
{
    if (light == LIGHT_BEST_SCORE && bestScoreBeaten) return BEST_SCORE_BEATEN_LIGHT.factor;
    return HUD_LIGHTS[light].factor;
}

void UseHudLight(IDirect3DDevice8* device, int light, bool bestScoreBeaten)
{
    for (int i = 0; i < HUD_LIGHT_COUNT; ++i)
        device->LightEnable(static_cast<DWORD>(i), i == light);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, HudLightFactor(light, bestScoreBeaten));
}

void SetHudTextStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}
