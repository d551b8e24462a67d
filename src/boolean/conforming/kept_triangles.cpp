// Step 0 of the pass: the triangles of a result that go out as they are.

#include "boolean/conforming/kept_triangles.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "boolean/conforming/surface.h"

namespace conforming {

std::vector<char> FindKeptTriangles(const SingleMesh& m, const std::vector<int32_t>& refs, double onEdge)
{
    const int32_t nv = m.positionArray.size();
    const int32_t nt = m.triangleArray.size();
    // Cut pieces have vertices of their own; a triangle whose every vertex
    // another triangle uses as well is one that no cut touched. Such a
    // triangle whose three neighbours (by vertex index) are untouched too
    // lies away from every seam: it goes out as it is, and its positions
    // that no other triangle uses need no snapping.
    //
    // The untouched triangles at each vertex index. Around vertex a, every
    // edge that ends at a is the edge into a of one of these triangles, so
    // with those edges' starts counted, the edge a -> b of each is walked
    // back by untouched triangles as often as b was counted. A vertex has
    // room for as many entries as triangles use it, so the lists are filled
    // in the same sweep that finds the untouched triangles.
    struct At {
        int32_t t, before, after;
    };
    std::vector<int32_t> start(size_t(nv) + 1);
    int64_t entries = 0;
    start[0] = 0;
    for (size_t v = 0; v < size_t(nv); ++v) {
        entries += refs[v];
        if (entries > INT32_MAX)
            throw std::bad_alloc();  // the pass gives up and hands back the result
        start[v + 1] = int32_t(entries);
    }
    std::vector<int32_t> end(start.begin(), start.end() - 1);
    // Every entry is written before it is read: no need to clear them first.
    const std::unique_ptr<At[]> at(new At[static_cast<size_t>(start[size_t(nv)])]);
    std::vector<char> kept(size_t(nt), 0);  // untouched, until the edges are looked at
    const IndexTriple* tris = m.triangleArray.data();
    for (int32_t t = 0; t < nt; ++t) {
        const IndexTriple& tri = tris[t];
        const int32_t a = tri[0], b = tri[1], c = tri[2];
        if (refs[size_t(a)] > 1 && refs[size_t(b)] > 1 && refs[size_t(c)] > 1 &&
            IsTriangle(ToD(m.positionArray[a]), ToD(m.positionArray[b]), ToD(m.positionArray[c]), onEdge)) {
            kept[size_t(t)] = 1;
            at[size_t(end[size_t(a)]++)] = At{t, c, b};
            at[size_t(end[size_t(b)]++)] = At{t, a, c};
            at[size_t(end[size_t(c)]++)] = At{t, b, a};
        }
    }
    // A kept triangle: untouched, and each of its edges walked back by
    // exactly one untouched triangle.
    std::vector<int32_t> into(size_t(nv), 0);  // edges into the vertex, by start
    for (int32_t a = 0; a < nv; ++a) {
        const At* b = at.get() + start[size_t(a)];
        const At* e = at.get() + end[size_t(a)];
        for (const At* i = b; i != e; ++i)
            ++into[size_t(i->before)];
        for (const At* i = b; i != e; ++i)
            if (into[size_t(i->after)] != 1)
                kept[size_t(i->t)] = 0;
        for (const At* i = b; i != e; ++i)
            into[size_t(i->before)] = 0;
    }
    return kept;
}

}  // namespace conforming
