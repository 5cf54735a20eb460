// D3DX meshes loaded from text .X files: vertices in the flexible format the file calls for, triangles with
// 16- or 32-bit indices, one attribute (material number) per face, and drawing by attribute.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "d3d8/Device.h"
#include "d3dx8.h"
#include "d3dx8/Buffer.h"
#include "d3dx8/XFile.h"

namespace platform::d3dx {
namespace {

// Keeps a whole mesh in ordinary memory: packed vertex bytes, one index list that is 16- or 32-bit
// according to D3DXMESH_32BIT in the options, and one attribute per triangle. The locks hand out
// pointers straight into that storage, and drawing reads it through the device's draw-from-memory
// call. Per-attribute index lists are derived from the indices and attributes, so they are rebuilt
// whenever those two buffers are unlocked.
class Mesh final : public ID3DXMesh {
public:
    Mesh(d3d::Device* device, DWORD options, DWORD fvf, UINT stride, std::vector<uint8_t> vertices,
         std::vector<uint32_t> indices, std::vector<DWORD> attributes)
        : device_(device), options_(options), fvf_(fvf), stride_(stride), vertices_(std::move(vertices)),
          attributes_(std::move(attributes))
    {
        // The mesh holds its own device reference, which the destructor gives back.
        device_->AddRef();
        // There is one attribute per triangle, so the index list must hold three times this many
        // entries for Index() to stay in range.
        faces_ = static_cast<DWORD>(attributes_.size());
        if (options_ & D3DXMESH_32BIT) {
            // Narrowing keeps every value only when all indices fit in 16 bits; the loader below
            // refuses more than 0xFFFF vertices unless 32-bit indices were asked for.
            indices32_ = std::move(indices);
        } else {
            indices16_.reserve(indices.size());
            for (uint32_t i : indices) indices16_.push_back(static_cast<uint16_t>(i));
        }
        // This must run last, because it reads faces_, the active index vector and the attributes.
        BuildSubsets();
    }

    ULONG WINAPI AddRef() override { return ++refs_; }
    ULONG WINAPI Release() override
    {
        const ULONG n = --refs_;
        // The destructor is private, so Release reaching zero is the only way a mesh is freed.
        if (n == 0) delete this;
        return n;
    }

    HRESULT WINAPI DrawSubset(DWORD AttribId) override
    {
        const auto it = subsets_.find(AttribId);
        // This covers any attribute number that no face carries, so drawing it is a no-op and not
        // an error.
        if (it == subsets_.end()) return D3D_OK; // nothing has that attribute
        const auto& subset = it->second;
        // Subsets hold whole triangles, e.g. two faces with attribute 2 give six indices and a
        // draw of two primitives.
        const UINT faces = static_cast<UINT>(subset.size() / 3);
        if (options_ & D3DXMESH_32BIT)
            return device_->DrawIndexedFromMemory(D3DPT_TRIANGLELIST, faces, vertices_.data(), vertices_.size(), stride_,
                                                  fvf_, nullptr, subset.data());
        // The 16-bit copy is made on the first draw of each attribute and reused afterwards;
        // BuildSubsets empties the cache, so the next draw after an unlock copies again.
        std::vector<uint16_t>& narrow = narrowSubsets_[AttribId];
        if (narrow.size() != subset.size()) narrow.assign(subset.begin(), subset.end());
        return device_->DrawIndexedFromMemory(D3DPT_TRIANGLELIST, faces, vertices_.data(), vertices_.size(), stride_,
                                              fvf_, narrow.data(), nullptr);
    }

