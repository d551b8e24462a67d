// The consistency test of a mesh as an outward-wound solid surface.

#include <gtest/gtest.h>

#include <meshcsg/CSGOperation.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "csg_test_access.h"
#include "winding_reference.h"

namespace {

using Cell = std::array<int, 3>;

// The closed surface of a union of unit cells: every face between a filled
// and an empty cell, as two triangles wound counter-clockwise seen from the
// empty side. Grid corners are shared vertices.
SingleMesh VoxelSolid(const std::set<Cell>& cells)
{
    SingleMesh m("voxels");
    std::map<Cell, int32_t> vertexOf;
    auto vertex = [&](Cell p) {
        auto it = vertexOf.find(p);
        if (it != vertexOf.end())
            return it->second;
        int32_t v = m.positionArray.add(Vector3(float(p[0]), float(p[1]), float(p[2])));
        vertexOf[p] = v;
        return v;
    };
    for (const Cell& c : cells) {
        for (int axis = 0; axis < 3; ++axis) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;  // e_u x e_v = e_axis
            for (int side = 0; side < 2; ++side) {
                Cell next = c;
                next[axis] += side ? 1 : -1;
                if (cells.count(next))
                    continue;
                int32_t q[4];
                const int su[4] = {0, 1, 1, 0}, sv[4] = {0, 0, 1, 1};
                for (int k = 0; k < 4; ++k) {
                    Cell p = c;
                    p[axis] += side;
                    p[u] += su[k];
                    p[v] += sv[k];
                    q[k] = vertex(p);
                }
                if (side)
                    m.triangleArray.add(IndexTriple(q[0], q[1], q[2])), m.triangleArray.add(IndexTriple(q[0], q[2], q[3]));
                else
                    m.triangleArray.add(IndexTriple(q[0], q[2], q[1])), m.triangleArray.add(IndexTriple(q[0], q[3], q[2]));
            }
        }
    }
    return m;
}

void Reverse(SingleMesh& m, int32_t t) { std::swap(m.triangleArray[t][0], m.triangleArray[t][2]); }

SingleMesh ReversedAll(SingleMesh m)
{
    for (int32_t t = 0; t < m.triangleCount(); ++t)
        Reverse(m, t);
    return m;
}

int IsLogicRight(SingleMesh* m)
{
    CSGOperation op;
    return CSGOperationTestAccess::isLogicRight(op, m);
}

SingleMesh Cube() { return VoxelSolid({{0, 0, 0}}); }

SingleMesh WithOneReversed()
{
    SingleMesh m = Cube();
    Reverse(m, 3);
    return m;
}

SingleMesh WithHole()
{
    SingleMesh m = VoxelSolid({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});  // a 2 x 2 x 1 box
    m.triangleArray.removeAt(4, 2);                                          // one square of its surface gone
    return m;
}

// Two prongs of height 2 on a base of three cells: rays from the inner face
// of one prong cross the other.
SingleMesh USolid() { return VoxelSolid({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}, {2, 0, 1}, {0, 0, 2}, {2, 0, 2}}); }

// Two unit cubes side by side along x, the second shifted so that the ray
// from the first cube's +x face (from (1, 0.75, 0.5)) runs through the
// diagonal of the second cube's -x square: the shared edge of two triangles
// that both report the hit, which must count once. The second cube's +x
// square is split along its other diagonal, so the ray leaves through the
// inside of one triangle there.
SingleMesh TwoCubesRayThroughDiagonal()
{
    SingleMesh second = Cube();
    auto at = [&](float x, float y, float z) {
        for (int32_t v = 0; v < second.vertexCount(); ++v)
            if (second.positionArray[v] == Vector3(x, y, z))
                return v;
        return -1;
    };
    const int32_t q[4] = {at(1, 0, 0), at(1, 1, 0), at(1, 1, 1), at(1, 0, 1)};  // counter-clockwise seen from +x
    MeshArray<IndexTriple> kept;
    for (const IndexTriple& t : second.triangleArray)
        if (second.positionArray[t[0]].x != 1 || second.positionArray[t[1]].x != 1 || second.positionArray[t[2]].x != 1)
            kept.add(t);
    kept.add(IndexTriple(q[1], q[2], q[3]));
    kept.add(IndexTriple(q[1], q[3], q[0]));
    second.triangleArray = kept;
    for (Vector3& p : second.positionArray)
        p += Vector3(2.0f, 0.375f, 0.125f);
    SingleMesh m = Cube();
    m.merge(&second);
    return m;
}

