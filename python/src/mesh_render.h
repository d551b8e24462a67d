#pragma once

#include <pybind11/pybind11.h>

// Mesh.render(path, ...): the tool's picture of the mesh, written as PNG.
// Adds the method to the module's Mesh class, which must exist already.
void BindMeshRender(pybind11::module_& m);
