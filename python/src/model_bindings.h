#pragma once

#include <pybind11/pybind11.h>

// meshcsg.eval_model and the primitive solids (box, sphere, icosphere,
// cylinder, cone, torus, extrude, revolve): the tool's model files and
// primitives, through the same code.
void AddModelBindings(pybind11::module_& m);
