// Cutting along seams: each crossing is computed once for its edge and
// plane, so every triangle that needs it gets the same float point; the
// pieces of a triangle cover it exactly, and each lies on one side of the
// other surface.

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cutting/cut_intersect_meshes.h"
#include "cutting/seam_cut.h"
#include "geometry/plane_side.h"
#include "geometry/tolerances.h"
#include "mesh_builders.h"

namespace {

using namespace meshtest;

bool SameBits(const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct Place {
    double scale;
    float shift;
    double angle;
};
const Place kPlaces[] = {{1.0, 0.0f, 0.0}, {0.001, 0.0f, 0.7}, {1000.0, 0.0f, 2.1}, {1.0, 100.0f, 0.7},
                         {1.0, 1e4f, 0.3}};

Affine MapOf(const Place& p)
{
    Affine a = Affine::Rotation(Vector3(1, 2, 3), p.angle);
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            a.m[r][k] *= p.scale;
        a.t[r] = p.shift;
    }
    return a;
}

std::string Tag(const Place& p)
{
    return "scale " + std::to_string(p.scale) + " shift " + std::to_string(p.shift) + " turn " +
           std::to_string(p.angle);
}

TEST(SeamCut, CrossingIsOnePointForEveryOrderOfItsInputs)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (const Place& place : kPlaces) {
        const Affine map = MapOf(place);
        for (int trial = 0; trial < 200; ++trial) {
            Vector3 tri[3], p, q;
            for (Vector3& c : tri)
                c = map.apply(Vector3(u(rng), u(rng), 0.2f * u(rng)));
            p = map.apply(Vector3(u(rng), u(rng), 0.5f + u(rng) * 0.4f + 0.1f));
            q = map.apply(Vector3(u(rng), u(rng), -0.5f - u(rng) * 0.4f - 0.1f));
            const TrianglePlane plane(tri[0], tri[1], tri[2]);
            double dp = 0.0, dq = 0.0;
            if (plane.Side(p, 0.0, &dp) * plane.Side(q, 0.0, &dq) >= 0)
                continue;  // the edge must cross the plane
            const Vector3 x = EdgeCrossing(p, q, tri);
            const Vector3 rotated[3] = {tri[1], tri[2], tri[0]};
            const Vector3 rotated2[3] = {tri[2], tri[0], tri[1]};
            ASSERT_TRUE(SameBits(x, EdgeCrossing(q, p, tri))) << Tag(place);
            ASSERT_TRUE(SameBits(x, EdgeCrossing(p, q, rotated))) << Tag(place);
            ASSERT_TRUE(SameBits(x, EdgeCrossing(q, p, rotated2))) << Tag(place);
            // On the plane, within the rounding of its coordinates.
            const double at[3] = {x.x, x.y, x.z};
            const double reach = std::max({double(std::fabs(x.x)), double(std::fabs(x.y)), double(std::fabs(x.z)), 1e-30});
            EXPECT_LE(std::fabs(plane.Distance(at)), 4.0 * tol::kFloatRounding * reach) << Tag(place);
        }
    }
}

// Area of a polygon in 3D (a fan's cross products), and the clipping of a
// triangle by the half-spaces of a convex solid, exact in double.
using Poly = std::vector<std::array<double, 3>>;

double PolyArea(const Poly& p)
{
    double n[3] = {0, 0, 0};
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const double a[3] = {p[i][0] - p[0][0], p[i][1] - p[0][1], p[i][2] - p[0][2]};
        const double b[3] = {p[i + 1][0] - p[0][0], p[i + 1][1] - p[0][1], p[i + 1][2] - p[0][2]};
        n[0] += a[1] * b[2] - a[2] * b[1];
        n[1] += a[2] * b[0] - a[0] * b[2];
        n[2] += a[0] * b[1] - a[1] * b[0];
    }
    return 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

struct HalfSpace {
    double n[3], d;  // inside where n . p <= d
};

