// Text .X files into D3DXLoadMeshFromXInMemory: any bytes must give a mesh or a failure, never a crash or a read
// outside the data. A loaded mesh is drawn once, so its indices and attributes are used too.
#include <cstddef>
#include <cstdint>

#include "FuzzDevice.h"
#include "d3dx8.h"

namespace {

IDirect3DDevice8* Device() { return FuzzDevice(64, true); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IDirect3DDevice8* device = Device();
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    DWORD count = 0;
    const DWORD options = (size > 0 && (data[size - 1] & 1)) ? D3DXMESH_MANAGED | D3DXMESH_32BIT : D3DXMESH_MANAGED;
    if (SUCCEEDED(D3DXLoadMeshFromXInMemory(data, static_cast<DWORD>(size), options, device, &adjacency, &materials,
                                            &count, &mesh))) {
        device->BeginScene();
        for (DWORD i = 0; i <= count && i < 8; ++i) mesh->DrawSubset(i);
        device->EndScene();
        mesh->Release();
    }
    if (materials) materials->Release();
    if (adjacency) adjacency->Release();
    return 0;
}
