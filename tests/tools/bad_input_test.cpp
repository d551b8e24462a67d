// Every bad input gets one error line naming the file and the fault, a
// non-zero exit, and no output: neither a new file nor a changed old one,
// and no temporary left beside it.

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

// Runs the tool on inputs and outputs prepared to fail in one known way and checks its exit code,
// its messages and the scratch directory. SetUp fills a new directory for each test, since the
// test framework makes a new fixture object every time. The failing Boolean runs go through
// expectFailure, which lists the directory before and after the run, so a test has to create its
// extra files before calling it. Successful runs and the check command are tested directly.
class ToolBadInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sound partner for the bad files. With it as the other operand, a failure can only
        // come from the file under test.
        WriteText(dir.file("good.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
        WriteText(dir.file("empty.obj"), "");
        // Parses as valid OBJ but has no faces; the next file adds a line element, which must not
        // count as a triangle either.
        WriteText(dir.file("points.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\n");
        WriteText(dir.file("lines.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nl 1 2 3\n");
        // This file and the next hold a valid OBJ box, so only their names can be at fault and the
        // format must be judged by extension.
        WriteText(dir.file("mesh.xyz"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
        WriteText(dir.file("noext"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
        WriteText(dir.file("broken.glb"), "glTF\x02\0\0\0this is not a binary glTF file at all");
        // The header promises a million vertices and the body has one, so the reader must notice
        // the shortage rather than trust the count.
        WriteText(dir.file("broken.ply"), "ply\nformat ascii 1.0\nelement vertex 1000000\nend_header\n0 0 0\n");
        // Starts with the signature of a zip entry, as a real 3MF does, so a look at the first
        // bytes would not be enough to reject it.
        WriteText(dir.file("broken.3mf"), "PK\x03\x04 not a zip archive");
        // Cut off inside its vertex list: the import library aborts on it, so
        // the tool must survive its parser crashing.
        WriteText(dir.file("truncated.off"), "OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1");
        // A box with one more triangle whose corners are collinear.
        WriteText(dir.file("degenerate.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}) +
                                                  "v 2 0 0\nv 3 0 0\nv 4 0 0\nf 9 10 11\n");
        ::mkdir(dir.file("folder.obj").c_str(), 0755);
    }

    // Runs a failing command; checks the single error line, the exit code
    // and that the scratch directory holds exactly what it held before.
    void expectFailure(const std::vector<std::string>& args, const std::string& fileNamed, const std::string& fault)
    {
        // Taken before the run, so files a test added itself are part of the expected state.
        const std::vector<std::string> before = dir.entries();
        ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // Counts newlines, so the message must end in one and contain no other; a warning or
        // parser message beside it would fail here.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(fileNamed), std::string::npos) << "file not named in: " << run.err;
        EXPECT_NE(run.err.find(fault), std::string::npos) << "fault '" << fault << "' not in: " << run.err;
        EXPECT_EQ(dir.entries(), before) << "the failing run changed the directory";
    }

    ScratchDir dir;
};

}  // namespace

TEST_F(ToolBadInput, UnreadableInputsAreReportedAndNothingIsWritten)
{
    // The faults are fragments searched for in the error output, so the wording around them may
    // change freely. missing.obj is the one name that SetUp does not create.
    const struct {
        const char* input;
        const char* fault;
    } cases[] = {
        {"missing.obj", "no such file"},
        {"folder.obj", "is a directory"},
        {"mesh.xyz", "unknown format '.xyz'"},
        {"noext", "no file extension"},
        {"empty.obj", "the file is empty"},
        {"points.obj", "no triangles"},
        {"lines.obj", "no triangles"},
        {"broken.glb", "cannot read"},
        {"broken.ply", "cannot read"},
        {"broken.3mf", "cannot read"},
        {"truncated.off", "cannot read"},
        {"degenerate.obj", "1 degenerate triangle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string input = dir.file(c.input);
        // The bad file is tried as first and as second operand, because an error in the second
        // shows up only if the tool checks both.
        expectFailure({"union", input, dir.file("good.obj"), "-o", dir.file("out.obj")}, c.input, c.fault);
        expectFailure({"difference", dir.file("good.obj"), input, "-o", dir.file("out.obj")}, c.input, c.fault);
    }
}

TEST_F(ToolBadInput, UnwritableOutputsAreReportedBeforeAnythingIsWritten)
{
    // The inputs are good here, so the output path alone can cause the failure.
    const struct {
        const char* output;
        const char* fault;
    } cases[] = {
        {"out.xyz", "unknown format '.xyz'"},
        {"folder.obj", "is a directory"},
        {"no/such/dir/out.obj", "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        expectFailure({"union", dir.file("good.obj"), dir.file("good.obj"), "-o", dir.file(c.output)}, c.output,
                      c.fault);
    }
}

TEST_F(ToolBadInput, UnreadableFileIsReported)
{
    // Root can read a file of mode 0, so the run would succeed and the expected failure never
    // come.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not stop the superuser";
    // Copies a valid mesh before the mode is cleared, leaving the permission as the only obstacle.
    WriteText(dir.file("secret.obj"), ReadText(dir.file("good.obj")));
    ::chmod(dir.file("secret.obj").c_str(), 0);
    expectFailure({"union", dir.file("secret.obj"), dir.file("good.obj"), "-o", dir.file("out.obj")}, "secret.obj",
                  "Permission denied");
}

TEST_F(ToolBadInput, ExistingOutputSurvivesAFailedRunAndIsReplacedByASuccessfulOne)
{
    // The text is no mesh, so it cannot be mistaken for something the tool wrote.
    WriteText(dir.file("out.obj"), "keep me\n");
    expectFailure({"union", dir.file("good.obj"), dir.file("missing.obj"), "-o", dir.file("out.obj")}, "missing.obj",
                  "no such file");
    // The directory listing alone might not show a rewritten file of the same name, so the content
    // is compared as well.
    EXPECT_EQ(ReadText(dir.file("out.obj")), "keep me\n");

    // Listed while out.obj already exists: replacing it must leave the same entries, and a
    // leftover temporary would add one.
    const std::vector<std::string> before = dir.entries();
    ToolRun run = RunTool({"union", dir.file("good.obj"), dir.file("good.obj"), "-o", dir.file("out.obj")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(ReadText(dir.file("out.obj")), "keep me\n");
    EXPECT_EQ(dir.entries(), before) << "a temporary file was left beside the output";
}

TEST_F(ToolBadInput, CheckReportsUnreadableFilesWithItsOwnExitCode)
{
    // The check command writes no mesh, so expectFailure is not used; the exit code and the file
    // name in the error output are enough.
    for (const char* input : {"missing.obj", "empty.obj", "mesh.xyz"}) {
        ToolRun run = RunTool({"check", dir.file(input)});
        EXPECT_EQ(run.exitCode, 1) << input;
        EXPECT_NE(run.err.find(input), std::string::npos) << run.err;
    }
}

TEST_F(ToolBadInput, EmptyResultIsWrittenInEveryFormatWithAWarning)
{
    // The intersection of two disjoint boxes has no triangles.
    WriteText(dir.file("far.obj"), ObjText({Box({5, 0, 0}, {6, 1, 1}, false)}));
    for (const char* ext : {"obj", "stl", "ply", "off", "gltf", "glb", "3mf"}) {
        SCOPED_TRACE(ext);
        const std::string out = dir.file(std::string("empty.") + ext);
        // With --json the summary goes to standard output and the warning to standard error, so
        // both can be checked from one run.
        ToolRun run = RunTool({"intersection", dir.file("good.obj"), dir.file("far.obj"), "-o", out, "--json"});
        // An empty result is a valid answer, not a failure, so the exit code stays 0 and the
        // warning must name the output path.
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(JsonNumber(run.out, "result", "triangles"), 0) << run.out;
        EXPECT_NE(run.err.find("warning: " + out + ": the result is empty"), std::string::npos) << run.err;
        EXPECT_TRUE(FileExists(out));
    }
}
