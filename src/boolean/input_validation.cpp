#include "boolean/input_validation.h"

#include <cmath>
#include <string>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/SingleMesh.h>

#include "geometry/tolerances.h"
#include "mesh/finite.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "mesh/triangle_access.h"

bool ValidateInputMesh(const SingleMesh* mesh, const char* label)
{
    if (!mesh) {
        LogFormat(msg::kInputMeshNull, label);
        return false;
    }
    if (!IsFinite(mesh->origin)) {
        LogFormat(msg::kInputOriginNotFinite, label);
        return false;
    }
    const int32_t vertexCount = mesh->positionArray.size();
    for (int32_t i = 0; i < vertexCount; ++i) {
        const Vector3& p = mesh->positionArray[i];
        if (!IsFinite(p)) {
            LogFormat(msg::kInputPositionNotFinite, label, int(i));
            return false;
        }
        // The staging adds the origin into every position in single precision.
        if (!IsFinite(p + mesh->origin)) {
            LogFormat(msg::kInputPositionPlusOriginNotFinite, label, int(i));
            return false;
        }
    }
    // Positions that are numbers but lie beyond the range come after the
    // ones that are not numbers at all.
    for (int32_t i = 0; i < vertexCount; ++i) {
        if (!tol::WithinRange(mesh->positionArray[i] + mesh->origin)) {
            LogFormat(msg::kInputPositionOutOfRange, label, int(i), tol::kMaxCoordinate);
            return false;
        }
    }
    const int32_t triangleCount = mesh->triangleArray.size();
    for (int32_t t = 0; t < triangleCount; ++t) {
        const IndexTriple& tri = mesh->triangleArray[t];
        if (IndexTripleValid(tri, vertexCount))
            continue;
        // The message names the first corner that misses.
        for (int k = 0; k < 3; ++k) {
            if (tri[k] < 0 || tri[k] >= vertexCount) {
                LogFormat(msg::kInputTriangleIndex, label, int(t), int(tri[k]), int(vertexCount));
                return false;
            }
        }
    }
    return true;
}

int32_t CSGOperation::CheckSingleMesh(SingleMesh* m)
{
    if (!m)
        return 0;
    if (m->positionArray.size() == 0 || m->triangleArray.size() == 0)
        return -1;

    const int32_t vertexCount = m->positionArray.size();
    int32_t result = 1;
    // A position beyond the range the operation takes (the one
    // ExecuteCSGOperation refuses) has no normal that float can compute:
    // the mesh is reported as one with a triangle without a normal.
    for (const Vector3& p : m->positionArray)
        if (!tol::WithinRange(p + m->origin))
            result = -2;
    // Every triangle is visited, from the last to the first: the check only
    // reads, and reports whether any triangle lacks a normal.
    for (int32_t t = m->triangleArray.size() - 1; t >= 0; --t) {
        const IndexTriple& tri = m->triangleArray[t];
        if (!IndexTripleValid(tri, vertexCount)) {
            // A corner that does not exist gives the triangle no normal either.
            result = -2;
            continue;
        }
        const Vector3& p0 = m->positionArray[tri[0]];
        Vector3 n = (m->positionArray[tri[1]] - p0).crossProduct(m->positionArray[tri[2]] - p0);
        n.normalise();
        // Normalising brings a proper normal to length 1 and leaves the normal
        // of coinciding or collinear corners at (nearly) zero; a NaN corner
        // fails the comparison too.
        if (!(static_cast<double>(n.length()) >= tol::kMinNormalLength))
            result = -2;
    }
    return result;
}
