// The same call gives the same bytes: two operation objects, and one object
// called twice, must write identical result meshes for identical inputs.
// Nothing in a call may depend on addresses, on the previous call or on
// uninitialised memory.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>

#include "mesh_builders.h"

namespace {

using namespace meshtest;

template <class T>
bool SameBytes(const MeshArray<T>& x, const MeshArray<T>& y)
{
    return x.size() == y.size() &&
           (x.size() == 0 || std::memcmp(x.data(), y.data(), sizeof(T) * static_cast<size_t>(x.size())) == 0);
}

// Uses EXPECT rather than ASSERT so that one failing run names each array that differs, not just
// the first.
void ExpectSameBytes(const SingleMesh& x, const SingleMesh& y, const std::string& what)
{
    EXPECT_TRUE(SameBytes(x.positionArray, y.positionArray)) << what << ": positions";
    EXPECT_TRUE(SameBytes(x.triangleArray, y.triangleArray)) << what << ": triangles";
    EXPECT_TRUE(SameBytes(x.normalArray, y.normalArray)) << what << ": normals";
    EXPECT_TRUE(SameBytes(x.texture0Array, y.texture0Array)) << what << ": texture coordinates";
    EXPECT_TRUE(SameBytes(x.colour1Array, y.colour1Array)) << what << ": colours";
    EXPECT_TRUE(SameBytes(x.colour2Array, y.colour2Array)) << what << ": second colours";
    EXPECT_EQ(0, std::memcmp(&x.origin, &y.origin, sizeof(Vector3))) << what << ": origin";
}

struct Case {
    const char* name;
    SingleMesh a, b;
};

std::vector<Case> Cases()
{
    std::vector<Case> c;
    c.push_back({"SpheresWithAttributes", MakeIcosphere({0, 0, 0}, 1.0f, 3, AllAttributes()),
                 MakeUvSphere({0.5f, 0.3f, 0.2f}, 0.8f, 16, 24, AllAttributes())});
    // The boxes overlap for x from 1 to 2 and share the planes y = 0, y = 2, z = 0 and z = 2, so
    // coplanar faces with different subdivisions (3 and 5) meet there.
    c.push_back({"BoxesSharingFacePlanes", MakeTessellatedBox({0, 0, 0}, {2, 2, 2}, 3),
                 MakeTessellatedBox({1, 0, 0}, {3, 2, 2}, 5)});
    c.push_back({"TurnedBoxesFarFromOrigin", MakeTurnedBox({1000, 0, 0}, {1010, 10, 10}, {1, 2, 3}, 0.4),
                 MakeTurnedBox({1004, 3, 2}, {1014, 13, 12}, {3, 1, 2}, -0.6)});
    // A gap from x = 1 to x = 3 separates these boxes, so this pair covers the path where nothing
    // is cut.
    c.push_back({"DisjointBoxes", MakeBox({0, 0, 0}, {1, 1, 1}), MakeBox({3, 0, 0}, {4, 1, 1})});
    return c;
}

const CSG_OperationType kKinds[] = {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB};

TEST(Determinism, TwoOperationObjectsWriteTheSameBytes)
{
    for (const Case& c : Cases()) {
        for (CSG_OperationType kind : kKinds) {
            // The operation takes non-const pointers, so each call gets its own copies and cannot
            // pass a changed input on to the other.
            SingleMesh a1 = c.a, b1 = c.b, a2 = c.a, b2 = c.b;
            SingleMesh r1("result"), r2("result");
            // Both objects are alive at once and therefore sit at different addresses, so output
            // that depended on an address could show up as a difference.
            CSGOperation op1, op2;
            const int32_t s1 = op1.ExecuteCSGOperation(kind, &a1, &b1, &r1);
            const int32_t s2 = op2.ExecuteCSGOperation(kind, &a2, &b2, &r2);
            const std::string what = std::string(c.name) + " kind " + std::to_string(static_cast<int>(kind));
            EXPECT_EQ(s1, s2) << what;
            ExpectSameBytes(r1, r2, what);
        }
    }
}

TEST(Determinism, OneObjectCalledAgainWritesTheSameBytes)
{
    // A call in between on other solids must leave nothing behind that changes
    // the next result.
    const std::vector<Case> cases = Cases();
    // Declared outside the loop, so state also carries over from one case to the next.
    CSGOperation op;
    for (const Case& c : cases) {
        SingleMesh a1 = c.a, b1 = c.b, r1("result");
        op.ExecuteCSGOperation(CSG_Union, &a1, &b1, &r1);
        SingleMesh a2 = cases[0].a, b2 = cases[0].b, other("other");
        op.ExecuteCSGOperation(CSG_Difference, &a2, &b2, &other);
        SingleMesh a3 = c.a, b3 = c.b, r3("result");
        op.ExecuteCSGOperation(CSG_Union, &a3, &b3, &r3);
        ExpectSameBytes(r1, r3, c.name);
    }
}

}  // namespace
