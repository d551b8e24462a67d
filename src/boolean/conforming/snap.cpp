// Reading a result: positions within the snap distance of each other become
// one (so the two cut points of one seam, computed on its two sides, are one
// point), and the triangles become three-corner polygons; triangles that no
// cut touched, away from every seam, are kept as they are.

#include "boolean/conforming/snap.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "boolean/conforming/kept_triangles.h"
#include "geometry/position_snap.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

// The first number given to a vertex equal in position and every attribute
// to another one.
class SameVertices {
public:
    SameVertices(const SingleMesh& m, const Presence& has) : mMesh(m), mHas(has) {}

    // The number of a vertex equal to `v`, or `fresh` (then given to v's
    // kind).
    int32_t at(int32_t v, int32_t fresh)
    {
        Key k;
        const Vector3& p = mMesh.positionArray[v];
        // Plus zero makes -0 and 0 one position.
        k.v[0] = p.x + 0.0f;
        k.v[1] = p.y + 0.0f;
        k.v[2] = p.z + 0.0f;
        const Attr a = ReadAttr(mMesh, v, mHas);
        std::memcpy(k.v + 3, a.v, sizeof a.v);
        return mFirst.emplace(k, fresh).first->second;
    }

private:
    struct Key {
        float v[3 + kAttrFloats];
        bool operator==(const Key& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
    };
    struct Hash {
        size_t operator()(const Key& k) const
        {
            uint64_t h = 14695981039346656037ull;
            const unsigned char* c = reinterpret_cast<const unsigned char*>(k.v);
            for (size_t i = 0; i < sizeof k.v; ++i) {
                h ^= c[i];
                h *= 1099511628211ull;
            }
            return size_t(h);
        }
    };
    const SingleMesh& mMesh;
    const Presence& mHas;
    std::unordered_map<Key, int32_t, Hash> mFirst;
};

// Positions the cut closed around (settled), flagged by used position:
// every edge of the cut pieces at the position (by exact place, `place`;
// kept triangles' edges counted) is walked once each way, so both sides of
// the seams there hold the same float points.
std::vector<char> SettledPositions(const SingleMesh& m, const std::vector<char>& kept,
                                   const std::vector<int32_t>& used, const std::vector<int32_t>& place,
                                   size_t places)
{
    std::vector<char> open(places, 0);
    auto placeOf = [&](int32_t v) { return place[size_t(used[size_t(v)])]; };
    // Each edge as its pair of places, gathered in one sweep of the
    // triangles, then filed by its smaller end with the other end and which
    // way it runs: an edge is matched when its pair of ends holds it once
    // each way and nothing else.
    std::vector<std::pair<int32_t, int32_t>> edges;
    edges.reserve(size_t(std::count(kept.begin(), kept.end(), char(0))) * 3 + 64);
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        if (kept[size_t(t)]) {
            // A kept triangle walks back the edges of its untouched
            // neighbours among the cut pieces' triangles.
            const int32_t u0 = used[size_t(tri[0])], u1 = used[size_t(tri[1])], u2 = used[size_t(tri[2])];
            if (u0 >= 0 && u1 >= 0)
                edges.emplace_back(place[size_t(u0)], place[size_t(u1)]);
            if (u1 >= 0 && u2 >= 0)
                edges.emplace_back(place[size_t(u1)], place[size_t(u2)]);
            if (u2 >= 0 && u0 >= 0)
                edges.emplace_back(place[size_t(u2)], place[size_t(u0)]);
            continue;
        }
        const int32_t c[3] = {placeOf(tri[0]), placeOf(tri[1]), placeOf(tri[2])};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            for (int32_t k : c)
                open[size_t(k)] = 1;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            edges.emplace_back(c[k], c[(k + 1) % 3]);
    }
    // The other end, with the way in the lowest bit.
    std::vector<int32_t> start(places + 1, 0);
    for (const auto& e : edges)
        ++start[size_t(std::min(e.first, e.second)) + 1];
    for (size_t k = 0; k < places; ++k)
        start[k + 1] += start[k];
    std::vector<uint32_t> ends(edges.size());
    {
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (const auto& e : edges) {
            const int32_t lo = std::min(e.first, e.second), hi = std::max(e.first, e.second);
            ends[size_t(fill[size_t(lo)]++)] = (uint32_t(hi) << 1) | uint32_t(e.first < e.second ? 0 : 1);
        }
    }
    edges = {};
    // Each other end's walks counted each way (at most two kept) in a table
    // that is cleared again after each end.
    std::vector<uint8_t> walks(places * 2, 0);
    for (size_t lo = 0; lo < places; ++lo) {
        const uint32_t* first = ends.data() + start[lo];
        const uint32_t* last = ends.data() + start[lo + 1];
        for (const uint32_t* it = first; it != last; ++it) {
            uint8_t& w = walks[size_t(*it)];
            w = uint8_t(w < 2 ? w + 1 : 2);
        }
        for (const uint32_t* it = first; it != last; ++it) {
            const size_t other = size_t(*it >> 1);
            if (!(walks[other * 2] == 1 && walks[other * 2 + 1] == 1))
                open[lo] = open[other] = 1;
        }
        for (const uint32_t* it = first; it != last; ++it)
            walks[size_t(*it)] = 0;
    }
    std::vector<char> settled(place.size());
    for (size_t i = 0; i < place.size(); ++i)
        settled[i] = char(!open[size_t(place[i])]);
    return settled;
}

