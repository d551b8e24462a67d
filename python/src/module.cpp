// The extension module meshcsg._meshcsg, which the package meshcsg
// re-exports: Booleans of closed triangle meshes given as numpy arrays or
// read from files, with the checks, repairs and messages of the command-line
// tool. Each call runs with the interpreter lock released, so several
// threads can run Booleans at once.

#include <string>

#include <pybind11/pybind11.h>

#include "library_log.h"
#include "mesh_render.h"
#include "model_bindings.h"
#include "module_parts.h"

namespace py = pybind11;

namespace {

const char* kModuleDoc = R"doc(Boolean operations on closed triangle meshes, numpy arrays in and out.

    import meshcsg
    a = meshcsg.load("part.obj")                     # or meshcsg.Mesh(vertices, faces)
    b = meshcsg.load("drill.stl").rotate(90, (1, 0, 0)).translate((0.5, 0, 0))
    r = a - b                                        # difference; | or + union, & intersection
    print(r.volume, r.is_closed, r.check().ok)
    r.save("drilled.glb")

Operands are closed, outward-wound triangle meshes: a meshcsg.Mesh, a pair
(vertices, faces) of an (n, 3) float and an (m, 3) integer array, a dict
with "vertices" and "faces", or any object with .vertices and .faces (a
trimesh mesh works as it is). Per-vertex attributes "uv" (n, 2), "normals"
(n, 3), "colors" and "colors2" (n, 4) or (n, 3) come along by name from a
dict or an object and are carried through every cut.

Every operand is checked and repaired as the command-line tool does it: a
fault raises ValueError naming the mesh and the fault, a repair (an inward
solid turned outward, overlapping parts united) is told as a
MeshcsgWarning; check=False skips both. check(mesh) gives the tool's
verdict. batch(kind, pairs) runs many pairs on threads or on a Dask cluster.
)doc";

}  // namespace

PYBIND11_MODULE(_meshcsg, m)
{
    m.doc() = kModuleDoc;
    m.attr("__version__") = MESHCSG_VERSION;

    RegisterMesh(m);
    RegisterCheck(m);
    RegisterOperations(m);
    RegisterPlacement(m);
    RegisterFiles(m);
    BindMeshRender(m);
    AddModelBindings(m);

    m.def(
        "_library_text", [](py::bytes gbk) { return GbkToUtf8(gbk.cast<std::string>()); }, py::arg("gbk"),
        "_library_text(gbk) -> str\n\nThe text of a library diagnostic (GBK bytes) in UTF-8.\n\n"
        "Example:\n    >>> meshcsg._library_text('参数错误'.encode('gbk'))\n    '参数错误'\n");
}
