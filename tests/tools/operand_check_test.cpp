// Every operand of a Boolean is checked before the operation: unfit ones
// stop the command with one line naming the file and the fault (--force
// skips the checks, with a warning), an inward solid is turned outward, and a file
// whose parts overlap means the solid its parts fill.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh_builders.h"
#include "test_meshes.h"
#include "tool_runner.h"

namespace {

TestMesh unitBox() { return Box({0, 0, 0}, {1, 1, 1}, false); }

// Tetrahedron x, y, z >= 0, x + y + z <= 1, wound inward.
TestMesh inwardTetrahedron()
{
    TestMesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    m.triangles = {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}};
    return m;
}

TestMesh openBox()
{
    TestMesh m = unitBox();
    m.triangles.pop_back();
    return m;
}

// One more triangle on an edge of the box: that edge has three.
TestMesh finnedBox()
{
    TestMesh m = unitBox();
    m.positions.push_back({0.5f, -1.0f, -1.0f});
    m.triangles.push_back({0, 1, 8});
    m.triangles.push_back({1, 0, 8});
    return m;
}

// The unit cube and the same cube turned 30 degrees about its main
// diagonal, joined at the diagonal's two ends: one closed, consistently
// wound surface (no edge is shared) whose faces pass through each other.
TestMesh crossedBoxes()
{
    TestMesh m = unitBox();
    TestMesh turned = unitBox();
    const double a = 30.0 * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a), t = 1.0 - c;
    const double k = 1.0 / std::sqrt(3.0);
    const double r[3][3] = {{t * k * k + c, t * k * k - s * k, t * k * k + s * k},
                            {t * k * k + s * k, t * k * k + c, t * k * k - s * k},
                            {t * k * k - s * k, t * k * k + s * k, t * k * k + c}};
    for (size_t i = 1; i + 1 < turned.positions.size(); ++i) {  // corners 0 and 7 lie on the axis
        const std::array<float, 3> p = turned.positions[i];
        for (int row = 0; row < 3; ++row)
            turned.positions[i][size_t(row)] = float(r[row][0] * p[0] + r[row][1] * p[1] + r[row][2] * p[2]);
    }
    const unsigned base = unsigned(m.positions.size());
    m.positions.insert(m.positions.end(), turned.positions.begin(), turned.positions.end());
    for (const auto& tri : turned.triangles)
        m.triangles.push_back({tri[0] + base, tri[1] + base, tri[2] + base});
    return m;
}

double boxVolume(std::array<float, 3> lo, std::array<float, 3> hi)
{
    return double(hi[0] - lo[0]) * double(hi[1] - lo[1]) * double(hi[2] - lo[2]);
}

}  // namespace

TEST(ToolOperandCheck, InwardSolidIsTurnedOutwardWithANote)
{
    // Box [0,0.6]^3 and the tetrahedron x + y + z <= 1: the tetrahedron's
    // part inside the box is 1/6 - 3 * 0.4^3 / 6. Also at a thousandth of
    // the size, and a thousand times the size 10^4 away (every coordinate
    // stays an exact float there).
    const double common = 1.0 / 6.0 - 3.0 * 0.064 / 6.0;
    const struct {
        const char* op;
        double volume;
    } cases[] = {{"difference", 0.216 - common}, {"union", 0.216 + 1.0 / 6.0 - common}, {"intersection", common}};
    const struct {
        float scale, shift;
    } places[] = {{1.0f, 0.0f}, {0.001f, 0.0f}, {1000.0f, 1e4f}};
    for (const auto& place : places) {
        ScratchDir dir;
        TestMesh box = Box({0, 0, 0}, {0.6f * place.scale, 0.6f * place.scale, 0.6f * place.scale}, false);
        TestMesh tet = inwardTetrahedron();
        for (TestMesh* m : {&box, &tet})
            for (auto& p : m->positions)
                for (float& c : p)
                    c = (m == &tet ? c * place.scale : c) + place.shift;
        WriteText(dir.file("box.obj"), ObjText({box}));
        WriteText(dir.file("tet.obj"), ObjText({tet}));
        const double cube = double(place.scale) * place.scale * place.scale;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.op) + " at scale " + std::to_string(place.scale));
            ToolRun run =
                RunTool({c.op, dir.file("box.obj"), dir.file("tet.obj"), "-o", dir.file("out.obj"), "--json"});
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NEAR(JsonNumber(run.out, "result", "volume") / cube, c.volume, 1e-6) << run.out;
            EXPECT_TRUE(JsonBool(run.out, "result", "closed")) << run.out;
            EXPECT_NE(run.err.find("note: " + dir.file("tet.obj") + ": wound inward; turned outward"),
                      std::string::npos)
                << run.err;
        }
    }
}

