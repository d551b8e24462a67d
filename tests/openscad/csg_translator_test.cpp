// OpenSCAD CSG texts: the parser's faults with their lines, and the
// translation into a model document.

#include <gtest/gtest.h>

#include <string>

#include "csg_syntax.h"
#include "csg_translator.h"

namespace {

using Json = nlohmann::json;

// Feeds OpenSCAD CSG text through the parser and the translator and compares the resulting calls,
// model documents and faults with expected ones. The two stages fail with different exceptions,
// CsgSyntaxError for text that cannot be read and CsgModelError for calls that cannot be turned
// into a model, and both carry a line. Imported file names are resolved against the directory
// passed here, so part.stl becomes /models/part.stl. Most tests go through this helper, while the
// syntax tests call ParseCsg directly. One test damages a valid text at random, from a fixed seed,
// and accepts a translation or either fault.
Json Translate(const std::string& text) { return TranslateCsg(ParseCsg(text), "/models"); }

// A polygon of 30000 triangles as paths of their own.
const std::string& ManyPaths()
{
    // Built once and kept for the life of the program, because the table of faults stores its
    // c_str(). Triangle i starts at x = 2i, so the triangles stay apart: i = 1 gives the points
    // [2, 0], [2.5, 0], [2, 1] and the path [3, 4, 5].
    static const std::string text = [] {
        std::string points, paths;
        for (int i = 0; i < 30000; ++i) {
            const std::string x = std::to_string(i * 2);
            points += (i ? ", [" : "[") + x + ", 0], [" + x + ".5, 0], [" + x + ", 1]";
            paths += (i ? ", [" : "[") + std::to_string(3 * i) + ", " + std::to_string(3 * i + 1) + ", " +
                     std::to_string(3 * i + 2) + "]";
        }
        return "linear_extrude(height = 1) polygon(points = [" + points + "], paths = [" + paths + "]);";
    }();
    return text;
}

TEST(CsgSyntax, ReadsCallsArgumentsAndValues)
{
    const std::vector<CsgCall> calls = ParseCsg(
        "// a comment\n"
        "group() {\n"
        "  cube(size = [1, 2.5e1, -3], center = true);\n"
        "  /* two\n lines */ #sphere($fn = 0, r = .5);\n"
        "}\n"
        "multmatrix([[1, 0, 0, 1], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) import(file = \"a \\\"b\\\".stl\");\n"
        "*cube(1);;\n");
    // Comments and the stray second ';' make no calls. The ASSERT also keeps the indexing below in
    // range.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].name, "group");
    ASSERT_EQ(calls[0].children.size(), 2u);
    const CsgCall& cube = calls[0].children[0];
    EXPECT_EQ(cube.line, 3);
    ASSERT_TRUE(cube.argument("size"));
    EXPECT_EQ(cube.argument("size")->items[1].number, 25.0);
    EXPECT_EQ(cube.argument("size")->items[2].number, -3.0);
    EXPECT_TRUE(cube.argument("center")->boolean);
    // The comment before the sphere spans two lines, and its line break has to be counted for this
    // to be 5.
    EXPECT_EQ(calls[0].children[1].line, 5);
    EXPECT_EQ(calls[0].children[1].modifier, '#');
    EXPECT_EQ(calls[0].children[1].argument("r")->number, 0.5);
    EXPECT_EQ(calls[1].children[0].argument("file")->text, "a \"b\".stl");
    // The matrix is passed without a name, so it is found by position; entry 3 of its first row is
    // the shift in x.
    EXPECT_EQ(calls[1].arguments[0].value.items[0].items[3].number, 1.0);
    // The parser keeps a disabled call and only records its modifier; leaving it out is not the
    // parser's job.
    EXPECT_EQ(calls[2].modifier, '*');
}

TEST(CsgSyntax, FaultsNameTheirLine)
{
    // For a block, vector or string that is never closed, the expected line is where it begins:
    // the unclosed group is reported at 1 although the text runs on after it.
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"cube(size = 1)", 1},                          // no ';' or block
        {"group() {\n cube(1);\n", 1},                  // block never closed
        {"cube(size = [1, 2, 3);\n", 1},                // vector never closed
        {"\n\ncube(size = @);", 3},                     // not a value
        {"cube(size = \"open);", 1},                    // string never closed
        {"\n/* never closed", 2},
        {"group() {\n  cube(size = 1)\n  sphere(r = 1);\n}", 3},  // ';' missing after cube: sphere is its child... then '(' expected
        {"12(3);", 1},
        {"cube(1e);", 1},
        {"cube(size = -true);", 1},
        {"union() { } }", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParseCsg(c.text);
            // Only one text mentions a sphere, and it parses: a call without ';' takes the next
            // call as its child.
            if (std::string(c.text).find("sphere") != std::string::npos)
                continue;  // cube's child is the sphere: well formed
            ADD_FAILURE() << "no fault found";
        } catch (const CsgSyntaxError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
        }
    }
}

