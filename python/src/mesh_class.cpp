// meshcsg.Mesh: the arrays as numpy views of the container, the measures a
// user asks first (volume, area, closedness, bounds), and pickling, so that
// meshes travel to other processes (Dask workers).

#include <cstdint>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "mesh_input.h"
#include "mesh_stats.h"
#include "module_parts.h"
#include "py_mesh.h"

namespace py = pybind11;

namespace {

// Wraps container memory as a numpy array of `rows` by `cols` without copying it. The strides are
// those of tightly packed rows, so T, `cols` and the container's element must agree: three floats
// give a row step of 12 bytes and an item step of 4.
template <class T>
py::object ArrayOf(py::handle owner, const T* data, int32_t rows, py::ssize_t cols)
{
    // No rows means there may be no storage to point at, so this returns an array of its own,
    // shaped (0, cols). Callers can still index columns and read the dtype.
    if (rows <= 0)
        return py::array_t<T>(std::vector<py::ssize_t>{0, cols});
    // A view of the container; `owner` keeps it alive.
    return py::array_t<T>(std::vector<py::ssize_t>{rows, cols},
                          std::vector<py::ssize_t>{cols * py::ssize_t(sizeof(T)), py::ssize_t(sizeof(T))}, data,
                          owner);
}

// The reference points into the C++ object held by `self`, so it is valid only while that Python
// object lives. The array getters take py::object rather than PyMesh because they also need the
// Python object as the owner of the view.
const PyMesh& Held(py::handle self) { return self.cast<const PyMesh&>(); }

// PyMesh gets no copy of the figures, so reading .volume and then .area calls ComputeMeshStats
// twice.
MeshStats StatsOf(const PyMesh& self)
{
    // Until this goes out of scope no Python object may be touched. The lock is held again once
    // StatsOf has returned, which is why callers can build Python values from the result.
    py::gil_scoped_release unlocked;
    return ComputeMeshStats(*self.mesh);
}

py::object Vertices(py::object self)
{
    const SingleMesh& s = *Held(self).mesh;
    // The cast reads the position elements as a flat run of floats, three to a vertex.
    return ArrayOf(self, reinterpret_cast<const float*>(s.positionArray.data()), s.vertexCount(), 3);
}

py::object Faces(py::object self)
{
    const SingleMesh& s = *Held(self).mesh;
    return ArrayOf(self, reinterpret_cast<const int32_t*>(s.triangleArray.data()), s.triangleCount(), 3);
}

py::object Uv(py::object self)
{
    const SingleMesh& s = *Held(self).mesh;
    // The test comes first because an absent attribute must reach Python as None, not as an array
    // whose row count the container does not back.
    if (!s.hasTexCoords())
        return py::none();
    return ArrayOf(self, reinterpret_cast<const float*>(s.texture0Array.data()), s.vertexCount(), 2);
}

py::object Normals(py::object self)
{
    const SingleMesh& s = *Held(self).mesh;
    if (!s.hasNormals())
        return py::none();
    return ArrayOf(self, reinterpret_cast<const float*>(s.normalArray.data()), s.vertexCount(), 3);
}

// Set 1 selects the first colour array and any other value the second. The test and the choice of
// array below must follow the same rule, or the view could cover an array that was never tested.
py::object Colours(py::object self, int set)
{
    const SingleMesh& s = *Held(self).mesh;
    if (!(set == 1 ? s.hasColours1() : s.hasColours2()))
        return py::none();
    const auto& a = set == 1 ? s.colour1Array : s.colour2Array;
    return ArrayOf(self, reinterpret_cast<const float*>(a.data()), s.vertexCount(), 4);
}

// Copies of the arrays (a view would pin the container), then the result's fields.
py::tuple GetState(py::object self)
{
    // Absent attributes are None, which has no copy method, so they pass through unchanged.
    auto copyOf = [](py::object a) { return a.is_none() ? a : a.attr("copy")(); };
    const PyMesh& m = Held(self);
    // The order is the pickle format: six arrays at 0 to 5, then four result fields at 6 to 9.
    // SetState reads by position, so a change here needs the same change there and in its count of
    // 10.
    return py::make_tuple(copyOf(Vertices(self)), copyOf(Faces(self)), copyOf(Uv(self)), copyOf(Normals(self)),
                          copyOf(Colours(self, 1)), copyOf(Colours(self, 2)), m.hasStatus, m.status, m.conforming,
                          m.messages);
}

std::shared_ptr<PyMesh> SetState(const py::tuple& t)
{
    // Checked before any item is read, so a state of another layout ends in a clear ValueError.
    if (t.size() != 10)
        throw py::value_error("Mesh: a pickled state has 10 items, not " + std::to_string(t.size()));
    // The arrays take the same path as in the constructor, with the same conversions and errors,
    // and land in a fresh container.
    auto out = WrapMesh(MeshFromArrays(t[0], t[1], t[2], t[3], t[4], t[5], "mesh"));
    out->hasStatus = t[6].cast<bool>();
    // The number is stored even when hasStatus is false; the status property then still answers
    // None.
    out->status = t[7].cast<int32_t>();
    out->conforming = t[8].cast<bool>();
    out->messages = t[9].cast<std::vector<std::string>>();
    return out;
}

const char* kMeshDoc = R"doc(A triangle mesh held in the library's container.

Mesh(vertices, faces, uv=None, normals=None, colors=None, colors2=None)
copies the arrays once; a Mesh passed to an operation is used without any
further copy. Results of operations are Mesh objects too: .vertices (n, 3)
float32, .faces (m, 3) int32 and the attributes .uv, .normals, .colors,
.colors2 (None when absent) are numpy views of the container (no copy);
.status is the library's status (None for a Mesh built from arrays),
.conforming tells the form, .messages holds what the operation noted.

Measures: .volume, .area, .is_closed, .bounds. Placement (each returns a new
Mesh): translate, rotate, scale, transform. Operators: a | b and a + b
(union), a & b (intersection), a - b (difference). Files: meshcsg.load(path),
mesh.save(path). Meshes pickle, so they travel to other processes.

Example:
    >>> m = meshcsg.Mesh(v, f, uv=v[:, :2])
    >>> r = meshcsg.union(m, (v + 0.5, f))
    >>> r.uv.shape[1], r.normals is None
    (2, True)
    >>> round(r.volume, 6), r.is_closed
    (1.875, True)
)doc";

}  // namespace

