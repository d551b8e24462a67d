#include "mesh_stats.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "triangle_tree.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec toVec(const Vector3& v) { return {double(v.x), double(v.y), double(v.z)}; }
Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Uses of each undirected edge, by its key (smaller id << 32 | larger id,
// never all ones): open addressing sized for `most` edges.
class EdgeUses {
public:
    explicit EdgeUses(size_t most)
    {
        size_t slots = 16;
        while (slots < 2 * most)
            slots *= 2;
        mKeys.assign(slots, kEmpty);
        mUses.assign(slots, {0, 0});
    }

    std::pair<int32_t, int32_t>& Of(uint64_t key)
    {
        const size_t mask = mKeys.size() - 1;
        size_t slot = size_t((key * 0x9e3779b97f4a7c15ull) >> 20) & mask;
        while (mKeys[slot] != kEmpty && mKeys[slot] != key)
            slot = (slot + 1) & mask;
        mKeys[slot] = key;
        return mUses[slot];
    }

    template <class Visit>
    void ForEach(Visit visit) const
    {
        for (size_t slot = 0; slot < mKeys.size(); ++slot)
            if (mKeys[slot] != kEmpty)
                visit(mUses[slot]);
    }

private:
    static constexpr uint64_t kEmpty = ~uint64_t(0);
    std::vector<uint64_t> mKeys;
    std::vector<std::pair<int32_t, int32_t>> mUses;
};

}  // namespace

MeshStats ComputeMeshStats(const SingleMesh& mesh) { return ComputeMeshStats(mesh, PositionIds(mesh)); }

MeshStats ComputeMeshStats(const SingleMesh& mesh, const std::vector<int64_t>& weldedId)
{
    MeshStats s;
    s.triangles = mesh.triangleCount();
    s.vertices = mesh.vertexCount();
    const int32_t nv = mesh.vertexCount();

    // Welded id of every vertex (exact position identity, -0 and +0 one
    // point); the welded vertices counted are those a triangle uses.
    std::vector<char> used(size_t(nv), 0);
    int64_t usedPositions = 0;
    auto idOf = [&](int32_t v) {
        const int64_t id = weldedId[size_t(v)];
        if (!used[size_t(id)]) {
            used[size_t(id)] = 1;
            ++usedPositions;
        }
        return id;
    };

    // Per undirected edge (smaller id, larger id): uses from smaller to
    // larger and from larger to smaller.
    EdgeUses edges(3 * size_t(mesh.triangleCount()));
    for (const IndexTriple& t : mesh.triangleArray) {
        if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[0] >= nv || t[1] >= nv || t[2] >= nv) {
            ++s.degenerateTriangles;
            continue;
        }
        const Vec p0 = toVec(mesh.positionArray[t[0]]);
        const Vec p1 = toVec(mesh.positionArray[t[1]]);
        const Vec p2 = toVec(mesh.positionArray[t[2]]);
        for (const Vec* p : {&p0, &p1, &p2}) {
            const double c[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                if (!s.hasBox || c[k] < s.boxMin[k])
                    s.boxMin[k] = c[k];
                if (!s.hasBox || c[k] > s.boxMax[k])
                    s.boxMax[k] = c[k];
            }
            s.hasBox = true;
        }
        const Vec n = cross(sub(p1, p0), sub(p2, p0));
        s.area += 0.5 * std::sqrt(dot(n, n));
        s.volume += dot(p0, cross(p1, p2)) / 6.0;

        const int64_t w[3] = {idOf(t[0]), idOf(t[1]), idOf(t[2])};
        if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2] || (n.x == 0.0 && n.y == 0.0 && n.z == 0.0)) {
            ++s.degenerateTriangles;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int64_t a = w[k], b = w[(k + 1) % 3];
            const uint64_t key = (uint64_t(std::min(a, b)) << 32) | uint64_t(std::max(a, b));
            auto& use = edges.Of(key);
            if (a < b)
                ++use.first;
            else
                ++use.second;
        }
    }
    s.weldedVertices = usedPositions;
    edges.ForEach([&](const std::pair<int32_t, int32_t>& use) {
        const int32_t uses = use.first + use.second;
        if (uses == 1)
            ++s.openEdges;
        else if (uses > 2)
            ++s.nonManifoldEdges;
        else if (use.first != 1)
            ++s.misorientedEdges;
    });
    return s;
}