std::vector<HalfSpace> HalfSpacesOf(const SingleMesh& convex)
{
    std::vector<HalfSpace> out;
    for (int t = 0; t < convex.triangleArray.size(); ++t) {
        const Vector3& a = convex.positionArray[convex.triangleArray[t][0]];
        const Vector3& b = convex.positionArray[convex.triangleArray[t][1]];
        const Vector3& c = convex.positionArray[convex.triangleArray[t][2]];
        const double u[3] = {double(b.x) - a.x, double(b.y) - a.y, double(b.z) - a.z};
        const double v[3] = {double(c.x) - a.x, double(c.y) - a.y, double(c.z) - a.z};
        HalfSpace h;
        h.n[0] = u[1] * v[2] - u[2] * v[1];
        h.n[1] = u[2] * v[0] - u[0] * v[2];
        h.n[2] = u[0] * v[1] - u[1] * v[0];
        h.d = h.n[0] * a.x + h.n[1] * a.y + h.n[2] * a.z;
        out.push_back(h);
    }
    return out;
}

Poly Clip(Poly p, const std::vector<HalfSpace>& solid)
{
    for (const HalfSpace& h : solid) {
        Poly q;
        for (size_t i = 0; i < p.size(); ++i) {
            const auto &a = p[i], &b = p[(i + 1) % p.size()];
            const double da = h.n[0] * a[0] + h.n[1] * a[1] + h.n[2] * a[2] - h.d;
            const double db = h.n[0] * b[0] + h.n[1] * b[1] + h.n[2] * b[2] - h.d;
            if (da <= 0.0)
                q.push_back(a);
            if ((da < 0.0) != (db < 0.0) && da != 0.0 && db != 0.0) {
                const double s = da / (da - db);
                q.push_back({a[0] + s * (b[0] - a[0]), a[1] + s * (b[1] - a[1]), a[2] + s * (b[2] - a[2])});
            }
        }
        p.swap(q);
        if (p.empty())
            break;
    }
    return p;
}

bool Inside(const std::vector<HalfSpace>& solid, const double p[3])
{
    for (const HalfSpace& h : solid)
        if (h.n[0] * p[0] + h.n[1] * p[1] + h.n[2] * p[2] > h.d)
            return false;
    return true;
}

