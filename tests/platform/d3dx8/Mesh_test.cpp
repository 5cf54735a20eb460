// Text .X meshes: what D3DXLoadMeshFromXInMemory builds (vertices, normals, faces, attributes, materials,
// adjacency), frames, drawing by subset, and malformed files failing cleanly.
#include "platform/d3d8/D3DTestSupport.h"

#include <cmath>
#include <string>

#include "d3dx8.h"

using namespace d3dtest;

namespace {

// A square made of one quad and one triangle, two materials, one normal per face.
const char* const kSquare = R"(xof 0303txt 0032
// comment
template Mesh { <3D82AB44-62DA-11cf-AB39-0020AF71E433> DWORD nVertices; array Vector vertices[nVertices]; }
Mesh square {
  5;
  0.0; 0.0; 0.0;, 2.0; 0.0; 0.0;, 2.0; 2.0; 0.0;, 0.0; 2.0; 0.0;, 1.0; 3.0; 0.0;;
  2;
  4; 0, 1, 2, 3;,
  3; 3, 2, 4;;
  MeshNormals {
    2;
    0.0; 0.0; -2.0;, 0.0; 0.0; 1.0;;
    2;
    4; 0, 0, 0, 0;,
    3; 1, 1, 1;;
  }
  MeshMaterialList {
    2; 2; 1, 0;;
    Material red { 1.0; 0.0; 0.0; 0.5;; 8.0; 0.1; 0.2; 0.3;; 0.0; 0.0; 0.0;; TextureFilename { "red.png"; } }
    Material green { 0.0; 1.0; 0.0; 1.0;; 0.0; 0.0; 0.0; 0.0;; 0.2; 0.2; 0.2;; }
  }
}
)";

// Collects everything one load hands back; hr starts as E_FAIL so a load that never ran reads as a
// failure, and the destructor releases only what was actually set, so a failed ASSERT that leaves
// a test early leaks nothing.
struct Loaded {
    HRESULT hr = E_FAIL;
    ID3DXMesh* mesh = nullptr;
    ID3DXBuffer* materials = nullptr;
    ID3DXBuffer* adjacency = nullptr;
    DWORD materialCount = 0;
    ~Loaded()
    {
        if (mesh) mesh->Release();
        if (materials) materials->Release();
        if (adjacency) adjacency->Release();
    }
};

// Passes the text with its explicit length rather than relying on a terminator, so the empty case
// hands over zero bytes. The default D3DXMESH_MANAGED is what GetOptions is later expected to
// report back.
void Load(IDirect3DDevice8* device, const std::string& text, Loaded& out, DWORD options = D3DXMESH_MANAGED)
{
    out.hr = D3DXLoadMeshFromXInMemory(text.data(), static_cast<DWORD>(text.size()), options, device, &out.adjacency,
                                       &out.materials, &out.materialCount, &out.mesh);
}

} // namespace

