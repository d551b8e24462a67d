// The self-crossing search against the plain all-pairs search: the same
// verdict and the same pair named, on meshes built to fold, overlap and
// repeat where triangles meet, and on random soups of small triangles whose
// corners fall on a coarse lattice (shared corners, coplanar and touching
// pairs everywhere).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh_builders.h"
#include "triangle_tree.h"

namespace {

using meshtest::MakeIcosphere;
using meshtest::MakeTessellatedBox;

int32_t AddVertex(SingleMesh& m, float x, float y, float z)
{
    m.positionArray.add(Vector3(x, y, z));
    return m.vertexCount() - 1;
}

void AddTriangle(SingleMesh& m, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const int32_t i = AddVertex(m, a.x, a.y, a.z), j = AddVertex(m, b.x, b.y, b.z), k = AddVertex(m, c.x, c.y, c.z);
    m.triangleArray.add(IndexTriple(i, j, k));
}

std::vector<int32_t> AllTriangles(const SingleMesh& m)
{
    std::vector<int32_t> all(size_t(m.triangleCount()));
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    return all;
}

// Every pair judged on its own: whether any crosses.
bool AnyPairCrosses(const SingleMesh& m, const std::vector<int64_t>& ids)
{
    for (int32_t i = 0; i < m.triangleCount(); ++i)
        for (int32_t j = i + 1; j < m.triangleCount(); ++j) {
            int32_t a = 0, b = 0;
            if (TriangleTree(m, ids, {i, j}).FindSelfContact(&a, &b))
                return true;
        }
    return false;
}

// The search agrees with the all-pairs search and names the pair the tree
// over all triangles meets first, a pair that crosses on its own.
void ExpectSameAnswer(const SingleMesh& m, const std::string& what)
{
    SCOPED_TRACE(what);
    const std::vector<int64_t> ids = PositionIds(m);
    const std::vector<int32_t> all = AllTriangles(m);
    int32_t first = -1, second = -1, treeFirst = -1, treeSecond = -1;
    const bool found = FindSelfContact(m, ids, all, &first, &second);
    const bool byTree = TriangleTree(m, ids, all).FindSelfContact(&treeFirst, &treeSecond);
    EXPECT_EQ(found, AnyPairCrosses(m, ids));
    EXPECT_EQ(found, byTree);
    if (found && byTree) {
        EXPECT_EQ(first, treeFirst);
        EXPECT_EQ(second, treeSecond);
        int32_t a = 0, b = 0;
        EXPECT_TRUE(TriangleTree(m, ids, {first, second}).FindSelfContact(&a, &b));
    }
}

// A closed box of 6 * 2 * k * k small triangles, corners shared by index.
SingleMesh Carpet() { return MakeTessellatedBox({0, 0, 0}, {4, 4, 4}, 6); }

// The corners of triangle t.
void CornersOf(const SingleMesh& m, int32_t t, Vector3 c[3])
{
    for (int k = 0; k < 3; ++k)
        c[k] = m.positionArray[m.triangleArray[t][k]];
}

TEST(SelfCrossingSearch, FoldsOverlapsAndRepeatsWhereTrianglesMeet)
{
    std::vector<std::pair<std::string, SingleMesh>> cases;
    cases.emplace_back("closed box", Carpet());
    cases.emplace_back("icosphere", MakeIcosphere({0.3f, -0.2f, 0.1f}, 2.0f, 3));
    {
        // A triangle on a face's edge, its third corner in the face plane on
        // the face triangle's side: folded onto it.
        SingleMesh m = Carpet();
        Vector3 c[3];
        CornersOf(m, 40, c);
        const Vector3 inside = (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
        AddTriangle(m, c[1], c[0], inside);
        cases.emplace_back("fold at a shared edge", m);
    }
    {
        // The same on the other side of the edge: two triangles side by side.
        SingleMesh m = Carpet();
        Vector3 c[3];
        CornersOf(m, 40, c);
        const Vector3 centre = (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
        const Vector3 mid = (c[0] + c[1]) * 0.5f;
        AddTriangle(m, c[1], c[0], mid + (mid - centre));
        cases.emplace_back("unfolded at a shared edge", m);
    }
    {
        // From a face triangle's corner, an edge through its inside.
        SingleMesh m = Carpet();
        Vector3 c[3];
        CornersOf(m, 40, c);
        const Vector3 centre = (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
        const Vector3 n = (c[1] - c[0]).crossProduct(c[2] - c[0]);
        const Vector3 far = c[0] + (centre - c[0]) * 2.0f;
        AddTriangle(m, c[0], far + n * 0.5f, far - n * 0.5f);
        cases.emplace_back("fold through a shared corner", m);
    }
    {
        // From a corner, lying on the face without passing through it.
        SingleMesh m = Carpet();
        Vector3 c[3];
        CornersOf(m, 40, c);
        const Vector3 centre = (c[0] + c[1] + c[2]) * (1.0f / 3.0f);
        AddTriangle(m, c[0], centre, (c[0] + centre) * 0.5f + (c[1] - c[0]) * 0.1f);
        cases.emplace_back("coplanar at a shared corner", m);
    }
    {
        // Repeated: the same three corners twice, by index and by position.
        SingleMesh m = Carpet();
        m.triangleArray.add(m.triangleArray[17]);
        cases.emplace_back("repeated by index", m);
        SingleMesh p = Carpet();
        Vector3 c[3];
        CornersOf(p, 17, c);
        AddTriangle(p, c[2], c[1], c[0]);
        cases.emplace_back("repeated reversed by position", p);
    }
    {
        // A loose triangle lying in a face plane over several face triangles,
        // and one passing through a face.
        SingleMesh m = Carpet();
        AddTriangle(m, {1.1f, 1.2f, 4.0f}, {2.3f, 1.4f, 4.0f}, {1.7f, 2.9f, 4.0f});
        cases.emplace_back("coplanar overlap", m);
        SingleMesh p = Carpet();
        AddTriangle(p, {1.1f, 1.2f, 3.5f}, {2.3f, 1.4f, 4.5f}, {1.7f, 2.9f, 4.2f});
        cases.emplace_back("passing through a face", p);
    }
    {
        // An icosphere with one vertex pushed through the far side.
        SingleMesh m = MakeIcosphere({0, 0, 0}, 1.0f, 3);
        m.positionArray[0] = m.positionArray[0] * -1.2f;
        cases.emplace_back("vertex pushed through", m);
    }
    for (const auto& c : cases)
        ExpectSameAnswer(c.second, c.first);
}

TEST(SelfCrossingSearch, LargePartsAgreeWithTheTreeWhereSeveralThreadsScanTheGrid)
{
    // Parts large enough that threads share the grid's cells: the verdict
    // and the named pair are the tree's, wherever the crossing lies.
    std::vector<std::pair<std::string, SingleMesh>> cases;
    cases.emplace_back("sound icosphere", MakeIcosphere({0.3f, -0.2f, 0.1f}, 2.0f, 6));
    cases.emplace_back("sound box", MakeTessellatedBox({-1, -1, -1}, {3, 2, 1}, 90));
    for (const int32_t vertex : {0, 20000, 40000}) {
        SingleMesh m = MakeIcosphere({0, 0, 0}, 1.0f, 6);
        m.positionArray[vertex] = m.positionArray[vertex] * -1.2f;
        cases.emplace_back("vertex " + std::to_string(vertex) + " pushed through", m);
    }
    {
        // The last triangle folded onto its neighbour across an edge.
        SingleMesh m = MakeTessellatedBox({0, 0, 0}, {4, 4, 4}, 90);
        Vector3 c[3];
        CornersOf(m, m.triangleCount() - 1, c);
        AddTriangle(m, c[1], c[0], (c[0] + c[1] + c[2]) * (1.0f / 3.0f));
        cases.emplace_back("fold at the last triangle", m);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        ASSERT_GE(c.second.triangleCount(), 40000);
        const std::vector<int64_t> ids = PositionIds(c.second);
        const std::vector<int32_t> all = AllTriangles(c.second);
        int32_t first = -1, second = -1, treeFirst = -1, treeSecond = -1;
        const bool found = FindSelfContact(c.second, ids, all, &first, &second);
        EXPECT_EQ(found, TriangleTree(c.second, ids, all).FindSelfContact(&treeFirst, &treeSecond));
        EXPECT_EQ(found, c.first.rfind("sound", 0) != 0);
        if (found) {
            EXPECT_EQ(first, treeFirst);
            EXPECT_EQ(second, treeSecond);
            int32_t a = 0, b = 0;
            EXPECT_TRUE(TriangleTree(c.second, ids, {first, second}).FindSelfContact(&a, &b));
        }
    }
}

TEST(SelfCrossingSearch, RandomSoupsOfSmallTrianglesOnALattice)
{
    std::mt19937 rng(20240117u);
    const float scales[] = {0.001f, 1.0f, 1000.0f};
    int crossing = 0;
    for (int round = 0; round < 90; ++round) {
        const float scale = scales[round % 3];
        const float shift = round % 2 ? 1e4f * (scale < 1.0f ? 0.0f : 1.0f) : 0.0f;
        const int spread[] = {12, 30, 60, 90, 140};
        std::uniform_int_distribution<int> base(0, spread[round % 5]), offset(-2, 2), count(64, 160);
        SingleMesh m;
        const int n = count(rng);
        for (int t = 0; t < n; ++t) {
            const int bx = base(rng), by = base(rng), bz = base(rng);
            Vector3 c[3];
            for (Vector3& p : c)
                p = Vector3(float(bx + offset(rng)), float(by + offset(rng)), float(bz + offset(rng))) * scale +
                    Vector3(shift, 0.0f, 0.0f);
            // Corners by index now and then, by position otherwise.
            if (t > 0 && round % 4 == 0 && t % 3 == 0) {
                const IndexTriple& prev = m.triangleArray[t - 1];
                const int32_t k = AddVertex(m, c[2].x, c[2].y, c[2].z);
                m.triangleArray.add(IndexTriple(prev[1], prev[0], k));
            } else {
                AddTriangle(m, c[0], c[1], c[2]);
            }
        }
        int32_t a = 0, b = 0;
        crossing += FindSelfContact(m, PositionIds(m), AllTriangles(m), &a, &b) ? 1 : 0;
        ExpectSameAnswer(m, "round " + std::to_string(round));
    }
    // Both answers are met.
    EXPECT_GT(crossing, 0);
    EXPECT_LT(crossing, 90);
}

}  // namespace
