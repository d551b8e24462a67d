#pragma once

// A mesh as the module holds it: the library's own container, which the
// Python object owns and whose arrays numpy views without copying.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <pybind11/pybind11.h>

#include <meshcsg/SingleMesh.h>

struct PyMesh {
    std::shared_ptr<SingleMesh> mesh;
    // Set on the result of an operation: the library's status (1 cut and
    // classified, 0 the solids' boxes were disjoint).
    bool hasStatus = false;
    int32_t status = 0;
    // The result is in the conforming form (shared seam vertices, no
    // T-junctions), not the plain form with vertices of its own per piece.
    bool conforming = false;
    // What the operation noted: repairs of the operands and the library's
    // diagnostics, as English sentences (the same as the warnings).
    std::vector<std::string> messages;
};

// A Python Mesh holding `mesh`, without status.
std::shared_ptr<PyMesh> WrapMesh(std::shared_ptr<SingleMesh> mesh);

// The Python class meshcsg.Mesh, for adding methods in the files of their concepts.
using MeshClass = pybind11::class_<PyMesh, std::shared_ptr<PyMesh>>;
MeshClass MeshClassOf(pybind11::module_& m);
