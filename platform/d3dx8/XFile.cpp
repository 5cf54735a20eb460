/*
 * Reads text-format .X data and merges every mesh in it into one list of transformed vertices,
 * triangles and materials. ParseXFile checks the 16-byte header, then a Lexer turns the remaining
 * bytes into tokens and a Parser builds a tree of XObject values, children and references,
 * skipping template declarations. BuildMesh walks that tree with MeshBuilder, composing Frame
 * transforms down to each Mesh and reading its values in order through Values. Each mesh is
 * appended to the shared XMeshData with its own vertex and material numbers offset past those of
 * earlier meshes. BuildMesh works on the object list that ParseXFile produced.
 */
#include "d3dx8/XFile.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <strings.h>

namespace platform::d3dx {
namespace {

// Bounds nesting in both the Parser and the MeshBuilder, so deeply nested input fails instead of
// recursing without limit.
constexpr int kMaxDepth = 32;

// Type names are matched without regard to case, so "mesh" finds a Mesh object.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// ---- tokens

enum class Tok { End, Name, Number, String, Open, Close, Comma, Semicolon, Guid, Bracket, Bad };

struct Token {
    Tok kind = Tok::End;
    // Names, strings and GUID contents go in text; numbers only in number.
    std::string text;
    double number = 0;
};

class Lexer {
public:
    Lexer(const uint8_t* data, size_t size) : p_(reinterpret_cast<const char*>(data)), end_(p_ + size) {}

    Token Next()
    {
        SkipSpaceAndComments();
        Token t;
        // Once the input is used up, every call returns End.
        if (p_ >= end_) return t;
        const char c = *p_;
        if (c == '{' || c == '}' || c == ',' || c == ';') {
            ++p_;
            t.kind = c == '{' ? Tok::Open : c == '}' ? Tok::Close : c == ',' ? Tok::Comma : Tok::Semicolon;
            return t;
        }
        if (c == '[' || c == ']') {
            // Array sizes, which only template declarations have.
            ++p_;
            t.kind = Tok::Bracket;
            return t;
        }
        // Strings have no escapes: the text runs to the next quote, and a missing closing quote
        // gives Bad.
        if (c == '"') {
            const char* start = ++p_;
            while (p_ < end_ && *p_ != '"') ++p_;
            if (p_ >= end_) return Bad();
            t.kind = Tok::String;
            t.text.assign(start, p_);
            ++p_;
            return t;
        }
        // GUID contents are kept as raw text and never interpreted.
        if (c == '<') {
            const char* start = ++p_;
            while (p_ < end_ && *p_ != '>') ++p_;
            if (p_ >= end_) return Bad();
            t.kind = Tok::Guid;
            t.text.assign(start, p_);
            ++p_;
            return t;
        }
        if (c == '-' || c == '+' || c == '.' || IsDigit(c)) {
            const char* start = p_;
            // A leading '+' is skipped because std::from_chars does not accept it, e.g. "+2"
            // parses as 2.
            if (*p_ == '+') ++start, ++p_;
            if (p_ < end_ && *p_ == '-') ++p_;
            while (p_ < end_ && (IsDigit(*p_) || *p_ == '.' || *p_ == 'e' || *p_ == 'E' ||
                                 ((*p_ == '-' || *p_ == '+') && (p_[-1] == 'e' || p_[-1] == 'E'))))
                ++p_;
            double value = 0;
            const auto result = std::from_chars(start, p_, value);
            // The whole scanned run must parse, so "1.2.3" stops early and is Bad; "-" alone or
            // "1e400" fails from_chars and is Bad too.
            if (result.ec != std::errc() || result.ptr != p_ || !std::isfinite(value)) return Bad();
            t.kind = Tok::Number;
            t.number = value;
            return t;
        }
        // Names may hold '-' and '.', so "Frame.001" is one token.
        if (IsNameStart(c)) {
            const char* start = p_;
            while (p_ < end_ && IsNamePart(*p_)) ++p_;
            t.kind = Tok::Name;
            t.text.assign(start, p_);
            return t;
        }
        // Any other byte gives Bad, which no parsing step accepts, so the whole file fails.
        return Bad();
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool IsNamePart(char c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }
    Token Bad()
    {
        Token t;
        t.kind = Tok::Bad;
        return t;
    }
    void SkipSpaceAndComments()
    {
        while (p_ < end_) {
            const char c = *p_;
            // NUL bytes count as white space, and '#' or '//' comments run to the end of the line.
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') {
                ++p_;
            } else if (c == '#' || (c == '/' && p_ + 1 < end_ && p_[1] == '/')) {
                while (p_ < end_ && *p_ != '\n') ++p_;
            } else {
                break;
            }
        }
    }