SingleMesh SingleTriangle()
{
    SingleMesh m("one");
    m.positionArray.add(Vector3(0, 0, 0));
    m.positionArray.add(Vector3(1, 0, 0));
    m.positionArray.add(Vector3(0, 1, 0));
    m.triangleArray.add(IndexTriple(0, 1, 2));
    return m;
}

TEST(IsLogicRight, AnswersOnNamedShapes)
{
    struct Case {
        const char* what;
        SingleMesh mesh;
        int expected;
    };
    std::vector<Case> cases = {
        {"empty mesh", SingleMesh("empty"), 1},
        {"single triangle", SingleTriangle(), 1},
        {"closed outward cube", Cube(), 1},
        {"cube with one triangle reversed", WithOneReversed(), 0},
        {"cube fully reversed", ReversedAll(Cube()), 0},
        {"convex box with a hole", WithHole(), 1},
        {"closed U-shaped solid", USolid(), 1},
        {"ray through a shared edge", TwoCubesRayThroughDiagonal(), 1},
        {"U-shaped solid reversed", ReversedAll(USolid()), 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(IsLogicRight(&c.mesh), c.expected) << c.what;
        EXPECT_EQ(meshtest::WindingAllPairsReference(c.mesh), c.expected) << c.what << " (all-pairs reference)";
    }
}

TEST(IsLogicRight, NullOrMalformedMeshIsNotConsistent)
{
    EXPECT_EQ(IsLogicRight(nullptr), 0);
    const int32_t bad[][3] = {{0, 1, 8}, {-1, 1, 2}, {0, INT32_MAX, 2}};
    for (const auto& t : bad) {
        SingleMesh m = Cube();  // 8 vertices
        m.triangleArray.add(IndexTriple(t[0], t[1], t[2]));
        EXPECT_EQ(IsLogicRight(&m), 0) << t[0] << " " << t[1] << " " << t[2];
    }
}

TEST(IsLogicRight, LeavesTheMeshUnchanged)
{
    SingleMesh m = USolid();
    const SingleMesh before = m;
    IsLogicRight(&m);
    ASSERT_EQ(m.triangleCount(), before.triangleCount());
    for (int32_t t = 0; t < m.triangleCount(); ++t)
        EXPECT_EQ(m.triangleArray[t], before.triangleArray[t]);
    for (int32_t v = 0; v < m.vertexCount(); ++v)
        EXPECT_EQ(m.positionArray[v], before.positionArray[v]);
}

// Random solids of cells, their corners jittered (so that rays leave the
// axes), some with triangles reversed, and random soups.
SingleMesh RandomMesh(std::mt19937& rng, int kind)
{
    std::uniform_int_distribution<int> coord(0, 2);
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), far(-2.0f, 2.0f);
    if (kind == 2) {
        SingleMesh m("soup");
        for (int t = 0; t < 30; ++t) {
            for (int k = 0; k < 3; ++k)
                m.positionArray.add(Vector3(far(rng), far(rng), far(rng)));
            m.triangleArray.add(IndexTriple(3 * t, 3 * t + 1, 3 * t + 2));
        }
        return m;
    }
    std::set<Cell> cells;
    for (int k = 0; k < 8; ++k)
        cells.insert({coord(rng), coord(rng), coord(rng)});
    SingleMesh m = VoxelSolid(cells);
    for (Vector3& p : m.positionArray)
        p += Vector3(jitter(rng), jitter(rng), jitter(rng));
    if (kind == 1)
        Reverse(m, static_cast<int32_t>(rng() % m.triangleCount()));
    return m;
}

TEST(IsLogicRight, EqualsAllPairsReferenceOnRandomMeshes)
{
    int answers[2] = {0, 0};
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        SingleMesh m = RandomMesh(rng, seed % 3);
        const int expected = meshtest::WindingAllPairsReference(m);
        EXPECT_EQ(IsLogicRight(&m), expected) << "seed " << seed;
        ++answers[expected ? 1 : 0];
    }
    EXPECT_GT(answers[0], 0);
    EXPECT_GT(answers[1], 0);
}

}  // namespace
