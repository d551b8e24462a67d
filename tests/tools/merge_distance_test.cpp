// --merge-distance: a cube whose faces were written with rounding noise
// (each face with corners of its own, a few float steps off the others')
// is open; the refusal names the smallest distance of the 1, 2, 5 series
// that closes it, and with that distance it is a sound solid.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

// Box lo..hi with four corners per face, each coordinate moved by up to
// three float steps, differently for each copy of a corner.
TestMesh noisyBox(std::array<float, 3> lo, std::array<float, 3> hi)
{
    TestMesh m = Box(lo, hi, true);
    m.normals.clear();
    m.texcoords.clear();
    m.colours[0].clear();
    m.colours[1].clear();
    for (size_t v = 0; v < m.positions.size(); ++v)
        for (size_t k = 0; k < 3; ++k) {
            float& c = m.positions[v][k];
            const int steps = int((v * 5 + k * 3) % 7) - 3;
            for (int s = 0; s < std::abs(steps); ++s)
                c = std::nextafter(c, steps > 0 ? INFINITY : -INFINITY);
        }
    return m;
}

// The distance named in "--merge-distance D"; 0 when absent.
double namedDistance(const std::string& text)
{
    const std::string key = "--merge-distance ";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return 0.0;
    return std::strtod(text.c_str() + at + key.size(), nullptr);
}

// The member of the 1, 2, 5 series below d.
double seriesBelow(double d)
{
    const double decade = std::pow(10.0, std::floor(std::log10(d) + 1e-9));
    const double m = d / decade;
    return m < 1.5 ? decade / 2.0 : m < 3.0 ? decade : 2.0 * decade;
}

std::string text(double d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", d);
    return buf;
}

}  // namespace

TEST(ToolMergeDistance, FloatNoiseGapsCloseAtTheNamedDistance)
{
    const struct {
        float scale, shift;
    } places[] = {{1.0f, 0.0f}, {0.001f, 0.0f}, {1000.0f, 1e4f}, {1.0f, 1e4f}};
    for (const auto& p : places) {
        SCOPED_TRACE("scale " + std::to_string(p.scale) + " shift " + std::to_string(p.shift));
        ScratchDir dir;
        // Away from 0, where float steps would be far finer than elsewhere.
        const float lo = p.shift + p.scale, hi = p.shift + 2.0f * p.scale;
        WriteText(dir.file("noisy.obj"), ObjText({noisyBox({lo, lo, lo}, {hi, hi, hi})}));
        const float b0 = lo + 0.5f * p.scale, b1 = lo + 0.25f * p.scale, b2 = lo + 0.75f * p.scale,
                    b3 = lo + 1.5f * p.scale;
        WriteText(dir.file("bar.obj"), ObjText({Box({b0, b1, b1}, {b3, b2, b2}, false)}));

        ToolRun check = RunTool({"check", dir.file("noisy.obj")});
        EXPECT_EQ(check.exitCode, 3) << check.out;
        // The verdict is the shared one; the distance comes in a note.
        EXPECT_NE(check.out.find("24 open edges"), std::string::npos) << check.out;
        const double d = namedDistance(check.err);
        ASSERT_GT(d, 0.0) << check.err;
        // No more than the noise: six float steps across, at the box's far corner.
        EXPECT_LT(d, 2.5 * 6.0 * std::sqrt(3.0) * (std::nextafter(hi, INFINITY) - hi)) << check.err;
        EXPECT_EQ(RunTool({"check", dir.file("noisy.obj"), "--merge-distance", text(d)}).exitCode, 0);
        EXPECT_EQ(RunTool({"check", dir.file("noisy.obj"), "--merge-distance", text(seriesBelow(d))}).exitCode, 3);

        // The Boolean's refusal names the same distance, and runs with it.
        ToolRun refused = RunTool({"difference", dir.file("noisy.obj"), dir.file("bar.obj"), "-o", dir.file("o.obj")});
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_NE(refused.err.find("open edges that --merge-distance " + text(d) + " closes"), std::string::npos)
            << refused.err;
        ToolRun run = RunTool({"difference", dir.file("noisy.obj"), dir.file("bar.obj"), "-o", dir.file("o.obj"),
                               "--merge-distance", text(d), "--json"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("note: " + dir.file("noisy.obj") + ": merged positions closer than"), std::string::npos)
            << run.err;
        EXPECT_TRUE(JsonBool(run.out, "result", "closed")) << run.out;
        const double cube = double(p.scale) * p.scale * p.scale;
        // Each face may lie a few float steps off its place.
        const double noise = 18.0 * (std::nextafter(hi, INFINITY) - hi) / p.scale;
        EXPECT_NEAR(JsonNumber(run.out, "result", "volume") / cube, 1.0 - 0.5 * 0.25, std::max(1e-6, noise))
            << run.out;
    }
}

TEST(ToolMergeDistance, RealHolesGetNoDistanceAndWrongDistancesAreUsageErrors)
{
    ScratchDir dir;
    TestMesh open = Box({0, 0, 0}, {1, 1, 1}, false);
    open.triangles.pop_back();
    WriteText(dir.file("open.obj"), ObjText({open}));
    ToolRun check = RunTool({"check", dir.file("open.obj")});
    EXPECT_EQ(check.exitCode, 3);
    EXPECT_NE(check.out.find("3 open edges"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("--merge-distance"), std::string::npos) << check.out;
    EXPECT_EQ(check.err.find("--merge-distance"), std::string::npos) << check.err;
    for (const char* wrong : {"-1", "nan", "x"}) {
        ToolRun run = RunTool({"check", dir.file("open.obj"), "--merge-distance", wrong});
        EXPECT_EQ(run.exitCode, 2) << wrong;
        EXPECT_NE(run.err.find("--merge-distance"), std::string::npos) << run.err;
    }
}
