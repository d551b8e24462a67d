// The text writers: every float as its shortest text that reads back to the
// same float ("0" for either zero), every index as written, the same bytes
// wherever a number falls against the writer's blocks.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mesh_writers.h"
#include "tool_runner.h"

namespace {

uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Floats that are hard to write: both zeros, the least and largest
// magnitudes, subnormals, neighbours of round numbers, long shortest forms.
std::vector<float> awkwardFloats()
{
    std::vector<float> v = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, 1e-45f, -1.17549435e-38f, 1.17549421e-38f,
                            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            16777216.0f, 16777218.0f, 3.4028232e38f, 1e7f, 9999999.0f, 1.00000012f,
                            0.99999994f, 1e-7f, 123456.79f, -2.5e-10f, 8.589973e9f, 3.1415927f};
    std::mt19937 rng(11u);
    while (v.size() < 4096) {
        const uint32_t b = uint32_t(rng());
        float f;
        std::memcpy(&f, &b, sizeof f);
        if (std::isfinite(f))
            v.push_back(f);
    }
    return v;
}

// A mesh of `count` vertices whose attributes run through `values`, and a
// triangle per three vertices.
SingleMesh meshOf(const std::vector<float>& values, int32_t count)
{
    SingleMesh m("floats");
    size_t k = 0;
    auto next = [&] { return values[k++ % values.size()]; };
    for (int32_t i = 0; i < count; ++i) {
        m.positionArray.add(Vector3(next(), next(), next()));
        m.normalArray.add(Vector3(next(), next(), next()));
        m.texture0Array.add(Vector2(next(), next()));
        m.colour1Array.add(ColourValue(next(), next(), next(), next()));
    }
    for (int32_t i = 0; i + 2 < count; i += 3)
        m.triangleArray.add(IndexTriple(i, i + 2, i + 1));
    return m;
}

// The text a float must be written as.
std::string expected(float f)
{
    if (f == 0.0f)
        return "0";
    char buf[32];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, f).ptr);
}

}  // namespace

TEST(ToolTextWriters, EveryFloatIsItsShortestTextAndReadsBackTheSameAcrossBlocks)
{
    // About 70,000 vertices: several of the writer's blocks in each format.
    const std::vector<float> values = awkwardFloats();
    const SingleMesh mesh = meshOf(values, 70001);
    ScratchDir dir;
    const struct {
        const char* file;
        void (*write)(const std::string&, const SingleMesh&);
    } formats[] = {{"out.obj", WriteObj}, {"out.off", WriteOff}, {"out.ply", WritePly}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.file);
        const std::string path = dir.file(f.file);
        f.write(path, mesh);
        const std::string text = ReadText(path);
        ASSERT_GT(text.size(), size_t(3) << 20);
        // Every vertex line in the order of the vertices, and what each
        // format puts there.
        std::istringstream lines(text);
        std::string line;
        std::vector<std::vector<float>> rows;  // the floats of each vertex line
        std::vector<std::string> faces;
        bool inBody = std::string(f.file) != "out.ply";
        int lineNo = 0;
        while (std::getline(lines, line)) {
            ++lineNo;
            if (!inBody) {
                inBody = line == "end_header";
                continue;
            }
            if (std::string(f.file) == "out.off" && lineNo <= 2)
                continue;
            std::istringstream words(line);
            std::string w;
            words >> w;
            const bool objVertex = w == "v" || w == "vt" || w == "vn";
            if (w == "f" || w == "#" || w == "o" || (w == "3" && line.find('.') == std::string::npos &&
                                                     line.find('e') == std::string::npos &&
                                                     rows.size() >= size_t(mesh.vertexCount()))) {
                if (w == "f" || w == "3")
                    faces.push_back(line);
                continue;
            }
            std::vector<float> row;
            if (!objVertex) {
                words.clear();
                words.str(line);
            }
            while (words >> w) {
                float v = 0.0f;
                const std::from_chars_result r = std::from_chars(w.data(), w.data() + w.size(), v);
                ASSERT_TRUE(r.ec == std::errc() && r.ptr == w.data() + w.size()) << w << " in line " << lineNo;
                ASSERT_EQ(w, expected(v)) << "line " << lineNo;
                row.push_back(v);
            }
            rows.push_back(row);
        }
        // Each float read back is the one written, bit for bit (zeros as +0).
        const int32_t nv = mesh.vertexCount();
        auto same = [](float written, float read) {
            return written == 0.0f ? bitsOf(read) == 0u : bitsOf(written) == bitsOf(read);
        };
        std::vector<std::vector<float>> want(static_cast<size_t>(nv));
        for (int32_t i = 0; i < nv; ++i) {
            const Vector3& p = mesh.positionArray[i];
            const Vector3& n = mesh.normalArray[i];
            const Vector2& t = mesh.texture0Array[i];
            const ColourValue& c = mesh.colour1Array[i];
            want[size_t(i)] = {p.x, p.y, p.z};
            if (std::string(f.file) == "out.ply")
                want[size_t(i)].insert(want[size_t(i)].end(), {n.x, n.y, n.z, t.x, t.y, c.r, c.g, c.b, c.a});
            if (std::string(f.file) == "out.obj")
                want[size_t(i)].insert(want[size_t(i)].end(), {c.r, c.g, c.b});
        }
        if (std::string(f.file) == "out.obj") {
            // v x y z r g b, then vt u v, then vn x y z.
            ASSERT_EQ(rows.size(), size_t(3 * nv));
            for (int32_t i = 0; i < nv; ++i) {
                rows[size_t(i)].insert(rows[size_t(i)].end(), rows[size_t(nv + i)].begin(),
                                       rows[size_t(nv + i)].end());
                rows[size_t(i)].insert(rows[size_t(i)].end(), rows[size_t(2 * nv + i)].begin(),
                                       rows[size_t(2 * nv + i)].end());
                const Vector3& n = mesh.normalArray[i];
                const Vector2& t = mesh.texture0Array[i];
                want[size_t(i)].insert(want[size_t(i)].end(), {t.x, t.y, n.x, n.y, n.z});
            }
        } else {
            ASSERT_EQ(rows.size(), size_t(nv));
        }
        for (int32_t i = 0; i < nv; ++i) {
            ASSERT_EQ(rows[size_t(i)].size(), want[size_t(i)].size()) << "vertex " << i;
            for (size_t k = 0; k < want[size_t(i)].size(); ++k)
                ASSERT_TRUE(same(want[size_t(i)][k], rows[size_t(i)][k]))
                    << "vertex " << i << " value " << k << ": " << want[size_t(i)][k];
        }
        // The triangles, each as the format writes it.
        ASSERT_EQ(faces.size(), size_t(mesh.triangleCount()));
        for (int32_t t = 0; t < mesh.triangleCount(); t += 997) {
            const IndexTriple& tri = mesh.triangleArray[t];
            std::string line;
            if (std::string(f.file) == "out.obj") {
                line = "f";
                for (int k = 0; k < 3; ++k) {
                    const std::string i = std::to_string(tri[k] + 1);
                    line += " " + i + "/" + i + "/" + i;
                }
            } else {
                line = "3 " + std::to_string(tri[0]) + " " + std::to_string(tri[1]) + " " + std::to_string(tri[2]);
            }
            EXPECT_EQ(faces[size_t(t)], line);
        }
    }
}