    DWORD WINAPI GetNumFaces() override { return faces_; }
    // The vertex bytes divided by the stride, e.g. 2400 bytes at stride 24 gives 100 vertices.
    DWORD WINAPI GetNumVertices() override { return static_cast<DWORD>(vertices_.size() / stride_); }
    DWORD WINAPI GetFVF() override { return fvf_; }
    DWORD WINAPI GetOptions() override { return options_; }
    HRESULT WINAPI GetDevice(IDirect3DDevice8** ppDevice) override
    {
        if (!ppDevice) return D3DERR_INVALIDCALL;
        device_->AddRef();
        *ppDevice = device_;
        return D3D_OK;
    }
    HRESULT WINAPI LockVertexBuffer(DWORD, BYTE** ppData) override
    {
        if (!ppData) return D3DERR_INVALIDCALL;
        *ppData = vertices_.data();
        return D3D_OK;
    }
    HRESULT WINAPI UnlockVertexBuffer() override { return D3D_OK; }
    HRESULT WINAPI LockIndexBuffer(DWORD, BYTE** ppData) override
    {
        if (!ppData) return D3DERR_INVALIDCALL;
        *ppData = (options_ & D3DXMESH_32BIT) ? reinterpret_cast<BYTE*>(indices32_.data())
                                              : reinterpret_cast<BYTE*>(indices16_.data());
        return D3D_OK;
    }
    HRESULT WINAPI UnlockIndexBuffer() override
    {
        // Index edits made through the lock pointer are not seen by subsets_ until it is rebuilt
        // here.
        BuildSubsets();
        return D3D_OK;
    }
    HRESULT WINAPI LockAttributeBuffer(DWORD, DWORD** ppData) override
    {
        if (!ppData) return D3DERR_INVALIDCALL;
        *ppData = attributes_.data();
        return D3D_OK;
    }
    HRESULT WINAPI UnlockAttributeBuffer() override
    {
        // Changed attributes regroup the faces, so subsets are rebuilt as for the index buffer.
        BuildSubsets();
        return D3D_OK;
    }

private:
    ~Mesh() override { device_->Release(); }

    uint32_t Index(size_t i) const { return (options_ & D3DXMESH_32BIT) ? indices32_[i] : indices16_[i]; }

    // The triangles of each attribute, in face order, so that DrawSubset is one draw call.
    void BuildSubsets()
    {
        subsets_.clear();
        narrowSubsets_.clear();
        // E.g. attributes {1, 0, 1} put face 1's three indices under 0, and faces 0 then 2 (six
        // indices) under 1.
        for (DWORD f = 0; f < faces_; ++f) {
            auto& list = subsets_[attributes_[f]];
            for (int k = 0; k < 3; ++k) list.push_back(Index(size_t{f} * 3 + k));
        }
    }

    d3d::Device* device_;
    DWORD options_;
    DWORD fvf_;
    UINT stride_;
    DWORD faces_ = 0;
    std::vector<uint8_t> vertices_;
    std::vector<uint16_t> indices16_;
    std::vector<uint32_t> indices32_;
    std::vector<DWORD> attributes_;
    std::map<DWORD, std::vector<uint32_t>> subsets_;
    std::map<DWORD, std::vector<uint16_t>> narrowSubsets_;
    // The creator owns the first reference.
    ULONG refs_ = 1;
};

// Three neighbouring faces per face (one per edge, 0xFFFFFFFF for none): faces that share the edge's two vertices.
std::vector<DWORD> Adjacency(const std::vector<uint32_t>& indices)
{
    const size_t faces = indices.size() / 3;
    std::vector<DWORD> out(faces * 3, 0xFFFFFFFFu);
    // Each edge is keyed by its sorted vertex pair, so faces that walk it in opposite directions
    // meet under one key.
    std::map<std::pair<uint32_t, uint32_t>, std::vector<DWORD>> edges;
    for (size_t f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = indices[f * 3 + k], b = indices[f * 3 + (k + 1) % 3];
            edges[{std::min(a, b), std::max(a, b)}].push_back(static_cast<DWORD>(f));
        }
    for (size_t f = 0; f < faces; ++f)
        for (int k = 0; k < 3; ++k) {
            const uint32_t a = indices[f * 3 + k], b = indices[f * 3 + (k + 1) % 3];
            // The first other face listed is taken, e.g. faces (0,1,2) and (2,1,3) share edge
            // {1,2}, so face 0's second edge gets 1 and face 1's first edge gets 0; a third face
            // on the same edge is not recorded.
            for (DWORD other : edges[{std::min(a, b), std::max(a, b)}])
                if (other != f) {
                    out[f * 3 + k] = other;
                    break;
                }
        }
    return out;
}

// Copies the float's four bytes to a byte offset that need not be aligned for a float.
void PutFloat(std::vector<uint8_t>& out, size_t at, float f) { std::memcpy(out.data() + at, &f, 4); }

} // namespace
} // namespace platform::d3dx

