/*
 * Turns the counts in the given statistics into sentences and adds one geometric test, for a
 * surface that crosses itself. That test runs on a tree built over the triangles with valid
 * indices. Each kind of fault adds at most one sentence, in a fixed order, so the list holds up to
 * four.
 */
#include "result_soundness.h"

#include "triangle_tree.h"

namespace {

std::string count(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::vector<std::string> ResultFaults(const SingleMesh& result, const MeshStats& stats, bool oneSided)
{
    std::vector<std::string> faults;
    if (!oneSided && stats.openEdges > 0)
        faults.push_back("not closed: " + count(stats.openEdges, "open edge", "open edges"));
    if (stats.nonManifoldEdges > 0)
        faults.push_back(count(stats.nonManifoldEdges, "non-manifold edge", "non-manifold edges") +
                         " (used by more than two triangles)");
    // The verb is part of both forms so that it agrees with the number: "1 edge runs", "3 edges
    // run".
    if (stats.misorientedEdges > 0)
        faults.push_back("inconsistently oriented: " + count(stats.misorientedEdges, "edge runs", "edges run") +
                         " the same way in both of its triangles");

    // Triangles that name no vertex are no part of any surface.
    std::vector<int32_t> triangles;
    triangles.reserve(size_t(result.triangleCount()));
    // The list keeps triangle numbers of the whole mesh, so leaving one out does not renumber the
    // others.
    for (int32_t t = 0; t < result.triangleCount(); ++t) {
        bool valid = true;
        for (int k = 0; k < 3; ++k)
            valid = valid && result.triangleArray[t][k] >= 0 && result.triangleArray[t][k] < result.vertexCount();
        if (valid)
            triangles.push_back(t);
    }
    const std::vector<int64_t> ids = PositionIds(result);
    const TriangleTree tree(result, ids, triangles);
    int32_t first = 0, second = 0;
    if (tree.FindSelfContact(&first, &second))
        faults.push_back("the surface crosses itself (triangles " + std::to_string(first) + " and " +
                         std::to_string(second) + " meet away from shared corners)");
    return faults;
}
