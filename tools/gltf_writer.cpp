// glTF 2.0 (JSON with a separate buffer, or binary .glb): one mesh of one
// triangle primitive in one node. Attributes are float accessors over one
// buffer, indices 32-bit unsigned. glTF's texture origin is the image's top
// left, so v is stored as 1 - v, as readers that follow the convention undo.

#include "mesh_writers.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tool_error.h"

namespace {

using Json = nlohmann::ordered_json;

// Constants of the glTF format.
const int kFloat = 5126, kUnsignedInt = 5125;
const int kArrayBuffer = 34962, kElementArrayBuffer = 34963;
const int kTriangles = 4;

// glTF normals must have unit length: each is scaled to it in double
// precision. A normal without a direction (zero, or not a finite number) has
// no unit form, and then the mesh is written without normals at all: readers
// compute their own for the whole mesh, where a few made-up ones would shade
// wrongly.
bool unitNormals(const SingleMesh& m, std::vector<float>& out)
{
    out.clear();
    out.reserve(size_t(m.vertexCount()) * 3);
    for (const Vector3& n : m.normalArray) {
        // (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). The negated test below also catches
        // NaN; after false, out may be partly filled and must not be used.
        const double len = std::sqrt(double(n.x) * n.x + double(n.y) * n.y + double(n.z) * n.z);
        if (!(len > 0.0) || !std::isfinite(len))
            return false;
        out.insert(out.end(), {float(n.x / len), float(n.y / len), float(n.z / len)});
    }
    return true;
}

// Collects the document in mDoc and the raw vertex and index bytes in mBin. Call build once, then
// read json() and bin(); a second build would append its accessors after the first ones. The mesh
// is held by reference and must outlive the builder, and its triangle indices must be checked
// beforehand, as build casts them to unsigned without a test.
class GltfBuilder {
public:
    explicit GltfBuilder(const SingleMesh& mesh) : mMesh(mesh) {}

    // Fills the JSON document and the binary buffer.
    void build(const std::string& bufferUri)
    {
        const SingleMesh& m = mMesh;
        const int32_t nv = m.vertexCount();
        mDoc["asset"] = Json{{"version", "2.0"}, {"generator", "meshcsg"}};
        mDoc["scene"] = 0;
        if (m.triangleCount() == 0 || nv == 0) {
            // Accessors may not be empty: an empty result is a scene without nodes.
            mDoc["scenes"] = Json::array({Json{{"nodes", Json::array()}}});
            // mBin stays empty, which tells WriteGltf to write no buffer file and WriteGlb to
            // leave out the binary chunk.
            return;
        }
        Json attributes;
        {
            std::vector<float> v;
            v.reserve(size_t(nv) * 3);
            float lo[3], hi[3];
            // The bounds start reversed, so the first position replaces both.
            for (int k = 0; k < 3; ++k)
                lo[k] = std::numeric_limits<float>::infinity(), hi[k] = -lo[k];
            for (const Vector3& p : m.positionArray)
                for (int k = 0; k < 3; ++k) {
                    v.push_back(p[k]);
                    lo[k] = std::min(lo[k], p[k]);
                    hi[k] = std::max(hi[k], p[k]);
                }
            // The size is in bytes, the count in vertices: 3 vertices give 9 floats, 36 bytes and
            // a count of 3. The other attributes also pass nv, so their arrays need one entry per
            // vertex.
            const int a = addAccessor(v.data(), v.size() * 4, kFloat, nv, "VEC3", kArrayBuffer);
            // glTF requires these bounds on the POSITION accessor, so they are added here and not
            // in addAccessor.
            mDoc["accessors"][size_t(a)]["min"] = {lo[0], lo[1], lo[2]};
            mDoc["accessors"][size_t(a)]["max"] = {hi[0], hi[1], hi[2]};
            attributes["POSITION"] = a;
        }
        std::vector<float> normals;
        if (m.hasNormals() && unitNormals(m, normals))
            attributes["NORMAL"] = addAccessor(normals.data(), normals.size() * 4, kFloat, nv, "VEC3", kArrayBuffer);
        if (m.hasTexCoords()) {
            std::vector<float> v;
            for (const Vector2& t : m.texture0Array)
                v.insert(v.end(), {t.x, 1.0f - t.y});
            attributes["TEXCOORD_0"] = addAccessor(v.data(), v.size() * 4, kFloat, nv, "VEC2", kArrayBuffer);
        }
        const MeshArray<ColourValue>* sets[2] = {m.hasColours1() ? &m.colour1Array : nullptr,
                                                 m.hasColours2() ? &m.colour2Array : nullptr};
        // Counts the sets written, not their place in the mesh: a second colour set without a
        // first becomes COLOR_0, as glTF numbers them from 0 without gaps.
        int channel = 0;
        for (const MeshArray<ColourValue>* set : sets) {
            if (!set)
                continue;
            std::vector<float> v;
            for (const ColourValue& c : *set)
                v.insert(v.end(), {c.r, c.g, c.b, c.a});
            attributes["COLOR_" + std::to_string(channel++)] =
                addAccessor(v.data(), v.size() * 4, kFloat, nv, "VEC4", kArrayBuffer);
        }
        std::vector<uint32_t> indices;
        indices.reserve(size_t(m.triangleCount()) * 3);
        for (const IndexTriple& t : m.triangleArray)
            for (int k = 0; k < 3; ++k)
                indices.push_back(uint32_t(t[k]));
        const int ia = addAccessor(indices.data(), indices.size() * 4, kUnsignedInt, int64_t(indices.size()),
                                   "SCALAR", kElementArrayBuffer);

        const std::string name = m.name.empty() ? "meshcsg" : m.name;
        mDoc["meshes"] = Json::array(
            {Json{{"name", name},
                  {"primitives", Json::array({Json{{"attributes", attributes}, {"indices", ia}, {"mode", kTriangles}}})}}});
        mDoc["nodes"] = Json::array({Json{{"name", name}, {"mesh", 0}}});
        mDoc["scenes"] = Json::array({Json{{"nodes", Json::array({0})}}});
        // Built last, because byteLength must cover everything addAccessor appended. Without a uri
        // the buffer refers to the binary chunk of a .glb.
        Json buffer{{"byteLength", mBin.size()}};
        if (!bufferUri.empty())
            buffer["uri"] = bufferUri;
        mDoc["buffers"] = Json::array({buffer});
    }

