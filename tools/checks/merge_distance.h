#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

// Merging positions that lie closer together than a distance, for meshes
// whose seams were written with rounding noise (a torus whose last ring of
// vertices misses the first by 1e-16): they read as open until the two
// sides of each gap share one position.
//
// Vertices are taken in index order; each one moves onto the nearest
// earlier vertex that stays where it is and lies closer than `distance`,
// or stays where it is itself. So no position moves by `distance` or more,
// and clusters never chain along a dense surface. Only positions change;
// vertices and their other attributes stay. A triangle whose corners come to
// share a position has no area left and is dropped.
struct MergeOutcome {
    int64_t movedVertices = 0;
    int64_t droppedTriangles = 0;
};

MergeOutcome MergeClosePositions(SingleMesh& mesh, double distance);

// For a mesh with open edges: the smallest distance of the series 1, 2, 5
// times a power of ten at which MergeClosePositions leaves the mesh closed
// (no open or non-manifold edges, no degenerate triangles); 0 when the mesh
// has no open edges, or no distance up to a ten-thousandth of its bounding
// box's diagonal (or 64 float steps at its largest coordinate, when that is
// more) closes it.
double ClosingMergeDistance(const SingleMesh& mesh);

// One sentence on what MergeClosePositions did, for a note.
std::string MergeText(const MergeOutcome& outcome, double distance);

// For the refusal of an open mesh: appends " that --merge-distance D
// closes", with the distance ClosingMergeDistance finds, to the first of
// `problems` that counts open edges; nothing when there is no such distance.
// `option` is how the caller's user spells the setting ("--merge-distance "
// on the command line, "merge_distance=" in Python).
void AddClosingHint(const SingleMesh& mesh, std::vector<std::string>& problems,
                    const std::string& option = "--merge-distance ");

// "its open edges close when positions closer than D are merged
// (--merge-distance D)", for a note.
std::string ClosingNote(double distance);
