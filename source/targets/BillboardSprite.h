#pragma once
// A target. A template is made once per picture of a level (Init) and keeps its corner vertices in memory; a
// placed billboard is a clone of a template (Clone), shares the template's picture, and writes its projected
// screen-space vertices into a vertex buffer of its own every frame (Update).
//
// One showing runs through four times of the game clock: appear start <= shown-from time <= disappear start
// <= gone-at time. GetPhase turns a time into the movement phase, 1 hidden and 0 fully out.
#include <cstdint>
#include <memory>
#include <vector>

#include "fsound.h"
#include "targets/SpriteBase.h"
#include "targets/TargetKinds.h"
#include "targets/Visibility.h"

class DXGameRenderer;
class BillboardWave;
class ZModifierSprite;

// When set, billboards keep a z-modifier only while they are shown.
extern bool gLazyZModifiers;

// The appearing phase (1 hidden to 0 out) eased: a fast start that slows into place, then two small swings
// with this amplitude; vibrating is set during the swings.
float EaseAppearing(float p, float amplitude, bool& vibrating);

// The move type a target leaves with: slides leave as the matching flaps, the others as they came.
uint32_t LeavingMoveType(uint32_t moveType);

// A showing's movement: the matrix that turns and slides the template's corners, and the point about which
// the perspective is undone for hit tests.
struct Movement {
    D3DXMATRIX matrix;
    D3DXVECTOR3 pivot;
};

class BillboardSprite : public SpriteBase, public Visibility {
  public:
    BillboardSprite();

    // Virtual operations, in slot order.
    ~BillboardSprite() override;
    bool Draw(DXRenderer& renderer) override;
    void Clear() override;
    // The shot point as the game casts it: a screen point plus the camera's eye, in level pixels (its z and
    // the direction are ignored).
    bool HitTest(const D3DXVECTOR3& shotPoint, const D3DXVECTOR3& direction, UINT& pictureX,
                 UINT& pictureY) override;
    DWORD GetVertexFormat() const override { return SCREEN_VERTEX_FVF; }
    UINT GetVertexSize() const override { return sizeof(ScreenVertex); }
    // False when the billboard is not showing at this time.
    virtual bool Update(DWORD time, DXGameRenderer& renderer);
    virtual bool OnHit(DXGameRenderer& renderer, int32_t& points);
    virtual void Init(DXGameRenderer& renderer, IDirect3DTexture8* texture, int32_t score, uint32_t type,
                      D3DCOLOR colour, UINT tileOption);
    virtual BillboardSprite* Clone(DXGameRenderer& renderer, uint32_t layer, const D3DXVECTOR2& position,
                                   float scale, uint32_t moveType, bool mirrorX, bool mirrorY, float border1,
                                   float border2, float twist, bool fade, int32_t rotationPeriod,
                                   uint32_t pathKeyCount, const int32_t* pathKeys);
    // Begins a showing from a wave entry; returns the showing's appear start.
    virtual DWORD Start(const BillboardWave& wave, UINT index, DXGameRenderer& renderer);
    virtual void ResetShow();
    virtual DWORD GetShowDuration(uint32_t difficulty) const;
    virtual float GetPhase(DWORD time, bool raw);
    // The rectangle in level pixels that the billboard can cover in a showing, turns, slides and perspective
    // included: what its z-modifier must mask.
    virtual void GetBounds(RECT& bounds) const;
    // The picture at rest, and over a full turn when it rotates.
    virtual void GetBoundsRaw(RECT& bounds) const;
    virtual void Unused() {}
    virtual float GetRotationPhase(DWORD time);