// A sliver (a corner within the snap's on-edge distance of the line of the
// other two) whose corners are all settled, and which the snap left as it
// was, is part of a surface the cut closed: it stays unless its corners lie
// exactly on one line or it has no normal in float. Dropping it would open
// its neighbours' edges and leave the T-junction split to put its corners on
// edges of other faces.
bool SettledSliver(const int32_t c[3], const IndexTriple& tri, const std::vector<int32_t>& used,
                   const std::vector<char>& settled, const Surface& s)
{
    for (int k = 0; k < 3; ++k)
        if (!settled[size_t(used[size_t(tri[k])])] || s.moved[size_t(c[k])])
            return false;
    return IsTriangle(s.posD[size_t(c[0])], s.posD[size_t(c[1])], s.posD[size_t(c[2])], 0.0) &&
           HasFloatNormal(s.pos[size_t(c[0])], s.pos[size_t(c[1])], s.pos[size_t(c[2])]);
}

// The positions of the inputs as they were (every triangle kept, none cut):
// vertices equal in position and every attribute are one position, numbered
// from `first` on in the order of their first vertex. A triangle two of
// whose corners are then one position is left out, and positions that only
// such triangles use are not numbered.
void NumberSameVertices(const SingleMesh& m, const Presence& has, int32_t first, const std::vector<char>& used,
                        Surface* s)
{
    const int32_t nv = m.positionArray.size();
    std::vector<int32_t>& id = s->vertexPos;
    SameVertices sameVertex(m, has);
    std::vector<int32_t> firstVertex;  // of each position
    for (int32_t v = 0; v < nv; ++v)
        if (used[size_t(v)]) {
            const int32_t fresh = first + int32_t(firstVertex.size());
            id[size_t(v)] = sameVertex.at(v, fresh);
            if (id[size_t(v)] == fresh)
                firstVertex.push_back(v);
        }
    std::vector<char> reached(firstVertex.size(), 0);
    size_t w = 0;
    for (int32_t t : s->kept) {
        const IndexTriple& tri = m.triangleArray[t];
        const int32_t c[3] = {id[size_t(tri[0])], id[size_t(tri[1])], id[size_t(tri[2])]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0]) {
            ++s->trace->trianglesDropped;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            reached[size_t(c[k] - first)] = 1;
        s->kept[w++] = t;
    }
    s->kept.resize(w);
    // Numbered again without the positions no triangle reaches.
    std::vector<int32_t> renumbered(firstVertex.size(), -1);
    for (size_t i = 0; i < firstVertex.size(); ++i)
        if (reached[i]) {
            renumbered[i] = first + s->keptOnlyPositions++;
            s->keptOnlyVertex.push_back(firstVertex[i]);
        }
    for (int32_t& p : id)
        if (p >= first)
            p = renumbered[size_t(p - first)];
}

}  // namespace

