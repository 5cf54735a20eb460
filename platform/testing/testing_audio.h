#pragma once
// Sound in tests: choose where the mixer's output goes, read what it mixed, and see what played where.
#include <cstdint>
#include <vector>

#include "fsound.h"

namespace platform::testing {

// Where the next FSOUND_Init sends its output. Automatic opens the desktop audio device (tests run with
// SDL_AUDIODRIVER=dummy); Headless mixes into memory as the platform clock advances; None behaves as a
// machine without an audio device (sound is off).
enum class AudioOutput { Automatic, Headless, None };
void UseAudioOutput(AudioOutput output);

// "sdl", "headless", or "" when sound is off.
const char* ActiveAudioOutput();

// Headless output: the interleaved stereo frames mixed since the last call, after catching up with the
// platform clock (44100 frames per second of clock time at FSOUND_Init's rate). Empty for other outputs.
std::vector<int16_t> TakeMixedAudio();
// Output frames mixed since FSOUND_Init.
uint64_t MixedAudioFrames();
// Whether the whole output is silenced (FSOUND_SetOutputMute); false when sound is off.
bool AudioOutputMuted();

// What a channel is doing now.
struct AudioChannelState {
    bool playing = false;
    bool reserved = false;
    bool muted = false;
    bool absoluteVolume = false; // the volume was set with FSOUND_SetVolumeAbsolute
    int volume = 255;
    FSOUND_SAMPLE* sample = nullptr;
    FSOUND_STREAM* stream = nullptr;
};
AudioChannelState GetAudioChannel(int channel);

// The calls that changed channels since the last call, oldest first.
struct AudioEvent {
    enum class Kind { Play, Stop, Volume, VolumeAbsolute, Mute };
    Kind kind = Kind::Play;
    int channel = -1;
    int handle = -1;                 // Play: the handle returned
    FSOUND_SAMPLE* sample = nullptr; // Play of a sample
    FSOUND_STREAM* stream = nullptr; // Play of a stream
    int value = 0;                   // Volume 0-255; Mute 0 or 1
    uint64_t frame = 0;              // output frames mixed before the call
};
std::vector<AudioEvent> TakeAudioEvents();

} // namespace platform::testing
