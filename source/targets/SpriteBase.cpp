/*
 * Holds the tiled mesh that every flat sprite uses. TileCorners turns a picture into six corners a
 * tile, CreateMesh writes them into a managed vertex buffer under a world matrix, and Draw binds
 * each tile's texture in turn for its two triangles. HitTest moves each triangle into world space
 * and intersects it with a ray. It hands the first hit to TestTexel, which maps the hit to a texel
 * and asks IsTexelOpaque. SetTransform, GetPosition and the scaled sizes keep the world
 * translation at the drawn top-left corner even when an axis is mirrored.
 */
#include "targets/SpriteBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/DXRenderer.h"
#include "startup/MsgException.h"

namespace {

// Two triangles of three corners. Draw and TestTexel both rely on tile i starting at vertex 6i and
// owning triangles 2i and 2i+1.
constexpr UINT VERTICES_PER_TILE = 6;

// memcpy reads the value from a byte address that need not be aligned for T.
template <class T> T ReadAt(const BYTE* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A DXT1 block is 8 bytes: two 16-bit colours, then 2-bit indexes row by row. When colour0 >
// colour1 all four colours are opaque; otherwise index 3 is transparent. Example: texel (5, 6)
// lies in block column 1, block row 1, at index bits 2*(2*4+1) = 18.
bool IsDxt1TexelOpaque(const BYTE* bits, INT pitch, UINT x, UINT y)
{
    const BYTE* block = bits + static_cast<size_t>(y / 4) * pitch + static_cast<size_t>(x / 4) * 8;
    const uint16_t colour0 = ReadAt<uint16_t>(block), colour1 = ReadAt<uint16_t>(block + 2);
    if (colour0 > colour1) return true;
    const uint32_t indexes = ReadAt<uint32_t>(block + 4);
    return ((indexes >> (2 * ((y % 4) * 4 + x % 4))) & 3) != 3;
}

} // namespace

std::vector<TileCorner> TileCorners(const TiledTexture& picture)
{
    std::vector<TileCorner> corners;
    corners.reserve(static_cast<size_t>(picture.mColumns) * picture.mRows * VERTICES_PER_TILE);
    const float tw = static_cast<float>(picture.mTileWidth), th = static_cast<float>(picture.mTileHeight);
    for (UINT row = 0; row < picture.mRows; ++row) {
        for (UINT column = 0; column < picture.mColumns; ++column) {
            const UINT left = column * picture.mTileWidth, top = row * picture.mTileHeight;
            const UINT right = std::min(left + picture.mTileWidth, picture.mPictureWidth);
            const UINT bottom = std::min(top + picture.mTileHeight, picture.mPictureHeight);
            // Example: tile width 256 and picture width 600. Column 2 has left 512 and right 600,
            // so the overhang is 168 and uMax is 1 - 168/256 ≈ 0.344, which samples only the part
            // of the tile inside the picture.
            const UINT overhangX = left + picture.mTileWidth - right,
                       overhangY = top + picture.mTileHeight - bottom;
            const float x0 = static_cast<float>(left), x1 = static_cast<float>(right);
            const float y0 = static_cast<float>(top), y1 = static_cast<float>(bottom);
            const float uMax = overhangX ? 1.0f - overhangX / tw : 1.0f;
            const float vMax = overhangY ? 1.0f - overhangY / th : 1.0f;
            corners.push_back({x0, y0, 0, 0});
            corners.push_back({x1, y1, uMax, vMax});
            corners.push_back({x0, y1, 0, vMax});
            corners.push_back({x0, y0, 0, 0});
            corners.push_back({x1, y0, uMax, 0});
            corners.push_back({x1, y1, uMax, vMax});
        }
    }
    return corners;
}

bool IsTexelOpaque(IDirect3DTexture8* tile, UINT x, UINT y)
{
    D3DSURFACE_DESC desc{};
    tile->GetLevelDesc(0, &desc);
    // Formats without alpha count every texel as opaque and need no lock.
    switch (desc.Format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        return true;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_DXT1:
        break;
    default:
        FatalError(2, static_cast<uint32_t>(desc.Format));
    }
    // Clamping makes an out-of-range coordinate test the last column or row of the tile.
    x = std::min(x, desc.Width - 1);
    y = std::min(y, desc.Height - 1);
    D3DLOCKED_RECT lock{};
    // A tile that cannot be locked counts as transparent, so the hit misses.
    if (tile->LockRect(0, &lock, nullptr, D3DLOCK_READONLY) != D3D_OK) return false;
    const BYTE* bits = static_cast<const BYTE*>(lock.pBits);
    bool opaque;
    // A8R8G8B8 keeps alpha in byte 3 of each four-byte texel, and A1R5G5B5 in the top bit of each
    // 16-bit texel. Any alpha other than zero counts as opaque.
    if (desc.Format == D3DFMT_A8R8G8B8)
        opaque = bits[static_cast<size_t>(y) * lock.Pitch + 4 * x + 3] != 0;
    else if (desc.Format == D3DFMT_A1R5G5B5)
        opaque = (ReadAt<uint16_t>(bits + static_cast<size_t>(y) * lock.Pitch + 2 * x) & 0x8000) != 0;
    else
        opaque = IsDxt1TexelOpaque(bits, lock.Pitch, x, y);
    tile->UnlockRect(0);
    return opaque;
}

SpriteBase::SpriteBase()
{
    // With the identity matrix, a sprite that has no mesh yet reports position 0 and scale 1.
    D3DXMatrixIdentity(&mWorld);
}

SpriteBase::~SpriteBase()
{
    // The qualified call runs this class's Clear, releasing the vertex buffer and this sprite's
    // reference to the picture.
    SpriteBase::Clear();
}

void SpriteBase::Clear()
{
    if (mVertexBuffer) mVertexBuffer->Release();
    mVertexBuffer = nullptr;
    mVertexCount = 0;
    mPicture.reset();
}

void SpriteBase::CreateMesh(IDirect3DDevice8* device, const D3DXVECTOR3& position, float scale,
                            D3DCOLOR colour)
{
    // mPicture is dereferenced unchecked, so a picture must be set before the mesh is made.
    const std::vector<TileCorner> corners = TileCorners(*mPicture);
    mVertexCount = static_cast<UINT>(corners.size());
    if (mVertexBuffer) mVertexBuffer->Release();
    mVertexBuffer = nullptr;
    if (device->CreateVertexBuffer(mVertexCount * sizeof(SpriteVertex), 0, SPRITE_VERTEX_FVF, D3DPOOL_MANAGED,
                                   &mVertexBuffer) != D3D_OK)
        FatalError(0, mVertexCount);
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale, scale, scale);
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    // Row vectors apply the scale first and the translation second, so the position itself is not
    // scaled.
    mWorld = scaling * translation;
    BYTE* data = nullptr;
    if (mVertexBuffer->Lock(0, 0, &data, 0) != D3D_OK) FatalError(1);
    auto* vertex = reinterpret_cast<SpriteVertex*>(data);
    for (const TileCorner& c : corners)
        *vertex++ = {c.x, c.y, 0, 0, 0, 1, colour, c.u, c.v};
    mVertexBuffer->Unlock();
}

