#include "cutting/separate_intersect_tris.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>
#include <vector>


#include "cutting/tri_box_tree.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "mesh/tri_tri_contact.h"

namespace {

constexpr int kContactCross = 1;
constexpr int kContactCoplanar = 2;

// The B triangles that got a first contact of some kind, ordered as the scan
// over (A index, B index) meets them.
std::vector<int32_t> ByFirstContact(const std::vector<int32_t>& firstContact, const std::vector<bool>& take)
{
    std::vector<std::pair<int32_t, int32_t>> keyed;
    for (size_t j = 0; j < firstContact.size(); ++j)
        if (take[j])
            keyed.emplace_back(firstContact[j], static_cast<int32_t>(j));
    std::sort(keyed.begin(), keyed.end());
    std::vector<int32_t> list;
    list.reserve(keyed.size());
    for (const auto& k : keyed)
        list.push_back(k.second);
    return list;
}

void FillOutput(SingleMesh& out, const SingleMesh& source, const std::vector<int32_t>& list)
{
    out = source;
    out.triangleArray.removeAll();
    out.triangleArray.reserve(static_cast<int32_t>(list.size()));
    for (int32_t i : list)
        out.triangleArray.add(source.triangleArray[i]);
}

struct Corners3 {
    Vector3 v[3];
};

Corners3 CornerVectors(const float c[3][3])
{
    Corners3 out;
    for (int k = 0; k < 3; ++k)
        out.v[k] = Vector3(c[k][0], c[k][1], c[k][2]);
    return out;
}

// Whether the normals of a and b are parallel or opposite within
// kCoplanarCandidateAngle, in double.
bool NearlyParallel(const float a[3][3], const float b[3][3])
{
    double n[2][3];
    const float(*t[2])[3] = {a, b};
    for (int m = 0; m < 2; ++m) {
        const double ux = double(t[m][1][0]) - t[m][0][0], uy = double(t[m][1][1]) - t[m][0][1],
                     uz = double(t[m][1][2]) - t[m][0][2];
        const double vx = double(t[m][2][0]) - t[m][0][0], vy = double(t[m][2][1]) - t[m][0][1],
                     vz = double(t[m][2][2]) - t[m][0][2];
        n[m][0] = uy * vz - uz * vy;
        n[m][1] = uz * vx - ux * vz;
        n[m][2] = ux * vy - uy * vx;
    }
    const double dot = n[0][0] * n[1][0] + n[0][1] * n[1][1] + n[0][2] * n[1][2];
    const double la = n[0][0] * n[0][0] + n[0][1] * n[0][1] + n[0][2] * n[0][2];
    const double lb = n[1][0] * n[1][0] + n[1][1] * n[1][1] + n[1][2] * n[1][2];
    const double c = std::cos(tol::kCoplanarCandidateAngle);
    return dot * dot >= c * c * la * lb && la > 0.0 && lb > 0.0;
}

// Removes the marked triangles, keeping the order of the others.
void RemoveMarked(SingleMesh& m, const std::vector<bool>& moved)
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m.triangleArray.size(); ++i)
        if (!moved[static_cast<size_t>(i)])
            m.triangleArray[kept++] = m.triangleArray[i];
    m.triangleArray.setSize(kept);
}

}  // namespace

int ContactKind(const float a[3][3], const float b[3][3], double band)
{
    // Triangles in one plane by the call's rule are judged in that plane:
    // they touch when their projections meet. Only nearly parallel ones can
    // be (kCoplanarCandidateAngle), and two whose projections are apart are
    // apart in space whatever their planes.
    if (NearlyParallel(a, b)) {
        const Corners3 ca = CornerVectors(a), cb = CornerVectors(b);
        if (!OverlapInProjection(ca.v, cb.v, band))
            return 0;
        if (CoplanarPair(ca.v, cb.v, band))
            return kContactCoplanar;
    }
    // Otherwise the overlap test tells whether they touch; touching, they
    // cross.
    return nodiv_tri_tri_intersect(a[0], a[1], a[2], b[0], b[1], b[2]) != 0 ? kContactCross : 0;
}

