#pragma once
// The score figures that float up from a hit target: negative scores in one list, positive ones (0 included)
// in the other, each drawn under its own light. A figure rises by RISE pixels and fades out over LIFETIME ms
// of game time, slowing as it goes, then leaves its list.
#include <cstdint>
#include <list>
#include <string>

#include "d3dx8.h"

class MeshFont;

class FloatingScores {
  public:
    struct Figure {
        uint32_t startTime;
        std::string text; // the decimal digits of the score's absolute value
        float x, y, depth;
        bool positive; // the score was 0 or more
    };

    static constexpr uint32_t LIFETIME = 1000; // ms
    static constexpr float RISE = 40.0f;       // pixels over the lifetime
    static constexpr float DEPTH = 16448.0f;

    // The figure for a score at the point (x, y), the centre of the hit target, placed so that its text is
    // centred on x and stands on y, kept off the left and top edges and pulled back from beyond the right
    // edge.
    static Figure MakeFigure(float x, float y, int score, uint32_t time, float characterWidth,
                             float characterHeight, float screenWidth);

    // Makes the figure and adds it to its list.
    void Add(float x, float y, int score, uint32_t time, float characterWidth, float characterHeight,
             float screenWidth);
    // Drops the figures whose lifetime is over.
    void Update(uint32_t frameTime);
    // Draws the negative figures under light 0 and the positive ones under light 1. The caller sets the text
    // states.
    void Draw(IDirect3DDevice8* device, MeshFont& font, uint32_t frameTime) const;
    void Clear();

    // How far a figure has risen (pixels) and its alpha after elapsed ms.
    static float Rise(uint32_t elapsed);
    static float Alpha(uint32_t elapsed);

    const std::list<Figure>& Negative() const { return mNegative; }
    const std::list<Figure>& Positive() const { return mPositive; }

  private:
    void DrawList(MeshFont& font, const std::list<Figure>& figures, uint32_t frameTime) const;

    std::list<Figure> mNegative;
    std::list<Figure> mPositive;
};
