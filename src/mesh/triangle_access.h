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
// Inline: the pair and ray searches ask it of every candidate.
inline bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i)
{
    if (i < 0 || i >= mesh.triangleArray.size())
        return false;
    return IndexTripleValid(mesh.triangleArray[i], mesh.positionArray.size());
}

// The three corner positions of triangle i, as rows of `out`. The triangle
// must be valid (TriangleIndicesValid).
inline void LoadTriangleCorners(const SingleMesh& mesh, int32_t i, float out[3][3])
{
    const IndexTriple& t = mesh.triangleArray[i];
    for (int c = 0; c < 3; ++c) {
        const Vector3& p = mesh.positionArray[t[c]];
        out[c][0] = p.x;
        out[c][1] = p.y;
        out[c][2] = p.z;
    }
}
