// A Boolean of many operands in one call is its balanced fold done as
// two-operand runs through files: the same output file, byte for byte, and
// a closed solid. And what the tool writes it reads back as it wrote it.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_meshes.h"
#include "tool_runner.h"

namespace {

const double kPi = 3.14159265358979323846;

// A closed cylinder about the vertical line through (cx, cy), from z0 up by
// h, with fan caps.
TestMesh Cylinder(float cx, float cy, float r, float z0, float h, int sides)
{
    TestMesh m;
    m.positions.push_back({cx, cy, z0});
    m.positions.push_back({cx, cy, z0 + h});
    for (int j = 0; j < sides; ++j) {
        const double a = 2.0 * kPi * j / sides;
        const float x = cx + r * float(std::cos(a)), y = cy + r * float(std::sin(a));
        m.positions.push_back({x, y, z0});
        m.positions.push_back({x, y, z0 + h});
    }
    auto bot = [&](int j) { return unsigned(2 + 2 * (j % sides)); };
    auto top = [&](int j) { return unsigned(3 + 2 * (j % sides)); };
    for (int j = 0; j < sides; ++j) {
        m.triangles.push_back({0, bot(j + 1), bot(j)});
        m.triangles.push_back({1, top(j), top(j + 1)});
        m.triangles.push_back({bot(j), bot(j + 1), top(j + 1)});
        m.triangles.push_back({bot(j), top(j + 1), top(j)});
    }
    return m;
}

// Volume of a union of axis-aligned boxes, exactly in double: the grid of
// all their bounds, each cell counted once when some box holds it.
double UnionVolume(const std::vector<std::array<std::array<float, 3>, 2>>& boxes)
{
    std::vector<double> cuts[3];
    for (const auto& b : boxes)
        for (int k = 0; k < 3; ++k) {
            cuts[k].push_back(b[0][size_t(k)]);
            cuts[k].push_back(b[1][size_t(k)]);
        }
    for (auto& c : cuts) {
        std::sort(c.begin(), c.end());
        c.erase(std::unique(c.begin(), c.end()), c.end());
    }
    double total = 0.0;
    for (size_t i = 0; i + 1 < cuts[0].size(); ++i)
        for (size_t j = 0; j + 1 < cuts[1].size(); ++j)
            for (size_t k = 0; k + 1 < cuts[2].size(); ++k) {
                const double mid[3] = {0.5 * (cuts[0][i] + cuts[0][i + 1]), 0.5 * (cuts[1][j] + cuts[1][j + 1]),
                                       0.5 * (cuts[2][k] + cuts[2][k + 1])};
                bool held = false;
                for (const auto& b : boxes) {
                    bool in = true;
                    for (int a = 0; a < 3; ++a)
                        in = in && mid[a] > b[0][size_t(a)] && mid[a] < b[1][size_t(a)];
                    held = held || in;
                }
                if (held)
                    total += (cuts[0][i + 1] - cuts[0][i]) * (cuts[1][j + 1] - cuts[1][j]) *
                             (cuts[2][k + 1] - cuts[2][k]);
            }
    return total;
}

}  // namespace