    const char* p_;
    const char* end_;
};

// ---- objects

class Parser {
public:
    // Reads the first token, so tok_ always holds the token not yet consumed.
    Parser(const uint8_t* data, size_t size) : lexer_(data, size) { Advance(); }

    bool File(std::vector<XObject>& objects, std::string& reason)
    {
        while (tok_.kind != Tok::End) {
            // Each top-level item must start with a name; anything else, including Bad, ends the
            // parse.
            if (tok_.kind != Tok::Name) return Fail(reason, "expected an object");
            if (SameName(tok_.text, "template")) {
                if (!SkipTemplate()) return Fail(reason, "malformed template");
                continue;
            }
            XObject object;
            if (!Object(object, 0)) return Fail(reason, "malformed object");
            objects.push_back(std::move(object));
        }
        return true;
    }

private:
    void Advance() { tok_ = lexer_.Next(); }

    static bool Fail(std::string& reason, const char* text)
    {
        reason = text;
        return false;
    }

    // Expects "template Name {" and then skips tokens until the braces balance, e.g. "template Foo
    // { <guid> DWORD n; }" ends after its one '}'; contents are ignored.
    bool SkipTemplate()
    {
        Advance(); // "template"
        if (tok_.kind != Tok::Name) return false;
        Advance();
        if (tok_.kind != Tok::Open) return false;
        int depth = 0;
        do {
            if (tok_.kind == Tok::End || tok_.kind == Tok::Bad) return false;
            if (tok_.kind == Tok::Open) ++depth;
            if (tok_.kind == Tok::Close) --depth;
            Advance();
        } while (depth > 0);
        return true;
    }

    // At the object's type name.
    bool Object(XObject& object, int depth)
    {
        // Deeper objects fail the whole parse, which Walk's own limit repeats.
        if (depth > kMaxDepth) return false;
        object.type = tok_.text;
        Advance();
        // The instance name is optional; an unnamed object keeps an empty name.
        if (tok_.kind == Tok::Name) {
            object.name = tok_.text;
            Advance();
        }
        if (tok_.kind != Tok::Open) return false;
        Advance();
        // The object's GUID is optional and discarded.
        if (tok_.kind == Tok::Guid) Advance();
        for (;;) {
            switch (tok_.kind) {
            case Tok::Close:
                Advance();
                return true;
            case Tok::Number: {
                XValue v;
                v.number = tok_.number;
                object.data.push_back(std::move(v));
                Advance();
                break;
            }
            case Tok::String: {
                XValue v;
                v.isString = true;
                v.text = tok_.text;
                object.data.push_back(std::move(v));
                Advance();
                break;
            }
            // Separators carry no meaning here, so "1;2,3" and "1 2 3" give the same data.
            case Tok::Comma:
            case Tok::Semicolon:
                Advance();
                break;
            case Tok::Open: {
                // A reference to another object by name or GUID.
                Advance();
                std::string name;
                if (tok_.kind == Tok::Name) {
                    name = tok_.text;
                    Advance();
                }
                if (tok_.kind == Tok::Guid) Advance();
                // "{ <guid> }" with no name records an empty reference name.
                if (tok_.kind != Tok::Close) return false;
                Advance();
                object.references.push_back(name);
                break;
            }
            // A name inside the braces always starts a child object one level deeper.
            case Tok::Name: {
                XObject child;
                if (!Object(child, depth + 1)) return false;
                object.children.push_back(std::move(child));
                break;
            }
            // Brackets, stray GUIDs, Bad tokens and End all fail; End here means a missing '}'.
            default:
                return false;
            }
        }
    }

