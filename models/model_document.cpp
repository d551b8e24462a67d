/*
 * Turns a JSON model into a tree of ModelNode, stopping at the first bad value with a ModelError
 * that gives the path to it. Control descends from document to node, which hands the value of its
 * one kind key to operation or leaf; operation calls node again for its children, and a file leaf
 * that names another model starts a nested Parser on that file. Every Parser of one load shares
 * one Session, so the limits on nodes and bytes and the search for include cycles cover the whole
 * tree and not one file. Values are checked for type, finiteness and some ranges, while no mesh is
 * built and no mesh file is opened.
 */
#include "model_document.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Read in both directions: node and ParseLeaf search the table by name, ModelKindName by kind. A
// kind without a row cannot be written in a model and prints as "?".
struct KindKey {
    ModelKind kind;
    const char* name;
};
constexpr KindKey kKinds[] = {
    {ModelKind::Union, "union"},         {ModelKind::Intersection, "intersection"},
    {ModelKind::Difference, "difference"}, {ModelKind::Inside, "inside"},
    {ModelKind::Outside, "outside"},     {ModelKind::File, "file"},
    {ModelKind::Box, "box"},             {ModelKind::Sphere, "sphere"},
    {ModelKind::Icosphere, "icosphere"}, {ModelKind::Cylinder, "cylinder"},
    {ModelKind::Cone, "cone"},           {ModelKind::Torus, "torus"},
    {ModelKind::Extrude, "extrude"},     {ModelKind::Revolve, "revolve"},
    {ModelKind::Polyhedron, "polyhedron"},
};

// The names of kKinds again, as text for messages. Nothing ties the two together, so a kind added
// to one has to be added to the other by hand.
const char* kKindList =
    "union, intersection, difference, inside, outside, file, box, sphere, icosphere, cylinder, cone, torus, "
    "extrude, revolve, polyhedron";

// The article is part of the result because callers put it straight after "not ". is_number covers
// integers and floating-point values alike.
std::string typeName(const json& j)
{
    if (j.is_null())
        return "null";
    if (j.is_boolean())
        return "a boolean";
    if (j.is_number())
        return "a number";
    if (j.is_string())
        return "a string";
    if (j.is_array())
        return "an array";
    return "an object";
}

// State shared by a model file and the model files it includes.
struct Session {
    std::vector<std::string> openFiles;  // canonical names, outermost first
    // Counts calls of node, across all included files. Including a model costs two: one for the
    // node that names the file and one for the root inside it.
    int64_t nodes = 0;
    // Grows with each read, so a file included twice counts twice.
    int64_t bytes = 0;  // of model files read
};

// One Parser serves one file: it knows the directory that relative names start from and the label
// that goes before its errors. The methods return a finished value or leave through fail, so
// callers test no results.
class Parser {
public:
    Parser(Session& session, std::string baseDir, std::string label)
        : mSession(session), mBaseDir(std::move(baseDir)), mLabel(std::move(label))
    {
    }

    // Gives messages such as "m.json: root.union[1].sphere.r: must be a number, not a string".
    // Being noreturn, it lets the code after a failed check rely on that check.
    [[noreturn]] void fail(const std::string& path, const std::string& message) const
    {
        throw ModelError((mLabel.empty() ? "" : mLabel + ": ") + path + ": " + message);
    }

