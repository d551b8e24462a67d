#include "mesh/triangle_access.h"

bool TriangleIndicesValid(const SingleMesh& mesh, int32_t i)
{
    if (i < 0 || i >= mesh.triangleArray.size())
        return false;
    const IndexTriple& t = mesh.triangleArray[i];
    const int32_t n = mesh.positionArray.size();
    return t[0] >= 0 && t[0] < n && t[1] >= 0 && t[1] < n && t[2] >= 0 && t[2] < n;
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
