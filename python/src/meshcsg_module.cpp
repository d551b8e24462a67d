// The Python module `meshcsg`: Booleans of closed triangle meshes given as
// numpy arrays. Each call runs one CSGOperation of its own with the
// interpreter lock released, so several threads can run Booleans at once.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "log_capture.h"
#include "mesh_input.h"
#include "model_bindings.h"
#include "operation_access.h"
#include "py_mesh.h"

namespace py = pybind11;

namespace {

// One spelling of an operation as Python callers write it, with the library's value for it.
struct KindName {
    const char* name;
    CSG_OperationType kind;
};
// Listed in the order the documentation gives for the numbers 0 to 4, so 'intersection' and 0 name
// the same operation.
constexpr KindName kKinds[] = {{"intersection", CSG_Intersection},
                               {"union", CSG_Union},
                               {"difference", CSG_Difference},
                               {"inside", CSG_AinB},
                               {"outside", CSG_AoutB}};

// Turns the `kind` argument into the library's enum, from a name or an integer. Whatever matches
// neither raises ValueError, so RunBoolean gets only the five known kinds.
CSG_OperationType KindOf(py::handle kind)
{
    const std::string known = "'intersection', 'union', 'difference', 'inside', 'outside' or 0 to 4";
    // Names are compared exactly, so 'Union' is refused.
    if (py::isinstance<py::str>(kind)) {
        const std::string name = kind.cast<std::string>();
        for (const KindName& k : kKinds)
            if (name == k.name)
                return k.kind;
        throw py::value_error("unknown kind '" + name + "': one of " + known);
    }
    // Python's bool is a kind of int, so without the first test True would run as kind 1.
    // PyIndex_Check admits numpy integers as well as int, but no floats: 1.0 falls through to the
    // type error below.
    if (!py::isinstance<py::bool_>(kind) && PyIndex_Check(kind.ptr())) {
        // PyNumber_Index returns a new reference, which the steal takes over without adding
        // another. It returns null when the object's __index__ raises, and that Python error is
        // passed on.
        const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(kind.ptr()));
        if (!value)
            throw py::error_already_set();
        int overflow = 0;
        // A value such as 2**70 sets `overflow` instead of raising, so it ends in the same
        // "unknown kind" message as 7 does.
        const long long k = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        // The range test relies on the five enum values being consecutive from CSG_Intersection to
        // CSG_AoutB.
        if (!overflow && k >= CSG_Intersection && k <= CSG_AoutB)
            return static_cast<CSG_OperationType>(k);
        // Printed from the Python integer, not from `k`, so that a value too large for long long
        // appears in full.
        throw py::value_error("unknown kind " + py::str(py::handle(value)).cast<std::string>() + ": one of " + known);
    }
    throw py::value_error("unknown kind of type " +
                          py::str(py::type::handle_of(kind).attr("__name__")).cast<std::string>() + ": one of " +
                          known);
}