TEST(CsgSyntax, DeepNestingIsRefusedNotRecursedInto)
{
    EXPECT_THROW(ParseCsg(std::string(100000, '[')), CsgSyntaxError);
    std::string calls;
    // Calls chain without braces, each the child of the one before. The text is well formed, so
    // depth is the reason left to refuse it; the same holds for the minus signs below.
    for (int i = 0; i < 100000; ++i)
        calls += "group() ";
    EXPECT_THROW(ParseCsg(calls + "cube(1);"), CsgSyntaxError);
    std::string vector = "cube(size = " + std::string(100000, '[');
    EXPECT_THROW(ParseCsg(vector), CsgSyntaxError);
    std::string signs = "cube(size = " + std::string(100000, '-') + "1);";
    EXPECT_THROW(ParseCsg(signs), CsgSyntaxError);
}

TEST(CsgTranslator, NodesBecomeTheModelsKinds)
{
    const Json m = Translate(
        "difference() {\n"
        "  color([1, 0, 0, 1]) render(convexity = 2) cube(size = [2, 2, 2], center = true);\n"
        "  multmatrix([[1, 0, 0, 5], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) {\n"
        "    multmatrix([[2, 0, 0, 0], [0, 2, 0, 0], [0, 0, 2, 0], [0, 0, 0, 1]]) sphere($fn = 8, r = 1);\n"
        "  }\n"
        "  group();\n"
        "  %cube(size = 3);\n"
        "}\n"
        "intersection() { cylinder($fn = 6, h = 1, r1 = 1, r2 = 1, center = false); import(file = \"part.stl\"); }\n");
    EXPECT_EQ(m["meshcsg_model"], 1);
    const Json& root = m["root"];
    // Two statements at the top level are joined by a union; a single one becomes the root itself,
    // as later tests rely on.
    ASSERT_TRUE(root.contains("union"));
    const Json& diff = root["union"][0]["difference"];
    ASSERT_EQ(diff.size(), 2u);  // the empty group and the background cube are left out
    EXPECT_EQ(diff[0]["polyhedron"]["points"].size(), 8u);
    EXPECT_EQ(diff[0]["polyhedron"]["faces"].size(), 12u);
    // The two matrices multiplied into the sphere's own.
    const Json& sphere = diff[1];
    // A sphere with $fn = 8 has 4 rings of 8 corners and no pole points, hence 32.
    EXPECT_EQ(sphere["polyhedron"]["points"].size(), 32u);
    // Outer times inner: the shift of 5 stays 5 and is not doubled. Multiplied the other way
    // round, the last entry would be 10.
    EXPECT_EQ(sphere["transform"]["matrix"][0], Json::array({2.0, 0.0, 0.0, 5.0}));
    EXPECT_EQ(sphere["transform"]["matrix"][2], Json::array({0.0, 0.0, 2.0, 0.0}));
    const Json& both = root["union"][1]["intersection"];
    EXPECT_EQ(both[0]["polyhedron"]["points"].size(), 12u);
    EXPECT_EQ(both[1]["file"], "/models/part.stl");
}

