#pragma once

// The parts of the module, one per concept, each registering its classes,
// functions and Mesh methods; module.cpp calls them in this order.

#include <pybind11/pybind11.h>

void RegisterMesh(pybind11::module_& m);        // mesh_class.cpp: Mesh, arrays, measures, pickling
void RegisterCheck(pybind11::module_& m);       // check.cpp: check(), Mesh.check(), CheckResult
void RegisterOperations(pybind11::module_& m);  // operations.cpp: the Booleans, n-ary folds, operators
void RegisterPlacement(pybind11::module_& m);   // placement.cpp: translate, rotate, scale, transform
void RegisterFiles(pybind11::module_& m);       // files.cpp: load(), Mesh.save()
