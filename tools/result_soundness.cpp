#include "result_soundness.h"

#include "triangle_tree.h"

std::vector<std::string> ResultFaults(const SingleMesh& result, const MeshStats& stats, bool oneSided)
{
    std::vector<std::string> faults;
    if (!oneSided && stats.openEdges > 0)
        faults.push_back("not closed: " + std::to_string(stats.openEdges) + " open edges");
    if (stats.nonManifoldEdges > 0)
        faults.push_back(std::to_string(stats.nonManifoldEdges) + " non-manifold edges");
    if (stats.misorientedEdges > 0)
        faults.push_back("inconsistently oriented: " + std::to_string(stats.misorientedEdges) +
                         " edges run the same way in both of their triangles");

    // Triangles that name no vertex are no part of any surface.
    std::vector<int32_t> triangles;
    triangles.reserve(size_t(result.triangleCount()));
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
