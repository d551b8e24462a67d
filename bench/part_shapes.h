#pragma once

// Solids of the kind people machine, print and scan, for the part
// benchmarks: a gear wheel with a bore, a hinge leaf, a drilled bracket,
// a scanned relief, and the slabs they are united with. All closed and
// outward wound, vertices shared.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>
#include <meshcsg/SingleMesh.h>

#include "mesh_builders.h"

namespace benchparts {

constexpr double kPi = 3.14159265358979323846;

// A closed loop in the plane z = 0, counter-clockwise.
using Loop = std::vector<std::pair<double, double>>;

// Gear outline: `teeth` teeth, each a root arc, a rising flank, a tip arc and
// a falling flank of `perPart` points each.
inline Loop GearOutline(int teeth, int perPart, double rootRadius, double tipRadius)
{
    Loop loop;
    const double pitch = 2.0 * kPi / teeth;
    for (int t = 0; t < teeth; ++t) {
        const double a0 = t * pitch;
        for (int part = 0; part < 4; ++part)
            for (int k = 0; k < perPart; ++k) {
                const double s = double(k) / perPart;  // along this part
                double angle, radius;
                switch (part) {
                case 0: angle = a0 + 0.3 * pitch * s; radius = rootRadius; break;
                case 1:  // flank: a curve from root to tip, narrowing the tooth
                    angle = a0 + pitch * (0.3 + 0.1 * std::sin(0.5 * kPi * s));
                    radius = rootRadius + (tipRadius - rootRadius) * s;
                    break;
                case 2: angle = a0 + pitch * (0.4 + 0.2 * s); radius = tipRadius; break;
                default:
                    angle = a0 + pitch * (0.6 + 0.1 * (1.0 - std::cos(0.5 * kPi * s)));
                    radius = tipRadius - (tipRadius - rootRadius) * s;
                    break;
                }
                loop.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
            }
    }
    return loop;
}

inline Loop Circle(int sides, double radius, double cx = 0.0, double cy = 0.0)
{
    Loop loop;
    for (int k = 0; k < sides; ++k)
        loop.emplace_back(cx + radius * std::cos(2.0 * kPi * k / sides), cy + radius * std::sin(2.0 * kPi * k / sides));
    return loop;
}

// The ring between `outer` and `inner` (both counter-clockwise, inner inside
// outer, both around the origin) extruded from z = 0 to z = height. The caps
// are zipped between the two loops by angle, the long thin triangles a CAD
// exporter writes for such faces.
inline SingleMesh ExtrudedRing(const Loop& outer, const Loop& inner, double height, const std::string& name)
{
    SingleMesh m(name);
    const int32_t no = int32_t(outer.size()), ni = int32_t(inner.size());
    for (int level = 0; level < 2; ++level) {
        for (const auto& p : outer)
            m.positionArray.add(Vector3(float(p.first), float(p.second), float(level * height)));
        for (const auto& p : inner)
            m.positionArray.add(Vector3(float(p.first), float(p.second), float(level * height)));
    }
    const int32_t levelSize = no + ni;
    auto o = [&](int32_t k, int level) { return level * levelSize + (k % no); };
    auto in = [&](int32_t k, int level) { return level * levelSize + no + (k % ni); };
    for (int32_t k = 0; k < no; ++k) {  // outer wall, facing out
        m.triangleArray.add(IndexTriple(o(k, 0), o(k + 1, 0), o(k + 1, 1)));
        m.triangleArray.add(IndexTriple(o(k, 0), o(k + 1, 1), o(k, 1)));
    }
    for (int32_t k = 0; k < ni; ++k) {  // bore wall, facing the axis
        m.triangleArray.add(IndexTriple(in(k, 0), in(k, 1), in(k + 1, 1)));
        m.triangleArray.add(IndexTriple(in(k, 0), in(k + 1, 1), in(k + 1, 0)));
    }
    // Caps: walk both loops by angle; each step advances the one whose next
    // point comes first.
    auto angleOf = [](const std::pair<double, double>& p) {
        const double a = std::atan2(p.second, p.first);
        return a < 0.0 ? a + 2.0 * kPi : a;
    };
    int32_t i = 0, j = 0;
    while (i < no || j < ni) {
        const double nextO = i < no ? angleOf(outer[size_t((i + 1) % no)]) + (i + 1 >= no ? 2.0 * kPi : 0.0) : 1e9;
        const double nextI = j < ni ? angleOf(inner[size_t((j + 1) % ni)]) + (j + 1 >= ni ? 2.0 * kPi : 0.0) : 1e9;
        if (nextO <= nextI) {
            m.triangleArray.add(IndexTriple(o(i, 1), o(i + 1, 1), in(j, 1)));  // top, facing +z
            m.triangleArray.add(IndexTriple(o(i, 0), in(j, 0), o(i + 1, 0)));  // bottom, facing -z
            ++i;
        } else {
            m.triangleArray.add(IndexTriple(o(i, 1), in(j + 1, 1), in(j, 1)));
            m.triangleArray.add(IndexTriple(o(i, 0), in(j, 0), in(j + 1, 0)));
            ++j;
        }
    }
    return m;
}

// A gear wheel of 60 teeth with a bore, 10 wide, 2 thick.
inline SingleMesh GearWheel()
{
    return ExtrudedRing(GearOutline(60, 6, 4.4, 5.0), Circle(240, 1.2), 2.0, "gear");
}

// A closed relief of n x n cells over [0, 10]^2: a smooth height field of
// waves and bumps on top, a flat grid below, walls between.
inline SingleMesh Relief(int n)
{
    SingleMesh m("relief");
    const double size = 10.0;
    auto height = [&](double x, double y) {
        double h = 2.0 + 0.4 * std::sin(1.3 * x) * std::cos(0.9 * y) + 0.15 * std::sin(4.1 * x + 2.3 * y);
        for (int b = 0; b < 5; ++b) {
            const double bx = 1.5 + 1.7 * b, by = 2.0 + 1.3 * ((b * 7) % 5);
            h += 0.6 * std::exp(-((x - bx) * (x - bx) + (y - by) * (y - by)));
        }
        return h;
    };
    const int32_t side = n + 1;
    for (int level = 0; level < 2; ++level)
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j) {
                const double x = size * i / n, y = size * j / n;
                m.positionArray.add(Vector3(float(x), float(y), level ? float(height(x, y)) : 0.0f));
            }
    auto at = [&](int i, int j, int level) { return level * side * side + i * side + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            m.triangleArray.add(IndexTriple(at(i, j, 1), at(i + 1, j, 1), at(i + 1, j + 1, 1)));
            m.triangleArray.add(IndexTriple(at(i, j, 1), at(i + 1, j + 1, 1), at(i, j + 1, 1)));
            m.triangleArray.add(IndexTriple(at(i, j, 0), at(i + 1, j + 1, 0), at(i + 1, j, 0)));
            m.triangleArray.add(IndexTriple(at(i, j, 0), at(i, j + 1, 0), at(i + 1, j + 1, 0)));
        }
    // Walls: the boundary walked counter-clockwise seen from +z.
    std::vector<std::pair<int, int>> rim;
    for (int i = 0; i < n; ++i)
        rim.emplace_back(i, 0);
    for (int j = 0; j < n; ++j)
        rim.emplace_back(n, j);
    for (int i = n; i > 0; --i)
        rim.emplace_back(i, n);
    for (int j = n; j > 0; --j)
        rim.emplace_back(0, j);
    for (size_t k = 0; k < rim.size(); ++k) {
        const auto p = rim[k], q = rim[(k + 1) % rim.size()];
        const int32_t p0 = at(p.first, p.second, 0), q0 = at(q.first, q.second, 0);
        const int32_t p1 = at(p.first, p.second, 1), q1 = at(q.first, q.second, 1);
        m.triangleArray.add(IndexTriple(p0, q0, q1));
        m.triangleArray.add(IndexTriple(p0, q1, p1));
    }
    return m;
}