    // The points a hit at this time is worth under the game's rules.
    int32_t GetScore(DWORD time, const DXGameRenderer& renderer) const;
    // Rebuilds the world matrix on the layer (depth coordinate layer x 64) and, unless lazy, its z-modifier.
    void SetLayer(DXGameRenderer& renderer, uint32_t layer, uint32_t moveType, bool force);
    uint32_t Layer() const;
    // The border rule: when border2 > border1 both become 1 - value; both clamped to [0, 1]; lower :=
    // border2, upper := border1.
    void SetBorders(float border1, float border2);
    // Draws the billboard fully out, unmoved, as a level viewer shows it.
    void PlaceAtRest(DXGameRenderer& renderer);
    // The move type in effect at this time: slides leave as flaps once the disappearing has begun.
    uint32_t EffectiveMoveType(DWORD time) const;
    Movement BuildMovement(uint32_t moveType, float phase, float rotationPhase) const;
    // The slide's displacement in pixels for a phase, stored in the offsets.
    void GetSlideOffset(uint32_t moveType, float phase, float& x, float& y) const;

    bool IsTemplate() const { return mTemplate == nullptr; }
    const BillboardSprite* Template() const { return mTemplate; }
    uint32_t Type() const { return mType; }
    int32_t Score() const { return mScore; }
    void SetScore(int32_t score) { mScore = score; }
    const std::vector<ScreenVertex>& TemplateVertices() const { return mTemplateVertices; }
    ZModifierSprite* ZModifier() const { return mZModifier.get(); }
    // The screen rectangle of the vertices last projected.
    const RECT& ProjectedBounds() const { return mProjectedBounds; }
    void DeleteZModifier();
    void CreateZModifier(DXGameRenderer& renderer);

    std::unique_ptr<ZModifierSprite> mZModifier;
    const BillboardSprite* mTemplate = nullptr;
    float mOffsetX = 0, mOffsetY = 0;
    int32_t mScore = 0;
    float mLowerBorder = 0, mUpperBorder = 1;
    float mTwist = 0;
    uint32_t mType = 0;
    int32_t mRotationPeriod = 0;
    bool mFade = false;
    uint32_t mMoveType = 0;
    DWORD mAppearStart = 0, mShownFrom = 0, mDisappearStart = 0, mGoneAt = 0;
    FSOUND_SAMPLE* mCurrentSound = nullptr;
    // The game that placed the billboard; its clock decides hit tests.
    DXGameRenderer* mRenderer = nullptr;

  protected:
    // The appearing, disappearing and staying durations of a showing at a speed factor.
    DWORD AppearDuration(uint32_t difficulty, float speed) const;
    DWORD DisappearDuration(uint32_t difficulty, float speed) const;
    DWORD StayDuration(uint32_t difficulty, float speed) const;
    // The camera's centre, towards which a turned picture's far edge shrinks, in the picture's own
    // coordinates.
    D3DXVECTOR3 VanishingPoint(const DXGameRenderer& renderer) const;
    // Writes the template's corners, moved, seen in perspective and placed on screen, with the colour.
    void ProjectVertices(const DXGameRenderer& renderer, const Movement& movement, D3DCOLOR colour);
    D3DCOLOR PhaseColour(uint32_t moveType, float phase, float rawPhase) const;
    // The billboard's own test: the shot against the turned picture seen in perspective, then the texel.
    bool HitTestPicture(const D3DXVECTOR3& shotPoint, UINT& pictureX, UINT& pictureY);
    // Not showing: hidden, and without its scenery mask when masks are lazy. Returns false (not showing).
    bool Hide();
    // Showing at this time: the phase, the mask and the projected vertices. Returns true (showing).
    bool ShowAtPhase(DWORD time, DXGameRenderer& renderer);
    // The projected vertices for a phase (movement, slide offset, colour and fade) at a time.
    void ProjectPhase(DXGameRenderer& renderer, DWORD time, float phase, float rawPhase);
    // Extends the rectangle by the template's corners under a movement, with offsets (before the
    // perspective); returns the largest depth the corners reach.
    float AddCornersToBounds(const Movement& movement, float offsetX, float offsetY, RECT& bounds) const;
    // A template's corners (format 0x144), kept in memory.
    std::vector<ScreenVertex> mTemplateVertices;
    RECT mProjectedBounds{};
};
