// Pictures of small meshes built here: where the open and non-manifold
// edges land, the legend's facts, bad input, the tints and the PNG bytes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <png.h>

#include "operand_tags.h"
#include "picture.h"
#include "surface_edges.h"

namespace {

// The cube [s*lo, s*(lo+1)]^3 + shift over eight shared corners, wound
// outward; the two triangles of the top face (+Z) come last.
PictureMesh Cube(double scale = 1.0, std::array<double, 3> shift = {0, 0, 0})
{
    PictureMesh m;
    // Bit 0 of the corner number picks X, bit 1 Y and bit 2 Z, so corner 5 (101) sits at (1, 0, 1)
    // of the unit cube and corner 7 lies opposite corner 0. The tests below address corners by
    // this numbering.
    for (int i = 0; i < 8; ++i) {
        m.positions.push_back(float(shift[0] + scale * (i & 1)));
        m.positions.push_back(float(shift[1] + scale * ((i >> 1) & 1)));
        m.positions.push_back(float(shift[2] + scale * ((i >> 2) & 1)));
    }
    m.triangles = {0, 2, 3, 0, 3, 1,   // bottom, -Z
                   0, 1, 5, 0, 5, 4,   // -Y
                   2, 6, 7, 2, 7, 3,   // +Y
                   0, 4, 6, 0, 6, 2,   // -X
                   1, 3, 7, 1, 7, 5,   // +X
                   4, 5, 7, 4, 7, 6};  // top, +Z
    return m;
}

// The outputs of one render, kept together because PixelAt needs the projection that belongs to
// the same picture.
struct Drawn {
    Picture picture;
    PictureFacts facts;
    PictureProjection projection;
};

Drawn Draw(const PictureMesh& m, std::array<double, 3> view = {0, 0, 0})
{
    PictureOptions o;
    for (int i = 0; i < 3; ++i)
        o.view[i] = view[size_t(i)];
    Drawn d;
    std::string why;
    // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value. After
    // a refused render the caller still gets a Drawn and carries on.
    EXPECT_TRUE(RenderPicture(m, o, &d.picture, &d.facts, &d.projection, &why)) << why;
    return d;
}

int64_t CountColour(const Picture& p, Rgb c)
{
    int64_t n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            n += p.at(x, y) == c;
    return n;
}

// Colour at the point a fraction t of the way from a to b. Passing one point twice with t = 0
// samples that point alone. The point must project inside the picture, as no range is checked
// here.
Rgb PixelAt(const Drawn& d, const float* a, const float* b, double t)
{
    const double p[3] = {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
    double x, y;
    d.projection.toPixel(p, &x, &y);
    // Pixel coordinates are continuous: pixel 7 covers 7 up to but not including 8, hence the
    // floor.
    return d.picture.at(int(std::floor(x)), int(std::floor(y)));
}

struct Placing {
    const char* name;
    double scale;
    std::array<double, 3> shift;
    std::array<double, 3> view;
};
const Placing kPlacings[] = {
    {"unit, default view", 1.0, {0, 0, 0}, {0, 0, 0}},
    {"from above", 1.0, {0, 0, 0}, {0, 0.2, 1}},
    {"straight down Z", 1.0, {0, 0, 0}, {0, 0, 1}},
    {"small, far off", 0.001, {1e4, -1e4, 3e3}, {-1, 2, 0.5}},
    {"large", 1000.0, {-5e3, 0, 0}, {0.3, -1, 0.4}},
};

TEST(Picture, OpenEdgesCarryTheOpenEdgeColourAndAClosedCubeHasNone)
{
    for (const Placing& c : kPlacings) {
        SCOPED_TRACE(c.name);
        const PictureMesh closed = Cube(c.scale, c.shift);
        const Drawn whole = Draw(closed, c.view);
        EXPECT_TRUE(whole.facts.closed());
        EXPECT_EQ(whole.facts.triangles, 12);
        // The box of the float corners, exactly.
        double box = 1.0;
        // Corner 7 starts at float 21, so this multiplies the three extents after rounding to
        // float. For the small cube far off, 10000.001 is stored as 10000.0009765625, which makes
        // the volume about 7 percent less than scale cubed, far outside the tolerance.
        for (size_t a = 0; a < 3; ++a)
            box *= double(closed.positions[21 + a]) - double(closed.positions[a]);
        EXPECT_NEAR(whole.facts.volume, box, 1e-9 * box);
        // With no such pixel on the closed cube, a match in the opened one can only come from its
        // open edges.
        EXPECT_EQ(CountColour(whole.picture, kOpenEdgeColour), 0);
        EXPECT_EQ(CountColour(whole.picture, kNonManifoldEdgeColour), 0);

        PictureMesh open = closed;
        open.triangles.resize(30);  // the top face removed
        const Drawn d = Draw(open, c.view);
        EXPECT_FALSE(d.facts.closed());
        // The top's two triangles touch five edges. The four rim edges keep one triangle each and
        // become open; the diagonal 4-7 loses both and is gone.
        EXPECT_EQ(d.facts.openEdges, 4);
        EXPECT_EQ(d.facts.nonManifoldEdges, 0);
        // The rim in walking order. Plain 4, 5, 6, 7 would step from 5 to 6 across the face.
        const int top[4] = {4, 5, 7, 6};
        for (int k = 0; k < 4; ++k) {
            const float* a = &open.positions[size_t(top[k]) * 3];
            const float* b = &open.positions[size_t(top[(k + 1) % 4]) * 3];
            for (double t : {0.1, 0.25, 0.5, 0.75, 0.9})
                EXPECT_EQ(PixelAt(d, a, b, t), kOpenEdgeColour) << "edge " << k << " at " << t;
        }
        EXPECT_GT(CountColour(d.picture, kOpenEdgeColour), 0);
    }
}

TEST(Picture, NonManifoldEdgeCarriesItsColour)
{
    // Three triangles on one edge (0,0,0)-(1,0,0): a fin on a closed cube.
    PictureMesh m = Cube();
    m.positions.insert(m.positions.end(), {0.5f, -1.0f, 0.0f});
    // Corner 8 is the one just added. Edge 0-1 already has a bottom and a -Y triangle, so this
    // makes three; edges 1-8 and 8-0 have only this one and count as open.
    m.triangles.insert(m.triangles.end(), {0, 1, 8});
    const Drawn d = Draw(m, {0.2, -1, 0.6});
    EXPECT_EQ(d.facts.nonManifoldEdges, 1);
    EXPECT_EQ(d.facts.openEdges, 2);
    for (double t : {0.3, 0.5, 0.7})
        EXPECT_EQ(PixelAt(d, &m.positions[0], &m.positions[3], t), kNonManifoldEdgeColour);
}

TEST(Picture, MatchesCornersByPositionNotByIndex)
{
    // Every triangle with corners of its own, as files and pieces come: closed all the same.
    const PictureMesh shared = Cube();
    PictureMesh split;
    for (int32_t v : shared.triangles) {
        split.positions.insert(split.positions.end(), shared.positions.begin() + v * 3, shared.positions.begin() + v * 3 + 3);
        // The size before the push is the next unused corner, so the indices simply run 0, 1, 2 up
        // to 35 and no corner is shared.
        split.triangles.push_back(int32_t(split.triangles.size()));
    }
    const Drawn d = Draw(split);
    EXPECT_TRUE(d.facts.closed());
    EXPECT_EQ(CountColour(d.picture, kOpenEdgeColour), 0);
}

TEST(Picture, BadTrianglesAreLeftOutAndCounted)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    PictureMesh m = Cube();
    m.positions.insert(m.positions.end(), {nan, 0, 0, 0, inf, 0});
    // Five bad triangles: one on the NaN corner 8, one on the infinite corner 9, then an index
    // past the ten corners, a negative one, and the largest int32, which would overflow if
    // multiplied by 3 in 32 bits.
    m.triangles.insert(m.triangles.end(), {0, 1, 8, 0, 9, 1, 0, 1, 100, -1, 0, 1, 2147483647, 0, 1});
    m.triangles.push_back(3);  // a dangling index without a whole triangle
    const Drawn d = Draw(m);
    // The 52 indices hold 17 whole triangles, 12 good and 5 skipped; the odd index at the end
    // counts as neither.
    EXPECT_EQ(d.facts.triangles, 12);
    EXPECT_EQ(d.facts.skippedTriangles, 5);
    EXPECT_TRUE(d.facts.closed());

    // An empty mesh still renders, but having no triangles does not make it closed.
    const Drawn empty = Draw(PictureMesh{});
    EXPECT_EQ(empty.facts.triangles, 0);
    EXPECT_FALSE(empty.facts.closed());

    // One point, and a flat line of triangles with no extent across.
    PictureMesh point;
    point.positions = {1, 1, 1};
    point.triangles = {0, 0, 0};
    // A triangle collapsed to a point is counted, not skipped, and a bounding box of zero size
    // does not make the render fail.
    EXPECT_EQ(Draw(point).facts.triangles, 1);
}

TEST(Picture, RefusesSizesAndViewsOutOfRange)
{
    const PictureMesh m = Cube();
    struct Case {
        int width, height;
        std::array<double, 3> view;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row breaks one rule. The last view is finite, but the squares of its components
    // overflow a double.
    const Case bad[] = {{0, 600, {0, 0, 0}},  {800, kMinPictureSide - 1, {0, 0, 0}},
                        {kMaxPictureSide + 1, 600, {0, 0, 0}}, {800, 600, {nan, 0, 1}},
                        {800, 600, {1e308, 1e308, 1e308}}};
    for (const Case& c : bad) {
        PictureOptions o;
        o.width = c.width;
        o.height = c.height;
        for (int i = 0; i < 3; ++i)
            o.view[i] = c.view[size_t(i)];
        Picture p;
        PictureFacts f;
        std::string why;
        EXPECT_FALSE(RenderPicture(m, o, &p, &f, nullptr, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(Picture, OperandsInTwoTints)
{
    // A result of two separate cubes: the first from operand A, the second from B.
    const PictureMesh a = Cube(), b = Cube(1.0, {2, 0, 0});
    PictureMesh result = a;
    for (float p : b.positions)
        result.positions.push_back(p);
    // B's corners follow the eight of A, so its indices move up by 8.
    for (int32_t v : b.triangles)
        result.triangles.push_back(v + 8);
    const std::vector<uint8_t> tags = TagByNearestOperand(result, {&a, &b});
    ASSERT_EQ(tags.size(), 24u);
    // A tag is the operand's position in the list passed in, one per triangle and not per corner.
    for (size_t t = 0; t < 24; ++t)
        EXPECT_EQ(tags[t], t < 12 ? 0 : 1) << t;

    result.operandTags = tags;
    const Drawn d = Draw(result, {0, 0, 1});
    const float topA[3] = {0.5f, 0.5f, 1.0f}, topB[3] = {2.5f, 0.5f, 1.0f};
    const Rgb ca = PixelAt(d, topA, topA, 0), cb = PixelAt(d, topB, topB, 0);
    // Only the stronger channel is compared, so shading may change the exact colours.
    EXPECT_GT(ca.b, ca.r);  // blue
    EXPECT_GT(cb.r, cb.b);  // orange
}

TEST(Picture, SameMeshSameBytesAndPngRoundTrip)
{
    const Drawn d1 = Draw(Cube(3.0, {1, 2, 3})), d2 = Draw(Cube(3.0, {1, 2, 3}));
    std::vector<uint8_t> png1, png2;
    std::string why;
    ASSERT_TRUE(EncodePng(d1.picture, &png1, &why)) << why;
    ASSERT_TRUE(EncodePng(d2.picture, &png2, &why)) << why;
    EXPECT_EQ(png1, png2);

    // libpng's simplified API needs a zeroed struct with the version set before reading begins.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png1.data(), png1.size()));
    // The format must be set after the header is read and before PNG_IMAGE_SIZE, which depends on
    // it. RGB gives three bytes per pixel, to compare directly with the picture's own.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> back(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr));
    EXPECT_EQ(int(image.width), d1.picture.width);
    EXPECT_EQ(int(image.height), d1.picture.height);
    EXPECT_EQ(back, d1.picture.rgb);
}

}  // namespace

TEST(Picture, RefusesTrianglesThatOverlapTooOften)
{
    // 20000 copies of a triangle as large as the whole part, each covering
    // half the picture: drawing them would take minutes.
    PictureMesh m;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 20000; ++i)
        m.triangles.insert(m.triangles.end(), {0, 1, 2});
    Picture p;
    PictureFacts f;
    std::string why;
    EXPECT_FALSE(RenderPicture(m, PictureOptions(), &p, &f, nullptr, &why));
    // The message shows that the overlap caused the refusal and not some other check.
    EXPECT_NE(why.find("overlap"), std::string::npos) << why;
    // Same triangle, fewer copies: only the number differs between the refused and the accepted
    // mesh.
    m.triangles.resize(3 * 200);  // a few hundred are drawn
    EXPECT_TRUE(RenderPicture(m, PictureOptions(), &p, &f, nullptr, &why)) << why;
}

TEST(Picture, CreasesAreTheEdgesWhereTheSurfaceFolds)
{
    // A cube's twelve edges fold by 90 degrees; its face diagonals not at all.
    EXPECT_EQ(FindSurfaceEdges(Cube()).creases.size(), 12u);
    // A prism of 48 sides: the rims fold, the sides by 7.5 degrees do not.
    PictureMesh prism;
    const int n = 48;
    // Corner 2i is on the bottom rim and 2i + 1 directly above it.
    for (int i = 0; i < n; ++i)
        for (float z : {0.0f, 1.0f})
            prism.positions.insert(prism.positions.end(),
                                   {float(std::cos(2 * 3.14159265358979 * i / n)), float(std::sin(2 * 3.14159265358979 * i / n)), z});
    for (int i = 0; i < n; ++i) {
        const int a = 2 * i, b = 2 * ((i + 1) % n);
        prism.triangles.insert(prism.triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
        // The caps are fans from corners 0 and 1. The first and last i would use the fan's own
        // corner twice, so they are left out, giving 46 triangles per cap. The bottom runs
        // backwards to face down.
        if (i > 0 && i + 1 < n) {
            prism.triangles.insert(prism.triangles.end(), {0, 2 * (i + 1), 2 * i});
            prism.triangles.insert(prism.triangles.end(), {1, 2 * i + 1, 2 * (i + 1) + 1});
        }
    }
    const SurfaceEdges e = FindSurfaceEdges(prism);
    EXPECT_TRUE(e.facts.closed());
    // 48 creases on each rim, 96 in all; the upright edges and the diagonals of sides and caps add
    // none.
    EXPECT_EQ(e.creases.size(), size_t(2 * n));
}