    Lexer lexer_;
    Token tok_;
};

// ---- reading an object's values

class Values {
public:
    // Holds a reference to the object's data, so the object must outlive it; the cursor only moves
    // forward.
    explicit Values(const XObject& o) : v_(o.data) {}
    size_t Remaining() const { return v_.size() - i_; }
    bool Number(double& out)
    {
        if (i_ >= v_.size() || v_[i_].isString) return false;
        out = v_[i_++].number;
        return true;
    }
    bool Float(float& out)
    {
        double d;
        if (!Number(d)) return false;
        out = static_cast<float>(d);
        // The value is consumed even when it fails, e.g. 1e39 overflows float to infinity and
        // returns false.
        return std::isfinite(out);
    }
    // A non-negative whole number, at most `limit`.
    bool Count(uint32_t& out, size_t limit)
    {
        double d;
        // E.g. 2.5, -1 or a value past limit all fail; callers pass limits based on the values
        // left, so a huge count fails before anything is allocated.
        if (!Number(d) || d < 0 || d != std::floor(d) || d > static_cast<double>(limit)) return false;
        out = static_cast<uint32_t>(d);
        return true;
    }
    bool String(std::string& out)
    {
        if (i_ >= v_.size() || !v_[i_].isString) return false;
        out = v_[i_++].text;
        return true;
    }

private:
    const std::vector<XValue>& v_;
    size_t i_ = 0;
};

// Only the first child of the given type is used; later ones are ignored.
const XObject* FindChild(const XObject& o, const char* type)
{
    for (const XObject& c : o.children)
        if (SameName(c.type, type)) return &c;
    return nullptr;
}

struct Matrix {
    // Row-major as written in the file; positions are row vectors multiplied on the left, with
    // translation in row 3.
    double m[4][4];
};

Matrix IdentityMatrix()
{
    Matrix r{};
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1;
    return r;
}

// Plain r = a·b, so Multiply(local, parent) applies the local transform first, then the parent's.
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

bool ReadMaterial(const XObject& o, XMaterial& out)
{
    // Expects 11 numbers: diffuse RGBA, power, specular RGB, emissive RGB; fewer fail and any
    // extra are ignored.
    Values v(o);
    float c[11];
    for (float& f : c)
        if (!v.Float(f)) return false;
    D3DMATERIAL8& m = out.material;
    m.Diffuse = {c[0], c[1], c[2], c[3]};
    m.Power = c[4];
    m.Specular = {c[5], c[6], c[7], 1.0f};
    m.Emissive = {c[8], c[9], c[10], 1.0f};
    // Files carry no ambient colour.
    m.Ambient = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const XObject* texture = FindChild(o, "TextureFilename")) {
        Values tv(*texture);
        // A TextureFilename child must start with a string, or the material fails.
        if (!tv.String(out.textureFile)) return false;
        out.hasTexture = true;
    }
    return true;
}

// Collects every mesh under the top-level objects into one XMeshData, keeping a reference to both
// for its lifetime.
class MeshBuilder {
public:
    MeshBuilder(const std::vector<XObject>& top, XMeshData& out) : top_(top), out_(out) {}

    bool Walk(const XObject& o, const Matrix& parent, int depth, std::string& reason)
    {
        if (depth > kMaxDepth) return Fail(reason, "objects nested too deeply");
        // Objects that are neither Mesh nor Frame are skipped, including top-level Material
        // objects, which are read only when a material list refers to them.
        if (SameName(o.type, "Mesh")) return AddMesh(o, parent, reason);
        if (!SameName(o.type, "Frame")) return true;
        Matrix local = IdentityMatrix();
        if (const XObject* t = FindChild(o, "FrameTransformMatrix")) {
            Values v(*t);
            // Sixteen numbers are read row by row; fewer fail, while a frame without this child
            // uses identity.
            for (auto& row : local.m)
                for (double& x : row)
                    if (!v.Number(x)) return Fail(reason, "short frame transform");
        }
        const Matrix world = Multiply(local, parent);
        for (const XObject& c : o.children)
            if (!Walk(c, world, depth + 1, reason)) return false;
        return true;
    }

    // Set by AddMesh so BuildMesh can tell a file without meshes from one with empty meshes.
    bool meshes = false;

private:
    static bool Fail(std::string& reason, const char* text)
    {
        reason = text;
        return false;
    }

    const XObject* TopMaterial(const std::string& name) const
    {
        // The type is matched without case, but the name must match exactly.
        for (const XObject& o : top_)
            if (SameName(o.type, "Material") && o.name == name) return &o;
        return nullptr;
    }