    // `depth`: how deep the including files have gone already.
    ModelNode document(const json& doc, int32_t depth = 0)
    {
        if (!doc.is_object())
            fail("document", "must be an object {\"meshcsg_model\": 1, \"root\": {...}}, not " + typeName(doc));
        // Comes before the search for the required keys, so a misspelt "rooot" is reported as an
        // unknown key and not as a missing root.
        for (const auto& [key, value] : doc.items())
            if (key != "meshcsg_model" && key != "root")
                fail(key, "unknown key (a model has \"meshcsg_model\" and \"root\")");
        const auto version = doc.find("meshcsg_model");
        if (version == doc.end())
            fail("meshcsg_model", "missing: a model file starts with \"meshcsg_model\": 1");
        // Stricter than integer(): 1.0 is stored as a floating-point number and is refused here.
        if (!version->is_number_integer() || version->get<int64_t>() != 1)
            fail("meshcsg_model", "must be 1 (the only version there is)");
        const auto root = doc.find("root");
        if (root == doc.end())
            fail("root", "missing: the tree of the model");
        // For an included model depth is that of the node naming the file, so a file named at
        // depth 3 has its root at depth 4 and the nesting limit runs on across files.
        return node(*root, "root", depth + 1);
    }

    // Reads one node with everything below it. Depth and count are tested before the value is
    // looked at, which bounds the recursion through operation and file.
    ModelNode node(const json& j, const std::string& path, int32_t depth)
    {
        if (depth > kMaxModelDepth)
            fail(path, "nested more than " + std::to_string(kMaxModelDepth) + " levels deep");
        if (++mSession.nodes > kMaxModelNodes)
            fail(path, "the model has more than " + std::to_string(kMaxModelNodes) + " nodes");
        if (!j.is_object())
            fail(path, "must be a node (an object naming one kind: " + std::string(kKindList) + "), not " +
                           typeName(j));
        const KindKey* found = nullptr;
        // Exactly one key besides "transform" may stand here. found stays null until a kind turns
        // up, so a second kind and a missing kind are both noticed, in whatever order the keys
        // come.
        for (const auto& [key, value] : j.items()) {
            if (key == "transform")
                continue;
            const KindKey* k = std::find_if(std::begin(kKinds), std::end(kKinds),
                                            [&](const KindKey& c) { return key == c.name; });
            if (k == std::end(kKinds))
                fail(path + "." + key, "unknown node kind (known: " + std::string(kKindList) + ", and \"transform\")");
            if (found)
                fail(path, "names two kinds, " + std::string(found->name) + " and " + k->name + ": a node has one");
            found = k;
        }
        if (!found)
            fail(path, "names no kind (one of " + std::string(kKindList) + ")");
        const std::string here = path + "." + found->name;
        ModelNode n = IsOperation(found->kind) ? operation(found->kind, j.at(found->name), here, depth)
                                               : leaf(found->kind, j.at(found->name), here, depth);
        // Set after the call because an included model returns with the path "root" from its own
        // file. The top node then takes its place in this tree, while the nodes below it keep
        // their paths within the included file. The kind is left out; failLeaf appends it itself.
        n.path = path;
        // The root of an included model may already carry a transform, so this one is chained
        // after it and does not replace it.
        if (const auto t = j.find("transform"); t != j.end())
            n.transform = n.transform.then(transform(*t, path + ".transform"));
        return n;
    }

    // Children keep the order of the array. A single child is enough for union, intersection and
    // difference; inside and outside take two.
    ModelNode operation(ModelKind kind, const json& j, const std::string& path, int32_t depth)
    {
        if (!j.is_array())
            fail(path, "must be an array of child nodes, not " + typeName(j));
        const bool twoSided = kind == ModelKind::Inside || kind == ModelKind::Outside;
        // Tested before the empty case, so an empty "inside" is told that it needs two children.
        if (twoSided && j.size() != 2)
            fail(path, "needs exactly two children (the surface and the solid it is cut by), not " +
                           std::to_string(j.size()));
        if (j.empty())
            fail(path, "needs at least one child");
        ModelNode n;
        n.kind = kind;
        for (size_t i = 0; i < j.size(); ++i) {
            const std::string at = path + "[" + std::to_string(i) + "]";
            n.children.push_back(node(j[i], at, depth + 1));
            // The kind is read from the finished child, not from its JSON key, so a "file" child
            // whose model has inside or outside at its root is refused too. Such a surface can
            // therefore stand at the root of the whole tree but not below another operation.
            const ModelKind c = n.children.back().kind;
            if (c == ModelKind::Inside || c == ModelKind::Outside)
                fail(at, std::string("the open surface of ") + ModelKindName(c) +
                             " cannot be the operand of a further operation");
        }
        return n;
    }

