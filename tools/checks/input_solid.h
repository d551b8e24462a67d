#pragma once

#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "mesh_stats.h"

// The checks every operand of a Boolean passes before the operation, and the
// two repairs that have only one sensible reading.
//
// Faults (each one sentence): a position that is not a finite number, a
// corner naming a vertex that does not exist, degenerate triangles (zero area, or two corners at one position), open
// edges, non-manifold edges, inconsistent orientation, a surface that crosses
// itself. Topology is taken after matching positions exactly (see
// PrepareSolid for a solid that touches itself along an edge).
//
// Repairs, made only when there is no fault:
// - a closed part wound inward (negative volume) that lies inside no other
//   part is turned outward; an inward part inside another is a cavity and
//   stays as it is;
// - parts (connected pieces of the surface) that cross or contain each other
//   are united, so that the operand means the solid its parts fill. Parts
//   that do not meet stay as they are.
struct PreparedSolid {
    SingleMesh mesh;                  // what the operation gets
    std::vector<std::string> faults;  // empty when fit
    std::vector<std::string> notes;   // what was repaired, one sentence each
    int64_t parts = 0;                // connected pieces of the surface
    bool hasStats = false;            // stats hold the measures of `solid` (not of a repair)
    MeshStats stats;
};

// Unites two outward solids for the overlap repair; returns false (with a
// reason) when the library fails.
using UniteParts = bool (*)(const SingleMesh& a, const SingleMesh& b, SingleMesh* united, std::string* why);

// The fault of two triangles that pass through each other.
std::string CrossingText(int32_t first, int32_t second);

// Checks `solid` and, when it is fit, repairs it as above; without `unite`
// it only checks. When there are faults the mesh is passed on unchanged.
// `closedByIndex`: the file it was read from is a closed manifold by its own
// vertex numbers (mesh_io.h). Then, or where the mesh's own indices make
// one, edges that more than two triangles use after matching positions are
// no fault where the surface only touches itself there (sheets meeting
// along the edge, none lying on another).
PreparedSolid PrepareSolid(const SingleMesh& solid, UniteParts unite, bool closedByIndex = false);
