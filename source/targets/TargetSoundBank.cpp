/*
 * Plays target sounds on a fixed pool of reserved channels. Load fills the pool and the samples.
 * PlayForTarget gives each billboard one channel: its own, else a silent one, else the least
 * recently started, and the used channel moves to the back of the list. Release stops and frees
 * everything; SetMuted and Forget only drop owners.
 */
#include "targets/TargetSoundBank.h"

#include "targets/BillboardSprite.h"
#include "toolbox/DataFolders.h"
#include "toolbox/Loaders.h"

TargetSoundBank gTargetSounds;

void TargetSoundBank::Load()
{
    // Releasing first means loading twice leaves no duplicate channels or unfreed samples.
    Release();
    mHit = LoadSample(Folders::TargetSound + "hitsmal.wav", SAMPLE_MODE_PLAIN);
    mDisappearing = LoadSample(Folders::TargetSound + "disappearing.wav", SAMPLE_MODE_PLAIN);
    mVibrating = LoadSample(Folders::TargetSound + "vibrating.wav", SAMPLE_MODE_PLAIN);
    mMoving = LoadSample(Folders::TargetSound + "moving.wav", SAMPLE_MODE_LOOPING);
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        FSOUND_SetReserved(FIRST_CHANNEL + i, 1);
        mChannels.push_back({FIRST_CHANNEL + i, nullptr});
    }
}

void TargetSoundBank::Release()
{
    for (const Channel& c : mChannels)
        FSOUND_StopSound(c.channel);
    mChannels.clear();
    for (FSOUND_SAMPLE** sample : {&mHit, &mDisappearing, &mVibrating, &mMoving}) {
        if (*sample) FSOUND_Sample_Free(*sample);
        *sample = nullptr;
    }
    mMuted = false;
    mStartedThisFrame = 0;
}

void TargetSoundBank::PlayForTarget(FSOUND_SAMPLE* sample, BillboardSprite& billboard)
{
    // A hit always plays. Other samples return early when the billboard already asked for them,
    // and a disappearing sound never replaces a hit.
    if (sample != mHit) {
        if (billboard.mCurrentSound == sample) return;
        if (billboard.mCurrentSound == mHit && mHit && sample == mDisappearing) return;
    }
    auto own = mChannels.begin();
    while (own != mChannels.end() && own->owner != &billboard)
        ++own;
    if (!sample) {
        if (own != mChannels.end()) {
            FSOUND_StopSound(own->channel);
            own->owner = nullptr;
        }
        billboard.mCurrentSound = nullptr;
        return;
    }
    if (mMuted || mChannels.empty()) return;
    if (own == mChannels.end()) {
        own = mChannels.begin();
        while (own != mChannels.end() && FSOUND_IsPlaying(own->channel))
            ++own;
        if (own == mChannels.end()) own = mChannels.begin();
    }
    // Past the per-frame limit the sample is only recorded on the billboard, so a later request
    // for the same sample returns early.
    if (mStartedThisFrame >= STARTS_PER_FRAME) {
        ++mStartedThisFrame;
        billboard.mCurrentSound = sample;
        return;
    }
    const int channel = own->channel;
    FSOUND_PlaySound(channel, sample);
    FSOUND_SetVolume(channel, VOLUME);
    // Erasing and re-adding the channel puts it at the back, which keeps the list in start order
    // for the fallback above.
    mChannels.erase(own);
    mChannels.push_back({channel, &billboard});
    ++mStartedThisFrame;
    billboard.mCurrentSound = sample;
}

void TargetSoundBank::SetMuted(bool muted)
{
    if (muted) {
        for (Channel& c : mChannels) {
            if (!c.owner) continue;
            FSOUND_StopSound(c.channel);
            c.owner = nullptr;
        }
        mStartedThisFrame = 0;
    }
    mMuted = muted;
}

void TargetSoundBank::Forget(const BillboardSprite& billboard)
{
    for (Channel& c : mChannels)
        if (c.owner == &billboard) c.owner = nullptr;
}
