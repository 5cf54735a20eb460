/*
 * Implements the loaders in the same way each time. A file's bytes are borrowed from the archive,
 * handed to FMOD or D3DX as memory, and given back before the result is checked, so a fatal error
 * raised on failure no longer holds them.
 */
#include "toolbox/Loaders.h"

#include "startup/MsgException.h"

FSOUND_SAMPLE* LoadSample(const std::string& path, unsigned mode)
{
    BorrowedFile bytes(path);
    // FSOUND_FREE lets FMOD pick a free sample slot, and FSOUND_LOADMEMORY makes it read the name
    // argument as a data pointer with the given length.
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(bytes.Data()),
                                               mode | FSOUND_LOADMEMORY, static_cast<int>(bytes.Size()));
    bytes.Release();
    // With no sample slots the sound system is off, so a null sample is returned without an error.
    if (!sample && FSOUND_GetMaxSamples() != 0) FatalError(19, path);
    return sample;
}

IDirect3DTexture8* LoadTexture(IDirect3DDevice8* device, const std::string& path, UINT width, UINT height,
                               UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                               DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                               PALETTEENTRY* palette)
{
    BorrowedFile bytes(path);
    IDirect3DTexture8* texture = nullptr;
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(device, bytes.Data(), bytes.Size(), width,
                                                               height, mipLevels, usage, format, pool, filter,
                                                               mipFilter, colourKey, info, palette, &texture);
    bytes.Release();
    if (result != D3D_OK) FatalError(3, path);
    return texture;
}

void GetImageInfo(const std::string& path, D3DXIMAGE_INFO* info)
{
    BorrowedFile bytes(path);
    const HRESULT result = D3DXGetImageInfoFromFileInMemory(bytes.Data(), bytes.Size(), info);
    bytes.Release();
    if (result != D3D_OK) FatalError(3, path);
}
