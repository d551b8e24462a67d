#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "affine.h"
#include "primitive_params.h"

// A model file: a CSG tree as JSON, described by docs/model.schema.json.
//
//   {"meshcsg_model": 1,
//    "root": {"difference": [
//        {"box": {"size": [10, 10, 2]}},
//        {"cylinder": {"r": 1, "h": 2, "segments": 48}, "transform": {"translate": [5, 5, 0]}}]}}
//
// A node is an object with exactly one key naming its kind, and an optional
// "transform". Operations (union, intersection, difference: the first child
// minus the rest; inside, outside: the part of the first child's surface
// inside or outside the second) hold an array of child nodes. Leaves:
// "file" (a mesh file, or another model file ending in .json, relative to
// the model file's folder), the primitives (an object of parameters) and
// "polyhedron" (points and faces, each face a polygon counter-clockwise
// seen from outside). A transform is one object or an array of them applied
// in order: {"translate": [x, y, z]}, {"rotate": {"degrees": d,
// "axis": [x, y, z], "about": [x, y, z]}}, {"scale": s or [sx, sy, sz]},
// {"matrix": four rows of four numbers, the last 0 0 0 1}.
//
// Parsing checks everything that can be checked without reading mesh files
// (types, ranges, polygon outlines, that files exist, that model files do
// not include each other in a cycle) and stops at the first fault with a
// ModelError naming its JSON path:
//   "root.difference[2].cylinder.r: must be a positive number no larger than 1e30"

// A fault of a model: "<JSON path>: <what is wrong>" (the path prefixed by
// the model file's name when there is one).
class ModelError : public std::runtime_error {
public:
    explicit ModelError(const std::string& what) : std::runtime_error(what) {}
};

enum class ModelKind {
    Union,
    Intersection,
    Difference,
    Inside,
    Outside,
    File,
    Box,
    Sphere,
    Icosphere,
    Cylinder,
    Cone,
    Torus,
    Extrude,
    Revolve,
    Polyhedron,
};

// The key that names the kind in a model file ("union", "box", ...).
const char* ModelKindName(ModelKind kind);
bool IsOperation(ModelKind kind);

struct PolyhedronData {
    std::vector<std::array<double, 3>> points;
    std::vector<std::vector<int32_t>> faces;
};

struct ModelNode {
    ModelKind kind = ModelKind::Union;
    std::string path;                 // JSON path, e.g. "root.difference[2]"
    Affine transform;                 // the node's own, identity when absent
    std::vector<ModelNode> children;  // of an operation, in order
    // Leaves: the parameters of the kind at hand; the others stay default.
    std::string file;                 // a mesh file, resolved against the model's folder
    BoxParams box;
    SphereParams sphere;
    IcosphereParams icosphere;
    ConeParams cone;                  // cylinders too
    TorusParams torus;
    ExtrudeParams extrude;
    RevolveParams revolve;
    std::shared_ptr<const PolyhedronData> polyhedron;
};

// Bounds that keep any model file small enough to evaluate.
constexpr int32_t kMaxModelDepth = 200;       // nested nodes, across included model files
constexpr int64_t kMaxModelNodes = 200'000;   // nodes of the whole tree, included files counted each time
constexpr int64_t kMaxModelFileBytes = int64_t(512) << 20;  // read for one model, included files counted each time
constexpr int64_t kMaxPolyhedronPoints = 10'000'000;

// Parses a model document. `baseDir` resolves relative file names ("" for
// the working folder); `label` prefixes every error ("" for none).
ModelNode ParseModel(const nlohmann::json& document, const std::string& baseDir, const std::string& label = "");

// Reads and parses a model file (files named in it resolve against its
// folder). Throws ModelError naming the file.
ModelNode LoadModelFile(const std::string& path);

// Parses one leaf given as a kind's name and its parameters, as the tool's
// `make` command and the Python module's primitives do; `where` names the
// leaf in errors.
ModelNode ParseLeaf(const std::string& kind, const nlohmann::json& params, const std::string& where);

// True when the file name ends in .json (any case): a model, not a mesh.
bool IsModelFileName(const std::string& path);
