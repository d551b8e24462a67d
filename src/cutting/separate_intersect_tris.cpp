#include "cutting/separate_intersect_tris.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>


#include "cutting/tri_box_tree.h"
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

int32_t SeparateIntersectTris(SingleMesh* copyA, SingleMesh* copyB, SingleMesh* meshAIntersect,
                              SingleMesh* meshBIntersect, SingleMesh* coplaneA, SingleMesh* coplaneB,
                              const TriBoxTree* indexA, const TriBoxTree* indexB)
{
    if (!copyA || !copyB || !meshAIntersect || !meshBIntersect || !coplaneA || !coplaneB)
        return 0;

    const int32_t nA = copyA->triangleArray.size();
    const int32_t nB = copyB->triangleArray.size();
    const float pad = ContactBoxPad(copyA, copyB);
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
        const TriTriContact contact = ClassifyTriTriContact(a, b);
        if (contact == TRI_TRI_CROSSING) {
            contactA[static_cast<size_t>(i)] |= kContactCross;
            // The scan over every pair would meet the lowest A index first.
            firstCrossB[static_cast<size_t>(j)] = std::min(firstCrossB[static_cast<size_t>(j)], i);
        } else if (contact == TRI_TRI_COPLANAR) {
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
