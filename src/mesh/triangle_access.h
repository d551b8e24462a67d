#pragma once
// Reading one triangle of a host's mesh, whose indices may name vertices that
// do not exist.

#include <cstdint>

#include <meshcsg/SingleMesh.h>

// True when triangle i exists and its three indices name existing vertices.
bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i);

// The three corner positions of triangle i, as rows of `out`. The triangle
// must be valid (TriangleIndicesValid).
void LoadTriangleCorners(const SingleMesh& mesh, int32_t i, float out[3][3]);