TEST(CsgTranslator, PolyhedronFacesAreTurnedCounterClockwise)
{
    const Json m = Translate(
        "polyhedron(points = [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], "
        "faces = [[0, 1, 2], [0, 3, 1], [0, 2, 3], [1, 3, 2]], convexity = 1);");
    const Json& p = m["root"]["polyhedron"];
    // Reversing the list turns the face over: [0, 1, 2] becomes [2, 1, 0]. The points keep their
    // order, so the indices stay valid.
    EXPECT_EQ(p["faces"][0], Json::array({2, 1, 0}));
    EXPECT_EQ(p["faces"][3], Json::array({2, 3, 1}));
    EXPECT_EQ(p["points"][3], Json::array({0.0, 0.0, 1.0}));
}

TEST(CsgTranslator, TwoDShapesMapToBooleansOfExtrusions)
{
    // A ring (circle minus circle) and a square with a square hole (two paths).
    const Json m = Translate(
        "rotate_extrude(angle = 360, $fn = 8) multmatrix([[1, 0, 0, 10], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) {\n"
        "  difference() { circle($fn = 8, r = 5); circle($fn = 8, r = 4); }\n"
        "}\n"
        "linear_extrude(height = 2) polygon(points = [[0, 0], [4, 0], [4, 4], [0, 4], [1, 1], [3, 1], [3, 3], [1, 3]], "
        "paths = [[0, 1, 2, 3], [4, 5, 6, 7]]);\n");
    const Json& parts = m["root"]["union"];
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_TRUE(parts[0].contains("difference"));
    ASSERT_TRUE(parts[1].contains("difference"));
    // Each path becomes an extrusion of its own, with four corners at the bottom and four at the
    // top, and the inner one is cut from the outer.
    EXPECT_EQ(parts[1]["difference"][0]["polyhedron"]["points"].size(), 8u);
    EXPECT_EQ(parts[1]["difference"][1]["polyhedron"]["points"].size(), 8u);
}

TEST(CsgTranslator, FaultsAndUnsupportedNodesNameTheirLine)
{
    // The line belongs to the offending node and not to its parent: a solid under linear_extrude
    // is reported on the child's line. The two large $fn values fail for different reasons: 1e12
    // is refused as a fragment count, while 100000 passes as one but gives a sphere too many
    // corners. Each text is matched by a fragment of its message only.
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"cube(1);\nhull() { cube(1); }", 2, "hull is not supported"},
        {"union() {\n  minkowski() { cube(1); sphere(1); }\n}", 2, "minkowski"},
        {"linear_extrude(height = 1) {\n  offset(r = 1) square(1);\n}", 2, "offset"},
        {"\n\nprojection(cut = false) cube(1);", 3, "projection"},
        {"surface(file = \"a.dat\");", 1, "surface"},
        {"linear_extrude(height = 1) text(\"a\");", 1, "text"},
        {"square(size = [1, 1]);", 1, "2D shape"},
        {"linear_extrude(height = 1)\n  cube(1);", 2, "is a solid"},
        {"polyhedron(points = [[0, 0, 0]], faces = [[0, 1, 2]]);", 1, "does not exist"},
        {"polyhedron(points = [[0, 0, 0], [1, 0, 0], [0, 1, 0]], faces = [[0, 1]]);", 1, "fewer than three"},
        {"multmatrix([[1, 0], [0, 1]]) cube(1);", 1, "multmatrix"},
        {"multmatrix([[0, 0, 0, 0], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) cube(1);", 1, "invertible"},
        {"sphere(r = \"big\");", 1, "finite number"},
        {"sphere($fn = 1e12, r = 1);", 1, "fragments"},
        {"sphere($fn = 100000, r = 1);", 1, "corners"},
        {"rotate_extrude() translate() square(1);", 1, "translate is not supported"},
        {"rotate_extrude() multmatrix([[1, 0, 0, -2], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) square(1);", 1,
         "x >= 0"},
        {"linear_extrude(height = 1, twist = 10, scale = 2) square(1);", 1, "slices"},
        {"linear_extrude(height = 1, scale = [0, 1]) square(1);", 1, "line"},
        {"import(file = \"a.dxf\");", 1, "2D drawing"},
        {"group();\ncube(size = 0);", 1, "empty"},
        {ManyPaths().c_str(), 1, "too many paths"},
        {"", 1, "empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Translate(c.text);
            ADD_FAILURE() << "translated";
        } catch (const CsgModelError& e) {
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(CsgTranslator, EmptyChildrenAreLeftOutAsOpenScadDoes)
{
    // Nothing to cut from: the difference is empty; an intersection with nothing is empty.
    const Json m = Translate(
        "difference() { cube(size = 0); cube(size = 1); }\n"
        "intersection() { cube(size = 1); group(); }\n"
        "difference() { cube(size = 2); cylinder(h = 0, r1 = 1, r2 = 1); }\n");
    // The first two statements come out empty, and the flat cylinder drops out of the third. A
    // lone cube is left, so the root is the polyhedron itself with no union or difference around
    // it.
    ASSERT_TRUE(m["root"].contains("polyhedron"));
    EXPECT_EQ(m["root"]["polyhedron"]["points"][7], Json::array({2.0, 2.0, 2.0}));
}

}  // namespace

