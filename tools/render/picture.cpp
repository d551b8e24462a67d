/*
 * Draws a triangle mesh into an RGB image in software, with a legend underneath. RenderPicture
 * builds a view frame, collects the surface's edges, fits one projection to the drawable corners
 * and uses it for every later step. Triangles go into an oversampled buffer with a depth test;
 * creases follow, since they are checked against the finished depths. The samples are then
 * averaged into the picture, and open and non-manifold edges and the legend are drawn on top at
 * final resolution. Oversized work is refused before the large buffers are allocated.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "bitmap_font.h"
#include "surface_edges.h"

// Notation: e is the unit direction from the part towards the viewer; right
// and up complete it to a right-handed frame on the screen. A point p lands
// at view coordinates (p.right, p.up) with depth p.e (larger is nearer).
// The picture is drawn at kSamples x kSamples samples per pixel and averaged.

namespace {

// Per direction, so each picture pixel averages 2 x 2 = 4 samples.
constexpr int kSamples = 2;
constexpr int kMargin = 12;  // pixels left free around the part
constexpr Rgb kBackground = {246, 246, 243};
constexpr Rgb kLegendBackground = {255, 255, 255};
constexpr Rgb kText = {40, 40, 40};
constexpr Rgb kTintA = {70, 130, 200};
constexpr Rgb kTintB = {235, 150, 50};
constexpr Rgb kTintPlain = {165, 172, 186};
constexpr Rgb kBackFace = {150, 62, 50};
constexpr Rgb kCrease = {40, 44, 52};
// Depth (as a part of the whole depth range) by which a crease may lie
// behind the surface drawn at its sample and still be seen.
constexpr float kCreaseDepthBand = 2e-3f;
// Share of the light that does not depend on direction: intensity runs from 0.4 for a face turned
// away from the light to 1.0 for one facing it.
constexpr double kAmbient = 0.4;
// Samples all triangles' boxes may cover together (about a thousand
// pictures' worth).
constexpr double kMaxSampleWork = 2e9;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Returns false and leaves v as it was when the length is zero, NaN or infinite. Finite components
// so large that their squares overflow fail as well.
bool normalise(double* v)
{
    const double l = std::sqrt(dot(v, v));
    if (!(l > 0.0) || !std::isfinite(l))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= l;
    return true;
}

// An image the rasteriser and the legend draw into.
struct Canvas {
    int width, height;
    // Not owned; must hold width * height * 3 bytes for as long as the canvas is used.
    std::vector<uint8_t>* rgb;

    // Pixels outside the canvas are dropped, so callers may draw partly beyond its borders.
    void set(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        uint8_t* p = &(*rgb)[(size_t(y) * size_t(width) + size_t(x)) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    // Covers x0 to x1 - 1 and y0 to y1 - 1. The loops are clipped first, so a large rectangle
    // costs no more than the canvas.
    void fill(int x0, int y0, int x1, int y1, Rgb c)
    {
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x)
                set(x, y, c);
    }
};

Rgb shaded(Rgb tint, double intensity)
{
    // Rounds to the nearest value and caps it at 255: a channel of 165 at intensity 0.5 is 82.5
    // and becomes 83. The intensity must not be negative.
    auto channel = [intensity](uint8_t c) {
        return uint8_t(std::min(255.0, std::floor(double(c) * intensity + 0.5)));
    };
    return {channel(tint.r), channel(tint.g), channel(tint.b)};
}

// Clamps a pixel coordinate before it becomes an integer, so that far-off
// or non-finite values cannot overflow the conversion.
int clampedPixel(double v, int lo, int hi)
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // ends up at lo.
    if (!(v >= double(lo)))
        return lo;
    if (v > double(hi))
        return hi;
    return int(v);
}

struct Frame {
    double e[3], right[3], up[3], light[3];
};

bool makeFrame(const double* view, Frame* f, std::string* why)
{
    // All zeros select the default direction here, before normalise() could reject them.
    const bool isDefault = view[0] == 0.0 && view[1] == 0.0 && view[2] == 0.0;
    const double given[3] = {isDefault ? 1.0 : view[0], isDefault ? -1.0 : view[1], isDefault ? 1.0 : view[2]};
    for (int i = 0; i < 3; ++i)
        f->e[i] = given[i];
    if (!normalise(f->e)) {
        *why = "the view direction must be three finite numbers, not all zero";
        return false;
    }
    // +Z up, unless the view runs along Z; then +Y.
    const double zUp[3] = {0, 0, 1}, yUp[3] = {0, 1, 0};
    // Tested on the unit vector, so the limit does not depend on the length given. Near the Z axis
    // the cross product with +Z would have almost no length and give no usable right.
    const bool alongZ = std::fabs(f->e[0]) < 1e-9 && std::fabs(f->e[1]) < 1e-9;
    const double* hint = alongZ ? yUp : zUp;
    const double forward[3] = {-f->e[0], -f->e[1], -f->e[2]};
    cross(forward, hint, f->right);
    normalise(f->right);
    // For the default view e is (1,-1,1)/√3, which gives right = (1,1,0)/√2 and up = (-1,1,2)/√6.
    cross(f->right, forward, f->up);
    normalise(f->up);
    // The light is the viewer's direction tilted upwards and slightly to the left. It is built
    // from the frame, so it turns with the view.
    for (int i = 0; i < 3; ++i)
        f->light[i] = f->e[i] + 0.5 * f->up[i] - 0.15 * f->right[i];
    normalise(f->light);
    return true;
}

void drawText(Canvas& c, int x, int y, int scale, const std::string& text, Rgb colour)
{
    for (char ch : text) {
        // Text stops at the first glyph that would not fit whole; it is neither wrapped nor cut
        // through a letter.
        if (x + kGlyphWidth * scale > c.width)
            return;
        const Glyph& g = GlyphOf(ch);
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int col = 0; col < kGlyphWidth; ++col)
                if (g.rows[row] & (0x10 >> col))
                    c.fill(x + col * scale, y + row * scale, x + (col + 1) * scale, y + (row + 1) * scale, colour);
        x += kGlyphAdvance * scale;
    }
}

// A swatch and its label; returns where the next item starts.
int drawKey(Canvas& c, int x, int y, int scale, Rgb colour, const std::string& label)
{
    const int side = kGlyphHeight * scale;
    c.fill(x, y, x + side, y + side, colour);
    x += side + 2 * scale;
    drawText(c, x, y, scale, label, kText);
    // Leaves two character cells free after the label. At scale 1, x = 3 and label "A", the text
    // starts at 3 + 7 + 2 = 12 and the next item at 12 + 3 * 6 = 30.
    return x + int(label.size() + 2) * kGlyphAdvance * scale;
}

// A line three pixels wide from a to b, clipped to the drawing area.
void drawEdge(Canvas& c, int areaHeight, double ax, double ay, double bx, double by, Rgb colour)
{
    const double dx = bx - ax, dy = by - ay;
    const double longest = std::max(std::fabs(dx), std::fabs(dy));
    // The ends lie inside the picture, so the step count is bounded by its size.
    const int steps = clampedPixel(std::ceil(longest), 0, 4 * (c.width + c.height)) + 1;
    for (int i = 0; i <= steps; ++i) {
        // steps is at least 1, so an edge that projects to a single point still gives a valid t
        // and is drawn as a dot.
        const double t = double(i) / double(steps);
        // Clamping to just outside the area keeps the conversion in range while still letting such
        // points fall off the picture.
        const int x = clampedPixel(std::floor(ax + t * dx), -2, c.width + 1);
        const int y = clampedPixel(std::floor(ay + t * dy), -2, areaHeight + 1);
        // A 3 x 3 block at each step makes the width. The test against areaHeight keeps the line
        // out of the legend, which the canvas's own clipping would allow.
        for (int oy = -1; oy <= 1; ++oy)
            for (int ox = -1; ox <= 1; ++ox)
                if (y + oy < areaHeight)
                    c.set(x + ox, y + oy, colour);
    }
}

// The two ends of the edge between vertices e.first and e.second.
void edgeEnds(const PictureMesh& mesh, const std::pair<int32_t, int32_t>& e, double a[3], double b[3])
{
    // The indices are not checked here, so e must name existing vertices. Floats widen to double
    // for the projection.
    for (size_t i = 0; i < 3; ++i) {
        a[i] = mesh.positions[size_t(e.first) * 3 + i];
        b[i] = mesh.positions[size_t(e.second) * 3 + i];
    }
}

// Only exactly 1 takes the singular, so zero reads "0 triangles".
std::string count(int64_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Six significant digits without trailing zeros; large values switch to an exponent, as 1234567
// becomes 1.23457e+06.
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", v);
    return text;
}

}  // namespace

void PictureProjection::toPixel(const double p[3], double* x, double* y) const
{
    *x = (dot(p, right) - centre[0]) * scale + middle[0];
    *y = middle[1] - (dot(p, up) - centre[1]) * scale;
}

// When it returns false, picture and projection are left untouched, but facts is already filled if
// only the overlap limit failed. projection may be null; the other pointers are used without a
// check.
bool RenderPicture(const PictureMesh& mesh, const PictureOptions& options, Picture* picture, PictureFacts* facts,
                   PictureProjection* projection, std::string* why)
{
    if (options.width < kMinPictureSide || options.width > kMaxPictureSide || options.height < kMinPictureSide ||
        options.height > kMaxPictureSide) {
        *why = "the picture size must be between " + std::to_string(kMinPictureSide) + " and " +
               std::to_string(kMaxPictureSide) + " pixels each way";
        return false;
    }
    Frame frame;
    if (!makeFrame(options.view, &frame, why))
        return false;

    const SurfaceEdges edges = FindSurfaceEdges(mesh);
    *facts = edges.facts;
    const size_t triangleCount = mesh.triangles.size() / 3;
    // Tags count only when there is one for each triangle; a list of another length is ignored and
    // the plain tint is used.
    const bool tagged = mesh.operandTags.size() == triangleCount && triangleCount > 0;

    // Layout: the part above, two legend lines below.
    const int textScale = options.width >= 480 ? 2 : 1;
    // An 800 x 600 picture has text scale 2, lines of 20 pixels and a legend of 48, which leaves
    // 552 rows for the part.
    const int lineHeight = (kGlyphHeight + 3) * textScale;
    const int legendHeight = 2 * lineHeight + 4 * textScale;
    const int areaHeight = options.height - legendHeight;

    // The extent of the drawn corners in view coordinates, and the depth range.
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    // Until the first corner has been seen the box is set rather than widened; otherwise the
    // origin would be counted as part of the mesh. With nothing drawable the extent stays zero and
    // the scale 1.
    bool any = false;
    // Does no range check, so it may be called only for triangles marked drawable.
    auto cornerOf = [&mesh](size_t t, int k, double* p) {
        const float* q = &mesh.positions[size_t(mesh.triangles[t * 3 + size_t(k)]) * 3];
        p[0] = q[0];
        p[1] = q[1];
        p[2] = q[2];
    };
    for (size_t t = 0; t < triangleCount; ++t) {
        if (!edges.drawable[t])
            continue;
        for (int k = 0; k < 3; ++k) {
            double p[3];
            cornerOf(t, k, p);
            const double v[3] = {dot(p, frame.right), dot(p, frame.up), dot(p, frame.e)};
            for (int a = 0; a < 3; ++a) {
                lo[a] = any ? std::min(lo[a], v[a]) : v[a];
                hi[a] = any ? std::max(hi[a], v[a]) : v[a];
            }
            any = true;
        }
    }
    PictureProjection proj;
    for (int i = 0; i < 3; ++i) {
        proj.right[i] = frame.right[i];
        proj.up[i] = frame.up[i];
    }
    proj.centre[0] = 0.5 * (lo[0] + hi[0]);
    proj.centre[1] = 0.5 * (lo[1] + hi[1]);
    proj.middle[0] = 0.5 * options.width;
    proj.middle[1] = 0.5 * areaHeight;
    const double roomX = options.width - 2.0 * kMargin, roomY = areaHeight - 2.0 * kMargin;
    const double spanX = hi[0] - lo[0], spanY = hi[1] - lo[1];
    proj.scale = 1.0;
    // The smaller ratio makes both directions fit, and a direction without extent does not limit
    // it. A span of 10 x 4 in a room of 776 x 528 gives min(77.6, 132) = 77.6 pixels per unit.
    if (spanX > 0.0 || spanY > 0.0)
        proj.scale = std::min(spanX > 0.0 ? roomX / spanX : HUGE_VAL, spanY > 0.0 ? roomY / spanY : HUGE_VAL);
    // A mesh lying flat across the view has no depth range; dividing by 1 instead puts all of it
    // at depth 0.
    const double depthSpan = hi[2] - lo[2] > 0.0 ? hi[2] - lo[2] : 1.0;

    // The filled triangles, at kSamples times the resolution. The samples
    // every triangle's box covers are counted first: a mesh that would cover
    // the picture thousands of times over is refused, not drawn for hours.
    double work = 0.0;
    for (size_t t = 0; t < triangleCount; ++t) {
        if (!edges.drawable[t])
            continue;
        double x[3], y[3], p[3];
        for (int k = 0; k < 3; ++k) {
            cornerOf(t, k, p);
            proj.toPixel(p, &x[k], &y[k]);
        }
        const double w = std::min(std::max({x[0], x[1], x[2]}), double(options.width)) -
                         std::max(std::min({x[0], x[1], x[2]}), 0.0);
        const double h = std::min(std::max({y[0], y[1], y[2]}), double(areaHeight)) -
                         std::max(std::min({y[0], y[1], y[2]}), 0.0);
        // One pixel is added each way so that slivers and tiny triangles still cost something. A
        // box of 100 x 50 pixels counts 101 * 51 * 4 = 20604 samples.
        work += (std::max(w, 0.0) + 1.0) * (std::max(h, 0.0) + 1.0) * kSamples * kSamples;
    }
    // At 800 x 600 one full cover of the drawing area is 800 * 552 * 4 = 1766400 samples, so the
    // limit is reached at about 1132 covers.
    if (work > kMaxSampleWork) {
        *why = "the triangles overlap too often to draw (they would cover the picture " +
               std::to_string(int64_t(work / (double(options.width) * areaHeight * kSamples * kSamples))) +
               " times over)";
        return false;
    }
    // The filled triangles, at kSamples times the resolution.
    const int sw = options.width * kSamples, sh = areaHeight * kSamples;
    std::vector<uint8_t> samples(size_t(sw) * size_t(sh) * 3);
    Canvas fine{sw, sh, &samples};
    fine.fill(0, 0, sw, sh, kBackground);
    // Surface depths run from about 0 (farthest) to 1 (nearest), so -1 lets the first triangle at
    // a sample pass the test.
    std::vector<float> depth(size_t(sw) * size_t(sh), -1.0f);
    // What each sample shows, so the legend keys only what is seen.
    enum Shown : uint8_t { kNothing, kShownA, kShownB, kShownPlain, kShownBack, kShownKinds };
    std::vector<uint8_t> shown(size_t(sw) * size_t(sh), kNothing);
    for (size_t t = 0; t < triangleCount; ++t) {
        if (!edges.drawable[t])
            continue;
        double p[3][3], sx[3], sy[3], sz[3];
        for (int k = 0; k < 3; ++k) {
            cornerOf(t, k, p[k]);
            proj.toPixel(p[k], &sx[k], &sy[k]);
            sx[k] *= kSamples;
            sy[k] *= kSamples;
            sz[k] = (dot(p[k], frame.e) - lo[2]) / depthSpan;
        }
        // The normal comes from the mesh's own winding in 3D, not from the screen, so its sign
        // against e tells the outside from the inside.
        const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        double n[3];
        cross(e1, e2, n);
        // A triangle without area has no normal to shade with and is skipped.
        if (!normalise(n))
            continue;
        const double facing = dot(n, frame.e);
        Rgb tint = tagged ? (mesh.operandTags[t] == 0 ? kTintA : kTintB) : kTintPlain;
        uint8_t kind = tagged ? (mesh.operandTags[t] == 0 ? kShownA : kShownB) : kShownPlain;
        if (facing < 0.0) {
            tint = kBackFace;
            kind = kShownBack;
            // The normal is turned towards the viewer so that the inside is lit as the side
            // actually seen.
            for (double& c : n)
                c = -c;
        }
        const Rgb colour = shaded(tint, kAmbient + (1.0 - kAmbient) * std::max(0.0, dot(n, frame.light)));

        // Twice the signed area on the screen. Either sign will do, because the weights below are
        // divided by it; only triangles seen exactly edge-on or not finite are dropped.
        const double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
        if (!(area != 0.0) || !std::isfinite(area))
            continue;
        const int x0 = clampedPixel(std::floor(std::min({sx[0], sx[1], sx[2]})), 0, sw - 1);
        const int x1 = clampedPixel(std::ceil(std::max({sx[0], sx[1], sx[2]})), 0, sw - 1);
        const int y0 = clampedPixel(std::floor(std::min({sy[0], sy[1], sy[2]})), 0, sh - 1);
        const int y1 = clampedPixel(std::ceil(std::max({sy[0], sy[1], sy[2]})), 0, sh - 1);
        for (int y = y0; y <= y1; ++y) {
            // Samples are tested at their centres, half a sample in from the corner.
            const double cy = y + 0.5;
            for (int x = x0; x <= x1; ++x) {
                const double cx = x + 0.5;
                // Barycentric weights, each the signed area opposite a corner.
                const double w0 = ((sx[2] - sx[1]) * (cy - sy[1]) - (sy[2] - sy[1]) * (cx - sx[1])) / area;
                // For corners (0,0), (4,0), (0,4) the area is 16, and the sample centre (1.5,0.5)
                // gets w0 = 0.5, w1 = 0.375 and w2 = 0.125.
                const double w1 = ((sx[0] - sx[2]) * (cy - sy[2]) - (sy[0] - sy[2]) * (cx - sx[2])) / area;
                const double w2 = 1.0 - w0 - w1;
                // A weight of exactly zero counts as inside, so neighbours sharing an edge leave
                // no gap along it.
                if (w0 < 0.0 || w1 < 0.0 || w2 < 0.0)
                    continue;
                // Linear weights are exact for depth here because the projection is orthographic,
                // with no perspective division.
                const float z = float(w0 * sz[0] + w1 * sz[1] + w2 * sz[2]);
                const size_t at = size_t(y) * size_t(sw) + size_t(x);
                // Strictly nearer wins, so at equal depth the earlier triangle stays. Depth, kind
                // and colour are stored together and thus describe the same triangle.
                if (z > depth[at]) {
                    depth[at] = z;
                    shown[at] = kind;
                    fine.set(x, y, colour);
                }
            }
        }
    }

    // Creases as thin dark lines into the samples, where the surface in
    // front does not hide them.
    for (const auto& e : edges.creases) {
        double a[3], b[3], ax, ay, bx, by;
        edgeEnds(mesh, e, a, b);
        proj.toPixel(a, &ax, &ay);
        proj.toPixel(b, &bx, &by);
        ax *= kSamples, ay *= kSamples, bx *= kSamples, by *= kSamples;
        // Scaled exactly like the triangles' depths, or the comparison with the depth buffer would
        // mean nothing.
        const double za = (dot(a, frame.e) - lo[2]) / depthSpan, zb = (dot(b, frame.e) - lo[2]) / depthSpan;
        const double longest = std::max(std::fabs(bx - ax), std::fabs(by - ay));
        const int steps = clampedPixel(std::ceil(longest), 0, 4 * (sw + sh)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / double(steps);
            const int x = clampedPixel(std::floor(ax + t * (bx - ax)), -1, sw);
            const int y = clampedPixel(std::floor(ay + t * (by - ay)), -1, sh);
            const float z = float(za + t * (zb - za));
            // Two samples side by side, about one picture pixel wide after averaging.
            for (int k = 0; k < 2; ++k) {
                const int px = x + k, py = y;
                if (px < 0 || py < 0 || px >= sw || py >= sh)
                    continue;
                const size_t at = size_t(py) * size_t(sw) + size_t(px);
                // Against a surface at 0.5, a crease at 0.499 is within the band and drawn, one at
                // 0.497 is hidden. Empty samples are left alone so that lines do not spill onto
                // the background. The depth buffer is not updated, so creases do not hide one
                // another.
                if (shown[at] != kNothing && z >= depth[at] - kCreaseDepthBand)
                    fine.set(px, py, kCrease);
            }
        }
    }

    // Collected only after all triangles are drawn, so a tint that was completely covered gets no
    // legend key.
    bool seen[kShownKinds] = {};
    for (uint8_t k : shown)
        seen[k] = true;

    // Averaged down into the picture.
    picture->width = options.width;
    picture->height = options.height;
    picture->rgb.assign(size_t(options.width) * size_t(options.height) * 3, 0);
    Canvas c{options.width, options.height, &picture->rgb};
    for (int y = 0; y < areaHeight; ++y)
        for (int x = 0; x < options.width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < kSamples; ++j)
                for (int i = 0; i < kSamples; ++i) {
                    const uint8_t* s = &samples[(size_t(y * kSamples + j) * size_t(sw) + size_t(x * kSamples + i)) * 3];
                    for (int a = 0; a < 3; ++a)
                        sum[a] += s[a];
                }
            // Adding n / 2 rounds to nearest: a sum of 10 over 4 samples gives (10 + 2) / 4 = 3.
            const int n = kSamples * kSamples;
            c.set(x, y, {uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n), uint8_t((sum[2] + n / 2) / n)});
        }

    // Open, then non-manifold edges over everything.
    auto drawEdges = [&](const std::vector<std::pair<int32_t, int32_t>>& list, Rgb colour) {
        for (const auto& e : list) {
            double a[3], b[3], ax, ay, bx, by;
            edgeEnds(mesh, e, a, b);
            proj.toPixel(a, &ax, &ay);
            proj.toPixel(b, &bx, &by);
            drawEdge(c, areaHeight, ax, ay, bx, by, colour);
        }
    };
    // Drawn after averaging, so these lines keep their exact colours. Non-manifold edges come
    // second and win where the two overlap.
    drawEdges(edges.open, kOpenEdgeColour);
    drawEdges(edges.nonManifold, kNonManifoldEdgeColour);

    // The legend.
    c.fill(0, areaHeight, options.width, options.height, kLegendBackground);
    const int pad = 3 * textScale;
    // A volume only means something for a closed surface.
    std::string stats = count(facts->triangles, "triangle", "triangles") + "  ";
    if (facts->closed()) {
        stats += "volume " + number(facts->volume) + "  closed";
    } else if (facts->triangles == 0) {
        stats += "empty";
    } else {
        stats += "not closed:";
        if (facts->openEdges > 0)
            stats += " " + count(facts->openEdges, "open edge", "open edges");
        // The comma appears only after an open-edge count, as in "not closed: 3 open edges, 1
        // non-manifold edge".
        if (facts->nonManifoldEdges > 0)
            stats += std::string(facts->openEdges > 0 ? "," : "") + " " +
                     count(facts->nonManifoldEdges, "non-manifold edge", "non-manifold edges");
    }
    if (facts->skippedTriangles > 0)
        stats += "  (" + std::to_string(facts->skippedTriangles) + " bad triangles not drawn)";
    // The title goes first where the line has room for it.
    const size_t room = size_t(options.width - 2 * pad) / size_t(kGlyphAdvance * textScale);
    // The 2 stands for the separating spaces. At width 800 the line holds (800 - 12) / 12 = 65
    // characters; a title that does not fit is left out whole, so the figures are not pushed off
    // the line.
    if (!options.title.empty() && options.title.size() + 2 + stats.size() <= room)
        stats = options.title + "  " + stats;
    drawText(c, pad, areaHeight + pad, textScale, stats, kText);

    // x moves along from key to key, so items that do not apply leave no gap.
    int x = pad;
    const int keyY = areaHeight + pad + lineHeight;
    if (seen[kShownA])
        x = drawKey(c, x, keyY, textScale, kTintA, options.operandNames[0].empty() ? "A" : options.operandNames[0]);
    if (seen[kShownB])
        x = drawKey(c, x, keyY, textScale, kTintB,
                    options.operandNames[1].empty() ? "the others" : options.operandNames[1]);
    if (seen[kShownBack])
        x = drawKey(c, x, keyY, textScale, kBackFace, "seen from inside");
    // Taken from the counts rather than from seen, because these edges are drawn even where the
    // surface hides them.
    if (facts->openEdges > 0)
        x = drawKey(c, x, keyY, textScale, kOpenEdgeColour, "open edges");
    if (facts->nonManifoldEdges > 0)
        x = drawKey(c, x, keyY, textScale, kNonManifoldEdgeColour, "non-manifold edges");
    // The same test as in makeFrame(), so the text names the direction really used instead of
    // 0,0,0.
    const bool isDefault = options.view[0] == 0.0 && options.view[1] == 0.0 && options.view[2] == 0.0;
    drawText(c, x, keyY, textScale,
             isDefault ? std::string("view 1,-1,1")
                       : "view " + number(options.view[0]) + "," + number(options.view[1]) + "," +
                             number(options.view[2]),
             kText);

    if (projection)
        *projection = proj;
    return true;
}
