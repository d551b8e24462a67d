// The progress line: every stage of a run on standard error with
// --progress, in order; nothing for a short run without it.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

TEST(ToolProgress, StagesShowInOrderWithProgressAndNotForAShortRun)
{
    ScratchDir dir;
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}, false)}));
    const std::string a = dir.file("a.obj"), b = dir.file("b.obj"), out = dir.file("out.obj");
    ToolRun run = RunTool({"union", a, b, "-o", out, "--progress"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    size_t at = 0;
    for (const std::string& stage :
         {"reading " + a, "checking " + a, "reading " + b, "checking " + b, "Boolean of " + a + " and " + b,
          "conforming pass of " + a + " and " + b, "writing " + out}) {
        const size_t found = run.err.find(" s: " + stage + "\n", at);
        ASSERT_NE(found, std::string::npos) << stage << " missing after offset " << at << " in:\n" << run.err;
        at = found;
    }
    // Progress lines come before the summary.
    EXPECT_LT(at, run.err.find("meshcsg union: "));

    ToolRun quiet = RunTool({"union", a, b, "-o", out});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find(" s: reading"), std::string::npos) << quiet.err;
}
