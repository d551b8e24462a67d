// Splitting a triangle by many coplanar partners along the outline of their
// union: areas by facing, few pieces however finely the partners tile, edges
// shared from one side still cutting, and overlapping partners covering once.

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "classify/partner_cover.h"

namespace {

// The in-plane touch distance a Boolean uses for coordinates up to about 8:
// 1e-7 of their size.
constexpr double kTouch = 8e-7;

double Area(const TriangleList& l)
{
    double sum = 0.0;
    for (const CTriangle& t : l)
        sum += 0.5 * double((t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]).length());
    return sum;
}

bool AllFaceUp(const TriangleList& l)
{
    for (const CTriangle& t : l)
        if (!(t.normal.z > 0.99f))
            return false;
    return true;
}

CTriangle Tri(float ax, float ay, float bx, float by, float cx, float cy)
{
    CTriangle t;
    t.SetVertices(Vector3(ax, ay, 0), Vector3(bx, by, 0), Vector3(cx, cy, 0));
    return t;
}

struct Partners {
    TriangleList tris;
    std::vector<bool> opposite;
    void add(const CTriangle& t, bool down)
    {
        // A partner facing down winds clockwise seen from above.
        tris.push_back(down ? Tri(t.vertex[0].x, t.vertex[0].y, t.vertex[2].x, t.vertex[2].y, t.vertex[1].x,
                                  t.vertex[1].y)
                            : t);
        opposite.push_back(down);
    }
};

// k x k squares of two triangles over [x0, x0 + w]^2; squares left of
// `downBefore` face down.
void AddGrid(Partners& p, float x0, float w, int k, float downBefore = -1e9f)
{
    const float h = w / k;
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) {
            const float x = x0 + i * h, y = x0 + j * h;
            const bool down = x + 0.5f * h < downBefore;
            p.add(Tri(x, y, x + h, y, x + h, y + h), down);
            p.add(Tri(x, y, x + h, y + h, x, y + h), down);
        }
}

TEST(PartnerCover, AreasByFacingAndFewPieces)
{
    const CTriangle t = Tri(0, 0, 8, 0, 0, 8);  // area 32
    struct Case {
        const char* what;
        Partners partners;
        double same, opposite;
        size_t maxPieces;
    };
    std::vector<Case> cases;
    {
        Case c{"fine grid inside", {}, 4.0, 0.0, 24};
        AddGrid(c.partners, 1.0f, 2.0f, 8);
        cases.push_back(c);
    }
    {
        Case c{"fine grid, left half facing down", {}, 2.0, 2.0, 32};
        AddGrid(c.partners, 1.0f, 2.0f, 8, 2.0f);
        cases.push_back(c);
    }
    {
        Case c{"grid over two edges of t", {}, 9.0, 0.0, 24};
        AddGrid(c.partners, -1.0f, 4.0f, 4);
        cases.push_back(c);
    }
    {
        // The same triangle twice covers once, by the first of them.
        Case c{"one partner twice", {}, 2.0, 0.0, 16};
        c.partners.add(Tri(1, 1, 3, 1, 1, 3), false);
        c.partners.add(Tri(1, 1, 3, 1, 1, 3), true);
        cases.push_back(c);
    }
    {
        // Two partners on the same side of their common edge: the edge still
        // bounds the cover.
        Case c{"edge shared from one side", {}, 2.0, 0.0, 16};
        c.partners.add(Tri(1, 1, 3, 1, 2, 3), false);
        c.partners.add(Tri(1, 1, 3, 1, 2, 2), false);
        cases.push_back(c);
    }
    {
        Case c{"partner beside t", {}, 0.0, 0.0, 1};
        c.partners.add(Tri(9, 0, 12, 0, 9, 3), false);
        cases.push_back(c);
    }
    PartnerCover cover;
    for (const Case& c : cases) {
        TriangleList same, opposite, uncovered;
        cover.Split(t, c.partners.tris, c.partners.opposite, kTouch, &same, &opposite, uncovered);
        EXPECT_NEAR(Area(same), c.same, 1e-5) << c.what;
        EXPECT_NEAR(Area(opposite), c.opposite, 1e-5) << c.what;
        EXPECT_NEAR(Area(uncovered), 32.0 - c.same - c.opposite, 1e-5) << c.what;
        EXPECT_TRUE(AllFaceUp(same) && AllFaceUp(opposite) && AllFaceUp(uncovered)) << c.what;
        EXPECT_LE(same.size() + opposite.size() + uncovered.size(), c.maxPieces) << c.what;

        // A null list drops its pieces and changes nothing else.
        TriangleList uncovered2;
        cover.Split(t, c.partners.tris, c.partners.opposite, kTouch, nullptr, nullptr, uncovered2);
        EXPECT_EQ(uncovered2.size(), uncovered.size()) << c.what;
    }
}

// A partner tiling finer than t both ways: the piece count follows the
// outline of the tiled region inside t, not the number of partners.
TEST(PartnerCover, PiecesDoNotGrowWithThePartnerCount)
{
    const CTriangle t = Tri(0, 0, 8, 0, 0, 8);
    size_t pieces[2] = {0, 0};
    const int k[2] = {4, 64};
    for (int r = 0; r < 2; ++r) {
        Partners p;
        AddGrid(p, 0.5f, 3.0f, k[r]);
        TriangleList same, uncovered;
        PartnerCover cover;
        cover.Split(t, p.tris, p.opposite, kTouch, &same, nullptr, uncovered);
        EXPECT_NEAR(Area(same), 9.0, 1e-4);
        EXPECT_NEAR(Area(uncovered), 23.0, 1e-4);
        pieces[r] = same.size() + uncovered.size();
    }
    EXPECT_LE(pieces[1], pieces[0] + 8);
}

