#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

#include "input_solid.h"
#include "mesh_stats.h"

// The one set of checks that the tool and the Python module apply to a mesh
// meant as a solid, with their messages: one English sentence per fault.

// The verdict on one mesh as a solid for a Boolean: the library's own check,
// then the faults of input_solid.h (a position that is not finite, a corner
// naming no vertex, degenerate triangles, open or non-manifold edges,
// inconsistent or inward orientation, a surface that crosses itself).
struct SolidVerdict {
    int32_t libraryVerdict = 0;         // CheckSingleMesh's result
    MeshStats stats;
    std::vector<std::string> problems;  // empty when fit
    bool fit() const { return problems.empty(); }
};
// `closedByIndex` as for PrepareSolid (input_solid.h).
SolidVerdict CheckSolid(const SingleMesh& mesh, bool closedByIndex = false);

// What a result's surface lacks as the boundary of a solid: open edges,
// non-manifold edges, a surface that crosses itself (triangles that share a
// corner included). Empty when it is a closed surface without crossings.
// A one-sided result (inside, outside) is open by design: only crossings count.
std::vector<std::string> ResultProblems(const SingleMesh& result, const MeshStats& stats, bool oneSided);

// Checks an operand and, when it is fit, repairs it (input_solid.h), uniting
// overlapping parts with the library's conforming union. The refusal of an
// open operand names the merge distance that closes it, spelt `mergeOption`
// (merge_distance.h). `closedByIndex`: see PrepareSolid.
PreparedSolid PrepareOperand(const SingleMesh& solid, const std::string& mergeOption = "--merge-distance ",
                             bool closedByIndex = false);

// The unite step of PrepareSolid through the library: a conforming union.
bool UniteWithLibrary(const SingleMesh& a, const SingleMesh& b, SingleMesh* united, std::string* why);

// The sentences an operand's refusal starts with.
std::string UnfitText(const std::vector<std::string>& faults);  // "unfit as a solid: ..."
std::string LibraryRejectText(int32_t verdict);                   // "the library rejects this mesh: ..."

// What CheckSingleMesh's codes mean, in a few words.
std::string VerdictMeaning(int32_t verdict);

// The library's diagnostics of one call (UTF-8) told for a user: English
// sentences without the library's function names, each with what to try.
// Messages that repeat are told once.
std::vector<std::string> DescribeLibraryMessages(const std::vector<std::string>& messages);
