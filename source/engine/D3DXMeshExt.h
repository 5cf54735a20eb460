#pragma once
// A D3DX mesh loaded from a data file together with a copy of its materials, drawn subset by subset with its
// own materials and an optional alpha. The heads-up display's glyphs are such meshes.
#include <string>
#include <vector>

#include "d3dx8.h"

class D3DXMeshExt {
  public:
    D3DXMeshExt() = default;
    ~D3DXMeshExt() { Release(); }
    D3DXMeshExt(const D3DXMeshExt&) = delete;
    D3DXMeshExt& operator=(const D3DXMeshExt&) = delete;

    // Reads the .X file through the archive reader and makes a managed mesh of it on the device, replacing
    // any mesh loaded before. Each material is kept with its ambient colour set to its diffuse colour, so
    // that the mesh takes the same colour from ambient light as from its lights. A file that cannot be read
    // or made into a mesh raises text 21 with the file name.
    void Load(IDirect3DDevice8* device, const std::string& fileName);

    // Draws every subset with its material; alpha 0 to 1 replaces the materials' diffuse alpha, a negative
    // alpha keeps their own. Texture stage 0 is cleared; the device's material is the same afterwards.
    void Draw(float alpha) const;

    void Release();

    bool IsLoaded() const { return mMesh != nullptr; }
    DWORD MaterialCount() const { return static_cast<DWORD>(mMaterials.size()); }
    const D3DMATERIAL8& Material(DWORD i) const { return mMaterials[i]; }

  private:
    ID3DXMesh* mMesh = nullptr;
    std::vector<D3DMATERIAL8> mMaterials;
};
