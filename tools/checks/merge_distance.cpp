/*
 * Snaps vertex positions that lie closer than a given distance onto one shared position, and
 * searches for a small round distance at which a mesh with open edges closes. Both jobs rest on
 * one greedy clustering over a hash grid, which gives each point a representative. The merge
 * clusters the whole mesh and rewrites positions in place, leaving vertex indices as they are. The
 * search tries distances on the corners of open edges first, then confirms a hit by merging a copy
 * and measuring it again. The text functions put either result into words.
 */
#include "merge_distance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "mesh_stats.h"
#include "triangle_tree.h"

namespace {

// A grid cell of side `distance`. An axis where a coordinate is too large for
// its cell number is keyed by the coordinate's own bits instead: the float
// spacing there is far wider than the distance, so only equal coordinates
// lie closer than it.
struct Cell {
    int64_t k[3];
    // Bit a is set when k[a] holds float bits instead of a cell number. Equality and hash include
    // it, so the two kinds of key cannot match by chance.
    uint8_t exact;
    bool operator==(const Cell& o) const
    {
        return k[0] == o.k[0] && k[1] == o.k[1] && k[2] == o.k[2] && exact == o.exact;
    }
};

struct CellHash {
    size_t operator()(const Cell& c) const
    {
        uint64_t h = 1469598103934665603ull ^ c.exact;
        for (int64_t v : c.k)
            h = (h ^ uint64_t(v)) * 1099511628211ull;
        // Multiplying carries differences only towards the high bits, so those are folded back
        // into the low ones.
        return size_t(h ^ (h >> 29));
    }
};

Cell cellOf(const Vector3& p, double distance)
{
    Cell c{{0, 0, 0}, 0};
    for (int a = 0; a < 3; ++a) {
        // Rounding down keeps cells equally wide across zero: with distance 0.5, -0.2 falls in
        // cell -1 and 0.2 in cell 0, where a plain cast would put both in 0.
        const double q = std::floor(double(p[a]) / distance);
        // The bound stays under the int64_t maximum of about 9.2e18, so the cast is defined and
        // cluster can step one cell either way without overflow.
        if (std::fabs(q) < 4.0e18) {
            c.k[a] = int64_t(q);
        } else {
            const float v = p[a] == 0.0f ? 0.0f : p[a];
            int32_t bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            c.k[a] = bits;
            c.exact = uint8_t(c.exact | (1u << a));
        }
    }
    return c;
}

double distanceBetween(const Vector3& a, const Vector3& b)
{
    const double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// For each point, in order: the index of the representative it joins (its
// own index when it is one). Positions that are not finite numbers stay
// their own representatives.
std::vector<size_t> cluster(const std::vector<Vector3>& points, double distance)
{
    // One greedy pass, so the result depends on the order of the points. Only representatives
    // enter the grid, which stops chains: at distance 1, points at 0, 0.6 and 1.2 on a line give
    // representatives 0, 0 and 2, because the third is compared with the first and not with the
    // second, which has already joined it. A representative always represents itself.
    std::vector<size_t> rep(points.size());
    std::unordered_map<Cell, std::vector<size_t>, CellHash> grid;
    grid.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        rep[i] = i;
        const Vector3& p = points[i];
        // Written as a negation so that a NaN distance also leaves each point alone.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(distance > 0.0))
            continue;
        const Cell home = cellOf(p, distance);
        // Starting at the distance itself makes the limit strict: a point exactly that far away
        // does not join.
        double best = distance;
        size_t found = i;
        // Coordinates less than one cell side apart lie in the same or adjoining cells, so these
        // 27 cells are enough.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dz = -1; dz <= 1; ++dz) {
                    const int d[3] = {dx, dy, dz};
                    Cell c = home;
                    bool skip = false;
                    for (int a = 0; a < 3; ++a) {
                        // A step of one in float bits is not a step of one cell, so an axis keyed
                        // by bits is searched only at its own value.
                        if (d[a] != 0 && (home.exact & (1u << a)))
                            skip = true;
                        c.k[a] += d[a];
                    }
                    if (skip)
                        continue;
                    const auto it = grid.find(c);
                    if (it == grid.end())
                        continue;
                    for (size_t r : it->second) {
                        const double dist = distanceBetween(p, points[r]);
                        // On equal distances the lower index wins, so the choice does not depend
                        // on the order in which cells are visited.
                        if (dist < best || (dist == best && found != i && r < found)) {
                            best = dist;
                            found = r;
                        }
                    }
                }
        if (found != i)
            rep[i] = found;
        else
            grid[home].push_back(i);
    }
    return rep;
}

bool validTriangle(const SingleMesh& m, const IndexTriple& t)
{
    for (int k = 0; k < 3; ++k)
        if (t[k] < 0 || t[k] >= m.vertexCount())
            return false;
    return true;
}

// Key of an undirected edge: (7, 3) and (3, 7) both give 3 in the high half and 7 in the low half.
// Ids must be non-negative and fit in 32 bits; ClosingMergeDistance splits the key back into its
// two ends.
uint64_t edgeKey(int64_t a, int64_t b)
{
    return (uint64_t(std::min(a, b)) << 32) ^ uint64_t(std::max(a, b));
}

