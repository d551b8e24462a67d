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

// The uses of every undirected edge, one pass over the edges ordered by
// their smaller end (a counting sort) and, within one end, by the larger.
// Each undirected edge is told once as (uses from smaller to larger end,
// uses from larger to smaller).
class EdgeUses {
public:
    EdgeUses(size_t ids, size_t most) : mCount(ids + 1, 0) { mEdges.reserve(most); }

    void Add(int32_t from, int32_t to)
    {
        const int32_t lo = std::min(from, to), hi = std::max(from, to);
        mEdges.push_back({lo, uint32_t(hi) << 1 | (from < to ? 1u : 0u)});
        ++mCount[size_t(lo) + 1];
    }

    template <class Visit>
    void ForEach(Visit visit)
    {
        for (size_t i = 1; i < mCount.size(); ++i)
            mCount[i] += mCount[i - 1];
        std::vector<uint32_t> ends(mEdges.size());
        for (const Edge& e : mEdges)
            ends[size_t(mCount[size_t(e.lo)]++)] = e.end;
        // mCount[lo] is now the end of lo's run.
        size_t begin = 0;
        for (size_t lo = 0; lo + 1 < mCount.size(); ++lo) {
            const size_t end = size_t(mCount[lo]);
            std::sort(ends.begin() + std::ptrdiff_t(begin), ends.begin() + std::ptrdiff_t(end));
            for (size_t i = begin; i < end;) {
                const uint32_t hi = ends[i] >> 1;
                std::pair<int32_t, int32_t> use{0, 0};
                for (; i < end && ends[i] >> 1 == hi; ++i)
                    ++(ends[i] & 1u ? use.first : use.second);
                visit(use);
            }
            begin = end;
        }
    }

private:
    struct Edge {
        int32_t lo;
        uint32_t end;  // larger end << 1 | 1 where walked from the smaller
    };
    std::vector<Edge> mEdges;
    std::vector<int32_t> mCount;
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
    EdgeUses edges(size_t(nv), 3 * size_t(mesh.triangleCount()));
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
        for (int k = 0; k < 3; ++k)
            edges.Add(int32_t(w[k]), int32_t(w[(k + 1) % 3]));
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