    // --- values -----------------------------------------------------------

    double number(const json& j, const std::string& path) const
    {
        if (!j.is_number())
            fail(path, "must be a number, not " + typeName(j));
        const double v = j.get<double>();
        // JSON text has no way to write infinity or NaN, but a json value built in memory and
        // given to ParseModel or ParseLeaf can hold them.
        if (!std::isfinite(v))
            fail(path, "must be a finite number");
        return v;
    }

    // Goes by value and not by spelling: 16, 16.0 and 1.6e1 all give 16, and 16.5 is refused. lo
    // and hi must themselves fit an int32_t, as the result is cast to one.
    int32_t integer(const json& j, const std::string& path, int64_t lo, int64_t hi) const
    {
        const std::string range = "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
        if (!j.is_number())
            fail(path, range + ", not " + typeName(j));
        const double v = j.get<double>();
        // The negated comparison also refuses NaN, which equals nothing. Infinity equals its own
        // floor and is caught by the range. The cast below is reached with an in-range whole
        // number.
        if (!(v == std::floor(v)) || v < double(lo) || v > double(hi))
            fail(path, range);
        return int32_t(v);
    }

    bool boolean(const json& j, const std::string& path) const
    {
        if (!j.is_boolean())
            fail(path, "must be true or false, not " + typeName(j));
        return j.get<bool>();
    }

    // The length must be exactly N; missing numbers are not filled in. A bad element is reported
    // with its index, as in "size[2]".
    template <size_t N>
    std::array<double, N> vector(const json& j, const std::string& path) const
    {
        if (!j.is_array() || j.size() != N)
            fail(path, "must be an array of " + std::to_string(N) + " numbers");
        std::array<double, N> v{};
        for (size_t i = 0; i < N; ++i)
            v[i] = number(j[i], path + "[" + std::to_string(i) + "]");
        return v;
    }

    // Checks the form of an outline and not its shape: an empty array or a loop that crosses
    // itself passes here.
    std::vector<Point2> loop(const json& j, const std::string& path) const
    {
        if (!j.is_array())
            fail(path, "must be an array of [x, y] points, not " + typeName(j));
        if (j.size() > size_t(kMaxOutlinePoints))
            fail(path, "has more than " + std::to_string(kMaxOutlinePoints) + " points");
        std::vector<Point2> pts;
        for (size_t i = 0; i < j.size(); ++i)
            pts.push_back(vector<2>(j[i], path + "[" + std::to_string(i) + "]"));
        return pts;
    }

    // --- transforms -------------------------------------------------------

    Affine transform(const json& j, const std::string& path) const
    {
        // The steps are chained in array order, each after the ones before it. An empty array
        // gives a default Affine, the same start a single step has.
        if (j.is_array()) {
            Affine all;
            for (size_t i = 0; i < j.size(); ++i)
                all = all.then(step(j[i], path + "[" + std::to_string(i) + "]"));
            return all;
        }
        return step(j, path);
    }

