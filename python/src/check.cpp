// check(mesh): the verdict of the tool's `check` on a mesh, as .ok and the
// faults it found, from the same checks (solid_check.h).

#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "mesh_input.h"
#include "module_parts.h"
#include "py_mesh.h"
#include "solid_check.h"

namespace py = pybind11;

namespace {

// What Python sees as CheckResult. It holds the verdict by value, so it does not depend on the
// mesh after the check; the answers below are worked out from the verdict at each call.
struct CheckReport {
    SolidVerdict verdict;

    bool ok() const { return verdict.fit(); }
    py::object fault() const
    {
        // Python gets None, not an empty string, when there is no problem, so `fault is None` can
        // be tested.
        return verdict.problems.empty() ? py::object(py::none()) : py::object(py::str(verdict.problems[0]));
    }
    std::string reason() const
    {
        if (verdict.fit())
            return "fit as a solid";
        // The separator goes before every problem but the first: "a" and "b" give "a; b".
        std::string all;
        for (const std::string& p : verdict.problems)
            all += (all.empty() ? "" : "; ") + p;
        return all;
    }
};

// Serves both the module function and the Mesh method. The operand is converted first and the
// checks run on the C++ mesh alone, which is what lets other Python threads go on meanwhile.
CheckReport Check(py::handle mesh)
{
    // Reads a Python object, so it must come before the lock is released; the shared pointer keeps
    // the mesh alive during the check.
    const std::shared_ptr<const SingleMesh> m = MeshFromOperand(mesh, "mesh");
    CheckReport report;
    // Nothing below may touch a Python object. Being declared after m, this is destroyed before
    // it, so the lock is held again when m lets go of the mesh.
    py::gil_scoped_release unlocked;
    report.verdict = CheckSolid(*m);
    return report;
}

const char* kCheckDoc = R"doc(check(mesh) -> CheckResult

Whether a mesh is fit as a solid for a Boolean, with the verdict and the
messages of the tool's `meshcsg check`: .ok, and .fault (the first fault
found, None when ok) with .problems (all of them). The faults: the
library's own check refusing it, a position that is not finite, a corner
naming no vertex, degenerate triangles, open or non-manifold edges (after
matching equal positions), inconsistent orientation, wound inward, a
surface crossing itself (triangles sharing a corner or an edge included).
Also .check (the library's code: 1 usable, -1 no positions or no
triangles, -2 a triangle without a normal), .usable, .consistent (no edge
runs the same way in both of its triangles), .is_closed, .volume, .area.
A malformed mesh is reported, not raised; only an operand of the wrong
shape or dtype raises ValueError.

Example:
    >>> c = meshcsg.check((v, f))
    >>> c.ok, c.fault
    (True, None)
    >>> meshcsg.check((v, f[:-1])).fault
    'not closed: 3 open edges'
    >>> meshcsg.check((v, f[:, ::-1])).fault            # turned inside out
    'wound inward (signed volume -1)'
)doc";

}  // namespace

void RegisterCheck(py::module_& m)
{
    // Without a py::init Python code cannot construct one, and the properties are read-only. The
    // class is registered before check() so that pybind11 can name the return type in the
    // function's signature. Through __bool__ a result can stand directly in an `if`.
    py::class_<CheckReport>(m, "CheckResult",
                            "What check(mesh) found: .ok, .fault, .problems, and the measures behind them.")
        .def_property_readonly("ok", &CheckReport::ok, "fit as a solid for a Boolean")
        .def_property_readonly("fault", &CheckReport::fault, "the first fault found, or None")
        .def_property_readonly(
            "problems", [](const CheckReport& c) { return py::tuple(py::cast(c.verdict.problems)); },
            "every fault found, one English sentence each")
        .def_property_readonly("reason", &CheckReport::reason, "'fit as a solid', or the faults joined")
        .def_property_readonly(
            "check", [](const CheckReport& c) { return c.verdict.libraryVerdict; },
            "the library's code: 1 usable, -1 no positions or no triangles, -2 a triangle without a normal")
        .def_property_readonly(
            "usable", [](const CheckReport& c) { return c.verdict.libraryVerdict == 1; }, "check == 1")
        .def_property_readonly(
            "consistent", [](const CheckReport& c) { return c.verdict.stats.consistentlyOriented(); },
            "no edge runs the same way in both of its triangles")
        .def_property_readonly(
            "is_closed", [](const CheckReport& c) { return c.verdict.stats.closed(); },
            "every edge has exactly two triangles after matching equal positions")
        .def_property_readonly(
            "volume", [](const CheckReport& c) { return c.verdict.stats.volume; }, "signed volume, float64")
        .def_property_readonly(
            "area", [](const CheckReport& c) { return c.verdict.stats.area; }, "surface area, float64")
        .def("__bool__", &CheckReport::ok)
        .def("__repr__", [](const CheckReport& c) {
            // A fit mesh prints as <meshcsg.CheckResult ok=True (fit as a solid)>; otherwise the
            // joined problems stand in the brackets.
            return std::string("<meshcsg.CheckResult ok=") + (c.ok() ? "True" : "False") + " (" + c.reason() + ")>";
        });

    m.def("check", &Check, py::arg("mesh"), kCheckDoc);
    // The method hands self to the same Check, so m.check() and check(m) cannot drift apart.
    MeshClassOf(m).def(
        "check", [](py::object self) { return Check(self); },
        "check() -> CheckResult\n\nThe same as meshcsg.check(self).\n\nExample:\n"
        "    >>> meshcsg.Mesh(v, f).check().ok\n    True\n");
}
