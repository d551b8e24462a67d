#pragma once
// Reading one triangle of a host's mesh, whose indices may name vertices that
// do not exist.

#include <cstdint>

#include <meshcsg/SingleMesh.h>

// True when all three indices of t name one of vertexCount vertices.
inline bool IndexTripleValid(const IndexTriple& t, int32_t vertexCount)
{
    return t[0] >= 0 && t[0] < vertexCount && t[1] >= 0 && t[1] < vertexCount && t[2] >= 0 && t[2] < vertexCount;
}

// True when triangle i exists and its three indices name existing vertices.
bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i);

// The three corner positions of triangle i, as rows of `out`. The triangle
// must be valid (TriangleIndicesValid).
void LoadTriangleCorners(const SingleMesh& mesh, int32_t i, float out[3][3]);
