// The conforming form of a Boolean result.
//
// The pass works on the result mesh alone, one step per file of this folder
// (named in brackets):
//  0. [kept_triangles] Triangles that no cut touched (cut pieces have vertices of their own),
//     whose three neighbours no cut touched either, are kept as they are;
//     the steps below see only the others, with the kept triangles' edges
//     counted as matched and their positions never dropped.
//  1. [snap] Snap: positions within the snap distance (a few plane-side bands of
//     the call that made the result) become one position (the nearest
//     earlier one in vertex order), so the two cut points of one seam,
//     computed on its two sides, are one point.
//  2. [snap] Triangles with two corners in one position, or with a corner within the
//     snap distance of the line through the other two, are dropped: once the
//     next step is done their edges are covered by their neighbours.
//  3. [t_junctions] T-junctions: a directed edge that no triangle walks the other way is
//     split at every position lying on it (within half the snap distance)
//     and not nearer to another such edge; such positions are ends of other
//     unmatched edges. Each triangle becomes a polygon with those points on
//     its edges.
//  4. [faces, outlines] Faces: polygons of one plane that meet edge to edge, whose attributes
//     agree where they meet and follow one affine map over the face, are one
//     face, grown from the largest polygon. A face's outline (the edges that
//     no other polygon of the face walks back) is cut into loops.
//  5. [straight_points] A point of an outline shared by exactly two faces, walked straight
//     through by both, is dropped from both (it was made by a cut that ran
//     past the other surface; the line of two planes needs no such points).
//  6. [face_triangulation, polygon_cut] Each face is triangulated anew from its loops: ear clipping, holes
//     bridged to the outer loop. A face that cannot be is cut polygon by
//     polygon; a polygon that passes one position twice is cut as the two
//     rings that meet there.
//  7. [seam_gaps, repeated_triangles, flat_triangles, mend, write_mesh]
//     Narrow loops of edges still unmatched (the two sides of a seam a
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

#include "boolean/conforming/face_triangulation.h"
#include "boolean/conforming/faces.h"
#include "boolean/conforming/flat_triangles.h"
#include "boolean/conforming/mend.h"
#include "boolean/conforming/outlines.h"
#include "boolean/conforming/repeated_triangles.h"
#include "boolean/conforming/seam_gaps.h"
#include "boolean/conforming/snap.h"
#include "boolean/conforming/straight_points.h"
#include "boolean/conforming/surface.h"
#include "boolean/conforming/t_junctions.h"
#include "boolean/conforming/write_mesh.h"
#include "boolean/operation_scale.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/position_snap.h"
#include "geometry/tolerances.h"
#include "mesh/finite.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

using namespace conforming;

// Whether every edge of `tris` is walked once each way (kept triangles
// counted).
bool EveryEdgeMatched(const Surface& s, const Triangles& tris)
{
    const TriangleEdges edges(tris, s.pos.size());
    auto count = [&](int32_t u, int32_t v) { return edges.walked(u, v) + (s.keptEdges.walks(u, v) ? 1 : 0); };
    for (const auto& t : tris)
        for (int k = 0; k < 3; ++k) {
            const int32_t u = t[size_t(k)].pos, v = t[size_t((k + 1) % 3)].pos;
            if (count(u, v) != 1 || count(v, u) != 1)
                return false;
        }
    return true;
}

// What the last call made the result of: a one-sided selection (a surface
// with an open boundary along the other solid), or its inputs as they were
// (solids apart).
struct Made {
    bool oneSided = false;
    bool wholeInputs = false;
};

