// Booleans of boxes run through the tool: the JSON summary reports the
// analytic volumes, --weld writes shared vertices, and a file of several
// meshes counts as one solid.

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

// Runs the tool on boxes small enough to work out by hand and compares its exit code, JSON,
// standard error and output files with those numbers. Each test writes its meshes into a
// ScratchDir, passes their paths to RunTool, and asserts exit code 0 before it reads any result,
// since the later checks mean nothing after a failed run. The volume table drives the first test
// through three operations per pair of boxes; the others use boxes placed apart or overlapping so
// that vertex counts, triangle counts and areas follow from simple sums.
struct VolumeCase {
    const char* name;
    std::array<float, 3> bLo, bHi;  // A is the unit box
    // The difference is A minus B, so 1 less the intersection. For "crossing", B measures 1 x 0.5
    // x 0.5 = 0.25 and the overlap 0.5 x 0.5 x 0.5 = 0.125, giving a union of 1 + 0.25 - 0.125 =
    // 1.125 and a difference of 0.875.
    double intersection, unionVolume, difference;
};

// Volumes from the boxes' overlap: |A| = 1, |B| and |A n B| by hand.
const VolumeCase kVolumeCases[] = {
    {"disjoint", {3, 0, 0}, {4, 1, 1}, 0.0, 2.0, 1.0},
    {"shared faces", {0.5f, 0, 0}, {1.5f, 1, 1}, 0.5, 1.5, 0.5},
    {"crossing", {0.5f, 0.25f, 0.25f}, {1.5f, 0.75f, 0.75f}, 0.125, 1.125, 0.875},
};

// The vertex lines of an ASCII PLY file.
std::vector<std::string> plyVertexLines(const std::string& text)
{
    std::istringstream in(text);
    std::string line;
    // Stays -1 when the header has no vertex element, so the second loop does not run and the
    // result is empty.
    long count = -1;
    while (std::getline(in, line) && line != "end_header")
        if (line.rfind("element vertex ", 0) == 0)
            count = std::stol(line.substr(15));
    std::vector<std::string> vertices;
    // Takes the vertices to be the first data after the header. A file that ends early gives fewer
    // lines than the header promised, which the caller sees as a wrong count.
    for (long i = 0; i < count && std::getline(in, line); ++i)
        vertices.push_back(line);
    return vertices;
}

}  // namespace

TEST(ToolBoolean, JsonSummaryReportsAnalyticVolumes)
{
    for (const VolumeCase& c : kVolumeCases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
        WriteText(dir.file("b.obj"), ObjText({Box(c.bLo, c.bHi, false)}));
        const struct {
            const char* op;
            double volume;
        } ops[] = {{"intersection", c.intersection}, {"union", c.unionVolume}, {"difference", c.difference}};
        for (const auto& op : ops) {
            SCOPED_TRACE(op.op);
            ToolRun run = RunTool({op.op, dir.file("a.obj"), dir.file("b.obj"), "-o", dir.file("out.obj"), "--json"});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), op.volume, 1e-5) << run.out;
            // The conforming result is closed after exact position matching.
            if (op.volume > 0) {
                // Skipped only for the intersection of the disjoint pair, whose expected volume is
                // 0 and which leaves no surface to judge.
                EXPECT_TRUE(JsonBool(run.out, "result", "closed")) << run.out;
                EXPECT_EQ(JsonNumber(run.out, "result", "open_edges"), 0) << run.out;
                EXPECT_EQ(JsonNumber(run.out, "result", "non_manifold_edges"), 0) << run.out;
                EXPECT_EQ(JsonNumber(run.out, "result", "degenerate_triangles"), 0) << run.out;
            }
            // Six faces of two triangles each: the count describes operand A as read, whatever the
            // operation.
            EXPECT_EQ(JsonNumber(run.out, "a", "triangles"), 12) << run.out;
            // The status is separate from the exit code: it is 0 for the disjoint pair and 1 for
            // the other two under all three operations, while the process exits with 0 each time.
            EXPECT_EQ(JsonNumber(run.out, "", "status"), std::string(c.name) == "disjoint" ? 0 : 1) << run.out;
            // Holds for the empty intersection too: a result without volume still gets its file.
            EXPECT_TRUE(FileExists(dir.file("out.obj")));
        }
    }
}

