// The D3DX picture calls: image information, textures and surfaces loaded from picture files, surface-to-surface
// copies and BMP saving.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "d3d8/Device.h"
#include "d3d8/Formats.h"
#include "d3d8/Resources.h"
#include "d3dx8.h"
#include "d3dx8/Image.h"
#include "image/Picture.h"
#include "kernel/Paths.h"

namespace {

using platform::d3d::PixelLevel;
using platform::d3d::Surface;
using platform::d3d::Texture;
using platform::d3dx::Image;

uint32_t NextPowerOfTwo(uint32_t v)
{
    uint32_t p = 1;
    while (p < v && p < 0x80000000u) p <<= 1;
    return p;
}

// The texture format for a picture loaded with D3DFMT_UNKNOWN: the file's own, or the nearest format textures
// have when the file's has none.
D3DFORMAT TextureFormatFor(D3DFORMAT file, D3DPOOL pool)
{
    switch (file) {
    case D3DFMT_L8:
        return D3DFMT_X8R8G8B8;
    case D3DFMT_A8L8:
        return D3DFMT_A8R8G8B8;
    case D3DFMT_P8:
        return (pool == D3DPOOL_SCRATCH || pool == D3DPOOL_SYSTEMMEM) ? D3DFMT_P8 : D3DFMT_A8R8G8B8;
    default:
        return file;
    }
}

// Loads a source picture (already cut to its rectangle) into a rectangle of a surface level.
HRESULT LoadIntoLevel(PixelLevel& level, const RECT* destRect, Image source, DWORD filter, D3DCOLOR key)
{
    // A level that is locked is refused outright, before any size is read from it.
    if (level.IsLocked()) return D3DERR_INVALIDCALL;
    uint32_t width = level.Width(), height = level.Height();
    // A destination rectangle must be non-empty and lie wholly inside the level. For a 64 x 64
    // level, {16, 16, 48, 48} gives a 32 x 32 target, while a right edge of 65 is rejected.
    if (destRect) {
        if (destRect->left < 0 || destRect->top < 0 || destRect->left >= destRect->right ||
            destRect->top >= destRect->bottom || static_cast<uint32_t>(destRect->right) > width ||
            static_cast<uint32_t>(destRect->bottom) > height)
            return D3DERR_INVALIDCALL;
        width = static_cast<uint32_t>(destRect->right - destRect->left);
        height = static_cast<uint32_t>(destRect->bottom - destRect->top);
    }
    // The key is applied before any resampling, so the filter already sees keyed pixels as
    // transparent black.
    platform::d3dx::ApplyColourKey(source, key);
    // A picture of the rectangle's own size needs no resampling (every filter keeps it as it is).
    if (source.width == width && source.height == height)
        return platform::d3dx::WriteLevel(level, destRect, source) ? D3D_OK : D3DXERR_INVALIDDATA;
    // The resampled image has exactly the target width and height, which is the size WriteLevel
    // expects for the rectangle.
    const Image scaled = platform::d3dx::Resample(source, width, height, filter);
    return platform::d3dx::WriteLevel(level, destRect, scaled) ? D3D_OK : D3DXERR_INVALIDDATA;
}

// The cast gives null for any interface object that is not this layer's Surface, and callers turn
// that into D3DERR_INVALIDCALL.
Surface* AsSurface(IDirect3DSurface8* s) { return dynamic_cast<Surface*>(s); }

// The colour key as a stored value of a format whose stored values each read back as one colour (so a pixel
// reads as the key exactly when it is stored as this value); false when no pixel of the format can read as the
// key, which leaves nothing to replace.
bool StoredKey(D3DFORMAT format, D3DCOLOR key, uint32_t& stored, bool& possible)
{
    possible = true;
    switch (format) {
    case D3DFMT_A8R8G8B8: stored = key; return true;
    case D3DFMT_A1R5G5B5:
        // A key survives only if converting it to the 16-bit value and back gives the same colour.
        // Otherwise no stored pixel can match it, and the copy needs no scan.
        stored = platform::d3d::ArgbToA1R5G5B5(key);
        possible = platform::d3d::A1R5G5B5ToArgb(static_cast<uint16_t>(stored)) == key;
        return true;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
        // These read as opaque: only a key with full alpha could match, and that needs the slow path.
        possible = false;
        // A key whose alpha is below 0xFF can never equal an opaque pixel, so the direct copy runs
        // without a scan. A fully opaque key returns false and sends the copy down the decoding
        // path.
        return (key >> 24) != 0xFF;
    default: return false;
    }
}

// Filter "none" between levels of one format: the source rectangle's rows copied unchanged to the top left,
// keyed pixels made transparent black, the rest of the destination transparent black. False when the copy
// needs the general path (other formats, a key that only decoding can compare).
bool CopyUnscaled(PixelLevel& dest, const PixelLevel& source, const RECT* sourceRect, D3DCOLOR key)
{
    // Only same-format copies into an unlocked level take this path. Everything else returns
    // false, and the caller then reads and rewrites through images.
    if (dest.IsLocked() || dest.Format() != source.Format()) return false;
    uint32_t stored = 0;
    bool keyPossible = false;
    // With a key, the format must be one that StoredKey understands; for example, A4R4G4B4 with a
    // key falls to the general path.
    if (key != 0 && !StoredKey(source.Format(), key, stored, keyPossible)) return false;
    // Without a key, keyPossible stays false, so the scans below are skipped and only the format
    // list limits this path.
    if (key == 0) {
        const D3DFORMAT f = source.Format();
        if (f != D3DFMT_A8R8G8B8 && f != D3DFMT_X8R8G8B8 && f != D3DFMT_R5G6B5 && f != D3DFMT_X1R5G5B5 &&
            f != D3DFMT_A1R5G5B5 && f != D3DFMT_A4R4G4B4)
            return false;
    }
    RECT from{0, 0, static_cast<LONG>(source.Width()), static_cast<LONG>(source.Height())};
    if (sourceRect) {
        if (sourceRect->left < 0 || sourceRect->top < 0 || sourceRect->left >= sourceRect->right ||
            sourceRect->top >= sourceRect->bottom || static_cast<uint32_t>(sourceRect->right) > source.Width() ||
            static_cast<uint32_t>(sourceRect->bottom) > source.Height())
            return false;
        from = *sourceRect;
    }
    const int bytes = platform::d3d::BytesPerPixel(source.Format());
    // The copy is clipped to the destination. A 100 x 50 source rectangle copied into a 64 x 64
    // level copies 64 x 50 pixels.
    const uint32_t width = std::min<uint32_t>(static_cast<uint32_t>(from.right - from.left), dest.Width());
    const uint32_t height = std::min<uint32_t>(static_cast<uint32_t>(from.bottom - from.top), dest.Height());
    uint8_t* out = dest.Bytes();
    // The whole destination is zeroed first, so the part the copy does not cover ends up as zero
    // bytes.
    std::fill(out, out + dest.ByteSize(), uint8_t{0});
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = source.Bytes() + (static_cast<size_t>(from.top) + y) * source.Pitch() +
                            static_cast<size_t>(from.left) * bytes;
        uint8_t* row = out + y * dest.Pitch();
        std::memcpy(row, in, static_cast<size_t>(width) * bytes);
        if (!keyPossible) continue;
        // Every format that reaches this point stores either 4 or 2 bytes per pixel, so the two
        // loops cover all cases.
        if (bytes == 4) {
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                if (v == stored) std::memset(row + 4 * x, 0, 4);
            }
        } else {
            for (uint32_t x = 0; x < width; ++x) {
                uint16_t v;
                std::memcpy(&v, row + 2 * x, 2);
                if (v == stored) std::memset(row + 2 * x, 0, 2);
            }
        }
    }
    // The bytes were written directly, so the level is told its contents changed.
    dest.MarkChanged();
    return true;
}

