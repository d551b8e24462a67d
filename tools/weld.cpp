/*
 * Rebuilds a mesh so that vertices with equal position, normal, texture coordinates and colours
 * become one. Each triangle corner goes through vertexFor, which packs these values into a byte
 * key and adds the vertex to the output when the key is new. Vertices that no kept triangle names
 * are thus left out.
 */
#include "weld.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The bytes of every value that identifies a vertex, zeros made positive.
void appendFloat(std::string& key, float f)
{
    if (f == 0.0f)
        f = 0.0f;
    char b[sizeof f];
    std::memcpy(b, &f, sizeof f);
    key.append(b, sizeof f);
}

}  // namespace

SingleMesh WeldVertices(const SingleMesh& mesh)
{
    const bool normals = mesh.hasNormals(), tex = mesh.hasTexCoords();
    const bool col1 = mesh.hasColours1(), col2 = mesh.hasColours2();
    const int32_t nv = mesh.vertexCount();

    SingleMesh out(mesh.name);
    out.meshType = mesh.meshType;
    out.origin = mesh.origin;

    std::unordered_map<std::string, int32_t> index;
    std::vector<int32_t> remap(size_t(nv), -1);
    std::string key;
    auto vertexFor = [&](int32_t v) {
        if (remap[size_t(v)] >= 0)
            return remap[size_t(v)];
        // The flags hold for the whole mesh, so all keys have the same layout. Vertices at one
        // position with different texture coordinates stay apart.
        key.clear();
        const Vector3& p = mesh.positionArray[v];
        appendFloat(key, p.x), appendFloat(key, p.y), appendFloat(key, p.z);
        if (normals) {
            const Vector3& n = mesh.normalArray[v];
            appendFloat(key, n.x), appendFloat(key, n.y), appendFloat(key, n.z);
        }
        if (tex)
            appendFloat(key, mesh.texture0Array[v].x), appendFloat(key, mesh.texture0Array[v].y);
        for (int set = 0; set < 2; ++set) {
            if (!(set == 0 ? col1 : col2))
                continue;
            const ColourValue& c = (set == 0 ? mesh.colour1Array : mesh.colour2Array)[v];
            appendFloat(key, c.r), appendFloat(key, c.g), appendFloat(key, c.b), appendFloat(key, c.a);
        }
        // The count before adding is the new vertex's index; a known key keeps its earlier one.
        // The arrays below must grow together to share that index.
        auto found = index.emplace(key, out.vertexCount());
        if (found.second) {
            out.positionArray.add(p);
            if (normals)
                out.normalArray.add(mesh.normalArray[v]);
            if (tex)
                out.texture0Array.add(mesh.texture0Array[v]);
            if (col1)
                out.colour1Array.add(mesh.colour1Array[v]);
            if (col2)
                out.colour2Array.add(mesh.colour2Array[v]);
        }
        remap[size_t(v)] = found.first->second;
        return found.first->second;
    };

    out.triangleArray.reserve(mesh.triangleCount());
    for (const IndexTriple& t : mesh.triangleArray) {
        // Dropped here, before vertexFor could index with a bad number.
        if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= nv || t[1] >= nv || t[2] >= nv)
            continue;
        out.triangleArray.add(IndexTriple(vertexFor(t[0]), vertexFor(t[1]), vertexFor(t[2])));
    }
    return out;
}