// Eight overlapping boxes, eight overlapping cylinders (a ring), and a ring
// of eight cylinders standing on one plane with one height (their caps in
// two common planes, cut into sliver strips, each cylinder turned by its
// place on the ring), at a few scales and places: one union call over all
// eight writes the file that
// the seven two-operand unions of its balanced fold write, each step read
// from the file the step before wrote. The boxes' volume is checked against
// the exact volume of their union.
TEST(ToolFold, ManyOperandsInOneCallEqualTheirFoldThroughFiles)
{
    struct Frame {
        float scale;
        float shift;
    };
    const Frame frames[] = {{1.0f, 0.0f}, {0.001f, 0.0f}, {1000.0f, 1e4f}};
    for (const Frame& fr : frames)
        for (const char* shape : {"boxes", "cylinders", "cylinders on one plane"}) {
            SCOPED_TRACE(std::string(shape) + " at scale " + std::to_string(fr.scale));
            const bool cylinders = std::string(shape) != "boxes";
            const bool onOnePlane = std::string(shape) == "cylinders on one plane";
            ScratchDir dir;
            std::vector<std::array<std::array<float, 3>, 2>> boxes;
            std::vector<std::string> names;
            for (int i = 0; i < 8; ++i) {
                TestMesh m;
                if (onOnePlane) {
                    const double a = 2.0 * kPi * i / 8;
                    m = StripCappedCylinder(1.5f * float(std::cos(a)), 1.5f * float(std::sin(a)), 0.8f, 0.0f, 1.0f, 64,
                                            a);
                } else if (cylinders) {
                    const double a = 2.0 * kPi * i / 8;
                    m = Cylinder(1.5f * float(std::cos(a)), 1.5f * float(std::sin(a)), 0.8f, 0.05f * float(i),
                                 1.0f + 0.1f * float(i), 32);
                } else {
                    const std::array<float, 3> lo = {0.3f * float(i), 0.2f * float(i % 3), 0.1f * float(i % 2)};
                    const std::array<float, 3> hi = {lo[0] + 1.0f, lo[1] + 1.0f, lo[2] + 1.0f};
                    m = Box(lo, hi, false);
                }
                for (auto& p : m.positions)
                    for (float& c : p)
                        c = c * fr.scale + fr.shift;
                if (!cylinders) {
                    std::array<std::array<float, 3>, 2> b;
                    for (int k = 0; k < 3; ++k) {
                        b[0][size_t(k)] = std::min_element(m.positions.begin(), m.positions.end(), [&](auto& x, auto& y) {
                                              return x[size_t(k)] < y[size_t(k)];
                                          })->at(size_t(k));
                        b[1][size_t(k)] = std::max_element(m.positions.begin(), m.positions.end(), [&](auto& x, auto& y) {
                                              return x[size_t(k)] < y[size_t(k)];
                                          })->at(size_t(k));
                    }
                    boxes.push_back(b);
                }
                names.push_back(dir.file("p" + std::to_string(i) + ".obj"));
                WriteText(names.back(), ObjText({m}));
            }
            std::vector<std::string> all = {"union"};
            all.insert(all.end(), names.begin(), names.end());
            all.insert(all.end(), {"-o", dir.file("all.obj"), "--json"});
            const ToolRun one = RunTool(all);
            ASSERT_EQ(one.exitCode, 0) << one.err;
            EXPECT_TRUE(JsonBool(one.out, "result", "closed")) << one.out;

            // The balanced fold: neighbours first, then pairs of those.
            std::vector<std::string> level = names;
            int step = 0;
            while (level.size() > 1) {
                std::vector<std::string> next;
                for (size_t i = 0; i + 1 < level.size(); i += 2) {
                    next.push_back(dir.file("step" + std::to_string(step++) + ".obj"));
                    const ToolRun run = RunTool({"union", level[i], level[i + 1], "-o", next.back()});
                    ASSERT_EQ(run.exitCode, 0) << run.err;
                }
                level.swap(next);
            }
            EXPECT_EQ(step, 7);
            EXPECT_TRUE(ReadText(dir.file("all.obj")) == ReadText(level[0]))
                << "one call and the fold through files wrote different files";
            if (!cylinders) {
                const double want = UnionVolume(boxes);
                EXPECT_NEAR(JsonNumber(one.out, "result", "volume"), want, 1e-6 * want);
            }
        }
}

// Coordinates whose shortest decimal form the import library's fast number
// reading misses by one float step, in each text format: the tool reads them
// as the nearest floats, so that two disjoint solids come back in the output
// file exactly as they were written.
TEST(ToolFold, WhatTheToolWritesItReadsBackExactly)
{
    ScratchDir dir;
    const TestMesh a = Box({0.39548445f, 1.5051163f, 0.050000012f}, {1.7258358f, 2.2846282f, 1.1000000f}, false);
    // Each coordinate in its shortest decimal form, as the tool writes it.
    auto shortest = [](const std::array<float, 3>& p) {
        std::string line;
        for (float c : p) {
            char buf[32];
            const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, c);
            line += (line.empty() ? "" : " ") + std::string(buf, r.ptr);
        }
        return line + "\n";
    };
    auto faces = [&](const char* prefix, unsigned base) {
        std::string text;
        for (const auto& t : a.triangles)
            text += prefix + std::to_string(t[0] + base) + " " + std::to_string(t[1] + base) + " " +
                    std::to_string(t[2] + base) + "\n";
        return text;
    };
    const std::string n = std::to_string(a.positions.size()), m = std::to_string(a.triangles.size());
    std::string obj, off = "OFF\n" + n + " " + m + " 0\n",
                     ply = "ply\nformat ascii 1.0\nelement vertex " + n +
                           "\nproperty float x\nproperty float y\nproperty float z\nelement face " + m +
                           "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& p : a.positions) {
        obj += "v " + shortest(p);
        off += shortest(p);
        ply += shortest(p);
    }
    obj += faces("f ", 1);
    off += faces("3 ", 0);
    ply += faces("3 ", 0);
    WriteText(dir.file("a.obj"), obj);
    WriteText(dir.file("a.off"), off);
    WriteText(dir.file("a.ply"), ply);
    WriteText(dir.file("far.obj"), ObjText({Box({50, 50, 50}, {51, 51, 51}, false)}));
    const std::set<std::array<float, 3>> wrote(a.positions.begin(), a.positions.end());
    for (const char* name : {"a.obj", "a.off", "a.ply"}) {
        SCOPED_TRACE(name);
        const ToolRun run = RunTool({"difference", dir.file(name), dir.file("far.obj"), "-o", dir.file("out.obj")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The same positions, each the nearest float of what the file says.
        std::set<std::array<float, 3>> read;
        const std::string out = ReadText(dir.file("out.obj"));
        for (size_t at = 0; (at = out.find("\nv ", at)) != std::string::npos;) {
            at += 3;
            std::array<float, 3> p;
            const char* c = out.c_str() + at;
            for (int k = 0; k < 3; ++k) {
                char* end = nullptr;
                p[size_t(k)] = std::strtof(c, &end);
                c = end;
            }
            read.insert(p);
        }
        EXPECT_EQ(read, wrote);
    }
}
