// Random triangles cut by random planes and lines and clipped by random
// coplanar triangles. Every cut must tile its source (no area lost or
// gained beyond float rounding), keep each piece on its stated side, and
// wind every non-sliver piece like the source; nothing may crash.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "log_capture.h"
#include "geometry/tri_plane.h"
#include "splitter/split_checks.h"
#include "splitter/tri_splitter.h"

namespace {

struct Rng {
    std::mt19937 gen{20261222u};
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(gen); }
    Vector3 Point(float r) { return Vector3(Uniform(-r, r), Uniform(-r, r), Uniform(-r, r)); }
};

// A random triangle of reasonable shape (no sliver as the source).
CTriangle RandomTriangle(Rng& rng, float radius)
{
    for (;;) {
        const Vector3 a = rng.Point(radius), b = rng.Point(radius), c = rng.Point(radius);
        CTriangle t = WithAllAttributes(a, b, c);
        const double area = Area(t);
        const double longest = std::fmax((b - a).length(), std::fmax((c - b).length(), (a - c).length()));
        if (area > 0.05 * longest * longest)
            return t;
    }
}

Vector3 Mix(const CTriangle& t, float u, float v)
{
    return t.vertex[0] + (t.vertex[1] - t.vertex[0]) * u + (t.vertex[2] - t.vertex[0]) * v;
}

// A piece too thin for its float normal to carry its winding.
bool IsSliver(const CTriangle& piece)
{
    const double longest = std::fmax((piece.vertex[1] - piece.vertex[0]).length(),
                                     std::fmax((piece.vertex[2] - piece.vertex[1]).length(),
                                               (piece.vertex[0] - piece.vertex[2]).length()));
    return Area(piece) < 1e-3 * longest * longest;
}

void ExpectWindsLike(const CTriangle& src, const TriangleList& pieces)
{
    for (const CTriangle& piece : pieces) {
        if (!IsSliver(piece)) {
            EXPECT_GT(SignedDoubleArea(piece, src.normal), 0.0);
        }
    }
}

// 2D coordinates in the source's plane.
struct Frame {
    Vector3 origin, u, v;
    explicit Frame(const CTriangle& t) : origin(t.vertex[0])
    {
        u = t.vertex[1] - t.vertex[0];
        u.normalise();
        v = t.normal.crossProduct(u);
    }
    void To2D(const Vector3& p, double& x, double& y) const
    {
        x = (p - origin).dotProduct(u);
        y = (p - origin).dotProduct(v);
    }
};

// Area of the overlap of two triangles of one plane (Sutherland-Hodgman in
// double precision); the cutter counts with its interior whichever way it
// winds.
double OverlapArea(const CTriangle& a, const CTriangle& b, const Frame& f)
{
    std::vector<std::pair<double, double>> poly(3), clip(3);
    for (int k = 0; k < 3; ++k) {
        f.To2D(a.vertex[k], poly[k].first, poly[k].second);
        f.To2D(b.vertex[k], clip[k].first, clip[k].second);
    }
    auto signedArea = [](const std::vector<std::pair<double, double>>& p) {
        double s = 0;
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& q = p[i];
            const auto& r = p[(i + 1) % p.size()];
            s += q.first * r.second - r.first * q.second;
        }
        return 0.5 * s;
    };
    if (signedArea(poly) < 0)
        std::swap(poly[0], poly[2]);
    if (signedArea(clip) < 0)
        std::swap(clip[0], clip[2]);
    for (int e = 0; e < 3 && !poly.empty(); ++e) {
        const auto a0 = clip[e], a1 = clip[(e + 1) % 3];
        auto side = [&](const std::pair<double, double>& p) {
            return (a1.first - a0.first) * (p.second - a0.second) - (a1.second - a0.second) * (p.first - a0.first);
        };
        std::vector<std::pair<double, double>> out;
        for (size_t i = 0; i < poly.size(); ++i) {
            const auto p = poly[i], q = poly[(i + 1) % poly.size()];
            const double sp = side(p), sq = side(q);
            if (sp >= 0)
                out.push_back(p);
            if ((sp >= 0) != (sq >= 0)) {
                const double t = sp / (sp - sq);
                out.push_back({p.first + t * (q.first - p.first), p.second + t * (q.second - p.second)});
            }
        }
        poly = out;
    }
    return poly.size() < 3 ? 0.0 : signedArea(poly);
}

class RandomizedSplit : public LogCaptureTest {};

