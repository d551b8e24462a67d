/*
 * Carries out the two model commands, eval and make, from their command-line options to the
 * written mesh and the summary. AddModelCommands binds the options to the fields of a
 * ModelCommands; after the parse, RunModelCommands sees which subcommand was given and hands its
 * options to RunEval or RunMake. RunEval turns a model file into a node tree, evaluates it and
 * reports every node, while RunMake builds one primitive from parameters turned into JSON. Both
 * check the output path before the work, send text to standard error and JSON to standard output,
 * and turn exceptions into an exit code.
 */
#include "model_command.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <meshcsg/SuperMesh.h>

#include "commands.h"
#include "mesh_io.h"
#include "mesh_stats.h"
#include "model_eval.h"
#include "model_services.h"
#include "openscad_model.h"
#include "picture_output.h"
#include "solid_check.h"
#include "summary.h"
#include "tool_error.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Gives one line without indentation. The replace handler puts a substitute character where a
// string is not valid UTF-8; the default handler would throw, and paths and messages may hold such
// bytes.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
// JSON has no NaN or infinity, so a value that is not finite becomes an explicit null.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
const char* yesNo(bool b) { return b ? "yes" : "no"; }

// The extension with its dot, used to name the files of --keep. A path without one falls back to
// ".obj".
std::string extensionOf(const std::string& path)
{
    const std::string ext = fs::path(path).extension().string();
    return ext.empty() ? ".obj" : ext;
}

// The volume is null for an open surface, which encloses none; the area and the edge counts are
// given either way.
Json measureJson(const MeshMeasure& m, bool open)
{
    Json j{{"closed", m.closed}};
    j["volume"] = open ? Json(nullptr) : number(m.volume);
    j["area"] = number(m.area);
    j["open_edges"] = m.openEdges;
    j["non_manifold_edges"] = m.nonManifoldEdges;
    return j;
}

// Prints the readable summary: one line per node, indented by depth, then the result and the
// times. It needs at least one node, because the first one's measure is taken as that of the whole
// result.
void printEvalText(const EvalOptions& o, const ModelOutcome& r, double totalMs)
{
    std::fprintf(stderr, "meshcsg eval %s: %zu nodes, %d Booleans on %d thread%s\n", o.model.c_str(), r.nodes.size(),
                 r.booleans, r.threads, r.threads == 1 ? "" : "s");
    // The limit shortens this listing only: with 75 nodes, 60 are shown and the closing line
    // speaks of 15 more. Warnings of the nodes left out still appear, since RunEval prints its own
    // list gathered from all nodes.
    constexpr size_t kShown = 60;
    for (size_t i = 0; i < r.nodes.size() && i < kShown; ++i) {
        const NodeReport& n = r.nodes[i];
        // The indent and the name column add up to 44 characters, so the times line up at every
        // depth: at depth 3 the indent is 6 and the column 38. The maximum keeps the width
        // positive for very deep trees, where the columns then shift.
        std::fprintf(stderr, "  %*s%-*s %9.2f ms %9lld triangles  closed %s\n", 2 * n.depth, "",
                     std::max(1, 44 - 2 * n.depth), (n.path + " " + n.kind).c_str(), n.milliseconds,
                     (long long)n.triangles, yesNo(n.measure.closed));
        for (const std::string& note : n.notes)
            std::fprintf(stderr, "  %*s  note: %s\n", 2 * n.depth, "", note.c_str());
        for (const std::string& w : n.warnings)
            std::fprintf(stderr, "  %*s  warning: %s\n", 2 * n.depth, "", w.c_str());
    }
    if (r.nodes.size() > kShown)
        std::fprintf(stderr, "  ... %zu more nodes (--json lists every one)\n", r.nodes.size() - kShown);
    const MeshMeasure& m = r.nodes.front().measure;
    std::fprintf(stderr, "  result %s: %d triangles, %s", o.output.c_str(), r.mesh.triangleCount(),
                 r.openSurface ? "an open surface (inside/outside)" : m.closed ? "closed" : "NOT closed");
    if (r.openSurface)
        std::fprintf(stderr, ", area %.6g\n", m.area);
    else
        std::fprintf(stderr, ", volume %.6g, area %.6g\n", m.volume, m.area);
    // The Booleans' time is summed over threads, so it can be larger than the evaluation's elapsed
    // time.
    std::fprintf(stderr, "  leaves %.1f ms, Booleans %.1f ms (summed over threads), evaluation %.1f ms, total %.1f ms\n",
                 r.leafMs, r.booleanMs, r.wallMs, totalMs);
}

