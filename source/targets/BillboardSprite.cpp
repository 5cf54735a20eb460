/*
 * Implements billboard templates and their clones. Init checks a texture's size, builds a shared
 * tiled picture and keeps the tile corners as vertices in memory. Clone asks MakeBillboardOfType
 * for an object of the template's type, copies those corners into a managed vertex buffer of its
 * own, copies the showing times and borders, and places it on a layer. The layer lives in the
 * world matrix's z translation: SetLayer writes it, Layer reads it back, and SetLayer rebuilds the
 * z-modifier unless gLazyZModifiers is set. A clone draws only while its template is shown, and
 * its score is a percentage bonus on the template's score.
 */
#include "targets/BillboardSprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/DXGameRenderer.h"
#include "startup/MsgException.h"
#include "targets/BillboardFactory.h"
#include "targets/MovingBillbSprite.h"
#include "targets/TargetSoundBank.h"
#include "targets/ZModifierSprite.h"

// Starts false, so SetLayer rebuilds the z-modifier at once.
bool gLazyZModifiers = false;

namespace {
// Init raises a fatal error when either side of the texture is outside 8..256.
constexpr UINT MIN_PICTURE_SIZE = 8;
constexpr UINT MAX_PICTURE_SIZE = 256;
// Layer undoes this with a factor of 0.015625, which is 1/64.
constexpr float LAYER_DEPTH = 64.0f;
} // namespace

BillboardSprite::BillboardSprite() = default;

BillboardSprite::~BillboardSprite()
{
    BillboardSprite::Clear();
}

void BillboardSprite::Clear()
{
    gTargetSounds.Forget(*this);
    // The picture belongs to the template; a clone only forgets its share.
    mPicture.reset();
    mRotationPeriod = 0;
    mFade = false;
    mTemplateVertices.clear();
    mTemplateVertices.shrink_to_fit();
    mZModifier.reset();
    mType = 0;
    // With (0, 1), border2 > border1, so both become 1 - value: border1 is 1 and border2 is 0,
    // which gives lower 0 and upper 1, the member defaults.
    SetBorders(0.0f, 1.0f);
    ResetShow();
    D3DXMatrixIdentity(&mWorld);
    mCurrentSound = nullptr;
    // The base part is reset last, after this class's own state.
    SpriteBase::Clear();
}

void BillboardSprite::SetBorders(float border1, float border2)
{
    // A border that is not a number is taken as 0, so that the rule below still orders the two.
    if (std::isnan(border1)) border1 = 0;
    if (std::isnan(border2)) border2 = 0;
    // Either way lower ends up <= upper. For example (0.2, 0.7) becomes upper 0.8 and lower 0.3,
    // while (0.7, 0.2) stays upper 0.7 and lower 0.2.
    if (border2 > border1) {
        border1 = 1.0f - border1;
        border2 = 1.0f - border2;
    }
    mLowerBorder = std::clamp(border2, 0.0f, 1.0f);
    mUpperBorder = std::clamp(border1, 0.0f, 1.0f);
}

void BillboardSprite::ResetShow()
{
    mOffsetX = mOffsetY = 0;
    mAppearStart = mShownFrom = mDisappearStart = mGoneAt = 0;
    SetShown(false);
}

void BillboardSprite::Init(DXGameRenderer& renderer, IDirect3DTexture8* texture, int32_t score, uint32_t type,
                           D3DCOLOR colour, UINT tileOption)
{
    // Clear runs first, so re-initialising a template drops its earlier picture and vertices.
    Clear();
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    if (desc.Width < MIN_PICTURE_SIZE || desc.Width > MAX_PICTURE_SIZE || desc.Height < MIN_PICTURE_SIZE ||
        desc.Height > MAX_PICTURE_SIZE)
        FatalError(22, desc.Width, desc.Height);
    mType = type;
    mScore = score;
    // Templates are shown from Init on, and Draw lets a clone draw only while its template is
    // shown.
    SetShown(true);

    auto picture = std::make_shared<TiledTexture>();
    picture->CreateFromTexture(texture, desc.Width, desc.Height, static_cast<D3DFORMAT>(tileOption), 3);
    mPicture = std::move(picture);

    // The corners live in memory only: templates are never drawn, their clones copy them.
    const std::vector<TileCorner> corners = TileCorners(*mPicture);
    // There is one vertex per corner; Clone sizes each clone's vertex buffer from this count.
    mVertexCount = static_cast<UINT>(corners.size());
    mTemplateVertices.reserve(corners.size());
    for (const TileCorner& c : corners)
        mTemplateVertices.push_back({c.x, c.y, 0, 1, colour, c.u, c.v});
}