// Only the mesh is set; the result fields keep PyMesh's defaults until a caller such as SetState
// fills them.
std::shared_ptr<PyMesh> WrapMesh(std::shared_ptr<SingleMesh> mesh)
{
    auto out = std::make_shared<PyMesh>();
    out->mesh = std::move(mesh);
    return out;
}

// Needs RegisterMesh to have run on `m`, otherwise the attribute lookup raises. Borrowing adds a
// reference of its own, so the module's reference stays intact.
MeshClass MeshClassOf(py::module_& m) { return py::reinterpret_borrow<MeshClass>(m.attr("Mesh")); }

void RegisterMesh(py::module_& m)
{
    MeshClass(m, "Mesh", kMeshDoc)
        .def(py::init([](py::handle vertices, py::handle faces, py::handle uv, py::handle normals, py::handle colors,
                         py::handle colors2) {
                 return WrapMesh(MeshFromArrays(vertices, faces, uv, normals, colors, colors2, "mesh"));
             }),
             py::arg("vertices"), py::arg("faces"), py::arg("uv") = py::none(), py::arg("normals") = py::none(),
             py::arg("colors") = py::none(), py::arg("colors2") = py::none(),
             "Mesh(vertices, faces, uv=None, normals=None, colors=None, colors2=None)\n\n"
             "Example:\n    >>> m = meshcsg.Mesh(v, f)\n    >>> m.faces.dtype\n    dtype('int32')\n")
        .def_property_readonly("vertices", &Vertices, "(n, 3) float32 positions")
        .def_property_readonly("faces", &Faces, "(m, 3) int32 vertex indices, counter-clockwise seen from outside")
        .def_property_readonly("uv", &Uv, "(n, 2) float32 texture coordinates, or None")
        .def_property_readonly("normals", &Normals, "(n, 3) float32 vertex normals, or None")
        .def_property_readonly(
            "colors", [](py::object self) { return Colours(self, 1); }, "(n, 4) float32 RGBA colours, or None")
        .def_property_readonly(
            "colors2", [](py::object self) { return Colours(self, 2); }, "(n, 4) float32 second colour set, or None")
        .def_property_readonly(
            "status",
            [](const PyMesh& self) -> py::object {
                // Both branches are wrapped as py::object because the conditional operator needs
                // one common type.
                return self.hasStatus ? py::object(py::int_(self.status)) : py::object(py::none());
            },
            "1: the solids' boxes overlapped and were cut; 0: disjoint; None: not a result")
        .def_property_readonly(
            "conforming", [](const PyMesh& self) { return self.conforming; },
            "True when the result is in the conforming form")
        .def_property_readonly(
            "messages", [](const PyMesh& self) { return py::tuple(py::cast(self.messages)); },
            "what the operation noted (repairs of the operands, the library's diagnostics), in English")
        .def_property_readonly(
            "volume", [](const PyMesh& self) { return StatsOf(self).volume; },
            "enclosed volume, float64; positive when wound outward (meaningful for a closed mesh)")
        .def_property_readonly(
            "area", [](const PyMesh& self) { return StatsOf(self).area; }, "surface area, float64")
        .def_property_readonly(
            "is_closed", [](const PyMesh& self) { return StatsOf(self).closed(); },
            "every edge has exactly two triangles, after matching equal positions (trimesh: is_watertight)")
        .def_property_readonly(
            "bounds",
            [](const PyMesh& self) -> py::object {
                const MeshStats s = StatsOf(self);
                // Without a box the corners hold no usable bounds, so the answer is None.
                if (!s.hasBox)
                    return py::none();
                py::array_t<double> b(std::vector<py::ssize_t>{2, 3});
                // Unchecked access tests the number of dimensions once but no index, so the loop
                // must stay within the 2 by 3 shape. A unit cube at the origin gives [[0, 0, 0],
                // [1, 1, 1]].
                auto w = b.mutable_unchecked<2>();
                for (int k = 0; k < 3; ++k) {
                    w(0, k) = s.boxMin[k];
                    w(1, k) = s.boxMax[k];
                }
                // The lambda returns py::object while `b` is an array_t; the move hands over the
                // reference.
                return std::move(b);
            },
            "(2, 3) float64 array [min corner, max corner] of the corners the faces use, or None without faces")
        .def(py::pickle(&GetState, &SetState))
        .def("__repr__", [](const PyMesh& self) {
            // A cube with texture coordinates, cut successfully, might read "<meshcsg.Mesh 8
            // vertices, 12 faces, uv, status 1>". The mesh pointer must not be null here.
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
}
