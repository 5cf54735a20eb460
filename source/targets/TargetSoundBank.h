#pragma once
// The targets' sounds: four samples and eight reserved channels (4 to 11), kept in least-recently-started
// order with the billboard that owns each. At most two target sounds start in one frame; a billboard
// remembers the sound it last asked for even when it did not start.
#include <list>

#include "fsound.h"

class BillboardSprite;

class TargetSoundBank {
  public:
    static constexpr int FIRST_CHANNEL = 4;
    static constexpr int CHANNEL_COUNT = 8;
    static constexpr int VOLUME = 204;
    static constexpr int STARTS_PER_FRAME = 2;

    // Loads the samples and reserves the channels.
    void Load();
    void Release();
    // Plays the sample for the billboard (null stops its sound).
    void PlayForTarget(FSOUND_SAMPLE* sample, BillboardSprite& billboard);
    void Stop(BillboardSprite& billboard) { PlayForTarget(nullptr, billboard); }
    void SetMuted(bool muted);
    bool IsMuted() const { return mMuted; }
    // The game calls this once a frame.
    void NewFrame() { mStartedThisFrame = 0; }
    // A billboard that goes away gives up its channel.
    void Forget(const BillboardSprite& billboard);

    FSOUND_SAMPLE* mHit = nullptr;
    FSOUND_SAMPLE* mDisappearing = nullptr;
    FSOUND_SAMPLE* mVibrating = nullptr;
    FSOUND_SAMPLE* mMoving = nullptr;

  private:
    struct Channel {
        int channel;
        BillboardSprite* owner;
    };
    std::list<Channel> mChannels;
    bool mMuted = false;
    int mStartedThisFrame = 0;
};

extern TargetSoundBank gTargetSounds;
