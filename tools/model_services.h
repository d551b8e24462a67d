#pragma once

#include "model_eval.h"

// What evaluating a model takes from the tool's readers and checks: mesh
// files read and gathered into one solid as every Boolean command reads an
// operand, every leaf checked and repaired as an operand is, and the
// closedness of each node's result. The tool's `eval` and the Python
// module's eval_model both use it, so they agree on every model.
ModelServices MeshFileServices();
