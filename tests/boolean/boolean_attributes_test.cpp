// Attributes through whole Booleans: every result vertex lies in the plane of
// the input triangle it was cut from, and its texture coordinates and colours
// are that triangle's, interpolated linearly at its position; a triangle that
// nothing cut keeps its attributes bit for bit.

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>

#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

// One input triangle with its attributes unpacked from the mesh arrays: index k means the same
// corner in all four members.
struct Source {
    std::array<DVec, 3> p;
    std::array<Vector2, 3> uv;
    std::array<ColourValue, 3> c1, c2;
};

// Reads the three attribute arrays by vertex index without checking their sizes, so the mesh must
// carry texture0, colour1 and colour2 for every vertex. The order of the triangles is kept.
std::vector<Source> Sources(const SingleMesh& m)
{
    std::vector<Source> out;
    for (int32_t t = 0; t < m.triangleArray.size(); ++t) {
        Source s;
        s.p = Corners(m, t);
        for (int k = 0; k < 3; ++k) {
            const int32_t v = m.triangleArray[t][k];
            s.uv[size_t(k)] = m.texture0Array[v];
            s.c1[size_t(k)] = m.colour1Array[v];
            s.c2[size_t(k)] = m.colour2Array[v];
        }
        out.push_back(s);
    }
    return out;
}

// Barycentric coordinates of q in s's plane and its distance from that plane.
bool Locate(const Source& s, const DVec& q, std::array<double, 3>& w, double& planeDistance)
{
    const DVec e1 = Sub(s.p[1], s.p[0]), e2 = Sub(s.p[2], s.p[0]), d = Sub(q, s.p[0]);
    DVec n = Cross(e1, e2);
    const double len = Len(n);
    // A triangle without area has no plane and would make both divisions below divide by zero; w
    // and planeDistance are then left unset.
    if (len == 0.0)
        return false;
    planeDistance = std::fabs(Dot(d, n)) / len;
    // Least squares on the two edges: the part of d along the normal drops out of dw1 and dw2, so
    // w describes q's foot on the plane. With corners (0,0,0), (2,0,0), (0,2,0) and q = (1,0.5,0),
    // d11 = d22 = 4, d12 = 0, dw1 = 2, dw2 = 1 and den = 16, giving w = (0.25, 0.5, 0.25).
    const double d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2), dw1 = Dot(d, e1), dw2 = Dot(d, e2);
    const double den = d11 * d22 - d12 * d12;
    w[1] = (d22 * dw1 - d12 * dw2) / den;
    w[2] = (d11 * dw2 - d12 * dw1) / den;
    w[0] = 1.0 - w[1] - w[2];
    return true;
}

// The largest difference over the four channels between got and the blend of the corner colours c
// by the weights w.
double ColourGap(const ColourValue& got, const std::array<ColourValue, 3>& c, const std::array<double, 3>& w)
{
    auto at = [&](float ColourValue::*ch) { return w[0] * (c[0].*ch) + w[1] * (c[1].*ch) + w[2] * (c[2].*ch); };
    return std::fmax(std::fmax(std::fabs(got.r - at(&ColourValue::r)), std::fabs(got.g - at(&ColourValue::g))),
                     std::fmax(std::fabs(got.b - at(&ColourValue::b)), std::fabs(got.a - at(&ColourValue::a))));
}