TEST(D3DXMesh, BuildsTrianglesNormalsAttributesAndMaterials)
{
    Device device;
    ASSERT_TRUE(device);
    Loaded m;
    Load(device.get(), kSquare, m);
    ASSERT_EQ(m.hr, D3D_OK);
    EXPECT_EQ(m.mesh->GetFVF(), static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
    // The quad 0,1,2,3 is fanned from its first corner into 0,1,2 and 0,2,3, as the index buffer
    // below shows.
    EXPECT_EQ(m.mesh->GetNumFaces(), 3u) << "the quad is two triangles";
    // Vertices 2 and 3 are used with both normals, so they are copied once each.
    EXPECT_EQ(m.mesh->GetNumVertices(), 7u);
    EXPECT_EQ(m.mesh->GetOptions(), D3DXMESH_MANAGED);

    BYTE* vb = nullptr;
    ASSERT_EQ(m.mesh->LockVertexBuffer(D3DLOCK_READONLY, &vb), D3D_OK);
    // With D3DFVF_XYZ | D3DFVF_NORMAL each vertex is six floats, position then normal: v[6] is the
    // x of vertex 1, and v[5] is the normal z of vertex 0, which the file gives as (0, 0, -2).
    const auto* v = reinterpret_cast<const float*>(vb);
    EXPECT_EQ(v[6 * 1 + 0], 2.0f) << "vertex 1 keeps its place";
    EXPECT_EQ(v[5], -1.0f) << "normals are normalised";
    m.mesh->UnlockVertexBuffer();

    BYTE* ib = nullptr;
    ASSERT_EQ(m.mesh->LockIndexBuffer(D3DLOCK_READONLY, &ib), D3D_OK);
    const auto* idx = reinterpret_cast<const uint16_t*>(ib);
    // The triangle 3, 2, 4 uses normal 1. Its corners 3 and 2 were already taken with normal 0, so
    // they become the new vertices 5 and 6, in the order the triangle meets them. Vertex 4 is used
    // with only one normal, so it keeps index 4.
    EXPECT_EQ(std::vector<uint16_t>(idx, idx + 9), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 5, 6, 4}));
    m.mesh->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    ASSERT_EQ(m.mesh->LockAttributeBuffer(D3DLOCK_READONLY, &attributes), D3D_OK);
    // The list "2; 2; 1, 0;;" gives the quad material 1 and the triangle material 0. Both
    // triangles split from the quad carry the quad's 1.
    EXPECT_EQ(std::vector<DWORD>(attributes, attributes + 3), (std::vector<DWORD>{1, 1, 0}));
    m.mesh->UnlockAttributeBuffer();

    ASSERT_EQ(m.materialCount, 2u);
    ASSERT_NE(m.materials, nullptr);
    const auto* mats = static_cast<const D3DXMATERIAL*>(m.materials->GetBufferPointer());
    EXPECT_EQ(mats[0].MatD3D.Diffuse.r, 1.0f);
    EXPECT_EQ(mats[0].MatD3D.Diffuse.a, 0.5f);
    EXPECT_EQ(mats[0].MatD3D.Power, 8.0f);
    EXPECT_EQ(mats[0].MatD3D.Specular.b, 0.3f);
    // The file gives only r, g, b for specular, yet alpha comes out as 1.
    EXPECT_EQ(mats[0].MatD3D.Specular.a, 1.0f);
    EXPECT_EQ(mats[0].MatD3D.Ambient.r, 0.0f);
    EXPECT_STREQ(mats[0].pTextureFilename, "red.png");
    EXPECT_EQ(mats[1].MatD3D.Emissive.g, 0.2f);
    // Only a material with a TextureFilename gets a name; the green one has none.
    EXPECT_EQ(mats[1].pTextureFilename, nullptr);

    ASSERT_NE(m.adjacency, nullptr);
    const auto* adj = static_cast<const DWORD*>(m.adjacency->GetBufferPointer());
    // Adjacency holds three entries per face, one for each edge. adj[2] is face 0's edge from
    // corner 2 back to 0, which face 1 (0, 2, 3) also has.
    EXPECT_EQ(adj[2], 1u) << "faces 0 and 1 share the quad's diagonal";
    // Edge 0-1 of face 0 lies on the square's border, so it has no neighbour.
    EXPECT_EQ(adj[0], 0xFFFFFFFFu);
}

TEST(D3DXMesh, FramesPlaceTheirMeshesAndReferencedMaterialsResolve)
{
    const std::string text = R"(xof 0303txt 0032
Material shared { 0.5; 0.5; 0.5; 1.0;; 1.0; 0.0; 0.0; 0.0;; 0.0; 0.0; 0.0;; }
Frame outer {
  FrameTransformMatrix { 2,0,0,0, 0,2,0,0, 0,0,2,0, 10,0,0,1;; }
  Frame inner {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,5,0,1;; }
    Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0,1,2;; MeshMaterialList { 1; 1; 0;; { shared } } }
  }
}
)";
    Device device;
    ASSERT_TRUE(device);
    Loaded m;
    // D3DXMESH_32BIT is passed along with MANAGED; only the vertices and the material are checked
    // here.
    Load(device.get(), text, m, D3DXMESH_MANAGED | D3DXMESH_32BIT);
    ASSERT_EQ(m.hr, D3D_OK);
    BYTE* vb = nullptr;
    m.mesh->LockVertexBuffer(0, &vb);
    // The mesh has no normals, so each vertex is three floats and v[3], v[4] are the x and y of
    // vertex 1.
    const auto* v = reinterpret_cast<const float*>(vb);
    // (1, 0, 0) moved by (0, 5, 0), then scaled by 2 and moved by (10, 0, 0).
    EXPECT_EQ(v[3], 12.0f);
    EXPECT_EQ(v[4], 10.0f);
    m.mesh->UnlockVertexBuffer();
    ASSERT_EQ(m.materialCount, 1u);
    // The material list names "shared" in braces instead of holding a Material, and the load
    // resolves it to the top-level one.
    EXPECT_EQ(static_cast<const D3DXMATERIAL*>(m.materials->GetBufferPointer())->MatD3D.Diffuse.g, 0.5f);
}