    // One step has one key because the members of a JSON object have no order: with "translate"
    // and "scale" side by side it would be open which comes first. Several steps go into an array
    // instead.
    Affine step(const json& j, const std::string& path) const
    {
        const char* kinds = "translate, rotate, scale or matrix";
        // Also what makes j.begin() below point at a real member.
        if (!j.is_object() || j.size() != 1)
            fail(path, std::string("must be an object with one key: ") + kinds);
        const std::string key = j.begin().key();
        const json& v = j.begin().value();
        const std::string at = path + "." + key;
        Affine a;
        if (key == "translate") {
            const auto t = vector<3>(v, at);
            a = Affine::Translation(t[0], t[1], t[2]);
        } else if (key == "rotate") {
            if (!v.is_object())
                fail(at, "must be an object {\"degrees\": d, \"axis\": [x, y, z], \"about\": [x, y, z]}");
            // Without "axis" and "about" the turn is about the z axis through the origin. The
            // angle has no default, which is why hasDegrees records whether it was given.
            double degrees = 0.0, axis[3] = {0, 0, 1}, about[3] = {0, 0, 0};
            bool hasDegrees = false;
            for (const auto& [k, value] : v.items()) {
                if (k == "degrees") {
                    degrees = number(value, at + ".degrees");
                    hasDegrees = true;
                } else if (k == "axis" || k == "about") {
                    const auto p = vector<3>(value, at + "." + k);
                    std::copy(p.begin(), p.end(), k == "axis" ? axis : about);
                } else {
                    fail(at + "." + k, "unknown key (rotate takes degrees, axis, about)");
                }
            }
            if (!hasDegrees)
                fail(at + ".degrees", "missing");
            // The squared length is tested, so the limits are those of the square: components of
            // 1e-200 underflow to 0 and those of 1e200 overflow to infinity, and both are refused.
            // The axis need not have length 1.
            const double len2 = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
            if (!(len2 > 0.0) || !std::isfinite(len2))
                fail(at + ".axis", "must not be the zero vector");
            a = Affine::Rotation(degrees, axis, about);
        } else if (key == "scale") {
            std::array<double, 3> s{};
            if (v.is_number())
                s.fill(number(v, at));
            else
                s = vector<3>(v, at);
            // A zero factor would flatten the shape along that axis. Negative factors pass, and an
            // odd number of them mirrors the shape.
            for (double f : s)
                if (f == 0.0 || std::fabs(f) > kMaxLength)
                    fail(at, "factors must be non-zero numbers within 1e30");
            a = Affine::Scaling(s[0], s[1], s[2]);
        } else if (key == "matrix") {
            if (!v.is_array() || v.size() != 4)
                fail(at, "must be four rows of four numbers");
            for (size_t r = 0; r < 4; ++r) {
                const std::string row = at + "[" + std::to_string(r) + "]";
                const auto values = vector<4>(v[r], row);
                // The last row is checked but not stored, since an affine map has it fixed; rows 0
                // to 2 are copied as they stand.
                if (r == 3) {
                    if (values[0] != 0.0 || values[1] != 0.0 || values[2] != 0.0 || values[3] != 1.0)
                        fail(row, "must be [0, 0, 0, 1] (an affine map)");
                } else {
                    for (size_t k = 0; k < 4; ++k)
                        a.m[r][k] = values[k];
                }
            }
            // The lower bound is a tiny number and not 0, so a determinant of 1e-303 counts as
            // singular too. Writing the test as a negation also refuses NaN, and isfinite refuses
            // an overflow.
            const double det = a.determinant();
            if (!(std::fabs(det) > 1e-300) || !std::isfinite(det))
                fail(at, "is singular: it flattens space (its determinant is 0)");
        } else {
            fail(at, std::string("unknown transform (one of ") + kinds + ")");
        }
        return a;
    }

    // --- leaves -----------------------------------------------------------

