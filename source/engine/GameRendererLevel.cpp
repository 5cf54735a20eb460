// Reading a level: its settings, pictures, music, depth picture, templates, billboards and groups.
#include <cstring>
#include <strings.h>

#include "archive/CFSReader.h"
#include "engine/DXGameRenderer.h"
#include "startup/MsgException.h"
#include "text/TextTable.h"
#include "targets/BillboardSprite.h"
#include "targets/BillboardWave.h"
#include "targets/ImpactEffect.h"
#include "targets/LevelReader.h"
#include "targets/MovingBillbSprite.h"
#include "targets/TargetKinds.h"
#include "toolbox/ComRef.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"

namespace {

// Levels with a higher Version are refused in ReadLevel; lower ones are read with the keys their
// version lacks left at defaults.
constexpr uint32_t LEVEL_VERSION = 7;
constexpr UINT LEVEL_TILE_SIZE = 128;
// A level picture or depth picture must be exactly LEVEL_HEIGHT high and at least this wide; see
// CheckLevelSizes.
constexpr UINT MIN_LEVEL_WIDTH = 800;
constexpr UINT LEVEL_HEIGHT = 600;
// Opaque magenta: pixels of this colour in a billboard picture become transparent, which the
// texture's single alpha bit records.
constexpr D3DCOLOR COLOUR_KEY = 0xFFFF00FF;
constexpr D3DCOLOR WHITE = 0xFFFFFFFF;
constexpr unsigned MUSIC_MODE = FSOUND_LOADMEMORY | FSOUND_LOOP_NORMAL;

// A billboard picture as a template texture: 16-bit with one bit of alpha, magenta transparent.
IDirect3DTexture8* MakeTemplateTexture(IDirect3DDevice8* device, const BYTE* data, DWORD size)
{
    IDirect3DTexture8* texture = nullptr;
    // One mip level in the scratch pool, with magenta keyed out. Any failure gives null, which
    // every caller here turns into a fatal error.
    if (D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0,
                                            D3DFMT_A1R5G5B5, D3DPOOL_SCRATCH, D3DX_DEFAULT, D3DX_DEFAULT,
                                            COLOUR_KEY, nullptr, nullptr, &texture) != D3D_OK)
        return nullptr;
    return texture;
}

} // namespace

void DXGameRenderer::LoadLevel(const std::string& path)
{
    // Reads into this object's own template, billboard and group lists; ReadLevel resets
    // everything before reading.
    LevelReader reader;
    reader.Open(path.c_str());
    ReadLevel(reader, mTemplates, mBillboards, mGroups);
}

void DXGameRenderer::ResetLevel()
{
    // mTargets, the groups and the template group hold plain pointers to sprites kept in
    // mBillboards and mTemplates, so they are emptied first.
    mTargets.clear();
    mBonusObjects.clear();
    mImpacts.clear();
    mScenes.clear();
    mBonusCarriers.clear();
    mAppearances.clear();
    mDuelTargets.clear();
    mGroups.clear();
    mBillboards.clear();
    mTemplateGroup = BillboardGroup();
    mTemplates.clear();
    mLevelPicture.Clear();
    mLevelMask.clear();
    mBackground.Clear();
    mDepthPicture.Clear();
    ReleaseMusic();
    mMusicName.clear();
    mLevelLoaded = false;
}

void DXGameRenderer::ReleaseMusic()
{
    // The stream was opened from memory and reads straight from mMusicBytes, so it is closed
    // before those bytes go back to the archive.
    if (mMusic) {
        FSOUND_Stream_Close(mMusic);
        mMusic = nullptr;
    }
    if (mMusicBytes) gArchive.ReleaseFile(mMusicBytes);
}

void DXGameRenderer::CheckLevelSizes() const
{
    // The width must be 800 or more and the height exactly 600: 1024 × 600 passes, while 800 × 480
    // and 640 × 600 fail.
    const auto wrongSize = [](UINT width, UINT height) {
        return width < MIN_LEVEL_WIDTH || height != LEVEL_HEIGHT;
    };
    // Each picture is checked only if loaded, and the widths are compared only when both are, so
    // this can run after either picture loads.
    const bool picture = mLevelPicture.Picture() != nullptr, depth = !mDepthPicture.Empty();
    if (picture && wrongSize(mLevelPicture.Width(), mLevelPicture.Height())) FatalError(20);
    if (depth && wrongSize(mDepthPicture.mWidth, mDepthPicture.mHeight)) FatalError(20);
    if (picture && depth && mLevelPicture.Width() != mDepthPicture.mWidth) FatalError(20);
}

void DXGameRenderer::LoadLevelPicture(const char* name)
{
    // Cleared before the name is looked at, so a level without LevelImage keeps no picture or mask
    // from an earlier level.
    mLevelPicture.Clear();
    mLevelMask.clear();
    if (!name) return;
    mLevelPicture.LoadPicture(Folders::LevelImage + name, D3DFMT_A1R5G5B5, *this, LEVEL_TILE_SIZE,
                              LEVEL_TILE_SIZE, 1);
    CheckLevelSizes();
    // One bit per pixel, each row rounded up to whole bytes, all zero. A width of 1000 gives 125
    // bytes a row, or 75000 bytes for 600 rows; a width of 801 gives 101 bytes a row.
    mLevelMask.assign(static_cast<size_t>((mLevelPicture.Width() + 7) / 8) * mLevelPicture.Height(), 0);
}