// Runs one operation from Python operands to a finished Mesh. Operands are read with the lock
// held, the library works with it released, and failures are noted inside the block and raised
// after it.
std::shared_ptr<PyMesh> RunBoolean(CSG_OperationType kind, py::handle a, py::handle b, bool raw)
{
    // These pointers are declared outside the unlocked block, so the operands' containers outlive
    // the library's work and are released only with the lock held.
    const std::shared_ptr<const SingleMesh> meshA = MeshFromOperand(a, "mesh A");
    const std::shared_ptr<const SingleMesh> meshB = MeshFromOperand(b, "mesh B");
    // No other thread can see this object yet, so it may be filled while the lock is released.
    auto out = std::make_shared<PyMesh>();
    std::string failure;
    bool failed = false;
    {
        py::gil_scoped_release unlocked;
        // Must live on the thread that runs the operation and start before it, because it collects
        // only what that thread logs during its lifetime. Declared ahead of `op`, it also outlasts
        // it.
        LogCapture log;
        CSGOperation op;
        auto result = std::make_shared<SingleMesh>("result");
        // The library only reads its inputs.
        const int32_t status = op.ExecuteCSGOperation(kind, const_cast<SingleMesh*>(meshA.get()),
                                                      const_cast<SingleMesh*>(meshB.get()), result.get());
        // -1: a malformed mesh, named in the log. 0 with a logged line: the
        // call failed and the result is empty; 0 alone: disjoint boxes.
        failed = status < 0 || (status == 0 && !log.Messages().empty());
        // Decided before the conforming step, which may log lines of its own. If those counted, a
        // good result for disjoint solids (status 0) could pass for a failure. Status 1 with
        // logged lines is a success, and the lines go to `messages`.
        if (failed) {
            // The text is copied out because `log` ends with this block.
            failure = log.Joined();
        } else {
            // The plain form is stored first, so the result is complete even if the conforming
            // step below declines.
            out->mesh = result;
            out->hasStatus = true;
            out->status = status;
            if (!raw) {
                // A separate container receives the conforming form. `op` is handed on as well, so
                // this has to happen before it goes out of scope.
                auto conforming = std::make_shared<SingleMesh>("result");
                // On 0 the library logs why and the plain form stands.
                if (MakeConformingResult(op, *result, conforming.get()) == 1) {
                    out->mesh = conforming;
                    out->conforming = true;
                }
            }
            // Taken last so that it also holds what the conforming step logged. A caller who finds
            // .conforming False without having asked for raw can read the reason here.
            out->messages = log.Messages();
        }
    }
    // A negative status with nothing logged leaves `failure` empty; the fixed sentence then keeps
    // the ValueError from being blank.
    if (failed)
        throw py::value_error(failure.empty() ? std::string("the library refused the operation") : failure);
    return out;
}

// Shows container memory to numpy as `rows` by `cols` items with packed strides: four floats to a
// row, as for colours, give a step of 16 bytes. Passing `owner` as the base is what keeps pybind11
// from copying the data.
template <class T>
py::object ArrayOf(py::handle owner, const T* data, int32_t rows, py::ssize_t cols)
{
    // An empty container may have no storage, so an independent array of shape (0, cols) is
    // returned in place of a view.
    if (rows <= 0)
        return py::array_t<T>(std::vector<py::ssize_t>{0, cols});
    // A view of the container; `owner` keeps it alive.
    return py::array_t<T>(std::vector<py::ssize_t>{rows, cols},
                          std::vector<py::ssize_t>{cols * py::ssize_t(sizeof(T)), py::ssize_t(sizeof(T))}, data,
                          owner);
}

// Valid while the Python object lives. The getters keep `self` as an object because ArrayOf needs
// it as the owner.
const PyMesh& Held(py::handle self) { return self.cast<const PyMesh&>(); }

// The two answers of Check, kept apart: the library's code for the mesh, and whether its triangles
// face outward consistently. One does not imply the other, so the `ok` property asks for both.
struct CheckReport {
    // Zero stands for "not checked" and is worded by reason() as "no mesh".
    int32_t check = 0;
    bool consistent = false;

    bool usable() const { return check == 1; }
    std::string reason() const
    {
        // Codes other than 1, -1 and -2 fall to the default text, so a new library code needs a
        // case here.
        switch (check) {
        case 1: return "usable";
        case -1: return "no positions or no triangles";
        case -2:
            return "at least one triangle has no normal (collinear or coinciding corners, a corner that is not "
                   "finite, or a corner naming a missing vertex)";
        default: return "no mesh";
        }
    }
};

