// Step 0 of the pass: the triangles of a result that go out as they are.

#include "boolean/conforming/kept_triangles.h"

#include <memory>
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
    std::vector<char> untouched(size_t(nt), 0);
    // The untouched triangles at each vertex index. Around vertex a, every
    // edge that ends at a is the edge into a of one of these triangles, so
    // with those edges' starts counted, the edge a -> b of each is walked
    // back by untouched triangles as often as b was counted.
    std::vector<int32_t> atStart(size_t(nv) + 1, 0);
    for (int32_t t = 0; t < nt; ++t) {
        const IndexTriple& tri = m.triangleArray[t];
        if (refs[size_t(tri[0])] > 1 && refs[size_t(tri[1])] > 1 && refs[size_t(tri[2])] > 1 &&
            IsTriangle(ToD(m.positionArray[tri[0]]), ToD(m.positionArray[tri[1]]), ToD(m.positionArray[tri[2]]),
                       onEdge)) {
            untouched[size_t(t)] = 1;
            for (int k = 0; k < 3; ++k)
                ++atStart[size_t(tri[k]) + 1];
        }
    }
    for (size_t v = 0; v < size_t(nv); ++v)
        atStart[v + 1] += atStart[v];
    // Each untouched triangle at a vertex: the vertex its edge into the
    // vertex starts at, and the one its edge out of it ends at.
    struct At {
        int32_t t, before, after;
    };
    // Every entry is written before it is read: no need to clear them first.
    const std::unique_ptr<At[]> at(new At[static_cast<size_t>(atStart[size_t(nv)])]);
    {
        // Each list's start serves as its cursor; once filled, each holds
        // the next list's start, and the starts move back up by one.
        int32_t* cursor = atStart.data();
        for (int32_t t = 0; t < nt; ++t)
            if (untouched[size_t(t)]) {
                const IndexTriple& tri = m.triangleArray[t];
                at[size_t(cursor[tri[0]]++)] = At{t, tri[2], tri[1]};
                at[size_t(cursor[tri[1]]++)] = At{t, tri[0], tri[2]};
                at[size_t(cursor[tri[2]]++)] = At{t, tri[1], tri[0]};
            }
        for (int32_t v = nv; v > 0; --v)
            cursor[v] = cursor[v - 1];
        cursor[0] = 0;
    }
    // A kept triangle: untouched, and each of its edges walked back by
    // exactly one untouched triangle.
    std::vector<char>& kept = untouched;  // from here on
    {
        std::vector<int32_t> into(size_t(nv), 0);  // edges into the vertex, by start
        for (int32_t a = 0; a < nv; ++a) {
            const At* b = at.get() + atStart[size_t(a)];
            const At* e = at.get() + atStart[size_t(a) + 1];
            for (const At* i = b; i != e; ++i)
                ++into[size_t(i->before)];
            for (const At* i = b; i != e; ++i)
                if (into[size_t(i->after)] != 1)
                    kept[size_t(i->t)] = 0;
            for (const At* i = b; i != e; ++i)
                into[size_t(i->before)] = 0;
        }
    }
    return untouched;
}

}  // namespace conforming
