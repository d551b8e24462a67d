#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>
#include <meshcsg/Vector3.h>

#include "cutting/cut_layout.h"
#include "mesh/tri_box_tree.h"

// What one ray from a sample point says about the side of the other solid on
// which the point lies. The ray is judged by its nearest hit: in front of
// that triangle (where its normal points) the point is outside, behind it
// inside.
enum RayVerdict {
    RAY_MISSES = 0,            // meets no triangle: outside
    RAY_OUTSIDE = 1,           // nearest hit clear, point in front of it
    RAY_INSIDE = 2,            // nearest hit clear, point behind it
    RAY_UNCLEAR_ON_PLANE = 3,  // point within the plane-side band of the hit triangle's plane
    RAY_UNCLEAR_GRAZING = 4,   // ray nearly in the hit triangle's plane
    RAY_UNCLEAR_NEAR_EDGE = 5, // hit on or next to an edge or corner of the hit triangle
    RAY_UNCLEAR_TIED_HITS = 6  // several hits at the nearest distance disagree on the side
};

// A solid that rays are cast against: its triangles in a box hierarchy,
// built here or handed in (built over this solid, boxes widened by at least
// the call's contact pad). The solid, and a handed-in hierarchy, must outlive
// the target and stay unchanged.
class RayTarget {
public:
    // frameOffset: the largest absolute coordinate of the shift that moved the
    // solid into the working frame (0 when it was not moved).
    explicit RayTarget(const SingleMesh& solid, const TriBoxTree* prebuilt = nullptr, float frameOffset = 0.0f);

    const SingleMesh& solid;

private:
    TriBoxTree mOwn;

public:
    const TriBoxTree& index;

    struct Hit {
        float distance;
        int32_t tri;
        Vector3 point;
    };
    // Scratch of the const queries, kept to spare an allocation per ray. It
    // makes those queries unsafe to run from two threads on one object: each
    // call of the Boolean has an object of its own.
    mutable std::vector<Hit> hits;            // scratch of one ray
    mutable std::vector<int32_t> candidates;  // scratch of one surface look-up

    // Distance from a face within which a point lies on the surface: the
    // call's plane-side band (tol::Scale; a target built outside a call takes
    // its solid's scale), so that the rounding of large coordinates still
    // counts as on the face.
    double surfaceBand() const { return mSurfaceBand; }
    // How far a ray looks for hits, and the distance within which two hits
    // count as one: by the call's scale.
    float reach() const { return mReach; }
    double tie() const { return mTie; }
    // Whether being within that band tells shared surface: the band is at
    // least kSharedSurfaceRoundings roundings of the caller's coordinates.
    bool surfaceBandReliable() const { return mSurfaceBandReliable; }

private:
    double mSurfaceBand = 0.0;
    bool mSurfaceBandReliable = true;
    float mReach = 0.0f;
    double mTie = 0.0;
};

// Whether `point` lies on the target solid's surface, and if so whether that
// surface faces the way of `normal` (the normal of the piece the point was
// sampled from). On the surface means within target.surfaceBand() of the
// plane of one of its triangles, over that triangle, and that triangle
// parallel or opposite to `normal` within kOrientAngle -- or, given the
// piece's `corners`, within kCoplanarCandidateAngle when all three corners
// lie within the band of that triangle's plane (a piece that thin against a
// face is in its plane at the call's resolution); of several such triangles
// the one nearest in plane distance (then the lowest index) decides.
//
// Given `own`, the piece's own solid, such a triangle is shared surface only
// when it lies in one plane (CoplanarPair) with the triangle of the own solid
// that the piece is part of. Otherwise the two faces cross, the cut parted
// the piece along the triangle's plane to within the crossing band, and the
// piece lies on one side of it: NEAR_IN_FRONT or NEAR_BEHIND, by the sides
// of its corners (a piece with corners beyond that band on both sides goes
// by the facing). A triangle of shared surface is preferred to a crossing one.
enum SurfaceFacing {
    NOT_ON_SURFACE = 0,
    ON_SAME_FACING = 1,
    ON_OPPOSITE_FACING = 2,
    NEAR_IN_FRONT = 3,  // near a face crossing the piece's own, in front of it: outside
    NEAR_BEHIND = 4     // the same behind it: inside
};
SurfaceFacing SurfaceFacingAt(const RayTarget& target, const Vector3& point, const Vector3& normal,
                              const Vector3* corners = nullptr, const RayTarget* own = nullptr);

