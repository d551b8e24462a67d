#pragma once

// Python operands into the library's mesh container.
//
// An operand is a meshcsg.Mesh (used as it is, no copy), a pair
// (vertices, faces), a dict with the keys "vertices" and "faces", or any
// object with .vertices and .faces attributes (a trimesh mesh, for one). The
// optional per-vertex attributes "uv" (n, 2), "normals" (n, 3), "colors" and
// "colors2" (n, 4) or (n, 3) come by the same names from a dict or an object.
//
// Every array is read in place from numpy's buffer (any strides) and
// converted element by element straight into the container: one pass, no
// intermediate array. float32 rows packed like the container's are copied
// as one block. Float dtypes become float32 (values beyond its range become
// infinite, which the library rejects), integer dtypes int32 for faces (a
// value that does not fit is an error); integer colours are 8-bit channels
// (divided by 255), three colour columns get alpha 1. Anything else
// (wrong shape, non-numeric dtype, attribute rows differing from the vertex
// rows) raises ValueError naming the mesh and the array.

#include <memory>
#include <string>

#include <pybind11/pybind11.h>

#include <meshcsg/SingleMesh.h>

// The mesh of an operand; `label` ("mesh A") starts every error message.
std::shared_ptr<const SingleMesh> MeshFromOperand(pybind11::handle operand, const std::string& label);

// A new mesh from arrays; absent attributes are None.
std::shared_ptr<SingleMesh> MeshFromArrays(pybind11::handle vertices, pybind11::handle faces, pybind11::handle uv,
                                           pybind11::handle normals, pybind11::handle colors,
                                           pybind11::handle colors2, const std::string& label);
