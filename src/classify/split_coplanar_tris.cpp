#include "classify/split_coplanar_tris.h"

#include <algorithm>
#include <memory>
#include <cmath>
#include <vector>

#include <meshcsg/Radian.h>

#include "classify/partner_cover.h"
#include "geometry/dominant_axis.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "mesh/repeated_triangles.h"
#include "mesh/tri_box_tree.h"
#include "mesh/triangle_access.h"
#include "splitter/piece_builder.h"
#include "splitter/tri_splitter.h"

namespace {

// True when t and u, two triangles of one plane, overlap by more than `eps`
// in every direction of that plane: they share area, not just an edge or a
// corner. Separating-axis test on the projection that drops the largest
// component of t's normal, in double.
bool ShareArea(const CTriangle& t, const CTriangle& u, double eps)
{
    const Vector3& n = t.normal;
    const int drop = DominantAxis(n);
    const int ax = drop == 0 ? 1 : 0, ay = drop == 2 ? 1 : 2;
    double p[2][3][2];
    for (int c = 0; c < 3; ++c) {
        p[0][c][0] = t.vertex[c][ax];
        p[0][c][1] = t.vertex[c][ay];
        p[1][c][0] = u.vertex[c][ax];
        p[1][c][1] = u.vertex[c][ay];
    }
    for (int owner = 0; owner < 2; ++owner)
        for (int e = 0; e < 3; ++e) {
            const double* a = p[owner][e];
            const double* b = p[owner][(e + 1) % 3];
            const double axis[2] = {b[1] - a[1], a[0] - b[0]};
            const double len = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1]);
            if (!(len > 0.0))
                continue;
            double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
            for (int m = 0; m < 2; ++m)
                for (int c = 0; c < 3; ++c) {
                    const double d = (p[m][c][0] * axis[0] + p[m][c][1] * axis[1]) / len;
                    lo[m] = d < lo[m] ? d : lo[m];
                    hi[m] = d > hi[m] ? d : hi[m];
                }
            const double top = hi[0] < hi[1] ? hi[0] : hi[1];
            const double bottom = lo[0] > lo[1] ? lo[0] : lo[1];
            if (!(top - bottom > eps))
                return false;
        }
    return true;
}

// True when every corner of t lies inside u or within `eps` of its edges, t
// and u being triangles of one plane; u may wind either way. The clipping of
// t by such a partner would give t whole as its covered part.
bool Contains(const CTriangle& u, const CTriangle& t, double eps)
{
    const Vector3& n = u.normal;
    const int drop = DominantAxis(n);
    const int ax = drop == 0 ? 1 : 0, ay = drop == 2 ? 1 : 2;
    double q[3][2];
    for (int c = 0; c < 3; ++c) {
        q[c][0] = u.vertex[c][ax];
        q[c][1] = u.vertex[c][ay];
    }
    const double area2 = (q[1][0] - q[0][0]) * (q[2][1] - q[0][1]) - (q[1][1] - q[0][1]) * (q[2][0] - q[0][0]);
    if (area2 == 0.0)
        return false;
    const double sign = area2 > 0.0 ? 1.0 : -1.0;
    for (int e = 0; e < 3; ++e) {
        const double* a = q[e];
        const double* b = q[(e + 1) % 3];
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double len = std::sqrt(dx * dx + dy * dy);
        for (int c = 0; c < 3; ++c) {
            const double px = double(t.vertex[c][ax]) - a[0], py = double(t.vertex[c][ay]) - a[1];
            if (sign * (dx * py - dy * px) < -eps * len)
                return false;
        }
    }
    return true;
}

struct Partners {
    TriangleList tris;
    std::vector<bool> opposite;  // faces the other way: clip with reversed corners
};

struct Scratch {
    Partners partners;
    std::vector<int32_t> candidates;
    PartnerCover cover;
    double touch = 0.0;  // the call's CoplanarTouch
};

// Splits t by its partners: whole to the first partner that contains it, else
// cut along the outline of the partners' union.
void ClipByPartners(const CTriangle& t, Scratch& s, TriangleList& covered, TriangleList* coveredOpposite,
                    TriangleList& uncovered)
{
    for (size_t k = 0; k < s.partners.tris.size(); ++k)
        if (Contains(s.partners.tris[k], t, s.touch)) {
            TriangleList* inside = s.partners.opposite[k] ? coveredOpposite : &covered;
            if (inside)
                inside->push_back(t);
            return;
        }
    s.cover.Split(t, s.partners.tris, s.partners.opposite, s.touch, &covered, coveredOpposite, uncovered);
}