TEST_F(RandomizedSplit, ByPlane)
{
    Rng rng;
    for (int iter = 0; iter < 3000; ++iter) {
        SCOPED_TRACE(iter);
        const CTriangle src = RandomTriangle(rng, 10.0f);
        // Through a random point of the triangle (or near it), random normal.
        const Vector3 through = Mix(src, rng.Uniform(-0.2f, 1.0f), rng.Uniform(-0.2f, 1.0f));
        Vector3 n = rng.Point(1.0f);
        if (n.length() < 0.1f)
            continue;
        n.normalise();
        const Plane plane(n, through);
        TriangleList negative, positive;
        const int code = CTriSplitter::SplitOneTriByPlane(src, &plane, negative, positive);
        ASSERT_GE(code, TRI_PLANE_NEGATIVE);
        ASSERT_LE(code, TRI_PLANE_COPLANE);
        ASSERT_NE(code, TRI_PLANE_COPLANE);
        EXPECT_NEAR(TotalArea(negative) + TotalArea(positive), Area(src), 1e-5 * Area(src) + 1e-6);
        const float eps = 1e-4f;
        for (const CTriangle& piece : positive)
            for (int k = 0; k < 3; ++k)
                EXPECT_GE(plane.getDistance(piece.vertex[k]), -eps);
        for (const CTriangle& piece : negative)
            for (int k = 0; k < 3; ++k)
                EXPECT_LE(plane.getDistance(piece.vertex[k]), eps);
        ExpectWindsLike(src, negative);
        ExpectWindsLike(src, positive);
        for (const TriangleList* list : {&negative, &positive})
            for (const CTriangle& piece : *list)
                ExpectAttributesInterpolated(src, piece, 1e-3f);
    }
}

TEST_F(RandomizedSplit, ByLine)
{
    Rng rng;
    for (int iter = 0; iter < 3000; ++iter) {
        SCOPED_TRACE(iter);
        const CTriangle src = RandomTriangle(rng, 10.0f);
        const CLine line(Mix(src, rng.Uniform(-0.5f, 1.5f), rng.Uniform(-0.5f, 1.5f)),
                         Mix(src, rng.Uniform(-0.5f, 1.5f), rng.Uniform(-0.5f, 1.5f)));
        if (!line.IsValid())
            continue;
        TriangleList left, right;
        CTriSplitter::SplitOneTriByLine(src, &line, left, right);
        EXPECT_NEAR(TotalArea(left) + TotalArea(right), Area(src), 1e-5 * Area(src) + 1e-6);
        // Side: the signed distance from the line within the plane.
        const Vector3 across = src.normal.crossProduct(line.direction);  // points to the left
        const float eps = 1e-4f;
        for (const CTriangle& piece : left)
            for (int k = 0; k < 3; ++k)
                EXPECT_GE((piece.vertex[k] - line.start).dotProduct(across), -eps);
        for (const CTriangle& piece : right)
            for (int k = 0; k < 3; ++k)
                EXPECT_LE((piece.vertex[k] - line.start).dotProduct(across), eps);
        ExpectWindsLike(src, left);
        ExpectWindsLike(src, right);
    }
}