void ReadTriangles(const SingleMesh& m, const std::vector<int32_t>& refs, const Presence& has, double snap,
                   bool wholeInputs, Surface* s)
{
    const int32_t nv = m.positionArray.size();
    const int32_t nt = m.triangleArray.size();
    s->snap = snap;
    s->onEdge = tol::kOnEdgeOfSnap * s->snap;

    const std::vector<char> kept =
        wholeInputs ? std::vector<char>(size_t(nt), 1) : FindKeptTriangles(m, refs, s->onEdge);

    // Positions: those of the other triangles snapped, in the order of
    // first use; then those that kept triangles alone use, each its own.
    // Their vertices are numbered in that order too: the number names the
    // vertex's attributes.
    std::vector<int32_t>& used = s->vertexAttr;
    used.assign(size_t(nv), -1);
    std::vector<Vector3> usedPos;
    std::vector<int32_t> usedVertex;
    for (int32_t t = 0; t < nt; ++t)
        if (!kept[size_t(t)])
            for (int k = 0; k < 3; ++k) {
                const int32_t v = m.triangleArray[t][k];
                if (used[size_t(v)] < 0) {
                    used[size_t(v)] = int32_t(usedPos.size());
                    usedPos.push_back(m.positionArray[v]);
                    usedVertex.push_back(v);
                }
            }
    std::vector<int32_t> reps;
    std::vector<int32_t> places;
    const std::vector<int32_t> place = ExactPositions(usedPos, &places);
    const std::vector<char> settled = SettledPositions(m, kept, used, place, places.size());
    // A result the cut closed everywhere has its points where the cut put
    // them: only positions equal in every bit are one.
    const bool closed = std::find(settled.begin(), settled.end(), 0) == settled.end();
    s->closedByCut = closed;
    const std::vector<int32_t> snappedId = closed ? place : SnapPositions(usedPos, s->snap, &reps);
    if (closed)
        reps = std::move(places);
    std::vector<int32_t>& id = s->vertexPos;
    id.assign(size_t(nv), -1);
    for (int32_t v = 0; v < nv; ++v)
        if (used[size_t(v)] >= 0)
            id[size_t(v)] = snappedId[size_t(used[size_t(v)])];
    s->moved.assign(reps.size(), 0);
    double maxAbs = 0.0;
    for (size_t i = 0; i < usedPos.size(); ++i) {
        const Vector3& p = usedPos[i];
        const Vector3& q = usedPos[size_t(reps[size_t(snappedId[i])])];
        if (!(p.x == q.x && p.y == q.y && p.z == q.z))
            s->moved[size_t(snappedId[i])] = 1;
        maxAbs = std::max(maxAbs, double(tol::MaxAbsCoord(p)));
    }
    s->rounding = tol::kPlaneRoundings * tol::kFloatRounding * maxAbs;
    for (char m : s->moved)
        s->trace->positionsSnapped += m;
    s->pos.reserve(reps.size());
    s->posD.reserve(reps.size());
    for (int32_t r : reps) {
        s->pos.push_back(usedPos[size_t(r)]);
        s->posD.push_back(ToD(usedPos[size_t(r)]));
    }
    const int32_t cutCount = int32_t(s->pos.size());

    // Without attributes every corner shares one empty set: the result's
    // own corners name entry 0, points put on edges entry 1. Kept triangles'
    // corners that no polygon shares are read when written out.
    s->withAttrs = has.any();
    if (s->withAttrs) {
        s->attrs.reserve(usedVertex.size() * 2);
        for (int32_t v : usedVertex)
            s->attrs.push_back(ReadAttr(m, v, has));
    } else {
        s->attrs.assign(2, ReadAttr(m, 0, has));
    }

    size_t keptCount = 0;
    for (char k : kept)
        keptCount += size_t(k);
    s->kept.reserve(keptCount);
    s->polys.corners.reserve((size_t(nt) - keptCount) * 3);
    s->polys.start.reserve(size_t(nt) - keptCount + 1);
    s->pinned.assign(s->pos.size(), 0);
    // Kept triangles that reach a position the polygons use.
    std::vector<int32_t>& atCut = s->keptAtCut;
    // Vertices that kept triangles alone use.
    std::vector<char> keptOnly(size_t(nv), 0);
    // Each triangle's snapped corners, and whether it is still a triangle:
    // two corners in one position, or a corner on the line of the other
    // two, leave it out (its neighbours cover its edges once T-junctions are
    // split). A kept triangle is one already; only where it reaches the
    // polygons' positions can two of its corners have snapped into one.
    for (int32_t t = 0; t < nt; ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        if (kept[size_t(t)]) {
            const int32_t c[3] = {id[size_t(tri[0])], id[size_t(tri[1])], id[size_t(tri[2])]};
            if (c[0] < 0 && c[1] < 0 && c[2] < 0) {
                keptOnly[size_t(tri[0])] = keptOnly[size_t(tri[1])] = keptOnly[size_t(tri[2])] = 1;
                s->kept.push_back(t);
                continue;
            }
            // Two corners snapped into one position (a corner that kept
            // triangles alone use is a position of its own).
            if ((c[0] >= 0 && (c[0] == c[1] || c[0] == c[2])) || (c[1] >= 0 && c[1] == c[2])) {
                ++s->trace->trianglesDropped;
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                if (c[k] >= 0)
                    s->pinned[size_t(c[k])] = 1;
                else
                    keptOnly[size_t(tri[k])] = 1;
            }
            atCut.push_back(t);
            s->kept.push_back(t);
            continue;
        }
        const int32_t c[3] = {id[size_t(tri[0])], id[size_t(tri[1])], id[size_t(tri[2])]};
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0] ||
            (!IsTriangle(s->posD[size_t(c[0])], s->posD[size_t(c[1])], s->posD[size_t(c[2])], s->onEdge) &&
             !SettledSliver(c, tri, used, settled, *s))) {
            ++s->trace->trianglesDropped;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            s->polys.corners.push_back(Corner{c[k], s->withAttrs ? used[size_t(tri[k])] : 0});
        s->polys.close();
    }
    // The positions that kept triangles alone use are numbered in the order
    // of their vertices, after the polygons' ones; the inputs as they were
    // come with vertices of their own where their files gave them so: their
    // vertices equal in position and every attribute are one position.
    if (wholeInputs) {
        NumberSameVertices(m, has, cutCount, keptOnly, s);
    } else {
        for (int32_t v = 0; v < nv; ++v)
            if (keptOnly[size_t(v)]) {
                id[size_t(v)] = cutCount + s->keptOnlyPositions++;
                s->keptOnlyVertex.push_back(v);
            }
    }

    // The kept triangles' edges at positions the polygons use too: those
    // edges of the polygons are matched.
    if (s->kept.empty() || s->polys.corners.empty())
        return;
    std::vector<char> active(s->pos.size(), 0);
    for (const Corner& c : s->polys.corners)
        active[size_t(c.pos)] = 1;
    auto both = [&](int32_t u, int32_t v) {
        return u < cutCount && v < cutCount && active[size_t(u)] && active[size_t(v)];
    };
    KeptEdges& ke = s->keptEdges;
    ke.outStart.assign(s->pos.size() + 1, 0);
    size_t ring = 0;
    for (int32_t t : atCut)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = id[size_t(m.triangleArray[t][k])], v = id[size_t(m.triangleArray[t][(k + 1) % 3])];
            if (both(u, v)) {
                ++ke.outStart[size_t(u) + 1];
                ++ring;
            }
        }
    if (ring == 0) {
        ke.outStart.clear();
        return;
    }
    ke.sumLengths();
    std::vector<int32_t> fill(ke.outStart.begin(), ke.outStart.end() - 1);
    for (int32_t t : atCut)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = id[size_t(m.triangleArray[t][k])], v = id[size_t(m.triangleArray[t][(k + 1) % 3])];
            if (both(u, v))
                ke.outTo[size_t(fill[size_t(u)]++)] = v;
        }
    ke.sortLong();
}

}  // namespace conforming