struct P2 {
    double x, y;
};

double SignedArea(const std::vector<P2>& p)
{
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i)
        s += p[i].x * p[(i + 1) % p.size()].y - p[i].y * p[(i + 1) % p.size()].x;
    return 0.5 * s;
}

// Area of the intersection of two triangles of the plane z = 0, by
// Sutherland-Hodgman clipping in double (either may wind either way).
double OverlapArea(const CTriangle& a, const CTriangle& b)
{
    std::vector<P2> subject, clip;
    for (int c = 0; c < 3; ++c) {
        subject.push_back({a.vertex[c].x, a.vertex[c].y});
        clip.push_back({b.vertex[c].x, b.vertex[c].y});
    }
    if (SignedArea(clip) < 0)
        std::swap(clip[1], clip[2]);
    for (size_t e = 0; e < 3 && !subject.empty(); ++e) {
        const P2 p0 = clip[e], p1 = clip[(e + 1) % 3];
        auto side = [&](const P2& q) { return (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x); };
        std::vector<P2> out;
        for (size_t i = 0; i < subject.size(); ++i) {
            const P2 q0 = subject[i], q1 = subject[(i + 1) % subject.size()];
            const double s0 = side(q0), s1 = side(q1);
            if (s0 >= 0)
                out.push_back(q0);
            if ((s0 >= 0) != (s1 >= 0)) {
                const double t = s0 / (s0 - s1);
                out.push_back({q0.x + t * (q1.x - q0.x), q0.y + t * (q1.y - q0.y)});
            }
        }
        subject.swap(out);
    }
    return subject.size() < 3 ? 0.0 : std::fabs(SignedArea(subject));
}

// Random triangles against jittered grids of partners (shared corners, so
// that their inner edges pair up), each cell facing up or down at random:
// the areas by facing are those of exact clipping against every partner.
TEST(PartnerCover, RandomTilingsMatchExactClipping)
{
    std::mt19937 rng(20261222);
    std::uniform_real_distribution<float> u01(0.0f, 1.0f);
    PartnerCover cover;
    for (int round = 0; round < 60; ++round) {
        const int k = 2 + int(u01(rng) * 10.0f);
        const float x0 = -1.0f + 2.0f * u01(rng), w = 1.0f + 4.0f * u01(rng), h = w / k;
        std::vector<Vector3> grid;
        for (int i = 0; i <= k; ++i)
            for (int j = 0; j <= k; ++j) {
                const bool border = i == 0 || j == 0 || i == k || j == k;
                const float jx = border ? 0.0f : (u01(rng) - 0.5f) * 0.6f * h;
                const float jy = border ? 0.0f : (u01(rng) - 0.5f) * 0.6f * h;
                grid.push_back(Vector3(x0 + i * h + jx, x0 + j * h + jy, 0));
            }
        auto at = [&](int i, int j) { return grid[size_t(i * (k + 1) + j)]; };
        Partners p;
        for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
                const bool down = u01(rng) < 0.3f;
                const bool diagonal = u01(rng) < 0.5f;
                const Vector3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                if (diagonal) {
                    p.add(Tri(a.x, a.y, b.x, b.y, c.x, c.y), down);
                    p.add(Tri(a.x, a.y, c.x, c.y, d.x, d.y), down);
                } else {
                    p.add(Tri(a.x, a.y, b.x, b.y, d.x, d.y), down);
                    p.add(Tri(b.x, b.y, c.x, c.y, d.x, d.y), down);
                }
            }
        CTriangle t;
        do {
            t = Tri(-2 + 8 * u01(rng), -2 + 8 * u01(rng), -2 + 8 * u01(rng), -2 + 8 * u01(rng), -2 + 8 * u01(rng),
                    -2 + 8 * u01(rng));
        } while (!(t.normal.z > 0.99f) ||
                 (t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]).length() < 0.5f);
        double wantSame = 0.0, wantOpposite = 0.0;
        for (size_t q = 0; q < p.tris.size(); ++q)
            (p.opposite[q] ? wantOpposite : wantSame) += OverlapArea(t, p.tris[q]);
        const double area = 0.5 * double((t.vertex[1] - t.vertex[0]).crossProduct(t.vertex[2] - t.vertex[0]).length());
        TriangleList same, opposite, uncovered;
        cover.Split(t, p.tris, p.opposite, kTouch, &same, &opposite, uncovered);
        const std::string tag = "round " + std::to_string(round);
        EXPECT_NEAR(Area(same), wantSame, 1e-5 * area) << tag;
        EXPECT_NEAR(Area(opposite), wantOpposite, 1e-5 * area) << tag;
        EXPECT_NEAR(Area(uncovered), area - wantSame - wantOpposite, 1e-5 * area) << tag;
        EXPECT_TRUE(AllFaceUp(same) && AllFaceUp(opposite) && AllFaceUp(uncovered)) << tag;
    }
}

}  // namespace
