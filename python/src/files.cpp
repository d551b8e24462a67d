// Mesh files through the tool's own readers and writers (mesh_io.h): the
// same formats, the same checks of the file, the same messages.

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <meshcsg/SuperMesh.h>

#include "mesh_io.h"
#include "module_parts.h"
#include "py_mesh.h"
#include "tool_error.h"

namespace py = pybind11;

namespace {

// The file parser program installed beside the extension (`_reader`), by
// its absolute path; empty when it is not there.
std::string ReaderBesideExtension()
{
    Dl_info info;
    if (::dladdr(reinterpret_cast<void*>(&ReaderBesideExtension), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    if (::realpath(info.dli_fname, resolved) == nullptr)
        return {};
    std::string path = resolved;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    path = path.substr(0, slash + 1) + "_reader";
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

std::string PathOf(py::handle path)
{
    const py::object fs = py::module_::import("os").attr("fspath")(path);
    if (!py::isinstance<py::str>(fs))
        throw py::type_error("the path must be a str or an os.PathLike of str");
    return fs.cast<std::string>();
}

std::shared_ptr<PyMesh> Load(py::handle pathObject)
{
    const std::string path = PathOf(pathObject);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        PyErr_SetString(PyExc_FileNotFoundError, (path + ": no such file").c_str());
        throw py::error_already_set();
    }
    auto mesh = std::make_shared<SingleMesh>("mesh");
    std::string error;
    {
        py::gil_scoped_release unlocked;
        try {
            SuperMesh file;
            // A file of no triangles is the empty solid, an empty Mesh.
            ReadMeshFileOrEmpty(path, file);
            *mesh = GatherSolid(file);
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (!error.empty())
        throw py::value_error(error);
    return WrapMesh(mesh);
}

void Save(const PyMesh& self, py::handle pathObject)
{
    const std::string path = PathOf(pathObject);
    // The writers read the corners a triangle names: a mesh built from
    // arrays may name vertices it does not have.
    const SingleMesh& mesh = *self.mesh;
    for (int32_t i = 0; i < mesh.triangleCount(); ++i)
        for (int k = 0; k < 3; ++k) {
            const int32_t v = mesh.triangleArray[i][k];
            if (v < 0 || v >= mesh.vertexCount())
                throw py::value_error(path + ": cannot write: triangle " + std::to_string(i) + " names vertex " +
                                      std::to_string(v) + ", but the mesh has " +
                                      std::to_string(mesh.vertexCount()) + " vertices");
        }
    std::string error;
    bool usage = false;
    {
        py::gil_scoped_release unlocked;
        try {
            CheckWritablePath(path);
        } catch (const std::exception& e) {
            error = e.what();
            usage = true;
        }
        if (error.empty()) {
            try {
                WriteMeshFile(path, *self.mesh);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
    }
    if (error.empty())
        return;
    if (usage)
        throw py::value_error(error);
    PyErr_SetString(PyExc_OSError, error.c_str());
    throw py::error_already_set();
}

const char* kLoadDoc = R"doc(load(path) -> Mesh

Reads a mesh file with the command-line tool's reader: .obj .stl .ply .off
.gltf .glb .3mf (by extension). Every mesh of the file becomes part of one
solid, placed by its node's transform; positions, triangles and their corner
order are kept as they stand, with normals, texture coordinates and colours
when the file has them. The file is parsed in a child process, so a file
that crashes the parser raises instead of taking Python down.

Raises FileNotFoundError when the file does not exist, ValueError naming the
file and the fault when it cannot be read (unknown format, a face cut off or
naming a missing vertex, no triangles, a damaged file).

Example:
    >>> import os, tempfile
    >>> path = os.path.join(tempfile.mkdtemp(), "cube.ply")
    >>> meshcsg.Mesh(v, f).save(path)
    >>> m = meshcsg.load(path)
    >>> len(m.faces), round(m.volume, 6)
    (12, 1.0)
)doc";

}  // namespace

void RegisterFiles(py::module_& m)
{
    // Files are parsed in fresh processes of the parser beside the
    // extension: the interpreter's threads may hold locks a forked child
    // would wait on. Without it (an extension copied on its own) they are
    // parsed in forked children.
    const std::string reader = ReaderBesideExtension();
    if (!reader.empty())
        ParseFilesWith(reader);
    m.def("load", &Load, py::arg("path"), kLoadDoc);
    MeshClassOf(m).def(
        "save", &Save, py::arg("path"),
        "save(path) -> None\n\nWrites the mesh with the command-line tool's writer for the extension of path: .obj "
        "(without a material file), .stl (binary), .ply (ASCII), .off, .gltf (with its buffer in a .bin beside "
        "it), .glb, .3mf. Every attribute the mesh has is written where the format holds it. The file is written "
        "beside its place and renamed into it, so path is either left as it was or replaced whole.\n\nRaises "
        "ValueError for an extension that is no known format or a path that is a directory, OSError when the "
        "file cannot be written.\n\nExample:\n    >>> import os, tempfile\n"
        "    >>> meshcsg.Mesh(v, f).save(os.path.join(tempfile.mkdtemp(), 'cube.stl'))\n");
}
