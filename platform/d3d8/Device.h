#pragma once
// The Direct3D device: states, resources, drawing through the software rasterizer, presentation into the device
// window, device loss and reset, and the hardware cursor.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "d3d8.h"
#include "d3d8/DeviceState.h"
#include "d3d8/Pipeline.h"
#include "d3d8/Raster.h"
#include "d3d8/RasterThreads.h"

namespace platform::d3d {

class Direct3D;
class Texture;
class VertexBuffer;

// The cursor set through SetCursorProperties, as the window shows it.
struct CursorImage {
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
    UINT width = 0;
    UINT height = 0;
    UINT hotX = 0;
    UINT hotY = 0;
    int x = 0;
    int y = 0;
    bool visible = false;
};

class Device final : public IDirect3DDevice8 {
public:
    // Checks the presentation parameters; a null result means they cannot be met.
    static HRESULT Create(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, DWORD behavior,
                          const D3DPRESENT_PARAMETERS& parameters, Device** out);
    ~Device() override;

    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override;
    HRESULT WINAPI TestCooperativeLevel() override;
    HRESULT WINAPI GetDirect3D(IDirect3D8** ppD3D8) override;
    HRESULT WINAPI GetDeviceCaps(D3DCAPS8* pCaps) override;
    HRESULT WINAPI GetDisplayMode(D3DDISPLAYMODE* pMode) override;
    HRESULT WINAPI SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap) override;
    void WINAPI SetCursorPosition(int X, int Y, DWORD Flags) override;
    BOOL WINAPI ShowCursor(BOOL bShow) override;
    HRESULT WINAPI Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
    HRESULT WINAPI Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                           const void* pDirtyRegion) override;
    HRESULT WINAPI CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                 IDirect3DTexture8** ppTexture) override;
    HRESULT WINAPI CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                      IDirect3DVertexBuffer8** ppVertexBuffer) override;
    HRESULT WINAPI CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                      IDirect3DSurface8** ppSurface) override;
    HRESULT WINAPI GetFrontBuffer(IDirect3DSurface8* pDestSurface) override;
    HRESULT WINAPI BeginScene() override;
    HRESULT WINAPI EndScene() override;
    HRESULT WINAPI Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                         DWORD Stencil) override;
    HRESULT WINAPI SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
    HRESULT WINAPI GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
    HRESULT WINAPI SetViewport(const D3DVIEWPORT8* pViewport) override;
    HRESULT WINAPI GetViewport(D3DVIEWPORT8* pViewport) override;
    HRESULT WINAPI SetMaterial(const D3DMATERIAL8* pMaterial) override;
    HRESULT WINAPI GetMaterial(D3DMATERIAL8* pMaterial) override;
    HRESULT WINAPI SetLight(DWORD Index, const D3DLIGHT8* pLight) override;
    HRESULT WINAPI GetLight(DWORD Index, D3DLIGHT8* pLight) override;
    HRESULT WINAPI LightEnable(DWORD Index, BOOL Enable) override;
    HRESULT WINAPI GetLightEnable(DWORD Index, BOOL* pEnable) override;
    HRESULT WINAPI SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
    HRESULT WINAPI GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
    HRESULT WINAPI GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
    HRESULT WINAPI SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
    HRESULT WINAPI GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
    HRESULT WINAPI SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
    HRESULT WINAPI DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
    HRESULT WINAPI DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                   const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
    HRESULT WINAPI SetVertexShader(DWORD Handle) override;
    HRESULT WINAPI GetVertexShader(DWORD* pHandle) override;
    HRESULT WINAPI SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) override;

    // ---- inside the layer

    // Resources keep the device's inner object alive after the program has released the device.
    void AddInternalRef() { ++internalRefs_; }
    void ReleaseInternalRef();
    // Textures and vertex buffers register themselves, so that a reset can discard those of the default pool.
    void Track(Texture* texture);
    void Untrack(Texture* texture);
    void Track(VertexBuffer* buffer);
    void Untrack(VertexBuffer* buffer);
    DWORD MaxTextureSize() const { return maxTextureSize_; }
    // Indexed drawing from memory with the current states, for D3DX meshes.
    HRESULT DrawIndexedFromMemory(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  size_t vertexBytes, UINT stride, DWORD fvf, const uint16_t* indices16,
                                  const uint32_t* indices32);

    // Blends a coverage mask (0 to 255 per pixel, rows of `width`) in a colour over the back buffer with its
    // top-left at (x, y), inside the clip rectangle and the viewport: the text of D3DX fonts. Nothing is drawn
    // outside a scene or while the device is lost.
    void BlendCoverage(int x, int y, int width, int height, const uint8_t* coverage, D3DCOLOR colour,
                       const RECT& clip);

    // Returns when the drawing threads have done every call made so far: before anything they read is changed or
    // freed (a texture's pixels, the buffers), or anything they write is read.
    void FinishDrawing();

    // ---- test control
    void SetLost(bool lost);
    bool IsLost() const { return lost_; }
    const std::vector<uint32_t>& FrontBuffer() const { return front_; }
    UINT BackBufferWidth() const { return parameters_.BackBufferWidth; }
    UINT BackBufferHeight() const { return parameters_.BackBufferHeight; }
    uint64_t PresentCount() const { return presents_; }
    // Of the last draw call, once the drawing threads are done with it.
    uint64_t LastDrawPixels();
    uint64_t LastDrawQuads();
    int LastDrawBands() const { return lastDrawBands_; }
    const std::vector<uint16_t>& DepthBuffer() const { return depth_; }
    const CursorImage& Cursor() const { return cursor_; }
    HWND PresentWindow() const;