// The conforming result of one Boolean, for building parts from simpler
// solids; exits when the library fails (a benchmark input must exist).
inline SingleMesh Combined(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b)
{
    CSGOperation op;
    SingleMesh ca = a, cb = b, plain("plain"), out("part");
    if (op.ExecuteCSGOperation(kind, &ca, &cb, &plain) < 0 || MakeConformingResult(op, plain, &out) < 0) {
        std::fprintf(stderr, "part_shapes: the library failed to build a benchmark part\n");
        std::exit(1);
    }
    return out;
}

// A hinge leaf: a 40 x 20 x 3 plate with four countersunk-free screw holes,
// a knuckle along its far edge and a pin hole through the knuckle.
inline SingleMesh HingeLeaf()
{
    using meshtest::MakeBox;
    using meshtest::MakeCylinder;
    SingleMesh part = MakeBox({0, 0, 0}, {40, 20, 3});
    part = Combined(CSG_Union, part, MakeCylinder({0, 20, 1.5f}, {40, 20, 1.5f}, 2.5f, 48));
    part = Combined(CSG_Difference, part, MakeCylinder({-1, 20, 1.5f}, {41, 20, 1.5f}, 1.0f, 32));
    for (int h = 0; h < 4; ++h) {
        const float x = 6.0f + 9.3f * h, y = 8.0f + (h % 2) * 1.7f;
        part = Combined(CSG_Difference, part, MakeCylinder({x, y, -1}, {x, y, 4}, 1.6f, 32));
    }
    return part;
}

