/*
 * Rebuilds a mesh so that corners with bit-identical attributes share one vertex. The triangle
 * loop drives everything: each corner's input index goes through a lookup that returns an output
 * index, appending a vertex when no equal one has been stored. Equality is decided on keys of raw
 * bits, and a hash only picks where the search starts, so colliding hashes cannot merge different
 * vertices.
 */
#include "weld.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The values that identify a vertex, as bit patterns with zeros made
// positive: position, then normal, texture coordinates and the two colour
// sets where the mesh carries them.
class VertexKeys {
public:
    // Keeps a reference to the mesh, which must outlive this object. The flags are read once, so
    // every key from one instance has the same length and layout.
    explicit VertexKeys(const SingleMesh& m)
        : mMesh(m), mNormals(m.hasNormals()), mTex(m.hasTexCoords()), mCol1(m.hasColours1()), mCol2(m.hasColours2())
    {
    }

    // Up to 16 values; returns how many.
    int Fill(int32_t v, uint32_t* out) const
    {
        // The largest key is 3 + 3 + 2 + 4 + 4 = 16 values, which is what the callers' buffers
        // hold.
        int n = 0;
        const Vector3& p = mMesh.positionArray[v];
        out[n++] = Bits(p.x), out[n++] = Bits(p.y), out[n++] = Bits(p.z);
        if (mNormals) {
            const Vector3& q = mMesh.normalArray[v];
            out[n++] = Bits(q.x), out[n++] = Bits(q.y), out[n++] = Bits(q.z);
        }
        if (mTex)
            out[n++] = Bits(mMesh.texture0Array[v].x), out[n++] = Bits(mMesh.texture0Array[v].y);
        for (int set = 0; set < 2; ++set) {
            if (!(set == 0 ? mCol1 : mCol2))
                continue;
            const ColourValue& c = (set == 0 ? mMesh.colour1Array : mMesh.colour2Array)[v];
            out[n++] = Bits(c.r), out[n++] = Bits(c.g), out[n++] = Bits(c.b), out[n++] = Bits(c.a);
        }
        return n;
    }

private:
    static uint32_t Bits(float f)
    {
        // -0 compares equal to 0, so its pattern 0x80000000 becomes 0 here; the bitwise comparison
        // of keys would otherwise keep the two apart.
        if (f == 0.0f)
            f = 0.0f;
        uint32_t b;
        std::memcpy(&b, &f, sizeof b);
        return b;
    }

    const SingleMesh& mMesh;
    const bool mNormals, mTex, mCol1, mCol2;
};

uint64_t HashOf(const uint32_t* k, int n)
{
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (int i = 0; i < n; ++i) {
        h ^= k[i];
        h *= 0xff51afd7ed558ccdull;
        // Multiplication carries only upwards, so the high half is folded into the low bits that
        // select the slot.
        h ^= h >> 32;
    }
    return h;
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

    // Open addressing over the output's vertices, by the keys of the input
    // vertex each was first taken from.
    const VertexKeys keys(mesh);
    // A power of two lets a mask wrap the index, and at least half the slots stay empty, so
    // probing ends. Nine vertices give 32 slots.
    size_t slots = 16;
    while (slots < 2 * size_t(nv))
        slots *= 2;
    std::vector<int32_t> table(slots, -1);  // output vertex
    std::vector<int32_t> source;            // input vertex of each output vertex
    source.reserve(size_t(nv));
    std::vector<int32_t> remap(size_t(nv), -1);
    uint32_t key[16], other[16];
    auto vertexFor = [&](int32_t v) {
        if (remap[size_t(v)] >= 0)
            return remap[size_t(v)];
        const int n = keys.Fill(v, key);
        size_t slot = size_t(HashOf(key, n)) & (slots - 1);
        for (;; slot = (slot + 1) & (slots - 1)) {
            const int32_t w = table[slot];
            if (w < 0)
                break;
            keys.Fill(source[size_t(w)], other);
            if (std::memcmp(key, other, sizeof(uint32_t) * size_t(n)) == 0) {
                remap[size_t(v)] = w;
                return w;
            }
        }
        // Taken before the position is added, so it is the new vertex's index.
        const int32_t w = out.vertexCount();
        table[slot] = w;
        source.push_back(v);
        out.positionArray.add(mesh.positionArray[v]);
        if (normals)
            out.normalArray.add(mesh.normalArray[v]);
        if (tex)
            out.texture0Array.add(mesh.texture0Array[v]);
        if (col1)
            out.colour1Array.add(mesh.colour1Array[v]);
        if (col2)
            out.colour2Array.add(mesh.colour2Array[v]);
        remap[size_t(v)] = w;
        return w;
    };

    out.triangleArray.reserve(mesh.triangleCount());
    for (const IndexTriple& t : mesh.triangleArray) {
        // Checked before any lookup, so a rejected triangle adds no vertices.
        if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= nv || t[1] >= nv || t[2] >= nv)
            continue;
        out.triangleArray.add(IndexTriple(vertexFor(t[0]), vertexFor(t[1]), vertexFor(t[2])));
    }
    return out;
}
