// The tree library against brute force: every pair of triangles that the
// triangle test finds touching is among the colliding pairs, and every
// triangle that the exact ray test hits is among the ray candidates.

#include <meshcsg/ObbTree.h>
#include <meshcsg/RayTriangle.h>
#include <meshcsg/TriTriIntersect.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Checks the tree's colliding pairs and ray candidates against plain loops over the triangles. The
// check goes one way: whatever the exact test hits must be reported, while extra reports are
// allowed. A Soup goes into a Tree, which adds each triangle under its position, so the indices a
// query returns can be looked up in the Soup again. Queries need a built tree, and pairs are
// fetched after a collide call on the same two trees in the same order. The tests feed geometry to
// the two expect helpers or probe arguments, call order and extreme coordinates directly.
struct Tri {
    Vector3 p[3];
};
using Soup = std::vector<Tri>;

// Owns one handle; triangles are added with their position as index.
class Tree {
public:
    // Passing false for build leaves the tree with its triangles added but not yet queryable, for
    // the test of calls made too early.
    explicit Tree(const Soup& soup, bool build = true) : mHandle(CreateObbtObj())
    {
        for (size_t i = 0; i < soup.size(); ++i) {
            // The library takes double corners; widening from float is exact, so the tree sees the
            // same triangles as the brute force tests.
            double c[3][3];
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    c[k][a] = soup[i].p[k][a];
            EXPECT_EQ(Add1TriToObbt(mHandle, c[0], c[1], c[2], static_cast<int32_t>(i)), 1);
        }
        if (build) {
            EXPECT_EQ(BuildObbt(mHandle), 1);
        }
    }
    ~Tree() { DeleteObbtObj(&mHandle); }
    // A copy would hold the same handle and delete it a second time.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    void* get() const { return mHandle; }

private:
    void* mHandle;
};

// Runs the query first, then fetches its pairs. The result is a set, so a pair reported twice
// shows up once.
std::set<std::pair<int32_t, int32_t>> collidePairs(const Tree& a, const Tree& b)
{
    EXPECT_EQ(ObbtCollide(a.get(), b.get(), 0.0, 0.0, 1.0, 1.0), 1);
    TriCutPair* pairs = nullptr;
    // Starts negative so that the loop below does nothing if the fetch fails without setting it.
    int32_t count = -1;
    EXPECT_EQ(GetCollideTriPair(a.get(), b.get(), &pairs, &count), 1);
    std::set<std::pair<int32_t, int32_t>> out;
    // The first tree owns the pairs and its next query replaces them, so they are copied out here.
    for (int32_t i = 0; i < count; ++i)
        out.insert({pairs[i].first, pairs[i].second});
    return out;
}

bool touch(const Tri& a, const Tri& b)
{
    // Rows 0 to 2 hold the corners of a, rows 3 to 5 those of b.
    float v[6][3];
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) {
            v[k][c] = a.p[k][c];
            v[k + 3][c] = b.p[k][c];
        }
    return nodiv_tri_tri_intersect(v[0], v[1], v[2], v[3], v[4], v[5]) != 0;
}

// Every touching pair is reported; returns the number of touching pairs.
int expectAllTouchingPairsReported(const Soup& a, const Soup& b)
{
    Tree ta(a), tb(b);
    auto pairs = collidePairs(ta, tb);
    int touching = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j)
            if (touch(a[i], b[j])) {
                // Counted so that callers can demand at least one touching pair; without any, the
                // comparison would pass without testing anything.
                ++touching;
                EXPECT_TRUE(pairs.count({int32_t(i), int32_t(j)})) << "pair " << i << ", " << j;
            }
    return touching;
}

// Every triangle the ray hits is a candidate; candidates are distinct and no
// more than the triangles. Returns the number of hit triangles.
int expectAllHitsAreCandidates(const Tree& tree, const Soup& soup, const Vector3& o, const Vector3& d)
{
    // One slot more than there are triangles. The slot keeps -7, which is no triangle index,
    // unless the query writes too far.
    std::vector<int32_t> buf(soup.size() + 1, -7);
    int32_t count = -1;
    const double od[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    EXPECT_EQ(FindCollideTrisWithRay(tree.get(), od, dd, buf.data(), &count), 1);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, GetTriNumFromObbt(tree.get()));
    // A failed expectation does not end the function, so count may still be -1 here; the clamp
    // keeps the iterator range valid.
    std::set<int32_t> cand(buf.begin(), buf.begin() + std::max(count, 0));
    EXPECT_EQ(int32_t(cand.size()), count) << "duplicate candidates";
    EXPECT_EQ(buf[soup.size()], -7) << "wrote past the triangle count";
    int hits = 0;
    for (size_t i = 0; i < soup.size(); ++i) {
        Vector3 hit;
        if (IntersectRayTriangle(o, d, soup[i].p[0], soup[i].p[1], soup[i].p[2], &hit, 0)) {
            ++hits;
            EXPECT_TRUE(cand.count(int32_t(i))) << "triangle " << i;
        }
    }
    return hits;
}