// Reports a bad mesh through the returned codes. An exception comes only from MeshFromOperand,
// when the operand cannot be read as a mesh at all.
CheckReport Check(py::handle mesh)
{
    const std::shared_ptr<const SingleMesh> m = MeshFromOperand(mesh, "mesh");
    CheckReport report;
    // Declared after `m`, so it is destroyed first: the lock is back before the operand's mesh is
    // released.
    py::gil_scoped_release unlocked;
    // Collects the diagnostics for the length of the call; they are not passed on, since the
    // report holds just the two codes.
    LogCapture log;
    CSGOperation op;
    SingleMesh* target = const_cast<SingleMesh*>(m.get());  // both only read the mesh
    report.check = op.CheckSingleMesh(target);
    // Runs whatever the check above returned, so `consistent` is filled in for unusable meshes
    // too. Only a return of 1 counts as passed.
    report.consistent = CSGOperationTestAccess::isLogicRight(op, target) == 1;
    return report;
}

const char* kModuleDoc = R"doc(Boolean operations on closed triangle meshes, numpy arrays in and out.

    import meshcsg
    r = meshcsg.difference((box_vertices, box_faces), drill)   # (vertices, faces) arrays or a mesh object
    r.vertices, r.faces, r.status                              # float32 (n, 3), int32 (m, 3), 1

Operands are closed, outward-wound triangle meshes: a pair (vertices, faces)
of an (n, 3) float and an (m, 3) integer array, a dict with "vertices" and
"faces", a meshcsg.Mesh, or any object with .vertices and .faces (a trimesh
mesh works as it is). Per-vertex attributes "uv" (n, 2), "normals" (n, 3),
"colors" and "colors2" (n, 4) or (n, 3) come along by name from a dict or an
object and are carried through every cut. Any float or integer dtype is
accepted; float32 and int32 are read without conversion.

Every operation returns a meshcsg.Mesh and raises ValueError when an input is
malformed or the kind unknown, with the library's own message. The work runs
with the interpreter lock released.
)doc";

const char* kBooleanDoc = R"doc(boolean(kind, a, b, *, raw=False) -> Mesh

The Boolean `kind` of the solids a and b: 'intersection', 'union',
'difference' (a minus b), 'inside' (the part of a's surface inside b) or
'outside' (the part of a's surface outside b); or 0 to 4 in that order.

The result is in the conforming form (cut points shared across each seam,
no T-junctions, equal vertices merged) where the library offers it;
raw=True gives the plain form, in which every cut piece has vertices of its
own. result.status is 1 when the solids' boxes overlapped and were cut, 0
when they were disjoint.

Raises ValueError for an unknown kind or a malformed mesh (a face naming a
missing vertex, a position that is not finite, a wrong shape or dtype).

Example:
    >>> import numpy as np, meshcsg
    >>> v = np.array([[x, y, z] for x in (0, 1) for y in (0, 1) for z in (0, 1)], np.float32)
    >>> f = np.array([[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1],
    ...               [2, 3, 7], [2, 7, 6], [0, 2, 6], [0, 6, 4], [1, 5, 7], [1, 7, 3]], np.int32)
    >>> r = meshcsg.boolean('intersection', (v, f), (v + 0.5, f))
    >>> r.status, len(r.faces) > 0
    (1, True)
)doc";

// Builds the help text of a named shortcut. `what` must end in a newline: with the one that
// follows it makes the blank line between paragraphs. `example` must bring its own indentation and
// final newline.
std::string KindDoc(const char* name, const char* what, const char* example)
{
    return std::string(name) + "(a, b, *, raw=False) -> Mesh\n\n" + what +
           "\nThe same as boolean('" + name +
           "', a, b, raw=raw): see there for the operands, the result and the errors.\n\n"
           "Example (v, f: the unit cube of boolean's example):\n" +
           example;
}

// The last example reverses each face's corner order, which turns the normals inward; the
// consistency test then fails.
const char* kCheckDoc = R"doc(check(mesh) -> CheckResult

What the library says of a mesh before use: its check (CheckSingleMesh: 1
usable, -1 no positions or no triangles, -2 a triangle without a normal) and
its consistency test (every triangle's outward ray meets the surface as
often from the front as from the back, so the mesh is consistently
outward-wound). A malformed mesh is reported, not raised; only an operand of
the wrong shape or dtype raises ValueError.

Example:
    >>> c = meshcsg.check((v, f))
    >>> c.check, c.usable, c.consistent
    (1, True, True)
    >>> meshcsg.check((v, f[:, ::-1])).consistent       # turned inside out
    False
)doc";

