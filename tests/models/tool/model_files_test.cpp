// Model files through the tool: a tree with every node kind, transform and
// primitive against the closed forms of their volumes; the same bytes for
// any thread count; malformed models refused with one line naming the JSON
// path; the primitives of `make`.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tool_runner.h"

using nlohmann::json;

namespace {

// Runs the command-line tool on model files written to a scratch directory and judges it by exit
// code, error text, JSON summary and output files. EveryKindModel() builds one large model and
// adds up its expected volume alongside, using s() and UvSphereVolume(); Model() wraps a root node
// into a document and Summary() turns a successful run into JSON. The tests write their inputs
// first, then run the tool, then read what it left behind. Exit code 1 stands for a fault in a
// model or parameter, 2 for a command line that cannot be used.
constexpr double kPi = 3.14159265358979323846;

// Area of an inscribed regular n-gon over its circle's area, which scales the volume of a round
// solid cut into n segments; s(32) is 0.9936.
double s(int n) { return n * std::sin(2.0 * kPi / n) / (2.0 * kPi); }

// Sums the cone frusta between neighbouring rings as if they were round, then scales once by s(n),
// since every ring is the same n-gon at another size.
double UvSphereVolume(double r, int n, int rings)
{
    double v = 0.0;
    for (int i = 0; i < rings; ++i) {
        const double t0 = kPi * i / rings, t1 = kPi * (i + 1) / rings;
        const double r0 = r * std::sin(t0), r1 = r * std::sin(t1);
        v += kPi * r * (std::cos(t0) - std::cos(t1)) * (r0 * r0 + r0 * r1 + r1 * r1) / 3.0;
    }
    return s(n) * v;
}

json Translate(double x, double y, double z) { return {{"translate", {x, y, z}}}; }

// In these nested braces a list made up of pairs that start with a string becomes a JSON object,
// and other lists become arrays. That is why {4, 4, 2} is a size and {{"size", ...}} a parameter
// block.
std::string Model(const json& root) { return json{{"meshcsg_model", 1}, {"root", root}}.dump(1); }

// A unit cube as OBJ, for the file leaf.
const char* kCubeObj =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\n"
    "f 1 3 4\nf 1 4 2\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 7 8\nf 3 8 4\nf 1 5 7\nf 1 7 3\nf 2 4 8\nf 2 8 6\n";

// EXPECT is used because ASSERT needs a function returning void. After a failed run the parse may
// throw on output that is not JSON, which ends the test with the tool's error text already
// recorded.
json Summary(const ToolRun& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return json::parse(run.out);
}

// One leaf of every kind, each moved clear of the others (x = 10 k) and
// placed by every kind of transform, united; one part a difference, one an
// intersection, one a union of a single child.
struct EveryKind {
    json root;
    double exact = 0.0;       // closed forms of all parts but the icosphere
    double icosphere = 0.0;   // its analytic volume; the tessellation lies within 3.6% below
};

EveryKind EveryKindModel()
{
    EveryKind m;
    json parts = json::array();
    // Adds a part and its volume together so that the two cannot drift apart. Volumes may simply
    // be summed because the parts stay clear of each other; a new part needs its own free place
    // along x.
    auto add = [&](json node, double volume) {
        parts.push_back(std::move(node));
        m.exact += volume;
    };
    // Box 4 x 4 x 2 minus a flush cylinder through it, turned about its
    // centre by 90 degrees.
    add({{"difference",
          {{{"box", {{"size", {4, 4, 2}}, {"center", true}}}},
           {{"cylinder", {{"r", 1}, {"h", 2}, {"segments", 32}, {"center", true}}}}}},
         {"transform", {{{"rotate", {{"degrees", 90}, {"axis", {0, 0, 1}}, {"about", {0, 0, 0}}}}}, Translate(0, 0, 0)}}},
        32 - s(32) * kPi * 2);
    // Two cubes of edge 2 (a unit cube scaled) overlapping in a unit cube,
    // the second placed by a matrix.
    add({{"intersection",
          {{{"box", {{"size", 1}}}, {"transform", {{"scale", 2}}}},
           {{"box", {{"size", 2}}},
            {"transform", {{"matrix", {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}}}}}}}},
         {"transform", Translate(10, 0, 0)}},
        1.0);
    // A UV sphere, mirrored (the solid stays outward) and scaled per axis.
    add({{"sphere", {{"r", 1}, {"segments", 24}, {"rings", 12}}},
         {"transform", {{{"scale", {-1, 2, 1}}}, Translate(20, 0, 0)}}},
        2 * UvSphereVolume(1, 24, 12));
    // A cylinder sheared by a matrix of determinant 1, turned 37 degrees.
    add({{"cylinder", {{"r", 1}, {"h", 3}, {"segments", 40}}},
         {"transform",
          {{{"matrix", {{1, 0, 0.5, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}},
           {{"rotate", {{"degrees", 37}, {"axis", {0, 0, 1}}}}},
           Translate(30, 0, 0)}}},
        s(40) * kPi * 3);
    // A frustum's πh(r1² + r1 r2 + r2²) / 3, with 1.5² = 2.25, 1.5 * 0.5 = 0.75 and 0.5² = 0.25.
    add({{"cone", {{"r1", 1.5}, {"r2", 0.5}, {"h", 2}, {"segments", 36}}}, {"transform", Translate(40, 0, 0)}},
        s(36) * kPi * 2 * (2.25 + 0.75 + 0.25) / 3);
    add({{"torus", {{"R", 2}, {"r", 0.5}, {"segments", 40}, {"minor_segments", 20}}},
         {"transform", Translate(50, 0, 0)}},
        s(40) * s(20) * 2 * kPi * kPi * 2 * 0.25);
    // An L-shaped outline with a square hole, extruded 2 high.
    add({{"extrude",
          {{"points", {{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 4}, {0, 4}}},
           {"holes", {{{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}}}},
           {"h", 2}}},
         {"transform", Translate(60, 0, 0)}},
        (7 - 0.25) * 2);
    // The profile is two stacked discs of height 1 with radii 2 and 1, hence π(4 + 1).
    add({{"revolve", {{"points", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}}, {"segments", 30}}},
         {"transform", Translate(70, 0, 0)}},
        s(30) * kPi * (4 + 1));
    // A square pyramid: one face a quad.
    add({{"polyhedron",
          {{"points", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 3}}},
           {"faces", {{0, 3, 2, 1}, {0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}}}}},
         {"transform", Translate(80, 0, 0)}},
        4.0);
    add({{"union", {{{"file", "cube.obj"}, {"transform", {{"scale", 3}}}}}}, {"transform", Translate(90, 0, 0)}}, 27.0);
    // Pushed directly and not through add(), so its volume stays out of exact: it is known only
    // within a range, and the test finds it by subtraction.
    parts.push_back({{"icosphere", {{"r", 0.5}, {"subdivisions", 2}}}, {"transform", Translate(100, 0, 0)}});
    m.icosphere = 4.0 / 3.0 * kPi * 0.125;
    m.root = {{"union", parts}};
    return m;
}

}  // namespace

