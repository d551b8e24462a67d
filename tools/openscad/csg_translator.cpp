/*
 * Turns the parsed calls of a CSG file into a JSON tree of polyhedra, file references, Booleans
 * and transforms. TranslateCsg first names positional arguments and turns diameters into radii,
 * because the later steps look values up by name, and then walks the calls with one Translator.
 * Solids are written directly, while the 2D shapes under an extrusion are first gathered as
 * Booleans of outlines and each outline is then extruded by itself. The Booleans are only written
 * out, not computed. A branch that makes nothing is passed up as nullopt, while a fault throws
 * CsgModelError with the line of the call.
 */
#include "csg_translator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

#include "openscad_shapes.h"

namespace {

using Json = nlohmann::json;
using Matrix = std::array<std::array<double, 4>, 4>;
using Node = std::optional<Json>;  // nullopt: nothing (an empty solid)

Matrix identity()
{
    Matrix m{};
    for (int i = 0; i < 4; ++i)
        m[size_t(i)][size_t(i)] = 1.0;
    return m;
}

// The product applies b first and then a, so the order of the arguments matters: with a doubling
// and b moving by 5 in x, c[0][3] is 2 * 5 = 10.
Matrix multiply(const Matrix& a, const Matrix& b)
{
    Matrix c{};
    for (size_t i = 0; i < 4; ++i)
        for (size_t j = 0; j < 4; ++j)
            for (size_t k = 0; k < 4; ++k)
                c[i][j] += a[i][k] * b[k][j];
    return c;
}

// Steps per unit of the grid 2D outlines are taken on, and the largest
// coordinate that is put on it (beyond, the grid is finer than a double).
constexpr double kOutlineGrid = 65536.0;
constexpr double kLargestOnGrid = 1e12;

// Corner tests the even-odd fill of one polygon may make.
constexpr double kMaxEvenOddWork = 2e8;

// Ends the error messages of both solid and flat, so it has to be kept in step with the names
// those two accept.
const char* kSupported =
    "a model may use group, union, difference, intersection, multmatrix, color, render, cube, sphere, cylinder, "
    "polyhedron, import, and linear_extrude and rotate_extrude of polygon, square and circle";

bool isTwoD(const std::string& name) { return name == "square" || name == "circle" || name == "polygon"; }
// Such a call stands for the union of its children, in 3D through all and in 2D through flat's
// gather. Its own arguments are not looked at there, so a color is dropped without an error.
bool passesThrough(const std::string& name)
{
    return name == "group" || name == "union" || name == "render" || name == "color";
}

// A 2D shape as the Booleans of simple outlines, each counter-clockwise.
struct Shape2 {
    // A kOutline shape is a leaf without children; the other kinds leave outline empty and hold
    // their operands in children.
    enum Kind { kOutline, kUnion, kDifference, kIntersection } kind = kOutline;
    Path2 outline;
    // For kDifference the first child is the one cut and the rest are cutters, so their order must
    // be kept.
    std::vector<Shape2> children;
};
using Shape = std::optional<Shape2>;

// The plane part of a 4 x 4 matrix: x' = a x + b y + c, y' = d x + e y + f.
struct Affine2 {
    double m[2][3] = {{1, 0, 0}, {0, 1, 0}};
    Point2 apply(const Point2& p) const
    {
        return {m[0][0] * p[0] + m[0][1] * p[1] + m[0][2], m[1][0] * p[0] + m[1][1] * p[1] + m[1][2]};
    }
    Affine2 then(const Matrix& inner) const  // this after inner
    {
        Affine2 r;
        // Only the x and y rows of inner are used, and its z column is left out because a 2D point
        // has z = 0. If this doubles and inner moves by 5 in x, the new offset is 2 * 5 + 0 = 10.
        for (int i = 0; i < 2; ++i) {
            r.m[i][0] = m[i][0] * inner[0][0] + m[i][1] * inner[1][0];
            r.m[i][1] = m[i][0] * inner[0][1] + m[i][1] * inner[1][1];
            r.m[i][2] = m[i][0] * inner[0][3] + m[i][1] * inner[1][3] + m[i][2];
        }
        return r;
    }
};

// Two recursive walks share this class: solid makes JSON nodes, flat makes Shape2 trees, and
// extrusion is where the first hands over to the second. Both expect calls that nameArguments has
// already been through.
class Translator {
public:
    explicit Translator(std::string folder) : mFolder(std::move(folder)) {}