// Splits t by its partners among the triangles `candidates` of `theirs`.
void SplitOne(const CTriangle& t, const SingleMesh& theirs, std::vector<int32_t>& candidates, Scratch& s,
              TriangleList& covered, TriangleList* coveredOpposite, TriangleList& uncovered)
{
    const double band = tol::CallScale().PlaneSide();
    CTriangle u;
    s.partners.tris.clear();
    s.partners.opposite.clear();
    // A neighbour that only touches t covers nothing; clipping by it would
    // only cut t into more uncovered pieces. Tested first, on the corners
    // alone, as it rejects most candidates of a face; the few that pass are
    // put into index order.
    size_t kept = 0;
    for (int32_t j : candidates) {
        for (int c = 0; c < 3; ++c)
            u.vertex[c] = theirs.positionArray[theirs.triangleArray[j][c]];
        if (ShareArea(t, u, s.touch))
            candidates[kept++] = j;
    }
    candidates.resize(kept);
    std::sort(candidates.begin(), candidates.end());
    for (int32_t j : candidates) {
        for (int c = 0; c < 3; ++c)
            u.vertex[c] = theirs.positionArray[theirs.triangleArray[j][c]];
        // A triangle in another plane (the far face of a box of equal
        // height, a face meeting t at an angle) is no partner: it cannot
        // cover any of t. The test is the call's coplanarity rule, the one
        // the contact search sorted the pair by.
        if (!CoplanarPair(t.vertex, u.vertex, band))
            continue;
        u.SetFromMesh(&theirs, j);
        s.partners.tris.push_back(u);
        s.partners.opposite.push_back(t.normal.dotProduct(u.normal) < 0.0f);
    }
    if (s.partners.tris.empty())
        uncovered.push_back(t);
    else
        ClipByPartners(t, s, covered, coveredOpposite, uncovered);
}

void SplitPass(const SingleMesh& mine, const SingleMesh& theirs, float pad, Scratch& s, TriangleList& uncovered,
               TriangleList& covered, TriangleList* coveredOpposite)
{
    TriBoxTree theirTree;
    theirTree.Build(theirs, pad);
    RepeatFilter repeats(theirs);
    CTriangle t;
    for (int32_t i = 0; i < mine.triangleArray.size(); ++i) {
        if (!TriangleIndicesValid(mine, i))
            continue;
        t.SetFromMesh(&mine, i);
        s.candidates.clear();
        theirTree.Query(TriangleBox(mine, i, pad), s.candidates);
        // Copies of one partner cover the same area facing the same way: one
        // of them does.
        repeats.Drop(s.candidates);
        SplitOne(t, theirs, s.candidates, s, covered, coveredOpposite, uncovered);
    }
}

}  // namespace

struct CoplanarPartnerSplit::Work : Scratch {};

CoplanarPartnerSplit::CoplanarPartnerSplit() : mWork(new Work)
{
    mWork->touch = tol::CallScale().CoplanarTouch();
}

CoplanarPartnerSplit::~CoplanarPartnerSplit() = default;

void CoplanarPartnerSplit::Split(const CTriangle& t, const SingleMesh& theirs, std::vector<int32_t>& candidates,
                                 TriangleList& covered, TriangleList* coveredOpposite, TriangleList& uncovered)
{
    SplitOne(t, theirs, candidates, *mWork, covered, coveredOpposite, uncovered);
}

int32_t SplitCoplanarTris(const SingleMesh* coplaneA, const SingleMesh* coplaneB, TriangleList* uncoveredA,
                          TriangleList* uncoveredB, TriangleList* coveredA, TriangleList* coveredB,
                          TriangleList* coveredOppositeA, TriangleList* coveredOppositeB)
{
    if (!coplaneA || !coplaneB || !uncoveredA || !uncoveredB || !coveredA || !coveredB)
        return 0;
    const tol::StageScale stageScale(coplaneA, coplaneB);
    const float pad = tol::CallScale().ContactBoxPad();
    const double touch = tol::CallScale().CoplanarTouch();
    Scratch scratch;
    scratch.touch = touch;
    SplitPass(*coplaneA, *coplaneB, pad, scratch, *uncoveredA, *coveredA, coveredOppositeA);
    SplitPass(*coplaneB, *coplaneA, pad, scratch, *uncoveredB, *coveredB, coveredOppositeB);
    return 1;
}