TEST(ModelFiles, EveryNodeKindTransformAndPrimitiveGiveTheirVolumes)
{
    ScratchDir dir;
    // The model names cube.obj without a directory, so the file is put beside model.json.
    WriteText(dir.file("cube.obj"), kCubeObj);
    const EveryKind m = EveryKindModel();
    WriteText(dir.file("model.json"), Model(m.root));
    const json j = Summary(RunTool({"eval", dir.file("model.json"), "-o", dir.file("out.obj"), "--json"}));
    const json& r = j["result"];
    EXPECT_TRUE(r["closed"].get<bool>());
    // All other parts have closed forms, so what is left of the total belongs to the icosphere. It
    // has to lie between 0.5048 and 0.5236, which also catches an error of that size in any other
    // part.
    const double icosphere = r["volume"].get<double>() - m.exact;
    EXPECT_LE(icosphere, m.icosphere * (1 + 1e-5));
    EXPECT_GE(icosphere, m.icosphere * (1 - 0.036));
    // Every node reported, leaves and operations, each closed.
    ASSERT_EQ(j["nodes"].size(), 1u + 11 + 2 + 2 + 1);
    for (const json& n : j["nodes"]) {
        EXPECT_TRUE(n["closed"].get<bool>()) << n.dump();
        EXPECT_GT(n["triangles"].get<int64_t>(), 0) << n.dump();
        EXPECT_GE(n["ms"].get<double>(), 0.0);
    }
    // Nodes are listed parent first, then the children in order. The 17 entries are the root, its
    // 11 parts, and the 2, 2 and 1 children of the difference, the intersection and the inner
    // union.
    EXPECT_EQ(j["nodes"][0]["path"], "root");
    EXPECT_EQ(j["nodes"][1]["path"], "root.union[0]");
    EXPECT_EQ(j["nodes"][2]["path"], "root.union[0].difference[0]");

    // Inside and outside: the part of a 2-cube's surface inside a block that
    // covers its half x > 1 (12 of its 24), and the rest.
    for (const char* kind : {"inside", "outside"}) {
        SCOPED_TRACE(kind);
        // The block spans x from 1 to 3 and sticks out of the cube by 1 in y and z, so no faces
        // coincide. Inside it lie the face x = 2 with area 4 and four half faces of area 2, which
        // makes 12.
        WriteText(dir.file("side.json"),
                  Model({{kind,
                          {{{"box", {{"size", 2}}}},
                           {{"box", {{"size", {2, 4, 4}}}}, {"transform", Translate(1, -1, -1)}}}}}));
        const json side = Summary(RunTool({"eval", dir.file("side.json"), "-o", dir.file("side.obj"), "--json"}));
        EXPECT_TRUE(side["open_surface"].get<bool>());
        EXPECT_NEAR(side["result"]["area"].get<double>(), 12.0, 1e-5);
    }
}