// One big triangle against a convex solid: poking through its middle (the
// seam a loop inside the triangle, a hole in the outer face) and across one
// of its sides (a chord).
TEST(SeamCut, PiecesCoverTheTriangleAsExactClippingDoes)
{
    const struct {
        const char* name;
        SingleMesh solid;
    } solids[] = {
        {"box through the middle", MakeTurnedBox({-0.3f, -0.2f, -0.5f}, {0.25f, 0.3f, 0.5f}, {1, 2, 3}, 0.4)},
        {"box across a side", MakeTurnedBox({0.6f, -0.3f, -0.5f}, {1.6f, 0.35f, 0.5f}, {2, -1, 1}, 0.3)},
        {"fine cylinder through the middle", MakeCylinder({0.05f, 0.02f, -1.0f}, {0.1f, 0.0f, 1.0f}, 0.4f, 256)},
    };
    // Unit parts 1e4 away hold their corners to 1e-3: the areas there say
    // little.
    const Place places[] = {kPlaces[0], kPlaces[1], kPlaces[2], kPlaces[3]};
    for (const auto& sc : solids)
        for (const Place& place : places) {
            const Affine map = MapOf(place);
            SingleMesh tri("triangle");
            tri.positionArray.add(map.apply(Vector3(-1.0f, -1.0f, 0.03f)));
            tri.positionArray.add(map.apply(Vector3(1.2f, -0.9f, -0.02f)));
            tri.positionArray.add(map.apply(Vector3(-0.1f, 1.3f, 0.01f)));
            tri.triangleArray.add(IndexTriple(0, 1, 2));
            SingleMesh x = tri, y = Transformed(sc.solid, map);
            const std::vector<HalfSpace> solid = HalfSpacesOf(y);
            std::vector<int32_t> faces;
            ASSERT_EQ(CutIntersectMeshesAlongSeams(&x, &y, nullptr, nullptr, &faces, nullptr), 1);
            const std::string tag = std::string(sc.name) + ", " + Tag(place);
            ASSERT_GT(x.triangleArray.size(), 1) << tag;
            ASSERT_EQ(faces.size(), size_t(x.triangleArray.size())) << tag;
            Poly whole;
            for (int k = 0; k < 3; ++k) {
                const Vector3& p = tri.positionArray[k];
                whole.push_back({p.x, p.y, p.z});
            }
            const double total = PolyArea(whole), want = PolyArea(Clip(whole, solid));
            ASSERT_GT(want, 0.01 * total) << tag;
            // Cut along the seam, not by planes: pieces are grouped in faces.
            bool grouped = false;
            for (size_t t = 0; t < faces.size(); ++t)
                grouped = grouped || faces[t] != int32_t(t);
            EXPECT_TRUE(grouped) << tag;
            double sum = 0.0, in = 0.0;
            for (int t = 0; t < x.triangleArray.size(); ++t) {
                Poly piece;
                double c[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k) {
                    const Vector3& p = x.positionArray[x.triangleArray[t][k]];
                    piece.push_back({p.x, p.y, p.z});
                    c[0] += p.x / 3.0;
                    c[1] += p.y / 3.0;
                    c[2] += p.z / 3.0;
                }
                const double area = PolyArea(piece);
                sum += area;
                const bool centreIn = Inside(solid, c);
                if (centreIn)
                    in += area;
                // No piece reaches across the seam: points near its corners,
                // pulled a fifth of the way to its centre, lie on the centre's
                // side. The pieces of one face share that side too.
                for (int k = 0; k < 3 && area > 1e-6 * total; ++k) {
                    const double q[3] = {0.8 * piece[size_t(k)][0] + 0.2 * c[0], 0.8 * piece[size_t(k)][1] + 0.2 * c[1],
                                         0.8 * piece[size_t(k)][2] + 0.2 * c[2]};
                    EXPECT_EQ(Inside(solid, q), centreIn) << tag << ": piece " << t;
                }
                const int32_t f = faces[size_t(t)];
                ASSERT_LE(f, t) << tag;
                if (f != t && area > 1e-6 * total) {
                    double cf[3] = {0, 0, 0};
                    for (int k = 0; k < 3; ++k) {
                        const Vector3& p = x.positionArray[x.triangleArray[f][k]];
                        cf[0] += p.x / 3.0;
                        cf[1] += p.y / 3.0;
                        cf[2] += p.z / 3.0;
                    }
                    EXPECT_EQ(Inside(solid, cf), centreIn) << tag << ": piece " << t << " and its face's first";
                }
            }
            // What the float rounding of the corners can move.
            double reach = 0.0, perimeter = 0.0;
            for (int k = 0; k < 3; ++k) {
                for (int c = 0; c < 3; ++c)
                    reach = std::max(reach, std::fabs(whole[size_t(k)][size_t(c)]));
                const auto &p = whole[size_t(k)], &q = whole[size_t((k + 1) % 3)];
                perimeter += std::sqrt((q[0] - p[0]) * (q[0] - p[0]) + (q[1] - p[1]) * (q[1] - p[1]) +
                                       (q[2] - p[2]) * (q[2] - p[2]));
            }
            const double rounding = 4.0 * tol::kFloatRounding * reach * perimeter + 1e-7 * total;
            EXPECT_NEAR(sum, total, rounding) << tag;
            EXPECT_NEAR(in, want, rounding) << tag;
        }
}