TEST(ToolOperandCheck, UnfitOperandsAreRefusedAndRunWithForce)
{
    const struct {
        const char* name;
        TestMesh mesh;
        const char* fault;
    } cases[] = {
        {"open", openBox(), "not closed: 3 open edges"},
        {"non-manifold", finnedBox(), "1 non-manifold edge"},
        {"self-intersecting", crossedBoxes(), "the surface crosses itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteText(dir.file("bad.obj"), ObjText({c.mesh}));
        WriteText(dir.file("b.obj"), ObjText({Box({0.5f, 0.25f, 0.25f}, {1.5f, 0.75f, 0.75f}, false)}));
        for (const bool asB : {false, true}) {
            std::remove(dir.file("out.obj").c_str());
            const std::string a = dir.file(asB ? "b.obj" : "bad.obj"), b = dir.file(asB ? "bad.obj" : "b.obj");
            ToolRun run = RunTool({"difference", a, b, "-o", dir.file("out.obj")});
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(dir.file("bad.obj") + ": unfit as a solid: " + c.fault), std::string::npos)
                << run.err;
            EXPECT_FALSE(FileExists(dir.file("out.obj")));

            // --force skips the checks: the fault goes unnamed, one warning says so.
            ToolRun forced = RunTool({"difference", a, b, "-o", dir.file("out.obj"), "--force"});
            EXPECT_EQ(forced.exitCode, 0) << forced.err;
            EXPECT_NE(forced.err.find("warning: --force: the operands are used as they are, neither checked nor "
                                      "repaired"),
                      std::string::npos)
                << forced.err;
            EXPECT_EQ(forced.err.find(c.fault), std::string::npos) << forced.err;
            EXPECT_TRUE(FileExists(dir.file("out.obj")));
        }
        // check finds the same fault.
        ToolRun check = RunTool({"check", dir.file("bad.obj")});
        EXPECT_EQ(check.exitCode, 3) << check.out;
    }
}

