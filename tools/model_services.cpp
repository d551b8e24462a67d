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
    s.readSolid = [](const std::string& path) {
        // The reader parses in a child process: one at a time.
        static std::mutex reading;
        std::lock_guard<std::mutex> lock(reading);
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
