#pragma once
// The device's states: render states and texture stage states in arrays indexed by their Direct3D numbers,
// transforms, viewport, material and lights, with Direct3D's defaults.
#include <cstdint>
#include <cstring>
#include <vector>

#include "d3d8/Raster.h"
#include "d3d8types.h"

namespace platform::d3d {

class Texture;
class VertexBuffer;

constexpr int kRenderStateCount = 256;
constexpr int kStageStateCount = 32;

struct LightSlot {
    D3DLIGHT8 light{};
    bool enabled = false;
};

struct DeviceState {
    DWORD renderStates[kRenderStateCount] = {};
    DWORD stageStates[kMaxStages][kStageStateCount] = {};
    D3DMATRIX world{};
    D3DMATRIX view{};
    D3DMATRIX projection{};
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    std::vector<LightSlot> lights;
    Texture* textures[kMaxStages] = {};
    VertexBuffer* stream = nullptr;
    UINT streamStride = 0;
    DWORD vertexShader = 0;
};

D3DMATRIX IdentityMatrix();
// Every state at Direct3D's default, for a target of the given size; `depthBuffer` decides D3DRS_ZENABLE.
// Bound textures and the stream are left for the caller to release first.
void ResetToDefaults(DeviceState& state, UINT width, UINT height, bool depthBuffer);
// The light Direct3D creates when LightEnable names an index never set: white, directional, along +z.
D3DLIGHT8 DefaultLight();

inline float StateFloat(DWORD bits)
{
    float f;
    static_assert(sizeof f == sizeof bits);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline DWORD FloatState(float f)
{
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace platform::d3d
