#include "classify/split_coplanar_tris.h"

#include <vector>

#include <meshcsg/Radian.h>

#include "cutting/tri_box_tree.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "splitter/tri_splitter.h"

namespace {

struct Partners {
    TriangleList tris;
    std::vector<bool> opposite;  // faces the other way: clip with reversed corners
};

struct Scratch {
    Partners partners;
    std::vector<int32_t> candidates;
    TriangleList remainder;
    TriangleList next;
    TriangleList dropped;
};

// Clips t against its partners in order; covered pieces go to the list of the
// partner's orientation, the rest to uncovered.
void ClipByPartners(const CTriangle& t, Scratch& s, TriangleList& covered, TriangleList* coveredOpposite,
                    TriangleList& uncovered)
{
    s.remainder.clear();
    s.remainder.push_back(t);
    for (size_t k = 0; k < s.partners.tris.size() && !s.remainder.empty(); ++k) {
        const bool reversed = s.partners.opposite[k];
        TriangleList* inside = reversed ? coveredOpposite : &covered;
        if (inside == nullptr) {
            s.dropped.clear();
            inside = &s.dropped;
        }
        s.next.clear();
        for (const CTriangle& piece : s.remainder) {
            // A partner that contains t contains its pieces, so a failure here is
            // a degenerate cutter; the piece then goes on as if it had missed.
            if (CTriSplitter::SplitOneTriByCOTri(piece, s.partners.tris[k], *inside, s.next, reversed) == 0)
                s.next.push_back(piece);
        }
        s.remainder.swap(s.next);
    }
    uncovered.insert(uncovered.end(), s.remainder.begin(), s.remainder.end());
}

void SplitPass(const SingleMesh& mine, const SingleMesh& theirs, float pad, Scratch& s, TriangleList& uncovered,
               TriangleList& covered, TriangleList* coveredOpposite)
{
    TriBoxTree theirTree;
    theirTree.Build(theirs, pad);
    const Radian tolerance(tol::kAxisAngle);
    CTriangle t;
    CTriangle u;
    for (int32_t i = 0; i < mine.triangleArray.size(); ++i) {
        if (!TriangleIndicesValid(mine, i))
            continue;
        t.SetFromMesh(&mine, i);
        s.partners.tris.clear();
        s.partners.opposite.clear();
        s.candidates.clear();
        theirTree.QuerySorted(TriangleBox(mine, i, pad), s.candidates);
        for (int32_t j : s.candidates) {
            u.SetFromMesh(&theirs, j);
            const bool same = t.normal.directionEquals(u.normal, tolerance);
            const bool opposite = !same && t.normal.directionEquals(-u.normal, tolerance);
            if (!same && !opposite)
                continue;
            // A parallel triangle in another plane (the far face of a box of
            // equal height) is no partner: it cannot cover any of t.
            const CTriPlane plane(u.vertex[0], u.vertex[1], u.vertex[2]);
            if (t.JudeSideOfPlane(&plane) != TRI_PLANE_COPLANE)
                continue;
            s.partners.tris.push_back(u);
            s.partners.opposite.push_back(opposite);
        }
        if (s.partners.tris.empty())
            uncovered.push_back(t);
        else
            ClipByPartners(t, s, covered, coveredOpposite, uncovered);
    }
}

}  // namespace

int32_t SplitCoplanarTris(const SingleMesh* coplaneA, const SingleMesh* coplaneB, TriangleList* uncoveredA,
                          TriangleList* uncoveredB, TriangleList* coveredA, TriangleList* coveredB,
                          TriangleList* coveredOppositeA, TriangleList* coveredOppositeB)
{
    if (!coplaneA || !coplaneB || !uncoveredA || !uncoveredB || !coveredA || !coveredB)
        return 0;
    const float pad = ContactBoxPad(coplaneA, coplaneB);
    Scratch scratch;
    SplitPass(*coplaneA, *coplaneB, pad, scratch, *uncoveredA, *coveredA, coveredOppositeA);
    SplitPass(*coplaneB, *coplaneA, pad, scratch, *uncoveredB, *coveredB, coveredOppositeB);
    return 1;
}
