// Many copies of one triangle: which triangles repeat another, and a Boolean
// with n copies is the Boolean with one copy, the copy's pieces n-fold.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include <meshcsg/CSGOperation.h>

#include "boolean_call.h"
#include "mesh/repeated_triangles.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;

namespace {

// One triangle per corner triple, each with vertices of its own.
SingleMesh Triangles(const std::vector<std::array<Vector3, 3>>& tris)
{
    SingleMesh m("tris");
    for (const auto& t : tris) {
        const int32_t base = m.positionArray.size();
        for (const Vector3& p : t)
            m.positionArray.add(p);
        m.triangleArray.add(IndexTriple(base, base + 1, base + 2));
    }
    return m;
}

SingleMesh Copies(const std::array<Vector3, 3>& t, int n)
{
    return Triangles(std::vector<std::array<Vector3, 3>>(size_t(n), t));
}

// Area of the part of triangle t inside the box [mn, mx], by clipping the
// triangle with the box's six half-spaces in double precision.
double AreaInsideBox(const std::array<Vector3, 3>& t, const Vector3& mn, const Vector3& mx)
{
    std::vector<DVec> poly{ToD(t[0]), ToD(t[1]), ToD(t[2])};
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            const double bound = side ? double(mx[axis]) : double(mn[axis]);
            auto outside = [&](const DVec& p) {
                const double c = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
                return side ? c - bound : bound - c;  // > 0 outside
            };
            std::vector<DVec> next;
            for (size_t i = 0; i < poly.size(); ++i) {
                const DVec& a = poly[i];
                const DVec& b = poly[(i + 1) % poly.size()];
                const double da = outside(a), db = outside(b);
                if (da <= 0)
                    next.push_back(a);
                if ((da < 0 && db > 0) || (da > 0 && db < 0)) {
                    const double s = da / (da - db);
                    next.push_back({a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)});
                }
            }
            poly.swap(next);
        }
    DVec sum{0, 0, 0};
    for (size_t i = 2; i < poly.size(); ++i) {
        const DVec c = Cross(Sub(poly[i - 1], poly[0]), Sub(poly[i], poly[0]));
        sum = {sum.x + c.x, sum.y + c.y, sum.z + c.z};
    }
    return 0.5 * Len(sum);
}

using TriangleKey = std::array<double, 9>;

// How often each triangle (its three positions, in order) occurs in m.
std::map<TriangleKey, int> Multiplicities(const SingleMesh& m)
{
    std::map<TriangleKey, int> out;
    for (int32_t t = 0; t < m.triangleCount(); ++t) {
        const auto c = Corners(m, t);
        ++out[TriangleKey{c[0].x, c[0].y, c[0].z, c[1].x, c[1].y, c[1].z, c[2].x, c[2].y, c[2].z}];
    }
    return out;
}

}  // namespace

TEST(RepeatedTriangles, RotationsRepeatReverseAndOtherCornersDoNot)
{
    const Vector3 a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    SingleMesh m = Triangles({{a, b, c},
                              {b, c, a},                     // a rotation: repeats 0
                              {c, b, a},                     // reversed: faces the other way
                              {Vector3(-0.0f, 0, 0), b, c},  // -0 is 0: repeats 0
                              {a, b, Vector3(0, 1, 1e-7f)},  // another corner
                              {a, c, b},                     // repeats 2
                              {a, b, c}});
    m.triangleArray.add(IndexTriple(0, 1, 99));  // names a missing vertex
    std::vector<int32_t> candidates{6, 5, 4, 3, 2, 1, 0, 7};
    DropRepeats(m, candidates, 0);
    EXPECT_EQ(candidates, (std::vector<int32_t>{4, 2, 0, 7}));
    // Short lists pass unchecked.
    std::vector<int32_t> few{1, 0};
    DropRepeats(m, few);
    EXPECT_EQ(few, (std::vector<int32_t>{1, 0}));
}

// A Boolean of a box with n copies of one triangle gives every triangle of
// the Boolean with one copy: the box's pieces once, the copy's pieces n
// times. Where the copies cross the box, the area they add is n - 1 times
// the part of the triangle the kind keeps, by exact clipping.
TEST(RepeatedTriangles, CopiesOfOneTriangleGiveTheOneCopyResultManyFold)
{
    struct Placement {
        const char* name;
        std::array<Vector3, 3> tri;
        bool crosses;  // the area check applies
    };
    const Placement placements[] = {
        {"crossing two faces", {Vector3(-0.5f, 0.3f, 0.2f), Vector3(1.5f, 0.4f, 0.3f), Vector3(0.4f, 0.7f, 1.6f)}, true},
        {"in the top face", {Vector3(0.2f, 0.1f, 1.0f), Vector3(0.8f, 0.3f, 1.0f), Vector3(0.4f, 0.9f, 1.0f)}, false},
        {"inside", {Vector3(0.2f, 0.3f, 0.2f), Vector3(0.8f, 0.4f, 0.3f), Vector3(0.4f, 0.7f, 0.6f)}, true},
    };
    struct Frame {
        float scale;
        Vector3 shift;
    };
    const Frame frames[] = {{1.0f, Vector3(0, 0, 0)}, {0.001f, Vector3(0.002f, 0, 0)}, {1000.0f, Vector3(1e4f, -1e4f, 0)}};
    const CSG_OperationType kinds[] = {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB};
    const int n = 300;
    for (const Placement& pl : placements)
        for (const Frame& fr : frames) {
            std::array<Vector3, 3> tri;
            for (int c = 0; c < 3; ++c)
                tri[size_t(c)] = pl.tri[size_t(c)] * fr.scale + fr.shift;
            const Vector3 mn = fr.shift, mx = Vector3(fr.scale, fr.scale, fr.scale) + fr.shift;
            const SingleMesh box = MakeBox(mn, mx);
            const double inside = AreaInsideBox(tri, mn, mx);
            const double whole = 0.5 * Len(Cross(Sub(ToD(tri[1]), ToD(tri[0])), Sub(ToD(tri[2]), ToD(tri[0]))));
            for (CSG_OperationType kind : kinds) {
                SCOPED_TRACE(std::string(pl.name) + ", scale " + std::to_string(fr.scale) + ", kind " +
                             std::to_string(int(kind)));
                int32_t s1 = 0, sn = 0;
                const SingleMesh one = Boolean(kind, Copies(tri, 1), box, &s1);
                const SingleMesh many = Boolean(kind, Copies(tri, n), box, &sn);
                EXPECT_EQ(s1, 1);
                EXPECT_EQ(sn, 1);
                const auto oneCounts = Multiplicities(one);
                const auto manyCounts = Multiplicities(many);
                ASSERT_EQ(oneCounts.size(), manyCounts.size());
                for (const auto& [key, count] : oneCounts) {
                    const auto it = manyCounts.find(key);
                    ASSERT_TRUE(it != manyCounts.end());
                    const int extra = it->second - count;
                    EXPECT_TRUE(extra == 0 || extra % (n - 1) == 0) << extra;
                }
                if (pl.crosses) {
                    const bool keepsInside = kind == CSG_Intersection || kind == CSG_AinB;
                    const double kept = keepsInside ? inside : whole - inside;
                    const double tolArea = 1e-5 * whole;
                    EXPECT_NEAR(Area(many) - Area(one), (n - 1) * kept, (n - 1) * tolArea);
                }
            }
        }
}
