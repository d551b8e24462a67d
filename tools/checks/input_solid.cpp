#include "input_solid.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <string>
#include <utility>

#include "mesh_stats.h"
#include "triangle_tree.h"

namespace {

struct Part {
    std::vector<int32_t> triangles;
    double volume = 0.0;
    double lo[3], hi[3];
};

int64_t findRoot(std::vector<int64_t>& parent, int64_t i)
{
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

// Connected pieces of the surface: triangles joined through shared corner
// positions.
std::vector<Part> splitParts(const SingleMesh& m, const std::vector<int64_t>& ids)
{
    int64_t count = 0;
    for (int64_t id : ids)
        count = std::max(count, id + 1);
    std::vector<int64_t> parent(static_cast<size_t>(count));
    std::iota(parent.begin(), parent.end(), 0);
    for (const IndexTriple& t : m.triangleArray)
        for (int k = 1; k < 3; ++k) {
            const int64_t a = findRoot(parent, ids[size_t(t[0])]), b = findRoot(parent, ids[size_t(t[k])]);
            if (a != b)
                parent[size_t(std::max(a, b))] = std::min(a, b);
        }
    std::vector<int64_t> partOf(static_cast<size_t>(count), -1);
    std::vector<Part> parts;
    for (int32_t i = 0; i < m.triangleCount(); ++i) {
        const IndexTriple& t = m.triangleArray[i];
        const int64_t root = findRoot(parent, ids[size_t(t[0])]);
        if (partOf[size_t(root)] < 0) {
            partOf[size_t(root)] = int64_t(parts.size());
            parts.emplace_back();
            for (int k = 0; k < 3; ++k) {
                parts.back().lo[k] = m.positionArray[t[0]][k];
                parts.back().hi[k] = m.positionArray[t[0]][k];
            }
        }
        Part& p = parts[size_t(partOf[size_t(root)])];
        p.triangles.push_back(i);
        double c[3][3];
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                c[j][k] = m.positionArray[t[j]][k];
                p.lo[k] = std::min(p.lo[k], c[j][k]);
                p.hi[k] = std::max(p.hi[k], c[j][k]);
            }
        p.volume += (c[0][0] * (c[1][1] * c[2][2] - c[1][2] * c[2][1]) -
                     c[0][1] * (c[1][0] * c[2][2] - c[1][2] * c[2][0]) +
                     c[0][2] * (c[1][0] * c[2][1] - c[1][1] * c[2][0])) /
                    6.0;
    }
    return parts;
}

bool boxesMeet(const Part& a, const Part& b)
{
    for (int k = 0; k < 3; ++k)
        if (a.hi[k] < b.lo[k] || b.hi[k] < a.lo[k])
            return false;
    return true;
}

// Winding number of the closed part around point q: the solid angles of its
// triangles seen from q (Van Oosterom and Strackee), over 4 pi. About +1
// inside an outward part, -1 inside an inward one, 0 outside.
double windingNumber(const SingleMesh& m, const Part& part, const double q[3])
{
    double total = 0.0;
    for (int32_t t : part.triangles) {
        double v[3][3], len[3];
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k)
                v[j][k] = double(m.positionArray[m.triangleArray[t][j]][k]) - q[k];
            len[j] = std::sqrt(v[j][0] * v[j][0] + v[j][1] * v[j][1] + v[j][2] * v[j][2]);
        }
        const double det = v[0][0] * (v[1][1] * v[2][2] - v[1][2] * v[2][1]) -
                           v[0][1] * (v[1][0] * v[2][2] - v[1][2] * v[2][0]) +
                           v[0][2] * (v[1][0] * v[2][1] - v[1][1] * v[2][0]);
        auto dot = [&](int a, int b) { return v[a][0] * v[b][0] + v[a][1] * v[b][1] + v[a][2] * v[b][2]; };
        const double den = len[0] * len[1] * len[2] + dot(0, 1) * len[2] + dot(1, 2) * len[0] + dot(2, 0) * len[1];
        total += 2.0 * std::atan2(det, den);
    }
    return total / (4.0 * 3.14159265358979323846);
}

