#include "commands.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include <meshcsg/SuperMesh.h>

#include "library_log.h"
#include "mesh_io.h"
#include "mesh_stats.h"
#include "summary.h"
#include "tool_error.h"
#include "weld.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The solid a super mesh stands for, gathered the way the super-mesh
// operation gathers it: the first mesh, then every further one that is part
// of the solid.
SingleMesh gatherSolid(const SuperMesh& file)
{
    SingleMesh solid("solid");
    if (file.getSingleMeshNum() == 0)
        return solid;
    solid = *file.getSingleMesh(0);
    for (uint32_t i = 1; i < file.getSingleMeshNum(); ++i)
        if (file.getSingleMesh(i)->meshType == SingleMesh::kSolidPartType)
            solid.merge(file.getSingleMesh(i));
    return solid;
}

InputSummary describeInput(const std::string& path, const SuperMesh& file, const SingleMesh& solid)
{
    InputSummary in;
    in.file = path;
    in.meshes = file.getSingleMeshNum();
    in.triangles = solid.triangleCount();
    in.vertices = solid.vertexCount();
    return in;
}

// Refuses, naming the file, a solid that the library would not take.
void requireUsable(const std::string& path, SingleMesh& solid)
{
    CSGOperation op;
    const int32_t verdict = op.CheckSingleMesh(&solid);
    if (verdict != 1)
        throw ToolError(path, "the library rejects this mesh: " + VerdictMeaning(verdict) +
                                  " (run 'meshcsg check " + path + "' for details)");
    for (int32_t i = 0; i < solid.vertexCount(); ++i) {
        const Vector3& p = solid.positionArray[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw ToolError(path, "unusable as a solid: vertex " + std::to_string(i) +
                                      " has a position that is not a finite number");
    }
}

}  // namespace

int RunBoolean(const BooleanOptions& o)
{
    const Clock::time_point start = Clock::now();
    try {
        CheckWritablePath(o.output);

        SuperMesh fileA, fileB;
        ReadMeshFile(o.a, fileA);
        ReadMeshFile(o.b, fileB);
        SingleMesh solidA = gatherSolid(fileA);
        SingleMesh solidB = gatherSolid(fileB);
        requireUsable(o.a, solidA);
        requireUsable(o.b, solidB);

        LibraryLog log;
        CSGOperation op;
        SingleMesh singleResult("result");
        SuperMesh superResult;
        const SingleMesh* result = &singleResult;
        const Clock::time_point opStart = Clock::now();
        int32_t status;
        if (fileA.getSingleMeshNum() == 1 && fileB.getSingleMeshNum() == 1) {
            status = op.ExecuteCSGOperation(o.kind, fileA.getSingleMesh(0), fileB.getSingleMesh(0), &singleResult);
        } else {
            status = op.ExecuteCSGOperation(o.kind, &fileA, &fileB, &superResult);
            result = superResult.getSingleMesh(superResult.getSingleMeshNum() - 1);
        }
        const double opMs = millisecondsSince(opStart);
        if (status < 0 || !result) {
            const std::string why = log.joined();
            throw ToolError(o.a + " and " + o.b, "the library rejected the input (status " + std::to_string(status) +
                                                     (why.empty() ? ")" : "): " + why));
        }

        SingleMesh welded;
        if (o.weld) {
            welded = WeldVertices(*result);
            result = &welded;
        }
        const MeshStats stats = ComputeMeshStats(*result);
        WriteMeshFile(o.output, *result);

        BooleanSummary s;
        s.operation = o.command;
        s.a = describeInput(o.a, fileA, solidA);
        s.b = describeInput(o.b, fileB, solidB);
        s.output = o.output;
        s.triangles = stats.triangles;
        s.vertices = stats.vertices;
        s.volume = stats.volume;
        s.area = stats.area;
        s.closed = stats.closed();
        s.welded = o.weld;
        s.status = status;
        s.operationMs = opMs;
        s.totalMs = millisecondsSince(start);
        PrintBooleanText(stderr, s);
        if (o.json)
            std::printf("%s\n", BooleanJson(s).c_str());
        return kExitOk;
    } catch (const ToolError& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}

int RunCheck(const std::string& path, bool json)
{
    try {
        SuperMesh file;
        ReadMeshFile(path, file);
        SingleMesh solid = gatherSolid(file);

        CheckSummary s;
        s.file = path;
        s.meshes = file.getSingleMeshNum();
        {
            CSGOperation op;
            s.verdict = op.CheckSingleMesh(&solid);
        }
        s.stats = ComputeMeshStats(solid);
        const MeshStats& m = s.stats;
        if (s.verdict != 1)
            s.problems.push_back("the library rejects it (" + VerdictMeaning(s.verdict) + ")");
        if (m.openEdges > 0)
            s.problems.push_back(std::to_string(m.openEdges) + " open edges");
        if (m.nonManifoldEdges > 0)
            s.problems.push_back(std::to_string(m.nonManifoldEdges) + " non-manifold edges");
        if (m.misorientedEdges > 0)
            s.problems.push_back("inconsistent orientation (" + std::to_string(m.misorientedEdges) + " edges)");
        else if (m.closed() && std::isfinite(m.volume) && !(m.volume > 0.0))
            s.problems.push_back("wound inward (signed volume " + std::to_string(m.volume) + ")");
        if (m.degenerateTriangles > 0)
            s.problems.push_back(std::to_string(m.degenerateTriangles) + " degenerate triangles");
        for (int32_t i = 0; i < solid.vertexCount(); ++i) {
            const Vector3& p = solid.positionArray[i];
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
                s.problems.push_back("positions that are not finite numbers");
                break;
            }
        }
        PrintCheckText(json ? stderr : stdout, s);
        if (json)
            std::printf("%s\n", CheckJson(s).c_str());
        return s.fit() ? kExitOk : kExitUnfit;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}