HRESULT LoadSurfaceFromPicture(IDirect3DSurface8* pDestSurface, const RECT* pDestRect, const void* data, size_t size,
                               const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo)
{
    Surface* surface = AsSurface(pDestSurface);
    DWORD filter = 0;
    // An unknown interface or a bad filter is refused before decoding; D3DX_DEFAULT selects the
    // triangle filter.
    if (!surface || !platform::d3dx::ValidFilter(Filter, D3DX_FILTER_TRIANGLE, filter)) return D3DERR_INVALIDCALL;
    Image picture, part;
    D3DXIMAGE_INFO info{};
    if (!platform::d3dx::DecodeImage(data, size, picture, &info)) return D3DXERR_INVALIDDATA;
    // The file's information is reported as soon as decoding succeeds, even if the crop or the
    // load then fails.
    if (pSrcInfo) *pSrcInfo = info;
    if (!platform::d3dx::Crop(picture, pSrcRect, part)) return D3DERR_INVALIDCALL;
    return LoadIntoLevel(surface->Level(), pDestRect, std::move(part), filter, ColorKey);
}

} // namespace

HRESULT WINAPI D3DXGetImageInfoFromFileInMemory(const void* pSrcData, UINT SrcDataSize, D3DXIMAGE_INFO* pSrcInfo)
{
    // Null pointers and a zero size are call errors, while bytes that do not parse give
    // D3DXERR_INVALIDDATA.
    if (!pSrcData || !pSrcInfo || SrcDataSize == 0) return D3DERR_INVALIDCALL;
    return platform::d3dx::ReadImageInfo(pSrcData, SrcDataSize, *pSrcInfo) ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT WINAPI D3DXGetImageInfoFromFileA(LPCSTR pSrcFile, D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcFile || !pSrcInfo) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> bytes;
    // A file that cannot be read gives D3DERR_INVALIDCALL rather than D3DXERR_INVALIDDATA. An
    // empty file reaches the in-memory call, which rejects its zero size.
    if (!platform::d3dx::ReadWholeFile(pSrcFile, bytes)) return D3DERR_INVALIDCALL;
    return D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), pSrcInfo);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* /*pDestPalette*/,
                                               const RECT* pDestRect, const void* pSrcData, UINT SrcDataSize,
                                               const RECT* pSrcRect, DWORD Filter, D3DCOLOR ColorKey,
                                               D3DXIMAGE_INFO* pSrcInfo)
{
    if (!pSrcData || SrcDataSize == 0) return D3DERR_INVALIDCALL;
    return LoadSurfaceFromPicture(pDestSurface, pDestRect, pSrcData, SrcDataSize, pSrcRect, Filter, ColorKey,
                                  pSrcInfo);
}