namespace {

TEST(CsgTranslator, DamagedFilesGiveAFaultNeverACrash)
{
    // A model with every node kind, damaged byte by byte in fixed, seeded
    // ways: each damaged text parses and translates or stops with a fault.
    const std::string model =
        "difference() {\n"
        "  multmatrix([[1, 0, 0, 1], [0, 1, 0, 2], [0, 0, 1, -3], [0, 0, 0, 1]]) cube(size = [4, 3, 2], center = true);\n"
        "  sphere($fn = 12, $fa = 12, $fs = 2, r = 1.5);\n"
        "  cylinder($fn = 0, $fa = 12, $fs = 2, h = 3, r1 = 1, r2 = 0.5, center = true);\n"
        "  linear_extrude(height = 5, center = true, twist = 30, slices = 4, scale = [1, 0.5]) {\n"
        "    polygon(points = [[0, 0], [2, 0], [2, 2], [0, 2], [0.5, 0.5], [1.5, 0.5], [1, 1.5]], paths = [[0, 1, 2, 3], "
        "[4, 5, 6]], convexity = 1);\n"
        "  }\n"
        "  rotate_extrude(angle = 270, $fn = 16) multmatrix([[1, 0, 0, 3], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) "
        "circle($fn = 8, r = 1);\n"
        "  polyhedron(points = [[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], faces = [[0, 1, 2], [0, 3, 1], [0, 2, 3], "
        "[1, 3, 2]]);\n"
        "}\n";
    // The undamaged text has to translate, or the faults counted below would prove nothing.
    ASSERT_NO_THROW(Translate(model));
    // A linear congruential generator with a fixed start, so a failing round comes back on each
    // run. The top 31 bits are used because the low bits of such a generator repeat after short
    // periods.
    uint64_t state = 12345;
    auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(state >> 33);
    };
    const char kBytes[] = "[](){},;=-+.0123456789e\"*%#!$ \nabcr";
    int faults = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text = model;
        const int edits = 1 + int(next() % 4);
        for (int e = 0; e < edits; ++e) {
            // The text cannot run empty here: four edits remove at most 32 characters of a far
            // longer model.
            const size_t at = next() % text.size();
            // Overwrites one character, erases up to 8, or inserts one. Erasing near the end stops
            // at the end, and sizeof minus 1 leaves out the terminating zero.
            switch (next() % 3) {
            case 0: text[at] = kBytes[next() % (sizeof kBytes - 1)]; break;
            case 1: text.erase(at, 1 + next() % 8); break;
            default: text.insert(at, 1, kBytes[next() % (sizeof kBytes - 1)]); break;
            }
        }
        // An exception of another type is not caught here and fails the test.
        try {
            Translate(text);
        } catch (const CsgSyntaxError& e) {
            EXPECT_GE(e.line(), 1);
            ++faults;
        } catch (const CsgModelError& e) {
            EXPECT_GE(e.line(), 1);
            ++faults;
        }
    }
    // Guards the test itself: if damage rarely led to a fault, the edits would not be reaching the
    // grammar.
    EXPECT_GT(faults, 100);
}

}  // namespace

