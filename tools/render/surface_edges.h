#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "picture.h"

// The edges of a picture's surface that are not shared by exactly two
// triangles, taken after matching corner positions exactly (-0 and +0 are
// one position), with the legend's facts. Degenerate triangles (two corners
// at one position, or no area) take no part in the edge counts.
struct SurfaceEdges {
    // Each edge as two vertex indices of the mesh, in the order the
    // triangles first use it.
    std::vector<std::pair<int32_t, int32_t>> open;
    std::vector<std::pair<int32_t, int32_t>> nonManifold;
    // Edges of two triangles whose planes meet at more than kCreaseDegrees:
    // the outlines of faces, drawn as thin dark lines where they are seen.
    std::vector<std::pair<int32_t, int32_t>> creases;
    PictureFacts facts;
    std::vector<char> drawable;  // per triangle: indices valid and corners finite
};

constexpr double kCreaseDegrees = 30.0;

SurfaceEdges FindSurfaceEdges(const PictureMesh& mesh);
