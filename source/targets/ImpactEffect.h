#pragma once
// A shot's burst: 12 to 25 small points in the colour of the picture under the shot, thrown out and falling
// back, held back by the scenery in front of them, fading out within a second. All bursts of a frame append
// their points to one shared list of at most 180, drawn in one call.
#include <cstdint>

#include "d3d8.h"

class DXGameRenderer;

class ImpactEffect {
  public:
    static constexpr uint32_t MAX_PARTICLES = 25;
    static constexpr uint32_t MAX_POINTS = 180;

    // One point of the shared list, as DrawPoints hands it to the device (position and diffuse colour).
    struct Point {
        float x, y, z;
        D3DCOLOR colour;
    };

    // depth: the depth value of the picture hit (0 to 255); colour: 5 bits each of red, green, blue from
    // bit 10.
    void Start(float x, float y, uint32_t depth, uint16_t colour, const DXGameRenderer& renderer,
               bool testNeighbours, uint8_t alpha);
    // Moves the particles and appends them to the shared list; true when the burst is over.
    bool Update(const DXGameRenderer& renderer);

    static void DrawPoints(IDirect3DDevice8* device);
    static void SetPointStates(IDirect3DDevice8* device);
    static uint32_t PointCount();
    static uint32_t PointsDrawn(); // by the last DrawPoints
    static const Point* Points();
    static void ClearPoints();

    uint32_t Count() const { return mCount; }
    D3DCOLOR Colour() const { return mColour; }
    float VelocityX(uint32_t i) const { return mVelocities[i][0]; }
    float VelocityY(uint32_t i) const { return mVelocities[i][1]; }

  private:
    // The last particle takes the place of particle i.
    void RemoveParticle(uint32_t i);

    uint32_t mCount = 0;
    float mVelocities[MAX_PARTICLES][2] = {};
    float mPositions[MAX_PARTICLES][3] = {};
    DWORD mStartTime = 0;
    D3DCOLOR mColour = 0;
};
