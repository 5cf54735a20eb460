#pragma once
// Surfaces, textures and vertex buffers. Pixels are stored in their own format, exactly as a program sees them
// through LockRect; for drawing, each texture level keeps an A8R8G8B8 copy that is made again whenever the
// level has been written to since.
#include <cstdint>
#include <memory>
#include <vector>

#include "d3d8.h"

namespace platform::d3d {

class Device;
class Texture;

// Values after a level's last row: the wide runs read windows of up to 32 texels or alpha bytes from any texel of
// the level.
constexpr size_t kTexelSlack = 32;

// One level of pixels: the storage a program locks, and its sampling form.
class PixelLevel {
public:
    // `drawnBy`: the device whose drawing threads may read the level's sampling form (null for surfaces that
    // are never drawn from).
    PixelLevel(D3DFORMAT format, uint32_t width, uint32_t height, Device* drawnBy = nullptr);

    D3DFORMAT Format() const { return format_; }
    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }
    size_t Pitch() const { return pitch_; }
    uint8_t* Bytes() { return bytes_.data(); }
    const uint8_t* Bytes() const { return bytes_.data(); }
    size_t ByteSize() const { return bytes_.size(); }

    HRESULT Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT Unlock();
    bool IsLocked() const { return locked_; }
    // Called after the pixels have been changed other than through a lock (D3DX loading, clearing on reset).
    void MarkChanged() { ++version_; }

    // The pixels as 0xAARRGGBB rows of Width() values, decoded again when the level changed since the last call
    // (once the device's drawing threads are done with the old ones), then kTexelSlack zeros.
    const uint32_t* Argb() const;
    // Only their alpha, a byte per pixel (for passes that look at nothing else), kept up to date the same way,
    // then kTexelSlack zeros.
    const uint8_t* Alpha() const;

private:
    D3DFORMAT format_;
    uint32_t width_;
    uint32_t height_;
    size_t pitch_;
    Device* drawnBy_;
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    bool lockedReadOnly_ = false;
    uint64_t version_ = 0;
    mutable std::vector<uint32_t> argb_;
    mutable uint64_t argbVersion_ = ~uint64_t{0};
    mutable std::vector<uint8_t> alpha_;
    mutable uint64_t alphaVersion_ = ~uint64_t{0};
};

// A surface is either a stand-alone image surface, or one level of a texture; a level shares its texture's
// reference count, as Direct3D's level surfaces do.
class Surface final : public IDirect3DSurface8 {
public:
    // A stand-alone surface (CreateImageSurface): system memory, lockable.
    Surface(Device* device, D3DFORMAT format, uint32_t width, uint32_t height);
    // A level of a texture.
    Surface(Texture* container, PixelLevel* level);
    ~Surface() override;

    ULONG WINAPI AddRef() override;
    ULONG WINAPI Release() override;
    HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT WINAPI GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT WINAPI LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT WINAPI UnlockRect() override;

    PixelLevel& Level() { return *level_; }
    const PixelLevel& Level() const { return *level_; }
    D3DPOOL Pool() const;
    Device* OwnerDevice() const;

private:
    Texture* container_ = nullptr;
    Device* device_ = nullptr; // stand-alone surfaces only
    std::unique_ptr<PixelLevel> own_;
    PixelLevel* level_ = nullptr;
    ULONG refs_ = 1;
};

class Texture final : public IDirect3DTexture8 {
public:
    Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
            D3DPOOL pool);
    ~Texture() override;

    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override;
    HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) override;
    DWORD WINAPI SetPriority(DWORD PriorityNew) override;
    DWORD WINAPI GetPriority() override { return priority_; }
    void WINAPI PreLoad() override;
    D3DRESOURCETYPE WINAPI GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD WINAPI GetLevelCount() override { return static_cast<DWORD>(levels_.size()); }
    HRESULT WINAPI GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT WINAPI GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT WINAPI LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT WINAPI UnlockRect(UINT Level) override;

    // The number of levels of a full chain down to 1 x 1.
    static uint32_t FullChainLength(uint32_t width, uint32_t height);

    Device* OwnerDevice() const { return device_; }
    D3DPOOL Pool() const { return pool_; }
    DWORD Usage() const { return usage_; }
    D3DFORMAT Format() const { return format_; }
    PixelLevel& Level(uint32_t i) { return *levels_[i]; }
    uint32_t LevelCount() const { return static_cast<uint32_t>(levels_.size()); }
    // Forgets the contents, as a device reset does to textures of the default pool.
    void DiscardContents();

private:
    bool Lockable() const;

    Device* device_;
    DWORD usage_;
    D3DFORMAT format_;
    D3DPOOL pool_;
    DWORD priority_ = 0;
    std::vector<std::unique_ptr<PixelLevel>> levels_;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    ULONG refs_ = 1;
};

class VertexBuffer final : public IDirect3DVertexBuffer8 {
public:
    VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~VertexBuffer() override;

    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override;
    HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) override;
    DWORD WINAPI SetPriority(DWORD PriorityNew) override;
    DWORD WINAPI GetPriority() override { return priority_; }
    void WINAPI PreLoad() override {}
    D3DRESOURCETYPE WINAPI GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT WINAPI Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override;
    HRESULT WINAPI Unlock() override;
    HRESULT WINAPI GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    D3DPOOL Pool() const { return pool_; }
    void DiscardContents();

private:
    Device* device_;
    DWORD usage_;
    DWORD fvf_;
    D3DPOOL pool_;
    DWORD priority_ = 0;
    std::vector<uint8_t> bytes_;
    int lockCount_ = 0;
    ULONG refs_ = 1;
};

} // namespace platform::d3d
