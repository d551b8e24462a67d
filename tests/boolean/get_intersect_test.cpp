// The narrowed touching-pair search against small hand-made contacts and
// against the plain scan of every candidate of A against every candidate of B.

#include <gtest/gtest.h>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ObbTree.h>
#include <meshcsg/TriTriIntersect.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

#include "csg_test_access.h"
#include "cutting/separate_intersect_tris.h"
#include "geometry/tolerances.h"

namespace {

using Tri = std::array<Vector3, 3>;

// A triangle soup: every triangle has three vertices of its own.
SingleMesh Soup(const std::vector<Tri>& tris, const char* name)
{
    // No vertex is shared, so triangle t names vertices 3t, 3t+1 and 3t+2. Each index triple is
    // therefore unique within a soup, and comparing triples is enough to tell which triangles were
    // moved.
    SingleMesh m(name);
    for (const Tri& t : tris) {
        int32_t a = m.positionArray.add(t[0]);
        int32_t b = m.positionArray.add(t[1]);
        int32_t c = m.positionArray.add(t[2]);
        m.triangleArray.add(IndexTriple(a, b, c));
    }
    return m;
}

// Keeps the stored order, so comparing two of these lists checks the order of the triangles as
// well as which ones are there.
std::vector<IndexTriple> Triangles(const SingleMesh& m) { return {m.triangleArray.begin(), m.triangleArray.end()}; }

struct Outputs {
    SingleMesh ai{"meshAIntersect"}, bi{"meshBIntersect"}, ac{"coplaneA"}, bc{"coplaneB"};
};

// Runs the search on meshes that it changes in place: triangles that touch leave a and b and turn
// up in one of the four outputs. The pairs come by value, so the search works on a list of its own
// and the caller can reuse the same pairs for the reference scan.
void Search(SingleMesh& a, SingleMesh& b, std::vector<TriCutPair> pairs, Outputs& out)
{
    CSGOperation op;
    // An empty list is handed over as a null array with count 0.
    TriCutPair* p = pairs.empty() ? nullptr : pairs.data();
    int32_t count = static_cast<int32_t>(pairs.size());
    CSGOperationTestAccess::getIntersect(op, &a, &b, &p, &count, &out.ai, &out.bi, &out.ac, &out.bc);
    EXPECT_EQ(count, static_cast<int32_t>(pairs.size())) << "the pair count is left alone";
}

// The scan as it is described: candidates in first-occurrence order, every
// candidate of A against every candidate of B, membership by linear search,
// then coplanar over crossing. Pairs naming missing triangles and triangles
// naming missing vertices take no part, as in the narrowed search.
struct Reference {
    // Triangle indices into the untouched input meshes, in the order of first contact. When the
    // scan is done, no index is in both the crossing and the coplanar list of the same mesh.
    std::vector<int32_t> crossA, crossB, coplA, coplB;
};

bool Has(const std::vector<int32_t>& v, int32_t x) { return std::find(v.begin(), v.end(), x) != v.end(); }

bool Usable(const SingleMesh& m, int32_t t)
{
    // Only the three corners are checked, so t itself must already be a valid triangle index. A
    // corner equal to vertexCount() is already out of range.
    for (int k = 0; k < 3; ++k)
        if (m.triangleArray[t][k] < 0 || m.triangleArray[t][k] >= m.vertexCount())
            return false;
    return true;
}

Reference ScanAllCandidates(const SingleMesh& a, const SingleMesh& b, const std::vector<TriCutPair>& pairs)
{
    std::vector<int32_t> candA, candB;
    for (const TriCutPair& p : pairs) {
        // One bad index drops the whole pair: with two triangles in A, the pair {2, 0} does not
        // make B's triangle 0 a candidate either.
        if (p.first < 0 || p.first >= a.triangleCount() || p.second < 0 || p.second >= b.triangleCount())
            continue;
        if (!Has(candA, p.first))
            candA.push_back(p.first);
        if (!Has(candB, p.second))
            candB.push_back(p.second);
    }
    Reference r;
    // Taken once from both meshes together, so each pair of triangles is judged with the same
    // plane distance.
    const double band = tol::Scale::OfMeshes(&a, &b).PlaneSide();
    for (int32_t i : candA) {
        // Tests combinations that no pair named: {0, 0} and {1, 2} alone also lead to tests of (0,
        // 2) and (1, 0). The narrowed search has to reach the same lists without relying on those
        // extra tests.
        for (int32_t j : candB) {
            if (!Usable(a, i) || !Usable(b, j))
                continue;
            // Rows 0 to 2 hold the corners of A's triangle and rows 3 to 5 those of B's, which is
            // why c and c + 3 are passed as the two triangles.
            float c[6][3];
            for (int k = 0; k < 3; ++k) {
                const Vector3& pa = a.positionArray[a.triangleArray[i][k]];
                const Vector3& pb = b.positionArray[b.triangleArray[j][k]];
                c[k][0] = pa.x, c[k][1] = pa.y, c[k][2] = pa.z;
                c[3 + k][0] = pb.x, c[3 + k][1] = pb.y, c[3 + k][2] = pb.z;
            }
            // 1 is recorded as crossing and 2 as coplanar; with other results the pair leaves no
            // trace in the lists.
            int res = ContactKind(c, c + 3, band);
            if (res == 1) {
                // A triangle already known to be coplanar is not listed as crossing. The opposite
                // order, crossing first and coplanar later, can't be settled here and is left to
                // drop below.
                if (!Has(r.crossA, i) && !Has(r.coplA, i))
                    r.crossA.push_back(i);
                if (!Has(r.crossB, j) && !Has(r.coplB, j))
                    r.crossB.push_back(j);
            } else if (res == 2) {
                if (!Has(r.coplA, i))
                    r.coplA.push_back(i);
                if (!Has(r.coplB, j))
                    r.coplB.push_back(j);
            }
        }
    }
    // Coplanar wins even when the crossing was found first. If A's triangle 0 crosses, then proves
    // coplanar, and triangle 1 only crosses, crossA is {0, 1} and coplA is {0}; this leaves crossA
    // as {1}. The survivors keep their order, which the comparisons depend on.
    auto drop = [](std::vector<int32_t>& cross, const std::vector<int32_t>& copl) {
        cross.erase(std::remove_if(cross.begin(), cross.end(), [&](int32_t t) { return Has(copl, t); }), cross.end());
    };
    drop(r.crossA, r.coplA);
    drop(r.crossB, r.coplB);
    return r;
}

std::vector<IndexTriple> Pick(const SingleMesh& m, const std::vector<int32_t>& list)
{
    // Follows the order of the list, not of the mesh, so the expected result carries the order of
    // first contact.
    std::vector<IndexTriple> out;
    for (int32_t t : list)
        out.push_back(m.triangleArray[t]);
    return out;
}

std::vector<IndexTriple> Remaining(const SingleMesh& m, const std::vector<int32_t>& l1, const std::vector<int32_t>& l2)
{
    // Walks the mesh by index, so the triangles that stay behind are expected in their original
    // relative order.
    std::vector<IndexTriple> out;
    for (int32_t t = 0; t < m.triangleCount(); ++t)
        if (!Has(l1, t) && !Has(l2, t))
            out.push_back(m.triangleArray[t]);
    return out;
}

// The narrowed search gives exactly the reference's lists and leftovers.
void ExpectSameAsScan(const SingleMesh& a0, const SingleMesh& b0, const std::vector<TriCutPair>& pairs)
{
    // The reference reads the untouched meshes while the search gets copies. The indices in r
    // therefore stay valid for a0 and b0 after triangles have been taken out of a and b.
    Reference r = ScanAllCandidates(a0, b0, pairs);
    SingleMesh a = a0, b = b0;
    Outputs out;
    Search(a, b, pairs, out);
    EXPECT_EQ(Triangles(out.ai), Pick(a0, r.crossA));
    EXPECT_EQ(Triangles(out.bi), Pick(b0, r.crossB));
    EXPECT_EQ(Triangles(out.ac), Pick(a0, r.coplA));
    EXPECT_EQ(Triangles(out.bc), Pick(b0, r.coplB));
    EXPECT_EQ(Triangles(a), Remaining(a0, r.crossA, r.coplA));
    EXPECT_EQ(Triangles(b), Remaining(b0, r.crossB, r.coplB));
}

// Flat triangle in z = 0 around (x, y).
Tri Flat(float x, float y, float z = 0.0f)
{
    // (x, y) is the right-angled corner and both legs have length 1, so Flat(0, 0) covers the
    // points with x and y not negative and x + y at most 1.
    return {Vector3(x, y, z), Vector3(x + 1.0f, y, z), Vector3(x, y + 1.0f, z)};
}

// Upright triangle in the plane y = y0 that pierces z = 0 above (x, y0).
Tri Upright(float x, float y0)
{
    // Halfway up, at z = 0, the triangle is 0.1 wide and runs from x + 0.05 to x + 0.15.
    // Upright(0.2, 0.2) thus cuts Flat(0, 0) from (0.25, 0.2) to (0.35, 0.2), well inside it.
    return {Vector3(x, y0, -0.5f), Vector3(x + 0.2f, y0, -0.5f), Vector3(x + 0.1f, y0, 0.5f)};
}

TEST(GetIntersect, NoCollidingPairsLeavesInputsAndGivesEmptyCopies)
{
    const SingleMesh a0 = Soup({Flat(0, 0), Flat(3, 0)}, "copyA1");
    const SingleMesh b0 = Soup({Upright(0.2f, 0.2f)}, "copyB1");
    struct Case {
        const char* what;
        bool nullArray;
        int32_t count;
    };
    const Case cases[] = {{"count 0", false, 0}, {"negative count", false, -3}, {"null array", true, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SingleMesh a = a0, b = b0;
        Outputs out;
        // This pair really touches, so a search that read it in spite of a count of 0 or -3 would
        // move triangles and fail the counts below.
        TriCutPair one{0, 0};
        TriCutPair* p = c.nullArray ? nullptr : &one;
        int32_t count = c.count;
        CSGOperation op;
        CSGOperationTestAccess::getIntersect(op, &a, &b, &p, &count, &out.ai, &out.bi, &out.ac, &out.bc);
        EXPECT_EQ(a.triangleCount(), 2);
        EXPECT_EQ(b.triangleCount(), 1);
        for (SingleMesh* m : {&out.ai, &out.ac, &out.bi, &out.bc})
            EXPECT_EQ(m->triangleCount(), 0);
        EXPECT_EQ(out.ai.vertexCount(), a0.vertexCount()) << "outputs carry their source's vertices";
        EXPECT_EQ(out.ac.vertexCount(), a0.vertexCount());
        EXPECT_EQ(out.bi.vertexCount(), b0.vertexCount());
        EXPECT_EQ(out.bc.vertexCount(), b0.vertexCount());
        EXPECT_EQ(out.ai.name, "meshAIntersect") << "outputs keep their own names";
    }
}

TEST(GetIntersect, ReportedPairThatDoesNotTouchStays)
{
    // Boxes may collide although the triangles miss each other.
    SingleMesh a = Soup({Flat(0, 0)}, "copyA1");
    // At z = 0 this triangle runs from (0.9, 0.9) to (2, 2), where x + y is at least 1.8, while
    // A's triangle ends at x + y = 1. The boxes still overlap for x and y between 0.9 and 1.
    SingleMesh b = Soup({{Vector3(0.9f, 0.9f, -1), Vector3(0.9f, 0.9f, 1), Vector3(2, 2, 0)}}, "copyB1");
    Outputs out;
    Search(a, b, {{0, 0}}, out);
    EXPECT_EQ(a.triangleCount(), 1);
    EXPECT_EQ(b.triangleCount(), 1);
    EXPECT_EQ(out.ai.triangleCount() + out.ac.triangleCount() + out.bi.triangleCount() + out.bc.triangleCount(), 0);
}

TEST(GetIntersect, TriangleOnAFaceOfBIsCoplanarWhateverItCrossesFirst)
{
    // A's triangle 0 is pierced by B's upright triangle 0 and lies on B's
    // flat triangle 1; A's triangle 1 is only pierced.
    const SingleMesh a0 = Soup({Flat(0, 0), Flat(3, 0)}, "copyA1");
    const SingleMesh b0 = Soup({Upright(0.2f, 0.2f), Flat(0.3f, 0.3f), Upright(3.2f, 0.2f)}, "copyB1");
    // The same three contacts in different orders: how a triangle is classed must not depend on
    // which of its pairs comes first.
    const std::vector<std::vector<TriCutPair>> orders = {
        {{0, 0}, {0, 1}, {1, 2}},  // crossing met first
        {{0, 1}, {0, 0}, {1, 2}},  // coplanar met first
        {{1, 2}, {0, 0}, {0, 1}},
    };
    for (const auto& pairs : orders) {
        SingleMesh a = a0, b = b0;
        Outputs out;
        Search(a, b, pairs, out);
        EXPECT_EQ(Triangles(out.ac), Pick(a0, {0}));
        EXPECT_EQ(Triangles(out.ai), Pick(a0, {1}));
        EXPECT_EQ(Triangles(out.bc), Pick(b0, {1}));
        // Only the count is compared, because the order depends on the pairs: the first list gives
        // B's triangles 0 then 2, the third gives 2 then 0. ExpectSameAsScan checks the exact
        // order.
        EXPECT_EQ(out.bi.triangleCount(), 2);
        EXPECT_EQ(a.triangleCount(), 0);
        EXPECT_EQ(b.triangleCount(), 0);
        ExpectSameAsScan(a0, b0, pairs);
    }
}

TEST(GetIntersect, PairReportedTwiceMovesEachTriangleOnce)
{
    // The touching triangle has index 1, and no pair names triangle 0, which has to stay in A.
    const SingleMesh a0 = Soup({Flat(5, 5), Flat(0, 0)}, "copyA1");
    const SingleMesh b0 = Soup({Upright(0.2f, 0.2f), Flat(0.3f, 0.3f)}, "copyB1");
    // Crossing and coplanar contacts of A's triangle 1 alternate, so it is met as crossing again
    // after it has been found coplanar. It must still end up once in the coplanar output and not
    // in the crossing one.
    const std::vector<TriCutPair> pairs = {{1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}};
    SingleMesh a = a0, b = b0;
    Outputs out;
    Search(a, b, pairs, out);
    EXPECT_EQ(Triangles(out.ac), Pick(a0, {1}));
    EXPECT_EQ(out.ai.triangleCount(), 0);
    EXPECT_EQ(Triangles(out.bi), Pick(b0, {0}));
    EXPECT_EQ(Triangles(out.bc), Pick(b0, {1}));
    EXPECT_EQ(Triangles(a), Pick(a0, {0}));
    EXPECT_EQ(b.triangleCount(), 0);
}

TEST(GetIntersect, PairsAndTrianglesNamingMissingEntriesAreSkipped)
{
    SingleMesh a0 = Soup({Flat(0, 0), Flat(3, 0)}, "copyA1");
    SingleMesh b0 = Soup({Upright(0.2f, 0.2f), Upright(3.2f, 0.2f)}, "copyB1");
    // Without the bad corner this triangle would pierce A's triangle 1, so A's triangle 1 staying
    // behind shows that the broken triangle was skipped.
    b0.triangleArray[1] = IndexTriple(3, 4, 99);  // names a vertex that does not exist
    // The first five pairs have an index below zero or past the end on one side. {1, 1} has valid
    // triangle indices but leads to the broken triangle, so {0, 0} is the only pair that can move
    // anything.
    const std::vector<TriCutPair> pairs = {{-1, 0}, {0, -7}, {2, 0}, {0, 2}, {INT32_MAX, 0}, {1, 1}, {0, 0}};
    SingleMesh a = a0, b = b0;
    Outputs out;
    Search(a, b, pairs, out);
    EXPECT_EQ(Triangles(out.ai), Pick(a0, {0}));
    EXPECT_EQ(Triangles(out.bi), Pick(b0, {0}));
    EXPECT_EQ(Triangles(a), Pick(a0, {1}));
    EXPECT_EQ(Triangles(b), Pick(b0, {1})) << "a triangle with a missing corner touches nothing and stays";
    ExpectSameAsScan(a0, b0, pairs);
}

// Random soups with many coplanar contacts: triangles of A and B are small,
// and a third of them are snapped into the planes z = 0 and z = 0.5.
// Every pair of a triangle of a and one of b, in the order of the contact
// scan (a's index, then b's).
std::vector<TriCutPair> EveryPair(const SingleMesh& a, const SingleMesh& b)
{
    // Two soups of 60 triangles give 3600 pairs. The order matters to callers that compare output
    // lists, since those follow the order of first contact.
    std::vector<TriCutPair> every;
    for (int32_t i = 0; i < a.triangleCount(); ++i)
        for (int32_t j = 0; j < b.triangleCount(); ++j)
            every.push_back({i, j});
    return every;
}

std::vector<Tri> RandomTriangles(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<float> pos(0.0f, 3.0f), off(-0.6f, 0.6f);
    std::uniform_int_distribution<int> kind(0, 2);
    std::vector<Tri> tris;
    for (int t = 0; t < n; ++t) {
        // Dividing by 3 keeps the centre's z between 0 and 1, so triangles that aren't snapped
        // often reach through the planes z = 0 and z = 0.5.
        Vector3 c(pos(rng), pos(rng), pos(rng) / 3.0f);
        // Drawn once per triangle, so all three corners are snapped together: 0 puts the triangle
        // in z = 0, 1 puts it in z = 0.5, and 2 leaves its heights random. The exact constants
        // make snapped triangles of A and B share a plane without rounding.
        int k = kind(rng);
        Tri tri;
        for (Vector3& v : tri) {
            v = Vector3(c.x + off(rng), c.y + off(rng), c.z + off(rng));
            if (k == 0)
                v.z = 0.0f;
            else if (k == 1)
                v.z = 0.5f;
        }
        tris.push_back(tri);
    }
    return tris;
}

// Every pair the overlap test calls touching, plus random others, shuffled,
// some twice: what a conservative tree may hand out.
std::vector<TriCutPair> ConservativePairs(std::mt19937& rng, const SingleMesh& a, const SingleMesh& b)
{
    std::vector<TriCutPair> pairs;
    std::uniform_int_distribution<int> coin(0, 9);
    for (int32_t i = 0; i < a.triangleCount(); ++i) {
        for (int32_t j = 0; j < b.triangleCount(); ++j) {
            const Vector3* pa[3] = {&a.positionArray[a.triangleArray[i][0]], &a.positionArray[a.triangleArray[i][1]],
                                    &a.positionArray[a.triangleArray[i][2]]};
            const Vector3* pb[3] = {&b.positionArray[b.triangleArray[j][0]], &b.positionArray[b.triangleArray[j][1]],
                                    &b.positionArray[b.triangleArray[j][2]]};
            float c[6][3];
            for (int k = 0; k < 3; ++k) {
                c[k][0] = pa[k]->x, c[k][1] = pa[k]->y, c[k][2] = pa[k]->z;
                c[3 + k][0] = pb[k]->x, c[3 + k][1] = pb[k]->y, c[3 + k][2] = pb[k]->z;
            }
            // About one pair in ten is added whether it touches or not (0), and about one time in
            // ten an earlier pair is repeated (1).
            int roll = coin(rng);
            if (nodiv_tri_tri_intersect(c[0], c[1], c[2], c[3], c[4], c[5]) != 0 || roll == 0)
                pairs.push_back({i, j});
            // The check for an empty list also keeps the modulo below from dividing by zero.
            if (roll == 1 && !pairs.empty())
                pairs.push_back(pairs[rng() % pairs.size()]);
        }
    }
    // Shuffling makes the order of first occurrence differ from index order, so the comparison
    // also covers how the search orders its output.
    std::shuffle(pairs.begin(), pairs.end(), rng);
    return pairs;
}

TEST(GetIntersect, EqualsScanOfAllCandidatesOnRandomSoups)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // One generator feeds both soups and then the pairs, so adding or reordering draws changes
        // everything that is made after them for that seed.
        std::mt19937 rng(seed);
        const SingleMesh a = Soup(RandomTriangles(rng, 30), "copyA1");
        const SingleMesh b = Soup(RandomTriangles(rng, 30), "copyB1");
        ExpectSameAsScan(a, b, ConservativePairs(rng, a, b));
    }
}

