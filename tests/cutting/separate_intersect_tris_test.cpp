// Separation of touching triangles: the box-narrowed scan must give exactly
// what testing every pair gives (the reference below), and a triangle that
// lies on a face of the other solid is coplanar whatever it met first.

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/TriTriIntersect.h>

#include "cutting/separate_intersect_tris.h"
#include "geometry/tolerances.h"
#include "mesh_builders.h"
#include "random_meshes.h"

namespace {

using namespace meshtest;

// Runs SeparateIntersectTris on small mesh pairs and compares its four contact meshes and the two
// reduced inputs with the result of a plain double loop. ExhaustiveScan records triangle indices
// in a Lists, crossing and coplanar apart for each operand; Select and Remaining turn them into
// index triples through the untouched source meshes, and Triples reads the same form from the
// outputs. These are comparisons of ordered vectors, so a changed output order fails just as a
// wrong triangle does. The call takes triangles out of its inputs, so a test that needs the
// originals afterwards passes copies.
struct Lists {
    std::vector<int32_t> crossA, crossB, coA, coB;
};

bool Contains(const std::vector<int32_t>& l, int32_t v) { return std::find(l.begin(), l.end(), v) != l.end(); }

// Vertex indices are not checked here, so the reference scan needs meshes whose triangles name
// existing vertices; the bad-index test does without it.
void Corners(const SingleMesh& m, int32_t i, float out[3][3])
{
    for (int c = 0; c < 3; ++c) {
        const Vector3& p = m.positionArray[m.triangleArray[i][c]];
        out[c][0] = p.x;
        out[c][1] = p.y;
        out[c][2] = p.z;
    }
}

// Every pair in scan order (A index outer, B index inner); first contact
// places a triangle, a coplanar contact makes it coplanar for good.
Lists ExhaustiveScan(const SingleMesh& a, const SingleMesh& b)
{
    Lists l;
    // One tolerance, taken from both meshes together, serves every pair. A different band here
    // could sort nearly touching pairs differently from the tested call.
    const double band = tol::Scale::OfMeshes(&a, &b).PlaneSide();
    float p[3][3], q[3][3];
    for (int32_t i = 0; i < a.triangleCount(); ++i)
        for (int32_t j = 0; j < b.triangleCount(); ++j) {
            Corners(a, i, p);
            Corners(b, j, q);
            const int code = ContactKind(p, q, band);
            if (code == 1) {
                // The coplanar list is checked too, so a later crossing cannot bring back a
                // triangle already found coplanar.
                if (!Contains(l.crossA, i) && !Contains(l.coA, i))
                    l.crossA.push_back(i);
                // B's lists follow the order of first contact, not index order: if A's triangle 0
                // meets B's 5 and A's 1 then meets B's 2, crossB is 5, 2. A's lists come out
                // ascending because A is the outer loop.
                if (!Contains(l.crossB, j) && !Contains(l.coB, j))
                    l.crossB.push_back(j);
            } else if (code == 2) {
                if (!Contains(l.coA, i))
                    l.coA.push_back(i);
                if (!Contains(l.coB, j))
                    l.coB.push_back(j);
            }
        }
    // A triangle that crossed something before its coplanar contact stands in both lists at this
    // point. remove_if keeps the order of the rest, which the comparisons rely on.
    auto drop = [](std::vector<int32_t>& cross, const std::vector<int32_t>& co) {
        cross.erase(std::remove_if(cross.begin(), cross.end(), [&](int32_t v) { return Contains(co, v); }),
                    cross.end());
    };
    drop(l.crossA, l.coA);
    drop(l.crossB, l.coB);
    return l;
}

std::vector<IndexTriple> Select(const SingleMesh& m, const std::vector<int32_t>& list)
{
    std::vector<IndexTriple> out;
    for (int32_t i : list)
        out.push_back(m.triangleArray[i]);
    return out;
}

// Walks the mesh in index order, so the tested call must also leave the untouched triangles in
// their original order.
std::vector<IndexTriple> Remaining(const SingleMesh& m, const std::vector<int32_t>& x, const std::vector<int32_t>& y)
{
    std::vector<IndexTriple> out;
    for (int32_t i = 0; i < m.triangleCount(); ++i)
        if (!Contains(x, i) && !Contains(y, i))
            out.push_back(m.triangleArray[i]);
    return out;
}

std::vector<IndexTriple> Triples(const SingleMesh& m) { return std::vector<IndexTriple>(m.triangleArray.begin(), m.triangleArray.end()); }

struct ScanCase {
    std::string name;
    SingleMesh a, b;
};

TEST(SeparateIntersectTris, NarrowedScanEqualsExhaustiveScan)
{
    std::vector<ScanCase> cases;
    cases.push_back({"random soups", RandomSoup(1, 300, 0.15f, 3), RandomSoup(2, 300, 0.15f, 3)});
    cases.push_back({"touching face to face", MakeBox({0, 0, 0}, {1, 1, 1}), MakeBox({1, 0.2f, 0.3f}, {2, 0.8f, 0.9f})});
    // The boxes overlap for x from 1 to 2 and share the planes y = 0, y = 2, z = 0 and z = 2,
    // which gives coplanar and crossing contacts in one case.
    cases.push_back({"coplanar faces", MakeBox({0, 0, 0}, {2, 2, 2}), MakeBox({1, 0, 0}, {3, 2, 2})});
    cases.push_back({"shared edge", MakeBox({0, 0, 0}, {1, 1, 1}), MakeBox({1, 1, 0}, {2, 2, 1})});
    cases.push_back({"spheres", MakeIcosphere({0, 0, 0}, 1.0f, 3), MakeIcosphere({0.5f, 0.3f, 0.2f}, 1.0f, 3)});
    cases.push_back({"sphere on box face", MakeBox({-1, -1, -1}, {1, 1, 1}), MakeUvSphere({0.3f, 0.2f, 1.0f}, 0.5f, 8, 16)});
    for (const ScanCase& c : cases) {
        const Lists want = ExhaustiveScan(c.a, c.b);
        SingleMesh copyA = c.a, copyB = c.b, ai("ai"), bi("bi"), ac("ac"), bc("bc");
        ASSERT_EQ(SeparateIntersectTris(&copyA, &copyB, &ai, &bi, &ac, &bc), 1);
        EXPECT_EQ(Triples(ai), Select(c.a, want.crossA)) << c.name;
        EXPECT_EQ(Triples(bi), Select(c.b, want.crossB)) << c.name;
        EXPECT_EQ(Triples(ac), Select(c.a, want.coA)) << c.name;
        EXPECT_EQ(Triples(bc), Select(c.b, want.coB)) << c.name;
        EXPECT_EQ(Triples(copyA), Remaining(c.a, want.crossA, want.coA)) << c.name;
        EXPECT_EQ(Triples(copyB), Remaining(c.b, want.crossB, want.coB)) << c.name;
        // Outputs carry all vertex data of their source.
        EXPECT_EQ(ai.positionArray.size(), c.a.positionArray.size()) << c.name;
        EXPECT_EQ(bc.positionArray.size(), c.b.positionArray.size()) << c.name;
        // Without this check a case whose meshes never meet would pass with empty lists. The soups
        // are exempt because their contacts depend on the random draw.
        if (c.name != "random soups") {
            EXPECT_FALSE(want.crossA.empty() && want.coA.empty()) << c.name << " has no contact";
        }
    }
}

// One triangle of A in z = 0; B holds a vertical triangle crossing it and a
// flat one overlapping it, in either order.
TEST(SeparateIntersectTris, CoplanarContactWinsOverCrossingInEitherOrder)
{
    SingleMesh a("a");
    a.positionArray.add({0, 0, 0});
    a.positionArray.add({2, 0, 0});
    a.positionArray.add({0, 2, 0});
    a.triangleArray.add({0, 1, 2});
    // Crossing first, A's triangle must be moved out of the crossing result; flat first, it must
    // not be added there afterwards.
    for (bool crossingFirst : {true, false}) {
        SingleMesh b("b");
        // Cuts z = 0 from (0.5, 0.5) to (0.6, 0.4), well inside A's triangle, where x + y stays
        // below 2.
        b.positionArray.add({0.5f, 0.5f, -1});  // vertical, crossing
        b.positionArray.add({0.5f, 0.5f, 1});
        b.positionArray.add({0.6f, 0.4f, 0});
        b.positionArray.add({0.2f, 0.2f, 0});  // flat, overlapping
        b.positionArray.add({1.0f, 0.2f, 0});
        b.positionArray.add({0.2f, 1.0f, 0});
        b.positionArray.add({1.2f, 0.8f, -1});  // far off, touching nothing
        b.positionArray.add({1.3f, 0.8f, -1});
        b.positionArray.add({1.2f, 0.9f, -1});
        const IndexTriple crossing(0, 1, 2), flat(3, 4, 5), apart(6, 7, 8);
        b.triangleArray.add(crossingFirst ? crossing : flat);
        b.triangleArray.add(crossingFirst ? flat : crossing);
        b.triangleArray.add(apart);
        SingleMesh copyA = a, copyB = b, ai("ai"), bi("bi"), ac("ac"), bc("bc");
        SeparateIntersectTris(&copyA, &copyB, &ai, &bi, &ac, &bc);
        EXPECT_EQ(ai.triangleCount(), 0) << crossingFirst;
        ASSERT_EQ(ac.triangleCount(), 1) << crossingFirst;
        EXPECT_EQ(copyA.triangleCount(), 0);
        // Coplanarity is decided per triangle: this one meets an A triangle that ends up coplanar,
        // yet its own only contact is a crossing.
        ASSERT_EQ(bi.triangleCount(), 1);
        EXPECT_EQ(bi.triangleArray[0], crossing);
        ASSERT_EQ(bc.triangleCount(), 1);
        EXPECT_EQ(bc.triangleArray[0], flat);
        ASSERT_EQ(copyB.triangleCount(), 1);
        EXPECT_EQ(copyB.triangleArray[0], apart);
    }
}

TEST(SeparateIntersectTris, NullMeshOrEmptyInput)
{
    SingleMesh a = MakeBox({0, 0, 0}, {1, 1, 1}), b = MakeBox({0.5f, 0.5f, 0.5f}, {2, 2, 2});
    SingleMesh ai("ai"), bi("bi"), ac("ac"), bc("bc");
    EXPECT_EQ(SeparateIntersectTris(&a, &b, &ai, &bi, &ac, nullptr), 0);
    // The boxes overlap, so a completed call would have taken triangles out; all 12, two per face,
    // show that the refused call changed nothing.
    EXPECT_EQ(a.triangleCount(), 12);
    SingleMesh empty("empty");
    EXPECT_EQ(SeparateIntersectTris(&empty, &b, &ai, &bi, &ac, &bc), 1);
    EXPECT_EQ(b.triangleCount(), 12);
    EXPECT_EQ(bi.triangleCount(), 0);
    // Even with no contact, the output receives the vertices of its source.
    EXPECT_EQ(bi.positionArray.size(), b.positionArray.size());
    // A triangle naming a vertex that does not exist touches nothing.
    SingleMesh bad = a;
    bad.triangleArray[0] = IndexTriple(0, 1, 9999);
    EXPECT_EQ(SeparateIntersectTris(&bad, &b, &ai, &bi, &ac, &bc), 1);
    // Untouched triangles keep their order, so the bad one is still first even if others of the
    // box were taken out.
    EXPECT_EQ(bad.triangleArray[0], IndexTriple(0, 1, 9999));
}

}  // namespace
