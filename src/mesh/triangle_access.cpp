/*
 * Resolves a triangle in two lookups, index triple then positions, with range checks kept apart
 * from the unchecked copying.
 */
#include "mesh/triangle_access.h"

bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i)
{
    // Must precede the read of entry i below; an empty array rejects even i = 0, since 0 >= 0.
    if (i < 0 || i >= mesh.triangleArray.size())
        return false;
    return IndexTripleValid(mesh.triangleArray[i], mesh.positionArray.size());
}

void LoadTriangleCorners(const SingleMesh& mesh, int32_t i, float out[3][3])
{
    const IndexTriple& t = mesh.triangleArray[i];
    for (int c = 0; c < 3; ++c) {
        const Vector3& p = mesh.positionArray[t[c]];
        out[c][0] = p.x;
        out[c][1] = p.y;
        out[c][2] = p.z;
    }
}
