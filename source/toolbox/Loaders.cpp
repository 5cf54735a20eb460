#include "toolbox/Loaders.h"

#include "archive/CFSReader.h"
#include "startup/MsgException.h"

FSOUND_SAMPLE* LoadSample(const std::string& path, unsigned mode)
{
    DWORD size = 0;
    const BYTE* data = gArchive.LoadFile(path, &size);
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(data),
                                               mode | FSOUND_LOADMEMORY, static_cast<int>(size));
    gArchive.ReleaseFile(data);
    if (FSOUND_GetMaxSamples() != 0 && !sample) FatalError(19, path);
    return sample;
}

IDirect3DTexture8* LoadTexture(IDirect3DDevice8* device, const std::string& path, UINT width, UINT height,
                               UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                               DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                               PALETTEENTRY* palette)
{
    DWORD size = 0;
    const BYTE* data = gArchive.LoadFile(path, &size);
    IDirect3DTexture8* texture = nullptr;
    HRESULT result =
        D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, height, mipLevels, usage, format, pool,
                                            filter, mipFilter, colourKey, info, palette, &texture);
    gArchive.ReleaseFile(data);
    if (result != D3D_OK) FatalError(3, path);
    return texture;
}

void GetImageInfo(const std::string& path, D3DXIMAGE_INFO* info)
{
    DWORD size = 0;
    const BYTE* data = gArchive.LoadFile(path, &size);
    HRESULT result = D3DXGetImageInfoFromFileInMemory(data, size, info);
    gArchive.ReleaseFile(data);
    if (result != D3D_OK) FatalError(3, path);
}
