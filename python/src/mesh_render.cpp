/*
 * Adds a render method to the Python Mesh class that draws a mesh into a PNG file and returns the
 * figures of its legend. Python arguments are first turned into plain C++ values; then, with the
 * interpreter lock released, the mesh is flattened, drawn, encoded and written. Errors are carried
 * out of that stretch in a flag and a text, and are raised only when the lock is held again. The
 * Mesh class must be registered before the method is bound.
 */
#include "mesh_render.h"

#include <fstream>
#include <string>
#include <vector>

#include <pybind11/stl.h>

#include "picture.h"
#include "py_mesh.h"

namespace py = pybind11;

namespace {

const char* kRenderDoc = R"doc(render(path, *, view=None, size=(800, 600), title=None) -> dict

Draws the mesh into the PNG file `path`, as `meshcsg render` does: a shaded
orthographic view from the direction `view` (x, y, z from the part towards
the viewer; default the isometric (1, -1, 1), +Z up) fitted to the whole
part, open edges (used by one triangle) in magenta and non-manifold edges
(three or more) in red over the shading, after matching corner positions
exactly, faces seen from inside in dull red, and a legend with the
triangles, the volume and whether the surface is closed. The same mesh
gives the same bytes on every run.

Returns what the legend says: {'triangles', 'volume', 'closed',
'open_edges', 'non_manifold_edges'}. Raises ValueError for a size outside
64 to 2048 pixels or a view that is zero or not finite, OSError when the
file cannot be written.

Example:
    >>> import os, tempfile
    >>> path = os.path.join(tempfile.mkdtemp(), 'cube.png')
    >>> info = meshcsg.Mesh(v, f).render(path)
    >>> info['closed'], info['triangles']
    (True, 12)
)doc";

py::dict Render(const PyMesh& self, const std::string& path, py::object view, std::pair<int, int> size,
                py::object title)
{
    PictureOptions options;
    options.width = size.first;
    options.height = size.second;
    if (!view.is_none()) {
        // Accepts a Python sequence of numbers; the length is checked afterwards because the
        // vector type does not fix it.
        const std::vector<double> v = view.cast<std::vector<double>>();
        if (v.size() != 3)
            throw py::value_error("view must be three numbers x, y, z");
        for (int i = 0; i < 3; ++i)
            options.view[i] = v[size_t(i)];
        // Only the exact zero vector stops here. A NaN compares unequal to zero, so it goes on to
        // RenderPicture.
        if (v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0)
            throw py::value_error("view must not be zero");
    }
    if (!title.is_none())
        options.title = title.cast<std::string>();

    const SingleMesh& s = *self.mesh;
    PictureMesh mesh;
    Picture picture;
    PictureFacts facts;
    std::vector<uint8_t> png;
    std::string why;
    bool ok = false;
    {
        // From here to the end of the block only C++ values are used; `path`, `view` and `title`
        // were converted beforehand.
        py::gil_scoped_release unlocked;
        mesh.positions.reserve(size_t(s.vertexCount()) * 3);
        for (int32_t i = 0; i < s.vertexCount(); ++i)
            mesh.positions.insert(mesh.positions.end(),
                                  {s.positionArray[i].x, s.positionArray[i].y, s.positionArray[i].z});
        for (const IndexTriple& t : s.triangleArray)
            mesh.triangles.insert(mesh.triangles.end(), {t[0], t[1], t[2]});
        // Encoding runs only if drawing succeeded, and either step puts its reason in `why`.
        ok = RenderPicture(mesh, options, &picture, &facts, nullptr, &why) && EncodePng(picture, &png, &why);
        if (ok) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            // Closing before the test lets a failed final flush count too. A failed open also
            // leaves the stream in error, so one test covers open, write and close.
            out.close();
            if (!out)
                why = "cannot write the picture to '" + path + "'";
        }
    }
    // `ok` false means drawing or encoding failed, a ValueError. `ok` true with a text in `why`
    // means the file could not be written, an OSError.
    if (!ok)
        throw py::value_error(why);
    if (!why.empty()) {
        PyErr_SetString(PyExc_OSError, why.c_str());
        throw py::error_already_set();
    }
    py::dict info;
    info["triangles"] = facts.triangles;
    info["volume"] = facts.volume;
    info["closed"] = facts.closed();
    info["open_edges"] = facts.openEdges;
    info["non_manifold_edges"] = facts.nonManifoldEdges;
    return info;
}

}  // namespace

void BindMeshRender(py::module_& m)
{
    // The class type and holder named here must match those Mesh was registered with, since the
    // cast does not check them.
    auto mesh = py::reinterpret_borrow<py::class_<PyMesh, std::shared_ptr<PyMesh>>>(m.attr("Mesh"));
    mesh.def("render", &Render, py::arg("path"), py::kw_only(), py::arg("view") = py::none(),
             py::arg("size") = std::make_pair(800, 600), py::arg("title") = py::none(), kRenderDoc);
}
