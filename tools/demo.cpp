/*
 * Runs a self-contained tour of the Boolean operations: three generated solids are saved, then
 * each of three pairs goes through the kinds in kKinds. Every completed run prints a table row
 * from the computed statistics, and an accepted result is saved under a name built from its pair
 * and kind. A rejected run is only counted and the loop goes on, while a thrown standard exception
 * ends the demo. Either way the exit code is kExitFailure.
 */
#include "demo.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <meshcsg/CSGOperation.h>

#include "commands.h"
#include "mesh_io.h"
#include "mesh_stats.h"
#include "operation.h"
#include "solids.h"
#include "tool_error.h"

namespace {

struct Kind {
    CSG_OperationType kind;
    const char* name;
};

// Sets the order of the rows within a pair; the name also ends the result's file name, as in
// box-sphere-union.obj.
const Kind kKinds[] = {{CSG_Intersection, "intersection"},
                       {CSG_Union, "union"},
                       {CSG_Difference, "difference"},
                       {CSG_AinB, "inside"},
                       {CSG_AoutB, "outside"}};

struct Solid {
    const char* name;
    SingleMesh mesh;
};

}  // namespace

int RunDemo(const std::string& dir)
{
    namespace fs = std::filesystem;
    try {
        std::error_code ec;
        // An existing directory is no error here. The test below decides by whether the directory
        // is there, and ec only supplies the reason when it is not.
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir))
            throw ToolError(dir, "cannot create the directory" + (ec ? ": " + ec.message() : std::string()));

        Solid solids[3] = {
            {"box", MakeBox(Vector3(-1, -1, -1), Vector3(1, 1, 1))},
            {"sphere", MakeUvSphere(Vector3(0.5f, 0.5f, 0.5f), 1.0f, 16, 32)},
            {"cylinder", MakeCylinder(Vector3(0, 0, -1.5f), 0.5f, 3.0f, 32)},
        };
        for (Solid& s : solids)
            WriteMeshFile((fs::path(dir) / (std::string(s.name) + ".obj")).string(), s.mesh);

        // Indices into solids: {0, 2} is box with cylinder. The first is operand A, which matters
        // for difference, inside and outside.
        const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        std::printf("%-16s %-13s %9s %11s %11s %7s %7s %9s\n", "case", "kind", "triangles", "volume", "area",
                    "closed", "status", "time_ms");
        int failures = 0;
        for (const auto& p : pairs) {
            Solid& a = solids[p[0]];
            Solid& b = solids[p[1]];
            const std::string name = std::string(a.name) + "-" + b.name;
            for (const Kind& k : kKinds) {
                SingleMesh result("result");
                const OperationOutcome o = RunOperation(k.kind, a.mesh, b.mesh, false, &result);
                const int32_t status = o.status;
                const MeshStats st = ComputeMeshStats(result);
                // The one-sided selections are open surfaces: no volume to report.
                const bool oneSided = k.kind == CSG_AinB || k.kind == CSG_AoutB;
                char volume[32] = "-";
                if (!oneSided)
                    std::snprintf(volume, sizeof volume, "%.5f", st.volume);
                std::printf("%-16s %-13s %9lld %11s %11.5f %7s %7d %9.2f\n", name.c_str(), k.name,
                            (long long)st.triangles, volume, st.area, st.closed() ? "yes" : "no", status,
                            o.milliseconds);
                // Checked after the row is printed, so a rejected run still shows its status but
                // writes no result file.
                if (o.failed) {
                    ++failures;
                    continue;
                }
                WriteMeshFile((fs::path(dir) / (name + "-" + k.name + ".obj")).string(), result);
            }
        }
        std::printf("inputs and results written to %s\n", dir.c_str());
        if (failures > 0) {
            std::fprintf(stderr, "meshcsg: error: demo: %d operations were rejected by the library\n", failures);
            return kExitFailure;
        }
        return kExitOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}