// Puts the first corner in the unit cube, moved by offset, and the other two within size of it
// along each axis. The order in which constructor arguments are evaluated is unspecified, so a
// seed need not give the same triangles everywhere; tests should not depend on particular ones.
Soup randomSoup(std::mt19937& rng, int n, float size, Vector3 offset = Vector3())
{
    std::uniform_real_distribution<float> pos(0.0f, 1.0f), edge(-size, size);
    Soup s;
    for (int i = 0; i < n; ++i) {
        Vector3 c(pos(rng), pos(rng), pos(rng));
        c += offset;
        s.push_back(Tri{{c, c + Vector3(edge(rng), edge(rng), edge(rng)), c + Vector3(edge(rng), edge(rng), edge(rng))}});
    }
    return s;
}

// A grid of 2 n n triangles over [0, n * step]^2 in the plane spanned by
// axes u and w at height h along the third axis.
Soup grid(int n, float step, int u, int w, float h, Vector3 shift = Vector3())
{
    Soup s;
    auto at = [&](int i, int j) {
        // All three coordinates start at h and two are then overwritten, which leaves h on the
        // third axis without working out which one that is. With u = 1 and w = 2, the grid lies in
        // the plane x = h.
        Vector3 p(h, h, h);
        p[u] = i * step;
        p[w] = j * step;
        return p + shift;
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1).
            s.push_back(Tri{{at(i, j), at(i + 1, j), at(i + 1, j + 1)}});
            s.push_back(Tri{{at(i, j), at(i + 1, j + 1), at(i, j + 1)}});
        }
    return s;
}

TEST(ObbTree, RandomSoupsReportEveryTouchingPair)
{
    std::mt19937 rng(1);
    for (float size : {0.05f, 0.1f, 0.4f}) {
        Soup a = randomSoup(rng, 300, size), b = randomSoup(rng, 250, size);
        EXPECT_GT(expectAllTouchingPairsReported(a, b), 0) << "size " << size;
    }
}

// Contacts only a hair apart or exactly on shared geometry, where a box tree
// without padding or with strict comparisons loses pairs.
TEST(ObbTree, TouchingConfigurationsReportEveryTouchingPair)
{
    struct Config {
        const char* name;
        Soup a, b;
    };
    // One third has no exact binary form, so the grid coordinates carry rounding, as real contacts
    // do.
    const float h = 1.0f / 3.0f;
    // The grids are 2 wide. The perpendicular one stands at y = 2 * h, on a grid line of the
    // first, and runs from z = -1 to 1 through it. Near 1000 neighbouring floats are about 6e-5
    // apart, so padding of a fixed tiny size would vanish there. The crossing planes x = 1000 and
    // y = 1001 meet in a line inside both grids.
    const Config configs[] = {
        {"IdenticalGrids", grid(6, h, 0, 1, 0), grid(6, h, 0, 1, 0)},
        {"CoplanarShiftedHalfCell", grid(6, h, 0, 1, 0), grid(6, h, 0, 1, 0, Vector3(h / 2, h / 2, 0))},
        {"CoplanarFiveMicronsAbove", grid(6, h, 0, 1, 0), grid(6, h, 0, 1, 5e-6f)},
        {"PerpendicularThroughGridLine", grid(6, h, 0, 1, 0), grid(6, h, 0, 2, 2 * h, Vector3(0.1f, 0, -1))},
        {"EdgeToEdgeAtRightAngle", grid(6, h, 0, 1, 0), grid(6, h, 0, 2, 0)},
        {"FarFromOriginCoplanar", grid(6, h, 0, 1, 1000), grid(6, h, 0, 1, 1000, Vector3(h / 3, h / 5, 0))},
        {"FarFromOriginCrossingPlanes", grid(6, h, 1, 2, 1000, Vector3(0, 1000, 1000)),
         grid(6, h, 0, 2, 1001, Vector3(999, 0, 1000))},
    };
    for (const Config& c : configs)
        EXPECT_GT(expectAllTouchingPairsReported(c.a, c.b), 0) << c.name;
}

