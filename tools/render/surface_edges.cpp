/*
 * Sorts the edges of a triangle mesh into open, non-manifold and crease edges, and gathers the
 * facts on the way. A first pass over the triangles gives corners at one position one id, counts
 * the uses of each edge under a key made of its two ids, and keeps a unit normal per triangle. A
 * second pass reads the finished counts, since an edge's kind is not settled until the last
 * triangle is in.
 */
#include "surface_edges.h"

#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

struct PositionKey {
    uint32_t bits[3];
    bool operator==(const PositionKey& o) const
    {
        return bits[0] == o.bits[0] && bits[1] == o.bits[1] && bits[2] == o.bits[2];
    }
};

struct PositionHash {
    size_t operator()(const PositionKey& k) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : k.bits)
            h = (h ^ b) * 1099511628211ull;
        return size_t(h);
    }
};

// Once both zeros are one, finite floats are equal exactly when their bits are, so keys compare
// and hash as integers. Corners reach this only after the finite check.
PositionKey keyOf(const float* p)
{
    PositionKey k;
    for (int i = 0; i < 3; ++i) {
        const float v = p[i] == 0.0f ? 0.0f : p[i];  // -0 and +0 alike
        std::memcpy(&k.bits[i], &v, sizeof v);
    }
    return k;
}

struct EdgeUse {
    int32_t uses = 0;
    int32_t first[2] = {0, 0};  // the vertices of its first use
    size_t triangles[2] = {0, 0};  // of its first two uses
};

// About 0.866. Unit normals 20 degrees apart have a dot product of 0.94 and do not fold; at 90
// degrees it is 0, which does.
const double kCreaseCosine = std::cos(kCreaseDegrees * 3.14159265358979323846 / 180.0);

bool folds(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < kCreaseCosine;
}

}  // namespace

SurfaceEdges FindSurfaceEdges(const PictureMesh& mesh)
{
    SurfaceEdges out;
    const size_t vertexCount = mesh.positions.size() / 3;
    const size_t triangleCount = mesh.triangles.size() / 3;
    out.drawable.assign(triangleCount, 0);

    std::unordered_map<PositionKey, int64_t, PositionHash> ids;
    std::vector<int64_t> idOf(vertexCount, -1);
    auto positionId = [&](int32_t v) {
        if (idOf[size_t(v)] < 0) {
            // A new id is the number of positions seen before it, so ids run 0, 1, 2 without gaps;
            // emplace leaves a known position's id as it was.
            const auto it = ids.emplace(keyOf(&mesh.positions[size_t(v) * 3]), int64_t(ids.size())).first;
            idOf[size_t(v)] = it->second;
        }
        return idOf[size_t(v)];
    };

    std::unordered_map<uint64_t, EdgeUse> edges;
    std::vector<std::array<double, 3>> unit(triangleCount, {0.0, 0.0, 0.0});  // unit normals
    // The map's own iteration order is unspecified, so the output order comes from this list.
    std::vector<uint64_t> order;  // edge keys in order of first use
    for (size_t t = 0; t < triangleCount; ++t) {
        const int32_t* c = &mesh.triangles[t * 3];
        bool ok = true;
        for (int k = 0; k < 3; ++k) {
            if (c[k] < 0 || size_t(c[k]) >= vertexCount) {
                ok = false;
                break;
            }
            const float* p = &mesh.positions[size_t(c[k]) * 3];
            ok = ok && std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
        }
        if (!ok) {
            ++out.facts.skippedTriangles;
            continue;
        }
        out.drawable[t] = 1;
        ++out.facts.triangles;
        double q[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                q[k][a] = double(mesh.positions[size_t(c[k]) * 3 + size_t(a)]);
        const double e1[3] = {q[1][0] - q[0][0], q[1][1] - q[0][1], q[1][2] - q[0][2]};
        const double e2[3] = {q[2][0] - q[0][0], q[2][1] - q[0][1], q[2][2] - q[0][2]};
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        // Signed volume of the tetrahedron from the origin to this triangle: corners (1,0,0),
        // (0,1,0), (0,0,1) add 1/6, and the reverse winding subtracts it. The sum is the enclosed
        // volume only for a closed surface wound one way.
        out.facts.volume += (q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) +
                             q[0][1] * (q[1][2] * q[2][0] - q[1][0] * q[2][2]) +
                             q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0])) /
                            6.0;

        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int a = 0; a < 3; ++a)
            unit[t][size_t(a)] = length > 0.0 ? n[a] / length : 0.0;
        const int64_t w[3] = {positionId(c[0]), positionId(c[1]), positionId(c[2])};
        if (w[0] == w[1] || w[1] == w[2] || w[0] == w[2] || (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0))
            continue;
        for (int k = 0; k < 3; ++k) {
            const int64_t a = w[k], b = w[(k + 1) % 3];
            // The smaller id goes in the high half, so both directions share a key: 7 to 3 and 3
            // to 7 both give 3 << 32 | 7.
            const uint64_t key = (uint64_t(a < b ? a : b) << 32) | uint64_t(a < b ? b : a);
            EdgeUse& use = edges[key];
            if (use.uses < 2)
                use.triangles[use.uses] = t;
            if (use.uses++ == 0) {
                use.first[0] = c[k];
                use.first[1] = c[(k + 1) % 3];
                order.push_back(key);
            }
        }
    }
    for (uint64_t key : order) {
        const EdgeUse& use = edges[key];
        // The second triangle slot is filled only from the second use on, so the normals are
        // compared after single uses are ruled out.
        if (use.uses == 1)
            out.open.emplace_back(use.first[0], use.first[1]);
        else if (use.uses > 2)
            out.nonManifold.emplace_back(use.first[0], use.first[1]);
        else if (folds(unit[use.triangles[0]], unit[use.triangles[1]]))
            out.creases.emplace_back(use.first[0], use.first[1]);
    }
    out.facts.openEdges = int64_t(out.open.size());
    out.facts.nonManifoldEdges = int64_t(out.nonManifold.size());
    return out;
}