TEST(ToolOperandCheck, CutOffFacesAndMissingVerticesAreRefused)
{
    const std::string tetra = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    const std::string offHead = "OFF\n4 4 0\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n3 0 2 1\n3 0 1 3\n3 0 3 2\n";
    const struct {
        const char* file;
        std::string text;
        const char* fault;
    } cases[] = {
        {"cut.obj", tetra + "v 2 2 2\nv 3 3 3\nf 5 6\n", "line 11: a face with 2 corners"},
        {"missing.obj", tetra + "f 1 2 9\n", "a face names vertex 9, but the file has only 4"},
        {"cut.off", offHead + "3 1 2\n", "line 10: a face of 3 corners is cut off after 2"},
        {"missing.off", offHead + "3 1 2 7\n", "a face names vertex 7, but the file has only 4"},
        {"short.off", offHead, "the face list ends after 3 of 4 faces"},
        {"cut.ply",
         "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
         "element face 4\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n0 0 1\n"
         "3 0 2 1\n3 0 1 3\n3 0 3 2\n2 1 2\n",
         "face 3 has 2 corners"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir dir;
        WriteText(dir.file(c.file), c.text);
        WriteText(dir.file("b.obj"), ObjText({unitBox()}));
        ToolRun run = RunTool({"union", dir.file("b.obj"), dir.file(c.file), "-o", dir.file("out.obj")});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(dir.file(c.file) + ": cannot read: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
        EXPECT_EQ(RunTool({"check", dir.file(c.file)}).exitCode, 1);
    }
}

TEST(ToolOperandCheck, OverlappingPartsOfOneFileAreUnitedFirst)
{
    // Two boxes that cross, as two objects of one OBJ and as one STL body of
    // two shells; a rod through the first box only.
    const std::array<float, 3> lo1{0, 0, 0}, hi1{1, 1, 1}, lo2{0.5f, 0.25f, 0.25f}, hi2{1.5f, 0.75f, 0.75f};
    const double filled = boxVolume(lo1, hi1) + boxVolume(lo2, hi2) - 0.5 * 0.5 * 0.5;
    const double rod = 0.2 * 0.2 * 1.0;
    ScratchDir dir;
    WriteText(dir.file("parts.obj"), ObjText({Box(lo1, hi1, false), Box(lo2, hi2, false)}));
    WriteWithImporterLibrary(dir.file("single.stl"), "stlb", {Box(lo1, hi1, false), Box(lo2, hi2, false)});
    WriteText(dir.file("rod.obj"), ObjText({Box({0.2f, 0.2f, -1.0f}, {0.4f, 0.4f, 2.0f}, false)}));
    WriteText(dir.file("far.obj"), ObjText({Box({5, 0, 0}, {6, 1, 1}, false)}));
    for (const char* file : {"parts.obj", "single.stl"}) {
        SCOPED_TRACE(file);
        ToolRun run =
            RunTool({"difference", dir.file(file), dir.file("rod.obj"), "-o", dir.file("out.obj"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), filled - rod, 1e-6) << run.out;
        EXPECT_EQ(JsonNumber(run.out, "a", "parts"), 2) << run.out;
        EXPECT_NE(run.err.find("2 overlapping parts united first"), std::string::npos) << run.err;

        run = RunTool({"union", dir.file(file), dir.file("far.obj"), "-o", dir.file("out.obj"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), filled + 1.0, 1e-6) << run.out;
    }
}

TEST(ToolOperandCheck, NestedPartsAndCavities)
{
    // A box inside a box, both outward: the file is the outer box. The same
    // inner box wound inward is a cavity and stays one.
    const TestMesh outer = Box({0, 0, 0}, {1, 1, 1}, false);
    const TestMesh inner = Box({0.25f, 0.25f, 0.25f}, {0.75f, 0.75f, 0.75f}, false);
    TestMesh cavity = inner;
    for (auto& t : cavity.triangles)
        std::swap(t[0], t[2]);
    ScratchDir dir;
    WriteText(dir.file("nested.obj"), ObjText({outer, inner}));
    WriteText(dir.file("hollow.obj"), ObjText({outer, cavity}));
    WriteText(dir.file("far.obj"), ObjText({Box({5, 0, 0}, {6, 1, 1}, false)}));
    const struct {
        const char* file;
        double volume;
    } cases[] = {{"nested.obj", 1.0}, {"hollow.obj", 1.0 - 0.125}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ToolRun run = RunTool({"union", dir.file(c.file), dir.file("far.obj"), "-o", dir.file("out.obj"), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), c.volume + 1.0, 1e-6) << run.out;
        EXPECT_EQ(run.err.find("turned outward"), std::string::npos) << run.err;
    }
}

// A solid that touches itself along an edge or at a corner, written with a
// vertex of its own for each side (its indexed topology a closed manifold,
// as Manifold writes such solids), is a valid operand; the same shape with
// the edge's vertices shared, two boxes sharing a face, and boxes touching
// along an edge that also pass through each other are refused.
TEST(ToolOperandCheck, SolidsTouchingThemselvesAlongAnEdgeOrAtACornerAreValid)
{
    const double kPi = 3.14159265358979323846;
    auto joined = [](const TestMesh& a, const TestMesh& b) {
        TestMesh m = a;
        const unsigned base = unsigned(m.positions.size());
        m.positions.insert(m.positions.end(), b.positions.begin(), b.positions.end());
        for (const auto& t : b.triangles)
            m.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
        return m;
    };
    // Box b turned by `degrees` about the vertical line through (1, 1).
    auto turned = [&](TestMesh b, double degrees) {
        const double a = degrees * kPi / 180.0, c = std::cos(a), s = std::sin(a);
        for (auto& p : b.positions) {
            const double x = p[0] - 1.0, y = p[1] - 1.0;
            p[0] = float(1.0 + c * x - s * y);
            p[1] = float(1.0 + s * x + c * y);
        }
        return b;
    };
    // The second box's vertices on the shared edge replaced by the first box's.
    auto sharingEdge = [](TestMesh m) {
        for (auto& t : m.triangles)
            for (unsigned& v : t)
                if (v >= 8 && m.positions[v][0] == 1.0f && m.positions[v][1] == 1.0f)
                    for (unsigned w = 0; w < 8; ++w)
                        if (m.positions[w] == m.positions[v])
                            v = w;
        return m;
    };
    const TestMesh first = unitBox();
    const TestMesh atEdge = joined(first, Box({1, 1, 0}, {2, 2, 1}, false));
    const struct {
        const char* name;
        TestMesh mesh;
        const char* fault;  // null: valid
    } cases[] = {
        {"along an edge", atEdge, nullptr},
        {"at a corner", joined(first, Box({1, 1, 1}, {2, 2, 2}, false)), nullptr},
        {"along an edge, turned apart", joined(first, turned(Box({1, 1, 0}, {2, 2, 1}, false), 45.0)), nullptr},
        {"along an edge with its vertices shared", sharingEdge(atEdge), "1 non-manifold edge"},
        {"sharing a face", joined(first, Box({1, 0, 0}, {2, 1, 1}, false)), "non-manifold edges"},
        {"along an edge and through each other", joined(first, turned(Box({1, 1, 0}, {2, 2, 1}, false), 150.0)),
         "the surface crosses itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteText(dir.file("touching.obj"), ObjText({c.mesh}));
        // A box across the first box's top: the union adds 0.5 x 0.5 x 0.5 above it.
        WriteText(dir.file("b.obj"), ObjText({Box({0.25f, 0.25f, 0.5f}, {0.75f, 0.75f, 1.5f}, false)}));
        const ToolRun check = RunTool({"check", dir.file("touching.obj")});
        const ToolRun run =
            RunTool({"union", dir.file("touching.obj"), dir.file("b.obj"), "-o", dir.file("out.obj"), "--json"});
        if (c.fault) {
            EXPECT_NE(check.exitCode, 0) << check.out;
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
            continue;
        }
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume"), 2.0 + 0.125, 1e-5) << run.out;
    }
}

namespace {

// An icosphere of 20 * 4^5 triangles as a test mesh: large enough that its
// reading and checks outlast those of the small operands beside it.
TestMesh largeSphere(bool inward, bool open)
{
    const SingleMesh s = meshtest::MakeIcosphere({0.5f, 0.5f, 0.5f}, 0.7f, 5);
    TestMesh m;
    for (const Vector3& p : s.positionArray)
        m.positions.push_back({p.x, p.y, p.z});
    for (const IndexTriple& t : s.triangleArray)
        m.triangles.push_back(inward ? std::array<unsigned, 3>{unsigned(t[2]), unsigned(t[1]), unsigned(t[0])}
                                     : std::array<unsigned, 3>{unsigned(t[0]), unsigned(t[1]), unsigned(t[2])});
    if (open)
        m.triangles.pop_back();
    return m;
}

}  // namespace

TEST(ToolOperandCheck, OperandsPreparedTogetherAreToldInTheirOrder)
{
    // The operands are read and checked several at once; what is told (the
    // progress steps, notes, the first unfit operand's error and nothing of
    // those after it) is what reading them one after another tells, however
    // fast each one is done.
    ScratchDir dir;
    const std::string bigIn = dir.file("big-inward.obj"), bigOpen = dir.file("big-open.obj");
    const std::string box = dir.file("box.obj"), tet = dir.file("tet.obj"), open = dir.file("open.obj"),
                      crossed = dir.file("crossed.obj");
    WriteText(bigIn, ObjText({largeSphere(true, false)}));
    WriteText(bigOpen, ObjText({largeSphere(false, true)}));
    WriteText(box, ObjText({Box({0.2f, 0.2f, 0.2f}, {0.9f, 0.9f, 0.9f}, false)}));
    WriteText(tet, ObjText({inwardTetrahedron()}));
    WriteText(open, ObjText({openBox()}));
    WriteText(crossed, ObjText({crossedBoxes()}));
    const std::string turned = ": wound inward; turned outward";
    const struct {
        std::vector<std::string> operands;
        std::vector<std::string> told;  // the lines of standard error before the summary, in order
        int exitCode;
    } cases[] = {
        {{bigIn, box, tet}, {"note: " + bigIn + turned, "note: " + tet + turned}, 0},
        {{bigIn, open, crossed}, {"note: " + bigIn + turned, "error: " + open + ": unfit as a solid: not closed"}, 1},
        {{bigOpen, crossed, open}, {"error: " + bigOpen + ": unfit as a solid: not closed"}, 1},
        {{box, crossed, bigOpen}, {"error: " + crossed + ": unfit as a solid: the surface crosses itself"}, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"union"};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        args.insert(args.end(), {"-o", dir.file("out.obj")});
        SCOPED_TRACE(c.operands[0] + " " + c.operands[1] + " " + c.operands[2]);
        for (int repeat = 0; repeat < 3; ++repeat) {
            const ToolRun run = RunTool(args);
            EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
            size_t at = 0;
            for (const std::string& line : c.told) {
                EXPECT_EQ(run.err.compare(at, 9 + line.size(), "meshcsg: " + line), 0) << line << " in:\n" << run.err;
                at = run.err.find('\n', at) + 1;
            }
            if (c.exitCode == 0)
                EXPECT_EQ(run.err.compare(at, 15, "meshcsg union: "), 0) << run.err;
            else
                EXPECT_EQ(at, run.err.size()) << run.err;
        }
        // The progress line steps through the operands in order up to the
        // first unfit one, and names none after it.
        args.push_back("--progress");
        const ToolRun run = RunTool(args);
        size_t at = 0;
        bool last = false;
        for (const std::string& operand : c.operands) {
            for (const char* step : {"reading ", "checking "}) {
                const size_t found = run.err.find(" s: " + std::string(step) + operand + "\n", at);
                if (last) {
                    EXPECT_EQ(run.err.find(" s: " + std::string(step) + operand + "\n"), std::string::npos)
                        << run.err;
                    continue;
                }
                ASSERT_NE(found, std::string::npos) << step << operand << " in:\n" << run.err;
                at = found;
            }
            last = last || (c.exitCode != 0 && run.err.find("error: " + operand) != std::string::npos);
        }
    }
}

TEST(ToolOperandCheck, ModelFilesReadTogetherTellTheFirstFaultInTreeOrder)
{
    // A model's files are read several at once: the fault told is the one
    // of the first leaf in the tree, and a sound model gives the same bytes
    // on one thread or many.
    ScratchDir dir;
    WriteText(dir.file("big.obj"), ObjText({largeSphere(false, false)}));
    WriteText(dir.file("open.obj"), ObjText({openBox()}));
    WriteText(dir.file("bad.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 7\n");
    for (int i = 0; i < 6; ++i)
        WriteText(dir.file("box" + std::to_string(i) + ".obj"),
                  ObjText({Box({0.3f * float(i), 0, 0}, {0.3f * float(i) + 0.5f, 1, 1}, false)}));
    auto model = [](const std::vector<std::string>& files) {
        std::string leaves;
        for (const std::string& f : files)
            leaves += std::string(leaves.empty() ? "" : ", ") + "{\"file\": \"" + f + "\"}";
        return "{\"meshcsg_model\": 1, \"root\": {\"union\": [" + leaves + "]}}";
    };
    const std::string unreadable = ".file: " + dir.file("bad.obj") + ": cannot read: line 4";
    const struct {
        std::vector<std::string> files;
        std::string says;
    } cases[] = {
        {{"big.obj", "open.obj", "bad.obj"}, "root.union[1]: unfit as a solid"},
        {{"big.obj", "bad.obj", "open.obj"}, "root.union[1]" + unreadable},
        {{"bad.obj", "big.obj", "open.obj"}, "root.union[0]" + unreadable},
        {{"big.obj", "box0.obj", "box1.obj", "open.obj", "bad.obj"}, "root.union[3]: unfit as a solid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        WriteText(dir.file("model.json"), model(c.files));
        for (const char* threads : {"1", "8", "8"}) {
            const ToolRun run = RunTool({"eval", dir.file("model.json"), "-o", dir.file("out.obj"), "--threads", threads});
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        }
    }
    WriteText(dir.file("model.json"), model({"box0.obj", "box1.obj", "box2.obj", "box3.obj", "box4.obj", "box5.obj", "big.obj"}));
    std::string first;
    for (const char* threads : {"1", "8", "8"}) {
        const ToolRun run = RunTool({"eval", dir.file("model.json"), "-o", dir.file("out.obj"), "--threads", threads});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = ReadText(dir.file("out.obj"));
        if (first.empty())
            first = bytes;
        EXPECT_EQ(bytes, first) << threads << " threads";
    }
}
