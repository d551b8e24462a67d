#pragma once

#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "mesh_stats.h"
#include "tool_error.h"

// What keeps a Boolean's result from being a sound solid, one sentence
// each, for --strict: open edges (not for the one-sided selections, whose
// result is an open surface by nature), non-manifold edges, inconsistent
// orientation, and a surface that crosses itself. Topology is taken after
// matching positions exactly; `stats` are the result's own. Empty when
// sound.
std::vector<std::string> ResultFaults(const SingleMesh& result, const MeshStats& stats, bool oneSided);

// A run --strict refuses: an operand needed a repair, or the result is not
// a sound solid.
class StrictRefusal : public ToolError {
public:
    using ToolError::ToolError;
};
