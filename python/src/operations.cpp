// The Booleans: every operand checked and repaired as the tool does it
// (solid_check.h), the same notes as Python warnings and the same refusals
// as ValueError; several operands folded in a balanced order; the operators
// of Mesh. The work runs with the interpreter lock released.

#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <meshcsg/CSGOperation.h>

#include "merge_distance.h"
#include "mesh_input.h"
#include "module_parts.h"
#include "operation.h"
#include "py_mesh.h"
#include "solid_check.h"

namespace py = pybind11;

namespace {

// A plain owned pointer that is never released: a static py::object would drop its reference at
// program exit, when the interpreter may already be gone.
PyObject* gWarning = nullptr;  // meshcsg.MeshcsgWarning, set once at import

struct KindName {
    const char* name;
    CSG_OperationType kind;
};
// The names KindOf accepts, compared exactly, so 'Union' is refused.
constexpr KindName kKinds[] = {{"intersection", CSG_Intersection},
                               {"union", CSG_Union},
                               {"difference", CSG_Difference},
                               {"inside", CSG_AinB},
                               {"outside", CSG_AoutB}};

// Takes a name or an integer and raises ValueError for the rest. Integers are checked against the
// range from CSG_Intersection to CSG_AoutB, so the enum has to stay contiguous and in the order
// the message promises.
CSG_OperationType KindOf(py::handle kind)
{
    const std::string known = "'intersection', 'union', 'difference', 'inside', 'outside' or 0 to 4";
    if (py::isinstance<py::str>(kind)) {
        const std::string name = kind.cast<std::string>();
        for (const KindName& k : kKinds)
            if (name == k.name)
                return k.kind;
        throw py::value_error("unknown kind '" + name + "': one of " + known);
    }
    // PyIndex_Check accepts whatever has __index__, such as a numpy integer, but also bool, a
    // subclass of int. Without the first test True would count as 1 and select the union.
    if (!py::isinstance<py::bool_>(kind) && PyIndex_Check(kind.ptr())) {
        // PyNumber_Index returns a new reference, hence the steal. It is null when __index__
        // itself raised, and that exception is then passed on.
        const py::int_ value = py::reinterpret_steal<py::int_>(PyNumber_Index(kind.ptr()));
        if (!value)
            throw py::error_already_set();
        int overflow = 0;
        // For 10**30 this sets overflow and leaves no Python exception pending. The message below
        // is written from the Python integer and not from k, so it still shows the number the
        // caller gave.
        const long long k = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
        if (!overflow && k >= CSG_Intersection && k <= CSG_AoutB)
            return static_cast<CSG_OperationType>(k);
        throw py::value_error("unknown kind " + py::str(py::handle(value)).cast<std::string>() + ": one of " + known);
    }
    // True, None and a float such as 1.0, which has no __index__, end here; the message names
    // their type.
    throw py::value_error("unknown kind of type " +
                          py::str(py::type::handle_of(kind).attr("__name__")).cast<std::string>() + ": one of " +
                          known);
}

// "mesh A", "mesh B", ... "mesh Z", then "mesh 27" and on.
std::string LabelOf(size_t i)
{
    return i < 26 ? std::string("mesh ") + char('A' + i) : "mesh " + std::to_string(i + 1);
}

// The mesh is const because a Python Mesh may hold the same one. Merging and repairing put a new
// mesh into the pointer and do not write through it.
struct Operand {
    std::shared_ptr<const SingleMesh> mesh;
    std::string label;
};

// One operation's outcome: the result, or why there is none, and the notes.
struct Outcome {
    // Stays null when an operand or a Boolean is refused. Run takes that as the failure and raises
    // `error`; the notes collected so far are then dropped.
    std::shared_ptr<PyMesh> result;
    std::string error;
    std::vector<std::string> notes;
};

// Checks and repairs one operand as the tool does; false (with `error`) when it is refused.
bool Prepare(Operand& op, Outcome& out)
{
    // An empty mesh passes without any test, so the empty result of one Boolean can be an operand
    // of the next.
    if (op.mesh->triangleCount() == 0)
        return true;  // the empty solid
    PreparedSolid prepared = PrepareOperand(*op.mesh, "merge_distance=");
    if (!prepared.faults.empty()) {
        out.error = op.label + ": " + UnfitText(prepared.faults) +
                    " (meshcsg.check(mesh) tells more; check=False runs anyway, the result may be wrong)";
        return false;
    }
    for (const std::string& n : prepared.notes)
        out.notes.push_back(op.label + ": " + n);
    // The prepared mesh is taken only when a note tells of a repair; otherwise the operand keeps
    // the mesh it had, and the caller's data is not replaced silently.
    if (!prepared.notes.empty())
        op.mesh = std::make_shared<SingleMesh>(std::move(prepared.mesh));
    // The library's own check comes last, so that it sees the mesh as repaired. Only the verdict 1
    // passes; any other is turned into the text of the refusal.
    CSGOperation library;
    const int32_t verdict = library.CheckSingleMesh(const_cast<SingleMesh*>(op.mesh.get()));  // only reads it
    if (verdict != 1) {
        out.error = op.label + ": " + LibraryRejectText(verdict);
        return false;
    }
    return true;
}

// One node of the fold: an operand or an intermediate result. The names nest as the fold goes on,
// from "mesh A" to "(mesh A and mesh B)".
struct Step {
    std::shared_ptr<const SingleMesh> mesh;
    std::string names;
};

// One Boolean of the fold; false (with `error`) when the library refuses or fails.
bool Combine(CSG_OperationType kind, const Step& a, const Step& b, bool raw, bool named, Step& into, Outcome& out,
             int32_t& status, bool& conforming)
{
    // Each Boolean writes into a mesh of its own, so the operands stay as they are. `into` is set
    // only on success.
    auto result = std::make_shared<SingleMesh>("result");
    const OperationOutcome o = RunOperation(kind, *a.mesh, *b.mesh, raw, result.get());
    // In a longer fold the prefix tells which pair a message is about, for example "(mesh A and
    // mesh B) and mesh C: ". It stays empty when `named` is false.
    const std::string subject = named ? a.names + " and " + b.names + ": " : std::string();
    if (o.failed) {
        out.error = subject + (o.log.empty() ? std::string("the library refused the operation") : o.log);
        return false;
    }
    for (const std::string& told : DescribeLibraryMessages(o.messages))
        out.notes.push_back(subject + told);
    // Added only when the conforming form was asked for and the library left no message; with
    // messages, the notes above already speak for this step.
    if (!raw && !o.conformed && o.messages.empty())
        out.notes.push_back(subject + "the conforming form could not be built; the library's plain form is used");
    // The status is overwritten by each Boolean, so a fold ends with that of its last one.
    // `conforming` is accumulated instead: a single step without the conforming form makes it
    // false for the whole call.
    status = o.status;
    conforming = conforming && o.conformed;
    into.mesh = result;
    into.names = "(" + a.names + " and " + b.names + ")";
    return true;
}

// Neighbours first, then pairs of those, so that no operand waits through a
// long chain of growing intermediate results.
bool FoldBalanced(CSG_OperationType kind, std::vector<Step> level, bool raw, Step& into, Outcome& out,
                  int32_t& status, bool& conforming)
{
    // Decided once from the starting count, because the last round always has two steps left and
    // would otherwise lose the names.
    const bool named = level.size() > 2;
    // Five operands A to E go to (A B), (C D), E, then to ((A B) (C D)), E, and then to one. The
    // order from left to right is kept throughout, which matters for a difference of two.
    while (level.size() > 1) {
        std::vector<Step> next;
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            // The empty step is added first so that Combine can fill it in place; the vector does
            // not grow while that reference is in use.
            next.emplace_back();
            if (!Combine(kind, level[i], level[i + 1], raw, named, next.back(), out, status, conforming))
                return false;
        }
        // With an odd count the last step has no partner and moves up to the next round unchanged.
        if (level.size() % 2 == 1)
            next.push_back(level.back());
        level.swap(next);
    }
    // Exactly one step is left, provided that the list was not empty at the start; the callers
    // have to see to that.
    into = level[0];
    return true;
}