TEST(D3DXMesh, DrawSubsetDrawsOnlyThatMaterialsFaces)
{
    // An 8 by 8 target, so one mesh unit spans two pixels.
    Device device(8, 8);
    ASSERT_TRUE(device);
    Loaded m;
    Load(device.get(), kSquare, m);
    ASSERT_EQ(m.hr, D3D_OK);
    // Map mesh units to pixels: x 0..4 -> 0..8, y 0..4 -> 8..0 (the view keeps y up).
    D3DXMATRIX ortho, shift, projection;
    D3DXMatrixOrthoLH(&ortho, 4, 4, -1, 1);
    D3DXMatrixTranslation(&shift, -2, -2, 0);
    // With row vectors shift is applied first: x 0..4 becomes -2..2, and the ortho width of 4 maps
    // that onto -1..1.
    projection = shift * ortho;
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // Culling is off, so whether the faces are drawn does not depend on their winding after the y
    // flip.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // A white ambient level against a white ambient material makes every drawn pixel exactly
    // 0xFFFFFFFF.
    device->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
    D3DMATERIAL8 white{};
    white.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&white);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    device->BeginScene();
    EXPECT_EQ(m.mesh->DrawSubset(1), D3D_OK); // the quad: pixels x 0..3, y 4..7
    // Drawing a subset that no face carries still succeeds.
    EXPECT_EQ(m.mesh->DrawSubset(7), D3D_OK) << "no faces: nothing drawn";
    device->EndScene();
    const auto frame = device.Frame();
    // Only the quad's 2 by 2 units, 4 by 4 pixels, are white; the triangle is subset 0 and stays
    // undrawn.
    EXPECT_EQ(CountIf(frame, [](uint32_t p) { return p == 0xFFFFFFFF; }), 16);
    // Row 7, column 0 is the bottom-left pixel, where the mesh origin lands; frame[0] at the top
    // left keeps the clear colour.
    EXPECT_EQ(frame[7 * 8 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(frame[0], 0xFF000000u);
}

TEST(D3DXMesh, MalformedFilesFailWithoutAMesh)
{
    const std::string header = "xof 0303txt 0032\n";
    const std::string mesh3 = "3; 0;0;0;, 1;0;0;, 0;1;0;;";
    std::string deep = header;
    // A hundred Frame objects opened and none closed.
    for (int i = 0; i < 100; ++i) deep += "Frame { ";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"binary form", "xof 0303bin 0032"},
        {"no mesh", header + "Header { 1; 0; 1; }"},
        {"face index out of range", header + "Mesh { " + mesh3 + " 1; 3; 0,1,3;; }"},
        {"too few vertices", header + "Mesh { 3; 0;0;0;, 1;0;0;; 1; 3; 0,1,2;; }"},
        {"face with two corners", header + "Mesh { " + mesh3 + " 1; 2; 0,1;; }"},
        {"normal faces count", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;; MeshNormals { 1; 0;0;1;; 2; 3; 0,0,0;, 3; 0,0,0;; } }"},
        {"normal corners", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;; MeshNormals { 1; 0;0;1;; 1; 4; 0,0,0,0;; } }"},
        {"material index", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;; MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"material count", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;; MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"unknown material reference", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;; MeshMaterialList { 1; 1; 0;; { nothing } } }"},
        {"texture coordinate count", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;; MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        {"unclosed object", header + "Mesh { " + mesh3 + " 1; 3; 0,1,2;;"},
        {"huge count", header + "Mesh { 4000000000; 0;0;0;; 1; 3; 0,0,0;; }"},
        {"negative count", header + "Mesh { -3; 0;0;0;; 1; 3; 0,0,0;; }"},
        {"deep nesting", deep},
    };
    Device device;
    ASSERT_TRUE(device);
    // A fresh Loaded for each case releases whatever a failing load may have handed back before
    // the next case runs.
    for (const Case& c : cases) {
        Loaded m;
        Load(device.get(), c.text, m);
        EXPECT_NE(m.hr, D3D_OK) << c.name;
        // Failure must leave the mesh pointer null, not half built.
        EXPECT_EQ(m.mesh, nullptr) << c.name;
    }
}