int32_t SeparateIntersectTris(SingleMesh* copyA, SingleMesh* copyB, SingleMesh* meshAIntersect,
                              SingleMesh* meshBIntersect, SingleMesh* coplaneA, SingleMesh* coplaneB,
                              const TriBoxTree* indexA, const TriBoxTree* indexB)
{
    if (!copyA || !copyB || !meshAIntersect || !meshBIntersect || !coplaneA || !coplaneB)
        return 0;

    const int32_t nA = copyA->triangleArray.size();
    const int32_t nB = copyB->triangleArray.size();
    const tol::StageScale stageScale(copyA, copyB);
    const float pad = tol::CallScale().ContactBoxPad();
    const double band = tol::CallScale().PlaneSide();
    TriBoxTree ownA, ownB;
    if (!indexA) {
        ownA.Build(*copyA, pad);
        indexA = &ownA;
    }
    if (!indexB) {
        ownB.Build(*copyB, pad);
        indexB = &ownB;
    }
    // The pairs whose boxes overlap, in the order the descent meets them. The
    // lists only depend on which contacts exist and, for B, on the lowest A
    // index of each kind, so the pairs need not be put into scan order.
    std::vector<std::pair<int32_t, int32_t>> pairs;
    indexA->CollidePairs(*indexB, pairs);

    std::vector<int> contactA(static_cast<size_t>(nA), 0);  // bit set of kContact*
    std::vector<int32_t> firstCrossB(static_cast<size_t>(nB), INT_MAX);
    std::vector<int32_t> firstCoplanarB(static_cast<size_t>(nB), INT_MAX);
    float a[3][3];
    float b[3][3];
    int32_t cornersOf = -1;
    for (const auto& [i, j] : pairs) {
        if (i != cornersOf) {
            LoadTriangleCorners(*copyA, i, a);
            cornersOf = i;
        }
        LoadTriangleCorners(*copyB, j, b);
        const int code = ContactKind(a, b, band);
        if (code == kContactCross) {
            contactA[static_cast<size_t>(i)] |= kContactCross;
            // The scan over every pair would meet the lowest A index first.
            firstCrossB[static_cast<size_t>(j)] = std::min(firstCrossB[static_cast<size_t>(j)], i);
        } else if (code == kContactCoplanar) {
            contactA[static_cast<size_t>(i)] |= kContactCoplanar;
            firstCoplanarB[static_cast<size_t>(j)] = std::min(firstCoplanarB[static_cast<size_t>(j)], i);
        }
    }

    std::vector<int32_t> crossA, coplanarA;
    std::vector<bool> movedA(static_cast<size_t>(nA), false);
    for (int32_t i = 0; i < nA; ++i) {
        const int c = contactA[static_cast<size_t>(i)];
        if (c & kContactCoplanar)
            coplanarA.push_back(i);
        else if (c & kContactCross)
            crossA.push_back(i);
        movedA[static_cast<size_t>(i)] = c != 0;
    }
    std::vector<bool> isCrossB(static_cast<size_t>(nB)), isCoplanarB(static_cast<size_t>(nB)),
        movedB(static_cast<size_t>(nB));
    for (size_t j = 0; j < static_cast<size_t>(nB); ++j) {
        isCoplanarB[j] = firstCoplanarB[j] != INT_MAX;
        isCrossB[j] = !isCoplanarB[j] && firstCrossB[j] != INT_MAX;
        movedB[j] = isCoplanarB[j] || isCrossB[j];
    }
    const std::vector<int32_t> crossB = ByFirstContact(firstCrossB, isCrossB);
    const std::vector<int32_t> coplanarB = ByFirstContact(firstCoplanarB, isCoplanarB);

    FillOutput(*meshAIntersect, *copyA, crossA);
    FillOutput(*meshBIntersect, *copyB, crossB);
    FillOutput(*coplaneA, *copyA, coplanarA);
    FillOutput(*coplaneB, *copyB, coplanarB);
    RemoveMarked(*copyA, movedA);
    RemoveMarked(*copyB, movedB);
    return 1;
}
