// The output of the conforming pass: vertices equal in position and every
// attribute are one; unreferenced ones are not written.

#include "boolean/conforming/write_mesh.h"

#include <vector>

namespace conforming {

namespace {

// The kept-only vertices' entries of one per-vertex array, in their order.
template <typename T>
void AppendGathered(MeshArray<T>& to, const MeshArray<T>& from, const std::vector<int32_t>& vertices)
{
    const int32_t first = to.size();
    to.setSize(first + int32_t(vertices.size()));
    T* w = to.data() + first;
    for (int32_t v : vertices)
        *w++ = from[v];
}

}  // namespace

// Vertices equal in position and every attribute are one.
// The cut triangles first, then the kept ones. The vertices: those of the
// cut triangles in the order of first use, then those of the polygons'
// positions that only kept triangles reach, then the ones that kept
// triangles alone use, in the order of the result's vertices.
void WriteMesh(const Surface& s, const SingleMesh& result, const Triangles& tris, const Presence& has,
               SingleMesh* out)
{
    out->setNull();
    const size_t cutCount = s.pos.size(), nPos = cutCount + size_t(s.keptOnlyPositions);
    const size_t total = tris.size() + s.kept.size();
    std::vector<int32_t> head(cutCount, -1);
    // With attributes, the vertices at one position are chained, by output
    // vertex (only vertices at the polygons' positions are).
    std::vector<int32_t> chainNext, chainAttr;
    if (s.withAttrs) {
        chainNext.reserve(cutCount);
        chainAttr.reserve(cutCount);
    }
    out->triangleArray.setSize(int32_t(total));
    out->positionArray.reserve(int32_t(nPos));
    if (has.normals)
        out->normalArray.reserve(int32_t(nPos));
    if (has.colours1)
        out->colour1Array.reserve(int32_t(nPos));
    if (has.colours2)
        out->colour2Array.reserve(int32_t(nPos));
    if (has.tex)
        out->texture0Array.reserve(int32_t(nPos));
    // The output vertex of a corner at one of the polygons' positions.
    auto vertexOf = [&](const Corner& c) {
        int32_t& first = head[size_t(c.pos)];
        if (!s.withAttrs) {
            // Every corner's set is the one empty set: the first vertex at
            // the position is the one.
            if (first < 0)
                first = out->positionArray.add(s.pos[size_t(c.pos)]);
            return first;
        }
        const Attr& a = s.attrs[size_t(c.attr)];
        for (int32_t j = first; j >= 0; j = chainNext[size_t(j)])
            if (chainAttr[size_t(j)] == c.attr || SameAttr(s.attrs[size_t(chainAttr[size_t(j)])], a))
                return j;
        const int32_t found = out->positionArray.add(s.pos[size_t(c.pos)]);
        chainNext.push_back(first);
        chainAttr.push_back(c.attr);
        first = found;
        if (has.normals)
            out->normalArray.add(Vector3(a.v[0], a.v[1], a.v[2]));
        if (has.colours1)
            out->colour1Array.add(ColourValue(a.v[3], a.v[4], a.v[5], a.v[6]));
        if (has.colours2)
            out->colour2Array.add(ColourValue(a.v[7], a.v[8], a.v[9], a.v[10]));
        if (has.tex)
            out->texture0Array.add(Vector2(a.v[11], a.v[12]));
        return found;
    };
    IndexTriple* written = out->triangleArray.data();
    for (const auto& t : tris) {
        IndexTriple& w = *written++;
        for (int j = 0; j < 3; ++j)
            w[j] = vertexOf(t[size_t(j)]);
    }
    // A kept triangle's corner at one of the polygons' positions takes the
    // vertex there with its attributes.
    auto cornerAt = [&](int32_t v) { return Corner{s.vertexPos[size_t(v)], s.withAttrs ? s.vertexAttr[size_t(v)] : 0}; };
    for (int32_t k : s.keptAtCut) {
        const IndexTriple& t = result.triangleArray[k];
        for (int j = 0; j < 3; ++j)
            if (size_t(s.vertexPos[size_t(t[j])]) < cutCount)
                vertexOf(cornerAt(t[j]));
    }
    // The positions that kept triangles alone use: one vertex each, with its
    // own attributes, in their order.
    const int32_t base = out->positionArray.size();
    AppendGathered(out->positionArray, result.positionArray, s.keptOnlyVertex);
    if (has.normals)
        AppendGathered(out->normalArray, result.normalArray, s.keptOnlyVertex);
    if (has.colours1)
        AppendGathered(out->colour1Array, result.colour1Array, s.keptOnlyVertex);
    if (has.colours2)
        AppendGathered(out->colour2Array, result.colour2Array, s.keptOnlyVertex);
    if (has.tex)
        AppendGathered(out->texture0Array, result.texture0Array, s.keptOnlyVertex);
    const int32_t shift = base - int32_t(cutCount);
    for (int32_t k : s.kept) {
        const IndexTriple& t = result.triangleArray[k];
        IndexTriple& w = *written++;
        for (int j = 0; j < 3; ++j) {
            const int32_t pos = s.vertexPos[size_t(t[j])];
            w[j] = size_t(pos) < cutCount ? vertexOf(cornerAt(t[j])) : pos + shift;
        }
    }
}

}  // namespace conforming