// One ray from `origin` along the unit `direction` against the solid. For
// the unclear verdicts other than RAY_UNCLEAR_ON_PLANE, *lean receives the
// side that the nearest hit suggests (RAY_OUTSIDE or RAY_INSIDE); otherwise
// it receives the verdict itself. Of several hits at exactly the nearest
// distance, the one of the lowest triangle index is the nearest.
RayVerdict CastClassifyingRay(const RayTarget& target, const Vector3& origin, const Vector3& direction,
                              RayVerdict* lean);

// Side of `point` against the target solid: the +X ray first; while its
// verdict is unclear, a ray from the same point along the next of a fixed
// list of directions that run along no axis. The first clear verdict decides.
// When none is clear, the leanings of the unclear rays vote (rays starting on
// the surface abstain) and inside needs a strict majority; with no votes the
// point counts as outside. A point on the surface itself has no side: the
// first direction whose ray leaves the surface clearly decides.
// Returns true when the point lies inside; *clear (may be null) tells whether
// a clear verdict decided.
bool PointInsideByRays(const RayTarget& target, const Vector3& point, bool* clear = nullptr);

// Sorts every triangle of the working copies into the staging meshes:
// copyA's triangles against solid B (meshB) into mAinB / mAoutB, copyB's
// against solid A (meshA) into mBinA / mBoutA. Each staging mesh is first
// assigned the whole of its side's copy and then holds the index triples,
// unchanged and in index order, of the triangles of its side; every valid
// triangle lands in exactly one of its side's two meshes, none is dropped.
// The sample point of a triangle is P0/2 + P1/4 + P2/4.
//
// A cut piece whose sample point lies on the other solid's surface is shared
// surface that the coplanar split did not catch (its clipping against a
// partner can leave a piece along the partner's edge uncovered when the two
// faces differ by rounding), and rays cannot tell its side. The rule is
// used only while the band is reliable (RayTarget::surfaceBandReliable, with
// frameOffset the largest absolute coordinate of the shift that moved both
// solids into the working frame); otherwise rays decide. It goes as the
// coplanar split sends shared surface: a piece of A on a face of B that
// faces the same way counts as inside B (so that the intersection and
// A-inside-B keep it), the matching piece of B as outside A (so that the
// union keeps it), and pieces on a face that faces the opposite way count as
// outside (solids touching face to face share no volume).
//
// The copies are expected as the pipeline leaves them: triangles that touch
// nothing of the other solid keep their input's shared vertices, and cut
// pieces have vertices of their own. Triangles that share a vertex index
// then lie on one side: the connected surface they form touches nothing of
// the other solid, so it cannot cross it. Rays are cast from the sample point of
// the first triangle of each such patch, in index order, and from the next
// ones (up to kRayPatchTries) while the verdict is not clear; the first clear
// verdict, or else the first triangle's, holds for the whole patch.
//
// layoutA / layoutB (may be null: every triangle a cut piece of its own)
// tell how the cut left copyA / copyB (cutting/cut_layout.h). Among the
// untouched triangles, those that share a vertex position join one patch
// even when their vertex indices differ, as in meshes read without shared
// vertices. Cut pieces never join by position: pieces on the two sides of
// the cut meet at the same crossing points; the pieces of one face join one
// patch, as no seam runs through a face. The pieces of triangles lying in a
// face of the other solid that lie on its surface go by the facing of that
// surface even where it crosses their own face.
//
// indexA / indexB, when given, are box hierarchies over meshA / meshB as
// RayTarget takes them; otherwise they are built here.
//
// Returns 1, or 0 when an argument is null (nothing changed).
int32_t ClassifyByRay(const SingleMesh* meshA, const SingleMesh* meshB, const SingleMesh* copyA,
                      const SingleMesh* copyB, SingleMesh* mAinB, SingleMesh* mAoutB, SingleMesh* mBinA,
                      SingleMesh* mBoutA, const TriBoxTree* indexA = nullptr, const TriBoxTree* indexB = nullptr,
                      const CutLayout* layoutA = nullptr, const CutLayout* layoutB = nullptr,
                      float frameOffset = 0.0f);

// ClassifyByRay for a caller done with copyA and copyB: the same staging
// meshes, but each outside mesh takes its copy's vertex arrays instead of a
// copy of them, and the copies are left holding only their triangles. A copy
// that is also a staging mesh, an input solid or the other copy is copied as
// by ClassifyByRay.
int32_t ClassifyByRayTakingCopies(const SingleMesh* meshA, const SingleMesh* meshB, SingleMesh* copyA,
                                  SingleMesh* copyB, SingleMesh* mAinB, SingleMesh* mAoutB, SingleMesh* mBinA,
                                  SingleMesh* mBoutA, const TriBoxTree* indexA, const TriBoxTree* indexB,
                                  const CutLayout* layoutA, const CutLayout* layoutB, float frameOffset);
