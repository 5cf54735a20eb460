/*
 * Creates, ages and draws the score figures that float up from hits. Add builds a figure with
 * MakeFigure and files it by sign. Update drops figures whose LIFETIME has passed, and Draw draws
 * each non-empty list under its own light. Rise and Alpha compute each figure's offset and opacity
 * from the game time elapsed since it started.
 */
#include "engine/FloatingScores.h"

#include <cstdlib>

#include "engine/HudLights.h"
#include "engine/MeshFont.h"

FloatingScores::Figure FloatingScores::MakeFigure(float x, float y, int score, uint32_t time,
                                                  float characterWidth, float characterHeight,
                                                  float screenWidth)
{
    Figure figure;
    figure.startTime = time;
    // The absolute value is taken as long long, so even the most negative int gets its digits; the
    // sign is kept only in positive.
    figure.text = std::to_string(std::llabs(static_cast<long long>(score)));
    figure.positive = score >= 0;
    const float length = static_cast<float>(figure.text.size());
    figure.x = x - characterWidth * length * 0.5f;
    // The text is centred on x. A start left of 0 is moved to 0, and a start at or past
    // screenWidth is pulled back by the text's width.
    if (figure.x < 0.0f)
        figure.x = 0.0f;
    else if (figure.x >= screenWidth)
        figure.x = screenWidth - length * characterWidth;
    figure.y = y - characterHeight;
    if (figure.y < 0.0f) figure.y = 0.0f;
    figure.depth = DEPTH;
    return figure;
}

void FloatingScores::Add(float x, float y, int score, uint32_t time, float characterWidth,
                         float characterHeight, float screenWidth)
{
    Figure figure = MakeFigure(x, y, score, time, characterWidth, characterHeight, screenWidth);
    (figure.positive ? mPositive : mNegative).push_back(std::move(figure));
}

void FloatingScores::Update(uint32_t frameTime)
{
    // Unsigned subtraction of the start from the frame time; a figure 1000 ms or more old is
    // removed.
    auto over = [frameTime](const Figure& f) { return frameTime - f.startTime >= LIFETIME; };
    mNegative.remove_if(over);
    mPositive.remove_if(over);
}

float FloatingScores::Rise(uint32_t elapsed)
{
    if (elapsed >= LIFETIME) return RISE;
    const float left = 1.0f - static_cast<float>(elapsed) / LIFETIME;
    // An ease-out curve: after 500 ms, left is 0.5 and the rise is 40 * 0.75 = 30 pixels.
    return RISE * (1.0f - left * left);
}

float FloatingScores::Alpha(uint32_t elapsed)
{
    if (elapsed >= LIFETIME) return 0.0f;
    const float t = static_cast<float>(elapsed) / LIFETIME;
    // Fades faster towards the end: after 500 ms alpha is 0.75, and after 900 ms it is 0.19.
    return 1.0f - t * t;
}

void FloatingScores::Draw(IDirect3DDevice8* device, MeshFont& font, uint32_t frameTime) const
{
    if (!mNegative.empty()) {
        UseHudLight(device, LIGHT_NEGATIVE_SCORE);
        DrawList(font, mNegative, frameTime);
    }
    if (!mPositive.empty()) {
        UseHudLight(device, LIGHT_POSITIVE_SCORE);
        DrawList(font, mPositive, frameTime);
    }
}

void FloatingScores::DrawList(MeshFont& font, const std::list<Figure>& figures, uint32_t frameTime) const
{
    for (const Figure& f : figures) {
        const uint32_t elapsed = frameTime - f.startTime;
        // Figures past their lifetime that Update has not yet removed are skipped.
        if (elapsed >= LIFETIME) continue;
        font.DrawText(f.text, D3DXVECTOR3(f.x, f.y - Rise(elapsed), f.depth), D3DXVECTOR3(0.0f, 0.0f, 0.0f),
                      D3DXVECTOR3(1.0f, 1.0f, 1.0f), 1.0f, Alpha(elapsed));
    }
}

void FloatingScores::Clear()
{
    mNegative.clear();
    mPositive.clear();
}
