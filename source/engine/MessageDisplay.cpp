/*
 * Keeps the one message showing as a slot, an entry and a start time, and draws it from the time
 * elapsed since then until its duration ends, when it becomes done. Voices load on first play into
 * a cache indexed by slot and entry and stay there until Release.
 */
#include "engine/MessageDisplay.h"

#include "engine/HudLights.h"
#include "engine/MeshFont.h"
#include "startup/MsgException.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"

namespace {

// Turned towards the viewer by pi/10 about the x axis and about the y axis.
constexpr float TURN = D3DX_PI / 10.0f;

} // namespace

void MessageDisplay::ShowMessage(int slot, uint32_t frameTime, const Random& random)
{
    // NO_MESSAGE itself lands here, so showing slot 22 is the same as Clear.
    if (slot < 0 || slot >= MESSAGE_SLOTS) {
        Clear();
        return;
    }
    mStartTime = frameTime;
    mSlot = slot;
    // The unsigned modulo keeps the entry in 0 to count - 1: slot 10 has 7 entries, so a draw of
    // 23 picks entry 2.
    mEntry = static_cast<int>(static_cast<unsigned>(random()) % static_cast<unsigned>(MESSAGES[slot].count));
    random(); // drawn and not used, so that the generator's sequence stays that of the game
    mDone = false;
    PlayVoice();
}

void MessageDisplay::PlayVoice()
{
    const char* sound = MESSAGES[mSlot].entries[mEntry].sound;
    // With no samples available, or for an entry with no voice such as slot 21, nothing is loaded
    // or played.
    if (FSOUND_GetMaxSamples() == 0 || sound[0] == '\0') return;
    FSOUND_SAMPLE*& sample = mSamples[mSlot][mEntry];
    if (!sample) {
        // A voice that cannot be loaded plays nothing; the message still shows.
        try {
            sample = LoadSample(Folders::SoundFX + sound, SAMPLE_MODE_PLAIN);
        } catch (const MsgException&) {
            return;
        }
        if (!sample) return;
    }
    const int handle = FSOUND_PlaySound(FSOUND_FREE, sample);
    if (handle != -1) FSOUND_SetVolume(handle & 0xFFF, VOLUME);
}

bool MessageDisplay::Animate(uint32_t elapsed, uint32_t duration, Look& look)
{
    if (elapsed >= duration) return false;
    // Squaring eases the change in: halfway, f = 0.25 gives size 2.5, depth scale 1.7 and alpha
    // 0.75, and the size heads to 4 and the alpha to 0 at the end.
    const float t = static_cast<float>(elapsed) / static_cast<float>(duration);
    const float f = t * t;
    look.size = 2.0f * (f + 1.0f);
    look.depthScale = look.size - 0.8f;
    look.alpha = 1.0f - f;
    return true;
}

void MessageDisplay::DrawMessage(IDirect3DDevice8* device, MeshFont& font, uint32_t frameTime, int mode,
                                 bool levelRunOut, const D3DXVECTOR2& cameraOffset)
{
    if (!IsShowing()) return;
    Look look;
    if (!Animate(frameTime - mStartTime, MessageDuration(mode, levelRunOut), look)) {
        mDone = true;
        return;
    }
    const char* text = MESSAGES[mSlot].entries[mEntry].text;
    // The text starts half its width left of the centre and half its scaled height above it.
    const D3DXVECTOR3 position(CENTRE_X + cameraOffset.x - font.TextWidth(text, look.size, 1.0f) / 2,
                               CENTRE_Y + cameraOffset.y - font.Height() * look.size / 2, DEPTH);
    UseHudLight(device, LIGHT_POSITIVE_SCORE);
    font.DrawText(text, position, D3DXVECTOR3(TURN, TURN, 0.0f),
                  D3DXVECTOR3(look.size, look.size, look.depthScale), 1.0f, look.alpha);
}

uint32_t MessageDisplay::MessageDuration(int mode, bool levelRunOut) const
{
    if (!IsShowing()) return 0;
    return mode == NORMAL_MODE && levelRunOut ? LEVEL_END_DURATION : DURATION;
}

void MessageDisplay::Clear()
{
    mSlot = NO_MESSAGE;
    mDone = true;
}

void MessageDisplay::Release()
{
    for (auto& slot : mSamples)
        for (FSOUND_SAMPLE*& sample : slot) {
            if (sample) FSOUND_Sample_Free(sample);
            sample = nullptr;
        }
}
