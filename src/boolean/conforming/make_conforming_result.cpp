// The conforming form of a Boolean result.
//
// The pass works on the result mesh alone:
//  0. Triangles that no cut touched (cut pieces have vertices of their own),
//     whose three neighbours no cut touched either, are kept as they are;
//     the steps below see only the others, with the kept triangles' edges
//     counted as matched and their positions never dropped.
//  1. Snap: positions within the snap distance (a few plane-side bands of
//     the call that made the result) become one position (the nearest
//     earlier one in vertex order), so the two cut points of one seam,
//     computed on its two sides, are one point.
//  2. Triangles with two corners in one position, or with a corner within the
//     snap distance of the line through the other two, are dropped: once the
//     next step is done their edges are covered by their neighbours.
//  3. T-junctions: a directed edge that no triangle walks the other way is
//     split at every position lying on it (within half the snap distance)
//     and not nearer to another such edge; such positions are ends of other
//     unmatched edges. Each triangle becomes a polygon with those points on
//     its edges.
//  4. Faces: polygons of one plane that meet edge to edge, whose attributes
//     agree where they meet and follow one affine map over the face, are one
//     face, grown from the largest polygon. A face's outline (the edges that
//     no other polygon of the face walks back) is cut into loops.
//  5. A point of an outline shared by exactly two faces, walked straight
//     through by both, is dropped from both (it was made by a cut that ran
//     past the other surface; the line of two planes needs no such points).
//  6. Each face is triangulated anew from its loops: ear clipping, holes
//     bridged to the outer loop. A face that cannot be is cut polygon by
//     polygon; a polygon that passes one position twice is cut as the two
//     rings that meet there.
//  7. Narrow loops of edges still unmatched (the two sides of a seam a
//     plane-side band apart, each with points of its own) are zipped, or
//     covered where the two sides cross each other, and repeated triangles
//     removed; slivers that cover again what their neighbours cover are
//     dropped. Vertices equal in position and every attribute become one
//     vertex; unreferenced ones are not written.

#include <meshcsg/ConformingResult.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "boolean/conforming/faces.h"
#include "boolean/conforming/flat_triangles.h"
#include "boolean/conforming/mend.h"
#include "boolean/conforming/polygon_cut.h"
#include "boolean/conforming/seam_gaps.h"
#include "boolean/conforming/seams.h"
#include "boolean/conforming/surface.h"
#include "boolean/operation_scale.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/position_snap.h"
#include "geometry/tolerances.h"
#include "mesh/finite.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

using namespace conforming;

// Appends `ring` to `out` as the loops it is made of: cut at each position it
// passes twice. True when it passed one twice.
bool SplitAtRepeats(const std::vector<int32_t>& ring, const std::vector<Corner>& cornerOf,
                    std::vector<std::vector<int32_t>>* out)
{
    int32_t i = 0, j = 0;
    if (!FirstRepeatedPosition(
            int32_t(ring.size()), [&](int32_t k) { return cornerOf[size_t(ring[size_t(k)])].pos; }, &i, &j)) {
        out->push_back(ring);
        return false;
    }
    std::vector<int32_t> inner(ring.begin() + std::ptrdiff_t(i), ring.begin() + std::ptrdiff_t(j));
    std::vector<int32_t> rest(ring.begin() + std::ptrdiff_t(j), ring.end());
    rest.insert(rest.end(), ring.begin(), ring.begin() + std::ptrdiff_t(i));
    SplitAtRepeats(inner, cornerOf, out);
    SplitAtRepeats(rest, cornerOf, out);
    return true;
}

// Room reused from one face to the next.
struct FaceWork {
    std::vector<PolygonPoint> pts;
    std::vector<Corner> cornerOf;
    std::vector<std::vector<int32_t>> rings;  // the first ringCount in use; the rest keep their room
    size_t ringCount = 0;
    std::vector<double> areas;
    std::vector<size_t> outers, holes;
    std::vector<std::array<int32_t, 3>> local;
    const std::vector<std::vector<int32_t>> noHoles{};  // stays empty: the hole list of faces without holes
};

// The nodes of loop l of `o` in ring order: as traced (every point kept), or
// as they are now, without the points dropped since.
template <class Visit>
void ForLoopNodes(const Outlines& o, int32_t l, bool traced, Visit visit)
{
    if (traced) {
        for (int32_t n = o.loopBegin[size_t(l)]; n < o.loopEnd[size_t(l)]; ++n)
            visit(n);
        return;
    }
    const int32_t startNode = o.loopStart[size_t(l)];
    int32_t n = startNode;
    do {
        visit(n);
        n = o.next[size_t(n)];
    } while (n != startNode);
}

