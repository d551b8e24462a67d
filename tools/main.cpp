// meshcsg: Boolean operations on mesh files from the command line.
//
//   meshcsg union a.obj b.stl c.ply -o out.ply [--weld] [--json]
//   meshcsg difference block.obj rod.obj rod.obj --rotate-b 90,1,0,0 -o cross-drilled.obj
//   meshcsg check part.obj
//   meshcsg demo [DIR]

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "mesh_io.h"
#include "demo.h"
#include "placement_options.h"
#include "model_command.h"
#include "openscad_model.h"

#ifndef MESHCSG_TOOL_VERSION
// Used when the build does not define the macro. A definition from outside has to be a quoted
// string as well, because the text is appended to a std::string for --version.
#define MESHCSG_TOOL_VERSION "unknown"
#endif

namespace {

// One row describes one Boolean subcommand. The name serves twice, as the word typed on the
// command line and as boolean.command, and severalOperands decides both the operand count and
// whether the help shows a three-operand example.
struct OperationCommand {
    const char* name;
    CSG_OperationType kind;
    bool severalOperands;
    const char* description;
    const char* example;
};

// The loop in main turns each row into a subcommand with the same set of options, so a new
// operation that fits them needs only a row here.
const OperationCommand kOperations[] = {
    {"intersection", CSG_Intersection, true, "The solid where all operands overlap.",
     "meshcsg intersection a.obj b.stl -o common.obj"},
    {"union", CSG_Union, true, "The solid covered by any operand.",
     "meshcsg union a.obj b.stl c.ply -o all.glb --json"},
    {"difference", CSG_Difference, true, "A minus every other operand: the part of solid A outside all of them.",
     "meshcsg difference block.obj rod.obj rod.obj --rotate-b 90,1,0,0 -o cross-drilled.obj"},
    {"inside", CSG_AinB, false, "The part of A's surface that lies inside B (an open surface).",
     "meshcsg inside a.obj b.obj -o a-in-b.obj"},
    {"outside", CSG_AoutB, false, "The part of A's surface that lies outside B (an open surface).",
     "meshcsg outside a.obj b.obj -o a-out-b.obj"},
};

// Kept by hand in step with kFormats in mesh_io.cpp, the table that decides what is accepted. That
// table serves reading and writing alike, which is why the two lists here are equal.
const char* kFormatsNote =
    "Formats by extension: read .obj .stl .ply .off .gltf .glb .3mf; "
    "written .obj .stl .ply .off .gltf .glb .3mf.";

// Help text only, shown under each of the Boolean subcommands. It has to be changed together with
// the checks and repairs it describes, since nothing ties the two together.
const char* kOperandNote =
    "Every operand is checked first: it must be closed, consistently oriented, free of degenerate triangles and "
    "not cross itself; an unfit one stops the command (exit 1). A closed solid wound inward is turned outward, "
    "and parts of one file that overlap are united first (a note says so; with --strict, exit 2). --force skips "
    "the checks and the repairs. --merge-distance D first merges positions closer than D.\n"
    "The result is written in conforming form (shared seams, no T-junctions, equal vertices merged) unless "
    "--raw is given.";

}  // namespace