    // Serves the top level of the file as well as every pass-through call inside it. Children that
    // make nothing are left out of the union, and if none is left the result is nullopt.
    Node all(const std::vector<CsgCall>& calls, int line)
    {
        std::vector<Json> parts;
        for (const CsgCall& c : calls) {
            Node n = solid(c);
            if (n)
                parts.push_back(std::move(*n));
        }
        return combine("union", std::move(parts), line);
    }

private:
    // Being noreturn, it lets functions such as solid and primitive end in a call to it without a
    // return value.
    [[noreturn]] static void fail(const CsgCall& c, const std::string& what) { throw CsgModelError(c.line, what); }

    // --- values ---

    double number(const CsgCall& c, const char* key, double fallback) const
    {
        // An absent argument and an explicit undef both give the fallback. Infinities and NaN are
        // refused here, so the callers' range tests need not deal with them.
        const CsgValue* v = c.argument(key);
        if (!v || v->kind == CsgValue::kUndef)
            return fallback;
        if (v->kind != CsgValue::kNumber || !std::isfinite(v->number))
            fail(c, std::string(c.name) + "'s " + key + " must be a finite number");
        return v->number;
    }

    bool flag(const CsgCall& c, const char* key) const
    {
        // Numbers are not taken as truth values: center = 1 is an error, while a missing or undef
        // center is false.
        const CsgValue* v = c.argument(key);
        if (!v || v->kind == CsgValue::kUndef)
            return false;
        if (v->kind != CsgValue::kBool)
            fail(c, std::string(c.name) + "'s " + key + " must be true or false");
        return v->boolean;
    }

    std::vector<double> numbers(const CsgCall& c, const CsgValue& v, size_t count, const char* what) const
    {
        // A count of 0 accepts a vector of any length, which is how the faces of a polyhedron and
        // the paths of a polygon are read.
        if (v.kind != CsgValue::kVector || (count && v.items.size() != count))
            fail(c, std::string(what) + " must be a vector of " + std::to_string(count) + " numbers");
        std::vector<double> out;
        for (const CsgValue& item : v.items) {
            if (item.kind != CsgValue::kNumber || !std::isfinite(item.number))
                fail(c, std::string(what) + " must hold finite numbers");
            out.push_back(item.number);
        }
        return out;
    }

    FragmentSettings fragments(const CsgCall& c) const
    {
        // The fallbacks are OpenSCAD's defaults for these variables. Only the call itself is
        // asked, so a $fn on an enclosing call has no effect on its children.
        FragmentSettings f;
        f.fn = number(c, "$fn", 0.0);
        f.fa = number(c, "$fa", 12.0);
        f.fs = number(c, "$fs", 2.0);
        return f;
    }

    Matrix matrix(const CsgCall& c) const
    {
        const CsgValue* v = c.argument("m");
        if (!v && !c.arguments.empty() && c.arguments[0].name.empty())
            v = &c.arguments[0].value;
        if (!v || v->kind != CsgValue::kVector || v->items.size() < 3 || v->items.size() > 4)
            fail(c, "multmatrix needs a matrix of 3 or 4 rows of 4 numbers");
        // Starting from the identity gives a matrix of three rows the last row 0, 0, 0, 1, so it
        // passes the test of that row below.
        Matrix m = identity();
        for (size_t i = 0; i < v->items.size(); ++i) {
            const std::vector<double> row = numbers(c, v->items[i], 4, "a row of multmatrix");
            for (size_t j = 0; j < 4; ++j)
                m[i][j] = row[j];
        }
        // The determinant of the upper left 3 x 3 part. It is 0 when the map flattens space, as a
        // scale of 0 along z does, and such a matrix is refused, in 2D as well since flat reads
        // its matrices here too.
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (!(det != 0.0) || m[3][0] != 0.0 || m[3][1] != 0.0 || m[3][2] != 0.0 || m[3][3] != 1.0)
            fail(c, "multmatrix's matrix must be an invertible affine map (last row 0, 0, 0, 1)");
        return m;
    }

    // --- 3D ---

    Node combine(const char* kind, std::vector<Json> parts, int line)
    {
        (void)line;
        if (parts.empty())
            return std::nullopt;
        // A single part is returned bare, without a Boolean around it. This also holds for a
        // difference whose cutters all made nothing: what is left is the uncut base.
        if (parts.size() == 1)
            return std::move(parts[0]);
        Json n;
        n[kind] = std::move(parts);
        return n;
    }