TEST(ObbTree, NearDegenerateSliversReportEveryTouchingPair)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> pos(0.0f, 1.0f), tiny(-1e-6f, 1e-6f);
    Soup a, b;
    for (int i = 0; i < 200; ++i) {
        Vector3 p(pos(rng), pos(rng), pos(rng)), q(pos(rng), pos(rng), pos(rng));
        // The third corner is the midpoint of the other two, moved by at most 1e-6 per axis, so
        // the triangle has almost no area.
        Vector3 m = (p + q) * 0.5f + Vector3(tiny(rng), tiny(rng), tiny(rng));
        (i % 2 ? a : b).push_back(Tri{{p, q, m}});
    }
    // The count is ignored because slivers this thin need not touch at all.
    expectAllTouchingPairsReported(a, b);
}

TEST(ObbTree, RandomRaysFindEveryHitTriangle)
{
    std::mt19937 rng(2);
    Soup soup = randomSoup(rng, 2000, 0.1f);
    Tree tree(soup);
    // Origins lie both inside and outside the unit cube that holds the first corners.
    std::uniform_real_distribution<float> pos(-0.2f, 1.2f), dir(-1.0f, 1.0f);
    int hits = 0;
    const Vector3 axes[] = {Vector3::UNIT_X, Vector3::UNIT_Y, -Vector3::UNIT_Z, Vector3(1, 1, 0)};
    for (int i = 0; i < 400; ++i) {
        Vector3 o(pos(rng), pos(rng), pos(rng));
        // Odd rounds cycle through the four fixed directions, i = 1, 3, 5, 7 taking entries 0 to
        // 3; even rounds draw a random one. The fixed ones have zero components, for which a box
        // test cannot simply divide by the direction.
        Vector3 d = i % 2 ? axes[(i / 2) % 4] : Vector3(dir(rng), dir(rng), dir(rng));
        hits += expectAllHitsAreCandidates(tree, soup, o, d);
    }
    EXPECT_GT(hits, 200);
}

// Rays along +X, as the inside/outside classification casts them, through the
// vertices and edges of a grid lying across the ray.
TEST(ObbTree, AxisRaysThroughGridEdgesAndVertices)
{
    // A quarter and its half are exact in binary, so the rays meet edges and vertices exactly, not
    // nearly.
    const float h = 0.25f;
    Soup soup = grid(8, h, 1, 2, 0.5f);
    Tree tree(soup);
    int hits = 0;
    // Steps of half a cell cover the whole grid: two even numbers give a vertex, one odd gives the
    // middle of a cell side, two odd a point on the cell's diagonal. So each ray meets an edge or
    // a vertex.
    for (int i = 0; i <= 16; ++i)
        for (int j = 0; j <= 16; ++j)
            hits += expectAllHitsAreCandidates(tree, soup, Vector3(-3, i * h / 2, j * h / 2), Vector3::UNIT_X);
    EXPECT_GT(hits, 16 * 16);
    // Starting exactly on the grid, and just behind it.
    EXPECT_GT(expectAllHitsAreCandidates(tree, soup, Vector3(0.5f, 0.3f, 0.7f), Vector3::UNIT_X), 0);
    // The origin is 0.0001 past the plane x = 0.5 and the ray leads away from it.
    EXPECT_EQ(expectAllHitsAreCandidates(tree, soup, Vector3(0.5001f, 0.3f, 0.7f), Vector3::UNIT_X), 0);
}