// Twice the signed area of a ring of points given one after the other, the
// sum taken in the order LoopTwiceArea takes it.
struct RingArea {
    double sum = 0.0;
    bool any = false;
    PolygonPoint first{0.0, 0.0}, last{0.0, 0.0};
    void add(const PolygonPoint& p)
    {
        if (any)
            sum += last.x * p.y - last.y * p.x;
        else
            first = p;
        last = p;
        any = true;
    }
    double close() const { return any ? sum + (last.x * first.y - last.y * first.x) : 0.0; }
};

// Whether the outline's loops, as traced, enclose what the face's polygons
// cover; where they do not (edges inside the face that no polygon walks
// back, around a seam point put on the wrong side of a sliver), the outline
// is not the face's and the polygons stay as they are.
bool OutlineCoversFace(const Surface& s, const Faces& f, const Outlines& o, int32_t face, const int32_t* loops,
                       size_t loopCount)
{
    const Projection proj(f.normal[size_t(face)]);
    double loopsArea = 0.0, polysArea = 0.0, magnitude = 0.0;
    for (size_t i = 0; i < loopCount; ++i) {
        RingArea ring;
        ForLoopNodes(o, loops[i], true, [&](int32_t n) { ring.add(proj(s.posD[size_t(o.corner[size_t(n)].pos)])); });
        const double a = ring.close();
        loopsArea += a;
        magnitude += std::fabs(a);
    }
    const Polygons& polys = s.polys;
    for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i) {
        const int32_t p = f.list[size_t(i)];
        RingArea ring;
        for (int32_t c = polys.start[size_t(p)]; c < polys.start[size_t(p) + 1]; ++c)
            ring.add(proj(s.posD[size_t(polys.corners[size_t(c)].pos)]));
        const double a = ring.close();
        polysArea += a;
        magnitude += std::fabs(a);
    }
    return std::fabs(loopsArea - polysArea) <= tol::kOutlineAreaRelative * magnitude;
}

// Step 6 for one merged face: its loops cut into triangles. False when they
// cannot be. With `traced`, the loops as they were traced (every point
// kept); else as they are now, without the points dropped since.
bool TriangulateFace(const Surface& s, const Faces& f, const Outlines& o, int32_t face, const int32_t* loops,
                     size_t loopCount, bool traced, FaceWork* w, Triangles* out)
{
    const Projection proj(f.normal[size_t(face)]);
    std::vector<PolygonPoint>& pts = w->pts;
    std::vector<Corner>& cornerOf = w->cornerOf;
    std::vector<std::vector<int32_t>>& rings = w->rings;
    std::vector<double>& areas = w->areas;
    pts.clear();
    cornerOf.clear();
    areas.clear();
    if (rings.size() < loopCount)
        rings.resize(loopCount);
    w->ringCount = loopCount;
    for (size_t i = 0; i < loopCount; ++i) {
        std::vector<int32_t>& ring = rings[i];
        ring.clear();
        ForLoopNodes(o, loops[i], traced, [&](int32_t n) {
            ring.push_back(int32_t(pts.size()));
            pts.push_back(proj(s.posD[size_t(o.corner[size_t(n)].pos)]));
            cornerOf.push_back(o.corner[size_t(n)]);
        });
        areas.push_back(LoopTwiceArea(pts, ring));
    }
    // The loops cut; false when they cannot be.
    auto cut = [&]() {
        std::vector<size_t>& outers = w->outers;
        std::vector<size_t>& holes = w->holes;
        outers.clear();
        holes.clear();
        for (size_t i = 0; i < w->ringCount; ++i) {
            if (rings[i].size() < 3)
                continue;
            if (areas[i] > 0.0)
                outers.push_back(i);
            else if (areas[i] < 0.0)
                holes.push_back(i);
        }
        if (outers.empty())
            return holes.empty();
        std::vector<std::vector<std::vector<int32_t>>> holesOf(holes.empty() ? 0 : outers.size());
        for (size_t h : holes) {
            size_t owner = 0;
            if (outers.size() > 1) {
                // The smallest outer loop around a point of the hole that lies on
                // no outer loop.
                double bestArea = HUGE_VAL;
                bool placed = false;
                for (int32_t q : rings[h]) {
                    for (size_t k = 0; k < outers.size(); ++k) {
                        if (InsideLoop(pts, rings[outers[k]], pts[size_t(q)]) && areas[outers[k]] < bestArea) {
                            bestArea = areas[outers[k]];
                            owner = k;
                            placed = true;
                        }
                    }
                    if (placed)
                        break;
                }
                if (!placed)
                    return false;
            }
            holesOf[owner].push_back(rings[h]);
        }
        std::vector<std::array<int32_t, 3>>& local = w->local;
        local.clear();
        for (size_t k = 0; k < outers.size(); ++k) {
            const auto& holesHere = holesOf.empty() ? w->noHoles : holesOf[k];
            if (!TriangulatePolygon(pts, rings[outers[k]], holesHere, s.snap, &local) &&
                !TriangulatePolygon(pts, rings[outers[k]], holesHere, 0.0, &local))
                return false;
        }
        for (const auto& t : local)
            out->push_back({cornerOf[size_t(t[0])], cornerOf[size_t(t[1])], cornerOf[size_t(t[2])]});
        return true;
    };
    if (cut())
        return true;
    // A loop that passes one position twice (a sliver of the face reaching
    // along a seam and back, or two holes meeting at a point) is cut as the
    // loops that meet there.
    std::vector<std::vector<int32_t>> split;
    bool any = false;
    for (size_t i = 0; i < w->ringCount; ++i)
        any = SplitAtRepeats(rings[i], cornerOf, &split) || any;
    if (!any)
        return false;
    rings.swap(split);
    w->ringCount = rings.size();
    areas.clear();
    for (const auto& ring : rings)
        areas.push_back(LoopTwiceArea(pts, ring));
    return cut();
}