    bool AddMesh(const XObject& o, const Matrix& world, std::string& reason)
    {
        Values v(o);
        uint32_t vertexCount = 0, faceCount = 0;
        // Each vertex needs three values, so a count above a third of what is left fails at once,
        // e.g. 1000000 with 30 values remaining.
        if (!v.Count(vertexCount, v.Remaining() / 3)) return Fail(reason, "bad vertex count");
        std::vector<float> positions(size_t{vertexCount} * 3);
        for (float& f : positions)
            if (!v.Float(f)) return Fail(reason, "bad vertex");
        // Each face needs at least a corner count and three indices, hence a quarter of what
        // remains.
        if (!v.Count(faceCount, v.Remaining() / 4)) return Fail(reason, "bad face count");
        std::vector<std::vector<uint32_t>> faces(faceCount);
        for (auto& face : faces) {
            uint32_t corners = 0;
            if (!v.Count(corners, v.Remaining()) || corners < 3) return Fail(reason, "bad face");
            face.resize(corners);
            for (uint32_t& index : face)
                if (vertexCount == 0 || !v.Count(index, vertexCount - 1)) return Fail(reason, "face index out of range");
        }

        // Normals: one list of normals and, per face, one normal index per corner.
        std::vector<float> normals;
        std::vector<std::vector<uint32_t>> faceNormals;
        if (const XObject* n = FindChild(o, "MeshNormals")) {
            Values nv(*n);
            uint32_t normalCount = 0, faceNormalCount = 0;
            if (!nv.Count(normalCount, nv.Remaining() / 3)) return Fail(reason, "bad normal count");
            normals.resize(size_t{normalCount} * 3);
            for (float& f : normals)
                if (!nv.Float(f)) return Fail(reason, "bad normal");
            // Normal faces must match the mesh faces one to one, and the corner count of each must
            // agree too.
            if (!nv.Count(faceNormalCount, nv.Remaining()) || faceNormalCount != faceCount)
                return Fail(reason, "normal faces do not match the faces");
            faceNormals.resize(faceCount);
            for (uint32_t f = 0; f < faceCount; ++f) {
                uint32_t corners = 0;
                if (!nv.Count(corners, nv.Remaining()) || corners != faces[f].size())
                    return Fail(reason, "normal face corners do not match");
                faceNormals[f].resize(corners);
                for (uint32_t& index : faceNormals[f])
                    if (normalCount == 0 || !nv.Count(index, normalCount - 1))
                        return Fail(reason, "normal index out of range");
            }
        }
        std::vector<float> texCoords;
        if (const XObject* t = FindChild(o, "MeshTextureCoords")) {
            Values tv(*t);
            uint32_t count = 0;
            // Exactly one coordinate pair per vertex is required.
            if (!tv.Count(count, tv.Remaining() / 2) || count != vertexCount)
                return Fail(reason, "texture coordinates do not match the vertices");
            texCoords.resize(size_t{count} * 2);
            for (float& f : texCoords)
                if (!tv.Float(f)) return Fail(reason, "bad texture coordinate");
        }
        std::vector<uint32_t> colours;
        if (const XObject* c = FindChild(o, "MeshVertexColors")) {
            Values cv(*c);
            uint32_t count = 0;
            // Each entry is an index and four floats, hence five values; vertices not listed stay
            // white, and a repeated index keeps its last colour.
            if (!cv.Count(count, cv.Remaining() / 5)) return Fail(reason, "bad vertex colour count");
            colours.assign(vertexCount, 0xFFFFFFFFu);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t index = 0;
                float rgba[4];
                if (vertexCount == 0 || !cv.Count(index, vertexCount - 1)) return Fail(reason, "bad colour index");
                for (float& f : rgba)
                    if (!cv.Float(f)) return Fail(reason, "bad vertex colour");
                auto byte = [](float f) {
                    // Clamps to [0, 1] and rounds, e.g. 0.5 gives 127.5 + 0.5, which floors to
                    // 128.
                    return static_cast<uint32_t>(std::floor(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f + 0.5f));
                };
                // Packed as alpha, red, green, blue, e.g. opaque red (1, 0, 0, 1) gives
                // 0xFFFF0000.
                colours[index] = byte(rgba[3]) << 24 | byte(rgba[0]) << 16 | byte(rgba[1]) << 8 | byte(rgba[2]);
            }
        }