    static void transform(Json& node, const Matrix& m)
    {
        Matrix t = m;
        // A node has room for one transform, so a second one is merged into it. The node's own
        // matrix acts first and the enclosing m after it, hence m on the left of the product.
        if (node.contains("transform")) {
            Matrix own{};
            const Json& rows = node["transform"]["matrix"];
            for (size_t i = 0; i < 4; ++i)
                for (size_t j = 0; j < 4; ++j)
                    own[i][j] = rows[i][j].get<double>();
            t = multiply(m, own);
        }
        Json rows = Json::array();
        for (const auto& r : t)
            rows.push_back({r[0], r[1], r[2], r[3]});
        node["transform"] = {{"matrix", rows}};
    }

    Node solid(const CsgCall& c)
    {
        // Disabled (*) and background (%) calls add nothing to the model. The test comes before
        // the name is looked at, so an unsupported call marked this way raises no error.
        if (c.modifier == '*' || c.modifier == '%')
            return std::nullopt;
        const std::string& n = c.name;
        if (passesThrough(n))
            return all(c.children, c.line);
        if (n == "multmatrix") {
            // The matrix is read before the children, so a faulty one is reported even if they
            // make nothing. It is then put on each child's node, where transform can merge it with
            // one already there.
            const Matrix m = matrix(c);
            std::vector<Json> parts;
            for (const CsgCall& child : c.children) {
                Node part = solid(child);
                if (part) {
                    transform(*part, m);
                    parts.push_back(std::move(*part));
                }
            }
            return combine("union", std::move(parts), c.line);
        }
        if (n == "difference") {
            std::vector<Json> parts;
            for (size_t i = 0; i < c.children.size(); ++i) {
                Node part = solid(c.children[i]);
                // Without this test the first cutter would move up to the front of parts and
                // become the base. An empty child further on cuts nothing and can be skipped.
                if (i == 0 && !part)
                    return std::nullopt;  // nothing to cut from
                if (part)
                    parts.push_back(std::move(*part));
            }
            return combine("difference", std::move(parts), c.line);
        }
        if (n == "intersection") {
            std::vector<Json> parts;
            for (const CsgCall& child : c.children) {
                Node part = solid(child);
                // Nothing intersected with anything is nothing, so an empty child may not be
                // skipped as it is in a union.
                if (!part)
                    return std::nullopt;
                parts.push_back(std::move(*part));
            }
            return combine("intersection", std::move(parts), c.line);
        }
        if (n == "cube" || n == "sphere" || n == "cylinder")
            return primitive(c);
        if (n == "polyhedron")
            return polyhedron(c);
        if (n == "linear_extrude" || n == "rotate_extrude")
            return extrusion(c);
        if (n == "import")
            return import(c);
        if (isTwoD(n))
            fail(c, n + " is a 2D shape: it makes a solid only inside linear_extrude or rotate_extrude");
        fail(c, n + " is not supported (" + kSupported + ")");
    }

    Json leaf(const CsgCall& c, const SolidMesh& m)
    {
        // The total runs over the whole model and is tested before the JSON is built, so many
        // small primitives are stopped as surely as one large one.
        mPoints += int64_t(m.points.size());
        if (mPoints > kMaxModelPoints)
            fail(c, "the model's primitives would have more than " + std::to_string(kMaxModelPoints) + " corners");
        Json points = Json::array(), faces = Json::array();
        for (const auto& p : m.points)
            points.push_back({p[0], p[1], p[2]});
        for (const auto& t : m.triangles)
            faces.push_back({t[0], t[1], t[2]});
        return Json{{"polyhedron", {{"points", std::move(points)}, {"faces", std::move(faces)}}}};
    }

    Node primitive(const CsgCall& c)
    {
        // A ShapeError from the mesh functions carries no line of the file, so it is turned into a
        // CsgModelError that has the line of this call.
        try {
            if (c.name == "cube") {
                double size[3] = {1, 1, 1};
                const CsgValue* v = c.argument("size");
                if (v && v->kind == CsgValue::kNumber) {
                    size[0] = size[1] = size[2] = number(c, "size", 1.0);
                } else if (v) {
                    const std::vector<double> s = numbers(c, *v, 3, "cube's size");
                    for (size_t i = 0; i < 3; ++i)
                        size[i] = s[i];
                }
                // A size of zero or less makes an empty solid and is not an error, so an enclosing
                // union simply goes on without it.
                if (!(size[0] > 0.0 && size[1] > 0.0 && size[2] > 0.0))
                    return std::nullopt;
                return leaf(c, CubeMesh(size, flag(c, "center")));
            }
            if (c.name == "sphere") {
                const double r = number(c, "r", 1.0);
                if (!(r > 0.0))
                    return std::nullopt;
                return leaf(c, SphereMesh(r, FragmentsFor(r, fragments(c))));
            }
            const double h = number(c, "h", 1.0);
            const double r1 = number(c, "r1", 1.0), r2 = number(c, "r2", 1.0);
            // One radius may be 0, which gives a cone; with both at 0 nothing is left.
            if (!(h > 0.0) || r1 < 0.0 || r2 < 0.0 || (r1 == 0.0 && r2 == 0.0))
                return std::nullopt;
            // The larger radius sets the number of fragments for both ends.
            return leaf(c, CylinderMesh(r1, r2, h, flag(c, "center"), FragmentsFor(std::max(r1, r2), fragments(c))));
        } catch (const ShapeError& e) {
            fail(c, c.name + ": " + e.what());
        }
    }

