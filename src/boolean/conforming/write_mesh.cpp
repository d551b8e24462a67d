// The output of the conforming pass: vertices equal in position and every
// attribute are one; unreferenced ones are not written.

#include "boolean/conforming/write_mesh.h"

#include <vector>

namespace conforming {

// Vertices equal in position and every attribute are one.
// The cut triangles first, then the kept ones.
void WriteMesh(const Surface& s, const SingleMesh& result, const Triangles& tris, const Presence& has,
               SingleMesh* out)
{
    out->setNull();
    const size_t cutCount = s.pos.size(), nPos = cutCount + size_t(s.keptOnlyPositions);
    std::vector<int32_t> head(nPos, -1);
    if (!s.withAttrs) {
        // One vertex per position, numbered in the order of first use.
        out->triangleArray.setSize(int32_t(tris.size() + s.kept.size()));
        out->positionArray.reserve(int32_t(nPos));
        IndexTriple* written = out->triangleArray.data();
        auto vertexAt = [&](int32_t pos, int32_t source) {
            int32_t& found = head[size_t(pos)];
            if (found < 0)
                found = out->positionArray.add(size_t(pos) < cutCount ? s.pos[size_t(pos)]
                                                                      : result.positionArray[source]);
            return found;
        };
        for (const auto& t : tris) {
            IndexTriple& w = *written++;
            for (int j = 0; j < 3; ++j)
                w[j] = vertexAt(t[size_t(j)].pos, -1);
        }
        for (int32_t k : s.kept) {
            const IndexTriple& t = result.triangleArray[k];
            IndexTriple& w = *written++;
            for (int j = 0; j < 3; ++j)
                w[j] = vertexAt(s.vertexPos[size_t(t[j])], t[j]);
        }
        return;
    }
    std::vector<int32_t> chainNext, chainAttr;
    const size_t total = tris.size() + s.kept.size();
    chainNext.reserve(nPos);
    chainAttr.reserve(nPos);
    out->triangleArray.reserve(int32_t(total));
    out->positionArray.reserve(int32_t(nPos));
    if (has.normals)
        out->normalArray.reserve(int32_t(nPos));
    if (has.colours1)
        out->colour1Array.reserve(int32_t(nPos));
    if (has.colours2)
        out->colour2Array.reserve(int32_t(nPos));
    if (has.tex)
        out->texture0Array.reserve(int32_t(nPos));
    // The output vertex of a corner; `source` is the result's vertex of a
    // kept triangle's corner (its position when only kept triangles use it).
    auto vertexOf = [&](const Corner& c, int32_t source) {
        const Attr& a = s.attrs[size_t(c.attr)];
        // Without attributes every corner's set is the one empty set: the
        // first vertex at the position is the one.
        int32_t found = s.withAttrs ? -1 : head[size_t(c.pos)];
        if (s.withAttrs)
            for (int32_t j = head[size_t(c.pos)]; j >= 0; j = chainNext[size_t(j)])
                if (chainAttr[size_t(j)] == c.attr || SameAttr(s.attrs[size_t(chainAttr[size_t(j)])], a)) {
                    found = j;
                    break;
                }
        if (found < 0) {
            found = out->positionArray.add(size_t(c.pos) < cutCount ? s.pos[size_t(c.pos)]
                                                                    : result.positionArray[source]);
            chainNext.push_back(head[size_t(c.pos)]);
            chainAttr.push_back(c.attr);
            head[size_t(c.pos)] = found;
            if (has.normals)
                out->normalArray.add(Vector3(a.v[0], a.v[1], a.v[2]));
            if (has.colours1)
                out->colour1Array.add(ColourValue(a.v[3], a.v[4], a.v[5], a.v[6]));
            if (has.colours2)
                out->colour2Array.add(ColourValue(a.v[7], a.v[8], a.v[9], a.v[10]));
            if (has.tex)
                out->texture0Array.add(Vector2(a.v[11], a.v[12]));
        }
        return found;
    };
    for (const auto& t : tris) {
        int32_t idx[3];
        for (int j = 0; j < 3; ++j)
            idx[j] = vertexOf(t[size_t(j)], -1);
        out->triangleArray.add(IndexTriple(idx[0], idx[1], idx[2]));
    }
    // A position that kept triangles alone use is one vertex of the result,
    // with its own attributes.
    auto keptOnly = [&](int32_t pos, int32_t v) {
        int32_t& found = head[size_t(pos)];
        if (found >= 0)
            return found;
        found = out->positionArray.add(result.positionArray[v]);
        // The chains are indexed by output vertex: this one ends its own
        // (no corner of a cut position ever walks it).
        chainNext.push_back(-1);
        chainAttr.push_back(-1);
        if (has.normals)
            out->normalArray.add(result.normalArray[v]);
        if (has.colours1)
            out->colour1Array.add(result.colour1Array[v]);
        if (has.colours2)
            out->colour2Array.add(result.colour2Array[v]);
        if (has.tex)
            out->texture0Array.add(result.texture0Array[v]);
        return found;
    };
    for (int32_t k : s.kept) {
        const IndexTriple& t = result.triangleArray[k];
        int32_t idx[3];
        for (int j = 0; j < 3; ++j) {
            const int32_t v = t[j], pos = s.vertexPos[size_t(v)];
            idx[j] = size_t(pos) < cutCount ? vertexOf(Corner{pos, s.vertexAttr[size_t(v)]}, v) : keptOnly(pos, v);
        }
        out->triangleArray.add(IndexTriple(idx[0], idx[1], idx[2]));
    }
}

}  // namespace conforming