    // The parameters of a leaf: an object whose keys are all in `allowed`.
    void params(const json& j, const std::string& path, const std::vector<const char*>& allowed) const
    {
        // Called before a leaf reads its values, so a misspelt key is an error and does not
        // silently leave the default in place.
        if (!j.is_object())
            fail(path, "must be an object of parameters, not " + typeName(j));
        for (const auto& [key, value] : j.items())
            if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; })) {
                std::string list;
                for (const char* a : allowed)
                    list += (list.empty() ? "" : ", ") + std::string(a);
                fail(path + "." + key, "unknown parameter (takes " + list + ")");
            }
    }

    // Fills in the parameters that are given and leaves the others as a new ModelNode has them.
    // The path includes the kind, for messages; the caller sets n.path. For a file the returned
    // node may have another kind than the one asked for, even an operation, when the file is a
    // model.
    ModelNode leaf(ModelKind kind, const json& j, const std::string& path, int32_t depth)
    {
        ModelNode n;
        n.kind = kind;
        // Null means that the key is absent. A key written with the value null is present, so "r":
        // null fails as a wrong type and does not select the default.
        auto get = [&](const char* key) -> const json* {
            const auto it = j.find(key);
            return it == j.end() ? nullptr : &*it;
        };
        auto at = [&](const char* key) { return path + "." + key; };
        const int64_t maxSeg = kMaxSegments;
        switch (kind) {
        case ModelKind::File:
            // Leaves before any call of params, because the value of a file is a string and not an
            // object.
            return file(j, path, depth);
        case ModelKind::Box:
            params(j, path, {"size", "center"});
            if (const json* v = get("size")) {
                // One number makes a cube; an array gives the three sides.
                if (v->is_number())
                    std::fill(std::begin(n.box.size), std::end(n.box.size), number(*v, at("size")));
                else {
                    const auto s = vector<3>(*v, at("size"));
                    std::copy(s.begin(), s.end(), n.box.size);
                }
            }
            if (const json* v = get("center"))
                n.box.center = boolean(*v, at("center"));
            break;
        case ModelKind::Sphere:
            params(j, path, {"r", "segments", "rings"});
            if (const json* v = get("r"))
                n.sphere.r = number(*v, at("r"));
            if (const json* v = get("segments")) {
                n.sphere.segments = integer(*v, at("segments"), 3, maxSeg);
                // Rings follow the segments unless given: 32 segments make 16 rings, and 3
                // segments would make 1, which is raised to the minimum of 2. "rings" has to be
                // read after this, or the derived count would overwrite it.
                n.sphere.rings = std::max(2, n.sphere.segments / 2);
            }
            if (const json* v = get("rings"))
                n.sphere.rings = integer(*v, at("rings"), 2, maxSeg);
            break;
        case ModelKind::Icosphere:
            params(j, path, {"r", "subdivisions"});
            if (const json* v = get("r"))
                n.icosphere.r = number(*v, at("r"));
            if (const json* v = get("subdivisions"))
                n.icosphere.subdivisions = integer(*v, at("subdivisions"), 0, kMaxSubdivisions);
            break;
        case ModelKind::Cylinder:
        case ModelKind::Cone:
            // Both kinds fill n.cone, a cylinder being a cone with two equal radii. BuildLeafMesh
            // relies on this and builds both from it.
            if (kind == ModelKind::Cylinder) {
                params(j, path, {"r", "h", "segments", "center"});
                if (const json* v = get("r"))
                    n.cone.r1 = n.cone.r2 = number(*v, at("r"));
            } else {
                params(j, path, {"r1", "r2", "h", "segments", "center"});
                // Set before "r2" is read, so a cone without it comes to a point whatever n.cone
                // starts with.
                n.cone.r2 = 0.0;
                if (const json* v = get("r1"))
                    n.cone.r1 = number(*v, at("r1"));
                if (const json* v = get("r2"))
                    n.cone.r2 = number(*v, at("r2"));
            }
            if (const json* v = get("h"))
                n.cone.h = number(*v, at("h"));
            if (const json* v = get("segments"))
                n.cone.segments = integer(*v, at("segments"), 3, maxSeg);
            if (const json* v = get("center"))
                n.cone.center = boolean(*v, at("center"));
            break;
        case ModelKind::Torus:
            // "R" and "r" are two different parameters, told apart by case alone.
            params(j, path, {"R", "r", "segments", "minor_segments"});
            if (const json* v = get("R"))
                n.torus.R = number(*v, at("R"));
            if (const json* v = get("r"))
                n.torus.r = number(*v, at("r"));
            if (const json* v = get("segments"))
                n.torus.segments = integer(*v, at("segments"), 3, maxSeg);
            if (const json* v = get("minor_segments"))
                n.torus.minorSegments = integer(*v, at("minor_segments"), 3, maxSeg);
            break;
        case ModelKind::Extrude:
            params(j, path, {"points", "holes", "h", "center", "scale", "twist", "slices"});
            // The outline has no default, so leaving it out is an error, unlike the other
            // parameters of an extrusion.
            if (const json* v = get("points"))
                n.extrude.points = loop(*v, at("points"));
            else
                fail(at("points"), "missing: the outline, an array of [x, y] points");
            if (const json* v = get("holes")) {
                if (!v->is_array())
                    fail(at("holes"), "must be an array of outlines, not " + typeName(*v));
                // Each hole is a loop of its own with its own point limit. Whether it lies within
                // the outline is not looked at here.
                for (size_t i = 0; i < v->size(); ++i)
                    n.extrude.holes.push_back(loop((*v)[i], at("holes") + "[" + std::to_string(i) + "]"));
            }
            if (const json* v = get("h"))
                n.extrude.h = number(*v, at("h"));
            if (const json* v = get("center"))
                n.extrude.center = boolean(*v, at("center"));
            if (const json* v = get("scale")) {
                // One number scales both directions alike; an array gives them separately.
                if (v->is_number())
                    n.extrude.scale[0] = n.extrude.scale[1] = number(*v, at("scale"));
                else {
                    const auto s = vector<2>(*v, at("scale"));
                    n.extrude.scale[0] = s[0];
                    n.extrude.scale[1] = s[1];
                }
            }
            if (const json* v = get("twist"))
                n.extrude.twist = number(*v, at("twist"));
            if (const json* v = get("slices"))
                n.extrude.slices = integer(*v, at("slices"), 1, maxSeg);
            break;
        case ModelKind::Revolve:
            params(j, path, {"points", "segments", "angle"});
            if (const json* v = get("points"))
                n.revolve.points = loop(*v, at("points"));
            else
                fail(at("points"), "missing: the profile, an array of [r, z] points");
            if (const json* v = get("segments"))
                n.revolve.segments = integer(*v, at("segments"), 3, maxSeg);
            if (const json* v = get("angle"))
                n.revolve.angle = number(*v, at("angle"));
            break;
        case ModelKind::Polyhedron:
            n.polyhedron = polyhedron(j, path);
            break;
        default:
            fail(path, "is not a leaf");
        }
        return n;
    }

    // Establishes what polyhedronMesh relies on without testing again: each face has at least
    // three corners, and each index names an existing point. Whether a face is a simple polygon is
    // left to that function. The result is shared and const, so copies of the node use one set of
    // points.
    std::shared_ptr<const PolyhedronData> polyhedron(const json& j, const std::string& path) const
    {
        params(j, path, {"points", "faces"});
        auto data = std::make_shared<PolyhedronData>();
        const auto points = j.find("points");
        const auto faces = j.find("faces");
        if (points == j.end() || !points->is_array())
            fail(path + ".points", "must be an array of [x, y, z] points");
        if (faces == j.end() || !faces->is_array())
            fail(path + ".faces", "must be an array of faces, each an array of point indices");
        if (points->size() > size_t(kMaxPolyhedronPoints) || faces->size() > size_t(kMaxPolyhedronPoints))
            fail(path, "has more than " + std::to_string(kMaxPolyhedronPoints) + " points or faces");
        data->points.reserve(points->size());
        for (size_t i = 0; i < points->size(); ++i) {
            const std::string at = path + ".points[" + std::to_string(i) + "]";
            data->points.push_back(vector<3>((*points)[i], at));
            // number() has let through anything finite. The points later become floats, which
            // reach about 3.4e38, so a coordinate within 1e30 survives that conversion.
            for (double c : data->points.back())
                if (std::fabs(c) > kMaxLength)
                    fail(at, "has a coordinate beyond 1e30");
        }
        data->faces.reserve(faces->size());
        for (size_t f = 0; f < faces->size(); ++f) {
            const std::string at = path + ".faces[" + std::to_string(f) + "]";
            const json& face = (*faces)[f];
            if (!face.is_array() || face.size() < 3)
                fail(at, "must be an array of at least three point indices");
            if (face.size() > size_t(kMaxOutlinePoints))
                fail(at, "has more than " + std::to_string(kMaxOutlinePoints) + " corners");
            std::vector<int32_t> corners;
            // Needs the points to be complete already, as their count is the upper bound: 4 points
            // allow 0 to 3. Without points the range is 0 to -1 and no index passes.
            for (size_t k = 0; k < face.size(); ++k)
                corners.push_back(integer(face[k], at + "[" + std::to_string(k) + "]", 0,
                                          int64_t(data->points.size()) - 1));
            // A sorted copy brings equal indices side by side: 0, 2, 1, 2 becomes 0, 1, 2, 2. The
            // corners themselves must keep their order, since it gives the winding of the face.
            std::vector<int32_t> sorted = corners;
            std::sort(sorted.begin(), sorted.end());
            if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
                fail(at, "names one point twice");
            data->faces.push_back(std::move(corners));
        }
        return data;
    }

    // A mesh file becomes a leaf that holds its resolved name; a model file is read at once and
    // its root is returned in place of this node.
    ModelNode file(const json& j, const std::string& path, int32_t depth)
    {
        if (!j.is_string() || j.get<std::string>().empty())
            fail(path, "must be the name of a mesh file or model file, not " + typeName(j));
        const std::string name = j.get<std::string>();
        // A relative name starts from the directory of the file that contains it: "a.stl" named in
        // "parts/m.json" is "parts/a.stl". With an empty mBaseDir it stays relative to the working
        // directory.
        const fs::path resolved = fs::path(name).is_absolute() || mBaseDir.empty() ? fs::path(name)
                                                                                    : fs::path(mBaseDir) / name;
        std::error_code ec;
        // The error_code form reports trouble through ec and throws no filesystem_error, so a
        // failure comes out as a ModelError with the path in the model. Links are followed, so a
        // link to a regular file is accepted.
        const fs::file_status status = fs::status(resolved, ec);
        if (ec || !fs::exists(status))
            fail(path, "no such file: " + resolved.string());
        if (!fs::is_regular_file(status))
            fail(path, "not a regular file: " + resolved.string());
        if (!IsModelFileName(name)) {
            ModelNode n;
            n.kind = ModelKind::File;
            n.file = resolved.string();
            return n;
        }
        // Another model: its tree stands here, unless it is one of the
        // files that include it.
        const std::string canonical = fs::weakly_canonical(resolved, ec).string();
        // Canonical names make "x/../b.json" and "b.json" compare equal. The list holds the files
        // being parsed right now and not all that were read, so two siblings may include the same
        // model.
        const auto open = std::find(mSession.openFiles.begin(), mSession.openFiles.end(), canonical);
        if (open != mSession.openFiles.end()) {
            std::string chain;
            // Begins at the earlier opening of this file: if a.json includes b.json and that
            // includes a.json, the text is "a.json -> b.json -> a.json".
            for (auto it = open; it != mSession.openFiles.end(); ++it)
                chain += fs::path(*it).filename().string() + " -> ";
            fail(path, "model files include each other in a cycle: " + chain + fs::path(canonical).filename().string());
        }
        const json doc = readJson(resolved.string(), path);
        // The name must be on the list while the nested document is parsed and off it afterwards,
        // or a later sibling naming the same file would look like a cycle. An exception skips the
        // pop, which does no harm because it also ends the load that owns the Session.
        mSession.openFiles.push_back(canonical);
        // The nested parser resolves names from the included file's own directory and labels its
        // errors with that file's name.
        Parser inner(mSession, resolved.parent_path().string(), resolved.string());
        ModelNode n = inner.document(doc, depth);
        mSession.openFiles.pop_back();
        return n;
    }

    // `where` is the place in the model that asked for the file, and errors are reported there.
    json readJson(const std::string& name, const std::string& where)
    {
        std::error_code ec;
        const auto size = fs::file_size(name, ec);
        if (ec)
            fail(where, "cannot read " + name + ": " + ec.message());
        // The size is added and tested before the file is opened, so one that is too large is not
        // parsed. The limit applies to the running total, the outermost file included.
        mSession.bytes += int64_t(size);
        if (int64_t(size) > kMaxModelFileBytes || mSession.bytes > kMaxModelFileBytes)
            fail(where, name + ": the model's files come to more than " + std::to_string(kMaxModelFileBytes >> 20) +
                            " MiB");
        std::ifstream in(name, std::ios::binary);
        if (!in)
            fail(where, "cannot open " + name);
        // Parse errors are turned into ModelError, so they reach the caller in the same form as
        // every other fault in a model.
        try {
            return json::parse(in);
        } catch (const json::exception& e) {
            fail(where, name + " is not valid JSON: " + e.what());
        }
    }

