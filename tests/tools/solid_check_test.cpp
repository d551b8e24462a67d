// The checks shared by the tool and the Python module, called directly:
// triangles that share a corner or an edge and still pass through or lie on
// each other are crossings; neighbours that only meet where they share are
// not.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "solid_check.h"

namespace {

SingleMesh meshOf(const std::vector<Vector3>& positions, const std::vector<IndexTriple>& triangles)
{
    SingleMesh m("m");
    for (const Vector3& p : positions)
        m.positionArray.add(p);
    for (const IndexTriple& t : triangles)
        m.triangleArray.add(t);
    return m;
}

bool crosses(const std::vector<std::string>& problems)
{
    for (const std::string& p : problems)
        if (p.find("the surface crosses itself") != std::string::npos)
            return true;
    return false;
}

// The tetrahedron a, b, c, d flattened: d lies inside the triangle a, b, c
// and in its plane, so the faces meeting along the edge a-c lie folded onto
// each other. Every edge has two triangles that run along it in opposite
// directions.
SingleMesh flattenedTetrahedron(float shift)
{
    return meshOf({{shift, 0, 0}, {shift + 1, 0, 0}, {shift, 1, 0}, {shift + 0.25f, 0.25f, 0}},
                  {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
}

SingleMesh unitCube()
{
    std::vector<Vector3> p;
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                p.push_back(Vector3(float(x), float(y), float(z)));
    return meshOf(p, {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                      {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}});
}

}  // namespace

TEST(SolidCheck, TrianglesSharingACornerOrAnEdgeCrossOnlyWhereTheyFold)
{
    const struct {
        const char* name;
        std::vector<Vector3> positions;
        std::vector<IndexTriple> triangles;
        bool crossing;
    } cases[] = {
        // Sharing corner 0: the edge 3-4 of the second passes through the first.
        {"fold at a shared corner", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}},
         {{0, 1, 2}, {0, 3, 4}}, true},
        // The same pair, the second turned away: it meets the first at the corner only.
        {"hinge at a shared corner", {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {-0.5f, -0.5f, -1}, {-0.5f, -0.5f, 1}},
         {{0, 1, 2}, {0, 3, 4}}, false},
        // Sharing the edge 0-1, in one plane, the third corners on the same side.
        {"folded flat along a shared edge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.25f, 0}},
         {{0, 1, 2}, {1, 0, 3}}, true},
        {"flat across a shared edge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, -0.25f, 0}},
         {{0, 1, 2}, {1, 0, 3}}, false},
        {"bent along a shared edge", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0.25f, 0.01f}},
         {{0, 1, 2}, {1, 0, 3}}, false},
        {"one triangle on itself, facing away", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SingleMesh m = meshOf(c.positions, c.triangles);
        // A one-sided result is open by design: only crossings count.
        const std::vector<std::string> problems = ResultProblems(m, ComputeMeshStats(m), true);
        EXPECT_EQ(crosses(problems), c.crossing) << (problems.empty() ? "" : problems[0]);
        EXPECT_EQ(problems.size(), c.crossing ? 1u : 0u);
    }
}

TEST(SolidCheck, AFoldedClosedSurfaceIsRefusedBesideASoundOne)
{
    // The flattened tetrahedron passes every edge count; only the fold tells.
    const SingleMesh flat = flattenedTetrahedron(0.0f);
    const MeshStats stats = ComputeMeshStats(flat);
    EXPECT_TRUE(stats.closed());
    EXPECT_EQ(stats.misorientedEdges, 0);
    EXPECT_EQ(stats.degenerateTriangles, 0);
    const PreparedSolid prepared = PrepareOperand(flat);
    ASSERT_EQ(prepared.faults.size(), 1u);
    EXPECT_TRUE(crosses(prepared.faults)) << prepared.faults[0];
    EXPECT_TRUE(crosses(CheckSolid(flat).problems));

    // As a part of its own beside a cube.
    SingleMesh both = unitCube();
    SingleMesh far = flattenedTetrahedron(5.0f);
    both.merge(&far);
    EXPECT_TRUE(crosses(PrepareOperand(both).faults));

    const SingleMesh cube = unitCube();
    EXPECT_TRUE(CheckSolid(cube).fit());
    EXPECT_TRUE(PrepareOperand(cube).faults.empty());
    EXPECT_TRUE(ResultProblems(cube, ComputeMeshStats(cube), false).empty());
}

TEST(SolidCheck, ACornerNamingNoVertexIsAFaultOfItsOwn)
{
    SingleMesh m = unitCube();
    m.triangleArray[3] = IndexTriple(4, 7, 8);
    const PreparedSolid prepared = PrepareOperand(m);
    ASSERT_EQ(prepared.faults.size(), 1u);
    EXPECT_EQ(prepared.faults[0], "triangle 3 names vertex 8, but the mesh has 8 vertices");
    EXPECT_FALSE(CheckSolid(m).fit());
}

TEST(SolidCheck, LibraryMessagesAreToldInEnglishWithAHint)
{
    const std::vector<std::string> told = DescribeLibraryMessages(
        {"CTriSplitter::SplitOneTriByPlane出错!", "函数CLine::GetSide错误",
         "CSGOperation::ExecuteCSGOperation: mesh B: triangle 0 names vertex 8, but the mesh has 8 vertices",
         "CSGOperation::ExecuteCSGOperation: the operation failed (out of memory or internal error); the result is "
         "empty"});
    ASSERT_EQ(told.size(), 3u);  // the two cutting messages are told once
    for (const std::string& t : told) {
        for (unsigned char ch : t)
            EXPECT_LT(ch, 0x80) << t;
        EXPECT_EQ(t.find("::"), std::string::npos) << t;
    }
    EXPECT_EQ(told[1], "mesh B: triangle 0 names vertex 8, but the mesh has 8 vertices; check the operand");
    // Splitter texts, English or not, are one cutting sentence; any other member's sentence is kept.
    EXPECT_EQ(DescribeLibraryMessages({"Error!BOOL CTriSplitter::SplitOneTriByLine().", "CTriSplitter::AddTriangle"}),
              std::vector<std::string>{told[0]});
    EXPECT_EQ(DescribeLibraryMessages({"CSGOperation::operator=: the copy failed (out of memory)"}),
              std::vector<std::string>{"the copy failed (out of memory)"});
}
