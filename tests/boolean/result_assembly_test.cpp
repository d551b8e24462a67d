// Which staging meshes make up each kind's result, and how the pieces of B
// are turned for the difference.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <meshcsg/CSGOperation.h>

#include "boolean/result_assembly.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;

namespace {

// Six staging meshes, each a small cube at its own place, so that every
// piece of a result tells where it came from by its x coordinate.
struct MarkedStaging {
    SingleMesh AinB = MakeCube(Vector3(0, 0, 0), 1.0f, AllAttributes(), "mAinB");
    SingleMesh AoutB = MakeCube(Vector3(10, 0, 0), 1.0f, AllAttributes(), "mAoutB");
    SingleMesh BinA = MakeCube(Vector3(20, 0, 0), 1.0f, AllAttributes(), "mBinA");
    SingleMesh BoutA = MakeCube(Vector3(30, 0, 0), 1.0f, AllAttributes(), "mBoutA");
    SingleMesh co1 = MakeCube(Vector3(40, 0, 0), 1.0f, AllAttributes(), "mCoMesh1");
    SingleMesh co2 = MakeCube(Vector3(50, 0, 0), 1.0f, AllAttributes(), "mCoMesh2");
    StagingMeshes refs() { return StagingMeshes{&AinB, &AoutB, &BinA, &BoutA, &co1, &co2}; }
};

std::set<std::string> Sources(const SingleMesh& result)
{
    const char* names[] = {"AinB", "AoutB", "BinA", "BoutA", "co1", "co2"};
    std::set<std::string> out;
    for (const IndexTriple& t : result.triangleArray)
        out.insert(names[int((result.positionArray[t[0]].x + 1.0f) / 10.0f)]);
    return out;
}

}  // namespace

