/*
 * Implements Direct3D 8 surfaces, textures and vertex buffers on top of plain byte vectors. A
 * PixelLevel holds one level's pixels in their stored format. Lock hands out a pointer into those
 * bytes, and each writing Unlock bumps a version counter; Argb and Alpha compare that counter with
 * their own to rebuild the decoded copies only when needed. A Texture owns its levels plus one
 * Surface per level, and those surfaces pass reference counting through to the texture. A
 * stand-alone Surface owns its level and holds an internal device reference; textures and vertex
 * buffers register with the device while they exist.
 */
#include "d3d8/Resources.h"

#include <algorithm>
#include <cstring>

#include "d3d8/Device.h"
#include "d3d8/Formats.h"

namespace platform::d3d {

// ---- PixelLevel

PixelLevel::PixelLevel(D3DFORMAT format, uint32_t width, uint32_t height, Device* drawnBy)
    : format_(format), width_(width), height_(height), pitch_(RowPitch(format, width)), drawnBy_(drawnBy),
      bytes_(pitch_ * StorageRows(format, height), 0)
{
}

HRESULT PixelLevel::Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // Only one lock may be held at a time, so a second Lock before Unlock fails.
    if (!locked || locked_) return D3DERR_INVALIDCALL;
    LONG left = 0, top = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            static_cast<uint32_t>(rect->right) > width_ || static_cast<uint32_t>(rect->bottom) > height_)
            return D3DERR_INVALIDCALL;
        // Compressed surfaces lock whole blocks only.
        if (format_ == D3DFMT_DXT1 && ((rect->left | rect->top) & 3)) return D3DERR_INVALIDCALL;
        left = rect->left;
        top = rect->top;
    }
    size_t offset;
    // DXT1 offsets count rows of 4x4 blocks at 8 bytes per block: for left 8 and top 4, the offset
    // is one pitch plus 16 bytes.
    if (format_ == D3DFMT_DXT1)
        offset = size_t(top / 4) * pitch_ + size_t(left / 4) * 8;
    else
        offset = size_t(top) * pitch_ + size_t(left) * BytesPerPixel(format_);
    locked->pBits = bytes_.data() + offset;
    locked->Pitch = static_cast<INT>(pitch_);
    locked_ = true;
    // A read-only lock is remembered so that its Unlock leaves the version alone and the decoded
    // copies stay valid.
    lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
    return D3D_OK;
}

HRESULT PixelLevel::Unlock()
{
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (!lockedReadOnly_) ++version_;
    return D3D_OK;
}

const uint32_t* PixelLevel::Argb() const
{
    // argbVersion_ starts at all ones, so the first call always decodes.
    if (argbVersion_ != version_) {
        // The drawing threads may still be reading argb_, so they must finish before it is resized
        // and overwritten.
        if (drawnBy_) drawnBy_->FinishDrawing();
        argb_.resize(size_t{width_} * height_ + kTexelSlack); // the slack stays zero
        for (uint32_t y = 0; y < height_; ++y)
            ReadRow(format_, bytes_.data(), pitch_, 0, y, width_, argb_.data() + size_t{y} * width_);
        argbVersion_ = version_;
    }
    return argb_.data();
}

const uint8_t* PixelLevel::Alpha() const
{
    if (alphaVersion_ != version_) {
        // Refreshing the ARGB copy first means the alpha bytes come from the current pixels.
        const uint32_t* argb = Argb();
        // Argb skips the wait when its copy was already current, so the wait is repeated before
        // alpha_ is overwritten.
        if (drawnBy_) drawnBy_->FinishDrawing();
        const size_t count = size_t{width_} * height_;
        alpha_.resize(count + kTexelSlack);
        for (size_t i = 0; i < count; ++i) alpha_[i] = static_cast<uint8_t>(argb[i] >> 24);
        alphaVersion_ = version_;
    }
    return alpha_.data();
}

// ---- Surface

Surface::Surface(Device* device, D3DFORMAT format, uint32_t width, uint32_t height)
    : device_(device), own_(std::make_unique<PixelLevel>(format, width, height)), level_(own_.get())
{
    // The matching release is in the destructor; level surfaces have a null device_ and skip both.
    device_->AddInternalRef();
}