// Segments that cross, and a seam that ends inside the triangle, make no
// clean cut: the caller cuts by planes instead, and nothing is appended.
// Seams that run along one line and overlap are cut at each other's points
// and make one.
TEST(SeamCut, UncleanSegmentsAreRefused)
{
    CTriangle whole;
    whole.SetVertices(Vector3(0, 0, 0), Vector3(4, 0, 0), Vector3(0, 4, 0));
    auto end = [](float x, float y, int8_t mesh, int8_t where) { return SeamEnd{Vector3(x, y, 0), mesh, where}; };
    const struct {
        const char* name;
        std::vector<SeamSegment> segments;
    } cases[] = {
        {"two chords that cross", {{end(1, 0, 0, 3), end(1, 3, 0, 4)}, {end(0, 1, 0, 5), end(3, 1, 0, 4)}}},
        {"a seam that ends inside", {{end(1, 0, 0, 3), end(1, 1, 1, 3)}}},
    };
    for (const auto& c : cases) {
        TriangleList out(2, whole);
        SeamScratch scratch;
        EXPECT_FALSE(CutAlongSeams(whole, 0, c.segments, out, scratch)) << c.name;
        EXPECT_EQ(out.size(), 2u) << c.name;
    }
    // A chord from side to side does.
    TriangleList out;
    SeamScratch scratch;
    ASSERT_TRUE(CutAlongSeams(whole, 0, {{end(1, 0, 0, 3), end(1, 3, 0, 4)}}, out, scratch));
    double area = 0.0;
    for (const CTriangle& t : out) {
        const Vector3 n = (t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]);
        EXPECT_GT(n.z, 0.0f);  // winding like the triangle
        area += 0.5 * double(n.length());
    }
    EXPECT_DOUBLE_EQ(area, 8.0);
    // Seams overlapping along one chord.
    const struct {
        const char* name;
        std::vector<SeamSegment> segments;
        size_t faces;
    } joined[] = {
        {"two seams overlapping", {{end(1, 0, 0, 3), end(1, 2, 1, 3)}, {end(1, 1, 1, 3), end(1, 3, 0, 4)}}, 2},
        {"a chord and a seam along part of it",
         {{end(1, 0, 0, 3), end(1, 3, 0, 4)}, {end(1, 1, 1, 3), end(1, 2, 1, 3)}}, 2},
    };
    for (const auto& c : joined) {
        TriangleList pieces;
        ASSERT_TRUE(CutAlongSeams(whole, 0, c.segments, pieces, scratch)) << c.name;
        double sum = 0.0;
        for (const CTriangle& t : pieces) {
            const Vector3 n = (t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]);
            EXPECT_GT(n.z, 0.0f) << c.name;
            sum += 0.5 * double(n.length());
        }
        EXPECT_DOUBLE_EQ(sum, 8.0) << c.name;
        EXPECT_EQ(*std::max_element(scratch.pieceFace.begin(), scratch.pieceFace.end()) + 1, int32_t(c.faces))
            << c.name;
    }
}

// Two solids cut against each other: every point a cut made on one side of
// a seam is a point of the other side too, to the bit.
TEST(SeamCut, BothSidesOfASeamHoldTheSamePoints)
{
    const struct {
        const char* name;
        SingleMesh a, b;
    } pairs[] = {
        {"icospheres", MakeIcosphere({0, 0, 0}, 1.0f, 3), MakeIcosphere({0.5f, 0.31f, 0.17f}, 1.0f, 3)},
        {"sphere and turned box", MakeIcosphere({0, 0, 0}, 1.0f, 2),
         MakeTurnedBox({-0.6f, -0.5f, -0.4f}, {0.7f, 0.6f, 0.5f}, {1, 2, 3}, 0.4)},
    };
    // Unit parts 1e4 away are held to 1e-3: seam points there fall on each
    // other and on the triangles' sides, and the triangles with such
    // points are cut by planes (their seams are matched after the cut).
    const Place places[] = {kPlaces[0], kPlaces[1], kPlaces[2], kPlaces[3]};
    for (const auto& pr : pairs)
        for (const Place& place : places) {
            const Affine map = MapOf(place);
            SingleMesh a = Transformed(pr.a, map), b = Transformed(pr.b, map);
            const SingleMesh a0 = a, b0 = b;
            ASSERT_EQ(CutIntersectMeshesAlongSeams(&a, &b), 1);
            const std::string tag = std::string(pr.name) + ", " + Tag(place);
            auto key = [](const Vector3& p) { return std::make_tuple(p.x, p.y, p.z); };
            std::set<std::tuple<float, float, float>> inputA, inputB, cutA, cutB;
            for (int i = 0; i < a0.positionArray.size(); ++i)
                inputA.insert(key(a0.positionArray[i]));
            for (int i = 0; i < b0.positionArray.size(); ++i)
                inputB.insert(key(b0.positionArray[i]));
            for (int i = 0; i < a.positionArray.size(); ++i)
                if (!inputA.count(key(a.positionArray[i])))
                    cutA.insert(key(a.positionArray[i]));
            for (int i = 0; i < b.positionArray.size(); ++i)
                if (!inputB.count(key(b.positionArray[i])))
                    cutB.insert(key(b.positionArray[i]));
            ASSERT_GT(cutA.size(), 10u) << tag;
            size_t missing = 0;
            for (const auto& p : cutA)
                missing += cutB.count(p) || inputB.count(p) ? 0 : 1;
            for (const auto& p : cutB)
                missing += cutA.count(p) || inputA.count(p) ? 0 : 1;
            EXPECT_EQ(missing, 0u) << tag << ": " << cutA.size() << " and " << cutB.size() << " points cut";
        }
}

}  // namespace