    Node polyhedron(const CsgCall& c)
    {
        const CsgValue* points = c.argument("points");
        const CsgValue* faces = c.argument("faces");
        // Files may give the faces under the older argument name triangles, which is asked for
        // only if faces is absent.
        if (!faces)
            faces = c.argument("triangles");
        if (!points || !faces || points->kind != CsgValue::kVector || faces->kind != CsgValue::kVector)
            fail(c, "polyhedron needs points and faces");
        Json p = Json::array(), f = Json::array();
        for (const CsgValue& v : points->items) {
            const std::vector<double> xyz = numbers(c, v, 3, "a point of polyhedron");
            p.push_back({xyz[0], xyz[1], xyz[2]});
        }
        for (const CsgValue& face : faces->items) {
            const std::vector<double> ids = numbers(c, face, 0, "a face of polyhedron");
            if (ids.size() < 3)
                fail(c, "a face of polyhedron has fewer than three corners");
            // OpenSCAD lists the corners of a face clockwise as seen from outside. They are
            // written in the opposite order, so [0, 1, 2] becomes [2, 1, 0].
            Json reversed = Json::array();
            for (size_t i = ids.size(); i-- > 0;) {
                const double id = ids[i];
                // Indices arrive as doubles, so they must be whole and in range before the cast.
                // With 8 points, 7 passes, while 8, -1 and 2.5 are refused.
                if (id != std::floor(id) || id < 0 || id >= double(points->items.size()))
                    fail(c, "a face of polyhedron names the point " + std::to_string(id) + ", which does not exist");
                reversed.push_back(int64_t(id));
            }
            f.push_back(std::move(reversed));
        }
        if (f.empty())
            return std::nullopt;
        // These corners do not go through leaf, so they are added to the model's total here.
        mPoints += int64_t(points->items.size());
        if (mPoints > kMaxModelPoints)
            fail(c, "the model's primitives would have more than " + std::to_string(kMaxModelPoints) + " corners");
        return Json{{"polyhedron", {{"points", std::move(p)}, {"faces", std::move(f)}}}};
    }

    Node import(const CsgCall& c)
    {
        const CsgValue* file = c.argument("file");
        if (!file && !c.arguments.empty() && c.arguments[0].name.empty())
            file = &c.arguments[0].value;
        if (!file || file->kind != CsgValue::kString || file->text.empty())
            fail(c, "import needs a file name");
        std::string path = file->text;
        const size_t dot = path.find_last_of('.');
        std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
        // Lower case makes DXF and dxf the same below. The cast to unsigned char is needed because
        // tolower is undefined for negative values other than EOF.
        for (char& ch : ext)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (ext == "dxf" || ext == "svg")
            fail(c, "import of a 2D drawing (" + ext + ") is not supported");
        // Relative names are taken from mFolder: parts/a.stl with the folder /m becomes
        // /m/parts/a.stl. Absolute names, and all names when mFolder is empty, stay as written.
        // The file is not opened here.
        if (path[0] != '/' && !mFolder.empty())
            path = mFolder + "/" + path;
        return Json{{"file", path}};
    }

    // --- 2D and extrusion ---

    void addOutline(const CsgCall& c, Path2 path, std::vector<Path2>& out) const
    {
        // Repeated corners are one corner.
        Path2 clean;
        // Only neighbours are compared, so a path that comes back to an earlier corner later on
        // keeps both visits. The loop after this one drops a last corner that repeats the first.
        for (const Point2& p : path)
            if (clean.empty() || p != clean.back())
                clean.push_back(p);
        while (clean.size() > 1 && clean.front() == clean.back())
            clean.pop_back();
        (void)c;
        // Paths with fewer than three corners or no area are dropped without an error, so each
        // outline that is kept has at least three corners.
        if (clean.size() < 3)
            return;
        const double area = OutlineTwiceArea(clean);
        if (area == 0.0)
            return;
        // A mirroring matrix or a path listed clockwise gives a negative area; reversing it keeps
        // the rule that outlines run counter-clockwise.
        if (area < 0.0)
            std::reverse(clean.begin(), clean.end());
        out.push_back(std::move(clean));
    }