HRESULT WINAPI D3DXLoadSurfaceFromFileA(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* /*pDestPalette*/,
                                        const RECT* pDestRect, LPCSTR pSrcFile, const RECT* pSrcRect, DWORD Filter,
                                        D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo)
{
    std::vector<uint8_t> bytes;
    // An empty file is a call error here, so LoadSurfaceFromPicture never gets zero bytes.
    if (!pSrcFile || !platform::d3dx::ReadWholeFile(pSrcFile, bytes) || bytes.empty()) return D3DERR_INVALIDCALL;
    return LoadSurfaceFromPicture(pDestSurface, pDestRect, bytes.data(), bytes.size(), pSrcRect, Filter, ColorKey,
                                  pSrcInfo);
}

HRESULT WINAPI D3DXLoadSurfaceFromSurface(IDirect3DSurface8* pDestSurface, const PALETTEENTRY* /*pDestPalette*/,
                                          const RECT* pDestRect, IDirect3DSurface8* pSrcSurface,
                                          const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect, DWORD Filter,
                                          D3DCOLOR ColorKey)
{
    Surface* dest = AsSurface(pDestSurface);
    Surface* source = AsSurface(pSrcSurface);
    DWORD filter = 0;
    if (!dest || !source || !platform::d3dx::ValidFilter(Filter, D3DX_FILTER_TRIANGLE, filter))
        return D3DERR_INVALIDCALL;
    // The source lock is checked before either path, because both read the source level's bytes.
    if (source->Level().IsLocked()) return D3DERR_INVALIDCALL;
    // The raw copy is tried only for a whole-destination, unfiltered copy with no source palette.
    // When CopyUnscaled declines, the same call continues through ReadLevel and LoadIntoLevel.
    if (!pDestRect && !pSrcPalette && filter == D3DX_FILTER_NONE &&
        CopyUnscaled(dest->Level(), source->Level(), pSrcRect, ColorKey))
        return D3D_OK;
    Image part;
    if (!platform::d3dx::ReadLevel(source->Level(), pSrcRect, pSrcPalette, part)) return D3DERR_INVALIDCALL;
    return LoadIntoLevel(dest->Level(), pDestRect, std::move(part), filter, ColorKey);
}