private:
    // Held by reference, so the Session must outlive the parser; nested parsers count in the same
    // one.
    Session& mSession;
    std::string mBaseDir;
    // Empty when there is no file or label to name, and fail then leaves the prefix out.
    std::string mLabel;
};

}  // namespace

const char* ModelKindName(ModelKind kind)
{
    for (const KindKey& k : kKinds)
        if (k.kind == kind)
            return k.name;
    return "?";
}

// Decides in node whether a value is read as an array of children or as a leaf. An operation not
// listed here would go to leaf and fail there as "is not a leaf".
bool IsOperation(ModelKind kind)
{
    return kind == ModelKind::Union || kind == ModelKind::Intersection || kind == ModelKind::Difference ||
           kind == ModelKind::Inside || kind == ModelKind::Outside;
}

// Goes by the last extension in any case: "A.JSON" is a model, "a.json.stl" is not. A file called
// just ".json" has no extension and is not one either.
bool IsModelFileName(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // The unsigned char parameter matters for bytes above 127, since tolower is undefined for
    // negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".json";
}

// For a document already in memory. Relative file names in it start from baseDir, and label, if
// not empty, goes before each error.
ModelNode ParseModel(const json& document, const std::string& baseDir, const std::string& label)
{
    Session session;
    Parser parser(session, baseDir, label);
    return parser.document(document);
}