TEST(ToolBoolean, SummaryOnStandardErrorNamesCountsAndStatus)
{
    ScratchDir dir;
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({3, 0, 0}, {4, 1, 1}, false)}));
    ToolRun run = RunTool({"union", dir.file("a.obj"), dir.file("b.obj"), "-o", dir.file("out.stl")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(run.out.empty()) << "without --json nothing goes to standard output";
    // The boxes lie apart, so the union keeps both whole: 12 triangles for an operand, 12 + 12 =
    // 24 for the result, and volume 1 + 1 = 2. STL stores no shared vertices, so closedness can
    // only be told by matching positions.
    for (const char* part : {"12 triangles", "24 triangles", "volume 2", "closed after matching positions: yes",
                             "0 open edges", "0 non-manifold edges", "0 degenerate triangles", "status 0", "ms"})
        EXPECT_NE(run.err.find(part), std::string::npos) << part << " missing in:\n" << run.err;
}

TEST(ToolBoolean, WeldWritesEachDistinctVertexOnce)
{
    // Boxes without attributes share their 8 corners; with per-face normals,
    // texture coordinates and colours each face keeps 4 vertices of its own.
    const struct {
        bool attributes;
        // Two disjoint boxes lose and gain no vertices in a union: 2 x 8 = 16 without attributes,
        // 2 x 6 x 4 = 48 with them.
        int vertices;
    } cases[] = {{false, 16}, {true, 48}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes ? "with attributes" : "positions only");
        ScratchDir dir;
        WriteWithImporterLibrary(dir.file("a.glb"), "glb2", {Box({0, 0, 0}, {1, 1, 1}, c.attributes)});
        WriteWithImporterLibrary(dir.file("b.glb"), "glb2", {Box({3, 0, 0}, {4, 1, 1}, c.attributes)});
        ToolRun run =
            RunTool({"union", dir.file("a.glb"), dir.file("b.glb"), "-o", dir.file("out.ply"), "--weld", "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<std::string> lines = plyVertexLines(ReadText(dir.file("out.ply")));
        EXPECT_EQ(int(lines.size()), c.vertices);
        // Whole lines are compared, so corners at one position with different attributes count as
        // distinct, and only a full repeat shrinks the set.
        EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size()) << "duplicate vertices";
        EXPECT_EQ(JsonNumber(run.out, "result", "vertices"), c.vertices) << run.out;
        EXPECT_TRUE(JsonBool(run.out, "result", "welded"));
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 2.0, 1e-6);
    }
}

