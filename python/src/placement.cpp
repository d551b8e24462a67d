// Placement of a mesh, each returning a new Mesh: translate, rotate, scale
// with the tool's placement (placement.h), and any affine 4x4 matrix.

#include <cmath>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "module_parts.h"
#include "placement.h"
#include "py_mesh.h"

namespace py = pybind11;

namespace {

// `count` finite numbers from a sequence or an array (a scalar repeated
// when `scalarRepeats`); ValueError naming `what` otherwise.
std::vector<double> Numbers(py::handle value, size_t count, const char* what, bool scalarRepeats)
{
    py::array_t<double, py::array::forcecast> a;
    try {
        // With forcecast, lists, tuples and integer arrays are converted to double. A failed
        // conversion gives a null array rather than an exception, which the test for !a below
        // picks up.
        a = py::array_t<double, py::array::forcecast>::ensure(value);
    } catch (const py::error_already_set&) {
        // A default array_t is a valid one-dimensional array of length 0, so it passes the null
        // test and is refused by the length check instead.
        a = py::array_t<double, py::array::forcecast>();
    }
    // NumPy can parse text such as "5" into a double, so a str or bytes argument is refused by its
    // type, even when the conversion worked.
    if (!a || py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value))
        throw py::value_error(std::string(what) + " must be numbers");
    std::vector<double> out;
    // With scalarRepeats and count 3, the scalar 2 becomes 2, 2, 2. A list of one number has one
    // dimension, not zero, so [2] is refused and not repeated.
    if (scalarRepeats && a.ndim() == 0)
        out.assign(count, *a.data());
    else if (a.ndim() == 1 && size_t(a.shape(0)) == count)
        out.assign(a.data(), a.data() + count);
    else
        throw py::value_error(std::string(what) + " must be " + (scalarRepeats ? "a number or " : "") +
                              std::to_string(count) + " numbers");
    for (double d : out)
        if (!std::isfinite(d))
            throw py::value_error(std::string(what) + " must be finite numbers");
    return out;
}

// Shared end of translate, rotate and scale: the placement is applied in place to a copy of the
// mesh, so self keeps its shape. The result starts without the status of self.
std::shared_ptr<PyMesh> Placed(const PyMesh& self, const Placement& placement)
{
    auto mesh = std::make_shared<SingleMesh>(*self.mesh);
    {
        // Other Python threads may run while the vertices are worked on. The block uses only the
        // C++ copy, which no Python object holds yet, and its end takes the lock back before
        // WrapMesh.
        py::gil_scoped_release unlocked;
        ApplyPlacement(placement, *mesh);
    }
    return WrapMesh(mesh);
}

// With None, p.about keeps the value Placement was constructed with.
void SetAbout(py::handle about, Placement& p)
{
    if (about.is_none())
        return;
    const std::vector<double> c = Numbers(about, 3, "about", false);
    for (int k = 0; k < 3; ++k)
        p.about[k] = c[size_t(k)];
}

}  // namespace