private:
    Device(Direct3D* direct3d, D3DDEVTYPE type, HWND focusWindow, const D3DPRESENT_PARAMETERS& parameters);

    void CreateBuffers();
    void ReleaseBindings();
    void MaybeDestroy();
    // A call's work on the target, kept in a slot until every band has done it.
    struct Command {
        enum class Kind { Draw, Clear, Copy } kind = Kind::Draw;
        Device* device = nullptr;
        // Draw
        VertexPipeline pipeline;
        PixelSetup setup;
        RasterPlan plan;
        // Clear
        std::vector<D3DRECT> rects;
        DWORD flags = 0;
        uint32_t colour = 0;
        uint16_t depth = 0;
        RenderTarget target;
        // What the bands of a draw counted, each adding its own as it ends its share.
        std::atomic<uint64_t> pixels{0}, quads{0};

        // The command's work in the band's rows.
        void operator()(Band band);
    };

    HRESULT Draw(const DrawCall& call);
    // The command the next call fills in: free of earlier work.
    Command& NextCommand();
    // Hands the command filled in to the drawing threads, or does it on this thread when one thread draws;
    // answers in how many bands.
    int Submit(Command& command);
    // The strips of rows of the target the drawing threads deal out.
    int StripCount() const;
    void BuildPixelSetup(const FvfLayout& layout, PixelSetup& setup) const;
    RenderTarget MakeTarget() const;
    void PaceToDisplay();
    void CompositeCursor(std::vector<uint32_t>& frame) const;

    Direct3D* direct3d_;
    D3DDEVTYPE type_;
    HWND focusWindow_;
    D3DPRESENT_PARAMETERS parameters_{};
    DWORD maxTextureSize_;
    ULONG refs_ = 1;
    ULONG internalRefs_ = 0;
    bool released_ = false;

    DeviceState state_;
    std::vector<Texture*> textures_;
    std::vector<VertexBuffer*> buffers_;
    std::vector<uint32_t> back_;
    std::vector<uint16_t> depth_;
    std::vector<uint32_t> front_;
    bool inScene_ = false;
    bool lost_ = false;
    bool needsReset_ = false;
    uint64_t presents_ = 0;
    uint64_t lastPresentMicroseconds_ = 0;
    int lastDrawBands_ = 0; // 0: the last draw drew nothing
    const Command* lastDraw_ = nullptr;
    CursorImage cursor_;

    std::vector<Command> commands_; // one per slot of the drawing threads' queue
    std::vector<Rasterizer> rasterizers_; // one per band, and the helper band's after them
    // The drawing threads, once more than one was wanted; destroyed first, so that their workers finish before
    // what they use goes.
    std::unique_ptr<RasterThreads> threads_;
    bool sharing_ = false; // NextCommand handed out a slot of the threads' queue, not a command done here
};

} // namespace platform::d3d
