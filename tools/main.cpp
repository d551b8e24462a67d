// meshcsg: Boolean operations on mesh files from the command line.
//
//   meshcsg union a.obj b.stl -o out.ply [--weld] [--json]
//   meshcsg check part.obj
//   meshcsg demo [DIR]

#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "commands.h"
#include "demo.h"

#ifndef MESHCSG_TOOL_VERSION
#define MESHCSG_TOOL_VERSION "unknown"
#endif

namespace {

struct OperationCommand {
    const char* name;
    CSG_OperationType kind;
    const char* description;
};

const OperationCommand kOperations[] = {
    {"intersection", CSG_Intersection, "The solid where A and B overlap."},
    {"union", CSG_Union, "The solid covered by A or B."},
    {"difference", CSG_Difference, "A minus B: the part of solid A outside B."},
    {"inside", CSG_AinB, "The part of A's surface that lies inside B (an open surface)."},
    {"outside", CSG_AoutB, "The part of A's surface that lies outside B (an open surface)."},
};

const char* kFormatsNote =
    "Formats by extension: read .obj .stl .ply .off .gltf .glb .3mf; "
    "written .obj .stl .ply .gltf .glb .3mf.";

}  // namespace

int main(int argc, char** argv)
{
    CLI::App app{"meshcsg: Boolean operations (intersection, union, difference, inside, outside) on closed "
                 "triangle meshes."};
    app.name("meshcsg");
    app.set_version_flag("--version", std::string("meshcsg ") + MESHCSG_TOOL_VERSION);
    app.require_subcommand(1);
    app.footer(std::string(kFormatsNote) +
               "\nExit codes: 0 success, 1 a file or the library failed, 2 bad command line, 3 check found the "
               "mesh unfit.\nExamples:\n  meshcsg demo\n  meshcsg difference part.obj hole.stl -o result.obj "
               "--weld\n  meshcsg check part.obj\nRun 'meshcsg COMMAND --help' for a command's options.");

    BooleanOptions boolean;
    for (const OperationCommand& c : kOperations) {
        CLI::App* sub = app.add_subcommand(c.name, c.description);
        sub->add_option("A", boolean.a, "first solid (mesh file)")->required();
        sub->add_option("B", boolean.b, "second solid (mesh file)")->required();
        sub->add_option("-o,--output", boolean.output, "result file; its extension picks the format")->required();
        sub->add_flag("--weld", boolean.weld,
                      "merge exactly coincident vertices (same position and attributes) and drop unused ones");
        sub->add_flag("--json", boolean.json, "also print the summary as one JSON object on standard output");
        sub->footer(std::string("A summary goes to standard error. A file holding several meshes counts as one "
                                "solid made of all of them.\n") +
                    kFormatsNote + "\nExample:\n  meshcsg " + c.name + " a.obj b.stl -o result.ply --weld --json");
        sub->callback([&boolean, c] {
            boolean.kind = c.kind;
            boolean.command = c.name;
        });
    }

    std::string checkPath;
    bool checkJson = false;
    CLI::App* check = app.add_subcommand(
        "check", "Report whether a mesh is fit as a solid for a Boolean: the library's own check, open and "
                 "non-manifold edges, orientation, degenerate triangles, bounding box.");
    check->add_option("MESH", checkPath, "mesh file")->required();
    check->add_flag("--json", checkJson, "print the report as one JSON object on standard output");
    check->footer("Exit code 0 when fit, 3 when not, 1 when the file cannot be read.\nExample:\n  meshcsg check "
                  "part.obj");

    std::string demoDir = "meshcsg-demo";
    CLI::App* demo = app.add_subcommand(
        "demo", "Build a box, a sphere and a cylinder in code, run all five operations on three pairs of them "
                "and write every input and result as OBJ to DIR.");
    demo->add_option("DIR", demoDir, "output directory (created when missing)")->capture_default_str();
    demo->footer("Example:\n  meshcsg demo /tmp/meshcsg-demo");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForVersion& e) {
        std::printf("%s\n", e.what());
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        const int rc = app.exit(e);
        return rc == 0 ? kExitOk : kExitUsage;
    }

    if (check->parsed())
        return RunCheck(checkPath, checkJson);
    if (demo->parsed())
        return RunDemo(demoDir);
    return RunBoolean(boolean);
}