// Through the trees: the pairs they report move exactly the triangles that
// the test of every pair of triangles moves.
TEST(GetIntersect, TreePairsFindEveryTouchingTriangle)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const SingleMesh a0 = Soup(RandomTriangles(rng, 60), "copyA1");
        const SingleMesh b0 = Soup(RandomTriangles(rng, 60), "copyB1");

        void* trees[2] = {CreateObbtObj(), CreateObbtObj()};
        const SingleMesh* meshes[2] = {&a0, &b0};
        for (int s = 0; s < 2; ++s) {
            for (int32_t t = 0; t < meshes[s]->triangleCount(); ++t) {
                double v[3][3];
                for (int k = 0; k < 3; ++k) {
                    const Vector3& p = meshes[s]->positionArray[meshes[s]->triangleArray[t][k]];
                    v[k][0] = p.x, v[k][1] = p.y, v[k][2] = p.z;
                }
                // The triangle's index goes in as its id, so the pairs read back later can be used
                // directly as indices into a0 and b0. All triangles are added before the tree is
                // built.
                Add1TriToObbt(trees[s], v[0], v[1], v[2], t);
            }
            BuildObbt(trees[s]);
        }
        ObbtCollide(trees[0], trees[1], 0.0, 0.0, 1.0, 1.0);
        TriCutPair* treePairs = nullptr;
        int32_t count = 0;
        GetCollideTriPair(trees[0], trees[1], &treePairs, &count);
        // Copied before the trees are deleted, so the list does not depend on storage behind
        // treePairs. A negative count is treated as no pairs.
        std::vector<TriCutPair> reported(treePairs, treePairs + std::max(count, 0));
        DeleteObbtObj(&trees[0]);
        DeleteObbtObj(&trees[1]);

        const std::vector<TriCutPair> every = EveryPair(a0, b0);

        // The search takes triangles out of its inputs, so each run needs copies of its own.
        SingleMesh a1 = a0, b1 = b0, a2 = a0, b2 = b0;
        Outputs viaTree, viaAll;
        Search(a1, b1, reported, viaTree);
        Search(a2, b2, every, viaAll);
        // Without a contact all the lists would be empty and the comparisons below would pass
        // without testing anything.
        ASSERT_GT(viaAll.ai.triangleCount() + viaAll.ac.triangleCount(), 0) << "the soups do touch";
        // The trees report pairs in an order of their own, which changes the order of the outputs,
        // so these are compared as sets. The leftovers keep mesh order and are compared as lists.
        auto asSet = [](const SingleMesh& m) {
            std::set<std::array<int32_t, 3>> s;
            for (const IndexTriple& t : m.triangleArray)
                s.insert({t[0], t[1], t[2]});
            return s;
        };
        EXPECT_EQ(asSet(viaTree.ai), asSet(viaAll.ai));
        EXPECT_EQ(asSet(viaTree.ac), asSet(viaAll.ac));
        EXPECT_EQ(asSet(viaTree.bi), asSet(viaAll.bi));
        EXPECT_EQ(asSet(viaTree.bc), asSet(viaAll.bc));
        EXPECT_EQ(Triangles(a1), Triangles(a2));
        EXPECT_EQ(Triangles(b1), Triangles(b2));
    }
}