// Builds the object for --json. The top-level warnings are RunEval's list, with the node's path or
// the output name in front of each and the result's own warnings included; a node's warnings stand
// bare beside its path.
Json evalJson(const EvalOptions& o, const ModelOutcome& r, double totalMs, const std::vector<std::string>& warnings)
{
    Json nodes = Json::array();
    for (const NodeReport& n : r.nodes) {
        Json j{{"index", n.index}, {"depth", n.depth}, {"path", n.path}, {"kind", n.kind}};
        // The key is left out, not written empty, for a node without a file.
        if (!n.file.empty())
            j["file"] = n.file;
        j["ms"] = n.milliseconds;
        j["booleans"] = n.booleans;
        j["triangles"] = n.triangles;
        j["closed"] = n.measure.closed;
        j["volume"] = number(n.measure.volume);
        j["notes"] = n.notes;
        j["warnings"] = n.warnings;
        nodes.push_back(j);
    }
    Json result = measureJson(r.nodes.front().measure, r.openSurface);
    result["triangles"] = r.mesh.triangleCount();
    result["vertices"] = r.mesh.vertexCount();
    return Json{{"operation", "eval"},   {"model", o.model},        {"output", o.output},
                {"threads", r.threads},  {"booleans", r.booleans},  {"open_surface", r.openSurface},
                {"result", result},      {"leaf_ms", r.leafMs},     {"boolean_ms", r.booleanMs},
                {"evaluation_ms", r.wallMs}, {"total_ms", totalMs}, {"warnings", warnings},
                {"nodes", nodes}};
}

// The result drawn with the root's first child in one tint and its other
// children in the second; a root without children in one tint.
void writeModelPicture(const EvalOptions& o, PictureOptions picture, const SingleMesh& result,
                       std::vector<std::pair<NodeReport, SingleMesh>>& tops)
{
    picture.title = o.output;
    // A root with a single child also ends here, since a second tint needs at least two children.
    if (tops.size() < 2) {
        WritePicture(o.png, PictureMeshOf(result), picture);
        return;
    }
    // The children were gathered in the order the evaluation reported them, so sorting by index is
    // what puts the root's first child in front, where it gets its own tint. It has to come before
    // the pointers below are taken, because sorting moves the meshes they would point to.
    std::sort(tops.begin(), tops.end(), [](const auto& a, const auto& b) { return a.first.index < b.first.index; });
    std::vector<const SingleMesh*> operands;
    std::vector<std::string> names;
    for (const auto& t : tops) {
        operands.push_back(&t.second);
        names.push_back(t.first.path);
    }
    WriteResultPicture(o.png, result, operands, names, picture);
}

}  // namespace

