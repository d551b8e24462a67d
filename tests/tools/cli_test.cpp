// The command line itself: help with an example on every command, the
// version, usage errors, and the demo that needs no input.

#include <string>

#include <gtest/gtest.h>

#include "tool_runner.h"

// Checks what the command line prints and returns when no mesh is prepared for it. Help and
// version must exit with 0 and write to standard output, and malformed argument lists must exit
// with 2. The demo builds its own solids, so its test passes only an output directory, then looks
// for the files by name and feeds the closed ones back through the check command.
TEST(ToolCommandLine, EveryCommandHasHelpWithAnExample)
{
    for (const char* command : {"intersection", "union", "difference", "inside", "outside", "check", "demo"}) {
        SCOPED_TRACE(command);
        ToolRun run = RunTool({command, "--help"});
        // Help wins over the missing operands: the same command without them is a usage error.
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("Example"), std::string::npos) << run.out;
        // The example has to call this very command, so help text copied from another one fails.
        EXPECT_NE(run.out.find(std::string("meshcsg ") + command), std::string::npos) << run.out;
    }
    ToolRun top = RunTool({"--help"});
    EXPECT_EQ(top.exitCode, 0);
    EXPECT_NE(top.out.find("Examples"), std::string::npos) << top.out;
}

TEST(ToolCommandLine, BooleanHelpShowsPlacementChecksAndOutputForm)
{
    for (const char* command : {"intersection", "union", "difference", "inside", "outside"}) {
        SCOPED_TRACE(command);
        ToolRun run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        // The phrases about scaling, rotating and moving pin the documented order of placement.
        // Each must appear unbroken, so a line wrap inside one of them fails the test.
        for (const char* option : {"--move-b", "--rotate-b", "--about", "--scale-b", "--move-a", "--rotate-a",
                                   "--scale-a", "--move N:X,Y,Z", "--strict", "--merge-distance", "--max-memory",
                                   "--progress", "--force", "--raw", "--weld",
                                   "--json", "scale, then rotate", "then move", "checked first", "Examples"})
            EXPECT_NE(run.out.find(option), std::string::npos) << option << " missing in:\n" << run.out;
    }
    // Several operands and placement, each with an example.
    EXPECT_NE(RunTool({"union", "--help"}).out.find("meshcsg union a.obj b.stl c.ply"), std::string::npos);
    EXPECT_NE(RunTool({"difference", "--help"}).out.find("rod.obj rod.obj --rotate-b 90,1,0,0"), std::string::npos);
    EXPECT_NE(RunTool({"--help"}).out.find("--move-b 0.5,0,0 --scale-b 2"), std::string::npos);
    EXPECT_NE(RunTool({"inside", "--help"}).out.find("meshcsg inside a.obj b.obj --scale-b 2,1,1 --rotate-b 45"),
              std::string::npos);
}

TEST(ToolCommandLine, VersionAndUsageErrors)
{
    ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(version.out.rfind("meshcsg ", 0), 0u) << version.out;

    // None of the named files is created here; each list is wrong by its form alone.
    const std::vector<std::vector<std::string>> wrong = {
        {},                                    // no command
        {"unite", "a.obj", "b.obj", "-o", "c.obj"},  // unknown command
        {"union", "a.obj", "b.obj"},           // no output
        {"union", "a.obj", "-o", "c.obj"},     // one input
        {"check"},                             // no mesh
    };
    for (const auto& args : wrong) {
        ToolRun run = RunTool(args);
        // Code 2 is kept for usage errors, apart from the 1 of a refused Boolean and the 3 of a
        // mesh that fails the check.
        EXPECT_EQ(run.exitCode, 2) << run.err;
    }
}

TEST(ToolDemo, WritesInputsAndEveryResultAndPrintsTheTable)
{
    ScratchDir dir;
    const std::string out = dir.file("demo");
    ToolRun run = RunTool({"demo", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const char* header : {"case", "kind", "triangles", "volume", "area", "time_ms"})
        EXPECT_NE(run.out.find(header), std::string::npos) << run.out;

    const char* pairs[] = {"box-sphere", "box-cylinder", "sphere-cylinder"};
    const char* kinds[] = {"intersection", "union", "difference", "inside", "outside"};
    // Three pairs by five kinds make 15 files, each named pair-kind, such as box-sphere-union.obj.
    for (const char* pair : pairs)
        for (const char* kind : kinds) {
            const std::string name = std::string(pair) + "-" + kind;
            EXPECT_TRUE(FileExists(out + "/" + name + ".obj")) << name;
            // The trailing space requires the pair to stand as a table entry of its own, not as
            // the start of a longer name.
            EXPECT_NE(run.out.find(std::string(pair) + " "), std::string::npos);
        }
    EXPECT_NE(run.out.find("closed"), std::string::npos) << run.out;
    // The solids the demo builds are fit for Booleans, and so is every solid
    // result: it is closed and can go into the next Boolean.
    for (const char* solid : {"box", "sphere", "cylinder"}) {
        ToolRun check = RunTool({"check", out + "/" + solid + ".obj"});
        EXPECT_EQ(check.exitCode, 0) << check.out;
    }
    // The inside and outside results are left out: they are pieces of surface without a volume,
    // not solids.
    for (const char* pair : pairs)
        for (const char* kind : {"intersection", "union", "difference"}) {
            const std::string name = std::string(pair) + "-" + kind;
            ToolRun check = RunTool({"check", out + "/" + name + ".obj"});
            // The check command prints its verdict on standard output, so that is what a failure
            // shows.
            EXPECT_EQ(check.exitCode, 0) << name << "\n" << check.out;
        }
}
