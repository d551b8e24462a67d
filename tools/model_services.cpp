#include "model_services.h"

#include <mutex>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/SuperMesh.h>

#include "mesh_io.h"
#include "mesh_stats.h"
#include "solid_check.h"
#include "tool_error.h"

ModelServices MeshFileServices()
{
    ModelServices s;
    // A reader that forks its parsing child reads one file at a time, and
    // only while no other thread runs; fresh starts of the program may be
    // made from several threads at once.
    s.readsInParallel = ParsesInFreshProcesses();
    s.readSolid = [](const std::string& path) {
        static std::mutex reading;
        std::unique_lock<std::mutex> lock(reading, std::defer_lock);
        if (!ParsesInFreshProcesses())
            lock.lock();
        SuperMesh file;
        ReadMeshFile(path, file);
        return GatherSolid(file);
    };
    s.prepareOperand = [](const SingleMesh& leaf, std::vector<std::string>* notes) {
        PreparedSolid prepared = PrepareOperand(leaf);
        if (!prepared.faults.empty())
            throw ToolError("", UnfitText(prepared.faults));
        notes->insert(notes->end(), prepared.notes.begin(), prepared.notes.end());
        CSGOperation check;
        const int32_t verdict = check.CheckSingleMesh(&prepared.mesh);
        if (verdict != 1)
            throw ToolError("", LibraryRejectText(verdict));
        return prepared.mesh;
    };
    s.measure = [](const SingleMesh& mesh) {
        const MeshStats st = ComputeMeshStats(mesh);
        MeshMeasure m;
        m.closed = st.closed() && st.consistentlyOriented();
        m.volume = st.volume;
        m.area = st.area;
        m.openEdges = st.openEdges;
        m.nonManifoldEdges = st.nonManifoldEdges;
        return m;
    };
    return s;
}