TEST(ObbTree, NullHandlesAndArgumentsAreRefused)
{
    double p[3] = {0, 0, 0};
    int32_t buf[4];
    int32_t count = 5;
    // Any address other than null will do, since it is never read; it shows that the refused call
    // resets the pointer, as the 5 does for the count.
    TriCutPair* pairs = reinterpret_cast<TriCutPair*>(&count);
    EXPECT_EQ(Add1TriToObbt(nullptr, p, p, p, 0), 0);
    EXPECT_EQ(BuildObbt(nullptr), 0);
    EXPECT_EQ(GetTriNumFromObbt(nullptr), 0);
    EXPECT_EQ(ObbtCollide(nullptr, nullptr, 0, 0, 1, 1), 0);
    EXPECT_EQ(GetCollideTriPair(nullptr, nullptr, &pairs, &count), 0);
    EXPECT_EQ(pairs, nullptr);
    EXPECT_EQ(count, 0);
    count = 5;
    EXPECT_EQ(FindCollideTrisWithRay(nullptr, p, p, buf, &count), 0);
    EXPECT_EQ(count, 0);
    // Deleting accepts both a null pointer and a pointer to a null handle.
    DeleteObbtObj(nullptr);
    void* none = nullptr;
    DeleteObbtObj(&none);

    void* tree = CreateObbtObj();
    ASSERT_NE(tree, nullptr);
    // One null corner is enough for refusal, and the triangle must not be counted.
    EXPECT_EQ(Add1TriToObbt(tree, p, nullptr, p, 0), 0);
    EXPECT_EQ(GetTriNumFromObbt(tree), 0);
    DeleteObbtObj(&tree);
    // Deleting also clears the caller's handle.
    EXPECT_EQ(tree, nullptr);
}

TEST(ObbTree, QueriesBeforeBuildFindNothingAndAddAfterBuildIsRefused)
{
    std::mt19937 rng(4);
    Soup soup = randomSoup(rng, 20, 0.5f);
    Tree unbuilt(soup, false), built(soup);
    EXPECT_EQ(GetTriNumFromObbt(unbuilt.get()), 20);
    const double o[3] = {-1, 0.5, 0.5}, d[3] = {1, 0, 0};
    int32_t buf[20], count = 7;
    EXPECT_EQ(FindCollideTrisWithRay(unbuilt.get(), o, d, buf, &count), 0);
    EXPECT_EQ(count, 0);
    // The unbuilt tree is tried as the first and as the second argument, since either one must
    // make the query fail.
    EXPECT_EQ(ObbtCollide(unbuilt.get(), built.get(), 0, 0, 1, 1), 0);
    TriCutPair* pairs = nullptr;
    EXPECT_EQ(GetCollideTriPair(unbuilt.get(), built.get(), &pairs, &count), 0);
    EXPECT_EQ(ObbtCollide(built.get(), unbuilt.get(), 0, 0, 1, 1), 0);
    EXPECT_EQ(GetCollideTriPair(built.get(), unbuilt.get(), &pairs, &count), 0);

    double p[3] = {0, 0, 0};
    EXPECT_EQ(Add1TriToObbt(built.get(), p, p, p, 99), 0);
    EXPECT_EQ(GetTriNumFromObbt(built.get()), 20);
}

TEST(ObbTree, EmptyTreesCollideToNoPairsAndRaysFindNothing)
{
    std::mt19937 rng(5);
    Soup soup = randomSoup(rng, 10, 0.5f);
    // Building a tree without triangles must succeed; the constructor checks that.
    Tree empty(Soup{}), full(soup);
    EXPECT_TRUE(collidePairs(empty, full).empty());
    EXPECT_TRUE(collidePairs(full, empty).empty());
    EXPECT_EQ(expectAllHitsAreCandidates(empty, Soup{}, Vector3(0, 0, 0), Vector3::UNIT_X), 0);
}

TEST(ObbTree, PairsBelongToTheLastQueryOfTheFirstTree)
{
    std::mt19937 rng(6);
    Soup a = randomSoup(rng, 50, 0.3f), b = randomSoup(rng, 50, 0.3f);
    Tree ta(a), tb(b), tc(Soup{});
    auto ab = collidePairs(ta, tb);
    // Stops here if there are no pairs, as the final comparison of two empty sets would prove
    // nothing.
    ASSERT_FALSE(ab.empty());
    TriCutPair* pairs = nullptr;
    int32_t count = 0;
    EXPECT_EQ(GetCollideTriPair(ta.get(), tc.get(), &pairs, &count), 0) << "no query on these two trees";
    EXPECT_EQ(GetCollideTriPair(tb.get(), ta.get(), &pairs, &count), 0) << "pairs are owned by the first tree";
    // A new query replaces the pairs.
    EXPECT_TRUE(collidePairs(ta, tc).empty());
    // The query against tc replaced the result for tb, so asking for the older one must fail, not
    // return pairs of the wrong trees.
    EXPECT_EQ(GetCollideTriPair(ta.get(), tb.get(), &pairs, &count), 0);
    EXPECT_EQ(collidePairs(ta, tb), ab);
}

