#pragma once
// Reader of text-format .X files: a tree of data objects, and the meshes they describe gathered into one triangle
// list with per-face material numbers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "d3d8types.h"

namespace platform::d3dx {

// One data object: `Type [name] { [<guid>] data... children... }`. The data values are kept in order with the
// separators dropped (as lenient readers do), numbers as doubles and strings apart.
struct XValue {
    bool isString = false;
    double number = 0;
    std::string text;
};

struct XObject {
    std::string type; // as written; compared without regard to case
    std::string name;
    std::vector<XValue> data;
    std::vector<XObject> children;
    std::vector<std::string> references; // `{ name }` members
};

// Parses the whole file: its 16-byte header ("xof 0303txt 0032") and its top-level objects. Template
// declarations are skipped. False with a reason for anything malformed, or for the binary and compressed forms.
bool ParseXFile(const uint8_t* data, size_t size, std::vector<XObject>& objects, std::string& reason);

struct XMaterial {
    D3DMATERIAL8 material{};
    std::string textureFile; // empty: none
    bool hasTexture = false;
};

struct XMeshData {
    bool hasNormals = false;
    bool hasColours = false;
    bool hasTexCoords = false;
    std::vector<float> positions; // 3 per vertex
    std::vector<float> normals;   // 3 per vertex when hasNormals
    std::vector<uint32_t> colours; // 0xAARRGGBB per vertex when hasColours
    std::vector<float> texCoords; // 2 per vertex when hasTexCoords
    std::vector<uint32_t> indices; // 3 per triangle
    std::vector<uint32_t> attributes; // one per triangle
    std::vector<XMaterial> materials;
};

// Gathers every Mesh of the file (inside frames too, placed by the frames' transforms) into one mesh. Polygons
// become triangle fans; a vertex used with different normals is split. False with a reason when a mesh is
// inconsistent (counts that do not match, indices out of range) or when there is no mesh.
bool BuildMesh(const std::vector<XObject>& objects, XMeshData& mesh, std::string& reason);

} // namespace platform::d3dx