    // OpenSCAD puts the corners of a polygon() (where it is made, before
    // its transforms) and of every 2D Boolean's result on a grid of 2^-16
    // units, each coordinate cut toward zero; circles and squares alone stay
    // where they are.
    static Point2 onGrid(Point2 p)
    {
        // For example 0.1 * 65536 is 6553.6, cut to 6553, which gives about 0.0999908; -0.1 gives
        // the same with a minus sign.
        for (double& x : p)
            if (std::fabs(x) < kLargestOnGrid)
                x = std::trunc(x * kOutlineGrid) / kOutlineGrid;
        return p;
    }

    static void putOnGrid(Shape2& s)
    {
        // The Boolean itself is not computed here, so it is the outlines below it that are
        // snapped. Doing this again at an outer level changes nothing, as a coordinate on the grid
        // stays where it is.
        for (Shape2& child : s.children)
            putOnGrid(child);
        if (s.kind != Shape2::kOutline)
            return;
        Path2 snapped;
        for (const Point2& p : s.outline) {
            const Point2 q = onGrid(p);
            if (snapped.empty() || q != snapped.back())
                snapped.push_back(q);
        }
        while (snapped.size() > 1 && snapped.front() == snapped.back())
            snapped.pop_back();
        if (snapped.size() >= 3 && OutlineTwiceArea(snapped) > 0.0)  // else too small for the grid: kept as it is
            s.outline = std::move(snapped);
    }

    static bool contains(const Path2& outline, const Point2& p)
    {
        // Counts the edges crossed by a ray from p toward larger x; an odd count means inside.
        // Comparing with > at both ends counts a corner shared by two edges once and passes over
        // level edges, so the division never has b[1] equal to a[1].
        bool in = false;
        for (size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
            const Point2& a = outline[i];
            const Point2& b = outline[j];
            if ((a[1] > p[1]) != (b[1] > p[1]) && p[0] < (b[0] - a[0]) * (p[1] - a[1]) / (b[1] - a[1]) + a[0])
                in = !in;
        }
        return in;
    }

    // Several outlines filled even-odd.
    static Shape evenOdd(std::vector<Path2> outlines)
    {
        const size_t n = outlines.size();
        // The depth of an outline is the number of others around it. Its first corner stands for
        // the whole outline, which presumes that the outlines do not cross.
        std::vector<int> depth(n, 0);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j)
                if (i != j && contains(outlines[j], outlines[i][0]))
                    ++depth[i];
        std::vector<Shape2> solids;
        for (size_t i = 0; i < n; ++i) {
            // Even depth is filled and odd depth is a hole. Three nested squares A, B and C have
            // depths 0, 1 and 2, which gives the union of A minus B with C.
            if (depth[i] % 2)
                continue;
            Shape2 s;
            s.outline = outlines[i];
            Shape2 cut;
            cut.kind = Shape2::kDifference;
            cut.children.push_back(s);
            // Only outlines exactly one level deeper are cut out here. Those two levels deeper are
            // filled again and come up as solids of their own.
            for (size_t j = 0; j < n; ++j)
                if (depth[j] == depth[i] + 1 && contains(outlines[i], outlines[j][0])) {
                    Shape2 hole;
                    hole.outline = outlines[j];
                    cut.children.push_back(hole);
                }
            solids.push_back(cut.children.size() > 1 ? cut : s);
        }
        if (solids.empty())
            return std::nullopt;
        if (solids.size() == 1)
            return solids[0];
        Shape2 u;
        u.kind = Shape2::kUnion;
        u.children = std::move(solids);
        return u;
    }

