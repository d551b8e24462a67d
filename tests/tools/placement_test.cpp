// Placing operands before the operation (scale, then rotate, both about
// --about, then move), and Booleans of several operands.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

TEST(ToolPlacement, CubeMovedTurnedAndScaledGivesAnalyticVolumes)
{
    ScratchDir dir;
    WriteText(dir.file("cube.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    const double octagon = 2.0 * (std::sqrt(2.0) - 1.0);  // unit square against itself turned 45 degrees
    const struct {
        const char* name;
        const char* op;
        std::vector<std::string> options;
        double volume;
    } cases[] = {
        {"moved", "union", {"--move-b", "0.5,0,0"}, 1.5},
        {"moved", "intersection", {"--move-b", "0.5,0.5,0"}, 0.25},
        {"moved by negative numbers", "intersection", {"--move-b=-0.5,-0.5,-0.5"}, 0.125},
        {"turned about the centre", "intersection", {"--rotate-b", "45,0,0,1", "--about", "0.5,0.5,0.5"}, octagon},
        {"turned about the origin", "intersection", {"--rotate-b", "90,0,0,1"}, 0.0},
        {"scaled about the centre", "difference", {"--scale-b", "0.5", "--about", "0.5,0.5,0.5"}, 0.875},
        {"scaled per axis", "union", {"--scale-b", "2,1,1"}, 2.0},
        {"mirrored", "intersection", {"--scale-b=-1,1,1", "--about", "0.25,0,0"}, 0.5},
        // Scale first, then turn, then move: [0,1]x[0,0.5]x[0,1] turned a
        // quarter about z lies at x in [-0.5,0]; moved by 0.25 it overlaps
        // the cube by 0.25 x 1 x 1 (any other order gives 0 or 0.125).
        {"in order", "intersection", {"--scale-b", "1,0.5,1", "--rotate-b", "90,0,0,1", "--move-b", "0.25,0,0"}, 0.25},
        // A is placed the same way, by its own options or by number.
        {"A moved", "union", {"--move-a", "0.5,0,0"}, 1.5},
        {"A moved by number", "intersection", {"--move", "1:0.5,0.5,0"}, 0.25},
        {"A turned about the centre", "intersection", {"--rotate-a", "45,0,0,1", "--about", "0.5,0.5,0.5"}, octagon},
        {"A turned about its own centre", "intersection", {"--rotate", "1:45,0,0,1", "--about", "1:0.5,0.5,0.5"},
         octagon},
        {"A scaled", "difference", {"--scale-a", "2", "--about", "0.5,0.5,0.5"}, 7.0},
        {"A in order", "intersection", {"--scale-a", "1,0.5,1", "--rotate-a", "90,0,0,1", "--move-a", "1.25,0,0"},
         0.25},
        // Both moved apart by the same amount overlap as before; each
        // turned a quarter about its own far corner lands on the other side.
        {"both moved", "intersection", {"--move-a=-0.25,0,0", "--move-b", "0.25,0,0"}, 0.5},
        {"both turned about their own centres", "union",
         {"--rotate-a", "90,0,0,1", "--about", "1:1,0,0", "--rotate", "2:90,0,0,1", "--about", "2:0,1,0"}, 2.0},
        {"mirrored A", "difference", {"--scale", "1:-1,1,1", "--about", "0.75,0,0"}, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.op);
        std::vector<std::string> args{c.op, dir.file("cube.obj"), dir.file("cube.obj"), "-o", dir.file("out.obj"),
                                      "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), c.volume, 1e-6) << run.out;
    }
}

TEST(ToolPlacement, WrongPlacementsAreUsageErrors)
{
    ScratchDir dir;
    WriteText(dir.file("cube.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    const std::vector<std::vector<std::string>> wrong = {
        {"--move-b", "1,2"}, {"--move-b", "1,x,3"}, {"--rotate-b", "45,0,0,0"}, {"--rotate-b", "45"},
        {"--scale-b", "0"},  {"--scale-b", "1,2"},  {"--about", "1,2,3,4"},
        {"--move-a", "1,2"}, {"--rotate-a", "45"},  {"--scale-a", "0"},
        {"--move", "1,2,3"}, {"--move", "0:1,2,3"}, {"--move", "3:1,2,3"}, {"--rotate", "2:45"},
        {"--scale", "x:2"},  {"--about", "3:1,2,3"},
        {"--move", "1:1,2,3", "--move-a", "1,2,3"}, {"--scale", "2:2", "--scale", "2:3"},
        {"--about", "1,2,3", "--about", "0,0,0"},
    };
    for (const auto& options : wrong) {
        SCOPED_TRACE(options[0] + " " + options[1]);
        std::vector<std::string> args{"union", dir.file("cube.obj"), dir.file("cube.obj"), "-o", dir.file("out.obj")};
        args.insert(args.end(), options.begin(), options.end());
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find(options[0]), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(dir.file("out.obj")));
    }
}

TEST(ToolSeveralOperands, UnionAndDifferenceOfThree)
{
    // A unit cube, B a bar crossing its +x face, C a thin slab crossing its
    // -y and +y faces; B and C do not meet.
    ScratchDir dir;
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({0.5f, 0.25f, 0.25f}, {1.5f, 0.75f, 0.75f}, false)}));
    WriteText(dir.file("c.obj"), ObjText({Box({0.25f, -0.5f, 0.1f}, {0.45f, 1.5f, 0.2f}, false)}));
    const double a = 1.0, b = 0.25, c = 0.2 * 2.0 * 0.1, ab = 0.125, ac = 0.2 * 1.0 * 0.1;
    const struct {
        const char* op;
        double volume;
    } cases[] = {{"union", a + b + c - ab - ac}, {"difference", a - ab - ac}, {"intersection", 0.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.op);
        ToolRun run = RunTool({k.op, dir.file("a.obj"), dir.file("b.obj"), dir.file("c.obj"), "-o",
                               dir.file("out.obj"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), k.volume, 1e-6) << run.out;
        EXPECT_NE(run.out.find("\"operands\":[{\"file\":\"" + dir.file("a.obj")), std::string::npos) << run.out;
    }
    // Each placement moves the operand it names: with B far away A loses
    // what C takes, with C far away what B takes; A moved by -0.35 along x
    // still holds all of C's share and keeps 0.15 of B's length.
    const struct {
        std::vector<std::string> options;
        double volume;
    } placed[] = {
        {{"--move-b", "10,0,0"}, a - ac},
        {{"--move", "3:10,0,0"}, a - ab},
        {{"--move", "2:10,0,0", "--move", "3:0,0,10"}, a},
        {{"--move-a=-0.35,0,0"}, a - 0.15 * 0.25 - ac},
    };
    for (const auto& p : placed) {
        SCOPED_TRACE(p.options[0]);
        std::vector<std::string> args{"difference", dir.file("a.obj"), dir.file("b.obj"), dir.file("c.obj"), "-o",
                                      dir.file("out.obj"), "--json"};
        args.insert(args.end(), p.options.begin(), p.options.end());
        ToolRun run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), p.volume, 1e-6) << run.out;
    }
    // The one-sided selections take exactly two operands.
    EXPECT_EQ(RunTool({"inside", dir.file("a.obj"), dir.file("b.obj"), dir.file("c.obj"), "-o", dir.file("x.obj")})
                  .exitCode,
              2);
}