// The whole call without the interpreter lock: checks, repairs, the fold.
Outcome Compute(CSG_OperationType kind, std::vector<Operand> operands, bool raw, bool check, double mergeDistance)
{
    // Calls no Python function, since the lock is released. A refusal therefore goes back as text
    // in `out`, and Run raises it once the lock is held again.
    Outcome out;
    if (mergeDistance > 0.0)
        for (Operand& op : operands) {
            // Merging works on a copy, so the caller's mesh keeps its positions. It runs before
            // the checks, because seams closed by it would otherwise be refused as open edges, and
            // it also runs with check=False.
            auto merged = std::make_shared<SingleMesh>(*op.mesh);
            out.notes.push_back(op.label + ": " + MergeText(MergeClosePositions(*merged, mergeDistance), mergeDistance));
            op.mesh = merged;
        }
    // Stops at the first operand that is refused, so the error names one mesh even when several
    // are faulty.
    if (check)
        for (Operand& op : operands)
            if (!Prepare(op, out))
                return out;
    std::vector<Step> steps;
    for (const Operand& op : operands)
        steps.push_back({op.mesh, op.label});
    int32_t status = 0;
    // Starts true unless raw was asked for, since Combine can only turn it false.
    bool conforming = !raw;
    bool any = false;
    Step done;
    // With one operand no Boolean runs: union(a) gives a copy of a after merging and checks.
    if (steps.size() == 1) {
        done = steps[0];
    } else if (kind == CSG_Difference && steps.size() > 2) {
        // A minus the union of all the others.
        Step cutter;
        // A - B - C - D is computed as A - (B | C | D). The balanced fold cannot be used on the
        // difference itself: it would give (A - B) - (C - D), which keeps the parts of A that lie
        // in both C and D.
        if (!FoldBalanced(CSG_Union, std::vector<Step>(steps.begin() + 1, steps.end()), raw, cutter, out, status,
                          conforming) ||
            !Combine(CSG_Difference, steps[0], cutter, raw, true, done, out, status, conforming))
            return out;
        any = true;
    } else {
        // A difference of two also comes here, as the fold keeps the first step on the left. The
        // kinds inside and outside arrive with exactly two operands, so the fold is a single
        // Boolean for them.
        if (!FoldBalanced(kind, steps, raw, done, out, status, conforming))
            return out;
        any = true;
    }
    out.result = std::make_shared<PyMesh>();
    // After a Boolean this is the mesh that Combine created, and the cast merely undoes the const
    // of Step. For a single operand it may be the caller's mesh, which is why the next lines put a
    // copy in its place.
    out.result->mesh = std::const_pointer_cast<SingleMesh>(done.mesh);
    if (!any)
        out.result->mesh = std::make_shared<SingleMesh>(*done.mesh);  // a Mesh of its own, never the operand's
    // A status of 0 means disjoint boxes, so this flag is needed to tell that apart from a call in
    // which no Boolean ran.
    out.result->hasStatus = any;
    out.result->status = status;
    out.result->conforming = any && conforming;
    // Has to come before the notes are copied into the messages, because Warned reads them from
    // there. It is limited to real Booleans: an empty single operand gives no such note.
    if (any && done.mesh->triangleCount() == 0)
        out.notes.push_back("the result is empty (no triangles): the operands do not produce any surface");
    out.result->messages = out.notes;
    return out;
}

