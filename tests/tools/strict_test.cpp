// --strict makes a repair, or a result that is not a sound solid, an error
// (exit 2, nothing written); --force uses the operands as they are.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

// Tetrahedron x, y, z >= 0, x + y + z <= 1, wound inward.
std::string inwardTetrahedron() { return "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 4 2\nf 1 3 4\nf 2 4 3\n"; }

}  // namespace

TEST(ToolStrict, RepairsAndUnsoundResultsExitTwoAndWriteNothing)
{
    ScratchDir dir;
    WriteText(dir.file("cube.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("inward.obj"), inwardTetrahedron());
    const std::string cube = dir.file("cube.obj");
    const struct {
        const char* name;
        std::vector<std::string> args;  // before -o
        int plainExit, strictExit;
        const char* why;  // in the --strict refusal
    } cases[] = {
        {"sound", {"union", cube, cube, "--move-b", "0.5,0.5,0.5"}, 0, 0, ""},
        // An open surface is what the one-sided selections are.
        {"one-sided", {"inside", cube, cube, "--move-b", "0.5,0.5,0.5"}, 0, 0, ""},
        {"inward operand", {"union", cube, dir.file("inward.obj")}, 0, 2,
         "inward.obj: --strict: it needs a repair: wound inward; turned outward"},
        // Two cubes meeting along one edge: four triangles on it.
        {"cubes sharing an edge", {"union", cube, cube, "--move-b", "1,1,0"}, 0, 2,
         "--strict: the result is not a sound solid: 1 non-manifold edge"},
        // The plain form is held to soundness too (its seams are shared, so
        // cubes overlapping in shared planes come out closed; cubes meeting
        // along an edge do not).
        {"plain form", {"union", cube, cube, "--move-b", "1,1,0", "--raw"}, 0, 2,
         "--strict: the result is not a sound solid: 1 non-manifold edge"},
        {"plain form of shared faces", {"union", cube, cube, "--move-b", "0.5,0,0", "--raw"}, 0, 0, ""},
    };
    for (const auto& c : cases) {
        for (const bool strict : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (strict ? " with --strict" : ""));
            const std::string out = dir.file(std::string(c.name) + (strict ? "-strict" : "") + ".obj");
            std::vector<std::string> args = c.args;
            args.insert(args.end(), {"-o", out});
            if (strict)
                args.push_back("--strict");
            ToolRun run = RunTool(args);
            const int expected = strict ? c.strictExit : c.plainExit;
            EXPECT_EQ(run.exitCode, expected) << run.err;
            EXPECT_EQ(FileExists(out), expected == 0);
            if (strict && expected != 0) {
                EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            }
        }
    }
    // --strict asks for soundness, --force for none: together they are a usage error.
    ToolRun both = RunTool({"union", cube, cube, "-o", dir.file("both.obj"), "--strict", "--force"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--force excludes --strict"), std::string::npos) << both.err;
    EXPECT_FALSE(FileExists(dir.file("both.obj")));
}

TEST(ToolForce, OperandsAreUsedAsTheyAreWithoutChecksOrRepairs)
{
    ScratchDir dir;
    WriteText(dir.file("cube.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("inward.obj"), inwardTetrahedron());
    // Checked, the inward tetrahedron is turned outward and united with the
    // cube it lies in; forced, it goes in as it is: no note, one warning.
    ToolRun checked = RunTool({"union", dir.file("cube.obj"), dir.file("inward.obj"), "-o", dir.file("a.obj")});
    ASSERT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_NE(checked.err.find("turned outward"), std::string::npos) << checked.err;
    ToolRun forced = RunTool(
        {"union", dir.file("cube.obj"), dir.file("inward.obj"), "-o", dir.file("b.obj"), "--force", "--json"});
    ASSERT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(forced.err.find("turned outward"), std::string::npos) << forced.err;
    EXPECT_NE(forced.out.find("\"warnings\":[\"--force: the operands are used as they are"), std::string::npos)
        << forced.out;
}