        // Materials: one number per face and the materials, inline or by reference to top-level ones.
        std::vector<uint32_t> faceMaterials(faceCount, 0);
        // Without a material list every face keeps material 0 and the mesh adds no materials.
        std::vector<XMaterial> materials;
        if (const XObject* list = FindChild(o, "MeshMaterialList")) {
            Values lv(*list);
            uint32_t materialCount = 0, indexCount = 0;
            // At most 65535 materials, and the list must give one material number per face.
            if (!lv.Count(materialCount, 65535) || !lv.Count(indexCount, lv.Remaining()) || indexCount != faceCount)
                return Fail(reason, "material list does not match the faces");
            for (uint32_t& m : faceMaterials)
                if (materialCount == 0 || !lv.Count(m, materialCount - 1)) return Fail(reason, "bad material index");
            size_t next = 0;
            // Inline materials are numbered first, then referenced ones, in the order each
            // appears.
            for (const XObject& c : list->children) {
                if (!SameName(c.type, "Material")) continue;
                XMaterial m;
                if (!ReadMaterial(c, m)) return Fail(reason, "bad material");
                materials.push_back(m);
                ++next;
            }
            for (const std::string& name : list->references) {
                const XObject* m = TopMaterial(name);
                XMaterial material;
                if (!m || !ReadMaterial(*m, material)) return Fail(reason, "unknown material");
                materials.push_back(material);
            }
            // The inline and referenced materials together must make exactly the declared count.
            if (materials.size() != materialCount) return Fail(reason, "material count does not match");
        }
        Append(world, positions, faces, normals, faceNormals, texCoords, colours, faceMaterials, materials);
        meshes = true;
        return true;
    }