void DXGameRenderer::LoadBackgroundPicture(const char* name)
{
    mBackground.Clear();
    if (!name) return;
    mBackground.LoadPicture(Folders::LevelBackground + name, D3DFMT_R5G6B5, *this, 0, 0, 1);
}

void DXGameRenderer::LoadMusic(const char* name, int)
{
    ReleaseMusic();
    // The name is kept even if the file is missing or cannot be played; a null name stores an
    // empty one and loads nothing.
    mMusicName = name ? name : "";
    if (!name) return;
    DWORD size = 0;
    mMusicBytes = gArchive.LoadFile(Folders::Music + name, &size);
    if (!mMusicBytes) return;
    mMusic = FSOUND_Stream_OpenFile(reinterpret_cast<const char*>(mMusicBytes), MUSIC_MODE,
                                    static_cast<int>(size));
    // Without sound, or with music the sound library cannot read, the level plays in silence.
    if (!mMusic) gArchive.ReleaseFile(mMusicBytes);
}

void DXGameRenderer::LoadDepthPicture(const char* name)
{
    mDepthPicture.Clear();
    if (!name) return;
    mDepthPicture.Load(mDevice, Folders::DepthImage + name);
    CheckLevelSizes();
}

BillboardSprite* DXGameRenderer::CreateTemplate(const char* pictureName, int32_t score, uint32_t type)
{
    const std::string name = pictureName ? pictureName : "";
    DWORD size = 0;
    // The picture is looked for in the billboard folder first, then in the second folder; the
    // fatal error names only the first path.
    const BYTE* data =
        gArchive.LoadFirstOf(Folders::BillboardGfx + name, Folders::NoExchangeGfx + name, &size);
    if (!data) FatalError(3, Folders::BillboardGfx + name);
    ComRef<IDirect3DTexture8> texture(MakeTemplateTexture(mDevice, data, size));
    gArchive.ReleaseFile(data);
    if (!texture) FatalError(27);

    auto made = std::make_unique<BillboardSprite>();
    made->Init(*this, texture.get(), score, type, WHITE, 0);
    // Only the first setting whose gamePicture equals the name, ignoring case, applies; the break
    // skips any later match.
    for (const TargetPictureSetting& setting : mTargetPictures) {
        if (strcasecmp(setting.gamePicture.c_str(), name.c_str()) != 0) continue;
        if (!setting.replacement.empty()) {
            const std::string path = Folders::UserBillboards + setting.replacement;
            DWORD replacementSize = 0;
            const BYTE* replacement = gArchive.LoadFile(path, &replacementSize);
            ComRef<IDirect3DTexture8> own(
                replacement ? MakeTemplateTexture(mDevice, replacement, replacementSize) : nullptr);
            if (replacement) gArchive.ReleaseFile(replacement);
            // A replacement that is named but missing or unreadable is fatal rather than falling
            // back to the game's own picture.
            if (!own) FatalError(3, path);
            made->Init(*this, own.get(), score, type, WHITE, 0);
        }
        // Flips the current X mirroring and keeps position, scale and Y mirroring, so it applies
        // with or without a replacement.
        if (setting.mirrored) {
            made->SetTransform(made->GetPosition(), made->GetScale(), !made->IsMirroredX(),
                               made->IsMirroredY());
        }
        break;
    }
    // The template group keeps a plain pointer; the sprite itself passes to the caller through
    // release.
    mTemplateGroup.Add(made.get());
    return made.release();
}

void DXGameRenderer::InsertTarget(BillboardSprite* billboard)
{
    // A multimap inserts equal keys after those already there.
    mTargets.emplace(billboard->World()._43, billboard);
}

BillboardPlayGroup* DXGameRenderer::CreateGroup()
{
    return new BillboardPlayGroup;
}

