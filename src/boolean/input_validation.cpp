#include "boolean/input_validation.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <meshcsg/SingleMesh.h>

#include "mesh/finite.h"
#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

// One log line from a printf format of messages.h.
void LogFault(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    LogText(line);
}

template <class T>
void EmptyUnlessPerVertex(MeshArray<T>& attribute, int32_t vertexCount)
{
    if (attribute.size() != vertexCount)
        attribute.removeAll();
}

}  // namespace

bool ValidateInputMesh(const SingleMesh* mesh, const char* label)
{
    if (!mesh) {
        LogFault(msg::kInputMeshNull, label);
        return false;
    }
    if (!IsFinite(mesh->origin)) {
        LogFault(msg::kInputOriginNotFinite, label);
        return false;
    }
    const int32_t vertexCount = mesh->positionArray.size();
    for (int32_t i = 0; i < vertexCount; ++i) {
        const Vector3& p = mesh->positionArray[i];
        if (!IsFinite(p)) {
            LogFault(msg::kInputPositionNotFinite, label, int(i));
            return false;
        }
        // The staging adds the origin into every position in single precision.
        if (!IsFinite(p + mesh->origin)) {
            LogFault(msg::kInputPositionPlusOriginNotFinite, label, int(i));
            return false;
        }
    }
    const int32_t triangleCount = mesh->triangleArray.size();
    for (int32_t t = 0; t < triangleCount; ++t) {
        const IndexTriple& tri = mesh->triangleArray[t];
        for (int k = 0; k < 3; ++k) {
            if (tri[k] < 0 || tri[k] >= vertexCount) {
                LogFault(msg::kInputTriangleIndex, label, int(t), int(tri[k]), int(vertexCount));
                return false;
            }
        }
    }
    return true;
}

void PrepareWorkingCopy(SingleMesh& copy)
{
    const int32_t vertexCount = copy.positionArray.size();
    EmptyUnlessPerVertex(copy.normalArray, vertexCount);
    EmptyUnlessPerVertex(copy.colour1Array, vertexCount);
    EmptyUnlessPerVertex(copy.colour2Array, vertexCount);
    EmptyUnlessPerVertex(copy.texture0Array, vertexCount);
    copy.triangle16Array.removeAll();
}
