#include "summary.h"

#include <cmath>
#include <cstdio>

namespace {

// A JSON number; null for values JSON cannot hold.
std::string numberText(double v)
{
    if (!std::isfinite(v))
        return "null";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// Builds one JSON object; keys are given in order, values escaped.
class JsonObject {
public:
    JsonObject& key(const char* k)
    {
        mText += mFirst ? "" : ",";
        mFirst = false;
        mText += quote(k) + ":";
        return *this;
    }
    JsonObject& str(const char* k, const std::string& v) { return key(k).raw(quote(v)); }
    JsonObject& num(const char* k, double v) { return key(k).raw(numberText(v)); }
    JsonObject& integer(const char* k, int64_t v) { return key(k).raw(std::to_string(v)); }
    JsonObject& boolean(const char* k, bool v) { return key(k).raw(v ? "true" : "false"); }
    JsonObject& raw(const std::string& v)
    {
        mText += v;
        return *this;
    }
    std::string done() const { return "{" + mText + "}"; }

    static std::string quote(const std::string& s)
    {
        std::string q = "\"";
        for (unsigned char c : s) {
            switch (c) {
            case '"': q += "\\\""; break;
            case '\\': q += "\\\\"; break;
            case '\n': q += "\\n"; break;
            case '\r': q += "\\r"; break;
            case '\t': q += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    q += buf;
                } else {
                    q += char(c);
                }
            }
        }
        return q + "\"";
    }

private:
    std::string mText;
    bool mFirst = true;
};

std::string inputJson(const InputSummary& in)
{
    return JsonObject()
        .str("file", in.file)
        .integer("meshes", in.meshes)
        .integer("triangles", in.triangles)
        .integer("vertices", in.vertices)
        .done();
}

const char* yesNo(bool b) { return b ? "yes" : "no"; }

}  // namespace

std::string StatusMeaning(int32_t status)
{
    switch (status) {
    case 1: return "solids overlapped; cut and classified";
    case 0: return "bounding boxes disjoint, or no such operation";
    case -1: return "an input mesh was rejected";
    default: return "unknown status";
    }
}

std::string VerdictMeaning(int32_t verdict)
{
    switch (verdict) {
    case 1: return "usable";
    case 0: return "no mesh";
    case -1: return "no positions or no triangles";
    case -2: return "a triangle has no normal (collinear or coinciding corners)";
    default: return "unknown verdict";
    }
}

void PrintBooleanText(std::FILE* to, const BooleanSummary& s)
{
    std::fprintf(to, "meshcsg %s: %s (%lld triangles, %lld vertices) and %s (%lld triangles, %lld vertices)\n",
                 s.operation.c_str(), s.a.file.c_str(), (long long)s.a.triangles, (long long)s.a.vertices,
                 s.b.file.c_str(), (long long)s.b.triangles, (long long)s.b.vertices);
    std::fprintf(to, "  result %s: %lld triangles, %lld vertices%s\n", s.output.c_str(), (long long)s.triangles,
                 (long long)s.vertices, s.welded ? " (welded)" : "");
    std::fprintf(to, "  volume %.6g, area %.6g, closed after welding positions: %s\n", s.volume, s.area,
                 yesNo(s.closed));
    std::fprintf(to, "  status %d (%s), operation %.1f ms, total %.1f ms\n", s.status, StatusMeaning(s.status).c_str(),
                 s.operationMs, s.totalMs);
}

std::string BooleanJson(const BooleanSummary& s)
{
    std::string result = JsonObject()
                             .str("file", s.output)
                             .integer("triangles", s.triangles)
                             .integer("vertices", s.vertices)
                             .num("volume", s.volume)
                             .num("area", s.area)
                             .boolean("closed", s.closed)
                             .boolean("welded", s.welded)
                             .done();
    return JsonObject()
        .str("operation", s.operation)
        .key("a").raw(inputJson(s.a))
        .key("b").raw(inputJson(s.b))
        .key("result").raw(result)
        .integer("status", s.status)
        .num("operation_ms", s.operationMs)
        .num("total_ms", s.totalMs)
        .done();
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
    std::fprintf(to, "  orientation: %s (%lld edges run the same way in both triangles), signed volume %.6g\n",
                 !m.consistentlyOriented() ? "inconsistent"
                 : !m.closed()             ? "consistent (open, so no inside to face)"
                 : m.volume > 0            ? "consistent, outward"
                                           : "consistent, inward",
                 (long long)m.misorientedEdges, m.volume);
    std::fprintf(to, "  degenerate triangles: %lld, area %.6g\n", (long long)m.degenerateTriangles, m.area);
    if (m.hasBox)
        std::fprintf(to, "  bounding box: (%.6g, %.6g, %.6g) to (%.6g, %.6g, %.6g)\n", m.boxMin[0], m.boxMin[1],
                     m.boxMin[2], m.boxMax[0], m.boxMax[1], m.boxMax[2]);
    if (s.fit()) {
        std::fprintf(to, "  verdict: fit as a solid\n");
    } else {
        std::fprintf(to, "  verdict: NOT fit as a solid:");
        for (size_t i = 0; i < s.problems.size(); ++i)
            std::fprintf(to, "%s %s", i ? ";" : "", s.problems[i].c_str());
        std::fprintf(to, "\n");
    }
}

std::string CheckJson(const CheckSummary& s)
{
    const MeshStats& m = s.stats;
    std::string problems = "[";
    for (size_t i = 0; i < s.problems.size(); ++i)
        problems += (i ? "," : "") + JsonObject::quote(s.problems[i]);
    problems += "]";
    JsonObject o;
    o.str("file", s.file)
        .integer("meshes", s.meshes)
        .integer("triangles", m.triangles)
        .integer("vertices", m.vertices)
        .integer("distinct_positions", m.weldedVertices)
        .integer("library_check", s.verdict)
        .boolean("closed", m.closed())
        .integer("open_edges", m.openEdges)
        .integer("non_manifold_edges", m.nonManifoldEdges)
        .boolean("consistently_oriented", m.consistentlyOriented())
        .integer("misoriented_edges", m.misorientedEdges)
        .num("volume", m.volume)
        .num("area", m.area)
        .integer("degenerate_triangles", m.degenerateTriangles);
    if (m.hasBox) {
        auto triple = [](const double* v) {
            return "[" + numberText(v[0]) + "," + numberText(v[1]) + "," + numberText(v[2]) + "]";
        };
        o.key("bounding_box").raw("{\"min\":" + triple(m.boxMin) + ",\"max\":" + triple(m.boxMax) + "}");
    }
    return o.boolean("fit", s.fit()).key("problems").raw(problems).done();
}