// Whether merging the open edges' corner positions closer than `distance`
// pairs every edge that touches them.
bool pairsEveryEdge(const std::vector<Vector3>& boundary, const std::vector<int64_t>& boundaryIds,
                    const std::vector<std::array<int64_t, 3>>& touching, double distance,
                    const std::unordered_map<int64_t, size_t>& slot)
{
    const std::vector<size_t> rep = cluster(boundary, distance);
    // An open corner maps to the id of its representative, which is itself an open corner, so the
    // slot lookups below still recognise it after mapping.
    auto mapped = [&](int64_t id) {
        const auto it = slot.find(id);
        return it == slot.end() ? id : boundaryIds[rep[it->second]];
    };
    std::unordered_map<uint64_t, int> count;
    for (const auto& t : touching) {
        const int64_t c[3] = {mapped(t[0]), mapped(t[1]), mapped(t[2])};
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;  // dropped by the merge
        // Edges away from the open ones are paired already, with triangles
        // that may not be among these.
        for (int k = 0; k < 3; ++k)
            if (slot.count(c[k]) || slot.count(c[(k + 1) % 3]))
                ++count[edgeKey(c[k], c[(k + 1) % 3])];
    }
    // A count of 1 is an edge still open, and 3 or more means too many triangles were brought
    // together.
    for (const auto& e : count)
        if (e.second != 2)
            return false;
    return true;
}

}  // namespace

MergeOutcome MergeClosePositions(SingleMesh& mesh, double distance)
{
    MergeOutcome out;
    if (!(distance > 0.0) || mesh.vertexCount() == 0)
        return out;
    // The positions before the merge are needed again below, to tell triangles that collapse now
    // from those that had collapsed already.
    const std::vector<Vector3> points(mesh.positionArray.begin(), mesh.positionArray.end());
    const std::vector<size_t> rep = cluster(points, distance);
    // Vertices already at exactly their representative's position are not counted as moved, so a
    // mesh with only exact duplicates is returned untouched.
    for (size_t i = 0; i < rep.size(); ++i)
        if (rep[i] != i && !(points[i] == points[rep[i]])) {
            mesh.positionArray[int32_t(i)] = points[rep[i]];
            ++out.movedVertices;
        }
    if (out.movedVertices == 0)
        return out;
    MeshArray<IndexTriple> kept;
    for (const IndexTriple& t : mesh.triangleArray) {
        // A triangle naming a vertex that does not exist cannot be looked up, so it is kept as it
        // is.
        if (validTriangle(mesh, t)) {
            // Triangles that already had two corners at one position stay, so the merge does not
            // hide that fault from later checks.
            const bool before = points[size_t(t[0])] == points[size_t(t[1])] ||
                                points[size_t(t[1])] == points[size_t(t[2])] ||
                                points[size_t(t[0])] == points[size_t(t[2])];
            const Vector3 *a = &mesh.positionArray[t[0]], *b = &mesh.positionArray[t[1]],
                          *c = &mesh.positionArray[t[2]];
            if (!before && (*a == *b || *b == *c || *a == *c)) {
                ++out.droppedTriangles;
                continue;
            }
        }
        kept.add(t);
    }
    mesh.triangleArray = kept;
    return out;
}

