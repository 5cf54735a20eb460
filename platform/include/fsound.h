#pragma once
// The sound calls that the program makes: software channels on one mixer, samples copied from memory images,
// and streams that play from memory images the caller keeps alive.
//
// Channel arguments take either a channel number or a handle returned by FSOUND_PlaySound or
// FSOUND_Stream_Play. A handle carries the channel in its low 12 bits and a serial above them; a call with a
// handle whose sound has since been replaced on its channel does nothing and answers FALSE.
//
// When sound is off (FSOUND_Init not called, or no output device opened) every call answers as a
// silent library: FSOUND_GetMaxSamples returns 0, loads return null, playing returns -1.

#include <cstdint>

// Opaque handles; they are never dereferenced by the caller.
struct FSOUND_SAMPLE;
struct FSOUND_STREAM;

// Channel and sample-slot argument: "choose a free one".
constexpr int FSOUND_FREE = -1;

// Mode bits for FSOUND_Sample_Load and FSOUND_Stream_OpenFile. For WAV and Ogg images the format comes from
// the image itself; the format bits describe it and the loop bits decide whether it loops.
constexpr unsigned int FSOUND_LOOP_NORMAL = 0x0002;
constexpr unsigned int FSOUND_8BITS = 0x0008;
constexpr unsigned int FSOUND_16BITS = 0x0010;
constexpr unsigned int FSOUND_MONO = 0x0020;
constexpr unsigned int FSOUND_SIGNED = 0x0100;
// The name argument is a memory image of the given length, not a file name.
constexpr unsigned int FSOUND_LOADMEMORY = 0x8000;

extern "C" {

// Opens the output at mixRate Hz with the given number of software channels. The flags select nothing here.
// Returns FALSE (0) when no output device opens; sound is then off until FSOUND_Close and a new FSOUND_Init.
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
// Stops every channel, frees every sample and stream and closes the output. Handles freed here may still be
// passed to FSOUND_Sample_Free or FSOUND_Stream_Close afterwards; those calls then do nothing.
void FSOUND_Close();

// Scales every channel whose volume was set with FSOUND_SetVolume (0 to 255; 255 at start-up).
void FSOUND_SetSFXMasterVolume(int volume);
// The number of sample slots, or 0 when sound is off.
int FSOUND_GetMaxSamples();
// The number of output drivers: 0 when sound is off.
int FSOUND_GetNumDrivers();

// Loads a sample into slot index (FSOUND_FREE: the first free slot). With FSOUND_LOADMEMORY, nameOrData is a
// memory image of length bytes (WAV PCM 8 or 16 bit, mono or stereo, any rate; or Ogg Vorbis), copied
// before the call returns. Returns null on a broken image, with no free slot, or when sound is off.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* nameOrData, unsigned int mode, int length);
// Stops the channels playing the sample and frees it. Null and unknown handles are ignored.
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);

// A reserved channel is never chosen by FSOUND_FREE; it still plays when named.
signed char FSOUND_SetReserved(int channel, signed char reserved);
// Plays the sample on the channel (replacing what plays there) or on the lowest free unreserved channel.
// Returns the handle, or -1 when nothing plays. The channel starts at volume 255, not muted.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
// Volume 0 to 255, scaled by the SFX master volume.
signed char FSOUND_SetVolume(int channel, int volume);
// Volume 0 to 255, not scaled by the SFX master volume.
signed char FSOUND_SetVolumeAbsolute(int channel, int volume);
// A muted channel goes on playing silently.
signed char FSOUND_SetMute(int channel, signed char mute);
signed char FSOUND_IsPlaying(int channel);
signed char FSOUND_StopSound(int channel);

// Opens a stream on a memory image (mode with FSOUND_LOADMEMORY). The bytes are read while the stream plays
// and must stay alive until FSOUND_Stream_Close. With FSOUND_LOOP_NORMAL the stream loops without a gap.
FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* nameOrData, unsigned int mode, int length);
// Plays the stream from its beginning on the channel or on a free one; returns the channel's handle or -1.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops the stream if it plays and closes it; afterwards its bytes are no longer read.
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);

// Beyond the library's own calls: which playback device the output uses, and silencing the whole output.

// Counts the playback devices the desktop reports now (0 when it reports none, or for the headless output);
// FSOUND_GetOutputDeviceName then gives their names, valid until the next count. Sound need not be on.
int FSOUND_GetNumOutputDevices();
const char* FSOUND_GetOutputDeviceName(int index);
// The playback device that the next FSOUND_Init opens, by name; null or "" for the system's default. When
// the named device does not open, FSOUND_Init opens the default one instead.
void FSOUND_SetOutputDevice(const char* name);
// The device the running output opened by name: "" for the default device, and when sound is off.
const char* FSOUND_GetOutputDevice();
// Silences (mute 1) or gives back (0) everything the output plays, leaving every channel playing with its
// own volume and mute. Each FSOUND_Init starts with the output given back.
void FSOUND_SetOutputMute(signed char mute);

} // extern "C"