// Reads the operands (with the lock held), computes without it.
std::shared_ptr<PyMesh> Run(CSG_OperationType kind, const std::vector<py::handle>& items, bool raw, bool check,
                            py::handle distance = py::handle())
{
    // Stays 0, meaning no merging, when the distance is None or the null handle of the default
    // argument, which the operators use.
    double mergeDistance = 0.0;
    if (distance && !distance.is_none()) {
        // PyNumber_Check alone would accept a bool, and merge_distance=True would then merge at a
        // distance of 1.
        if (py::isinstance<py::bool_>(distance) || !PyNumber_Check(distance.ptr()))
            throw py::type_error("merge_distance must be a number");
        mergeDistance = py::float_(py::reinterpret_borrow<py::object>(distance)).cast<double>();
    }
    // The negated comparison is true for negative numbers and for NaN, which fails every
    // comparison; isfinite is needed for infinity, which passes the first test.
    if (!(mergeDistance >= 0.0) || !std::isfinite(mergeDistance))
        throw py::value_error("merge_distance must be a finite distance of 0 or more");
    std::vector<Operand> operands;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string label = LabelOf(i);
        // union(a, b, True) puts the True among the meshes, since the functions take *meshes. The
        // message tells the caller why a flag was read as an operand.
        if (py::isinstance<py::bool_>(items[i]))
            throw py::type_error(label + " is a bool: the operands are meshes, and raw and check are keyword-only");
        // MeshFromOperand reads Python objects and so has to run while the lock is held.
        // Afterwards the operands consist of C++ meshes and labels only.
        operands.push_back({MeshFromOperand(items[i], label), label});
    }
    Outcome out;
    {
        py::gil_scoped_release unlocked;
        out = Compute(kind, std::move(operands), raw, check, mergeDistance);
    }
    // Tested outside the block above, when the lock has been taken again.
    if (!out.result)
        throw py::value_error(out.error);
    return out.result;
}