TEST(ToolBoolean, OperandsReachTheOperationWithSharedCorners)
{
    // Formats and readers that give every triangle corner a vertex of its own
    // (STL always, OBJ as the import library reads it): corners equal in
    // position and every attribute become one vertex, corners whose
    // attributes differ stay apart.
    const struct {
        const char* file;
        const char* exporter;
        bool attributes;
        // A box has 12 x 3 = 36 triangle corners. They must come down to 8 without attributes, and
        // to 6 x 4 = 24 when each face has its own.
        int vertices;
    } cases[] = {{"a.obj", "objnomtl", false, 8}, {"a.stl", "stl", false, 8}, {"a.obj", "objnomtl", true, 24},
                 {"a.glb", "glb2", true, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.attributes ? " with attributes" : ""));
        ScratchDir dir;
        WriteWithImporterLibrary(dir.file(c.file), c.exporter, {Box({0, 0, 0}, {1, 1, 1}, c.attributes)});
        WriteWithImporterLibrary(dir.file("b.glb"), "glb2", {Box({0.5f, 0.5f, 0.5f}, {2, 2, 2}, false)});
        ToolRun run = RunTool({"union", dir.file(c.file), dir.file("b.glb"), "-o", dir.file("out.obj"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Read from operand A, not from the result, so it shows what the operation was given
        // before any cutting added vertices.
        EXPECT_EQ(JsonNumber(run.out, "a", "vertices"), c.vertices) << run.out;
        EXPECT_EQ(JsonNumber(run.out, "a", "triangles"), 12) << run.out;
        // B has side 1.5, so volume 3.375, and overlaps A in a cube of side 0.5, volume 0.125. The
        // union is 4.25.
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 1.0 + 3.375 - 0.125, 1e-5);
        EXPECT_TRUE(JsonBool(run.out, "result", "closed"));
    }
}

TEST(ToolBoolean, FileWithSeveralMeshesIsOneSolid)
{
    ScratchDir dir;
    // A: two disjoint unit boxes as two objects of one file.
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false), Box({2, 0, 0}, {3, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({10, 0, 0}, {11, 1, 1}, false)}));
    ToolRun run = RunTool({"union", dir.file("a.obj"), dir.file("b.obj"), "-o", dir.file("out.obj"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(JsonNumber(run.out, "a", "meshes"), 2) << run.out;
    EXPECT_EQ(JsonNumber(run.out, "a", "triangles"), 24) << run.out;
    // B is far from both boxes of A, so nothing is cut: 24 + 12 = 36 triangles, and three unit
    // volumes.
    EXPECT_EQ(JsonNumber(run.out, "result", "triangles"), 36) << run.out;
    EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 3.0, 1e-6) << run.out;

    // B touches nothing, so the difference must be all of A. Losing one of its two meshes would
    // give 1 instead of 2.
    run = RunTool({"difference", dir.file("a.obj"), dir.file("b.obj"), "-o", dir.file("diff.obj"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 2.0, 1e-6) << run.out;
}

TEST(ToolBoolean, JsonIsValidForAnyFileName)
{
    // Bytes that are not UTF-8, quotes, a backslash and a control character.
    ScratchDir dir;
    // The bytes ff and fe cannot occur in UTF-8. A hex escape runs on over any hex digits after
    // it, so the space and the dot that follow also end the escapes.
    const std::string a = dir.file("a \xff\xfe \"quoted\" back\\slash \x01.obj");
    WriteText(a, ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({0.5f, 0.25f, 0.25f}, {1.5f, 0.75f, 0.75f}, false)}));
    ToolRun run = RunTool({"union", a, dir.file("b.obj"), "-o", dir.file("out.obj"), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    nlohmann::json j;
    ASSERT_NO_THROW(j = nlohmann::json::parse(run.out)) << run.out;
    EXPECT_NEAR(j["result"]["volume"].get<double>(), 1.125, 1e-6);
    // Only the ASCII part of the name is compared, because the bytes before it have no exact form
    // in a JSON string.
    EXPECT_NE(j["a"]["file"].get<std::string>().find("\"quoted\" back\\slash"), std::string::npos);

    ToolRun check = RunTool({"check", a, "--json"});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    ASSERT_NO_THROW(j = nlohmann::json::parse(check.out)) << check.out;
}

TEST(ToolBoolean, OneSidedResultsReportAreaNotVolume)
{
    ScratchDir dir;
    WriteText(dir.file("a.obj"), ObjText({Box({0, 0, 0}, {1, 1, 1}, false)}));
    WriteText(dir.file("b.obj"), ObjText({Box({0.5f, -1, -1}, {2, 2, 2}, false)}));
    // Half of A's surface lies inside B: faces x = 1 (area 1) and half of four sides.
    const struct {
        const char* op;
        // A's whole surface is 6, so the part outside B is 6 - 3 = 3: the face x = 0 and the other
        // halves of the four sides.
        double area;
    } cases[] = {{"inside", 3.0}, {"outside", 3.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        ToolRun run = RunTool({c.op, dir.file("a.obj"), dir.file("b.obj"), "-o", dir.file("out.obj"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json j = nlohmann::json::parse(run.out);
        // The result is an open piece of surface that encloses nothing, so the volume must be null
        // and not a number such as 0.
        EXPECT_TRUE(j["result"]["volume"].is_null()) << run.out;
        EXPECT_NEAR(j["result"]["area"].get<double>(), c.area, 1e-6) << run.out;
        // The two leading spaces matter: "no volume" has a single space before the word, so the
        // phrase expected below cannot match this one.
        EXPECT_EQ(run.err.find("  volume "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("no volume"), std::string::npos) << run.err;
    }
}
