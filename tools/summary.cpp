/*
 * Turns a finished run's summary into output, once as indented text lines and once as a single
 * line of JSON. Both forms read the same struct, so a figure added to one usually belongs in the
 * other too. The text functions print straight to the stream they are given, while the JSON
 * functions build an ordered object and return it through one shared dump step. Nothing is
 * measured here and no state is kept: the mesh figures come from MeshStats, and only the choice of
 * wording is made on the spot.
 */
#include "summary.h"

#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "solid_check.h"

namespace {

using Json = nlohmann::ordered_json;

// A JSON number; null for values JSON cannot hold.
Json number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// The indent of -1 keeps the object on one line. The replace handler matters because the default
// one throws on text that is not UTF-8, and file names may hold such bytes.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Used for every entry of "operands" and again for "a" and "b", so the three always have the same
// keys. The ordered type keeps them in the order written here.
Json inputJson(const InputSummary& in)
{
    return Json{{"file", in.file},
                {"meshes", in.meshes},
                {"parts", in.parts},
                {"triangles", in.triangles},
                {"vertices", in.vertices},
                {"read_ms", number(in.readMs)},
                {"check_ms", number(in.checkMs)}};
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

std::string inputText(const InputSummary& in)
{
    return in.file + " (" + std::to_string(in.triangles) + " triangles, " + std::to_string(in.vertices) +
           " vertices)";
}

}  // namespace

// Gives the words for the text report only; BooleanJson writes the bare number. A code not listed
// still gets a text, so the report line is never left without one.
std::string StatusMeaning(int32_t status)
{
    switch (status) {
    case 1: return "solids overlapped; cut and classified";
    case 0: return "bounding boxes disjoint, or no such operation";
    case -1: return "an input mesh was rejected";
    default: return "unknown status";
    }
}

void PrintBooleanText(std::FILE* to, const BooleanSummary& s)
{
    std::string inputs;
    // The separator depends on the place in the list: none before the first, " and " before the
    // last, a comma otherwise. Three operands read "a, b and c", two read "a and b".
    for (size_t i = 0; i < s.operands.size(); ++i)
        inputs += (i == 0 ? "" : i + 1 == s.operands.size() ? " and " : ", ") + inputText(s.operands[i]);
    std::fprintf(to, "meshcsg %s: %s\n", s.operation.c_str(), inputs.c_str());
    const MeshStats& r = s.result;
    // The casts to long long make the 64-bit counts match %lld on platforms where int64_t is a
    // plain long.
    std::fprintf(to, "  result %s: %lld triangles, %lld vertices%s%s\n", s.output.c_str(), (long long)r.triangles,
                 (long long)r.vertices, s.conforming ? " (conforming)" : " (the library's plain form)",
                 s.welded ? " (welded)" : "");
    // An open surface encloses nothing, so its volume figure would mislead; the JSON gives null in
    // the same case.
    if (s.oneSided)
        std::fprintf(to, "  area %.6g (a one-sided result is an open surface: no volume)\n", r.area);
    else
        std::fprintf(to, "  volume %.6g, area %.6g\n", r.volume, r.area);
    std::fprintf(to,
                 "  closed after matching positions: %s (%lld open edges, %lld non-manifold edges, %lld degenerate "
                 "triangles)\n",
                 yesNo(r.closed()), (long long)r.openEdges, (long long)r.nonManifoldEdges,
                 (long long)r.degenerateTriangles);
    std::fprintf(to, "  status %d (%s), operation %.1f ms, total %.1f ms\n", s.status, StatusMeaning(s.status).c_str(),
                 s.operationMs, s.totalMs);
}

std::string BooleanJson(const BooleanSummary& s)
{
    const MeshStats& r = s.result;
    // The "volume" key is there even for a one-sided result, as null, so scripts can rely on
    // finding it.
    Json result{{"file", s.output},
                {"triangles", r.triangles},
                {"vertices", r.vertices},
                {"volume", s.oneSided ? Json(nullptr) : number(r.volume)},
                {"area", number(r.area)},
                {"closed", r.closed()},
                {"open_edges", r.openEdges},
                {"non_manifold_edges", r.nonManifoldEdges},
                {"degenerate_triangles", r.degenerateTriangles},
                {"conforming", s.conforming},
                {"welded", s.welded}};
    Json operands = Json::array();
    for (const InputSummary& in : s.operands)
        operands.push_back(inputJson(in));
    Json j;
    j["operation"] = s.operation;
    // "a" and "b" repeat the first two entries of "operands" under fixed names. Each is left out
    // when there is no such operand, which also keeps the indexing within the vector.
    if (!s.operands.empty())
        j["a"] = inputJson(s.operands[0]);
    if (s.operands.size() > 1)
        j["b"] = inputJson(s.operands[1]);
    j["operands"] = operands;
    j["result"] = result;
    j["status"] = s.status;
    j["operation_ms"] = number(s.operationMs);
    j["operands_ms"] = number(s.operandsMs);
    j["writing_ms"] = number(s.writingMs);
    j["total_ms"] = number(s.totalMs);
    j["notes"] = s.notes;
    j["warnings"] = s.warnings;
    return dump(j);
}

void PrintCheckText(std::FILE* to, const CheckSummary& s)
{
    const MeshStats& m = s.stats;
    std::fprintf(to, "%s: %lld mesh%s, %lld triangles, %lld vertices (%lld distinct positions)\n", s.file.c_str(),
                 (long long)s.meshes, s.meshes == 1 ? "" : "es", (long long)m.triangles, (long long)m.vertices,
                 (long long)m.weldedVertices);
    std::fprintf(to, "  library check: %d (%s)\n", s.verdict, VerdictMeaning(s.verdict).c_str());
    std::fprintf(to, "  closed: %s (%lld open edges, %lld non-manifold edges)\n", yesNo(m.closed()),
                 (long long)m.openEdges, (long long)m.nonManifoldEdges);
    // The tests run from the strongest objection down: the sign of the volume says which way the
    // faces point only once the edges agree and the surface is closed. A closed, consistent mesh
    // of volume 8 reads "consistent, outward", one of -8 "consistent, inward".
    std::fprintf(to, "  orientation: %s (%lld edges run the same way in both triangles), signed volume %.6g\n",
                 !m.consistentlyOriented() ? "inconsistent"
                 : !m.closed()             ? "consistent (open, so no inside to face)"
                 : m.volume > 0            ? "consistent, outward"
                                           : "consistent, inward",
                 (long long)m.misorientedEdges, m.volume);
    std::fprintf(to, "  degenerate triangles: %lld, area %.6g\n", (long long)m.degenerateTriangles, m.area);
    // Without a box the line is left out here, and the key in CheckJson, rather than showing
    // corners that mean nothing.
    if (m.hasBox)
        std::fprintf(to, "  bounding box: (%.6g, %.6g, %.6g) to (%.6g, %.6g, %.6g)\n", m.boxMin[0], m.boxMin[1],
                     m.boxMin[2], m.boxMax[0], m.boxMax[1], m.boxMax[2]);
    if (s.fit()) {
        std::fprintf(to, "  verdict: fit as a solid\n");
    } else {
        std::fprintf(to, "  verdict: NOT fit as a solid:");
        // The problems follow the colon on the same line, parted by semicolons: two of them read
        // "NOT fit as a solid: first; second".
        for (size_t i = 0; i < s.problems.size(); ++i)
            std::fprintf(to, "%s %s", i ? ";" : "", s.problems[i].c_str());
        std::fprintf(to, "\n");
    }
}

std::string CheckJson(const CheckSummary& s)
{
    const MeshStats& m = s.stats;
    Json j{{"file", s.file},
           {"meshes", s.meshes},
           {"triangles", m.triangles},
           {"vertices", m.vertices},
           {"distinct_positions", m.weldedVertices},
           {"library_check", s.verdict},
           {"closed", m.closed()},
           {"open_edges", m.openEdges},
           {"non_manifold_edges", m.nonManifoldEdges},
           {"consistently_oriented", m.consistentlyOriented()},
           {"misoriented_edges", m.misorientedEdges},
           {"volume", number(m.volume)},
           {"area", number(m.area)},
           {"degenerate_triangles", m.degenerateTriangles}};
    if (m.hasBox)
        j["bounding_box"] = Json{{"min", {number(m.boxMin[0]), number(m.boxMin[1]), number(m.boxMin[2])}},
                                 {"max", {number(m.boxMax[0]), number(m.boxMax[1]), number(m.boxMax[2])}}};
    // Derived from the problem list, so "fit" is true exactly when "problems" is an empty array.
    j["fit"] = s.fit();
    j["problems"] = s.problems;
    return dump(j);
}
