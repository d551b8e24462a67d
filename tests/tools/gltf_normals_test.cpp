// glTF normals have unit length: an operand without normals beside one with
// them gets face normals, and a normal without a direction makes the writer
// leave the attribute out for the whole mesh.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

TEST(ToolGltfNormals, EveryNormalWrittenHasUnitLength)
{
    ScratchDir dir;
    // A with normals, B without, crossing each other: the result takes
    // pieces of both, cut ones among them.
    WriteWithImporterLibrary(dir.file("a.obj"), "objnomtl", {Box({0, 0, 0}, {1, 1, 1}, true)});
    WriteText(dir.file("b.obj"), ObjText({Box({0.5f, 0.25f, 0.25f}, {1.5f, 0.75f, 0.75f}, false)}));
    for (const char* op : {"union", "difference", "intersection"})
        for (const char* ext : {"glb", "gltf"}) {
            SCOPED_TRACE(std::string(op) + " ." + ext);
            const std::string out = dir.file(std::string("out.") + ext);
            ToolRun run = RunTool({op, dir.file("a.obj"), dir.file("b.obj"), "-o", out});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.err.find("face normal"), std::string::npos) << run.err;
            const std::vector<TestMesh> got = ReadWithImporterLibrary(out);
            ASSERT_EQ(got.size(), 1u);
            ASSERT_EQ(got[0].normals.size(), got[0].positions.size());
            for (const auto& n : got[0].normals)
                ASSERT_NEAR(std::sqrt(double(n[0]) * n[0] + double(n[1]) * n[1] + double(n[2]) * n[2]), 1.0, 1e-6);
        }
}

TEST(ToolGltfNormals, ANormalWithoutDirectionLeavesTheAttributeOut)
{
    // Every first corner's normal is the zero vector, the others' not of unit length.
    ScratchDir dir;
    const TestMesh box = Box({0, 0, 0}, {1, 1, 1}, false);
    std::string obj = "vn 0 0 0\nvn 0 0 3\n";
    for (const auto& p : box.positions)
        obj += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "\n";
    for (const auto& t : box.triangles)
        obj += "f " + std::to_string(t[0] + 1) + "//1 " + std::to_string(t[1] + 1) + "//2 " +
               std::to_string(t[2] + 1) + "//2\n";
    WriteText(dir.file("zero.obj"), obj);
    ToolRun run = RunTool({"union", dir.file("zero.obj"), dir.file("zero.obj"), "--move-b", "5,0,0", "-o",
                           dir.file("out.glb")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<TestMesh> got = ReadWithImporterLibrary(dir.file("out.glb"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].triangles.size(), 24u);
    EXPECT_TRUE(got[0].normals.empty());
}