void DXGameRenderer::ReadLevel(LevelReader& reader, TemplateList& templates, BillboardList& billboards,
                               GroupList& groups)
{
    ResetLevel();
    templates.clear();
    billboards.clear();
    groups.clear();

    reader.SelectSection("LevelSettings");
    const uint32_t version = reader.GetUInt("Version");
    // A version of 8 is fatal. A version of 3 is read without the Scenario, Fade, Rotate or focus
    // keys, but with Twist and Type.
    if (version > LEVEL_VERSION) FatalError(29, version, Text(48));
    // The level picture loads before the depth picture, so the width comparison between them runs
    // when the depth picture loads.
    LoadLevelPicture(reader.GetString("LevelImage"));
    LoadBackgroundPicture(reader.GetString("BackgroundImage"));
    LoadMusic(reader.GetString("Music"), 0);
    LoadDepthPicture(reader.GetString("DepthImage"));
    // Scenario 1 applies before version 4 and to any name not found in SCENARIO_NAMES.
    uint32_t scenario = 1;
    if (version >= 4) {
        const int found = FindName(SCENARIO_NAMES, reader.GetString("Scenario"));
        if (found >= 0) scenario = static_cast<uint32_t>(found);
    }
    SetLevelScenario(scenario);
    mLevelLoaded = true;

    // Sections are read as Template0, Template1 and so on, and the first missing number ends the
    // loop, so a gap hides every later section.
    for (unsigned n = 0; reader.SelectSection("Template%u", n); ++n) {
        const int32_t score = reader.GetInt("Score");
        uint32_t type;
        if (version >= 3) {
            const int found = FindName(BILLBOARD_TYPE_NAMES, reader.GetString("Type"));
            type = found >= 0 ? static_cast<uint32_t>(found) : EnemyEasy;
        } else {
            // Before version 3 the kind follows from the score: a positive score gives
            // EnemyNormal, and zero or negative gives FriendHard.
            type = score > 0 ? EnemyNormal : FriendHard;
        }
        const char* image = reader.GetString("Image");
        templates.emplace_back(CreateTemplate(image, score, type));
    }

    for (unsigned n = 0; reader.SelectSection("Billboard%u", n); ++n) {
        // TemplateID indexes the templates in the order they were read; an ID past the end throws
        // std::out_of_range.
        BillboardSprite& from = *templates.at(reader.GetUInt("TemplateID"));
        // Only the low 8 bits of Layer are kept, so 258 becomes 2; before version 4, every layer
        // but 0 then moves down by one, so 3 becomes 2.
        uint32_t layer = static_cast<uint8_t>(reader.GetUInt("Layer"));
        if (version < 4 && layer != 0) --layer;
        const float scale = reader.GetFloat("Scale");
        int32_t position[2] = {};
        reader.GetArray("Position", "%i", position, 2);
        uint32_t flips[2] = {};
        reader.GetArray("FlipXY", "%u", flips, 2);
        float borders[2] = {};
        reader.GetArray("MoveBorders", "%f", borders, 2);
        const int move = FindName(MOVE_TYPE_NAMES, reader.GetString("MoveType"));
        const uint32_t moveType = move >= 0 ? static_cast<uint32_t>(move) : FlapBottom;
        const float twist = version >= 2 ? reader.GetFloat("Twist") : 0.0f;
        uint32_t keyCount = 0;
        std::vector<int32_t> keys;
        // Only path kinds read keys; for any other kind Clone gets a count of 0 and a null key
        // pointer.
        if (IsPathType(from.Type())) {
            keyCount = reader.GetUInt("PathKeyCnt");
            // Two values a key. A count whose values would not fit in 32 bits asks for more than any text
            // holds, so the array runs out as a short one does (instead of wrapping to a few values).
            const uint32_t values = keyCount > UINT32_MAX / 2 ? UINT32_MAX : 2 * keyCount;
            keys = reader.GetArray<int32_t>("PathKeys", "%i", values);
        }
        const bool fade = version >= 5 && reader.GetUInt("Fade") != 0;
        const int32_t rotation = version >= 6 ? reader.GetInt("Rotate") : 0;
        std::unique_ptr<BillboardSprite> billboard(from.Clone(
            *this, layer, D3DXVECTOR2(static_cast<float>(position[0]), static_cast<float>(position[1])),
            scale, moveType, flips[0] != 0, flips[1] != 0, borders[0], borders[1], twist, fade, rotation,
            keyCount, keys.empty() ? nullptr : keys.data()));
        // Bonus is read unsigned and cast to a signed score, so a stored 4294967295 gives -1.
        billboard->SetScore(static_cast<int32_t>(reader.GetUInt("Bonus")));
        InsertTarget(billboard.get());
        billboards.push_back(std::move(billboard));
    }

    for (unsigned n = 0; reader.SelectSection("BillboardGroup%u", n); ++n) {
        groups.emplace_back(CreateGroup());
        BillboardPlayGroup& group = *groups.back();
        const uint32_t count = reader.GetUInt("IDCnt");
        // IDs index the billboards in the order they were read, and an unknown ID throws
        // std::out_of_range; gags and bonus carriers are left out.
        for (uint32_t id : reader.GetArray<uint32_t>("BillboardIDs", "%u", count)) {
            BillboardSprite* member = billboards.at(id).get();
            if (IsGag(member->Type()) || IsBonusCarrier(member->Type())) continue;
            group.Add(member);
        }
        if (version < 7) continue;
        const uint32_t focusCount = reader.GetUInt("FocusCnt");
        for (uint32_t i = 0; i < focusCount; ++i) {
            char key[30];
            // The keys are Focus0 up to FocusCnt - 1; a name not in GAME_MODE_NAMES adds no focus.
            std::snprintf(key, sizeof key, "Focus%u", i);
            const int mode = FindName(GAME_MODE_NAMES, reader.GetString(key));
            if (mode >= 0) group.AddFocus(static_cast<uint32_t>(mode));
        }
    }
}
