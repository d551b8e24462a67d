// Every format the tool both reads and writes keeps positions, triangles
// and the attributes the format can hold. The tool is run on a union of two
// solids whose boxes are disjoint, in the library's plain form (--raw), so
// the result is exactly both inputs.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

// OBJ colours carry no alpha; PLY keeps one colour set; STL, OFF and 3MF
// hold positions only. glTF stores texture v as 1 - v, which may cost the
// last bit of a texture coordinate; positions are compared bit for bit.
const FormatCase kFormats[] = {
    {"obj", "objnomtl", {true, true, 1, false}, 0.0f},
    {"stl", "stlb", {false, false, 0, true}, 0.0f},
    {"ply", "ply", {true, true, 1, true}, 0.0f},
    {"off", "off", {false, false, 0, true}, 0.0f},
    {"gltf", "gltf2", {true, true, 2, true}, 0.0f},
    {"glb", "glb2", {true, true, 2, true}, 0.0f},
    // The import library's 3MF writer keeps 6 digits: the inputs go in as OBJ.
    {"3mf", "objnomtl", {false, false, 0, true}, 0.0f},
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

// OFF text of one mesh: the import library has no OFF writer.
std::string offText(const TestMesh& m)
{
    std::string s = "OFF\n" + std::to_string(m.positions.size()) + " " + std::to_string(m.triangles.size()) + " 0\n";
    char buf[160];
    for (const auto& p : m.positions) {
        std::snprintf(buf, sizeof buf, "%.9g %.9g %.9g\n", p[0], p[1], p[2]);
        s += buf;
    }
    for (const auto& t : m.triangles)
        s += "3 " + std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
    return s;
}

void writeInput(const std::string& path, const FormatCase& f, const TestMesh& m)
{
    if (std::string(f.exporterId) == "off")
        WriteText(path, offText(m));
    else
        WriteWithImporterLibrary(path, f.exporterId, {m});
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
        const std::string in = std::string(f.exporterId) == "objnomtl" ? ".obj" : ext;
        writeInput(dir.file("a" + in), f, a);
        writeInput(dir.file("b" + in), f, b);

        ToolRun run = RunTool({"union", dir.file("a" + in), dir.file("b" + in), "-o", dir.file("out" + ext), "--raw"});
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
    struct Source {
        const char* extension;
        std::string (*text)(const TestMesh&);
    };
    const Source sources[] = {{"stl", +asciiStl}, {"off", &offText}};
    for (const Source& src : sources) {
        SCOPED_TRACE(src.extension);
        ScratchDir dir;
        const std::string ext = std::string(".") + src.extension;
        WriteText(dir.file("a" + ext), src.text(a));
        WriteText(dir.file("b" + ext), src.text(b));
        ToolRun run = RunTool({"union", dir.file("a" + ext), dir.file("b" + ext), "-o", dir.file("out.glb"), "--raw"});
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
    ToolRun run = RunTool({"union", dir.file("a.glb"), dir.file("b.glb"), "-o", dir.file("out.glb"), "--json", "--raw"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 3.0, 1e-6) << run.out;
    const Kept kept{true, true, 2, true};
    expectSameTriangles(TriangleSet(ReadWithImporterLibrary(dir.file("out.glb")), kept),
                        TriangleSet({box, moved, Box({20, 0, 0}, {21, 1, 1}, true)}, kept), 0.0f, "glb");
}

namespace {

// Vertices as stored in the file: "v" lines of an OBJ, else the import
// library's count (it keeps the vertex lists of PLY, OFF, glTF and 3MF).
size_t storedVertices(const std::string& path)
{
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".obj") == 0) {
        const std::string text = ReadText(path);
        size_t count = 0;
        for (size_t at = 0; (at = text.find("\nv ", at)) != std::string::npos; ++at)
            ++count;
        return count;
    }
    size_t count = 0;
    for (const TestMesh& m : ReadWithImporterLibrary(path))
        count += m.positions.size();
    return count;
}

}  // namespace

TEST(ToolRoundTrip, WeldMeansTheSameInEveryFormat)
{
    // Two boxes over 8 shared corners each; the import library gives every
    // triangle corner of an OBJ a vertex of its own (36 a box), which the
    // reader merges again. The library's plain form of two disjoint solids is
    // its inputs; --weld, and the conforming form, keep 8 a box too.
    ScratchDir dir;
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({3, 0, 0}, {4, 1, 1}, false)}));
    const struct {
        std::vector<std::string> options;
        size_t vertices;
    } cases[] = {{{"--raw"}, 16}, {{"--raw", "--weld"}, 16}, {{}, 16}, {{"--weld"}, 16}};
    for (const char* ext : {"obj", "ply", "off", "gltf", "glb", "3mf"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(ext) + (c.options.empty() ? "" : " " + c.options.back()));
            const std::string out = dir.file(std::string("out.") + ext);
            std::vector<std::string> args{"union", dir.file("a.obj"), dir.file("b.obj"), "-o", out, "--json"};
            args.insert(args.end(), c.options.begin(), c.options.end());
            ToolRun run = RunTool(args);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(JsonNumber(run.out, "result", "vertices"), double(c.vertices)) << run.out;
            EXPECT_EQ(storedVertices(out), c.vertices);
        }
    }
}

TEST(ToolRoundTrip, NothingIsInventedAndStlFacetNormalsFollowTheTriangles)
{
    // A box turned 30 degrees about (1,1,1), written without normals: the
    // OBJ gets none; and a box whose vertex normals all point along +z: the
    // STL facets still face the way their triangles do.
    ScratchDir dir;
    TestMesh plain = Box({0, 0, 0}, {1, 1, 1}, false);
    TestMesh skewed = Box({3, 0, 0}, {4, 1, 1}, true);
    for (auto& n : skewed.normals)
        n = {0, 0, 1};
    WriteText(dir.file("a.obj"), ObjText({plain}));
    WriteWithImporterLibrary(dir.file("b.glb"), "glb2", {skewed});

    ToolRun run = RunTool({"union", dir.file("a.obj"), dir.file("a.obj"), "--move-b", "5,0,0", "--rotate-b",
                           "30,1,1,1", "-o", dir.file("out.obj")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadText(dir.file("out.obj")).find("\nvn "), std::string::npos) << "normals were invented";

    run = RunTool({"union", dir.file("a.obj"), dir.file("b.glb"), "--rotate-b", "30,1,1,1", "-o",
                   dir.file("out.stl"), "--weld"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string stl = ReadText(dir.file("out.stl"));
    ASSERT_GE(stl.size(), 84u);
    uint32_t count = 0;
    std::memcpy(&count, stl.data() + 80, 4);
    ASSERT_EQ(count, 24u);
    ASSERT_EQ(stl.size(), 84u + 50u * count);
    for (uint32_t f = 0; f < count; ++f) {
        float v[12];
        std::memcpy(v, stl.data() + 84 + 50 * f, sizeof v);
        const double e1[3] = {double(v[6]) - v[3], double(v[7]) - v[4], double(v[8]) - v[5]};
        const double e2[3] = {double(v[9]) - v[3], double(v[10]) - v[4], double(v[11]) - v[5]};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(v[k], n[k] / len, 1e-6) << "facet " << f;
    }
}