// Step 6, output: vertices equal in position and every attribute are one.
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

int32_t Build(const SingleMesh& result, const tol::Scale& scale, SingleMesh* conforming)
{
    const int32_t nv = result.positionArray.size();
    std::vector<int32_t> refs(size_t(nv), 0);  // triangles at each vertex
    for (int32_t t = 0; t < result.triangleArray.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = result.triangleArray[t][k];
            if (v < 0 || v >= nv) {
                LogFormat(msg::kConformingTriangleIndex, int(t), int(v), int(nv));
                return 0;
            }
            // Each position is looked at when first used.
            if (refs[size_t(v)]++ == 0 && !IsFinite(result.positionArray[v])) {
                LogFormat(msg::kConformingPositionNotFinite, int(v));
                return 0;
            }
        }
    double maxAbs = 0.0;  // over the positions the triangles use
    for (int32_t v = 0; v < nv; ++v)
        if (refs[size_t(v)] > 0)
            maxAbs = std::max(maxAbs, double(tol::MaxAbsCoord(result.positionArray[v])));
    Presence has;
    has.normals = result.hasNormals();
    has.colours1 = result.hasColours1();
    has.colours2 = result.hasColours2();
    has.tex = result.hasTexCoords();

    Surface s;
    ReadTriangles(result, refs, has, SnapDistance(scale, maxAbs), &s);
    SplitTJunctions(&s);
    Edges edges;
    edges.build(s.polys, int32_t(s.pos.size()));
    Faces f = FindFaces(s, edges, has.any());

    Outlines o;
    o.reserve(s.polys.corners.size());
    std::vector<char> traced(size_t(f.count()), 0);
    for (int32_t face = 0; face < f.count(); ++face)
        if (f.merged[size_t(face)])
            traced[size_t(face)] = TraceOutline(s, edges, f, face, &o) ? 1 : 0;
    // The loops of each face, in order.
    std::vector<int32_t> loopsStart(size_t(f.count()) + 1, 0), loopsOf(o.loopStart.size());
    for (size_t l = 0; l < o.loopStart.size(); ++l)
        ++loopsStart[size_t(o.loopFace[l]) + 1];
    for (size_t face = 0; face < size_t(f.count()); ++face)
        loopsStart[face + 1] += loopsStart[face];
    {
        std::vector<int32_t> fill(loopsStart.begin(), loopsStart.end() - 1);
        for (size_t l = 0; l < o.loopStart.size(); ++l)
            loopsOf[size_t(fill[size_t(o.loopFace[l])]++)] = int32_t(l);
    }
    auto loops = [&](int32_t face) { return loopsOf.data() + loopsStart[size_t(face)]; };
    auto loopCount = [&](int32_t face) { return size_t(loopsStart[size_t(face) + 1] - loopsStart[size_t(face)]); };
    FaceWork work;
    // A face whose outline cannot be cut keeps its polygons; then none of its
    // positions may be dropped from a neighbour's outline either.
    // An outline that does not enclose its face's polygons (edges inside
    // the face that no polygon walks back, around a seam point put on the
    // wrong side of a sliver) is not the face's: the face keeps its polygons.
    for (int32_t face = 0; face < f.count(); ++face)
        if (traced[size_t(face)] && !OutlineCoversFace(s, f, o, face, loops(face), loopCount(face)))
            traced[size_t(face)] = 0;
    std::vector<char> changed(size_t(f.count()), 0);
    std::vector<std::pair<int32_t, int32_t>> shared;  // faces that dropped a point together
    DropStraightPoints(s, f, traced, &o, &changed, &shared);

    // Each face cut from its outline. One that cannot be is cut from its
    // outline as traced, with every point, and so must be every face that
    // dropped a point together with it, and so on: their traced outlines
    // all hold the points they shared.
    Triangles cut;
    std::vector<int32_t> cutStart(size_t(f.count()) + 1, 0);
    std::vector<char> revert(size_t(f.count()), 0);
    std::vector<int32_t> pending;
    for (int32_t face = 0; face < f.count(); ++face) {
        if (traced[size_t(face)] &&
            !TriangulateFace(s, f, o, face, loops(face), loopCount(face), false, &work, &cut)) {
            revert[size_t(face)] = 1;
            pending.push_back(face);
        }
        cutStart[size_t(face) + 1] = int32_t(cut.size());
    }
    if (!pending.empty()) {
        std::vector<int32_t> linkStart(size_t(f.count()) + 1, 0), link;
        for (const auto& pr : shared) {
            ++linkStart[size_t(pr.first) + 1];
            ++linkStart[size_t(pr.second) + 1];
        }
        for (size_t i = 0; i < size_t(f.count()); ++i)
            linkStart[i + 1] += linkStart[i];
        link.resize(shared.size() * 2);
        std::vector<int32_t> fill(linkStart.begin(), linkStart.end() - 1);
        for (const auto& pr : shared) {
            link[size_t(fill[size_t(pr.first)]++)] = pr.second;
            link[size_t(fill[size_t(pr.second)]++)] = pr.first;
        }
        while (!pending.empty()) {
            const int32_t face = pending.back();
            pending.pop_back();
            for (int32_t i = linkStart[size_t(face)]; i < linkStart[size_t(face) + 1]; ++i)
                if (!revert[size_t(link[size_t(i)])]) {
                    revert[size_t(link[size_t(i)])] = 1;
                    pending.push_back(link[size_t(i)]);
                }
        }
    }

    Triangles tris;
    tris.reserve(size_t(s.polys.count()));
    for (int32_t face = 0; face < f.count(); ++face) {
        if (traced[size_t(face)] && !revert[size_t(face)]) {
            tris.insert(tris.end(), cut.begin() + cutStart[size_t(face)], cut.begin() + cutStart[size_t(face) + 1]);
            continue;
        }
        if (traced[size_t(face)] && TriangulateFace(s, f, o, face, loops(face), loopCount(face), true, &work, &tris))
            continue;
        for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i)
            CutPolygon(s, &s.polys.corners[size_t(s.polys.start[size_t(f.list[size_t(i)])])],
                       s.polys.size(f.list[size_t(i)]), &tris);
    }
    CloseSeamGaps(&s, tol::kSeamGapOfSnap * s.snap, &tris);
    RemoveRepeatedTriangles(&tris);
    FlipSliversOffDoubledEdges(s, &tris);
    if (DropSurplusFlatTriangles(s, &tris)) {
        // Slivers dropped can leave narrow loops of their own.
        CloseSeamGaps(&s, tol::kSeamGapOfSnap * s.snap, &tris);
        RemoveRepeatedTriangles(&tris);
    }
    MendUnmatchedEdges(&s, &tris);
    WriteMesh(s, result, tris, has, conforming);
    return 1;
}

}  // namespace

int32_t MakeConformingResult(const CSGOperation& operation, const SingleMesh& result, SingleMesh* conforming)
{
    if (!conforming)
        return -1;
    try {
        // The snap goes by the scale of the call that made the result, the
        // scale its bands were measured in; a result of no Boolean by its
        // own size.
        tol::Scale scale;
        if (!CSGOperationScale::Of(operation, &scale))
            scale = tol::Scale::OfMeshes(&result, nullptr);

        // Written in place unless the result itself is the target; a failed
        // build is overwritten by the copy below.
        SingleMesh scratch(conforming->name);
        SingleMesh* target = conforming == &result ? &scratch : conforming;
        if (Build(result, scale, target) == 1) {
            target->meshType = result.meshType;
            target->origin = result.origin;
            if (target != conforming)
                *conforming = *target;
            return 1;
        }
    } catch (...) {
        LogText(msg::kConformingFailed);
    }
    try {
        if (conforming != &result)
            *conforming = result;
    } catch (...) {
    }
    return 0;
}