void SpriteBase::SetMeshColour(D3DCOLOR colour)
{
    // Skips the lock when the colour is the one last set here. It also skips derived sprites whose
    // vertex format does not match the SpriteVertex layout.
    if (!mVertexBuffer || colour == mMeshColour || GetVertexFormat() != SPRITE_VERTEX_FVF) return;
    BYTE* data = nullptr;
    if (mVertexBuffer->Lock(0, 0, &data, 0) != D3D_OK) return;
    auto* vertex = reinterpret_cast<SpriteVertex*>(data);
    for (UINT i = 0; i < mVertexCount; ++i) vertex[i].colour = colour;
    mVertexBuffer->Unlock();
    mMeshColour = colour;
}

bool SpriteBase::Draw(DXRenderer& renderer)
{
    IDirect3DDevice8* device = renderer.Device();
    if (!mPicture || !device || !mVertexBuffer) return false;
    device->SetTransform(D3DTS_WORLD, &mWorld);
    device->SetStreamSource(0, mVertexBuffer, GetVertexSize());
    device->SetVertexShader(GetVertexFormat());
    // Draws no more tiles than both the picture has and the buffer holds vertices for.
    const UINT tiles = std::min<UINT>(mPicture->TileCount(), mVertexCount / VERTICES_PER_TILE);
    for (UINT i = 0; i < tiles; ++i) {
        IDirect3DTexture8* tile = mPicture->Tile(i);
        if (!tile) continue;
        device->SetTexture(0, tile);
        device->DrawPrimitive(D3DPT_TRIANGLELIST, VERTICES_PER_TILE * i, 2);
    }
    return true;
}

bool SpriteBase::TestTexel(UINT triangle, const float (&u)[3], const float (&v)[3], float hitU, float hitV,
                           UINT& pictureX, UINT& pictureY) const
{
    // Triangles come two a tile, in tile order, so halving the index gives the tile.
    const UINT tileIndex = triangle / 2;
    IDirect3DTexture8* tile = mPicture ? mPicture->Tile(tileIndex) : nullptr;
    if (!tile || mPicture->mColumns == 0) return false;
    // Barycentric interpolation: hitU weights corner 1 and hitV weights corner 2 of the triangle.
    const float tu = u[0] + hitU * (u[1] - u[0]) + hitV * (u[2] - u[0]);
    const float tv = v[0] + hitU * (v[1] - v[0]) + hitV * (v[2] - v[0]);
    // Geometry that is not a number (a picture scaled or twisted by such a value) hits nothing.
    if (std::isnan(tu) || std::isnan(tv)) return false;
    const auto texel = [](float t, UINT size) {
        const float scaled = std::floor(t * static_cast<float>(size));
        // Clamping keeps an edge value inside the tile. Example: t of 1.0 with size 256 floors to
        // 256 and is clamped to 255.
        return static_cast<UINT>(std::clamp(scaled, 0.0f, static_cast<float>(size - 1)));
    };
    const UINT x = texel(tu, mPicture->mTileWidth), y = texel(tv, mPicture->mTileHeight);
    // Example: with 3 columns of 256x256 tiles, tile 4 and texel (10, 20) give picture (266, 276).
    pictureX = (tileIndex % mPicture->mColumns) * mPicture->mTileWidth + x;
    pictureY = (tileIndex / mPicture->mColumns) * mPicture->mTileHeight + y;
    return IsTexelOpaque(tile, x, y);
}

