// OpenSCAD models through the tool: `meshcsg translate` turns the CSG
// file that openscad wrote into a model document, which is folded here
// step by step through the tool's own Boolean commands (each leaf written
// as an OBJ file with its matrix applied, each node one run), and the
// result's volume is held against the volume of OpenSCAD's own render of
// the same file, checked in beside it (openscad_models/volumes.txt, made
// by make_fixtures.sh).

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

using Json = nlohmann::json;
using Matrix = std::array<std::array<double, 4>, 4>;

// The build must define this macro; the directory holds volumes.txt and one `.csg` file for each
// name listed there.
const std::string kModels = MESHCSG_OPENSCAD_MODELS_DIR;

Matrix Identity()
{
    // The empty braces zero all sixteen entries, so setting the diagonal is enough.
    Matrix m{};
    for (size_t i = 0; i < 4; ++i)
        m[i][i] = 1.0;
    return m;
}

// The product for column vectors: the result applies `b` first, then `a`.
Matrix Times(const Matrix& a, const Matrix& b)
{
    // Has to start at zero, since the loop below adds into each entry.
    Matrix c{};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            for (size_t k = 0; k < 4; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

// Walks the model tree depth first. Each node gets a numbered file in the scratch directory and
// hands its path to the parent, which passes it on as an operand. Matrices are carried down and
// applied at the leaves, so the solid of an inner node already lies in its final place.
class Fold {
public:
    // Keeps a reference, so the directory must outlive the fold.
    explicit Fold(const ScratchDir& dir) : mDir(dir) {}

    // The file holding the node's solid; `summary` gets the last run's JSON.
    std::string evaluate(const Json& node, const Matrix& outer)
    {
        Matrix m = outer;
        if (node.contains("transform")) {
            Matrix own{};
            for (size_t i = 0; i < 4; ++i)
                for (size_t j = 0; j < 4; ++j)
                    own[i][j] = node["transform"]["matrix"][i][j].get<double>();
            // The node's own matrix goes on the right: a point passes through it first and then
            // through those of its ancestors.
            m = Times(outer, own);
        }
        // The number is taken before the children are visited, so a root union of two leaves
        // writes n0.obj from n1.obj and n2.obj, and no run overwrites its operands.
        const std::string out = mDir.file("n" + std::to_string(mCount++) + ".obj");
        if (node.contains("polyhedron")) {
            writeLeaf(node["polyhedron"], m, out);
            return out;
        }
        for (const char* kind : {"union", "intersection", "difference"}) {
            if (!node.contains(kind))
                continue;
            // The command bears the same name as the node's key. Operands follow in document
            // order, which matters for a difference.
            std::vector<std::string> args = {kind};
            for (const Json& child : node[kind])
                args.push_back(evaluate(child, m));
            args.insert(args.end(), {"-o", out, "--json"});
            const ToolRun r = RunTool(args);
            // A fatal assertion needs a function returning void, so a failed run is recorded here
            // and the fold goes on with the path regardless.
            EXPECT_EQ(r.exitCode, 0) << r.err;
            // Children run before their parent, so what remains at the end is the root's summary.
            summary = r.out;
            return out;
        }
        ADD_FAILURE() << "a node the fold does not know: " << node.dump().substr(0, 200);
        return out;
    }

    // Stays empty when the root is a bare polyhedron, as a leaf is written without running the
    // tool.
    std::string summary;

private:
    static void writeLeaf(const Json& p, const Matrix& m, const std::string& path)
    {
        // Determinant of the matrix's linear part. Below zero the matrix mirrors, as diag(-1, 1,
        // 1) does with -1, and would turn the faces inside out.
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        std::ofstream out(path);
        char line[160];
        for (const Json& q : p["points"]) {
            double x[3];
            for (size_t i = 0; i < 3; ++i)
                x[i] = m[i][0] * q[0].get<double>() + m[i][1] * q[1].get<double>() + m[i][2] * q[2].get<double>() +
                       m[i][3];
            // Rounded to float first; nine significant digits then bring back exactly that float
            // when read.
            std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", double(float(x[0])), double(float(x[1])),
                          double(float(x[2])));
            out << line;
        }
        for (const Json& f : p["faces"]) {
            // A fan over each face; turned where the matrix mirrors.
            for (size_t i = 1; i + 1 < f.size(); ++i) {
                // Model indices count from 0, those of OBJ from 1. Face [0, 1, 2, 3] becomes 1 2 3
                // and 1 3 4, or 1 3 2 and 1 4 3 when mirrored.
                const int a = f[0].get<int>() + 1, b = f[i].get<int>() + 1, c = f[i + 1].get<int>() + 1;
                out << "f " << a << " " << (det < 0 ? c : b) << " " << (det < 0 ? b : c) << "\n";
            }
        }
    }

    const ScratchDir& mDir;
    // Shared by the whole recursion, which keeps the file names distinct.
    int mCount = 0;
};

std::map<std::string, double> ReferenceVolumes()
{
    std::map<std::string, double> v;
    std::ifstream in(kModels + "/volumes.txt");
    std::string name;
    double volume;
    // Stops at the end or at the first pair that does not parse; a file that cannot be opened
    // gives an empty map.
    while (in >> name >> volume)
        v[name] = volume;
    return v;
}

}  // namespace