// The methods are added to the existing Mesh class. Each checks its arguments before it copies the
// mesh, so a bad argument costs no copy.
void RegisterPlacement(py::module_& m)
{
    MeshClassOf(m)
        .def(
            "translate",
            [](const PyMesh& self, py::handle offset) {
                const std::vector<double> v = Numbers(offset, 3, "translate: the offset", false);
                Placement p;
                p.moved = true;
                for (int k = 0; k < 3; ++k)
                    p.move[k] = v[size_t(k)];
                return Placed(self, p);
            },
            py::arg("offset"),
            "translate(offset) -> Mesh\n\nA copy moved by offset (x, y, z).\n\nExample:\n"
            "    >>> meshcsg.Mesh(v, f).translate((1, 0, 0)).bounds[0].tolist()\n    [1.0, 0.0, 0.0]\n")
        .def(
            "rotate",
            [](const PyMesh& self, double degrees, py::handle axis, py::handle about) {
                // The angle arrives as a plain double and does not pass through Numbers, so NaN
                // and infinity have to be caught here.
                if (!std::isfinite(degrees))
                    throw py::value_error("rotate: the angle must be a finite number of degrees");
                const std::vector<double> a = Numbers(axis, 3, "rotate: the axis", false);
                const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
                // Finite components can still fail here: squares near 1e200 overflow to infinity,
                // and those near 1e-200 underflow to 0. The negated comparison would refuse NaN as
                // well.
                if (!(len > 0.0) || !std::isfinite(len))
                    throw py::value_error("rotate: the axis has no direction");
                Placement p;
                p.turned = true;
                p.degrees = degrees;
                // The axis is stored at unit length: (3, 0, 4) has length 5 and becomes (0.6, 0,
                // 0.8).
                for (int k = 0; k < 3; ++k)
                    p.axis[k] = a[size_t(k)] / len;
                SetAbout(about, p);
                return Placed(self, p);
            },
            py::arg("degrees"), py::arg("axis"), py::arg("about") = py::none(),
            "rotate(degrees, axis, about=None) -> Mesh\n\nA copy turned by `degrees` (counter-clockwise seen from "
            "the tip of the axis) about the axis (x, y, z) through `about` (default the origin).\n\nExample:\n"
            "    >>> np.round(meshcsg.Mesh(v, f).rotate(90, (0, 0, 1)).bounds, 4).tolist()\n"
            "    [[-1.0, 0.0, 0.0], [0.0, 1.0, 1.0]]\n")
        .def(
            "scale",
            [](const PyMesh& self, py::handle factors, py::handle about) {
                const std::vector<double> s = Numbers(factors, 3, "scale: the factor", true);
                Placement p;
                p.scaled = true;
                for (int k = 0; k < 3; ++k) {
                    // Only an exact zero, of either sign, is refused; negative factors pass and
                    // mirror the solid.
                    if (s[size_t(k)] == 0.0)
                        throw py::value_error("scale: a factor of 0 flattens the solid");
                    p.scale[k] = s[size_t(k)];
                }
                SetAbout(about, p);
                return Placed(self, p);
            },
            py::arg("factor"), py::arg("about") = py::none(),
            "scale(factor, about=None) -> Mesh\n\nA copy scaled by one factor or by (sx, sy, sz) about `about` "
            "(default the origin). A mirroring scale (an odd number of negative factors) reverses the triangles, so "
            "the solid stays outward.\n\nExample:\n"
            "    >>> round(meshcsg.Mesh(v, f).scale((2, 3, -1)).volume, 6)\n    6.0\n")
        .def(
            "transform",
            [](const PyMesh& self, py::handle matrix) {
                // Converted here because Numbers accepts only a scalar or a flat sequence, not
                // rows and columns.
                py::array_t<double, py::array::forcecast> a;
                try {
                    a = py::array_t<double, py::array::forcecast>::ensure(matrix);
                } catch (const py::error_already_set&) {
                    a = py::array_t<double, py::array::forcecast>();
                }
                // The number of dimensions is tested first, since asking for shape(1) of a
                // one-dimensional array throws an index error instead of this message.
                if (!a || a.ndim() != 2 || a.shape(0) != 4 || a.shape(1) != 4)
                    throw py::value_error("transform: the matrix must be 4 x 4 numbers");
                double mat[4][4];
                // Access by row and column follows the array's strides, so a transposed or sliced
                // matrix is read correctly. It checks no bounds and relies on the shape test
                // above. The values land in a plain C++ array, so no Python object is needed once
                // the lock is released.
                auto r = a.unchecked<2>();
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j)
                        mat[i][j] = r(i, j);
                auto mesh = std::make_shared<SingleMesh>(*self.mesh);
                // Declared outside the block so that the message outlives it and the exception is
                // raised with the lock held again.
                std::string wrong;
                {
                    py::gil_scoped_release unlocked;
                    wrong = ApplyTransform(mat, *mesh);
                }
                // Any text from ApplyTransform counts as a refusal; the copy is then discarded and
                // self is unchanged.
                if (!wrong.empty())
                    throw py::value_error("transform: " + wrong);
                return WrapMesh(mesh);
            },
            py::arg("matrix"),
            "transform(matrix) -> Mesh\n\nA copy mapped by the affine 4 x 4 matrix (column vectors: p' = M p; the "
            "last row 0, 0, 0, 1), as trimesh's apply_transform. Normals follow by the inverse transpose; a "
            "mirroring matrix reverses the triangles.\n\nExample:\n"
            "    >>> M = np.diag([2.0, 2.0, 2.0, 1.0]); M[:3, 3] = (1, 0, 0)\n"
            "    >>> meshcsg.Mesh(v, f).transform(M).bounds.tolist()\n    [[1.0, 0.0, 0.0], [3.0, 2.0, 2.0]]\n");
}