HRESULT WINAPI D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, const void* pSrcData, UINT SrcDataSize,
                                                   UINT Width, UINT Height, UINT MipLevels, DWORD Usage,
                                                   D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter,
                                                   D3DCOLOR ColorKey, D3DXIMAGE_INFO* pSrcInfo,
                                                   PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture)
{
    // The output is cleared first, so every failure leaves it null.
    if (ppTexture) *ppTexture = nullptr;
    auto* device = dynamic_cast<platform::d3d::Device*>(pDevice);
    DWORD filter = 0, mipFilter = 0;
    if (!device || !pSrcData || SrcDataSize == 0 || !ppTexture) return D3DERR_INVALIDCALL;
    // Defaults differ: D3DX_DEFAULT means triangle for level 0 and box for the further levels.
    if (!platform::d3dx::ValidFilter(Filter, D3DX_FILTER_TRIANGLE, filter) ||
        !platform::d3dx::ValidFilter(MipFilter, D3DX_FILTER_BOX, mipFilter))
        return D3DERR_INVALIDCALL;
    Image picture;
    D3DXIMAGE_INFO info{};
    if (!platform::d3dx::DecodeImage(pSrcData, SrcDataSize, picture, &info)) return D3DXERR_INVALIDDATA;
    if (pSrcInfo) *pSrcInfo = info;

    // Sizes from the file are rounded up to powers of two and kept within the device's limit.
    const bool fromFile = Width == 0 || Width == D3DX_DEFAULT || Height == 0 || Height == D3DX_DEFAULT;
    // Example: a 300 x 200 file gives 512 x 256, and a device limit of 256 makes that 256 x 256.
    // Both sizes are clamped whenever either one came from the file, but scratch textures are not
    // clamped.
    if (Width == 0 || Width == D3DX_DEFAULT) Width = NextPowerOfTwo(info.Width);
    if (Height == 0 || Height == D3DX_DEFAULT) Height = NextPowerOfTwo(info.Height);
    if (fromFile && Pool != D3DPOOL_SCRATCH) {
        const UINT limit = device->MaxTextureSize();
        Width = std::min(Width, limit);
        Height = std::min(Height, limit);
    }
    if (Format == D3DFMT_UNKNOWN) Format = TextureFormatFor(info.Format, Pool);
    const UINT chain = Texture::FullChainLength(Width, Height);
    // A count of 0, D3DX_DEFAULT or one longer than the full chain asks for the full chain.
    if (MipLevels == 0 || MipLevels == D3DX_DEFAULT || MipLevels > chain) MipLevels = chain;

    IDirect3DTexture8* created = nullptr;
    HRESULT hr = device->CreateTexture(Width, Height, MipLevels, Usage, Format, Pool, &created);
    if (FAILED(hr)) return hr;
    auto* texture = static_cast<Texture*>(created);

    // Level 0 from the picture with the filter, each further level from the one above with the mip filter. The
    // picture itself is handed over: only its palette is needed after level 0.
    const bool indexed = picture.indexed;
    // The palette is copied out before the picture is moved into level 0, because it is still
    // needed for P8 mip levels and for pPalette.
    const std::vector<uint32_t> palette = picture.palette;
    hr = LoadIntoLevel(texture->Level(0), nullptr, std::move(picture), filter, ColorKey);
    for (UINT level = 1; SUCCEEDED(hr) && level < texture->LevelCount(); ++level) {
        Image above;
        // With no palette passed, a P8 level reads back as grey, so the file's palette is attached
        // to the image before it is written to the next level.
        if (!platform::d3dx::ReadLevel(texture->Level(level - 1), nullptr, nullptr, above)) {
            hr = D3DXERR_INVALIDDATA;
            break;
        }
        if (Format == D3DFMT_P8) above.palette = palette;
        hr = LoadIntoLevel(texture->Level(level), nullptr, std::move(above),
                           mipFilter == D3DX_FILTER_NONE ? D3DX_FILTER_POINT : mipFilter, 0);
    }
    if (FAILED(hr)) {
        // A texture whose levels failed to load is released rather than returned half-filled.
        created->Release();
        return hr;
    }
    if (pPalette) {
        for (uint32_t i = 0; i < 256; ++i) {
            // Pictures without a palette report all 256 entries as opaque black.
            const uint32_t c = indexed ? palette[i] : 0xFF000000u;
            // Entries are red, green and blue, with the picture's alpha stored in the flags byte.
            pPalette[i] = {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c),
                           static_cast<BYTE>(c >> 24)};
        }
    }
    *ppTexture = created;
    return D3D_OK;
}

HRESULT WINAPI D3DXSaveSurfaceToFileA(LPCSTR pDestFile, D3DXIMAGE_FILEFORMAT DestFormat,
                                      IDirect3DSurface8* pSrcSurface, const PALETTEENTRY* pSrcPalette,
                                      const RECT* pSrcRect)
{
    Surface* surface = AsSurface(pSrcSurface);
    // Only BMP and PNG are written; every other file format is a call error.
    if (!pDestFile || !surface || (DestFormat != D3DXIFF_BMP && DestFormat != D3DXIFF_PNG))
        return D3DERR_INVALIDCALL;
    if (surface->Level().IsLocked()) return D3DERR_INVALIDCALL;
    Image picture;
    if (!platform::d3dx::ReadLevel(surface->Level(), pSrcRect, pSrcPalette, picture)) return D3DERR_INVALIDCALL;
    std::vector<uint8_t> file;
    // The decoded pixels are packed 32-bit values with no padding between rows, so the pitch is
    // four bytes per pixel of the width.
    const size_t pitch = size_t{picture.width} * 4;
    const bool encoded =
        DestFormat == D3DXIFF_PNG
            ? platform::image::EncodePng(picture.argb.data(), picture.width, picture.height, pitch, file)
            : platform::image::EncodeBmp(picture.argb.data(), picture.width, picture.height, pitch, 24, file);
    if (!encoded) return D3DERR_INVALIDCALL;
    // The name goes through the layer's path rules, the same ones used when files are read.
    const std::string path = platform::kernel::ResolvePath(pDestFile);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return D3DERR_INVALIDCALL;
    const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The close result is checked as well, because buffered bytes may only fail when they are
    // flushed at close.
    const bool closed = std::fclose(f) == 0;
    return written && closed ? D3D_OK : D3DERR_INVALIDCALL;
}