TEST(ResultAssembly, EachKindCombinesItsStagingMeshes)
{
    struct Case {
        CSG_OperationType kind;
        std::set<std::string> sources;
        double volume;  // turned pieces of B count negative
    } cases[] = {
        {CSG_Intersection, {"AinB", "BinA", "co1"}, 3.0},
        {CSG_Union, {"AoutB", "BoutA", "co1"}, 3.0},
        {CSG_Difference, {"AoutB", "BinA", "co2"}, 1.0},
        {CSG_AinB, {"AinB", "co1"}, 2.0},
        {CSG_AoutB, {"AoutB", "co2"}, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        MarkedStaging s;
        SingleMesh result = MakeCube(Vector3(-50, 0, 0), 3.0f, {}, "result");
        ASSERT_TRUE(AssembleResult(c.kind, s.refs(), &result));
        EXPECT_EQ(result.name, "result");
        EXPECT_EQ(Sources(result), c.sources);
        EXPECT_EQ(result.triangleArray.size(), 12 * int32_t(c.sources.size()));
        EXPECT_NEAR(SignedVolume(result), c.volume, 1e-9);
        EXPECT_TRUE(result.hasNormals() && result.hasTexCoords() && result.hasColours1() && result.hasColours2());
    }
}

TEST(ResultAssembly, DifferenceTurnsThePiecesOfBToFaceIntoB)
{
    // A = [0,4]^3 wholly outside B, B = a cube of edge 2 inside A: the
    // difference is A with a cavity, whose walls face into the cavity.
    StagingMeshes s;
    SingleMesh AinB("mAinB"), BoutA("mBoutA"), co1("mCoMesh1"), co2("mCoMesh2");
    SingleMesh AoutB = MakeBox(Vector3(0, 0, 0), Vector3(4, 4, 4), AllAttributes(), "mAoutB");
    SingleMesh BinA = MakeCube(Vector3(2, 2, 2), 2.0f, AllAttributes(), "mBinA");
    const SingleMesh b0 = BinA;
    s = StagingMeshes{&AinB, &AoutB, &BinA, &BoutA, &co1, &co2};
    SingleMesh result("result");
    ASSERT_TRUE(AssembleResult(CSG_Difference, s, &result));
    EXPECT_NEAR(SignedVolume(result), 64.0 - 8.0, 1e-9);
    EXPECT_NEAR(SignedVolume(result, Vector3(7, -3, 1)), 64.0 - 8.0, 1e-9);
    EXPECT_TRUE(CheckEdges(result).closed());
    EXPECT_NEAR(WindingNumber(result, Vector3(2, 2, 2)), 0.0, 1e-9);
    EXPECT_NEAR(WindingNumber(result, Vector3(0.5f, 2, 2)), 1.0, 1e-9);

    const int32_t first = AoutB.vertexCount();
    for (int32_t i = 0; i < b0.vertexCount(); ++i) {
        const Vector3& n = result.normalArray[first + i];
        EXPECT_EQ(n, -b0.normalArray[i]);
        EXPECT_LT(n.dotProduct(result.positionArray[first + i] - Vector3(2, 2, 2)), 0.0f);
        // Texture coordinates and colours stay.
        EXPECT_EQ(result.texture0Array[first + i], b0.texture0Array[i]);
        EXPECT_EQ(result.colour1Array[first + i], b0.colour1Array[i]);
    }
    for (int32_t i = 0; i < first; ++i)
        EXPECT_EQ(result.normalArray[i], AoutB.normalArray[i]);
}

TEST(ResultAssembly, UnknownKindsAndMissingMeshesGiveAnEmptyResult)
{
    for (int32_t kind : {5, -1, 255}) {
        MarkedStaging s;
        SingleMesh result = MakeCube(Vector3(0, 0, 0), 1.0f, {}, "result");
        EXPECT_FALSE(AssembleResult(kind, s.refs(), &result)) << kind;
        EXPECT_EQ(result.triangleArray.size(), 0);
        EXPECT_EQ(s.BinA.triangleArray[0], MakeCube(Vector3(20, 0, 0), 1.0f).triangleArray[0]);
    }
    MarkedStaging s;
    StagingMeshes missing = s.refs();
    missing.coMesh2 = nullptr;
    SingleMesh result = MakeCube(Vector3(0, 0, 0), 1.0f, {}, "result");
    EXPECT_FALSE(AssembleResult(CSG_Union, missing, &result));
    EXPECT_EQ(result.triangleArray.size(), 0);
    EXPECT_FALSE(AssembleResult(CSG_Union, s.refs(), nullptr));
    EXPECT_TRUE(IsOperationKind(0) && IsOperationKind(4));
    EXPECT_FALSE(IsOperationKind(5) || IsOperationKind(-1));
}

TEST(ResultAssembly, DifferenceOfANestedCubeHasACavityFacingInward)
{
    // Through the whole operation: B strictly inside A, so every piece of B
    // lies inside A and bounds the cavity of A minus B.
    const Vector3 centre(2, 2, 2);
    SingleMesh a = MakeBox(Vector3(0, 0, 0), Vector3(4, 4, 4), AllAttributes(), "A");
    SingleMesh b = MakeCube(centre, 2.0f, AllAttributes(), "B");
    CSGOperation op;
    SingleMesh result("result");
    ASSERT_EQ(op.ExecuteCSGOperation(CSG_Difference, &a, &b, &result), 1);
    EXPECT_NEAR(SignedVolume(result), 56.0, 56.0 * 1e-5);
    EXPECT_NEAR(SignedVolume(result, Vector3(9, -4, 3)), 56.0, 56.0 * 1e-5);
    EXPECT_NEAR(WindingNumber(result, centre), 0.0, 1e-6);
    ASSERT_TRUE(result.hasNormals());
    int32_t cavityVertices = 0;
    for (int32_t i = 0; i < result.vertexCount(); ++i) {
        const Vector3 d = result.positionArray[i] - centre;
        if (std::fabs(d.x) > 1.001f || std::fabs(d.y) > 1.001f || std::fabs(d.z) > 1.001f)
            continue;  // on A's outer surface
        ++cavityVertices;
        EXPECT_LT(result.normalArray[i].dotProduct(d), 0.0f) << "vertex " << i;
    }
    EXPECT_GT(cavityVertices, 0);
}