Surface::Surface(Texture* container, PixelLevel* level) : container_(container), level_(level) {}

Surface::~Surface()
{
    if (device_) device_->ReleaseInternalRef();
}

// Level surfaces share the texture's count; their own refs_ is never used.
ULONG WINAPI Surface::AddRef() { return container_ ? container_->AddRef() : ++refs_; }

ULONG WINAPI Surface::Release()
{
    if (container_) return container_->Release();
    const ULONG n = --refs_;
    // A level surface never deletes itself here, because the texture's surfaces_ owns it.
    if (n == 0) delete this;
    return n;
}

Device* Surface::OwnerDevice() const { return container_ ? container_->OwnerDevice() : device_; }

D3DPOOL Surface::Pool() const { return container_ ? container_->Pool() : D3DPOOL_SYSTEMMEM; }

HRESULT WINAPI Surface::GetDevice(IDirect3DDevice8** ppDevice)
{
    if (!ppDevice) return D3DERR_INVALIDCALL;
    Device* device = OwnerDevice();
    device->AddRef();
    *ppDevice = device;
    return D3D_OK;
}

HRESULT WINAPI Surface::GetDesc(D3DSURFACE_DESC* pDesc)
{
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = level_->Format();
    pDesc->Type = D3DRTYPE_SURFACE;
    // Stand-alone surfaces report usage 0 and, through Pool, the system-memory pool.
    pDesc->Usage = container_ ? container_->Usage() : 0;
    pDesc->Pool = Pool();
    pDesc->Size = static_cast<UINT>(level_->ByteSize());
    pDesc->MultiSampleType = D3DMULTISAMPLE_NONE;
    pDesc->Width = level_->Width();
    pDesc->Height = level_->Height();
    return D3D_OK;
}

HRESULT WINAPI Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    // Surfaces of unlockable textures cannot be locked either.
    if (container_ && container_->Pool() == D3DPOOL_DEFAULT && !(container_->Usage() & D3DUSAGE_DYNAMIC))
        return D3DERR_INVALIDCALL;
    return level_->Lock(pLockedRect, pRect, Flags);
}

HRESULT WINAPI Surface::UnlockRect() { return level_->Unlock(); }

// ---- Texture

Texture::Texture(Device* device, uint32_t width, uint32_t height, uint32_t levels, DWORD usage, D3DFORMAT format,
                 D3DPOOL pool)
    : device_(device), usage_(usage), format_(format), pool_(pool)
{
    device_->Track(this);
    for (uint32_t i = 0; i < levels; ++i) {
        levels_.push_back(
            std::make_unique<PixelLevel>(format, std::max(1u, width >> i), std::max(1u, height >> i), device));
        surfaces_.push_back(std::make_unique<Surface>(this, levels_.back().get()));
    }
}

Texture::~Texture()
{
    // The drawing threads may still be sampling it.
    device_->FinishDrawing();
    device_->Untrack(this);
}

uint32_t Texture::FullChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    // The loop counts halvings of the larger side. For 256x64 the size runs 256, 128, down to 2,
    // adding 8 to give 9 levels; for 5x3 it runs 5 and 2, giving 3 levels.
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) ++levels;
    return levels;
}

ULONG WINAPI Texture::Release()
{
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT WINAPI Texture::GetDevice(IDirect3DDevice8** ppDevice)
{
    if (!ppDevice) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
}

DWORD WINAPI Texture::SetPriority(DWORD PriorityNew)
{
    // Priorities steer the eviction of managed resources only; other pools ignore them.
    if (pool_ != D3DPOOL_MANAGED) return 0;
    const DWORD old = priority_;
    priority_ = PriorityNew;
    return old;
}

void WINAPI Texture::PreLoad()
{
    // Loading a managed texture "into video memory" here means preparing the form the rasterizer samples.
    if (pool_ != D3DPOOL_MANAGED && pool_ != D3DPOOL_DEFAULT) return;
    // P8 levels are not decoded ahead of drawing.
    if (format_ == D3DFMT_P8) return;
    for (auto& level : levels_) level->Argb();
}

HRESULT WINAPI Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc)
{
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return surfaces_[Level]->GetDesc(pDesc);
}

