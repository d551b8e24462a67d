/*
 * Counts the defects that keep a triangle mesh from being a closed, consistently wound surface.
 * Vertices are first merged into ids by position, then every sound triangle adds its three
 * directed edges to a table keyed by the undirected id pair, and the table's counts decide which
 * edges are open, non-manifold or misoriented. A separate pass over the unmerged vertices finds
 * full duplicates, so a seam that splits normals or texture coordinates still counts as joined.
 */
#pragma once

// Checks of a conforming surface after exact position matching: two corners
// are one point only when their float coordinates are equal.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "mesh_checks.h"

namespace meshtest {

struct Conformity {
    int32_t openEdges = 0;
    int32_t nonManifoldEdges = 0;
    int32_t misorientedEdges = 0;
    int32_t degenerateTriangles = 0;    // two corners at one position, or no area
    int32_t unreferencedVertices = 0;
    int32_t duplicateVertices = 0;      // equal in position and every attribute to another
    std::vector<std::array<Vector3, 2>> nonManifold;  // the ends of each non-manifold edge
    // Looks at edges only: degenerate triangles and stray or duplicate vertices do not matter, and
    // an empty mesh counts as closed.
    bool closed() const { return openEdges == 0 && nonManifoldEdges == 0 && misorientedEdges == 0; }
};

inline Conformity CheckConformity(const SingleMesh& m)
{
    Conformity r;
    std::map<std::tuple<float, float, float>, int32_t> ids;
    std::vector<int32_t> id(size_t(m.positionArray.size()));
    std::vector<Vector3> at;
    for (int32_t v = 0; v < m.positionArray.size(); ++v) {
        const Vector3& p = m.positionArray[v];
        auto it = ids.emplace(std::make_tuple(p.x, p.y, p.z), int32_t(ids.size())).first;
        // The id offered is the map's size before insertion, so it equals at.size() only for a new
        // position. This keeps at[id] the position of each id.
        if (it->second == int32_t(at.size()))
            at.push_back(p);
        id[size_t(v)] = it->second;
    }
    std::vector<char> used(size_t(m.positionArray.size()), 0);
    std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, int32_t>> uses;  // (lo, hi) -> (lo->hi, hi->lo)
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        // Must come before any indexing by the corners; the vertices of a triangle rejected here
        // are not marked as used.
        if (!TriangleValid(m, t)) {
            ++r.degenerateTriangles;
            continue;
        }
        const IndexTriple& tri = m.triangleArray[t];
        for (int k = 0; k < 3; ++k)
            used[size_t(tri[k])] = 1;
        const int32_t c[3] = {id[size_t(tri[0])], id[size_t(tri[1])], id[size_t(tri[2])]};
        const auto q = Corners(m, t);
        // Skipped before the edge table, since a collapsed triangle would add false edge uses; its
        // vertices are already marked as used.
        if (c[0] == c[1] || c[1] == c[2] || c[2] == c[0] || Len(Cross(Sub(q[1], q[0]), Sub(q[2], q[0]))) == 0.0) {
            ++r.degenerateTriangles;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const int32_t a = c[k], b = c[(k + 1) % 3];
            auto& u = uses[{std::min(a, b), std::max(a, b)}];
            (a < b ? u.first : u.second) += 1;
        }
    }
    for (const auto& e : uses) {
        const int32_t total = e.second.first + e.second.second;
        if (total == 1) {
            ++r.openEdges;
        } else if (total > 2) {
            ++r.nonManifoldEdges;
            // Two triangles should run along a shared edge in opposite directions, giving counts
            // (1, 1); (2, 0) is misoriented.
            r.nonManifold.push_back({at[size_t(e.first.first)], at[size_t(e.first.second)]});
        } else if (e.second.first != 1) {
            ++r.misorientedEdges;
        }
        // Four uses split (2, 2) are only non-manifold, while (2, 1) counts under both headings.
        if (total > 2 && e.second.first != e.second.second)
            ++r.misorientedEdges;
    }
    for (char u : used)
        r.unreferencedVertices += u ? 0 : 1;
    // Vertices equal in position and every present attribute.
    std::set<std::vector<uint32_t>> seen;
    // Keys compare by bit pattern, so 0.0 and -0.0 differ here although they share an id above.
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    for (int32_t v = 0; v < m.positionArray.size(); ++v) {
        std::vector<uint32_t> key = {bits(m.positionArray[v].x), bits(m.positionArray[v].y),
                                     bits(m.positionArray[v].z)};
        if (m.hasNormals())
            for (int k = 0; k < 3; ++k)
                key.push_back(bits(m.normalArray[v][k]));
        if (m.hasTexCoords()) {
            key.push_back(bits(m.texture0Array[v].x));
            key.push_back(bits(m.texture0Array[v].y));
        }
        if (m.hasColours1()) {
            const ColourValue& c = m.colour1Array[v];
            for (float f : {c.r, c.g, c.b, c.a})
                key.push_back(bits(f));
        }
        if (m.hasColours2()) {
            const ColourValue& c = m.colour2Array[v];
            for (float f : {c.r, c.g, c.b, c.a})
                key.push_back(bits(f));
        }
        // A group of three identical vertices adds two.
        if (!seen.insert(key).second)
            ++r.duplicateVertices;
    }
    return r;
}

}  // namespace meshtest