// Cutters of random shape and facing in the source's plane, some away from
// the origin so that float noise puts their corners a little off the plane
// (but within the coplanarity bound).
TEST_F(RandomizedSplit, ByCoplanarTriangles)
{
    Rng rng;
    int clipped = 0, refused = 0;
    for (int iter = 0; iter < 2000; ++iter) {
        SCOPED_TRACE(iter);
        const float radius = iter % 2 ? 10.0f : 1.0f;
        CTriangle src = RandomTriangle(rng, radius);
        if (iter % 4 == 3) {
            const Vector3 shift(8.0f, -6.0f, 4.0f);
            CTriangle moved = src;
            moved.SetVertices(src.vertex[0] + shift, src.vertex[1] + shift, src.vertex[2] + shift);
            src = moved;
        }
        const Frame frame(src);
        TriangleList cutters;
        std::vector<bool> reversed;
        const int count = 1 + iter % 3;
        for (int c = 0; c < count; ++c) {
            CTriangle cutter;
            cutter.SetVertices(Mix(src, rng.Uniform(-0.5f, 1.5f), rng.Uniform(-0.5f, 1.5f)),
                               Mix(src, rng.Uniform(-0.5f, 1.5f), rng.Uniform(-0.5f, 1.5f)),
                               Mix(src, rng.Uniform(-0.5f, 1.5f), rng.Uniform(-0.5f, 1.5f)));
            if (!cutter.IsValid() || Area(cutter) < 1e-3 * Area(src))
                continue;
            cutters.push_back(cutter);
            reversed.push_back(cutter.normal.dotProduct(src.normal) < 0);
        }
        if (cutters.empty())
            continue;

        // One cutter: the covered area is the analytic overlap. Float noise
        // may put the source's corners beyond the absolute coplanarity bound
        // of the cutter's plane; that clipping is refused and emits nothing.
        {
            TriangleList inside, outside;
            const CTriPlane cutterPlane(cutters[0].vertex[0], cutters[0].vertex[1], cutters[0].vertex[2]);
            if (src.JudeSideOfPlane(cutterPlane) != TRI_PLANE_COPLANE) {
                ++refused;
                EXPECT_EQ(CTriSplitter::SplitOneTriByCOTri(src, cutters[0], inside, outside, reversed[0]), 0);
                EXPECT_TRUE(inside.empty() && outside.empty());
                continue;
            }
            ++clipped;
            ASSERT_EQ(CTriSplitter::SplitOneTriByCOTri(src, cutters[0], inside, outside, reversed[0]), 1);
            const double overlap = OverlapArea(src, cutters[0], frame);
            const double tolArea = 1e-4 * Area(src) + 1e-6;
            EXPECT_NEAR(TotalArea(inside), overlap, tolArea);
            EXPECT_NEAR(TotalArea(inside) + TotalArea(outside), Area(src), tolArea);
            ExpectWindsLike(src, inside);
            ExpectWindsLike(src, outside);
        }
        // The whole list: covered and uncovered tile the source.
        {
            TriangleList same, opposite, uncovered;
            CTriSplitter::SplitOneTriByTriList(src, cutters, reversed, same, opposite, uncovered);
            EXPECT_NEAR(TotalArea(same) + TotalArea(opposite) + TotalArea(uncovered), Area(src),
                        1e-4 * Area(src) + 1e-6);
            ExpectWindsLike(src, same);
            ExpectWindsLike(src, opposite);
            ExpectWindsLike(src, uncovered);
        }
    }
    EXPECT_GT(clipped, 10 * refused);
}

// Triangles on an integer grid of a plane, as CAD parts have them: cutters
// share corners and edges with the source, corners lie exactly on edge
// lines, and the plane may be turned about an axis. The covered area must
// still be the exact overlap.
TEST_F(RandomizedSplit, ByCoplanarGridTriangles)
{
    struct Basis {
        Vector3 origin, u, v;
    };
    const std::vector<Basis> bases = {
        {Vector3(0, 0, 3), Vector3(1, 0, 0), Vector3(0, 1, 0)},    // axis plane
        {Vector3(0, 0, 5), Vector3(1, 0, 0), Vector3(0, 1, -1)},   // turned about x
        {Vector3(2, -1, 0), Vector3(0, 1, 1), Vector3(1, 0, -1)},  // turned about no axis
    };
    Rng rng;
    std::uniform_int_distribution<int> cell(0, 4);
    for (int iter = 0; iter < 3000; ++iter) {
        SCOPED_TRACE(iter);
        const Basis& b = bases[iter % bases.size()];
        auto gridTriangle = [&]() {
            CTriangle t;
            for (;;) {
                Vector3 p[3];
                for (Vector3& q : p)
                    q = b.origin + b.u * static_cast<float>(cell(rng.gen)) + b.v * static_cast<float>(cell(rng.gen));
                t.SetVertices(p[0], p[1], p[2]);
                if (t.IsValid())
                    return t;
            }
        };
        CTriangle src = gridTriangle();
        {
            const CTriangle bare = src;
            src = WithAllAttributes(bare.vertex[0], bare.vertex[1], bare.vertex[2]);
        }
        const CTriangle cutter = gridTriangle();
        const bool reversed = cutter.normal.dotProduct(src.normal) < 0;
        const Frame frame(src);
        TriangleList inside, outside;
        ASSERT_EQ(CTriSplitter::SplitOneTriByCOTri(src, cutter, inside, outside, reversed), 1);
        const double tolArea = 1e-5 * Area(src);
        EXPECT_NEAR(TotalArea(inside), OverlapArea(src, cutter, frame), tolArea);
        EXPECT_NEAR(TotalArea(inside) + TotalArea(outside), Area(src), tolArea);
        ExpectWindsLike(src, inside);
        ExpectWindsLike(src, outside);
        for (const TriangleList* list : {&inside, &outside})
            for (const CTriangle& piece : *list)
                ExpectAttributesInterpolated(src, piece, 1e-4f);
    }
}

}  // namespace
