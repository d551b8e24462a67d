/*
 * Turns Python arguments into the JSON that the model parser reads, builds the solids without the
 * interpreter lock and hands the mesh back as a PyMesh. A whole model, given as a dict or a path,
 * is parsed into a tree and evaluated; a primitive's arguments are gathered under their parameter
 * names and parsed as a single leaf of such a tree. Both ways share the JSON conversion and the
 * wrapping, and a fault of the parser comes out as ValueError. Python objects are read before the
 * lock is released, and the release covers the mesh computation alone.
 */
#include "model_bindings.h"

#include <memory>
#include <string>

#include <pybind11/stl.h>

#include <nlohmann/json.hpp>

#include <meshcsg/CSGOperation.h>

#include "csg_file.h"
#include "mesh_input.h"
#include "model_eval.h"
#include "model_services.h"
#include "py_mesh.h"

namespace py = pybind11;
using nlohmann::json;

namespace {

// A Python value (dict, list, number, str, bool, None) as JSON, through the
// standard json module, so that every value means what it means in a file.
json ToJson(py::handle value, const std::string& what)
{
    // The value goes out as text and comes back parsed, so a tuple (2, 3, 4) arrives as the array
    // [2, 3, 4]. Without allow_nan=False, dumps would write NaN and Infinity, which are not JSON,
    // and the parser's own exception would pass the catch below.
    try {
        return json::parse(
            py::module_::import("json").attr("dumps")(value, py::arg("allow_nan") = false).cast<std::string>());
    } catch (const py::error_already_set&) {
        // Replaces whatever dumps raised, such as a TypeError for a numpy array, by one ValueError
        // that begins with the place, for example "box.size: must be JSON data".
        throw py::value_error(what + ": must be JSON data (numbers finite)");
    }
}

std::shared_ptr<PyMesh> Wrap(SingleMesh mesh)
{
    // Only the mesh is filled in here; the other fields of the PyMesh keep their initial values,
    // and eval_model adds its messages afterwards.
    auto out = std::make_shared<PyMesh>();
    out->mesh = std::make_shared<SingleMesh>(std::move(mesh));
    return out;
}

// Names are not checked here: a keyword outside the primitive's list goes on to ParseLeaf like the
// others. An argument that is None is left out, so holes=None equals not passing holes.
std::shared_ptr<PyMesh> Primitive(const char* kind, const py::dict& given)
{
    // An explicit object, because a default json is null: box() without arguments must still hand
    // {} to the parser.
    json params = json::object();
    for (const auto& [key, value] : given)
        if (!value.is_none())
            params[key.cast<std::string>()] = ToJson(value, std::string(kind) + "." + key.cast<std::string>());
    try {
        const ModelNode leaf = ParseLeaf(kind, params, "");
        SingleMesh mesh;
        {
            // The lock comes back when this block is left, also by an exception, so the catch
            // below and the code after the block run with it held.
            py::gil_scoped_release unlocked;
            mesh = BuildLeafMesh(leaf);
        }
        return Wrap(std::move(mesh));
    } catch (const ModelError& e) {
        throw py::value_error(e.what());
    }
}

const char* kEvalDoc = R"doc(eval_model(model, threads=0) -> Mesh

Evaluates a model: a CSG tree of primitives, polyhedra and mesh files, as
the tool's `meshcsg eval` does (the same format, docs/model.schema.json).
`model` is the path of a model file (files named in it are relative to its
folder), of an OpenSCAD CSG file (.csg, as `openscad -o model.csg` writes
it; see `meshcsg translate`), or the document as a dict. The Booleans run on `threads` threads
(0: one per hardware thread) with the interpreter lock released; the result
is the same for any number. A fault raises ValueError naming its JSON path.

Example:
    >>> doc = {"meshcsg_model": 1, "root": {"difference": [
    ...     {"box": {"size": [4, 4, 2]}},
    ...     {"cylinder": {"r": 1, "h": 2, "segments": 32},
    ...      "transform": {"translate": [2, 2, 0]}}]}}
    >>> r = meshcsg.eval_model(doc)
    >>> r.vertices.min(axis=0), r.vertices.max(axis=0)
    (array([0., 0., 0.], dtype=float32), array([4., 4., 2.], dtype=float32))
)doc";

}  // namespace