// Given every pair in the order of the contact scan (A index, then B index),
// the pair search lists exactly what the contact scan lists.
TEST(GetIntersect, AgreesWithTheContactScanOnEveryPair)
{
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const SingleMesh a0 = Soup(RandomTriangles(rng, 40), "copyA1");
        const SingleMesh b0 = Soup(RandomTriangles(rng, 40), "copyB1");
        const std::vector<TriCutPair> every = EveryPair(a0, b0);

        SingleMesh a1 = a0, b1 = b0, a2 = a0, b2 = b0;
        Outputs viaPairs, viaScan;
        Search(a1, b1, every, viaPairs);
        // The contact scan gets no pairs and finds the contacts itself. Since every was built in
        // the scan's order, the lists below must match in order too, not just as sets.
        ASSERT_EQ(SeparateIntersectTris(&a2, &b2, &viaScan.ai, &viaScan.bi, &viaScan.ac, &viaScan.bc), 1);
        EXPECT_EQ(Triangles(viaPairs.ai), Triangles(viaScan.ai));
        EXPECT_EQ(Triangles(viaPairs.bi), Triangles(viaScan.bi));
        EXPECT_EQ(Triangles(viaPairs.ac), Triangles(viaScan.ac));
        EXPECT_EQ(Triangles(viaPairs.bc), Triangles(viaScan.bc));
        EXPECT_EQ(Triangles(a1), Triangles(a2));
        EXPECT_EQ(Triangles(b1), Triangles(b2));
    }
}

}  // namespace