// Works in three stages: declare every subcommand, parse, then run the one that was chosen. The
// options are bound to local variables of this function, so those must stay alive until the parse
// is over.
int main(int argc, char** argv)
{
    int readerExit = 0;
    // Has to come before the command line is parsed. A reader child is started with exactly four
    // arguments (flag, path, processor seconds, memory limit), and CLI11 would reject that flag as
    // unknown. The child exits with 0 even when the file is bad, because the error travels in its
    // stream and the parent takes any other exit code for a failed parser.
    if (RunReaderChildIfAsked(argc, argv, &readerExit))
        return readerExit;
    // Operands may be read from several threads at once (eval): each file
    // is parsed in a fresh start of this program, not in a fork.
    ParseFilesWith("/proc/self/exe");

    CLI::App app{"meshcsg: Boolean operations (intersection, union, difference, inside, outside) on closed "
                 "triangle meshes."};
    app.name("meshcsg");
    app.set_version_flag("--version", std::string("meshcsg ") + MESHCSG_TOOL_VERSION);
    // Exactly one subcommand is demanded, so a bare "meshcsg" is a usage error. The dispatch at
    // the end relies on this: what no earlier branch has taken must be one of the Boolean
    // operations.
    app.require_subcommand(1);
    app.footer(std::string(kFormatsNote) +
               "\nExit codes: 0 success, 1 a file, an operand or the library failed, 2 bad command line (or with "
               "--strict: an operand needed a repair, or the result is not a sound solid), 3 check found the mesh "
               "unfit.\nRuns longer than about a second show what they are doing on standard error.\nExamples:\n  meshcsg demo\n  meshcsg difference part.obj hole.stl -o "
               "result.obj\n  meshcsg union a.obj b.obj c.obj -o all.obj --json\n  meshcsg difference block.obj "
               "rod.obj --move-b 0.5,0,0 --scale-b 2 -o drilled.obj\n  meshcsg check part.obj\nRun 'meshcsg "
               "COMMAND --help' for a command's options.");

    // Shared by all the Boolean subcommands, which bind their options to the same fields. They
    // cannot disturb each other, as only one subcommand is accepted per run.
    BooleanOptions boolean;
    PlacementTexts placement;
    // Raw texts, bound both by the Boolean subcommands (for --png) and by render;
    // ParsePictureOptions turns them into boolean.picture after the parse.
    std::string view, size;
    for (const OperationCommand& c : kOperations) {
        CLI::App* sub = app.add_subcommand(c.name, c.description);
        // A maximum of -1 means no upper limit to CLI11. So "union a.obj" fails with one operand
        // and "union a.obj b.stl c.ply" passes, while inside and outside take two files and refuse
        // a third.
        if (c.severalOperands)
            sub->add_option("OPERANDS", boolean.operands, "A, B and any further solids (mesh files)")
                ->required()
                ->expected(2, -1);
        else
            sub->add_option("OPERANDS", boolean.operands, "A and B (mesh files)")->required()->expected(2);
        sub->add_option("-o,--output", boolean.output, "result file; its extension picks the format")->required();
        AddPlacementOptions(*sub, placement);
        sub->add_flag("--weld", boolean.weld,
                      "merge exactly coincident vertices (same position and attributes) and drop unused ones");
        sub->add_flag("--raw", boolean.raw,
                      "write the library's plain result: every cut piece with vertices of its own, T-junctions "
                      "where faces lying in one plane were cut");
        // The option pointer is kept because AddResultOptions below needs it beside the options it
        // adds itself.
        CLI::Option* force = sub->add_flag(
            "--force", boolean.force, "use the operands as they are: no checks and no repairs (with a warning)");
        sub->add_flag("--json", boolean.json, "also print the summary as one JSON object on standard output");
        AddResultOptions(*sub, boolean.strict, boolean.progress, force);
        AddReadOptions(*sub, boolean.read);
        sub->add_option("--png", boolean.png, "also draw the result into this PNG picture (see 'meshcsg render')");
        sub->add_option("--view", view, "direction X,Y,Z from the part towards the viewer of --png (default 1,-1,1)");
        sub->add_option("--size", size, "size WIDTHxHEIGHT of --png in pixels (default 800x600)");
        // The last example names a third operand with "3:", so it is added only where more than
        // two operands are accepted; for inside and outside an empty string takes its place.
        sub->footer(std::string("A summary goes to standard error. ") + kOperandNote + "\n" + kPlacementHelp + "\n" +
                    kFormatsNote +
                    "\nExamples:\n  " + c.example + "\n  meshcsg " + c.name +
                    " a.obj b.obj --move-b 0.5,0,-0.25 -o moved.obj\n  meshcsg " + c.name +
                    " a.obj b.obj --scale-b 2,1,1 --rotate-b 45,0,0,1 --about 0.5,0.5,0.5 -o placed.obj" +
                    (c.severalOperands ? std::string("\n  meshcsg ") + c.name +
                                             " a.obj b.obj c.obj --move-a 0,0,1 --move 3:0.5,0,0 --rotate "
                                             "3:90,0,0,1 -o placed.obj"
                                       : std::string()));
        // Runs during app.parse, and only for the subcommand that was given. It just records the
        // choice, for example CSG_Union and "union"; the work waits until the read, picture and
        // placement options have been resolved.
        sub->callback([&boolean, c] {
            boolean.kind = c.kind;
            boolean.command = c.name;
        });
    }

    std::string checkPath;
    bool checkJson = false;
    CLI::App* check = app.add_subcommand(
        "check", "Report whether a mesh is fit as a solid for a Boolean: the library's own check, open and "
                 "non-manifold edges, orientation, degenerate triangles, crossings of the surface with itself, "
                 "bounding box.");
    check->add_option("MESH", checkPath, "mesh file")->required();
    check->add_flag("--json", checkJson, "print the report as one JSON object on standard output");
    // Separate from boolean.read, so the code after the parse has to pick the right one of the
    // two.
    ReadOptions checkRead;
    AddReadOptions(*check, checkRead);
    check->footer("Exit code 0 when fit, 3 when not, 1 when the file cannot be read.\nExample:\n  meshcsg check "
                  "part.obj");

    // The initial value is the default directory, since DIR is not required. It must be set before
    // capture_default_str, which copies the current value into the help text.
    std::string demoDir = "meshcsg-demo";
    CLI::App* demo = app.add_subcommand(
        "demo", "Build a box, a sphere and a cylinder in code, run all five operations on three pairs of them "
                "and write every input and result as OBJ to DIR.");
    demo->add_option("DIR", demoDir, "output directory (created when missing)")->capture_default_str();
    demo->footer("Example:\n  meshcsg demo /tmp/meshcsg-demo");

    std::string renderPath, renderPicture;
    CLI::App* render = app.add_subcommand(
        "render", "Draw a mesh file into a PNG picture: a shaded view from a stated direction (default an isometric "
                  "view that fits the whole part), open and non-manifold edges in a strong colour over the shading, "
                  "and a legend with triangles, volume and closedness.");
    render->add_option("MESH", renderPath, "mesh file")->required();
    render->add_option("-o,--output", renderPicture, "the picture (.png)")->required();
    render->add_option("--view", view, "direction X,Y,Z from the part towards the viewer (default 1,-1,1)");
    render->add_option("--size", size, "picture size WIDTHxHEIGHT in pixels (default 800x600)");
    render->footer("Open edges (used by one triangle) are magenta, non-manifold edges (three or more) red, after "
                   "matching corner positions exactly; faces seen from inside are dull red. The same file gives "
                   "the same bytes on every run. With --png, a Boolean's result is drawn the same way, the first "
                   "operand's surface in blue and the others' in orange.\nExample:\n  meshcsg render part.obj -o "
                   "part.png --view 0,-1,0.3");

    ModelCommands models;
    AddModelCommands(app, &models);

    // Paths of the view subcommand, not to be confused with the string named view above, which
    // holds a viewing direction.
    std::string viewPath, viewPage;
    CLI::App* viewCommand = app.add_subcommand(
        "view", "Write one self-contained HTML page that shows a mesh file in the browser and turns it with the "
                "mouse (three.js inside the page, no network): open edges magenta, non-manifold edges red.");
    viewCommand->add_option("MESH", viewPath, "mesh file")->required();
    viewCommand->add_option("-o,--output", viewPage, "the page (.html)")->required();
    viewCommand->footer("Example:\n  meshcsg view part.obj -o part.html");

    std::string scadPath, scadOutput;
    CLI::App* translate = app.add_subcommand(
        "translate", "Translate an OpenSCAD CSG file (openscad -o model.csg model.scad) into a meshcsg model file: "
                     "its primitives tessellated as OpenSCAD does, its transforms as matrices.");
    translate->add_option("MODEL", scadPath, "OpenSCAD CSG file (.csg)")->required();
    translate->add_option("-o,--output", scadOutput, "the model file (.json)")->required();
    translate->footer("Supported: group, union, difference, intersection, multmatrix, color and render, cube, "
                      "sphere, cylinder, polyhedron, import of a mesh file, linear_extrude (height, center, scale, "
                      "twist, slices) and rotate_extrude (angle) of polygon, square and circle. Any other node "
                      "stops with exit code 1 naming it and its line.\nExample:\n  openscad -o part.csg part.scad "
                      "&& meshcsg translate part.csg -o part.json");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        // CallForVersion derives from ParseError, so its handler has to stand first. Its text is
        // the version string, printed to standard output.
        std::printf("%s\n", e.what());
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        // CLI11 prints the help or the error itself and returns 0 for --help. Its other codes are
        // folded into one: a missing -o, 106 in CLI11, leaves as kExitUsage.
        const int rc = app.exit(e);
        return rc == 0 ? kExitOk : kExitUsage;
    }

    // Every command passes through here. One without read options hands over boolean.read with its
    // defaults untouched. An empty result means no fault, the convention of the two later option
    // checks too.
    const std::string wrongRead = ResolveReadOptions(check->parsed() ? checkRead : boolean.read);
    if (!wrongRead.empty()) {
        std::fprintf(stderr, "meshcsg: error: %s\n", wrongRead.c_str());
        return kExitUsage;
    }
    if (check->parsed())
        return RunCheck(checkPath, checkJson, checkRead);
    if (demo->parsed())
        return RunDemo(demoDir);
    if (viewCommand->parsed())
        return RunView(viewPath, viewPage);
    if (translate->parsed())
        return RunTranslate(scadPath, scadOutput);
    // Reached only by commands that have not returned above. It precedes render as well as the
    // Boolean operations because both take their picture settings from boolean.picture.
    const std::string badPicture = ParsePictureOptions(view, size, &boolean.picture);
    if (!badPicture.empty()) {
        std::fprintf(stderr, "meshcsg: error: %s\n", badPicture.c_str());
        return kExitUsage;
    }
    if (render->parsed())
        return RunRender(renderPath, renderPicture, boolean.picture);
    // A negative value means that no model command was given and the dispatch goes on. The test
    // includes 0 because a model command that succeeded must end the program here.
    if (const int rc = RunModelCommands(models); rc >= 0)
        return rc;
    // Only the Boolean operations get this far. Placements are resolved after the parse because
    // they depend on the operand count: "--move 3:0.5,0,0" refers to a third operand, which only
    // the finished list can show to exist.
    const std::string wrong = ResolvePlacements(placement, boolean.operands.size(), &boolean.placements);
    if (!wrong.empty()) {
        std::fprintf(stderr, "meshcsg: error: %s\n", wrong.c_str());
        return kExitUsage;
    }
    // By now the callback has set kind and command, and the read options, picture and placements
    // have been resolved.
    return RunBoolean(boolean);
}