// The notes of a result as warnings, attributed to the caller's line.
std::shared_ptr<PyMesh> Warned(std::shared_ptr<PyMesh> result)
{
    // Runs after the Boolean has finished, with the lock held. If a warning filter turns a note
    // into an exception, that exception replaces the result and the later notes are not issued.
    for (const std::string& n : result->messages)
        if (PyErr_WarnEx(gWarning, n.c_str(), 1) != 0)
            throw py::error_already_set();  // warnings turned into errors
    return result;
}

// A mesh object, not a bare pair of arrays: a Mesh, a dict, or an object with .vertices and .faces.
bool MeshObject(py::handle h)
{
    // Items uses this to tell a list of meshes from one mesh written as a pair. Tuples and lists
    // are therefore excluded even when they have the attributes, as a namedtuple with the fields
    // vertices and faces would.
    return py::isinstance<PyMesh>(h) || py::isinstance<py::dict>(h) ||
           (!py::isinstance<py::tuple>(h) && !py::isinstance<py::list>(h) && py::hasattr(h, "vertices") &&
            py::hasattr(h, "faces"));
}

// The handles returned own nothing; the argument tuple keeps the meshes alive and has to outlive
// them, as it does while the bound function runs.
std::vector<py::handle> Items(const py::args& meshes, const char* name, size_t least)
{
    // union([a, b, c]) as trimesh writes it: one list of mesh objects.
    if (meshes.size() == 1 && (py::isinstance<py::list>(meshes[0]) || py::isinstance<py::tuple>(meshes[0]))) {
        const py::sequence seq = py::reinterpret_borrow<py::sequence>(meshes[0]);
        // Only a list made up entirely of mesh objects is unpacked. union((v, f)) with two arrays
        // stays one mesh, and a list of bare pairs or an empty list is likewise handed on as one
        // operand.
        bool all = seq.size() > 0;
        for (size_t i = 0; i < seq.size() && all; ++i)
            all = MeshObject(seq[i]);
        if (all) {
            std::vector<py::handle> items;
            for (size_t i = 0; i < seq.size(); ++i)
                items.push_back(seq[i]);
            return items;
        }
    }
    // union() without arguments is refused here. Compute relies on this, as its fold needs at
    // least one step.
    if (meshes.size() < least)
        throw py::type_error(std::string(name) + "() needs at least " + std::to_string(least) +
                             (least == 1 ? " mesh" : " meshes"));
    std::vector<py::handle> items;
    for (py::handle h : meshes)
        items.push_back(h);
    return items;
}