TEST(ToolOpenScad, ModelsAgreeWithOpenScadsOwnRender)
{
    const std::map<std::string, double> reference = ReferenceVolumes();
    // Without this count an unreadable volumes.txt would let the loop pass with nothing compared.
    ASSERT_EQ(reference.size(), 4u);
    for (const auto& [name, volume] : reference) {
        SCOPED_TRACE(name);
        // A fresh directory for each model, as every fold numbers its files from n0.obj again.
        ScratchDir dir;
        const ToolRun r = RunTool({"translate", kModels + "/" + name + ".csg", "-o", dir.file("model.json")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Json model = Json::parse(ReadText(dir.file("model.json")));
        ASSERT_EQ(model["meshcsg_model"], 1);
        Fold fold(dir);
        fold.evaluate(model["root"], Identity());
        ASSERT_FALSE(fold.summary.empty());
        EXPECT_TRUE(JsonBool(fold.summary, "result", "closed"));
        const double got = JsonNumber(fold.summary, "result", "volume");
        // The tolerance is relative, 0.001 for a volume of 1000, because the leaves' coordinates
        // are rounded to float.
        EXPECT_NEAR(got, volume, 1e-6 * volume) << "relative " << (got - volume) / volume;
        std::printf("%s: OpenSCAD %.10g, meshcsg %.10g, relative %.2e\n", name.c_str(), volume, got,
                    (got - volume) / volume);
    }
}

// The same volumes reached in a single run: `eval` takes the CSG file directly, with no model
// document or fold between.
TEST(ToolOpenScad, EvalOfACsgFileAgreesWithOpenScadsOwnRender)
{
    for (const auto& [name, volume] : ReferenceVolumes()) {
        SCOPED_TRACE(name);
        ScratchDir dir;
        const ToolRun r = RunTool({"eval", kModels + "/" + name + ".csg", "-o", dir.file("out.obj"), "--json", "--png",
                                   dir.file("out.png")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(JsonBool(r.out, "result", "closed"));
        const double got = JsonNumber(r.out, "result", "volume");
        EXPECT_NEAR(got, volume, 1e-6 * volume) << "relative " << (got - volume) / volume;
        // Tells only that an image of some size was written, not what it shows.
        EXPECT_GT(ReadText(dir.file("out.png")).size(), 1000u);
    }
}

TEST(ToolOpenScad, MalformedAndUnsupportedFilesStopWithTheirLine)
{
    // Shared by all cases, so the checks for absent output also rely on no earlier case having
    // left a file.
    ScratchDir dir;
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"group() {\n  cube(size = [1, 1, 1]);\n  hull() { sphere(r = 1); }\n}\n", "model.csg:3: hull is not supported"},
        {"cube(size = [1, 1, 1]);\nminkowski() { cube(size = 1); }\n", "model.csg:2: minkowski"},
        {"cube(size = [1, 1, 1]\n", "model.csg:2: expected ')'"},
        {"\n\nsphere(r = 1) {\n", "model.csg:3: the block of 'sphere' is never closed"},
        {"cube(size = [1, 1, \"x\"]);\n", "model.csg:1: cube's size must hold finite numbers"},
        {"group();\n", "model.csg:1: the model is empty"},
    };
    // Both commands must give the same message. An unclosed block is told at the line that opens
    // it (3), a missing parenthesis where the text ends (2).
    for (const auto& c : cases) {
        WriteText(dir.file("model.csg"), c.text);
        const ToolRun r = RunTool({"translate", dir.file("model.csg"), "-o", dir.file("model.json")});
        EXPECT_EQ(r.exitCode, 1) << c.text;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(FileExists(dir.file("model.json")));
        const ToolRun e = RunTool({"eval", dir.file("model.csg"), "-o", dir.file("model.obj")});
        EXPECT_EQ(e.exitCode, 1) << c.text;
        EXPECT_NE(e.err.find(c.says), std::string::npos) << e.err;
        EXPECT_FALSE(FileExists(dir.file("model.obj")));
    }
    const ToolRun missing = RunTool({"translate", dir.file("none.csg"), "-o", dir.file("model.json")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("none.csg"), std::string::npos);
}

TEST(ToolOpenScad, ImportReadsAMeshFileBesideTheModel)
{
    // A box of 2 x 2 x 2 read from a file, minus an OpenSCAD cube of 1 moved into its corner.
    ScratchDir dir;
    // The model names this file without a directory, so it has to be found beside the model.
    WriteText(dir.file("box.obj"), ObjText({Box({0, 0, 0}, {2, 2, 2}, false)}));
    WriteText(dir.file("model.csg"),
              "difference() {\n"
              "\timport(file = \"box.obj\", layer = \"\", origin = [0, 0], scale = 1, convexity = 1, $fn = 0, $fa = 12, "
              "$fs = 2, timestamp = 0);\n"
              "\tmultmatrix([[1, 0, 0, 1.5], [0, 1, 0, 1.5], [0, 0, 1, 1.5], [0, 0, 0, 1]]) {\n"
              "\t\tcube(size = [1, 1, 1], center = false);\n"
              "\t}\n"
              "}\n");
    const ToolRun r = RunTool({"eval", dir.file("model.csg"), "-o", dir.file("out.obj"), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(JsonBool(r.out, "result", "closed"));
    // The moved cube spans 1.5 to 2.5 on each axis and the box ends at 2, so 0.5 x 0.5 x 0.5 =
    // 0.125 is cut away, leaving 7.875.
    EXPECT_NEAR(JsonNumber(r.out, "result", "volume"), 8.0 - 0.125, 1e-6);
}
