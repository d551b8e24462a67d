// The touching-pair search of two solids, narrowed by the triangle trees.
//
// Notation: A and B are the two working copies; a "candidate" of A is a
// triangle of A that occurs in at least one pair the trees report as
// colliding, likewise for B. A triangle "crosses" when it meets a triangle
// of the other solid out of plane (TRI_TRI_CROSSING by ContactKind), it is "coplanar" when it
// lies in the plane of a triangle of the other solid by the call's rule and
// overlaps it (TRI_TRI_COPLANAR).
//
// The result is the one of the scan of every candidate of A (outer, in order
// of first occurrence in the pair list) against every candidate of B (inner,
// same order). Only combinations the trees report can touch, since the trees
// report every touching pair; so the reported pairs are deduplicated, put
// into that scan order and tested alone. The cost grows with the number of
// reported pairs, not with the product of the candidate counts.

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ObbTree.h>

#include "cutting/separate_intersect_tris.h"
#include "geometry/tolerances.h"
#include "mesh/tri_tri_contact.h"
#include "mesh/triangle_access.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace {

// The contact lists of one mesh. Each list keeps the order in which its
// triangles were first met and holds a triangle at most once; membership is a
// flag per triangle index.
class ContactLists {
public:
    explicit ContactLists(int32_t triangleCount)
        : mInCrossing(static_cast<size_t>(triangleCount), 0), mInCoplanar(static_cast<size_t>(triangleCount), 0)
    {
    }

    // A crossing is listed unless the triangle is already listed either way.
    void NoteCrossing(int32_t t)
    {
        if (mInCrossing[t] || mInCoplanar[t])
            return;
        mInCrossing[t] = 1;
        mCrossing.push_back(t);
    }

    // A coplanar contact is listed even after a crossing one.
    void NoteCoplanar(int32_t t)
    {
        if (mInCoplanar[t])
            return;
        mInCoplanar[t] = 1;
        mCoplanar.push_back(t);
    }

    // A triangle that lies on a face of the other solid must be clipped
    // against that face, whatever else it crosses: coplanar wins.
    void DropCoplanarFromCrossing()
    {
        mCrossing.erase(std::remove_if(mCrossing.begin(), mCrossing.end(),
                                       [this](int32_t t) { return mInCoplanar[t] != 0; }),
                        mCrossing.end());
    }

    const std::vector<int32_t>& Crossing() const { return mCrossing; }
    const std::vector<int32_t>& Coplanar() const { return mCoplanar; }
    bool Listed(int32_t t) const { return mInCrossing[t] || mInCoplanar[t]; }

private:
    std::vector<uint8_t> mInCrossing;
    std::vector<uint8_t> mInCoplanar;
    std::vector<int32_t> mCrossing;
    std::vector<int32_t> mCoplanar;
};

std::vector<IndexTriple> Select(const SingleMesh& m, const std::vector<int32_t>& list)
{
    std::vector<IndexTriple> out;
    out.reserve(list.size());
    for (int32_t t : list)
        out.push_back(m.triangleArray[t]);
    return out;
}

// `out` becomes a copy of `src` (every vertex array) holding only `tris`.
void FillOutput(SingleMesh* out, const SingleMesh& src, const std::vector<IndexTriple>& tris)
{
    *out = src;
    out->triangleArray.removeAll();
    out->triangleArray.reserve(static_cast<int32_t>(tris.size()));
    for (const IndexTriple& t : tris)
        out->triangleArray.add(t);
}

// Removes the listed triangles from `m` in one pass; the others keep their
// order. Equivalent to removing them one at a time from the highest index down.
void RemoveListed(SingleMesh* m, const ContactLists& lists, int32_t listedCount)
{
    const int32_t n = std::min(m->triangleCount(), listedCount);
    int32_t kept = 0;
    for (int32_t t = 0; t < m->triangleCount(); ++t) {
        if (t < n && lists.Listed(t))
            continue;
        m->triangleArray[kept++] = m->triangleArray[t];
    }
    m->triangleArray.setSize(kept);
}

}  // namespace