// A point well inside the surface of the part: the centre of its largest triangle.
void samplePoint(const SingleMesh& m, const Part& part, double q[3])
{
    double best = -1.0;
    for (int32_t t : part.triangles) {
        const IndexTriple& tri = m.triangleArray[t];
        double e1[3] = {0, 0, 0}, e2[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            e1[k] = double(m.positionArray[tri[1]][k]) - m.positionArray[tri[0]][k];
            e2[k] = double(m.positionArray[tri[2]][k]) - m.positionArray[tri[0]][k];
        }
        const double cx = e1[1] * e2[2] - e1[2] * e2[1], cy = e1[2] * e2[0] - e1[0] * e2[2],
                     cz = e1[0] * e2[1] - e1[1] * e2[0];
        const double area = cx * cx + cy * cy + cz * cz;
        if (area > best) {
            best = area;
            for (int k = 0; k < 3; ++k)
                q[k] = (double(m.positionArray[tri[0]][k]) + m.positionArray[tri[1]][k] + m.positionArray[tri[2]][k]) /
                       3.0;
        }
    }
}

bool inside(const SingleMesh& m, const Part& inner, const Part& outer)
{
    if (!boxesMeet(inner, outer))
        return false;
    double q[3] = {0.0, 0.0, 0.0};
    samplePoint(m, inner, q);
    return std::fabs(windingNumber(m, outer, q)) > 0.5;
}

// The triangles of `parts` as a mesh of their own, over the vertices they use.
SingleMesh extract(const SingleMesh& m, const std::vector<const Part*>& parts)
{
    SingleMesh out = m;
    out.triangleArray.removeAll();
    for (const Part* p : parts)
        for (int32_t t : p->triangles)
            out.triangleArray.add(m.triangleArray[t]);
    return out;
}

std::string plural(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the mesh's own vertex indices make a closed manifold: every edge
// walked by exactly two triangles, once each way.
bool closedManifoldByIndex(const SingleMesh& m)
{
    std::vector<std::pair<int32_t, int32_t>> edges;
    edges.reserve(size_t(m.triangleCount()) * 3);
    for (const IndexTriple& t : m.triangleArray)
        for (int k = 0; k < 3; ++k)
            edges.emplace_back(t[k], t[(k + 1) % 3]);
    std::sort(edges.begin(), edges.end());
    for (size_t i = 0; i < edges.size(); ++i) {
        const auto& e = edges[i];
        if (e.first == e.second || (i > 0 && edges[i - 1] == e) ||
            !std::binary_search(edges.begin(), edges.end(), std::make_pair(e.second, e.first)))
            return false;
    }
    return !edges.empty();
}

// Whether every edge that more than two triangles use (after matching
// positions) is one where sheets of the surface touch: walked as often one
// way as the other, and with no two of its triangles lying on each other
// (their third corners seen from the edge in one direction), as where two
// faces of the surface lie together. Two boxes touching along an edge pass;
// two boxes sharing a face do not.
bool touchesOnlyAlongEdges(const SingleMesh& m, const std::vector<int64_t>& ids)
{
    struct Use {
        int64_t lo, hi;
        int32_t t;
        int32_t corner;  // the triangle's corner off the edge
        bool forward;    // walks lo -> hi
    };
    std::vector<Use> uses;
    for (int32_t t = 0; t < m.triangleCount(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int64_t a = ids[size_t(m.triangleArray[t][k])], b = ids[size_t(m.triangleArray[t][(k + 1) % 3])];
            uses.push_back(Use{std::min(a, b), std::max(a, b), t, m.triangleArray[t][(k + 2) % 3], a < b});
        }
    std::sort(uses.begin(), uses.end(), [](const Use& x, const Use& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi != y.hi ? x.hi < y.hi : x.t < y.t;
    });
    auto at = [&](int32_t v, int k) { return double(m.positionArray[v][k]); };
    for (size_t i = 0; i < uses.size();) {
        size_t j = i;
        while (j < uses.size() && uses[j].lo == uses[i].lo && uses[j].hi == uses[i].hi)
            ++j;
        if (j - i > 2) {
            int64_t balance = 0;
            for (size_t k = i; k < j; ++k)
                balance += uses[k].forward ? 1 : -1;
            if (balance != 0)
                return false;
            // The edge's ends, and each triangle's third corner off the
            // edge's line (double precision).
            const IndexTriple& t0 = m.triangleArray[uses[i].t];
            int32_t e0 = -1, e1 = -1;
            for (int k = 0; k < 3; ++k) {
                const int64_t id = ids[size_t(t0[k])];
                if (id == uses[i].lo)
                    e0 = t0[k];
                else if (id == uses[i].hi)
                    e1 = t0[k];
            }
            double e[3], off[8][3];
            for (int k = 0; k < 3; ++k)
                e[k] = at(e1, k) - at(e0, k);
            const double ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
            if (j - i > 8 || !(ee > 0.0))
                return false;
            for (size_t k = i; k < j; ++k) {
                double d[3];
                for (int c = 0; c < 3; ++c)
                    d[c] = at(uses[k].corner, c) - at(e0, c);
                const double s = (d[0] * e[0] + d[1] * e[1] + d[2] * e[2]) / ee;
                for (int c = 0; c < 3; ++c)
                    off[k - i][c] = d[c] - s * e[c];
            }
            for (size_t a = 0; a < j - i; ++a)
                for (size_t b = a + 1; b < j - i; ++b) {
                    const double* p = off[a];
                    const double* q = off[b];
                    const double cx = p[1] * q[2] - p[2] * q[1], cy = p[2] * q[0] - p[0] * q[2],
                                 cz = p[0] * q[1] - p[1] * q[0];
                    const double pq = p[0] * q[0] + p[1] * q[1] + p[2] * q[2];
                    const double pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2],
                                 qq = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
                    // One direction from the edge, to rounding: the two lie on each other.
                    if (pq > 0.0 && cx * cx + cy * cy + cz * cz <= 1e-12 * pp * qq)
                        return false;
                }
        }
        i = j;
    }
    return true;
}

}  // namespace