    // The matrix a gathers all transforms from the extrusion down to this call and is applied to
    // the corners at the leaves, so the outlines returned are in the extrusion's coordinates and
    // Shape2 needs no transform.
    Shape flat(const CsgCall& c, const Affine2& a)
    {
        if (c.modifier == '*' || c.modifier == '%')
            return std::nullopt;
        const std::string& n = c.name;
        auto gather = [&](Shape2::Kind kind, const Affine2& inner) -> Shape {
            Shape2 s;
            s.kind = kind;
            for (size_t i = 0; i < c.children.size(); ++i) {
                Shape part = flat(c.children[i], inner);
                if (!part) {
                    // The same rule as in solid: an empty operand empties an intersection, and an
                    // empty base empties a difference. Elsewhere it is skipped.
                    if (kind == Shape2::kIntersection || (kind == Shape2::kDifference && i == 0))
                        return std::nullopt;
                    continue;
                }
                s.children.push_back(std::move(*part));
            }
            if (s.children.empty())
                return std::nullopt;
            // A lone child leaves before putOnGrid because no Boolean takes place, so a single
            // circle in a group keeps its exact corners.
            if (s.children.size() == 1)
                return s.children[0];
            putOnGrid(s);
            return s;
        };
        if (passesThrough(n))
            return gather(Shape2::kUnion, a);
        if (n == "multmatrix")
            return gather(Shape2::kUnion, a.then(matrix(c)));
        if (n == "difference")
            return gather(Shape2::kDifference, a);
        if (n == "intersection")
            return gather(Shape2::kIntersection, a);
        std::vector<Path2> outlines;
        if (n == "square") {
            double size[2] = {1, 1};
            const CsgValue* v = c.argument("size");
            if (v && v->kind == CsgValue::kNumber) {
                size[0] = size[1] = number(c, "size", 1.0);
            } else if (v) {
                const std::vector<double> s = numbers(c, *v, 2, "square's size");
                size[0] = s[0];
                size[1] = s[1];
            }
            if (!(size[0] > 0.0 && size[1] > 0.0))
                return std::nullopt;
            const double x0 = flag(c, "center") ? -size[0] / 2.0 : 0.0, y0 = flag(c, "center") ? -size[1] / 2.0 : 0.0;
            addOutline(c, {a.apply({x0, y0}), a.apply({x0 + size[0], y0}), a.apply({x0 + size[0], y0 + size[1]}),
                           a.apply({x0, y0 + size[1]})},
                       outlines);
        } else if (n == "circle") {
            const double r = number(c, "r", 1.0);
            if (!(r > 0.0))
                return std::nullopt;
            try {
                // The fragments follow from the radius before the transform: a circle of radius 1
                // scaled by 100 keeps the number of sides of radius 1.
                Path2 p = CirclePath(r, FragmentsFor(r, fragments(c)));
                for (Point2& q : p)
                    q = a.apply(q);
                addOutline(c, std::move(p), outlines);
            } catch (const ShapeError& e) {
                fail(c, "circle: " + std::string(e.what()));
            }
        } else if (n == "polygon") {
            const CsgValue* points = c.argument("points");
            if (!points || points->kind != CsgValue::kVector)
                fail(c, "polygon needs points");
            Path2 all;
            for (const CsgValue& v : points->items) {
                // Coordinates after the second are accepted and must be finite, but are not used.
                if (v.kind != CsgValue::kVector || v.items.size() < 2)
                    fail(c, "a point of polygon must be [x, y]");
                const std::vector<double> xy = numbers(c, v, v.items.size(), "a point of polygon");
                // Snapping comes before the transform, as OpenSCAD does it, so the final corners
                // may lie off the grid.
                all.push_back(a.apply(onGrid({xy[0], xy[1]})));
            }
            const CsgValue* paths = c.argument("paths");
            if (!paths || paths->kind == CsgValue::kUndef) {
                addOutline(c, all, outlines);
            } else {
                if (paths->kind != CsgValue::kVector)
                    fail(c, "polygon's paths must be a vector of index vectors");
                for (const CsgValue& path : paths->items) {
                    Path2 outline;
                    for (double id : numbers(c, path, 0, "a path of polygon")) {
                        // An index must be whole and within the points before it is cast to
                        // size_t, since it is then used without a further check.
                        if (id != std::floor(id) || id < 0 || id >= double(all.size()))
                            fail(c, "a path of polygon names the point " + std::to_string(id) +
                                        ", which does not exist");
                        outline.push_back(all[size_t(id)]);
                    }
                    addOutline(c, std::move(outline), outlines);
                }
            }
        } else if (n == "cube" || n == "sphere" || n == "cylinder" || n == "polyhedron" || n == "import" ||
                   n == "linear_extrude" || n == "rotate_extrude") {
            fail(c, n + " is a solid: linear_extrude and rotate_extrude take 2D shapes only");
        } else {
            fail(c, n + " is not supported (" + kSupported + ")");
        }
        if (outlines.empty())
            return std::nullopt;
        // The even-odd fill tests every path against every other.
        double corners = 0.0;
        for (const Path2& p : outlines)
            corners += double(p.size());
        // 5000 paths of 4 corners make 5000 * 20000 = 1e8 tests and pass; 10000 such paths make
        // 4e8 and are refused.
        if (double(outlines.size()) * corners > kMaxEvenOddWork)
            fail(c, "polygon has too many paths (" + std::to_string(outlines.size()) + ") to fill");
        return evenOdd(std::move(outlines));
    }

