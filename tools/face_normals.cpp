/*
 * Turns a mesh with shared vertices into one with three private vertices per triangle, so each
 * corner can carry its triangle's own normal. WithFaceNormals makes two passes: the first computes
 * normals and finds the largest triangle, the second copies the corners, since the fallback is
 * known only after the first. GiveMissingNormals applies this in place, but only when at least one
 * operand has normals.
 */
#include "face_normals.h"

#include <cmath>

namespace {

// Unit normal of triangle t in double precision; false when it has no area.
bool faceNormal(const SingleMesh& m, const IndexTriple& t, double n[3], double* area)
{
    const Vector3& a = m.positionArray[t[0]];
    const Vector3& b = m.positionArray[t[1]];
    const Vector3& c = m.positionArray[t[2]];
    double e1[3], e2[3];
    for (int k = 0; k < 3; ++k) {
        // Widened before subtracting, so the difference is not rounded to float. For (0,0,0),
        // (2,0,0), (0,2,0) the cross product is (0,0,4): length 4, area 2, normal +Z.
        e1[k] = double(b[k]) - a[k];
        e2[k] = double(c[k]) - a[k];
    }
    n[0] = e1[1] * e2[2] - e1[2] * e2[1];
    n[1] = e1[2] * e2[0] - e1[0] * e2[2];
    n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    *area = len / 2.0;
    // Written as a negation so that a NaN length fails too; n is then left unscaled.
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    for (int k = 0; k < 3; ++k)
        n[k] /= len;
    return true;
}

}  // namespace

SingleMesh WithFaceNormals(const SingleMesh& mesh)
{
    SingleMesh out(mesh.name);
    out.meshType = mesh.meshType;
    out.origin = mesh.origin;
    const bool tex = mesh.hasTexCoords(), c1 = mesh.hasColours1(), c2 = mesh.hasColours2();
    const int32_t nv = mesh.vertexCount();

    // Each usable triangle's normal, or none for one without area; the
    // largest triangle's stands in for those.
    std::vector<int32_t> usable;
    // Runs parallel to usable and hasNormal: a triangle without area still adds an entry, so index
    // u means the same triangle in all three.
    std::vector<Vector3> normals;
    std::vector<bool> hasNormal;
    Vector3 fallback(0.0f, 0.0f, 1.0f);
    double largest = 0.0;
    for (int32_t i = 0; i < mesh.triangleCount(); ++i) {
        const IndexTriple& t = mesh.triangleArray[i];
        if (t[0] < 0 || t[0] >= nv || t[1] < 0 || t[1] >= nv || t[2] < 0 || t[2] >= nv)
            continue;  // names a vertex that does not exist: nothing to copy
        double n[3] = {0, 0, 1}, area = 0.0;
        const bool valid = faceNormal(mesh, t, n, &area);
        usable.push_back(i);
        normals.emplace_back(float(n[0]), float(n[1]), float(n[2]));
        hasNormal.push_back(valid);
        if (valid && area > largest) {
            largest = area;
            fallback = normals.back();
        }
    }

    for (size_t u = 0; u < usable.size(); ++u) {
        const IndexTriple& t = mesh.triangleArray[usable[u]];
        // Taken before the corners are added: the second usable triangle starts at 3 and gets
        // indices 3, 4, 5.
        const int32_t first = out.vertexCount();
        for (int k = 0; k < 3; ++k) {
            out.positionArray.add(mesh.positionArray[t[k]]);
            out.normalArray.add(hasNormal[u] ? normals[u] : fallback);
            if (tex)
                out.texture0Array.add(mesh.texture0Array[t[k]]);
            if (c1)
                out.colour1Array.add(mesh.colour1Array[t[k]]);
            if (c2)
                out.colour2Array.add(mesh.colour2Array[t[k]]);
        }
        out.triangleArray.add(IndexTriple(first, first + 1, first + 2));
    }
    return out;
}

std::vector<size_t> GiveMissingNormals(const std::vector<SingleMesh*>& operands)
{
    bool any = false;
    for (const SingleMesh* m : operands)
        any = any || m->hasNormals();
    std::vector<size_t> given;
    // With no normals anywhere the loop does not start and the result is empty. A mesh is replaced
    // through its pointer, so vertex indices held from before no longer apply.
    for (size_t i = 0; any && i < operands.size(); ++i)
        if (!operands[i]->hasNormals() && operands[i]->triangleCount() > 0) {
            *operands[i] = WithFaceNormals(*operands[i]);
            given.push_back(i);
        }
    return given;
}