    void Append(const Matrix& world, const std::vector<float>& positions,
                const std::vector<std::vector<uint32_t>>& faces, const std::vector<float>& normals,
                const std::vector<std::vector<uint32_t>>& faceNormals, const std::vector<float>& texCoords,
                const std::vector<uint32_t>& colours, const std::vector<uint32_t>& faceMaterials,
                const std::vector<XMaterial>& materials)
    {
        // Offsets that put this mesh's vertex and material numbers after everything appended
        // before it.
        const uint32_t base = static_cast<uint32_t>(out_.positions.size() / 3);
        const uint32_t materialBase = static_cast<uint32_t>(out_.materials.size());
        const bool withNormals = !faceNormals.empty();
        // The flags only ever turn on; vertices of meshes lacking an element still get a zero
        // normal, a (0, 0) texture pair or white, so every array has one entry per vertex.
        out_.hasNormals = out_.hasNormals || withNormals;
        out_.hasTexCoords = out_.hasTexCoords || !texCoords.empty();
        out_.hasColours = out_.hasColours || !colours.empty();

        // Vertices keep their numbers; a vertex met again with another normal is copied.
        const uint32_t vertexCount = static_cast<uint32_t>(positions.size() / 3);
        // source maps each output vertex to its input vertex, and normalOf to its normal index,
        // with -1 for none.
        std::vector<uint32_t> source(vertexCount);
        std::vector<int64_t> normalOf(vertexCount, -1);
        for (uint32_t i = 0; i < vertexCount; ++i) source[i] = i;
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> copies;
        std::vector<std::vector<uint32_t>> corners(faces.size());
        for (size_t f = 0; f < faces.size(); ++f) {
            for (size_t k = 0; k < faces[f].size(); ++k) {
                uint32_t index = faces[f][k];
                if (withNormals) {
                    const uint32_t n = faceNormals[f][k];
                    // The first normal met claims the original slot; e.g. with 10 vertices, vertex
                    // 5 used with normal 2 and then normal 7 makes copy 10, and the pair (5, 7)
                    // seen again reuses 10 through copies.
                    if (normalOf[index] < 0) {
                        normalOf[index] = n;
                    } else if (normalOf[index] != n) {
                        auto [it, added] = copies.emplace(std::make_pair(index, n), static_cast<uint32_t>(source.size()));
                        if (added) {
                            source.push_back(index);
                            normalOf.push_back(n);
                        }
                        index = it->second;
                    }
                }
                corners[f].push_back(index);
            }
        }

        // The inverse transpose of the frame transform carries normals.
        double nm[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        {
            const auto& m = world.m;
            // Uses the upper-left 3×3 only; a zero determinant leaves nm as identity, so normals
            // are then only normalised.
            const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
            if (det != 0) {
                nm[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
                nm[0][1] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
                nm[0][2] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
                nm[1][0] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
                nm[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
                nm[1][2] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
                nm[2][0] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
                nm[2][1] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
                nm[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
            }
        }
        for (size_t i = 0; i < source.size(); ++i) {
            const uint32_t s = source[i];
            const double p[3] = {positions[3 * s], positions[3 * s + 1], positions[3 * s + 2]};
            for (int j = 0; j < 3; ++j)
                out_.positions.push_back(static_cast<float>(p[0] * world.m[0][j] + p[1] * world.m[1][j] +
                                                            p[2] * world.m[2][j] + world.m[3][j]));
            double n[3] = {0, 0, 0};
            // Vertices that no face used keep normalOf at -1 and get a zero normal.
            if (withNormals && normalOf[i] >= 0) {
                const size_t k = static_cast<size_t>(normalOf[i]) * 3;
                const double raw[3] = {normals[k], normals[k + 1], normals[k + 2]};
                for (int j = 0; j < 3; ++j) n[j] = raw[0] * nm[0][j] + raw[1] * nm[1][j] + raw[2] * nm[2][j];
                const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
                // A zero-length result stays zero instead of dividing by zero.
                if (len > 0)
                    for (double& x : n) x /= len;
            }
            for (double x : n) out_.normals.push_back(static_cast<float>(x));
            // Copies read the texture pair and colour of their source vertex, so they share them.
            out_.texCoords.push_back(texCoords.empty() ? 0.0f : texCoords[2 * s]);
            out_.texCoords.push_back(texCoords.empty() ? 0.0f : texCoords[2 * s + 1]);
            out_.colours.push_back(colours.empty() ? 0xFFFFFFFFu : colours[s]);
        }
        for (size_t f = 0; f < corners.size(); ++f) {
            const auto& c = corners[f];
            // Fans each polygon from its first corner, e.g. corners (a, b, c, d) give (a, b, c)
            // and (a, c, d), each triangle taking the face's material number.
            for (size_t k = 1; k + 1 < c.size(); ++k) {
                out_.indices.push_back(base + c[0]);
                out_.indices.push_back(base + c[k]);
                out_.indices.push_back(base + c[k + 1]);
                out_.attributes.push_back(materialBase + faceMaterials[f]);
            }
        }
        // Appended last, so materialBase stays right for this mesh and grows for the next.
        out_.materials.insert(out_.materials.end(), materials.begin(), materials.end());
    }

    const std::vector<XObject>& top_;
    XMeshData& out_;
};

} // namespace

// The 16-byte header must read "xof ", four version digits, "txt " and a float size of "0032" or
// "0064"; only text data is read, and numbers are parsed as double whatever that size says.
bool ParseXFile(const uint8_t* data, size_t size, std::vector<XObject>& objects, std::string& reason)
{
    // Cleared first, so a failure leaves no stale objects.
    objects.clear();
    if (!data || size < 16) return (reason = "too short for an .X header"), false;
    if (std::memcmp(data, "xof ", 4) != 0) return (reason = "not an .X file"), false;
    for (int i = 4; i < 8; ++i)
        if (data[i] < '0' || data[i] > '9') return (reason = "bad .X version"), false;
    if (std::memcmp(data + 8, "txt ", 4) != 0) return (reason = "only text .X files are read"), false;
    if (std::memcmp(data + 12, "0032", 4) != 0 && std::memcmp(data + 12, "0064", 4) != 0)
        return (reason = "bad float size"), false;
    Parser parser(data + 16, size - 16);
    return parser.File(objects, reason);
}

bool BuildMesh(const std::vector<XObject>& objects, XMeshData& mesh, std::string& reason)
{
    // The output is reset, then each top-level object is walked with an identity transform.
    mesh = XMeshData{};
    MeshBuilder builder(objects, mesh);
    for (const XObject& o : objects)
        if (!builder.Walk(o, IdentityMatrix(), 0, reason)) return false;
    if (!builder.meshes) return (reason = "no mesh"), false;
    // Succeeds only when some mesh was found and the meshes gave at least one triangle in all.
    if (mesh.indices.empty()) return (reason = "mesh without faces"), false;
    return true;
}

} // namespace platform::d3dx