HRESULT WINAPI D3DXLoadMeshFromXInMemory(const void* Memory, DWORD SizeOfMemory, DWORD Options,
                                         IDirect3DDevice8* pDevice, ID3DXBuffer** ppAdjacency,
                                         ID3DXBuffer** ppMaterials, DWORD* pNumMaterials, ID3DXMesh** ppMesh)
{
    using namespace platform::d3dx;
    // All outputs are nulled first, so every failure return leaves them empty.
    if (ppMesh) *ppMesh = nullptr;
    if (ppAdjacency) *ppAdjacency = nullptr;
    if (ppMaterials) *ppMaterials = nullptr;
    // Only devices of this platform's own device class are accepted; any other IDirect3DDevice8
    // fails the cast and the call.
    auto* device = dynamic_cast<platform::d3d::Device*>(pDevice);
    if (!Memory || !device || !ppMesh) return D3DERR_INVALIDCALL;

    std::vector<XObject> objects;
    XMeshData data;
    std::string reason;
    if (!ParseXFile(static_cast<const uint8_t*>(Memory), SizeOfMemory, objects, reason)) return D3DXERR_INVALIDDATA;
    if (!BuildMesh(objects, data, reason)) return D3DXERR_INVALIDDATA;
    const size_t vertexCount = data.positions.size() / 3;
    // With 16-bit indices the largest index is 0xFFFF, so more vertices cannot be addressed.
    if (!(Options & D3DXMESH_32BIT) && vertexCount > 0xFFFF) return D3DXERR_INVALIDDATA;

    DWORD fvf = D3DFVF_XYZ;
    UINT stride = 12;
    int normalAt = -1, colourAt = -1, texAt = -1;
    // The layout is position, normal, diffuse, then one texture pair, e.g. normals and texture
    // coordinates without colours give normal at 12, texture at 24 and a stride of 32.
    if (data.hasNormals) normalAt = static_cast<int>(stride), fvf |= D3DFVF_NORMAL, stride += 12;
    if (data.hasColours) colourAt = static_cast<int>(stride), fvf |= D3DFVF_DIFFUSE, stride += 4;
    if (data.hasTexCoords) texAt = static_cast<int>(stride), fvf |= D3DFVF_TEX1, stride += 8;
    std::vector<uint8_t> vertices(vertexCount * stride);
    for (size_t i = 0; i < vertexCount; ++i) {
        const size_t at = i * stride;
        // BuildMesh writes a normal, colour and texture pair for every vertex once any mesh has
        // them, so these reads stay in range.
        for (int j = 0; j < 3; ++j) PutFloat(vertices, at + 4 * j, data.positions[3 * i + j]);
        if (normalAt >= 0)
            for (int j = 0; j < 3; ++j) PutFloat(vertices, at + normalAt + 4 * j, data.normals[3 * i + j]);
        if (colourAt >= 0) std::memcpy(vertices.data() + at + colourAt, &data.colours[i], 4);
        if (texAt >= 0)
            for (int j = 0; j < 2; ++j) PutFloat(vertices, at + texAt + 4 * j, data.texCoords[2 * i + j]);
    }

    // A single buffer holds the records and then the names they point to, e.g. two materials, one
    // textured "a.bmp", need twice the record size plus 6 bytes; the pointers stay valid while the
    // buffer lives.
    if (ppMaterials && !data.materials.empty()) {
        // The records first, then their texture file names, which the records point to.
        size_t size = data.materials.size() * sizeof(D3DXMATERIAL);
        for (const XMaterial& m : data.materials)
            if (m.hasTexture) size += m.textureFile.size() + 1;
        Buffer* buffer = new Buffer(size);
        auto* records = static_cast<D3DXMATERIAL*>(buffer->GetBufferPointer());
        char* names = static_cast<char*>(buffer->GetBufferPointer()) + data.materials.size() * sizeof(D3DXMATERIAL);
        for (size_t i = 0; i < data.materials.size(); ++i) {
            records[i].MatD3D = data.materials[i].material;
            records[i].pTextureFilename = nullptr;
            if (data.materials[i].hasTexture) {
                const std::string& name = data.materials[i].textureFile;
                std::memcpy(names, name.c_str(), name.size() + 1);
                records[i].pTextureFilename = names;
                names += name.size() + 1;
            }
        }
        *ppMaterials = buffer;
    }
    // The count is written even when no material buffer was asked for.
    if (pNumMaterials) *pNumMaterials = static_cast<DWORD>(data.materials.size());
    if (ppAdjacency) {
        // Adjacency is computed on the triangles after polygons were split, so it has three
        // entries per mesh face.
        const std::vector<DWORD> adjacency = Adjacency(data.indices);
        Buffer* buffer = new Buffer(adjacency.size() * sizeof(DWORD));
        std::memcpy(buffer->GetBufferPointer(), adjacency.data(), adjacency.size() * sizeof(DWORD));
        *ppAdjacency = buffer;
    }
    std::vector<DWORD> attributes(data.attributes.begin(), data.attributes.end());
    *ppMesh = new Mesh(device, Options, fvf, stride, std::move(vertices), std::move(data.indices), std::move(attributes));
    return D3D_OK;
}