// An operand for an operator, or nothing when `other` is plainly no mesh.
bool MeshLike(py::handle other)
{
    // Wider than MeshObject: a tuple or list is accepted unread, so that mesh - (v, f) works. If
    // it turns out not to be a mesh, the error comes from reading it and not from the operator.
    return py::isinstance<PyMesh>(other) || py::isinstance<py::tuple>(other) || py::isinstance<py::list>(other) ||
           py::isinstance<py::dict>(other) || (py::hasattr(other, "vertices") && py::hasattr(other, "faces"));
}

const char* kBooleanDoc = R"doc(boolean(kind, a, b, *, raw=False, check=True, merge_distance=0) -> Mesh

The Boolean `kind` of the solids a and b: 'intersection', 'union',
'difference' (a minus b), 'inside' (the part of a's surface inside b) or
'outside' (the part of a's surface outside b); or 0 to 4 in that order.

Both operands are checked first, as the command-line tool checks them: one
that is not finite, names a missing vertex, has degenerate triangles, open
or non-manifold edges, inconsistent orientation, or crosses itself raises
ValueError naming the mesh and the fault (check=False skips the checks and
the repairs). A closed operand wound inward is turned outward, and parts of
one operand that overlap are united first; each repair is told as a
meshcsg.MeshcsgWarning and kept in result.messages. merge_distance=D first
merges positions of each operand closer than D (for meshes whose seams
were written with rounding noise); the refusal of an open operand names
the smallest such D that would close it.

The result is in the conforming form (cut points shared across each seam,
no T-junctions, equal vertices merged) where the library offers it;
raw=True gives the plain form, in which every cut piece has vertices of its
own. result.status is 1 when the solids' boxes overlapped and were cut, 0
when they were disjoint. A failing operation raises ValueError saying what
went wrong and what to try.

Example:
    >>> import numpy as np, meshcsg
    >>> v = np.array([[x, y, z] for x in (0, 1) for y in (0, 1) for z in (0, 1)], np.float32)
    >>> f = np.array([[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1],
    ...               [2, 3, 7], [2, 7, 6], [0, 2, 6], [0, 6, 4], [1, 5, 7], [1, 7, 3]], np.int32)
    >>> r = meshcsg.boolean('intersection', (v, f), (v + 0.5, f))
    >>> r.status, round(r.volume, 6)
    (1, 0.125)
)doc";

const char* kFoldNote =
    "\nSeveral operands are folded in a balanced order: neighbours first, then pairs of those; one list of "
    "meshes (as trimesh writes union([a, b, c])) is taken as the operands. Every "
    "operand is checked and repaired as in boolean() (check=False skips it, merge_distance merges close "
    "positions first); see there for the operands, "
    "the result and the errors.\n\n";

}  // namespace

