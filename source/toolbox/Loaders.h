#pragma once
// The three shared loaders: a data file read through the archive reader becomes a sound sample, a texture or
// picture information. The file's bytes go back to the reader at once, also when the library call fails, and
// a failure ends in the program's fatal error naming the path.
#include <string>

#include "archive/CFSReader.h"
#include "d3dx8.h"
#include "fsound.h"

// The bytes of one data file, borrowed from the archive reader while a decoder reads them and given back by
// Release or at the end of the scope, whichever comes first (so also when the decoder throws). A file that
// neither the archive nor the disk has gives null bytes of size 0, which every library call rejects.
class BorrowedFile {
  public:
    explicit BorrowedFile(const std::string& path) : mData(gArchive.LoadFile(path, &mSize)) {}
    ~BorrowedFile() { Release(); }
    BorrowedFile(const BorrowedFile&) = delete;
    BorrowedFile& operator=(const BorrowedFile&) = delete;

    const BYTE* Data() const { return mData; }
    DWORD Size() const { return mSize; }
    void Release() { gArchive.ReleaseFile(mData); }

  private:
    DWORD mSize = 0;
    const BYTE* mData;
};

// The usual sample modes: 16-bit signed mono, and 8-bit mono looping.
constexpr unsigned SAMPLE_MODE_PLAIN = 0x130;
constexpr unsigned SAMPLE_MODE_LOOPING = 0x2A;

// The sample, or null when the sound system has no sample slots (sound off: no error then). With sound
// running, a sample that cannot be made raises text 19. The load-from-memory flag is added to mode.
FSOUND_SAMPLE* LoadSample(const std::string& path, unsigned mode);

// D3DXCreateTextureFromFileInMemoryEx on the file's bytes with the caller's values passed on unchanged; a
// failure raises text 3.
IDirect3DTexture8* LoadTexture(IDirect3DDevice8* device, const std::string& path, UINT width, UINT height,
                               UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                               DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                               PALETTEENTRY* palette);

// The picture's size and format; a failure raises text 3.
void GetImageInfo(const std::string& path, D3DXIMAGE_INFO* info);