bool SpriteBase::HitTest(const D3DXVECTOR3& rayPosition, const D3DXVECTOR3& rayDirection, UINT& pictureX,
                         UINT& pictureY)
{
    // Fewer than three vertices hold no triangle.
    if (!mVertexBuffer || mVertexCount < 3) return false;
    BYTE* data = nullptr;
    if (mVertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY) != D3D_OK) return false;
    const auto* vertices = reinterpret_cast<const SpriteVertex*>(data);
    // The triangle hit first; its texel is tested once the buffer is unlocked again.
    UINT hitTriangle = 0;
    float u[3] = {}, v[3] = {}, hitU = 0, hitV = 0;
    bool hit = false;
    // The loop stops at the first triangle hit, not the nearest; hitTriangle therefore names that
    // triangle when hit is true.
    for (UINT t = 0; !hit && t < mVertexCount / 3; ++t) {
        D3DXVECTOR3 corner[3];
        for (int k = 0; k < 3; ++k) {
            const SpriteVertex& s = vertices[3 * t + k];
            const D3DXVECTOR3 local(s.x, s.y, s.z);
            D3DXVec3TransformCoord(&corner[k], &local, &mWorld);
            u[k] = s.u;
            v[k] = s.v;
        }
        float distance = 0;
        hit = D3DXIntersectTri(&corner[0], &corner[1], &corner[2], &rayPosition, &rayDirection, &hitU, &hitV,
                               &distance);
        hitTriangle = t;
    }
    mVertexBuffer->Unlock();
    // A ray through a transparent part of the first triangle hit returns false, without trying
    // later triangles.
    return hit && TestTexel(hitTriangle, u, v, hitU, hitV, pictureX, pictureY);
}

void SpriteBase::SetTransform(const D3DXVECTOR3& position, const D3DXVECTOR3& scale, bool mirrorX,
                              bool mirrorY)
{
    D3DXMATRIX scaling, translation;
    D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
    D3DXMatrixTranslation(&translation, position.x, position.y, position.z);
    mWorld = scaling * translation;
    // ScaledWidth and ScaledHeight read the scale just written to mWorld, so this must follow the
    // assignment. Example: width 100, scale 2, x 50 give _11 of -2 and _41 of 250, covering 50 to
    // 250 as unmirrored.
    if (mirrorX) {
        mWorld._11 = -mWorld._11;
        mWorld._41 += static_cast<float>(ScaledWidth());
    }
    if (mirrorY) {
        mWorld._22 = -mWorld._22;
        mWorld._42 += static_cast<float>(ScaledHeight());
    }
}

D3DXVECTOR3 SpriteBase::GetPosition() const
{
    D3DXVECTOR3 position(mWorld._41, mWorld._42, mWorld._43);
    // Subtracts the same scaled size SetTransform added, so the position passed in comes back.
    if (mWorld._11 < 0) position.x -= static_cast<float>(ScaledWidth());
    if (mWorld._22 < 0) position.y -= static_cast<float>(ScaledHeight());
    return position;
}

D3DXVECTOR3 SpriteBase::GetScale() const
{
    // Absolute values, so a mirrored axis still reports a positive scale.
    return {std::fabs(mWorld._11), std::fabs(mWorld._22), std::fabs(mWorld._33)};
}

namespace {

// A scaled size as a whole number; a scale that is huge or not a number saturates instead of overflowing.
int ScaledSize(float scale, UINT size)
{
    // Example: scale -1.5 and size 101 give floor(151.5) = 151.
    const double scaled = std::floor(std::fabs(static_cast<double>(scale)) * size);
    // The negated comparison also catches NaN, which gives 0, while infinity gives the int
    // maximum.
    if (!(scaled < std::numeric_limits<int>::max())) return scaled > 0 ? std::numeric_limits<int>::max() : 0;
    return static_cast<int>(scaled);
}

} // namespace

int SpriteBase::ScaledWidth() const
{
    return mPicture ? ScaledSize(mWorld._11, mPicture->mPictureWidth) : 0;
}

int SpriteBase::ScaledHeight() const
{
    return mPicture ? ScaledSize(mWorld._22, mPicture->mPictureHeight) : 0;
}
