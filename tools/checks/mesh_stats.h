#pragma once

#include <cstdint>
#include <vector>

#include <meshcsg/SingleMesh.h>

// What a user wants to know about a triangle mesh before and after a
// Boolean, computed in double precision from its positions and triangles.
//
// Topology is taken after welding positions: corners at exactly the same
// point count as one vertex, whatever their other attributes, because
// files and the library's pieces give every corner a vertex of its own.
// Then every edge of a closed, consistently wound surface is shared by
// exactly two triangles that run along it in opposite directions.
struct MeshStats {
    int64_t triangles = 0;
    int64_t vertices = 0;
    int64_t weldedVertices = 0;   // distinct positions used by triangles
    double volume = 0.0;          // signed: positive when wound outward
    double area = 0.0;
    int64_t openEdges = 0;        // used by one triangle
    int64_t nonManifoldEdges = 0; // used by three or more triangles
    int64_t misorientedEdges = 0; // used by two triangles in the same direction
    int64_t degenerateTriangles = 0; // zero area, or two corners at one point
    bool hasBox = false;
    double boxMin[3] = {0, 0, 0};
    double boxMax[3] = {0, 0, 0};

    bool closed() const { return triangles > 0 && openEdges == 0 && nonManifoldEdges == 0; }
    bool consistentlyOriented() const { return misorientedEdges == 0; }
};

// Degenerate triangles take no part in the edge counts. Triangles naming a
// vertex that does not exist are counted as degenerate and otherwise skipped.
MeshStats ComputeMeshStats(const SingleMesh& mesh);
// The same with the mesh's PositionIds (triangle_tree.h) already at hand.
MeshStats ComputeMeshStats(const SingleMesh& mesh, const std::vector<int64_t>& positionIds);
