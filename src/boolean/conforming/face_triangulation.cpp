// Step 6 of the conforming pass: each face triangulated anew from its
// outline, holes bridged to the outer loop; a face that cannot be is cut
// polygon by polygon.

#include "boolean/conforming/face_triangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "boolean/conforming/polygon_cut.h"
#include "geometry/polygon_triangulation.h"
#include "geometry/tolerances.h"

namespace conforming {

namespace {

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
    // In a result the cut closed: the faces using each position,
    // facesAt[facesAtStart[p] .. facesAtStart[p + 1] - 1].
    std::vector<int32_t> facesAtStart, facesAt;
};

// The faces using each position, for SpansASeam: filed by position in the
// order of the polygons (a face may be listed more than once).
void FileFacesAtPositions(const Surface& s, const Faces& f, FaceWork* w)
{
    const size_t n = s.pos.size();
    w->facesAtStart.assign(n + 1, 0);
    for (const Corner& c : s.polys.corners)
        ++w->facesAtStart[size_t(c.pos) + 1];
    for (size_t v = 0; v < n; ++v)
        w->facesAtStart[v + 1] += w->facesAtStart[v];
    w->facesAt.resize(s.polys.corners.size());
    std::vector<int32_t> fill(w->facesAtStart.begin(), w->facesAtStart.end() - 1);
    for (int32_t p = 0; p < s.polys.count(); ++p)
        for (int32_t c = s.polys.start[size_t(p)]; c < s.polys.start[size_t(p) + 1]; ++c)
            w->facesAt[size_t(fill[size_t(s.polys.corners[size_t(c)].pos)]++)] = f.faceOf[size_t(p)];
}

// Whether the triangle's three corners are all points of one other face
// than `face` that meets it at a small angle (within the contact search's
// coplanar candidate angle, in another plane): points of the seam between
// the two, whose rounding puts them off one line by the rounding over that
// angle, where a triangle lies in both faces' planes.
bool SpansASeam(const Faces& f, const FaceWork& w, int32_t face, const Corner& a, const Corner& b, const Corner& c)
{
    static const double smallAngle = std::cos(tol::kCoplanarCandidateAngle);
    auto uses = [&](int32_t pos, int32_t g) {
        const auto first = w.facesAt.begin() + w.facesAtStart[size_t(pos)];
        const auto last = w.facesAt.begin() + w.facesAtStart[size_t(pos) + 1];
        return std::find(first, last, g) != last;
    };
    for (int32_t i = w.facesAtStart[size_t(a.pos)]; i < w.facesAtStart[size_t(a.pos) + 1]; ++i) {
        const int32_t g = w.facesAt[size_t(i)];
        if (g == face)
            continue;
        const double cosine = std::fabs(Dot(f.normal[size_t(g)], f.normal[size_t(face)]));
        if (cosine >= smallAngle && cosine < tol::kSameFacePlaneCosine && uses(b.pos, g) && uses(c.pos, g))
            return true;
    }
    return false;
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
            const size_t before = local.size();
            if (!TriangulatePolygon(pts, rings[outers[k]], holesHere, s.snap, &local)) {
                if (!TriangulatePolygon(pts, rings[outers[k]], holesHere, 0.0, &local))
                    return false;
                ++s.trace->earsByExactTurns;
            }
            // In a result the cut closed, an outline may run along a seam of
            // faces meeting at a small angle, its points off one line by the
            // rounding over that angle: an ear spanning three points of that
            // seam lies in both faces' planes and folds over the other face.
            // And the snap joined none of its points, so an ear by exact
            // turns may be a needle without a normal in float. Such a face
            // keeps the cut's own triangles.
            for (size_t t = before; t < local.size(); ++t) {
                const Corner &a = cornerOf[size_t(local[t][0])], &b = cornerOf[size_t(local[t][1])],
                             &c = cornerOf[size_t(local[t][2])];
                if ((s.closedByCut && SpansASeam(f, *w, face, a, b, c)) ||
                    !HasFloatNormal(s.pos[size_t(a.pos)], s.pos[size_t(b.pos)], s.pos[size_t(c.pos)]))
                    return false;
            }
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
    if (!cut())
        return false;
    ++s.trace->loopsSplitAtRepeats;
    return true;
}

}  // namespace

Triangles TriangulateFaces(const Surface& s, const Faces& f, const Outlines& o, const std::vector<char>& traced,
                           const std::vector<std::pair<int32_t, int32_t>>& shared)
{
    FaceWork work;
    if (s.closedByCut)
        FileFacesAtPositions(s, f, &work);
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
            !TriangulateFace(s, f, o, face, o.loopsOf(face), o.loopCount(face), false, &work, &cut)) {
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
            ++s.trace->facesRetriangulated;
            continue;
        }
        if (traced[size_t(face)] && TriangulateFace(s, f, o, face, o.loopsOf(face), o.loopCount(face), true, &work, &tris)) {
            ++s.trace->facesRetriangulated;
            ++s.trace->facesRestored;
            continue;
        }
        if (f.merged[size_t(face)])
            ++s.trace->facesCutByPolygon;
        for (int32_t i = f.start[size_t(face)]; i < f.start[size_t(face) + 1]; ++i)
            CutPolygon(s, &s.polys.corners[size_t(s.polys.start[size_t(f.list[size_t(i)])])],
                       s.polys.size(f.list[size_t(i)]), &tris);
    }
    return tris;
}

}  // namespace conforming