    // Visits cutters and holes as well as filled outlines, so the extents measured with it cover
    // every outline that will be extruded.
    static void eachOutline(const Shape2& s, const std::function<void(const Path2&)>& f)
    {
        if (s.kind == Shape2::kOutline)
            f(s.outline);
        for (const Shape2& child : s.children)
            eachOutline(child, f);
    }

    // Extrudes the leaves and repeats the 2D Boolean on the resulting solids: a square with a hole
    // becomes the difference of two prisms. This relies on make using the same settings for every
    // outline.
    Node extruded(const CsgCall& c, const Shape2& s, const std::function<SolidMesh(const Path2&)>& make)
    {
        if (s.kind == Shape2::kOutline) {
            try {
                return leaf(c, make(s.outline));
            } catch (const ShapeError& e) {
                fail(c, c.name + ": " + e.what());
            }
        }
        std::vector<Json> parts;
        for (const Shape2& child : s.children) {
            Node part = extruded(c, child, make);
            // Losing the first part of a difference would turn a cutter into the base. That cannot
            // happen because neither flat nor extrusion hands over a Boolean without children.
            if (part)
                parts.push_back(std::move(*part));
        }
        const char* kind = s.kind == Shape2::kUnion ? "union" : s.kind == Shape2::kDifference ? "difference"
                                                                                              : "intersection";
        return combine(kind, std::move(parts), c.line);
    }

    Node extrusion(const CsgCall& c)
    {
        // The children form an implicit union. With one child, combine later removes this level
        // again, so no needless union is written.
        Shape2 shape;
        shape.kind = Shape2::kUnion;
        for (const CsgCall& child : c.children) {
            Shape part = flat(child, Affine2());
            if (part)
                shape.children.push_back(std::move(*part));
        }
        if (shape.children.empty())
            return std::nullopt;
        if (shape.children.size() > 1)  // several children are united in 2D first
            putOnGrid(shape);
        const FragmentSettings f = fragments(c);
        if (c.name == "linear_extrude") {
            LinearExtrusion e;
            e.height = number(c, "height", 100.0);
            if (!(e.height > 0.0))
                return std::nullopt;
            e.center = flag(c, "center");
            e.twist = number(c, "twist", 0.0);
            const CsgValue* scale = c.argument("scale");
            if (scale && scale->kind == CsgValue::kNumber) {
                e.scale[0] = e.scale[1] = number(c, "scale", 1.0);
            } else if (scale && scale->kind != CsgValue::kUndef) {
                const std::vector<double> s = numbers(c, *scale, 2, "linear_extrude's scale");
                e.scale[0] = s[0];
                e.scale[1] = s[1];
            }
            // farthest is the largest distance of a corner from the axis, and shift the farthest
            // that scaling moves one: (10, 0) with a scale of 2 moves by 10. They are taken over
            // all outlines so that each gets the same number of slices.
            double farthest = 0.0, shift = 0.0;
            eachOutline(shape, [&](const Path2& p) {
                for (const Point2& q : p) {
                    farthest = std::max(farthest, std::hypot(q[0], q[1]));
                    shift = std::max(shift, std::hypot(q[0] * (e.scale[0] - 1.0), q[1] * (e.scale[1] - 1.0)));
                }
            });
            const CsgValue* slices = c.argument("slices");
            try {
                if (slices && slices->kind != CsgValue::kUndef) {
                    const double k = number(c, "slices", 1.0);
                    // The range is tested before the cast, which would be undefined for a value
                    // too large for int. A fraction is cut off, so 2.7 gives 2.
                    if (!(k >= 1.0 && k <= 1e6))
                        fail(c, "linear_extrude's slices must be 1 to 1000000");
                    e.slices = int(k);
                } else {
                    // The height, twist and scale in e must be set by now, since the default
                    // number of slices is worked out from e.
                    e.slices = DefaultSlices(e, farthest, shift, f);
                }
            } catch (const ShapeError& err) {
                fail(c, c.name + ": " + err.what());
            }
            return extruded(c, shape, [&e](const Path2& p) { return ExtrudeLinearly(p, e); });
        }
        RotateExtrusion e;
        e.angle = number(c, "angle", 360.0);
        if (e.angle == 0.0)
            return std::nullopt;
        double farthest = 0.0, nearest = 0.0;
        eachOutline(shape, [&](const Path2& p) {
            for (const Point2& q : p) {
                farthest = std::max(farthest, q[0]);
                nearest = std::min(nearest, q[0]);
            }
        });
        // Cutters count too, so a profile is refused even if only a subtracted outline reaches
        // below x = 0.
        if (nearest < 0.0)
            fail(c, "rotate_extrude needs its profile on one side of the axis (x >= 0)");
        try {
            // The outermost corner sets one number of fragments for all outlines, so a hole is
            // turned in the same steps as the shape around it.
            e.fragments = FragmentsFor(farthest, f);
        } catch (const ShapeError& err) {
            fail(c, c.name + ": " + err.what());
        }
        return extruded(c, shape, [&e](const Path2& p) { return ExtrudeRotationally(p, e); });
    }