// Runs the eval command. Warnings leave the exit code at kExitOk; wrong picture options give
// kExitUsage, and a thrown fault gives kExitFailure.
int RunEval(const EvalOptions& o)
{
    const auto start = std::chrono::steady_clock::now();
    try {
        // The output path, picture options and picture path are checked first, so that a mistake
        // there shows up before a long evaluation and not after it.
        CheckWritablePath(o.output);
        PictureOptions picture;
        if (!o.png.empty()) {
            // An empty text means the options were understood; otherwise it is the message to
            // print.
            const std::string wrong = ParsePictureOptions(o.view, o.size, &picture);
            if (!wrong.empty()) {
                std::fprintf(stderr, "meshcsg: error: %s\n", wrong.c_str());
                return kExitUsage;
            }
            CheckPicturePath(o.png);
        }
        // An OpenSCAD CSG file is translated into a model document first.
        const ModelNode root = IsOpenScadModel(o.model) ? ParseModel(ReadOpenScadModel(o.model), "", o.model)
                                                        : LoadModelFile(o.model);
        if (!o.keepDir.empty()) {
            std::error_code ec;
            fs::create_directories(o.keepDir, ec);
            // The return value of create_directories is of no use here, as it is false for a
            // folder that already exists; the error code and a look at the path decide.
            if (ec || !fs::is_directory(o.keepDir))
                throw ToolError(o.keepDir, "cannot make the folder for --keep");
        }
        ModelOptions options;
        options.threads = o.threads;
        options.raw = o.raw;
        const std::string ext = extensionOf(o.output);
        // The callback holds references to the options and to ext, so it may be called only while
        // this function runs.
        if (!o.keepDir.empty())
            options.keep = [&](const NodeReport& n, const SingleMesh& mesh) {
                char name[32];
                // The number is padded to four digits so that the files sort in node order: index
                // 7 of kind "box" with ".stl" becomes "0007-box.stl". A larger number takes more
                // digits and still fits the buffer.
                std::snprintf(name, sizeof name, "%04d-", n.index);
                WriteMeshFile((fs::path(o.keepDir) / (name + n.kind + ext)).string(), mesh);
            };
        // The root's children, for the picture's two tints.
        std::vector<std::pair<NodeReport, SingleMesh>> tops;
        if (!o.png.empty()) {
            // The earlier callback is copied before options.keep is replaced, and the new one
            // holds that copy; calling options.keep from inside would call itself. The copy is
            // empty when --keep was not given, hence the test before the call.
            auto keepFile = options.keep;
            options.keep = [&tops, keepFile](const NodeReport& n, const SingleMesh& mesh) {
                if (keepFile)
                    keepFile(n, mesh);
                // Depth 1 means a direct child of the root. The report and mesh are copied, as the
                // picture is drawn only after the evaluation has returned.
                if (n.depth == 1)
                    tops.emplace_back(n, mesh);
            };
        }
        ModelOutcome r;
        try {
            r = EvaluateModel(root, MeshFileServices(), options);
        } catch (const ModelError& e) {
            // Puts the model file's name before the message. Other exception types pass on
            // unchanged to the outer handler.
            throw ModelError(o.model + ": " + e.what());
        }

        std::vector<std::string> warnings;
        for (const NodeReport& n : r.nodes)
            for (const std::string& w : n.warnings)
                warnings.push_back(n.path + ": " + w);
        // An empty result is reported as just that, without a second warning about closedness. An
        // open surface is not expected to be closed, so it gets no warning either.
        if (r.mesh.triangleCount() == 0)
            warnings.push_back(o.output + ": the result is empty (no triangles)");
        else if (!r.openSurface && !r.nodes.front().measure.closed)
            warnings.push_back(o.output + ": the result is not closed (" +
                               std::to_string(r.nodes.front().measure.openEdges) + " open edges, " +
                               std::to_string(r.nodes.front().measure.nonManifoldEdges) + " non-manifold edges)");
        // The mesh is written before the picture, so a fault while drawing ends in kExitFailure
        // with the result file already in place.
        WriteMeshFile(o.output, r.mesh);
        if (!o.png.empty())
            writeModelPicture(o, picture, r.mesh, tops);
        // Covers the whole command up to here, with loading, writing the files and drawing, and
        // not just the evaluation.
        const double totalMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        printEvalText(o, r, totalMs);
        for (const std::string& w : warnings)
            std::fprintf(stderr, "meshcsg: warning: %s\n", w.c_str());
        // This is the only text sent to standard output, so a program can read it there without
        // sorting out the summary and warnings.
        if (o.json)
            std::printf("%s\n", dump(evalJson(o, r, totalMs, warnings)).c_str());
        return kExitOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}

// Runs the make command: each parameter's text becomes a JSON value, ParseLeaf makes a model leaf
// of them, and the leaf's mesh is measured and written. Primitives thus take the same parameter
// names as in a model file.
int RunMake(const MakeOptions& o)
{
    try {
        CheckWritablePath(o.output);
        Json params = Json::object();
        for (const auto& [key, text] : o.params) {
            // These two words become JSON booleans; "true" is what the --center flag stores.
            if (text == "true" || text == "false") {
                params[key] = text == "true";
                continue;
            }
            std::vector<double> values;
            std::stringstream in(text);
            std::string item;
            // Splits at commas and wants a whole number text in each item: "10,10,2" gives three
            // values, while the empty middle item of "1,,2" makes stod throw and is refused.
            while (std::getline(in, item, ',')) {
                size_t used = 0;
                double v = 0.0;
                try {
                    v = std::stod(item, &used);
                } catch (const std::exception&) {
                    used = 0;
                }
                // stod stops quietly at the first character it cannot use, so for "2x" it reports
                // 1 character used out of 2. Comparing with the item's size refuses such a
                // leftover.
                if (used == 0 || used != item.size())
                    throw ToolError("--" + key, "'" + text + "' is not a number or a list of numbers");
                values.push_back(v);
            }
            // An empty text yields no items, so the loop never runs and the list stays empty.
            if (values.empty())
                throw ToolError("--" + key, "needs a value");
            // One value is stored as a plain number and several as an array: "5" becomes 5, not
            // [5].
            params[key] = values.size() == 1 ? Json(values[0]) : Json(values);
        }
        // "cube" is another word for the kind "box". The JSON summary gives the translated name,
        // the text summary the one typed.
        const std::string kind = o.kind == "cube" ? "box" : o.kind;
        const ModelNode leaf = ParseLeaf(kind, nlohmann::json(params), "");
        const SingleMesh mesh = BuildLeafMesh(leaf);
        const MeshMeasure m = MeshFileServices().measure(mesh);
        WriteMeshFile(o.output, mesh);
        std::fprintf(stderr, "meshcsg make %s: %s: %d triangles, %d vertices, volume %.9g, area %.9g, closed %s\n",
                     o.kind.c_str(), o.output.c_str(), mesh.triangleCount(), mesh.vertexCount(), m.volume, m.area,
                     yesNo(m.closed));
        if (o.json)
            std::printf("%s\n", dump(Json{{"operation", "make"},
                                          {"kind", kind},
                                          {"parameters", params},
                                          {"output", o.output},
                                          {"triangles", mesh.triangleCount()},
                                          {"vertices", mesh.vertexCount()},
                                          {"volume", number(m.volume)},
                                          {"area", number(m.area)},
                                          {"closed", m.closed}})
                                        .c_str());
        return kExitOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}

namespace {

// One row per parameter of make, serving both as the command-line option and as the key handed to
// ParseLeaf.
struct MakeParam {
    const char* name;  // in the model file; the option is --name with - for _
    const char* help;
};
// A row's position is also its index in makeValues. "r" and "R" differ only in case, so the option
// names have to stay case sensitive.
const MakeParam kMakeParams[] = {
    {"size", "box: X,Y,Z or one size for all three (default 1)"},
    {"center", "box, cylinder, cone: centred on the origin (default: from the origin up)"},
    {"r", "sphere, icosphere, cylinder: radius; torus: radius of the tube"},
    {"r1", "cone: radius at the bottom (0 for an apex)"},
    {"r2", "cone: radius at the top (0 for an apex, the default)"},
    {"h", "cylinder, cone: height"},
    {"segments", "sphere, cylinder, cone, torus: segments around the axis (default 32)"},
    {"rings", "sphere: bands from pole to pole (default segments / 2)"},
    {"subdivisions", "icosphere: times each triangle is cut into four (default 2)"},
    {"R", "torus: from the axis to the centre of the tube"},
    {"minor_segments", "torus: segments around the tube (default 16)"},
};

}  // namespace

// Declares both subcommands. The parser keeps references to the fields of *c and fills them during
// the parse, so *c must stay in place until that is over.
void AddModelCommands(CLI::App& app, ModelCommands* c)
{
    CLI::App* eval = app.add_subcommand(
        "eval", "Evaluate a model file (a CSG tree of mesh files and primitives, JSON; see docs/model.schema.json) "
                "in one process and write the result.");
    eval->add_option("MODEL", c->eval.model, "model file (.json), or an OpenSCAD CSG file (.csg, see 'meshcsg translate')")
        ->required();
    eval->add_option("-o,--output", c->eval.output, "result file; its extension picks the format")->required();
    eval->add_option("--threads", c->eval.threads,
                     "Booleans run at once on independent subtrees (default 0: one per hardware thread); the result "
                     "is the same for any number")
        ->check(CLI::Range(0, 256));
    eval->add_option("--keep", c->eval.keepDir,
                     "write every node's result into DIR as NNNN-KIND with the output's extension (NNNN the node's "
                     "number in the file's order)");
    eval->add_flag("--raw", c->eval.raw, "pass the library's plain form on between Booleans (for inspection)");
    eval->add_flag("--json", c->eval.json, "also print the summary, with every node, as one JSON object");
    eval->add_option("--png", c->eval.png,
                     "also draw the result into this PNG picture (the root's first child blue, the others orange; "
                     "see 'meshcsg render')");
    eval->add_option("--view", c->eval.view, "direction X,Y,Z from the part towards the viewer of --png (default 1,-1,1)");
    eval->add_option("--size", c->eval.size, "size WIDTHxHEIGHT of --png in pixels (default 800x600)");
    eval->footer(
        "A summary goes to standard error: every node with its time, triangles and whether it is closed. Every leaf "
        "is checked as an operand once; a fault stops the command (exit 1) with one line naming the node's JSON "
        "path.\nExamples:\n  meshcsg eval plate.json -o plate.obj\n  meshcsg eval bracket.json -o bracket.stl "
        "--threads 4 --keep steps --json");
    c->evalCommand = eval;

    CLI::App* make = app.add_subcommand("make", "Write one primitive solid (closed, outward, shared vertices).");
    make->add_option("KIND", c->make.kind, "cube, sphere, icosphere, cylinder, cone or torus")
        ->required()
        ->check(CLI::IsMember({"cube", "box", "sphere", "icosphere", "cylinder", "cone", "torus"}));
    make->add_option("-o,--output", c->make.output, "the file to write; its extension picks the format")->required();
    // The vector gets its full size before the loop because the options are bound to its elements;
    // growing it later could move them and leave the bindings dangling.
    c->makeValues.resize(std::size(kMakeParams));
    for (size_t i = 0; i < std::size(kMakeParams); ++i) {
        std::string flag = std::string("--") + kMakeParams[i].name;
        // Only the option is spelled with dashes: "minor_segments" is offered as --minor-segments,
        // while the stored key keeps the underscore that the model file uses.
        std::replace(flag.begin(), flag.end(), '_', '-');
        c->makeValues[i].first = kMakeParams[i].name;
        // "center" takes no value, so it is a flag that stores the text "true". Its callback runs
        // during the parse, after this loop has ended, which is why c and i are captured by value.
        if (std::string(kMakeParams[i].name) == "center")
            make->add_flag_function(
                flag, [c, i](int64_t) { c->makeValues[i].second = "true"; }, kMakeParams[i].help);
        else
            make->add_option(flag, c->makeValues[i].second, kMakeParams[i].help);
    }
    make->add_flag("--json", c->make.json, "also print a summary as one JSON object");
    make->footer("The parameters are those of the model file's primitives; docs/model.schema.json and the README "
                 "tell the tessellation and its volume error.\nExamples:\n  meshcsg make cube --size 10,10,2 -o "
                 "plate.obj\n  meshcsg make cylinder --r 1 --h 2 --segments 48 -o rod.stl\n  meshcsg make torus "
                 "--R 2 --r 0.5 --segments 64 --minor-segments 32 -o ring.ply");
    c->makeCommand = make;
}

// Call it after the command line has been parsed. It returns the exit code of the command that
// ran, or -1 when neither eval nor make was given, so the caller can go on to other commands.
int RunModelCommands(ModelCommands& c)
{
    if (c.evalCommand && c.evalCommand->parsed())
        return RunEval(c.eval);
    if (c.makeCommand && c.makeCommand->parsed()) {
        // An empty text means the option was not given. Leaving it out keeps the key absent from
        // the parameters, where RunMake would otherwise refuse it for lacking a value.
        for (const auto& [name, text] : c.makeValues)
            if (!text.empty())
                c.make.params.emplace_back(name, text);
        return RunMake(c.make);
    }
    return -1;
}