BillboardSprite* BillboardSprite::Clone(DXGameRenderer& renderer, uint32_t layer, const D3DXVECTOR2& position,
                                        float scale, uint32_t moveType, bool mirrorX, bool mirrorY,
                                        float border1, float border2, float twist, bool fade,
                                        int32_t rotationPeriod, uint32_t pathKeyCount,
                                        const int32_t* pathKeys)
{
    // Ownership stays with the unique_ptr until the final release, so the new object is freed if a
    // later step leaves early.
    std::unique_ptr<BillboardSprite> clone(MakeBillboardOfType(mType));
    IDirect3DDevice8* device = renderer.Device();
    if (device->CreateVertexBuffer(mVertexCount * sizeof(ScreenVertex), 0, SCREEN_VERTEX_FVF, D3DPOOL_MANAGED,
                                   &clone->mVertexBuffer) != D3D_OK)
        FatalError(0, mVertexCount);
    BYTE* data = nullptr;
    if (clone->mVertexBuffer->Lock(0, 0, &data, 0) != D3D_OK) FatalError(1);
    // The template's vertex count equals its vector's size, so the copy fills exactly the buffer
    // created above.
    std::memcpy(data, mTemplateVertices.data(), mTemplateVertices.size() * sizeof(ScreenVertex));
    clone->mVertexBuffer->Unlock();

    clone->mPicture = mPicture;
    clone->mVertexCount = mVertexCount;
    clone->mAppearStart = mAppearStart;
    clone->mShownFrom = mShownFrom;
    clone->mDisappearStart = mDisappearStart;
    clone->mGoneAt = mGoneAt;
    clone->mLowerBorder = mLowerBorder;
    clone->mUpperBorder = mUpperBorder;
    clone->mType = mType;
    // A non-null template marks the clone as placed (IsTemplate) and links Draw and GetScore to
    // the template.
    clone->mTemplate = this;
    clone->mRenderer = &renderer;
    clone->mFade = fade;
    clone->mRotationPeriod = rotationPeriod;
    // The clone's score is a percentage bonus over the template's; 0 keeps the template's score
    // unchanged.
    clone->mScore = 0;
    clone->SetShown(false);

    // The flags combine like an XOR: a template that is already mirrored turns a requested
    // mirroring off.
    if (IsMirroredX()) mirrorX = !mirrorX;
    if (IsMirroredY()) mirrorY = !mirrorY;
    clone->SetTransform(D3DXVECTOR3(position.x, position.y, 0), D3DXVECTOR3(scale, scale, scale), mirrorX,
                        mirrorY);
    clone->mTwist = twist;
    clone->SetBorders(border1, border2);
    // This relies on MakeBillboardOfType giving a MovingBillbSprite for every path type.
    if (IsPathType(mType)) static_cast<MovingBillbSprite*>(clone.get())->AddPathKeys(pathKeyCount, pathKeys);
    // Forcing matters because z is still 0 here, so for layer 0 the unchanged check would
    // otherwise skip building the z-modifier.
    clone->SetLayer(renderer, layer, moveType, true);
    return clone.release();
}

uint32_t BillboardSprite::Layer() const
{
    // A z of 192 gives floor(192 / 64) = layer 3.
    return static_cast<uint32_t>(std::floor(mWorld._43 * 0.015625f));
}

void BillboardSprite::SetLayer(DXGameRenderer& renderer, uint32_t layer, uint32_t moveType, bool force)
{
    if (!force && layer == Layer() && moveType == mMoveType) return;
    mMoveType = moveType;
    // Only z changes; x, y, scale and mirroring are kept.
    const D3DXVECTOR3 position = GetPosition();
    SetTransform(D3DXVECTOR3(position.x, position.y, static_cast<float>(layer) * LAYER_DEPTH), GetScale(),
                 IsMirroredX(), IsMirroredY());
    // In lazy mode any current z-modifier is left untouched.
    if (gLazyZModifiers) return;
    // The old modifier is deleted first because CreateZModifier returns early while one exists.
    DeleteZModifier();
    CreateZModifier(renderer);
}

void BillboardSprite::DeleteZModifier()
{
    mZModifier.reset();
}

void BillboardSprite::CreateZModifier(DXGameRenderer& renderer)
{
    const uint32_t layer = Layer();
    // No modifier is made for templates, for layers 0 and above 254, or when the renderer has no
    // depth picture.
    if (mZModifier || IsTemplate() || layer < 1 || layer > 254 || renderer.DepthPicture().Empty()) return;
    auto modifier = std::make_unique<ZModifierSprite>();
    // If Create fails, the modifier stays null and a later call tries again.
    if (modifier->Create(renderer, *this, renderer.DepthPicture())) mZModifier = std::move(modifier);
}

bool BillboardSprite::Draw(DXRenderer& renderer)
{
    if (!IsShown() || (mTemplate && !mTemplate->IsShown())) return false;
    return SpriteBase::Draw(renderer);
}

int32_t BillboardSprite::GetScore(DWORD time, const DXGameRenderer& renderer) const
{
    if (!mTemplate) return 0;
    // 32-bit arithmetic that wraps instead of overflowing: a level may give any score and bonus.
    const int32_t base =
        static_cast<int32_t>(static_cast<int64_t>(mScore + int64_t{100}) * mTemplate->mScore / 100);
    if (IsEnemy(mType)) {
        if (renderer.Mode() != ModeNormal) return base;
        int32_t value;
        // With base 300, a hit before the target is fully out gives 600.
        if (time < mShownFrom) {
            value = static_cast<int32_t>(2 * static_cast<uint32_t>(base));
        } else if (time > mDisappearStart) {
            value = 0;
        } else {
            // With base 300 and a window of 1000 ms, a hit at the start gives 150 + 300 + 9 = 459,
            // which becomes 450. Halfway, falling is 159 * 500 / 1000 = 79, giving 380. At the end
            // falling is 159, giving 300.
            const int32_t half = base / 2;
            const DWORD window = mDisappearStart - mShownFrom;
            // A hit inside a showing window of no length is worth the full value of a fresh target.
            const uint32_t falling =
                window == 0 ? 0 : static_cast<uint32_t>(half + int64_t{9}) * (time - mShownFrom) / window;
            value =
                static_cast<int32_t>(static_cast<uint32_t>(half) - falling + static_cast<uint32_t>(base) + 9);
        }
        // Every score of the Normal mode is a multiple of 10, negative ones rounded toward zero.
        return value - value % 10;
    }
    // Friends are never worth more than 0: a base of 300 gives -300, and a negative base is kept
    // as it is.
    if (IsFriend(mType)) return base < 0 ? base : static_cast<int32_t>(0u - static_cast<uint32_t>(base));
    return base;
}