// Returns 0 when there is no open edge, when a position is not finite, or when no candidate closes
// the mesh.
double ClosingMergeDistance(const SingleMesh& mesh)
{
    const std::vector<int64_t> ids = PositionIds(mesh);
    std::vector<std::array<int64_t, 3>> triangles;
    std::unordered_map<uint64_t, int> edges;
    for (const IndexTriple& t : mesh.triangleArray) {
        if (!validTriangle(mesh, t))
            continue;
        const std::array<int64_t, 3> c = {ids[size_t(t[0])], ids[size_t(t[1])], ids[size_t(t[2])]};
        // With two corners at one position, such a triangle would count one edge twice and make an
        // open edge look paired.
        if (c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        triangles.push_back(c);
        for (int k = 0; k < 3; ++k)
            ++edges[edgeKey(c[size_t(k)], c[size_t(k + 1) % 3])];
    }
    // The corners of open edges, by position id, in the order of the ids.
    std::unordered_set<int64_t> open;
    for (const auto& e : edges)
        if (e.second == 1) {
            open.insert(int64_t(e.first >> 32));
            open.insert(int64_t(e.first & 0xffffffffu));
        }
    if (open.empty())
        return 0.0;
    // The set has no defined order and clustering depends on order, so sorting keeps the result
    // repeatable.
    std::vector<int64_t> boundaryIds(open.begin(), open.end());
    std::sort(boundaryIds.begin(), boundaryIds.end());
    std::unordered_map<int64_t, size_t> slot;
    for (size_t i = 0; i < boundaryIds.size(); ++i)
        slot[boundaryIds[i]] = i;
    std::vector<Vector3> boundary(boundaryIds.size());
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool first = true;
    for (int32_t v = 0; v < mesh.vertexCount(); ++v) {
        const Vector3& p = mesh.positionArray[v];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return 0.0;
        const auto it = slot.find(ids[size_t(v)]);
        if (it != slot.end())
            boundary[it->second] = p;
        for (int a = 0; a < 3; ++a) {
            lo[a] = first ? p[a] : std::min(lo[a], double(p[a]));
            hi[a] = first ? p[a] : std::max(hi[a], double(p[a]));
        }
        first = false;
    }
    // Any triangle with an open corner is needed, not just those on open edges; otherwise a paired
    // edge ending at such a corner would be counted once and look open.
    std::vector<std::array<int64_t, 3>> touching;
    for (const auto& t : triangles)
        if (slot.count(t[0]) || slot.count(t[1]) || slot.count(t[2]))
            touching.push_back(t);

    // Candidates 1, 2, 5 times powers of ten, from the smallest normal float
    // up to a ten-thousandth of the diagonal, or 64 float steps at the
    // largest coordinate when that is more (far from the origin rounding
    // noise is coarse).
    const double diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                      (hi[2] - lo[2]) * (hi[2] - lo[2]));
    double largest = 0.0;
    for (int a = 0; a < 3; ++a)
        largest = std::max(largest, std::max(std::fabs(lo[a]), std::fabs(hi[a])));
    // For a part of diagonal 1 near coordinate 1000, the first term is 0.0001 and the second about
    // 0.0076, so the largest candidate is 0.005.
    const double limit = std::max(diagonal * 1e-4, largest * 64.0 * std::ldexp(1.0, -23));
    std::vector<double> candidates;
    for (int e = -38; e <= 38; ++e)
        for (double m : {1.0, 2.0, 5.0}) {
            const double d = m * std::pow(10.0, e);
            if (d <= limit)
                candidates.push_back(d);
        }
    // The largest candidate must pass before the search starts, since the bisection needs a
    // passing upper end.
    if (candidates.empty() ||
        !pairsEveryEdge(boundary, boundaryIds, touching, candidates.back(), slot))
        return 0.0;
    // Merging more pairs more edges: the smallest candidate that pairs them
    // all, by bisection.
    size_t below = 0, at = candidates.size() - 1;
    if (pairsEveryEdge(boundary, boundaryIds, touching, candidates[0], slot))
        at = 0;
    // Throughout, candidates[below] has failed and candidates[at] has passed. When the smallest
    // passes, at is 0 and the loop does not run.
    while (at > below + 1) {
        const size_t mid = (below + at) / 2;
        if (pairsEveryEdge(boundary, boundaryIds, touching, candidates[mid], slot))
            at = mid;
        else
            below = mid;
    }
    // The whole mesh merged at that distance must come out closed.
    for (size_t i = at; i < candidates.size() && i < at + 3; ++i) {
        // The trials moved only open corners, while a real merge can also move or collapse other
        // vertices. So the hit and up to two larger candidates are tested on a full copy.
        SingleMesh merged = mesh;
        MergeClosePositions(merged, candidates[i]);
        const MeshStats s = ComputeMeshStats(merged);
        // Requires triangles to remain, because a mesh merged away to nothing has no open edges
        // either.
        if (s.triangles > 0 && s.openEdges == 0 && s.nonManifoldEdges == 0 && s.degenerateTriangles == 0)
            return candidates[i];
    }
    return 0.0;
}

namespace {

std::string distanceText(double d)
{
    char buf[32];
    // Six significant digits hide the rounding left by pow, so a candidate prints as a round
    // number such as 0.005.
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

}  // namespace

// Triangles are dropped only after some vertex has moved, so the early return leaves out no
// dropped count.
std::string MergeText(const MergeOutcome& o, double distance)
{
    if (o.movedVertices == 0)
        return "no positions closer than " + distanceText(distance) + " to merge";
    std::string text = "merged positions closer than " + distanceText(distance) + ": " +
                       std::to_string(o.movedVertices) + (o.movedVertices == 1 ? " vertex" : " vertices") + " moved";
    if (o.droppedTriangles > 0)
        text += ", " + std::to_string(o.droppedTriangles) +
                (o.droppedTriangles == 1 ? " triangle" : " triangles") + " without area left dropped";
    return text;
}

void AddClosingHint(const SingleMesh& mesh, std::vector<std::string>& problems, const std::string& option)
{
    // Finds the fault by its wording, which must keep matching the "open edge" text of
    // PrepareSolid, singular or plural. The search for a distance runs at most once, for the first
    // match, and without a result the problem stays unchanged.
    for (std::string& p : problems)
        if (p.find("open edge") != std::string::npos) {
            const double d = ClosingMergeDistance(mesh);
            // The option is joined directly to the number, so it must bring its own separator:
            // "--merge-distance " with 0.005 gives "that --merge-distance 0.005 closes".
            if (d > 0.0)
                p += " that " + option + distanceText(d) + " closes";
            return;
        }
}

std::string ClosingNote(double distance)
{
    return "its open edges close when positions closer than " + distanceText(distance) +
           " are merged (--merge-distance " + distanceText(distance) + ")";
}