    // Bytes of the mesh name that are not valid UTF-8 are replaced; the default handler would
    // throw instead.
    std::string json() const { return mDoc.dump(-1, ' ', false, Json::error_handler_t::replace); }
    const std::string& bin() const { return mBin; }

private:
    // Appends one block to mBin with a view and an accessor over it, and returns the accessor's
    // index. Blocks start at a multiple of 4, as 4-byte components need: a size of 37 would be
    // padded to 40. Each index is the array's size before the push; a key not there yet is null,
    // with size 0, and push_back makes it an array.
    int addAccessor(const void* data, size_t bytes, int componentType, int64_t count, const char* type, int target)
    {
        while (mBin.size() % 4 != 0)
            mBin.push_back('\0');
        const size_t offset = mBin.size();
        mBin.append(static_cast<const char*>(data), bytes);
        const size_t view = mDoc["bufferViews"].size();
        mDoc["bufferViews"].push_back(
            Json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
        const size_t accessor = mDoc["accessors"].size();
        mDoc["accessors"].push_back(
            Json{{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
        return int(accessor);
    }

    const SingleMesh& mMesh;
    Json mDoc;
    std::string mBin;
};

void writeWhole(const std::string& path, const std::string& data)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw ToolError(path, std::string("cannot write: ") + std::strerror(errno));
    const bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Saved because fclose may change errno. fclose runs even after a failed write, and can itself
    // fail while flushing buffered data, so its result counts too.
    const int err = errno;
    if (std::fclose(f) != 0 || !ok)
        throw ToolError(path, std::string("cannot write: ") + std::strerror(ok ? errno : err));
}

void appendU32(std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

// Runs first in both writers, so a bad index throws before a file is opened.
void requireValidTriangles(const std::string& path, const SingleMesh& mesh)
{
    for (int32_t t = 0; t < mesh.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k)
            if (mesh.triangleArray[t][k] < 0 || mesh.triangleArray[t][k] >= mesh.vertexCount())
                throw ToolError(path, "cannot write: result triangle " + std::to_string(t) +
                                          " names a vertex that does not exist");
}

}  // namespace

void WriteGltf(const std::string& path, const std::string& bufferName, const SingleMesh& mesh)
{
    requireValidTriangles(path, mesh);
    GltfBuilder b(mesh);
    b.build(bufferName);
    if (!b.bin().empty()) {
        // The buffer goes beside the document, under the name its uri gives: out/a.gltf keeps
        // "out/", a path without a slash keeps nothing. It is written first, so a failure here
        // leaves no new document pointing at a missing buffer.
        const size_t slash = path.find_last_of('/');
        writeWhole(path.substr(0, slash == std::string::npos ? 0 : slash + 1) + bufferName, b.bin());
    }
    writeWhole(path, b.json());
}

void WriteGlb(const std::string& path, const SingleMesh& mesh)
{
    requireValidTriangles(path, mesh);
    GltfBuilder b(mesh);
    b.build(std::string());
    std::string json = b.json();
    // Chunk lengths must be multiples of 4: JSON is padded with spaces, which parsers skip, binary
    // data with zeros. This comes before the total, which includes the padding.
    while (json.size() % 4 != 0)
        json.push_back(' ');
    std::string bin = b.bin();
    while (bin.size() % 4 != 0)
        bin.push_back('\0');
    std::string glb;
    // The file header takes 12 bytes and each chunk header 8: 200 bytes of JSON and 48 of binary
    // give 12 + 8 + 200 + 8 + 48 = 276.
    const uint32_t total = uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size()));
    appendU32(glb, 0x46546C67u);  // "glTF"
    appendU32(glb, 2);
    appendU32(glb, total);
    appendU32(glb, uint32_t(json.size()));
    appendU32(glb, 0x4E4F534Au);  // "JSON"
    glb += json;
    if (!bin.empty()) {
        appendU32(glb, uint32_t(bin.size()));
        appendU32(glb, 0x004E4942u);  // "BIN\0"
        glb += bin;
    }
    writeWhole(path, glb);
}
