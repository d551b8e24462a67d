// Mutual cutting of one large triangle by many small ones: rings of small
// triangles standing across it, one ring or several apart. The pieces still
// fill the triangle and wind like it, none of them is left straddling the
// plane of a cutter it crosses, and their number grows with the cutters, not
// with their square.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/TriTriIntersect.h>

#include "cutting/cut_intersect_meshes.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"

namespace {

const double kPi = 3.14159265358979323846;

void AddTriangle(SingleMesh& m, const Vector3& a, const Vector3& b, const Vector3& c)
{
    const int32_t base = m.positionArray.size();
    m.positionArray.add(a);
    m.positionArray.add(b);
    m.positionArray.add(c);
    m.triangleArray.add(IndexTriple(base, base + 1, base + 2));
}

// `sides` triangles around a circle of radius r about (cx, cy), each from
// two points of the circle below z = 0 to one above it.
void AddRing(SingleMesh& m, float cx, float cy, float r, int sides)
{
    for (int j = 0; j < sides; ++j) {
        const double a0 = 2 * kPi * j / sides, a1 = 2 * kPi * (j + 1) / sides, am = 0.5 * (a0 + a1);
        AddTriangle(m, Vector3(cx + r * float(std::cos(a0)), cy + r * float(std::sin(a0)), -0.2f),
                    Vector3(cx + r * float(std::cos(a1)), cy + r * float(std::sin(a1)), -0.2f),
                    Vector3(cx + r * float(std::cos(am)), cy + r * float(std::sin(am)), 0.3f));
    }
}

double Area(const CTriangle& t)
{
    return 0.5 * double((t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]).length());
}

TEST(CutManyCutters, PiecesFillTheTriangleAndStayOnOneSideOfEachCutter)
{
    struct Case {
        const char* what;
        std::vector<std::vector<float>> rings;  // cx, cy, r
        int sides;
    };
    const Case cases[] = {
        {"one ring of 24", {{0.3f, 0.2f, 1.0f}}, 24},
        {"one ring of 256", {{0.3f, 0.2f, 1.0f}}, 256},
        {"nine rings of 64", {{-1.1f, -1.0f, 0.3f}, {-0.3f, -1.0f, 0.3f}, {0.5f, -1.0f, 0.3f},
                              {-1.1f, -0.2f, 0.3f}, {-0.3f, -0.2f, 0.3f}, {0.5f, -0.2f, 0.3f},
                              {-1.1f, 0.6f, 0.3f}, {-0.3f, 0.6f, 0.3f}, {0.5f, 0.6f, 0.3f}}, 64},
    };
    for (const Case& c : cases) {
        SingleMesh x("x"), y("y");
        AddTriangle(x, Vector3(-2, -2, 0), Vector3(3, -2, 0), Vector3(-2, 3, 0));
        for (const auto& r : c.rings)
            AddRing(y, r[0], r[1], r[2], c.sides);
        const SingleMesh cutters = y;
        ASSERT_EQ(CutIntersectMeshes(&x, &y), 1);

        double area = 0.0;
        std::vector<CTriangle> pieces;
        for (int32_t i = 0; i < x.triangleArray.size(); ++i) {
            CTriangle t;
            t.SetFromMesh(&x, i);
            area += Area(t);
            EXPECT_GT(t.normal.z, 0.99f) << c.what << " piece " << i;
            pieces.push_back(t);
        }
        EXPECT_NEAR(area, 12.5, 1e-5) << c.what;
        const size_t n = size_t(cutters.triangleCount());
        EXPECT_LE(pieces.size(), 8 * n) << c.what;

        int straddling = 0;
        for (const CTriangle& p : pieces) {
            float pc[3][3];
            for (int k = 0; k < 3; ++k)
                for (int d = 0; d < 3; ++d)
                    pc[k][d] = p.vertex[k][d];
            for (int32_t j = 0; j < cutters.triangleCount(); ++j) {
                CTriangle u;
                u.SetFromMesh(&cutters, j);
                float uc[3][3];
                for (int k = 0; k < 3; ++k)
                    for (int d = 0; d < 3; ++d)
                        uc[k][d] = u.vertex[k][d];
                if (nodiv_tri_tri_intersect(pc[0], pc[1], pc[2], uc[0], uc[1], uc[2]) != 1)
                    continue;
                CTriPlane plane;
                plane.SetFromTriangle(&u);
                const int32_t side = p.JudeSideOfPlane(plane);
                if (side == TRI_PLANE_ONEPOSTWONEG || side == TRI_PLANE_ONENEGTWOPOS || side == TRI_PLANE_ONEPOSONENEG)
                    ++straddling;
            }
        }
        EXPECT_EQ(straddling, 0) << c.what;
        // Every cutter is cut by the large triangle's plane only.
        EXPECT_LE(y.triangleCount(), 3 * cutters.triangleCount()) << c.what;
    }
}

}  // namespace
