/*
 * Loads an .X mesh from the archive's bytes into a managed D3DX mesh, copies its materials out,
 * and draws it subset by subset. Load releases any earlier mesh first, and Release also runs from
 * the destructor; Draw works on the device the mesh was made on and puts back that device's
 * material when it is done.
 */
#include "engine/D3DXMeshExt.h"

#include "startup/MsgException.h"
#include "toolbox/Loaders.h"

namespace {

// Mesh options of every loaded mesh: vertex and index buffers in the managed pool, so they survive a reset.
constexpr DWORD MESH_OPTIONS = D3DXMESH_VB_MANAGED | D3DXMESH_IB_MANAGED;
static_assert(MESH_OPTIONS == 0x220);

} // namespace

void D3DXMeshExt::Load(IDirect3DDevice8* device, const std::string& fileName)
{
    Release();
    ID3DXBuffer* materials = nullptr;
    DWORD count = 0;
    HRESULT result;
    {
        BorrowedFile bytes(fileName);
        result = D3DXLoadMeshFromXInMemory(bytes.Data(), bytes.Size(), MESH_OPTIONS, device, nullptr,
                                           &materials, &count, &mMesh);
    }
    if (result != D3D_OK || !mMesh) {
        if (materials) materials->Release();
        if (mMesh) mMesh->Release();
        mMesh = nullptr;
        FatalError(21, fileName);
    }
    const auto* loaded =
        materials ? static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer()) : nullptr;
    mMaterials.reserve(count);
    // Without a materials buffer no material is kept, and Draw then draws no subset.
    for (DWORD i = 0; loaded && i < count; ++i) {
        D3DMATERIAL8 material = loaded[i].MatD3D;
        material.Ambient = material.Diffuse;
        mMaterials.push_back(material);
    }
    if (materials) materials->Release();
}

void D3DXMeshExt::Draw(float alpha) const
{
    if (!mMesh) return;
    IDirect3DDevice8* device = nullptr;
    // GetDevice adds a COM reference to the device, which is dropped at the end of Draw.
    if (mMesh->GetDevice(&device) != D3D_OK || !device) return;
    D3DMATERIAL8 kept{};
    device->GetMaterial(&kept);
    // Subset i is drawn with material i, in the order the file listed them.
    for (DWORD i = 0; i < mMaterials.size(); ++i) {
        D3DMATERIAL8 material = mMaterials[i];
        if (alpha >= 0.0f) material.Diffuse.a = alpha;
        device->SetMaterial(&material);
        device->SetTexture(0, nullptr);
        mMesh->DrawSubset(i);
    }
    device->SetMaterial(&kept);
    device->Release();
}

void D3DXMeshExt::Release()
{
    if (mMesh) mMesh->Release();
    mMesh = nullptr;
    mMaterials.clear();
}