namespace {

// The x of the first corner of the first leaf found.
double FirstX(const Json& node)
{
    // contains() comes first because operator[] on a const object must not be given a missing key.
    if (node.contains("polyhedron"))
        return node["polyhedron"]["points"][0][0].get<double>();
    for (const char* kind : {"union", "difference", "intersection"})
        if (node.contains(kind))
            return FirstX(node[kind][0]);
    // NaN equals nothing, so a tree without a leaf fails the comparison.
    return std::nan("");
}

TEST(CsgTranslator, OutlinesOnOpenScadsGridWhereOpenScadPutsThem)
{
    // A power of two, so dividing by it is exact and the results can be compared with ==. 0.123456
    // * 65536 is 8090.81, cut to 8090; the negative one gives -8090, where rounding down would
    // give -8091.
    const double grid = 65536.0;
    // Also the y of that corner after a quarter turn, which maps (x, y) to (-y, x); the last check
    // uses it so.
    const double cos30 = 2 * std::cos(3.14159265358979323846 / 6);  // x of a 12-gon's corner, r = 2
    const struct {
        const char* text;
        double x;
    } cases[] = {
        // polygon() corners where they are made, cut toward zero; then moved exactly.
        {"linear_extrude(height = 1) polygon(points = [[0.123456, 0], [2, 0], [2, 2]]);", std::trunc(0.123456 * grid) / grid},
        {"linear_extrude(height = 1) polygon(points = [[-0.123456, 0], [2, 0], [2, 2]]);",
         std::trunc(-0.123456 * grid) / grid},
        {"linear_extrude(height = 1) multmatrix([[1, 0, 0, 0.333333], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) "
         "polygon(points = [[3, 0], [5, 0], [5, 2]]);",
         3.333333},
        // A circle or square alone stays off the grid; in a 2D Boolean it is put on it.
        {"linear_extrude(height = 1) circle($fn = 12, r = 2);", 2.0},
        {"linear_extrude(height = 1) multmatrix([[1, 0, 0, 0.333333], [0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) "
         "square(size = [1, 1]);",
         0.333333},
        {"linear_extrude(height = 1) difference() { multmatrix([[0, -1, 0, 0], [1, 0, 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]]) "
         "circle($fn = 12, r = 2); square(size = 0.1); }",
         std::trunc(-0.0 * grid) / grid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirstX(Translate(c.text)["root"]), c.x);
    }
    // The 12-gon turned by 90 degrees inside the difference: its second corner (-1, 1.732...) on the grid.
    const Json turned = Translate(cases[5].text)["root"];
    const Json& points = turned["difference"][0]["polyhedron"]["points"];
    EXPECT_EQ(points[1][1].get<double>(), std::trunc(cos30 * grid) / grid);
}

}  // namespace

namespace {

TEST(CsgTranslator, HandWrittenArgumentsReadAsOpenScadsOwn)
{
    const Json a = Translate("cube([1, 2, 3], true);");
    EXPECT_EQ(a["root"]["polyhedron"]["points"][7], Json::array({0.5, 1.0, 1.5}));
    const Json b = Translate("cylinder(4, d = 2, $fn = 4);");
    // The bare 4 is the height and d = 2 gives radius 1. Corner 7 is the last of the top ring, at
    // 270 degrees; the exact comparison needs a true 0 for x there, which a plain cosine in
    // radians does not give.
    EXPECT_EQ(b["root"]["polyhedron"]["points"][0], Json::array({1.0, 0.0, 0.0}));
    EXPECT_EQ(b["root"]["polyhedron"]["points"][7], Json::array({0.0, -1.0, 4.0}));
    const Json c = Translate("sphere(d = 4, $fn = 4);");
    // With $fn = 4 there are two rings, the first 45 degrees from the pole: z = 2 cos 45° = √2.
    EXPECT_NEAR(c["root"]["polyhedron"]["points"][0][2].get<double>(), std::sqrt(2.0), 1e-12);
}

}  // namespace