TEST(ModelFiles, SameBytesForOneTwoAndEightThreads)
{
    ScratchDir dir;
    // A plate with a grid of holes, minus a ring of overlapping spheres:
    // Booleans that overlap and subtrees that run side by side.
    json holes = json::array(), spheres = json::array();
    // Holes of radius 0.6 stand 2.5 apart, so they stay clear of each other and of the plate's
    // rim, and their ends are flush with the plate's faces.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k)
            holes.push_back({{"cylinder", {{"r", 0.6}, {"h", 2}, {"segments", 24}}},
                             {"transform", Translate(1.25 + 2.5 * i, 1.25 + 2.5 * k, 0)}});
    // The spheres are centred on the plate's top face, z = 2, and cut bowls up to 1.2 deep that
    // run into the holes.
    for (int i = 0; i < 6; ++i)
        spheres.push_back({{"icosphere", {{"r", 1.2}, {"subdivisions", 2}}},
                           {"transform", Translate(5 + 4 * std::cos(i * kPi / 3), 5 + 4 * std::sin(i * kPi / 3), 2)}});
    const json root = {{"difference", {{{"box", {{"size", {10, 10, 2}}}}}, {{"union", holes}}, {{"union", spheres}}}}};
    WriteText(dir.file("model.json"), Model(root));
    std::string first;
    for (const char* threads : {"1", "2", "8"}) {
        SCOPED_TRACE(threads);
        // Each thread count writes a file of its own, so a run that wrote nothing cannot be
        // matched against the file of an earlier one.
        const std::string out = dir.file(std::string("out") + threads + ".ply");
        const ToolRun run = RunTool({"eval", dir.file("model.json"), "-o", out, "--threads", threads, "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(json::parse(run.out)["result"]["closed"].get<bool>());
        const std::string bytes = ReadText(out);
        // Without this, empty output from every run would compare as equal and pass.
        ASSERT_FALSE(bytes.empty());
        if (first.empty())
            first = bytes;
        // Comparing inside EXPECT_TRUE keeps the whole PLY out of the failure message.
        EXPECT_TRUE(bytes == first) << "output differs from the single-threaded one";
    }
}

TEST(ModelFiles, KeepWritesEveryNodesResult)
{
    ScratchDir dir;
    WriteText(dir.file("model.json"),
              Model({{"union",
                      {{{"box", {{"size", 2}}}},
                       {{"difference", {{{"box", {{"size", 2}}}}, {{"sphere", {{"r", 1}}}}}}, {"transform", Translate(1, 1, 1)}}}}}));
    const ToolRun run =
        RunTool({"eval", dir.file("model.json"), "-o", dir.file("out.stl"), "--keep", dir.file("steps"), "--threads", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The number is the node's place in parent-first order, followed by its kind and the output's
    // extension. The difference is 2 and its children 3 and 4, so another child in front of it
    // would shift all three.
    for (const char* name : {"0000-union.stl", "0001-box.stl", "0002-difference.stl", "0003-box.stl", "0004-sphere.stl"})
        EXPECT_TRUE(FileExists(dir.file(std::string("steps/") + name))) << name;
    EXPECT_NE(run.err.find("root.union[1].difference[1] sphere"), std::string::npos) << run.err;
}

TEST(ModelFiles, MalformedModelsStopWithOneLineNamingTheJsonPath)
{
    ScratchDir dir;
    // A tetrahedron with one of its four faces left out, so its surface stays open.
    WriteText(dir.file("open.obj"), "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 2 3 4\n");
    // a.json includes b.json and b.json includes a.json. The fault is reported where the circle
    // closes, in b.json, which is why the expected path starts at root.difference although the
    // model being run has only a file leaf.
    WriteText(dir.file("a.json"), Model({{"union", {{{"box", json::object()}}, {{"file", "b.json"}}}}}));
    WriteText(dir.file("b.json"), Model({{"difference", {{{"file", "a.json"}}}}}));
    json deep = {{"box", json::object()}};
    // 300 wrappers are well past the limit of 200 that the expected message names.
    for (int i = 0; i < 300; ++i)
        deep = {{"union", {deep}}};
    struct Bad {
        const char* what;
        std::string text;
        const char* says;  // the line starts, after the file name, with this path
    };
    const json box = {{"box", json::object()}};
    // Some expectations stop early on purpose: "document: " is followed by the JSON parser's own
    // words and "gives" by a count. The others pin down path and reason, down to single array
    // entries: with three points a face index of 3 is refused at faces[0][2] with the range 0 to
    // 2.
    const std::vector<Bad> bad = {
        {"unknown node", Model({{"union", {box, {{"cube", json::object()}}}}}), "root.union[1].cube: unknown node kind"},
        {"missing child", Model({{"difference", json::array()}}), "root.difference: needs at least one child"},
        {"child not a node", Model({{"union", {box, nullptr}}}), "root.union[1]: must be a node"},
        {"singular matrix", Model({{"box", json::object()}, {"transform", {{"matrix", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}}}}}),
         "root.transform.matrix: is singular"},
        {"projective matrix", Model({{"box", json::object()}, {"transform", {{"matrix", {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}}}}}}),
         "root.transform.matrix[3]: must be [0, 0, 0, 1]"},
        {"short matrix row", Model({{"box", json::object()}, {"transform", {{"matrix", {{1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}}}}}),
         "root.transform.matrix[0]: must be an array of 4 numbers"},
        {"cyclic files", Model({{"file", "a.json"}}), "root.difference[0].file: model files include each other in a cycle: a.json -> b.json -> a.json"},
        {"absent file", Model({{"union", {box, {{"file", "nowhere.stl"}}}}}), "root.union[1].file: no such file"},
        {"unfit file", Model({{"union", {box, {{"file", "open.obj"}}}}}), "root.union[1]: unfit as a solid"},
        {"negative radius", Model({{"difference", {box, box, {{"cylinder", {{"r", -1}}}}}}}),
         "root.difference[2].cylinder.r: must be a positive number"},
        {"radius as text", Model({{"sphere", {{"r", "1"}}}}), "root.sphere.r: must be a number"},
        {"unknown parameter", Model({{"torus", {{"radius", 1}}}}), "root.torus.radius: unknown parameter"},
        {"two kinds", Model({{"box", json::object()}, {"sphere", json::object()}}), "root: names two kinds"},
        {"no version", json{{"root", box}}.dump(), "meshcsg_model: missing"},
        {"not JSON", "{\"meshcsg_model\": 1, \"root\": ", "document: "},
        {"open surface as operand", Model({{"union", {box, {{"inside", {box, box}}}}}}),
         "root.union[1]: the open surface of inside"},
        {"face index out of range", Model({{"polyhedron", {{"points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}, {"faces", {{0, 1, 3}}}}}}),
         "root.polyhedron.faces[0][2]: must be a whole number from 0 to 2"},
        {"outline crossing itself", Model({{"extrude", {{"points", {{0, 0}, {3, 3}, {3, 0}, {0, 2}}}}}}),
         "root.extrude.points: is not a simple polygon"},
        {"too many segments", Model({{"sphere", {{"segments", 100000}, {"rings", 100000}}}}),
         "root.sphere.segments: gives"},
        {"nested too deep", Model(deep), "nested more than 200 levels deep"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        WriteText(dir.file("bad.json"), b.text);
        const ToolRun run = RunTool({"eval", dir.file("bad.json"), "-o", dir.file("out.obj")});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // Exactly one line break means one line of error, whatever the fault.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(b.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("meshcsg: error: ", 0), 0u) << run.err;
        // out.obj is not removed between cases, so one model wrongly accepted makes this fail for
        // the cases after it too. Look at the first failure.
        EXPECT_FALSE(FileExists(dir.file("out.obj")));
    }
    // The model file itself missing.
    const ToolRun missing = RunTool({"eval", dir.file("none.json"), "-o", dir.file("out.obj")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}

TEST(ModelFiles, MakeWritesEachPrimitive)
{
    ScratchDir dir;
    struct Made {
        std::vector<std::string> args;
        double volume;
    };
    // The cone is given no second radius and is expected to end in an apex: π * 1² * 3 / 3 = π
    // before the polygon share. The two cubes write to the same file name, which works because
    // each is checked before the next is made.
    const std::vector<Made> made = {
        {{"cube", "--size", "10,10,2"}, 200},
        {{"cube", "--size", "2", "--center"}, 8},
        {{"sphere", "--r", "2", "--segments", "40", "--rings", "20"}, UvSphereVolume(2, 40, 20)},
        {{"cylinder", "--r", "1", "--h", "2", "--segments", "48"}, s(48) * kPi * 2},
        {{"cone", "--r1", "1", "--h", "3", "--segments", "50"}, s(50) * kPi},
        {{"torus", "--R", "3", "--r", "1", "--segments", "60", "--minor-segments", "30"},
         s(60) * s(30) * 2 * kPi * kPi * 3},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.args[0]);
        std::vector<std::string> args{"make"};
        args.insert(args.end(), m.args.begin(), m.args.end());
        for (const char* extra : {"-o", "", "--json"})
            args.push_back(*extra ? extra : dir.file(m.args[0] + ".stl"));
        const json j = Summary(RunTool(args));
        EXPECT_TRUE(j["closed"].get<bool>());
        EXPECT_NEAR(j["volume"].get<double>(), m.volume, 2e-6 * m.volume);
        // What was written reads back as the same closed solid.
        const json back = Summary(RunTool({"check", dir.file(m.args[0] + ".stl"), "--json"}));
        EXPECT_TRUE(back["fit"].get<bool>()) << back.dump();
    }
    // Three subdivisions multiply the 20 starting faces by 4³ = 64, giving 1280.
    const json ico = Summary(RunTool({"make", "icosphere", "--subdivisions", "3", "-o", dir.file("ico.obj"), "--json"}));
    EXPECT_EQ(ico["triangles"], 20 * 64);
    // A parameter that the primitive does not have ends with 1 and a path like a model's, not with
    // the 2 of a bad command line.
    const ToolRun wrong = RunTool({"make", "sphere", "--h", "2", "-o", dir.file("x.obj")});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.err.find("sphere.h: unknown parameter"), std::string::npos) << wrong.err;
}

TEST(ModelFiles, EvalAndMakeHaveHelpWithExamples)
{
    for (const char* command : {"eval", "make"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunTool({command, "--help"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("Example"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::string("meshcsg ") + command + " "), std::string::npos) << run.out;
    }
    // The files named here are not created by this test, so the code 2 comes from the command line
    // itself.
    EXPECT_EQ(RunTool({"eval", "model.json"}).exitCode, 2);             // no output
    EXPECT_EQ(RunTool({"make", "pyramid", "-o", "x.obj"}).exitCode, 2);  // no such kind
    EXPECT_EQ(RunTool({"eval", "m.json", "-o", "x.obj", "--threads", "-1"}).exitCode, 2);
}