void CSGOperation::_getIntersect(SingleMesh* A, SingleMesh* B, TriCutPair** pairs, int32_t* pairCount,
                                 SingleMesh* AI, SingleMesh* BI, SingleMesh* AC, SingleMesh* BC)
{
    if (!A || !B || !AI || !BI || !AC || !BC)
        return;  // nowhere to put the result; nothing changes
    try {
        const int32_t nA = A->triangleCount();
        const int32_t nB = B->triangleCount();
        // A missing pair array or a count below one means no colliding pairs.
        const TriCutPair* list = (pairs && *pairs) ? *pairs : nullptr;
        const int32_t count = (list && pairCount && *pairCount > 0) ? *pairCount : 0;

        // Candidates in order of first occurrence: rank[t] is t's place in
        // its mesh's candidate list, -1 for a triangle in no pair. A pair
        // naming a triangle that does not exist is passed over whole.
        std::vector<int32_t> rankA(static_cast<size_t>(nA), -1), rankB(static_cast<size_t>(nB), -1);
        std::vector<int32_t> candA, candB;
        std::vector<uint64_t> order;  // (rank in A, rank in B) of each reported pair
        order.reserve(static_cast<size_t>(count));
        for (int32_t p = 0; p < count; ++p) {
            const int32_t i = list[p].first, j = list[p].second;
            if (i < 0 || i >= nA || j < 0 || j >= nB)
                continue;
            if (rankA[i] < 0) {
                rankA[i] = static_cast<int32_t>(candA.size());
                candA.push_back(i);
            }
            if (rankB[j] < 0) {
                rankB[j] = static_cast<int32_t>(candB.size());
                candB.push_back(j);
            }
            order.push_back(static_cast<uint64_t>(rankA[i]) << 32 | static_cast<uint32_t>(rankB[j]));
        }
        // Scan order: by A's candidate rank, then by B's; a pair reported
        // twice is tested once.
        std::sort(order.begin(), order.end());
        order.erase(std::unique(order.begin(), order.end()), order.end());

        std::vector<uint8_t> usableA(candA.size()), usableB(candB.size());
        for (size_t r = 0; r < candA.size(); ++r)
            usableA[r] = TriangleIndicesValid(*A, candA[r]);
        for (size_t r = 0; r < candB.size(); ++r)
            usableB[r] = TriangleIndicesValid(*B, candB[r]);

        // Touching and coplanar by the call's rule, as the contact search
        // of the other pipeline decides them.
        const tol::StageScale stageScale(A, B);
        const double band = tol::CallScale().PlaneSide();
        ContactLists listsA(nA), listsB(nB);
        ContactJudge judge(band);
        int32_t judged = -1;
        float ca[3][3], cb[3][3];
        for (uint64_t key : order) {
            const size_t ra = static_cast<size_t>(key >> 32), rb = static_cast<size_t>(key & 0xffffffffu);
            if (!usableA[ra] || !usableB[rb])
                continue;
            const int32_t i = candA[ra], j = candB[rb];
            if (i != judged) {
                LoadTriangleCorners(*A, i, ca);
                judge.SetA(ca);
                judged = i;
            }
            LoadTriangleCorners(*B, j, cb);
            const TriTriContact contact = judge.With(cb);
            if (contact == TRI_TRI_CROSSING) {
                listsA.NoteCrossing(i);
                listsB.NoteCrossing(j);
            } else if (contact == TRI_TRI_COPLANAR) {
                listsA.NoteCoplanar(i);
                listsB.NoteCoplanar(j);
            }
        }
        listsA.DropCoplanarFromCrossing();
        listsB.DropCoplanarFromCrossing();

        // Selected before any output is written: an output that is also an
        // input (a caller's slip) then never makes the search read a triangle
        // that is no longer there.
        const std::vector<IndexTriple> crossA = Select(*A, listsA.Crossing());
        const std::vector<IndexTriple> coplA = Select(*A, listsA.Coplanar());
        const std::vector<IndexTriple> crossB = Select(*B, listsB.Crossing());
        const std::vector<IndexTriple> coplB = Select(*B, listsB.Coplanar());

        FillOutput(AI, *A, crossA);
        FillOutput(AC, *A, coplA);
        FillOutput(BI, *B, crossB);
        FillOutput(BC, *B, coplB);

        RemoveListed(A, listsA, nA);
        RemoveListed(B, listsB, nB);
    } catch (const std::bad_alloc&) {
        // Out of memory before the inputs were reduced (the reduction needs
        // none): leave every triangle in A and B and none in the outputs, so
        // that no triangle is in two places, and let the operation's handler
        // report the failure.
        for (SingleMesh* m : {AI, BI, AC, BC})
            m->triangleArray.removeAll();
        throw;
    }
}