HRESULT WINAPI Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel)
{
    if (!ppSurfaceLevel || Level >= levels_.size()) return D3DERR_INVALIDCALL;
    // The texture's count is raised because the returned surface shares it; the caller's Release
    // on the surface is passed on to the texture.
    AddRef();
    *ppSurfaceLevel = surfaces_[Level].get();
    return D3D_OK;
}

// Default-pool textures can be locked only when they are dynamic; every other pool is lockable.
bool Texture::Lockable() const { return pool_ != D3DPOOL_DEFAULT || (usage_ & D3DUSAGE_DYNAMIC); }

HRESULT WINAPI Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags)
{
    if (Level >= levels_.size() || !Lockable()) return D3DERR_INVALIDCALL;
    return levels_[Level]->Lock(pLockedRect, pRect, Flags);
}

HRESULT WINAPI Texture::UnlockRect(UINT Level)
{
    // Unlock has no lockability check; a level that was never locked fails in PixelLevel::Unlock.
    if (Level >= levels_.size()) return D3DERR_INVALIDCALL;
    return levels_[Level]->Unlock();
}

void Texture::DiscardContents()
{
    for (auto& level : levels_) {
        std::memset(level->Bytes(), 0, level->ByteSize());
        // Marking the change makes the next Argb or Alpha call decode the zeroed bytes.
        level->MarkChanged();
    }
}

// ---- VertexBuffer

VertexBuffer::VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : device_(device), usage_(usage), fvf_(fvf), pool_(pool), bytes_(length, 0)
{
    device_->Track(this);
}

VertexBuffer::~VertexBuffer() { device_->Untrack(this); }

ULONG WINAPI VertexBuffer::Release()
{
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
}

HRESULT WINAPI VertexBuffer::GetDevice(IDirect3DDevice8** ppDevice)
{
    if (!ppDevice) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *ppDevice = device_;
    return D3D_OK;
}

DWORD WINAPI VertexBuffer::SetPriority(DWORD PriorityNew)
{
    if (pool_ != D3DPOOL_MANAGED) return 0;
    const DWORD old = priority_;
    priority_ = PriorityNew;
    return old;
}

HRESULT WINAPI VertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags)
{
    if (!ppbData) return D3DERR_INVALIDCALL;
    if (OffsetToLock > bytes_.size()) return D3DERR_INVALIDCALL;
    // A size of 0 means up to the end. The earlier offset check keeps the subtraction from
    // wrapping: with 100 bytes, offset 100 and size 0 succeed with a pointer at the end.
    if (SizeToLock != 0 && SizeToLock > bytes_.size() - OffsetToLock) return D3DERR_INVALIDCALL;
    // D3DLOCK_DISCARD leaves the contents undefined; keeping them is one valid answer and costs nothing.
    *ppbData = bytes_.data() + OffsetToLock;
    // Locks nest, and each Unlock undoes one of them; the count does not affect what Lock returns.
    ++lockCount_;
    return D3D_OK;
}

HRESULT WINAPI VertexBuffer::Unlock()
{
    if (lockCount_ == 0) return D3DERR_INVALIDCALL;
    --lockCount_;
    return D3D_OK;
}

HRESULT WINAPI VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc)
{
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Format = D3DFMT_VERTEXDATA;
    pDesc->Type = D3DRTYPE_VERTEXBUFFER;
    pDesc->Usage = usage_;
    pDesc->Pool = pool_;
    pDesc->Size = static_cast<UINT>(bytes_.size());
    pDesc->FVF = fvf_;
    return D3D_OK;
}

// Vertex data keeps no decoded copy, so unlike Texture::DiscardContents no change needs marking.
void VertexBuffer::DiscardContents() { std::fill(bytes_.begin(), bytes_.end(), 0); }

} // namespace platform::d3d