ModelNode LoadModelFile(const std::string& path)
{
    Session session;
    std::error_code ec;
    // The outermost file goes on the list itself, so a model that includes itself is caught on the
    // first round.
    session.openFiles.push_back(fs::weakly_canonical(fs::path(path), ec).string());
    Parser parser(session, fs::path(path).parent_path().string(), path);
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw ModelError(path + ": no such file");
    if (!fs::is_regular_file(status))
        throw ModelError(path + ": not a regular file");
    return parser.document(parser.readJson(path, "document"));
}

// Reads one primitive without a document around it. There is no node object here, so a "transform"
// among the parameters is refused as unknown.
ModelNode ParseLeaf(const std::string& kind, const json& params, const std::string& where)
{
    Session session;
    Parser parser(session, "", "");
    const auto k = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const KindKey& c) { return kind == c.name; });
    // Operations and files are turned away as if unknown, so this entry reads no children and
    // touches no file.
    if (k == std::end(kKinds) || IsOperation(k->kind) || k->kind == ModelKind::File)
        parser.fail(where, "unknown primitive '" + kind + "'");
    // With where "part" and kind "box" an error reads "part.box.size"; with an empty where it is
    // "box.size". n.path is then set to where alone, because failLeaf adds the kind again when it
    // reports a fault.
    ModelNode n = parser.leaf(k->kind, params, where.empty() ? kind : where + "." + kind, 1);
    n.path = where;
    return n;
}
