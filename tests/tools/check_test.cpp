// `meshcsg check` tells a fit solid from the usual faults of real meshes.

#include <string>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

TestMesh unitBox() { return Box({0, 0, 0}, {1, 1, 1}, false); }

// Each of the removed triangle's three edges keeps just one neighbour, which is where the 3 open
// edges in the case table come from.
TestMesh withoutLastTriangle()
{
    TestMesh m = unitBox();
    m.triangles.pop_back();
    return m;
}

// Swapping the first and last index reverses a triangle's winding; done to all of them it leaves
// the surface closed and consistent, so only the sign of the volume turns, from 1 to -1.
TestMesh inward()
{
    TestMesh m = unitBox();
    for (auto& t : m.triangles)
        std::swap(t[0], t[2]);
    return m;
}

// The turned triangle now runs along its three edges in the same direction as its neighbours,
// giving 3 misoriented edges while the box stays closed.
TestMesh oneFlipped()
{
    TestMesh m = unitBox();
    std::swap(m.triangles[0][0], m.triangles[0][2]);
    return m;
}

// A fin: one more triangle on an edge of the box, so that edge has three.
TestMesh withFin()
{
    TestMesh m = unitBox();
    m.positions.push_back({0.5f, -1.0f, -1.0f});
    // The box has corners 0 to 7, so the vertex just pushed is number 8.
    m.triangles.push_back({0, 1, 8});
    return m;
}

TestMesh withSliver()
{
    TestMesh m = unitBox();
    m.positions.push_back({0.5f, 0.0f, 0.0f});  // on the edge from corner 0 to corner 1
    // Both triangles have zero area and are wound opposite ways, so their edges pair up with each
    // other and the box gains no open edge.
    m.triangles.push_back({0, 8, 1});
    m.triangles.push_back({0, 1, 8});
    return m;
}

}  // namespace

TEST(ToolCheck, TellsFitSolidsFromFaultyOnes)
{
    const struct {
        const char* name;
        TestMesh mesh;
        int exitCode;
        const char* key;  // a JSON number that shows the fault
        double value;
        const char* problem;
    } cases[] = {
        {"closed box", unitBox(), 0, "volume", 1.0, ""},
        {"open box", withoutLastTriangle(), 3, "open_edges", 3, "open edges"},
        {"inward box", inward(), 3, "volume", -1.0, "wound inward"},
        {"one triangle flipped", oneFlipped(), 3, "misoriented_edges", 3, "inconsistent orientation"},
        {"fin", withFin(), 3, "non_manifold_edges", 1, "non-manifold"},
        {"slivers", withSliver(), 3, "degenerate_triangles", 2, "degenerate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteText(dir.file("m.obj"), ObjText({c.mesh}));
        ToolRun run = RunTool({"check", dir.file("m.obj"), "--json"});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Counts and volumes share this comparison; at 1e-9 a count has to match exactly.
        EXPECT_NEAR(JsonNumber(run.out, "", c.key), c.value, 1e-9) << run.out;
        EXPECT_EQ(JsonBool(run.out, "", "fit"), c.exitCode == 0) << run.out;
        EXPECT_NE(run.out.find(c.problem), std::string::npos) << run.out;

        // The text report for people says the same.
        ToolRun text = RunTool({"check", dir.file("m.obj")});
        EXPECT_EQ(text.exitCode, c.exitCode);
        EXPECT_NE(text.out.find(c.exitCode == 0 ? "fit as a solid" : "NOT fit as a solid"), std::string::npos)
            << text.out;
        EXPECT_NE(text.out.find("bounding box: ("), std::string::npos) << text.out;
        // The fin and sliver meshes have a ninth vertex and skip this; the fin reaches down to -1
        // in y and z, so its bounds differ.
        if (c.mesh.positions.size() == 8) {
            EXPECT_NE(text.out.find("bounding box: (0, 0, 0) to (1, 1, 1)"), std::string::npos) << text.out;
        }
    }
}

TEST(ToolCheck, ReportsTheLibraryVerdictOnDegenerateTriangles)
{
    ScratchDir dir;
    WriteText(dir.file("m.obj"), ObjText({withSliver()}));
    ToolRun run = RunTool({"check", dir.file("m.obj"), "--json"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(JsonNumber(run.out, "", "library_check"), -2) << run.out;
}