void AddModelBindings(py::module_& m)
{
    m.def(
        "eval_model",
        [](py::handle model, int threads) {
            ModelOptions options;
            options.threads = threads;
            const ModelServices services = MeshFileServices();
            try {
                ModelNode root;
                if (py::isinstance<py::dict>(model)) {
                    root = ParseModel(ToJson(model, "the model"), "");
                } else {
                    // os.fspath takes a str or a path object such as pathlib.Path. For a number or
                    // a list it raises TypeError, which neither catch below handles, so the caller
                    // sees it as it is.
                    const std::string path = py::str(py::module_::import("os").attr("fspath")(model));
                    // An OpenSCAD CSG file is translated into a model document first.
                    root = IsCsgFileName(path) ? ParseModel(TranslateCsgFile(path), "", path) : LoadModelFile(path);
                }
                ModelOutcome out;
                {
                    // The tree was parsed from a text copy of the dict, so another Python thread
                    // may change the dict meanwhile without touching this evaluation.
                    py::gil_scoped_release unlocked;
                    out = EvaluateModel(root, services, options);
                }
                // Moves the mesh alone; the node reports are a separate member of the outcome and
                // are still read below.
                auto mesh = Wrap(std::move(out.mesh));
                // Each warning is prefixed with the path of its node and kept in the messages of
                // the Mesh; no Python warning is raised here.
                for (const NodeReport& n : out.nodes)
                    for (const std::string& w : n.warnings)
                        mesh->messages.push_back(n.path + ": " + w);
                return mesh;
            } catch (const ModelError& e) {
                throw py::value_error(e.what());
            } catch (const CsgFileError& e) {
                throw py::value_error(e.what());
            }
        },
        py::arg("model"), py::arg("threads") = 0, kEvalDoc);

    struct Made {
        const char* name;
        // The order gives positional arguments their meaning: sphere(2, 8, 4) becomes r=2,
        // segments=8, rings=4.
        std::vector<const char*> params;
        const char* doc;
    };
    static const Made kMade[] = {
        {"box", {"size", "center"},
         "box(size=1, center=False) -> Mesh\n\nA box of size (x, y, z) (or one number), from the origin or centred "
         "on it: 12 triangles.\n\nExample:\n    >>> meshcsg.box(size=[2, 3, 4]).vertices.max(axis=0)\n    "
         "array([2., 3., 4.], dtype=float32)\n"},
        {"sphere", {"r", "segments", "rings"},
         "sphere(r=1, segments=32, rings=segments/2) -> Mesh\n\nA UV sphere about the origin, poles on Z.\n\n"
         "Example:\n    >>> meshcsg.sphere(r=2, segments=8, rings=4).faces.shape\n    (48, 3)\n"},
        {"icosphere", {"r", "subdivisions"},
         "icosphere(r=1, subdivisions=2) -> Mesh\n\nA subdivided icosahedron about the origin: 20 * 4^k "
         "triangles.\n\nExample:\n    >>> meshcsg.icosphere(subdivisions=1).faces.shape\n    (80, 3)\n"},
        {"cylinder", {"r", "h", "segments", "center"},
         "cylinder(r=1, h=1, segments=32, center=False) -> Mesh\n\nA cylinder along +Z (centred on the origin "
         "with center=True).\n\nExample:\n    >>> meshcsg.cylinder(r=1, h=2, segments=48).faces.shape\n    "
         "(192, 3)\n"},
        {"cone", {"r1", "r2", "h", "segments", "center"},
         "cone(r1=1, r2=0, h=1, segments=32, center=False) -> Mesh\n\nA cone or frustum along +Z, radius r1 at "
         "the bottom and r2 at the top (0: an apex).\n\nExample:\n    >>> meshcsg.cone(r1=1, h=2, "
         "segments=16).faces.shape\n    (32, 3)\n"},
        {"torus", {"R", "r", "segments", "minor_segments"},
         "torus(R=2, r=0.5, segments=32, minor_segments=16) -> Mesh\n\nA torus about Z: R from the axis to the "
         "tube's centre, r the tube's radius.\n\nExample:\n    >>> meshcsg.torus(R=2, r=0.5, segments=8, "
         "minor_segments=4).faces.shape\n    (64, 3)\n"},
        {"extrude", {"points", "holes", "h", "center", "scale", "twist", "slices"},
         "extrude(points, holes=None, h=1, center=False, scale=1, twist=0, slices=1) -> Mesh\n\nA simple "
         "polygon [[x, y], ...] (with holes) extruded along +Z; the top scaled by scale and turned by twist "
         "degrees (clockwise seen from above) over slices layers.\n\nExample:\n    >>> meshcsg.extrude([[0, 0], "
         "[2, 0], [0, 2]], h=3).faces.shape\n    (8, 3)\n"},
        {"revolve", {"points", "segments", "angle"},
         "revolve(points, segments=32, angle=360) -> Mesh\n\nA profile [[r, z], ...] (r >= 0) turned about Z "
         "over angle degrees.\n\nExample:\n    >>> meshcsg.revolve([[1, 0], [2, 0], [2, 1], [1, 1]], "
         "segments=10).faces.shape\n    (80, 3)\n"},
    };
    for (const Made& made : kMade) {
        // Points to a string literal, so the lambda can keep the bare pointer for as long as the
        // function exists.
        const char* kind = made.name;
        py::list names;
        for (const char* p : made.params)
            names.append(p);
        // Taking *args and **kwargs lets one lambda serve every row of the table; the matching of
        // names and its TypeErrors are therefore done by hand.
        m.def(
            kind,
            [kind, names](py::args args, py::kwargs kwargs) {
                py::dict given;
                // Must come before the loop, which would otherwise index past the end of names:
                // box has two parameters, so a third positional argument is refused.
                if (args.size() > py::len(names))
                    throw py::type_error(std::string(kind) + "() takes at most " + std::to_string(py::len(names)) +
                                         " positional arguments");
                for (size_t i = 0; i < args.size(); ++i)
                    given[names[i]] = args[i];
                for (const auto& [key, value] : kwargs) {
                    // box(2, size=3) ends here, as the positional 2 has already filled size.
                    if (given.contains(key))
                        throw py::type_error(std::string(kind) + "() got " + key.cast<std::string>() + " twice");
                    given[key] = value;
                }
                return Primitive(kind, given);
            },
            py::doc(made.doc));
    }
}
