#pragma once
// The root of everything the game draws as a flat picture: a mesh of two triangles per tile of a tiled
// picture, with a world matrix (row vectors: scale, mirror and position, the translation in the fourth row).
//
// A sprite's picture is owned by the sprite that loaded it (a picture sprite, a billboard template) and
// shared by the billboards cloned from a template; the shared pointer keeps it alive exactly as long as one
// of them draws it.
#include <memory>
#include <vector>

#include "d3dx8.h"
#include "engine/TiledTexture.h"

class DXRenderer;

// Vertex of the world-space sprites (format 0x152): position, normal, diffuse colour, one texture pair.
struct SpriteVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD SPRITE_VERTEX_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(SpriteVertex) == 36);

// Vertex of the billboards (format 0x144): screen position with reciprocal w, diffuse colour, one texture
// pair.
struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
constexpr DWORD SCREEN_VERTEX_FVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(ScreenVertex) == 28);

// The six corners (x, y, u, v) of each tile of a picture, row by row, two clockwise triangles a tile. Tiles
// that reach past the picture's right or bottom edge stop at the edge, their texture coordinates with them.
struct TileCorner {
    float x, y, u, v;
};
std::vector<TileCorner> TileCorners(const TiledTexture& picture);

// Whether the texel of the tile at (x, y) is opaque, by the tile's format; other formats raise text 2.
bool IsTexelOpaque(IDirect3DTexture8* tile, UINT x, UINT y);

class SpriteBase {
  public:
    SpriteBase();
    SpriteBase(const SpriteBase&) = delete;
    SpriteBase& operator=(const SpriteBase&) = delete;

    virtual ~SpriteBase();
    virtual bool Draw(DXRenderer& renderer);
    virtual void Clear();
    // The ray against the sprite's triangles; on the first triangle hit, whether the texel there is opaque,
    // with the texel's place in the whole picture.
    virtual bool HitTest(const D3DXVECTOR3& rayPosition, const D3DXVECTOR3& rayDirection, UINT& pictureX,
                         UINT& pictureY);
    virtual DWORD GetVertexFormat() const { return SPRITE_VERTEX_FVF; }
    virtual UINT GetVertexSize() const { return sizeof(SpriteVertex); }

    // A world-space mesh of the picture: six vertices a tile at z 0, normal (0, 0, 1), the colour; the world
    // matrix becomes scaling(scale) x translation(position).
    void CreateMesh(IDirect3DDevice8* device, const D3DXVECTOR3& position, float scale, D3DCOLOR colour);
    // Gives every vertex of the mesh this colour (the scene's brightness during a transition).
    void SetMeshColour(D3DCOLOR colour);

    // World matrix helpers. SetTransform keeps the translation at the top-left corner of what is drawn: a
    // mirrored axis has a negative scale and the scaled size added to its translation.
    void SetTransform(const D3DXVECTOR3& position, const D3DXVECTOR3& scale, bool mirrorX, bool mirrorY);
    D3DXVECTOR3 GetPosition() const;
    D3DXVECTOR3 GetScale() const;
    bool IsMirroredX() const { return mWorld._11 < 0; }
    bool IsMirroredY() const { return mWorld._22 < 0; }
    int ScaledWidth() const;
    int ScaledHeight() const;

    const std::shared_ptr<TiledTexture>& Picture() const { return mPicture; }
    const D3DXMATRIX& World() const { return mWorld; }
    UINT VertexCount() const { return mVertexCount; }

  protected:
    // Tests the texel under the hit of the ray with the triangle at index (three vertices) whose texture
    // coordinates are given; shared by the sprite and billboard hit tests.
    bool TestTexel(UINT triangle, const float (&u)[3], const float (&v)[3], float hitU, float hitV,
                   UINT& pictureX, UINT& pictureY) const;

    IDirect3DVertexBuffer8* mVertexBuffer = nullptr;
    UINT mVertexCount = 0;
    D3DXMATRIX mWorld;
    std::shared_ptr<TiledTexture> mPicture;
    D3DCOLOR mMeshColour = 0xFFFFFFFF;
};