    std::string mFolder;
    // The corners written so far, never reset, so a Translator serves one model only.
    int64_t mPoints = 0;
};

// OpenSCAD's own names of positional arguments, and its diameter forms,
// so that hand-written files read as the ones openscad writes.
struct Signature {
    const char* module;
    std::vector<const char*> names;
};
// The names stand in the order of the positional arguments, so moving one changes what a file
// means. A module that is not listed, such as rotate_extrude, keeps its positional arguments
// unnamed.
const Signature kSignatures[] = {
    {"cube", {"size", "center"}},
    {"sphere", {"r"}},
    {"cylinder", {"h", "r1", "r2", "center"}},
    {"square", {"size", "center"}},
    {"circle", {"r"}},
    {"polygon", {"points", "paths", "convexity"}},
    {"polyhedron", {"points", "faces", "convexity"}},
    {"multmatrix", {"m"}},
    {"import", {"file"}},
    {"linear_extrude", {"height", "center", "convexity", "twist", "slices"}},
    {"color", {"c"}},
};

void nameArguments(CsgCall& c)
{
    for (const Signature& s : kSignatures) {
        if (c.name != s.module)
            continue;
        // Only unnamed arguments use up a position: cube(10, true) becomes size = 10, center =
        // true. Those beyond the list stay unnamed.
        size_t position = 0;
        for (CsgArgument& a : c.arguments)
            if (a.name.empty() && position < s.names.size())
                a.name = s.names[position++];
    }
    // Adds a radius from a diameter, 10 giving 5, unless the radius is already there. A value that
    // is not a number is copied unchanged, so that number can later refuse it or treat undef as
    // absent.
    auto halve = [&c](const char* from, const char* to) {
        const CsgValue* d = c.argument(from);
        if (c.argument(to) || !d)
            return;
        CsgArgument r;
        r.name = to;
        // Copied before the push_back below, which may move the arguments that d points into.
        r.value = *d;
        if (r.value.kind == CsgValue::kNumber)
            r.value.number /= 2.0;
        c.arguments.push_back(r);
    };
    if (c.name == "sphere" || c.name == "circle") {
        halve("d", "r");
    } else if (c.name == "cylinder") {
        // This must come before r is handed to the ends, so that the more specific value wins: d1
        // = 6 with d = 8 gives r1 = 3 and r2 = 4.
        halve("d1", "r1");
        halve("d2", "r2");
        halve("d", "r");
        for (const char* end : {"r1", "r2"}) {
            // Looked up anew for each end because the push_back may have moved the arguments.
            const CsgValue* r = c.argument("r");
            if (!c.argument(end) && r)
                c.arguments.push_back({end, *r});
        }
    }
    for (CsgCall& child : c.children)
        nameArguments(child);
}

}  // namespace

nlohmann::json TranslateCsg(std::vector<CsgCall> calls, const std::string& folder)
{
    // The calls are taken by value because this changes them in place. It has to be done before
    // the walk, or cube(10) would be read as a cube of the default size.
    for (CsgCall& c : calls)
        nameArguments(c);
    Translator t(folder);
    Node root = t.all(calls, 1);
    // A model that makes nothing is an error only here at the top; further down it is an ordinary
    // result. The line reported is that of the first call, or 1 if there is none.
    if (!root)
        throw CsgModelError(calls.empty() ? 1 : calls.front().line, "the model is empty: it makes no solid");
    return Json{{"meshcsg_model", 1}, {"root", std::move(*root)}};
}