// A bracket: a 40 x 30 x 4 block drilled by a 6 x 4 grid of 64-sided holes.
inline SingleMesh DrilledBracket()
{
    using meshtest::MakeBox;
    using meshtest::MakeCylinder;
    SingleMesh drills("drills");
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 4; ++j) {
            const float x = 4.0f + 6.4f * i, y = 4.5f + 7.0f * j;
            const SingleMesh one = MakeCylinder({x, y, -1}, {x, y, 5}, 1.9f, 64);
            const int32_t base = drills.positionArray.size();
            for (const Vector3& p : one.positionArray)
                drills.positionArray.add(p);
            for (const IndexTriple& t : one.triangleArray)
                drills.triangleArray.add(IndexTriple(base + t[0], base + t[1], base + t[2]));
        }
    return Combined(CSG_Difference, MakeBox({0, 0, 0}, {40, 30, 4}), drills);
}

// A mesh read from a plain OBJ file (v and f lines, polygons fanned), or an
// empty mesh when the file cannot be read.
inline SingleMesh ReadObjSample(const std::string& path)
{
    SingleMesh m("sample");
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f)
        return m;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        if (line[0] == 'v' && line[1] == ' ') {
            float x = 0, y = 0, z = 0;
            if (std::sscanf(line + 2, "%f %f %f", &x, &y, &z) == 3)
                m.positionArray.add(Vector3(x, y, z));
        } else if (line[0] == 'f' && line[1] == ' ') {
            std::vector<int32_t> ids;
            char* p = line + 2;
            for (;;) {
                char* end = nullptr;
                const long v = std::strtol(p, &end, 10);
                if (end == p)
                    break;
                ids.push_back(int32_t(v > 0 ? v - 1 : m.positionArray.size() + v));
                p = end;
                while (*p && *p != ' ' && *p != '\t' && *p != '\n')
                    ++p;  // skip /vt/vn
            }
            for (size_t k = 2; k < ids.size(); ++k)
                m.triangleArray.add(IndexTriple(ids[0], ids[k - 1], ids[k]));
        }
    }
    std::fclose(f);
    for (const IndexTriple& t : m.triangleArray)
        for (int k = 0; k < 3; ++k)
            if (t[k] < 0 || t[k] >= m.positionArray.size()) {
                m.triangleArray.removeAll();
                return m;
            }
    return m;
}

}  // namespace benchparts