std::string CrossingText(int32_t first, int32_t second)
{
    return "the surface crosses itself (triangles " + std::to_string(first) + " and " + std::to_string(second) +
           " pass through or lie on each other)";
}

PreparedSolid PrepareSolid(const SingleMesh& solid, UniteParts unite, bool closedByIndex)
{
    PreparedSolid out;
    out.mesh = solid;
    for (int32_t i = 0; i < solid.vertexCount(); ++i) {
        const Vector3& p = solid.positionArray[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            out.faults.push_back("vertex " + std::to_string(i) + " has a position that is not a finite number");
            return out;
        }
    }
    for (int32_t i = 0; i < solid.triangleCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = solid.triangleArray[i][k];
            if (v < 0 || v >= solid.vertexCount()) {
                out.faults.push_back("triangle " + std::to_string(i) + " names vertex " + std::to_string(v) +
                                     ", but the mesh has " + std::to_string(solid.vertexCount()) + " vertices");
                return out;
            }
        }
    const std::vector<int64_t> ids = PositionIds(solid);
    out.stats = ComputeMeshStats(solid, ids);
    out.hasStats = true;
    const MeshStats& stats = out.stats;
    if (stats.degenerateTriangles > 0)
        out.faults.push_back(plural(stats.degenerateTriangles, "degenerate triangle", "degenerate triangles") +
                             " (zero area, or two corners at one position)");
    if (stats.openEdges > 0)
        out.faults.push_back("not closed: " + plural(stats.openEdges, "open edge", "open edges"));
    // A file whose own vertex numbering is a closed manifold may touch
    // itself along an edge: its vertices there were merged by position.
    if (stats.nonManifoldEdges > 0 && !((closedByIndex || closedManifoldByIndex(solid)) &&
                                        touchesOnlyAlongEdges(solid, ids)))
        out.faults.push_back(plural(stats.nonManifoldEdges, "non-manifold edge", "non-manifold edges") +
                             " (used by more than two triangles)");
    if (stats.misorientedEdges > 0)
        out.faults.push_back("inconsistent orientation: " +
                             plural(stats.misorientedEdges, "edge runs", "edges run") +
                             " the same way in both triangles");
    if (!out.faults.empty())
        return out;

    std::vector<Part> parts = splitParts(solid, ids);
    out.parts = int64_t(parts.size());

    // Each part on its own must not cross itself.
    for (const Part& p : parts) {
        int32_t t1 = 0, t2 = 0;
        if (FindSelfContact(solid, ids, p.triangles, &t1, &t2)) {
            out.faults.push_back(CrossingText(t1, t2));
            return out;
        }
    }

    if (!unite)
        return out;

    // Orientation: an inward part that no other part holds is turned outward.
    int64_t turned = 0;
    std::vector<bool> cavity(parts.size(), false);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].volume >= 0.0)
            continue;
        bool held = false;
        for (size_t j = 0; j < parts.size() && !held; ++j)
            held = j != i && parts[j].volume > 0.0 && inside(solid, parts[i], parts[j]);
        if (held) {
            cavity[i] = true;
            continue;
        }
        for (int32_t t : parts[i].triangles)
            std::swap(out.mesh.triangleArray[t][0], out.mesh.triangleArray[t][2]);
        parts[i].volume = -parts[i].volume;
        ++turned;
    }
    if (turned > 0)
        out.notes.push_back(parts.size() == 1 ? "wound inward; turned outward"
                                              : plural(turned, "part was", "parts were") +
                                                    " wound inward; turned outward");

    // Overlap: outward parts that cross or hold each other form groups. A
    // part's tree is built when its box first meets another's.
    std::vector<std::unique_ptr<TriangleTree>> trees(parts.size());
    auto treeOf = [&](size_t i) -> const TriangleTree& {
        if (!trees[i])
            trees[i] = std::make_unique<TriangleTree>(solid, ids, parts[i].triangles);
        return *trees[i];
    };
    std::vector<int64_t> group(parts.size());
    std::iota(group.begin(), group.end(), 0);
    bool anyOverlap = false;
    for (size_t i = 0; i < parts.size(); ++i)
        for (size_t j = i + 1; j < parts.size(); ++j) {
            if (cavity[i] || cavity[j] || !boxesMeet(parts[i], parts[j]))
                continue;
            int32_t t1 = 0, t2 = 0;
            // Trees of different parts never share corner positions, so every
            // contact between them counts.
            const bool meet = treeOf(i).FindContact(treeOf(j), &t1, &t2) || inside(solid, parts[i], parts[j]) ||
                              inside(solid, parts[j], parts[i]);
            if (meet) {
                anyOverlap = true;
                const int64_t a = findRoot(group, int64_t(i)), b = findRoot(group, int64_t(j));
                if (a != b)
                    group[size_t(std::max(a, b))] = std::min(a, b);
            }
        }
    if (!anyOverlap)
        return out;

    // Unite each group; parts that meet nothing, and cavities, come along as they are.
    std::vector<std::vector<const Part*>> groups(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        groups[size_t(findRoot(group, int64_t(i)))].push_back(&parts[i]);
    SingleMesh result = out.mesh;
    result.triangleArray.removeAll();
    int64_t united = 0;
    for (const auto& g : groups) {
        if (g.empty())
            continue;
        if (g.size() == 1) {
            for (int32_t t : g[0]->triangles)
                result.triangleArray.add(out.mesh.triangleArray[t]);
            continue;
        }
        // Balanced: pairs of neighbours first, then pairs of those.
        std::vector<SingleMesh> level;
        for (const Part* p : g)
            level.push_back(extract(out.mesh, {p}));
        while (level.size() > 1) {
            std::vector<SingleMesh> next;
            for (size_t k = 0; k + 1 < level.size(); k += 2) {
                SingleMesh u;
                std::string why;
                if (!unite(level[k], level[k + 1], &u, &why)) {
                    out.faults.push_back("its overlapping parts could not be united: " + why);
                    out.mesh = solid;
                    return out;
                }
                next.push_back(u);
            }
            if (level.size() % 2 == 1)
                next.push_back(level.back());
            level.swap(next);
        }
        united += int64_t(g.size());
        // Append the united group's own vertices and triangles.
        result.merge(&level[0]);
    }
    out.mesh = result;
    out.notes.push_back(plural(united, "overlapping part", "overlapping parts") + " united first");
    return out;
}
