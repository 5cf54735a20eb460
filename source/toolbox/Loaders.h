#pragma once
// The shared loaders: a data file read through the archive reader becomes a sound sample, a texture or
// picture information. The file's bytes are given back to the archive before the result is checked, also on
// failure, and a missing result is the program's fatal error.
#include <string>

#include "d3dx8.h"
#include "fsound.h"

// The usual sample modes: 16-bit signed mono, and 8-bit mono looping.
constexpr unsigned SAMPLE_MODE_PLAIN = 0x130;
constexpr unsigned SAMPLE_MODE_LOOPING = 0x2A;

// The sample, or null while sound is off; a sample that cannot be made while sound runs raises text 19.
FSOUND_SAMPLE* LoadSample(const std::string& path, unsigned mode);

// D3DXCreateTextureFromFileInMemoryEx on the file's bytes with the caller's values; failure raises text 3.
IDirect3DTexture8* LoadTexture(IDirect3DDevice8* device, const std::string& path, UINT width, UINT height,
                               UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                               DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                               PALETTEENTRY* palette);

// The picture's size and format; failure raises text 3.
void GetImageInfo(const std::string& path, D3DXIMAGE_INFO* info);
