// Every format the tool both reads and writes keeps positions, triangles
// and the attributes the format can hold. The tool is run on a union of two
// solids whose boxes are disjoint, so the result is exactly both inputs.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

struct FormatCase {
    const char* extension;
    const char* exporterId;  // how the test writes its inputs
    Kept kept;
    float relativeTolerance;  // 0: bit for bit
};

// OBJ colours carry no alpha; PLY keeps one colour set (8 bits a channel);
// STL and 3MF hold positions only, and 3MF writes 6 significant digits.
const FormatCase kFormats[] = {
    {"obj", "objnomtl", {true, true, 1, false}, 0.0f},
    {"stl", "stlb", {false, false, 0, true}, 0.0f},
    {"ply", "ply", {true, true, 1, true}, 0.0f},
    {"gltf", "gltf2", {true, true, 2, true}, 0.0f},
    {"glb", "glb2", {true, true, 2, true}, 0.0f},
    {"3mf", "3mf", {false, false, 0, true}, 1e-5f},
};

void expectSameTriangles(const std::vector<std::array<Corner, 3>>& got,
                         const std::vector<std::array<Corner, 3>>& want, float relTol, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t t = 0; t < got.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            ASSERT_EQ(got[t][k].size(), want[t][k].size()) << what;
            for (size_t i = 0; i < got[t][k].size(); ++i) {
                if (relTol == 0.0f)
                    ASSERT_EQ(got[t][k][i], want[t][k][i]) << what << " triangle " << t << " corner " << k;
                else
                    ASSERT_NEAR(got[t][k][i], want[t][k][i], relTol * std::max(1.0f, std::fabs(want[t][k][i])))
                        << what << " triangle " << t << " corner " << k;
            }
        }
}

}  // namespace

TEST(ToolRoundTrip, EveryWritableFormatKeepsPositionsTrianglesAndAttributes)
{
    // Coordinates that need all nine digits of a float in text formats.
    const TestMesh a = Box({0.1f, 0.2f, 0.3f}, {1.1f, 1.7f, 0.9f}, true);
    const TestMesh b = Box({10.123457f, 0.0f, 0.0f}, {11.0f, 1.0f, 1.0f}, true);
    for (const FormatCase& f : kFormats) {
        SCOPED_TRACE(f.extension);
        ScratchDir dir;
        const std::string ext = std::string(".") + f.extension;
        WriteWithImporterLibrary(dir.file("a" + ext), f.exporterId, {a});
        WriteWithImporterLibrary(dir.file("b" + ext), f.exporterId, {b});

        ToolRun run = RunTool({"union", dir.file("a" + ext), dir.file("b" + ext), "-o", dir.file("out" + ext)});
        ASSERT_EQ(run.exitCode, 0) << run.err;

        const auto want = TriangleSet({a, b}, f.kept);
        expectSameTriangles(TriangleSet(ReadWithImporterLibrary(dir.file("out" + ext)), f.kept), want,
                            f.relativeTolerance, f.extension);
    }
}

TEST(ToolRoundTrip, ReadOnlyAndAsciiSourcesKeepPositionsAndTriangles)
{
    const TestMesh a = Box({0.1f, 0.2f, 0.3f}, {1.1f, 1.7f, 0.9f}, false);
    const TestMesh b = Box({5.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 1.0f}, false);

    auto asciiStl = [](const TestMesh& m) {
        std::string s = "solid box\n";
        char buf[160];
        for (const auto& t : m.triangles) {
            s += " facet normal 0 0 0\n  outer loop\n";
            for (unsigned v : t) {
                std::snprintf(buf, sizeof buf, "   vertex %.9g %.9g %.9g\n", m.positions[v][0], m.positions[v][1],
                              m.positions[v][2]);
                s += buf;
            }
            s += "  endloop\n endfacet\n";
        }
        return s + "endsolid box\n";
    };
    auto off = [](const TestMesh& m) {
        std::string s = "OFF\n" + std::to_string(m.positions.size()) + " " + std::to_string(m.triangles.size()) + " 0\n";
        char buf[160];
        for (const auto& p : m.positions) {
            std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g\n", p[0], p[1], p[2]);
            s += buf;
        }
        for (const auto& t : m.triangles)
            s += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
        return s;
    };
    struct Source {
        const char* extension;
        std::string (*text)(const TestMesh&);
    };
    const Source sources[] = {{"stl", +asciiStl}, {"off", +off}};
    for (const Source& src : sources) {
        SCOPED_TRACE(src.extension);
        ScratchDir dir;
        const std::string ext = std::string(".") + src.extension;
        WriteText(dir.file("a" + ext), src.text(a));
        WriteText(dir.file("b" + ext), src.text(b));
        ToolRun run = RunTool({"union", dir.file("a" + ext), dir.file("b" + ext), "-o", dir.file("out.glb")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        expectSameTriangles(TriangleSet(ReadWithImporterLibrary(dir.file("out.glb")), Kept{}),
                            TriangleSet({a, b}, Kept{}), 0.0f, src.extension);
    }
}

TEST(ToolRoundTrip, MeshesArePlacedByTheirNodesTransforms)
{
    // Both boxes are stored at the origin; the file's nodes move the second
    // one to x = 5 and the normals stay as they are under a translation.
    const TestMesh box = Box({0, 0, 0}, {1, 1, 1}, true);
    TestMesh moved = box;
    for (auto& p : moved.positions)
        p[0] += 5.0f;
    ScratchDir dir;
    WriteWithImporterLibrary(dir.file("a.glb"), "glb2", {box, box}, {{0, 0, 0}, {5, 0, 0}});
    WriteWithImporterLibrary(dir.file("b.glb"), "glb2", {Box({20, 0, 0}, {21, 1, 1}, true)});
    ToolRun run = RunTool({"union", dir.file("a.glb"), dir.file("b.glb"), "-o", dir.file("out.glb"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 3.0, 1e-6) << run.out;
    const Kept kept{true, true, 2, true};
    expectSameTriangles(TriangleSet(ReadWithImporterLibrary(dir.file("out.glb")), kept),
                        TriangleSet({box, moved, Box({20, 0, 0}, {21, 1, 1}, true)}, kept), 0.0f, "glb");
}