// Has to run after RegisterMesh, because the operators at the end are added to the Mesh class that
// already exists in the module.
void RegisterOperations(py::module_& m)
{
    // The part before the dot becomes the __module__ of the class, so it shows as
    // meshcsg.MeshcsgWarning although it is created in the extension module. As a subclass of
    // UserWarning it obeys filters set for that class.
    gWarning = PyErr_NewException("meshcsg.MeshcsgWarning", PyExc_UserWarning, nullptr);
    if (!gWarning)
        throw py::error_already_set();
    // The module takes a reference of its own, so gWarning stays valid even if the attribute is
    // deleted from Python.
    m.attr("MeshcsgWarning") = py::handle(gWarning);
    py::setattr(m.attr("MeshcsgWarning"), "__doc__",
                py::str("A repair of an operand or a diagnostic of the library during an operation."));

    m.def(
        "boolean",
        [](py::handle kind, py::handle a, py::handle b, bool raw, bool check, py::handle mergeDistance) {
            // KindOf is an argument of Run, so an unknown kind is refused before any mesh is read.
            return Warned(Run(KindOf(kind), {a, b}, raw, check, mergeDistance));
        },
        py::arg("kind"), py::arg("a"), py::arg("b"), py::kw_only(), py::arg("raw") = false,
        py::arg("check") = true, py::arg("merge_distance") = 0, kBooleanDoc);
    // For the batch helper: the same, with the notes only in result.messages
    // (warnings are process-wide state that threads would share).
    m.def(
        "_boolean_quiet",
        [](py::handle kind, py::handle a, py::handle b, bool raw, bool check, py::handle mergeDistance) {
            return Run(KindOf(kind), {a, b}, raw, check, mergeDistance);
        },
        py::arg("kind"), py::arg("a"), py::arg("b"), py::kw_only(), py::arg("raw") = false,
        py::arg("check") = true, py::arg("merge_distance") = 0);

    // A deque because push_back leaves the earlier strings where they are; a vector could move
    // them as it grows, and pointers taken from c_str() would then dangle.
    static std::deque<std::string> docs;  // pybind11 keeps the pointers
    struct Fold {
        const char* name;
        const char* signature;
        CSG_OperationType kind;
        // The smallest number of arguments that Items accepts for this function.
        size_t least;
        const char* what;
        const char* example;
    };
    static const Fold kFolds[] = {
        {"intersection", "intersection(*meshes, raw=False, check=True, merge_distance=0) -> Mesh", CSG_Intersection, 1,
         "The solid inside every mesh (operator &).\n",
         "    >>> r = meshcsg.intersection((v, f), (v + 0.5, f), (v + 0.25, f))   # the cube [0.5, 1]^3\n"
         "    >>> np.round(r.bounds, 4)\n    array([[0.5, 0.5, 0.5],\n           [1. , 1. , 1. ]])\n"},
        {"union", "union(*meshes, raw=False, check=True, merge_distance=0) -> Mesh", CSG_Union, 1,
         "The solid inside any mesh (operators | and +).\n",
         "    >>> r = meshcsg.union((v, f), (v + 0.5, f))          # volume 2 - 1/8\n"
         "    >>> round(r.volume, 6), r.is_closed\n    (1.875, True)\n"},
        {"difference", "difference(a, *others, raw=False, check=True, merge_distance=0) -> Mesh", CSG_Difference, 1,
         "The solid a minus every other mesh (operator -): a minus the union of the others.\n",
         "    >>> r = meshcsg.difference((v, f), (v + 0.5, f))     # volume 1 - 1/8\n"
         "    >>> round(r.volume, 6)\n    0.875\n"},
    };
    for (const Fold& k : kFolds) {
        docs.push_back(std::string(k.signature) + "\n\n" + k.what + kFoldNote + "Example (v, f: the unit cube of "
                       "boolean's example):\n" + k.example);
        // The lambda captures copies of these values and does not refer to the loop variable; the
        // name is a pointer to a literal.
        const CSG_OperationType kind = k.kind;
        const char* name = k.name;
        const size_t least = k.least;
        // Parameters after py::args can only be given by keyword, so raw, check and merge_distance
        // need no py::kw_only here.
        m.def(
            k.name,
            [kind, name, least](py::args meshes, bool raw, bool check, py::handle mergeDistance) {
                return Warned(Run(kind, Items(meshes, name, least), raw, check, mergeDistance));
            },
            py::arg("raw") = false, py::arg("check") = true, py::arg("merge_distance") = 0,
            py::doc(docs.back().c_str()));
    }

    struct Sided {
        const char* name;
        CSG_OperationType kind;
        const char* what;
        const char* example;
    };
    static const Sided kSided[] = {
        {"inside", CSG_AinB, "The part of a's surface that lies inside b (an open surface).\n",
         "    >>> r = meshcsg.inside((v, f), (v + 0.5, f))         # three quarter faces of a\n"
         "    >>> np.round(r.vertices[r.faces].min(axis=(0, 1)), 4)\n    array([0.5, 0.5, 0.5], dtype=float32)\n"},
        {"outside", CSG_AoutB, "The part of a's surface that lies outside b (an open surface).\n",
         "    >>> r = meshcsg.outside((v, f), (v + 0.5, f))\n"
         "    >>> np.round(r.vertices[r.faces].max(axis=(0, 1)), 4)\n    array([1., 1., 1.], dtype=float32)\n"},
    };
    for (const Sided& k : kSided) {
        docs.push_back(std::string(k.name) + "(a, b, *, raw=False, check=True, merge_distance=0) -> Mesh\n\n" + k.what +
                       "\nThe same as boolean('" + k.name +
                       "', a, b, ...): see there for the operands, the result and the errors.\n\n"
                       "Example (v, f: the unit cube of boolean's example):\n" +
                       k.example);
        const CSG_OperationType kind = k.kind;
        // Takes exactly a and b and not *meshes: the result is a part of the surface of a, and b
        // only decides which part.
        m.def(
            k.name,
            [kind](py::handle a, py::handle b, bool raw, bool check, py::handle mergeDistance) {
                return Warned(Run(kind, {a, b}, raw, check, mergeDistance));
            },
            py::arg("a"), py::arg("b"), py::kw_only(), py::arg("raw") = false, py::arg("check") = true,
            py::arg("merge_distance") = 0, py::doc(docs.back().c_str()));
    }

    // Operators: checked Booleans with warnings, like the functions.
    auto binary = [](CSG_OperationType kind) {
        // An operator has no room for options, so it runs with raw=False, check=True and no
        // merging.
        return [kind](py::object self, py::object other) -> py::object {
            // NotImplemented lets Python try the reflected method of the other operand and raise
            // its usual TypeError if that fails too. It is a shared singleton, so the returned
            // object has to take a reference of its own.
            if (!MeshLike(other))
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::cast(Warned(Run(kind, {self, other}, false, true)));
        };
    };
    // Python calls the reflected method on the right operand: (v, f) - mesh becomes
    // mesh.__rsub__((v, f)). Swapping the two restores the written order, which the difference
    // needs, and makes "mesh A" in messages the left one.
    auto reflected = [](CSG_OperationType kind) {
        return [kind](py::object self, py::object other) -> py::object {
            if (!MeshLike(other))
                return py::reinterpret_borrow<py::object>(Py_NotImplemented);
            return py::cast(Warned(Run(kind, {other, self}, false, true)));
        };
    };
    // Adds the operators to the class registered earlier; + and | are the same union.
    MeshClassOf(m)
        .def("__or__", binary(CSG_Union), "self | other: union(self, other)")
        .def("__add__", binary(CSG_Union), "self + other: union(self, other)")
        .def("__and__", binary(CSG_Intersection), "self & other: intersection(self, other)")
        .def("__sub__", binary(CSG_Difference), "self - other: difference(self, other)")
        .def("__ror__", reflected(CSG_Union))
        .def("__rand__", reflected(CSG_Intersection))
        .def("__rsub__", reflected(CSG_Difference))
        .def(
            "__radd__",
            [](py::object self, py::object other) -> py::object {
                // sum(meshes) starts from 0.
                if (py::isinstance<py::int_>(other) && !py::isinstance<py::bool_>(other) && other.equal(py::int_(0)))
                    return self;
                // The branch above returned self unchecked and uncopied, so sum([a]) is a itself.
                // Further meshes are then added one after the other through __add__, not in the
                // balanced order of union(a, b, c). False is not taken for the 0, as bool is
                // excluded there.
                if (!MeshLike(other))
                    return py::reinterpret_borrow<py::object>(Py_NotImplemented);
                return py::cast(Warned(Run(CSG_Union, {other, self}, false, true)));
            },
            "other + self: union; 0 + self is self, so that sum(meshes) is their union");
}