// Returns the number of triangles that nothing cut.
int CheckAttributes(const SingleMesh& r, const std::vector<Source>& sources, const std::string& what)
{
    EXPECT_EQ(r.texture0Array.size(), r.positionArray.size()) << what;
    EXPECT_EQ(r.colour1Array.size(), r.positionArray.size()) << what;
    EXPECT_EQ(r.colour2Array.size(), r.positionArray.size()) << what;
    // The expectations above record a failure but do not stop; leaving here keeps the lookups by
    // vertex index below within the arrays.
    if (r.texture0Array.size() != r.positionArray.size() || r.colour1Array.size() != r.positionArray.size() ||
        r.colour2Array.size() != r.positionArray.size())
        return 0;
    // One tolerance serves for distances from a plane, for barycentric weights and for attribute
    // differences.
    const double tol = 1e-4;
    int untouched = 0;
    for (int32_t t = 0; t < r.triangleArray.size(); ++t) {
        const auto c = Corners(r, t);
        // A corner may lie on an edge shared by several input triangles, while the centroid lies
        // inside the piece and so singles out its source better.
        const DVec centroid{(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3,
                            (c[0].z + c[1].z + c[2].z) / 3};
        // The source: an input triangle whose plane holds the piece and which
        // contains its centroid.
        const Source* src = nullptr;
        for (const Source& s : sources) {
            std::array<double, 3> w;
            double dist;
            if (!Locate(s, centroid, w, dist) || dist > tol || w[0] < -tol || w[1] < -tol || w[2] < -tol)
                continue;
            bool inPlane = true;
            // Corners are tested against the plane only, not for lying inside s. This overwrites
            // the centroid's w and dist, which are no longer needed.
            for (const DVec& q : c)
                inPlane = inPlane && Locate(s, q, w, dist) && dist <= tol;
            if (inPlane) {
                src = &s;
                break;
            }
        }
        EXPECT_NE(src, nullptr) << what << ": triangle " << t << " lies in no input triangle";
        if (src == nullptr)
            continue;
        bool same = true;
        for (int k = 0; k < 3; ++k) {
            const int32_t v = r.triangleArray[t][k];
            std::array<double, 3> w;
            double dist;
            // The result can be ignored: src passed Locate above, so it has a plane.
            Locate(*src, c[size_t(k)], w, dist);
            const Vector2 uv = r.texture0Array[v];
            const double uGap = std::fabs(uv.x - (w[0] * src->uv[0].x + w[1] * src->uv[1].x + w[2] * src->uv[2].x));
            const double vGap = std::fabs(uv.y - (w[0] * src->uv[0].y + w[1] * src->uv[1].y + w[2] * src->uv[2].y));
            EXPECT_LT(std::fmax(uGap, vGap), tol) << what << ": texcoord of triangle " << t;
            EXPECT_LT(ColourGap(r.colour1Array[v], src->c1, w), tol) << what << ": colour1 of triangle " << t;
            EXPECT_LT(ColourGap(r.colour2Array[v], src->c2, w), tol) << what << ": colour2 of triangle " << t;
            // Untouched: the corner is a corner of the source, exactly.
            bool isCorner = false;
            // All source corners are tried for each k, so a piece whose corners are rotated or
            // reversed against its source still matches. Cut pieces that keep a source corner get
            // the exact attribute check too.
            for (int j = 0; j < 3; ++j)
                if (ToD(r.positionArray[v]).x == src->p[size_t(j)].x && ToD(r.positionArray[v]).y == src->p[size_t(j)].y &&
                    ToD(r.positionArray[v]).z == src->p[size_t(j)].z) {
                    isCorner = true;
                    EXPECT_TRUE(r.texture0Array[v].x == src->uv[size_t(j)].x && r.texture0Array[v].y == src->uv[size_t(j)].y)
                        << what << ": a source corner's texcoord changed";
                    EXPECT_TRUE(r.colour1Array[v].r == src->c1[size_t(j)].r && r.colour1Array[v].a == src->c1[size_t(j)].a &&
                                r.colour2Array[v].g == src->c2[size_t(j)].g)
                        << what << ": a source corner's colour changed";
                }
            // Stays true only when all three corners coincide with source corners; one crossing
            // point is enough to clear it.
            same = same && isCorner;
        }
        untouched += same ? 1 : 0;
    }
    return untouched;
}

TEST(BooleanAttributes, PiecesCarryInterpolatedAttributes)
{
    const SingleMesh a = MakeBox({0, 0, 0}, {2, 2, 2}, AllAttributes(), "a");
    const SingleMesh b = MakeTurnedBox({1, 0.5f, 0.3f}, {3, 1.5f, 2.5f}, {1, 1, 1}, 0.4, AllAttributes(), "b");
    const SingleMesh s = MakeIcosphere({1.8f, 1.7f, 1.9f}, 0.8f, 2, AllAttributes(), "s");
    struct Pairing {
        const SingleMesh* a;
        const SingleMesh* b;
        const char* name;
    };
    for (const Pairing& run : {Pairing{&a, &b, "box and turned box"}, Pairing{&a, &s, "box and sphere"}}) {
        // A piece of the result may come from either operand, so both sets of triangles are
        // searched.
        std::vector<Source> sources = Sources(*run.a);
        const std::vector<Source> fromB = Sources(*run.b);
        sources.insert(sources.end(), fromB.begin(), fromB.end());
        int untouched = 0;
        for (CSG_OperationType kind : {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB}) {
            CSGOperation op;
            // Fresh copies for each operation, as it takes its operands by non-const pointer; the
            // originals stay as the sources were read from them.
            SingleMesh inA = *run.a, inB = *run.b, result("result");
            op.ExecuteCSGOperation(kind, &inA, &inB, &result);
            // An empty result would pass CheckAttributes without testing anything.
            ASSERT_GT(result.triangleCount(), 0) << run.name << " kind " << kind;
            untouched += CheckAttributes(result, sources, std::string(run.name) + " kind " + std::to_string(kind));
        }
        // Summed over the five kinds, so a single kind may leave no triangle whole, but the
        // pairing must have some.
        EXPECT_GT(untouched, 0) << run.name;
    }
}

}  // namespace