int32_t Build(const SingleMesh& result, const tol::Scale& scale, const Made& made, SingleMesh* conforming,
              ConformingTrace* trace)
{
    const int32_t nv = result.positionArray.size();
    std::vector<int32_t> refs(size_t(nv), 0);  // triangles at each vertex
    double maxAbs = 0.0;                       // over the positions the triangles use
    for (int32_t t = 0; t < result.triangleArray.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = result.triangleArray[t][k];
            if (v < 0 || v >= nv) {
                LogFormat(msg::kConformingTriangleIndex, int(t), int(v), int(nv));
                return 0;
            }
            // Each position is looked at when first used.
            if (refs[size_t(v)]++ == 0) {
                if (!IsFinite(result.positionArray[v])) {
                    LogFormat(msg::kConformingPositionNotFinite, int(v));
                    return 0;
                }
                maxAbs = std::max(maxAbs, double(tol::MaxAbsCoord(result.positionArray[v])));
            }
        }
    Presence has;
    has.normals = result.hasNormals();
    has.colours1 = result.hasColours1();
    has.colours2 = result.hasColours2();
    has.tex = result.hasTexCoords();

    Surface s;
    s.trace = trace;
    ReadTriangles(result, refs, has, SnapDistance(scale, maxAbs), made.wholeInputs, &s);
    trace->trianglesKept = int64_t(s.kept.size());
    SplitTJunctions(&s);
    Edges edges;
    edges.build(s.polys, int32_t(s.pos.size()));
    Faces f = FindFaces(s, edges, has.any());

    Outlines o;
    const std::vector<char> traced = TraceOutlines(s, edges, f, &o);
    std::vector<char> changed(size_t(f.count()), 0);
    std::vector<std::pair<int32_t, int32_t>> shared;  // faces that dropped a point together
    DropStraightPoints(s, f, traced, &o, &changed, &shared);
    trace->straightPointsDropped = int64_t(shared.size());
    Triangles tris = TriangulateFaces(s, f, o, traced, shared);
    // Repeated triangles and surplus slivers are counted by what went.
    auto removeRepeated = [&]() {
        const size_t before = tris.size();
        RemoveRepeatedTriangles(&tris);
        trace->repeatedTriangles += int64_t(before - tris.size());
    };
    // Gaps, surplus slivers and mended places close what the two sides of
    // a seam left apart. A one-sided selection holds one side only: its
    // unmatched edges are its open boundary, which stays where it is. Where
    // every edge is matched already, none of them has anything to do.
    if (made.oneSided) {
        removeRepeated();
        FlipSliversOffDoubledEdges(s, &tris);
    } else if (EveryEdgeMatched(s, tris)) {
        removeRepeated();
    } else {
        CloseSeamGaps(&s, tol::kSeamGapOfSnap * s.snap, &tris);
        removeRepeated();
        FlipSliversOffDoubledEdges(s, &tris);
        const size_t beforeSlivers = tris.size();
        if (DropSurplusFlatTriangles(s, &tris)) {
            trace->surplusSlivers += int64_t(beforeSlivers - tris.size());
            // Slivers dropped can leave narrow loops of their own.
            CloseSeamGaps(&s, tol::kSeamGapOfSnap * s.snap, &tris);
            removeRepeated();
        }
        MendUnmatchedEdges(&s, &tris);
    }
    WriteMesh(s, result, tris, has, conforming);
    return 1;
}

}  // namespace

int32_t MakeConformingResult(const CSGOperation& operation, const SingleMesh& result, SingleMesh* conforming)
{
    return MakeConformingResult(operation, result, conforming, nullptr);
}

int32_t MakeConformingResult(const CSGOperation& operation, const SingleMesh& result, SingleMesh* conforming,
                             ConformingTrace* trace)
{
    // Counted here, and handed out whole: a trace of a failed call is empty.
    ConformingTrace counts;
    if (trace)
        *trace = ConformingTrace();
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
        Made made;
        made.oneSided = CSGOperationScale::IsOneSidedResult(operation, result);
        made.wholeInputs = CSGOperationScale::IsUncutResult(operation, result);
        if (Build(result, scale, made, target, &counts) == 1) {
            if (trace)
                *trace = counts;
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
