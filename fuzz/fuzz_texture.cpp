// Picture files into the D3DX texture and surface loaders: image information, textures of several formats, pools
// and sizes (palette indices, DXT1 encoding, mip chains, colour keys), and loading a rectangle into a surface.
// Any bytes must give a result or a failure, never a crash or a read outside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "FuzzDevice.h"
#include "d3dx8.h"

namespace {

IDirect3DDevice8* Device() { return FuzzDevice(16, false); }

constexpr D3DFORMAT kFormats[] = {D3DFMT_UNKNOWN,  D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,
                                  D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                                  D3DFMT_P8,       D3DFMT_DXT1};
constexpr DWORD kFilters[] = {D3DX_DEFAULT, D3DX_FILTER_NONE, D3DX_FILTER_POINT, D3DX_FILTER_LINEAR, D3DX_FILTER_BOX};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice8* device = Device();
    D3DXIMAGE_INFO info{};
    const bool known = SUCCEEDED(D3DXGetImageInfoFromFileInMemory(data, static_cast<UINT>(size), &info));
    const uint8_t pick = size > 0 ? data[size / 2] : 0;
    if (!known) {
        // What image information refuses (a size beyond the limits among others) makes no texture either,
        // and is refused before anything of its size is allocated.
        IDirect3DTexture8* texture = nullptr;
        if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), 0, 0, 1, 0,
                                                          D3DFMT_UNKNOWN, D3DPOOL_SCRATCH, D3DX_DEFAULT,
                                                          D3DX_DEFAULT, 0, nullptr, nullptr, &texture)))
            std::abort();
        return 0;
    }
    // Keep the work per input small: large pictures are only looked at.
    if (uint64_t{info.Width} * info.Height > 512 * 512) return 0;
    const D3DFORMAT format = kFormats[pick % std::size(kFormats)];
    const DWORD filter = kFilters[(pick >> 4) % std::size(kFilters)];
    const D3DPOOL pool = format == D3DFMT_P8 ? D3DPOOL_SCRATCH : D3DPOOL_MANAGED;
    PALETTEENTRY palette[256];
    IDirect3DTexture8* texture = nullptr;
    const UINT side = (pick & 8) ? 0 : 24;
    if (SUCCEEDED(D3DXCreateTextureFromFileInMemoryEx(device, data, static_cast<UINT>(size), side, side, 0, 0, format,
                                                      pool, filter, D3DX_DEFAULT, 0xFFFF00FF, &info, palette,
                                                      &texture))) {
        IDirect3DSurface8* level = nullptr;
        if (SUCCEEDED(texture->GetSurfaceLevel(0, &level))) {
            // A rectangle of the picture into the top-left corner of the level.
            const RECT part{0, 0, static_cast<LONG>((info.Width + 1) / 2), static_cast<LONG>((info.Height + 1) / 2)};
            D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, data, static_cast<UINT>(size), &part,
                                            D3DX_FILTER_NONE, 0xFF000000, nullptr);
            level->Release();
        }
        texture->Release();
    }
    return 0;
}