TEST(ObbTree, CoordinatesThatAreNotFiniteNeverMatchAndBreakNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    std::mt19937 rng(8);
    Soup soup = randomSoup(rng, 300, 0.2f);
    // Spoils every third triangle. As i is a multiple of 3, the corner is always 0: i = 0 puts
    // infinity in its x, i = 3 a NaN in its y.
    for (size_t i = 0; i < soup.size(); i += 3)
        soup[i].p[i % 3][i % 2] = i % 2 ? nan : inf;
    Tree tree(soup);
    // Triangles with bad coordinates are accepted and still counted.
    EXPECT_EQ(GetTriNumFromObbt(tree.get()), 300);
    Soup other = randomSoup(rng, 300, 0.2f);
    EXPECT_GT(expectAllTouchingPairsReported(soup, other), 0);
    // The temporary tree lives until the end of this statement, which is enough because the pairs
    // are copied into a set.
    auto pairs = collidePairs(tree, Tree(other));
    for (const auto& pr : pairs)
        EXPECT_NE(pr.first % 3, 0) << "a triangle with a bad coordinate was paired";
    // A hit count of zero is accepted here; the checks inside the helper are what matters.
    EXPECT_GT(expectAllHitsAreCandidates(tree, soup, Vector3(-1, 0.5f, 0.5f), Vector3(1, 0.01f, 0)), -1);

    // A ray that is not finite finds nothing.
    const double o[3] = {0.5, 0.5, nan}, d[3] = {1, 0, 0};
    std::vector<int32_t> buf(300);
    int32_t count = -1;
    // Such a ray is a valid query with an empty result, so it returns 1, unlike a query on an
    // unbuilt tree.
    EXPECT_EQ(FindCollideTrisWithRay(tree.get(), o, d, buf.data(), &count), 1);
    EXPECT_EQ(count, 0);

    // Every corner holds a NaN, so the tree has triangles but none with a usable box.
    Soup allBad(50, Tri{{Vector3(nan, nan, nan), Vector3(nan, 0, 0), Vector3(0, nan, 0)}});
    Tree bad(allBad);
    EXPECT_TRUE(collidePairs(bad, tree).empty());
    EXPECT_EQ(expectAllHitsAreCandidates(bad, allBad, Vector3(0, 0, 0), Vector3::UNIT_X), 0);
}

// Many triangles with one and the same box: the median split still halves
// every run, and a ray through them gets each exactly once.
TEST(ObbTree, CoincidingTrianglesBuildAndQueryWithinBounds)
{
    // The triangle lies in the plane x = 0, and the ray at y = z = 0.25 passes through its inside,
    // so all 20000 are hits.
    Soup same(20000, Tri{{Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)}});
    Tree tree(same);
    EXPECT_EQ(expectAllHitsAreCandidates(tree, same, Vector3(-1, 0.25f, 0.25f), Vector3::UNIT_X), 20000);
    Soup one(1, same[0]);
    EXPECT_EQ(collidePairs(tree, Tree(one)).size(), 20000u);
}

// The zero direction is a point: it meets the boxes that contain it.
TEST(ObbTree, ZeroDirectionStaysWithinTriangleCount)
{
    std::mt19937 rng(9);
    Soup soup = randomSoup(rng, 500, 0.5f);
    Tree tree(soup);
    // No hit count is expected; the helper still checks that candidates are distinct and within
    // the buffer.
    expectAllHitsAreCandidates(tree, soup, Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0, 0));
}

}  // namespace

namespace {

TEST(ObbTree, ExtremeMagnitudesStayWithinBounds)
{
    std::mt19937 rng(98);
    // The values run from below the smallest normal float to near the largest. The distance from
    // -3e38 to 3e38 overflows a float but fits in a double.
    const float values[] = {0.0f, 1e-38f, -1e-30f, 1.0f, -3.5f, 1e10f, -1e20f, 3e38f, -3e38f};
    std::uniform_int_distribution<int> pick(0, 8);
    Soup soup(3000);
    for (Tri& t : soup)
        for (Vector3& p : t.p)
            p = Vector3(values[pick(rng)], values[pick(rng)], values[pick(rng)]);
    Tree tree(soup);
    // The same handle serves as both trees. The pairs are dropped, as only the success of both
    // calls is checked.
    collidePairs(tree, tree);
    for (int i = 0; i < 50; ++i) {
        Vector3 o(values[pick(rng)], values[pick(rng)], values[pick(rng)]);
        Vector3 d(values[pick(rng)], values[pick(rng)], values[pick(rng)]);
        expectAllHitsAreCandidates(tree, soup, o, d);
    }
}

}  // namespace