const char* kMeshDoc = R"doc(A triangle mesh held in the library's container.

Mesh(vertices, faces, uv=None, normals=None, colors=None, colors2=None)
copies the arrays once; a Mesh passed to an operation is used without any
further copy. Results of operations are Mesh objects too: .vertices (n, 3)
float32, .faces (m, 3) int32 and the attributes .uv, .normals, .colors,
.colors2 (None when absent) are numpy views of the container (no copy);
.status is the library's status (None for a Mesh built from arrays),
.conforming tells the form, .messages holds the library's diagnostics.

Example:
    >>> m = meshcsg.Mesh(v, f, uv=v[:, :2])
    >>> r = meshcsg.union(m, (v + 0.5, f))
    >>> r.uv.shape[1], r.normals is None
    (2, True)
)doc";

}  // namespace

// Runs once, at import. Mesh and CheckResult are registered ahead of the functions that return
// them, so that the signatures pybind11 generates show the Python class names.
PYBIND11_MODULE(meshcsg, m)
{
    // Log captures receive their lines through this listener. Without it a failed operation with
    // status 0 would log nothing here, and RunBoolean would take it for disjoint solids.
    InstallLogListener();
    m.doc() = kModuleDoc;
    m.attr("__version__") = MESHCSG_VERSION;

    // The shared_ptr holder has to match what RunBoolean and the constructor return.
    py::class_<PyMesh, std::shared_ptr<PyMesh>>(m, "Mesh", kMeshDoc)
        .def(py::init([](py::handle vertices, py::handle faces, py::handle uv, py::handle normals, py::handle colors,
                         py::handle colors2) {
                 // Only the mesh is set, so a Mesh built from arrays keeps the default result
                 // fields and shows None as its status.
                 auto mesh = std::make_shared<PyMesh>();
                 mesh->mesh = MeshFromArrays(vertices, faces, uv, normals, colors, colors2, "mesh");
                 return mesh;
             }),
             py::arg("vertices"), py::arg("faces"), py::arg("uv") = py::none(), py::arg("normals") = py::none(),
             py::arg("colors") = py::none(), py::arg("colors2") = py::none(),
             "Mesh(vertices, faces, uv=None, normals=None, colors=None, colors2=None)\n\n"
             "Example:\n    >>> m = meshcsg.Mesh(v, f)\n    >>> m.faces.dtype\n    dtype('int32')\n")
        .def_property_readonly(
            "vertices",
            [](py::object self) {
                // `self` arrives as a Python object, not as PyMesh, because the view needs it as
                // its base. The array stays valid even after the caller drops the Mesh.
                const SingleMesh& s = *Held(self).mesh;
                return ArrayOf(self, reinterpret_cast<const float*>(s.positionArray.data()), s.vertexCount(), 3);
            },
            "(n, 3) float32 positions")
        .def_property_readonly(
            "faces",
            [](py::object self) {
                const SingleMesh& s = *Held(self).mesh;
                return ArrayOf(self, reinterpret_cast<const int32_t*>(s.triangleArray.data()), s.triangleCount(), 3);
            },
            "(m, 3) int32 vertex indices, counter-clockwise seen from outside")
        .def_property_readonly(
            "uv",
            [](py::object self) -> py::object {
                const SingleMesh& s = *Held(self).mesh;
                // Without this test a mesh lacking the attribute would give a view of
                // vertexCount() rows over an array that does not hold them.
                if (!s.hasTexCoords())
                    return py::none();
                return ArrayOf(self, reinterpret_cast<const float*>(s.texture0Array.data()), s.vertexCount(), 2);
            },
            "(n, 2) float32 texture coordinates, or None")
        .def_property_readonly(
            "normals",
            [](py::object self) -> py::object {
                const SingleMesh& s = *Held(self).mesh;
                if (!s.hasNormals())
                    return py::none();
                return ArrayOf(self, reinterpret_cast<const float*>(s.normalArray.data()), s.vertexCount(), 3);
            },
            "(n, 3) float32 vertex normals, or None")
        .def_property_readonly(
            "colors",
            [](py::object self) -> py::object {
                const SingleMesh& s = *Held(self).mesh;
                if (!s.hasColours1())
                    return py::none();
                return ArrayOf(self, reinterpret_cast<const float*>(s.colour1Array.data()), s.vertexCount(), 4);
            },
            "(n, 4) float32 RGBA colours, or None")
        .def_property_readonly(
            "colors2",
            [](py::object self) -> py::object {
                const SingleMesh& s = *Held(self).mesh;
                if (!s.hasColours2())
                    return py::none();
                return ArrayOf(self, reinterpret_cast<const float*>(s.colour2Array.data()), s.vertexCount(), 4);
            },
            "(n, 4) float32 second colour set, or None")
        .def_property_readonly(
            "status",
            [](const PyMesh& self) -> py::object {
                // Wrapping both branches gives the conditional operator one common type, an int or
                // None seen as py::object.
                return self.hasStatus ? py::object(py::int_(self.status)) : py::object(py::none());
            },
            "1: the solids' boxes overlapped and were cut; 0: disjoint; None: not a result")
        .def_property_readonly(
            "conforming", [](const PyMesh& self) { return self.conforming; },
            "True when the result is in the conforming form")
        .def_property_readonly(
            "messages", [](const PyMesh& self) { return py::tuple(py::cast(self.messages)); },
            "the library's diagnostics during the operation (UTF-8)")
        .def("__repr__", [](const PyMesh& self) {
            // Attributes are named only when present, and the status only for results:
            // "<meshcsg.Mesh 8 vertices, 12 faces>" is a plain cube built from arrays.
            const SingleMesh& s = *self.mesh;
            std::string r = "<meshcsg.Mesh " + std::to_string(s.vertexCount()) + " vertices, " +
                            std::to_string(s.triangleCount()) + " faces";
            if (s.hasTexCoords())
                r += ", uv";
            if (s.hasNormals())
                r += ", normals";
            if (s.hasColours1())
                r += ", colors";
            if (s.hasColours2())
                r += ", colors2";
            if (self.hasStatus)
                r += ", status " + std::to_string(self.status);
            return r + ">";
        });

    // Has no constructor for Python, so instances come from check() alone, and its fields are
    // read-only.
    py::class_<CheckReport>(m, "CheckResult",
                            "What check(mesh) found: .check (the library's code), .usable, .consistent, .reason, "
                            ".ok (usable and consistent).")
        .def_readonly("check", &CheckReport::check, "1 usable, -1 no positions or no triangles, -2 a triangle "
                                                    "without a normal")
        .def_property_readonly("usable", &CheckReport::usable, "check == 1")
        .def_readonly("consistent", &CheckReport::consistent, "the consistency test passed")
        .def_property_readonly("reason", &CheckReport::reason, "the check's code in words")
        .def_property_readonly(
            "ok", [](const CheckReport& c) { return c.usable() && c.consistent; }, "usable and consistent")
        .def("__repr__", [](const CheckReport& c) {
            return "<meshcsg.CheckResult check=" + std::to_string(c.check) +
                   " consistent=" + (c.consistent ? "True" : "False") + " (" + c.reason() + ")>";
        });

    // KindOf runs before the operands are read, so an unknown kind is reported even when a mesh is
    // malformed too.
    m.def(
        "boolean",
        [](py::handle kind, py::handle a, py::handle b, bool raw) { return RunBoolean(KindOf(kind), a, b, raw); },
        py::arg("kind"), py::arg("a"), py::arg("b"), py::kw_only(), py::arg("raw") = false, kBooleanDoc);

    // One shortcut function: its Python name, the operation it fixes, and the two texts KindDoc
    // puts into its help.
    struct KindFunction {
        const char* name;
        CSG_OperationType kind;
        const char* what;
        const char* example;
    };
    // The examples use the cubes [0, 1]^3 and [0.5, 1.5]^3, whose overlap is [0.5, 1]^3 with
    // volume 1/8. They index vertices through faces, so a vertex that no face uses cannot change
    // the printed corner.
    static const KindFunction kFunctions[] = {
        {"intersection", CSG_Intersection, "The solid inside both a and b.\n",
         "    >>> r = meshcsg.intersection((v, f), (v + 0.5, f))   # the cube [0.5, 1]^3\n"
         "    >>> np.round(r.vertices[r.faces].min(axis=(0, 1)), 4)\n    array([0.5, 0.5, 0.5], dtype=float32)\n"},
        {"union", CSG_Union, "The solid inside a or b.\n",
         "    >>> r = meshcsg.union((v, f), (v + 0.5, f))          # volume 2 - 1/8\n"
         "    >>> np.round(r.vertices[r.faces].max(axis=(0, 1)), 4)\n    array([1.5, 1.5, 1.5], dtype=float32)\n"},
        {"difference", CSG_Difference, "The solid a minus b.\n",
         "    >>> r = meshcsg.difference((v, f), (v + 0.5, f))     # volume 1 - 1/8\n"
         "    >>> np.round(r.vertices[r.faces].max(axis=(0, 1)), 4)\n    array([1., 1., 1.], dtype=float32)\n"},
        {"inside", CSG_AinB, "The part of a's surface that lies inside b (an open surface).\n",
         "    >>> r = meshcsg.inside((v, f), (v + 0.5, f))         # three quarter faces of a\n"
         "    >>> np.round(r.vertices[r.faces].min(axis=(0, 1)), 4)\n    array([0.5, 0.5, 0.5], dtype=float32)\n"},
        {"outside", CSG_AoutB, "The part of a's surface that lies outside b (an open surface).\n",
         "    >>> r = meshcsg.outside((v, f), (v + 0.5, f))\n"
         "    >>> np.round(r.vertices[r.faces].max(axis=(0, 1)), 4)\n    array([1., 1., 1.], dtype=float32)\n"},
    };
    // A deque leaves its earlier strings in place when one is added, so each c_str() handed out
    // stays valid. A vector could move them as it grows.
    static std::deque<std::string> docs;  // pybind11 keeps the pointers
    for (const KindFunction& k : kFunctions) {
        docs.push_back(KindDoc(k.name, k.what, k.example));
        // Copied so that the lambda holds the value itself and does not depend on the loop
        // variable.
        const CSG_OperationType kind = k.kind;
        m.def(
            k.name, [kind](py::handle a, py::handle b, bool raw) { return RunBoolean(kind, a, b, raw); },
            py::arg("a"), py::arg("b"), py::kw_only(), py::arg("raw") = false,
            py::doc(docs.back().c_str()));
    }

    m.def("check", &Check, py::arg("mesh"), kCheckDoc);
    AddModelBindings(m);

    // Takes bytes because GBK text is not valid input for a Python str argument. pybind11 decodes
    // the returned std::string as UTF-8, so GbkToUtf8 has to deliver valid UTF-8, which it does by
    // putting '?' for bytes it cannot read.
    m.def(
        "_library_text", [](py::bytes gbk) { return GbkToUtf8(gbk.cast<std::string>()); }, py::arg("gbk"),
        "_library_text(gbk) -> str\n\nThe text of a library diagnostic (GBK bytes), as error messages show it.\n\n"
        "Example:\n    >>> meshcsg._library_text('参数错误'.encode('gbk'))\n    '参数错误'\n");
}
