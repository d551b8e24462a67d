#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <meshcsg/SingleMesh.h>

#include "model_document.h"

// Evaluating a model's tree in one process.
//
// Leaves are built (primitives, polyhedra) or read (mesh files), moved by
// the transforms of the leaf and of every node above it (composed in double
// precision and applied once, to the leaf), and checked as operands. Mesh
// files are read first, each once, on the calling thread alone (a reader may
// fork a child to parse, which is safe only while no other thread runs). All
// leaves are made before the first Boolean, on the thread pool. Then every
// operation runs as Booleans of two operands each: union and intersection
// pair neighbours level by level, difference takes the first child minus
// the union of the others, inside and outside take their two children. A
// Boolean whose operands are ready runs on the next free thread, with a
// CSGOperation of that thread's own; each Boolean is single-threaded. Each
// result is passed on in the conforming form, so that it is a valid operand
// of the next. The order of the Booleans and their operands is fixed by the
// tree alone, so the result is the same, bit for bit, for any thread count.

// All leaves together may have this many triangles by default: the bound on
// what one model can make the evaluation hold.
constexpr int64_t kMaxModelTriangles = 40'000'000;

// What the caller measures of a mesh: for the report of every node and for
// the output.
struct MeshMeasure {
    bool closed = false;
    double volume = 0.0;
    double area = 0.0;
    int64_t openEdges = 0;
    int64_t nonManifoldEdges = 0;
};

// What evaluation needs from its host (the tool, the Python module). Each
// may throw std::exception with a message for the user; each may be called
// from several threads at once.
struct ModelServices {
    // Reads a mesh file as one solid (all meshes of the file together).
    // Null: file leaves are refused.
    std::function<SingleMesh(const std::string& path)> readSolid;
    // Whether readSolid may run on several threads while others run; else
    // files are read one after another before any other thread starts (a
    // reader that forks a child process must not fork while other threads
    // may hold locks).
    bool readsInParallel = false;
    // Checks a leaf as an operand and returns it prepared (repairs made);
    // appends a sentence per repair to `notes`. Null: leaves pass as they are.
    std::function<SingleMesh(const SingleMesh& leaf, std::vector<std::string>* notes)> prepareOperand;
    std::function<MeshMeasure(const SingleMesh&)> measure;
};

// The report of one node of the tree.
struct NodeReport {
    int32_t index = 0;       // in the order of the model file (pre-order), the root 0
    int32_t depth = 0;       // the root 0
    std::string path;        // JSON path
    std::string kind;        // "union", "box", "file", ...
    std::string file;        // of a file leaf
    double milliseconds = 0.0;  // a leaf: making and checking it; an operation: its Booleans
    int32_t booleans = 0;    // Booleans the node ran itself
    int64_t triangles = 0;
    MeshMeasure measure;
    std::vector<std::string> notes;     // repairs of a leaf
    std::vector<std::string> warnings;  // a conforming form that could not be built
};

struct ModelOptions {
    int32_t threads = 0;  // 0: one per hardware thread
    bool raw = false;     // pass on the library's plain form (for inspection only)
    int64_t maxTriangles = kMaxModelTriangles;  // of all leaves together
    // Called once per node as soon as its result is known (a leaf: placed
    // and checked), possibly from several threads but never at once.
    std::function<void(const NodeReport&, const SingleMesh&)> keep;
};

struct ModelOutcome {
    SingleMesh mesh{"result"};
    bool openSurface = false;      // the root is inside or outside
    std::vector<NodeReport> nodes;  // by index
    int32_t booleans = 0;
    int32_t threads = 1;
    double leafMs = 0.0;           // summed over leaves
    double booleanMs = 0.0;        // summed over Booleans
    double wallMs = 0.0;           // of the whole evaluation
};

// Throws ModelError naming the node (its JSON path) when a leaf cannot be
// made, read or checked, the leaves come to more than options.maxTriangles,
// or the library refuses a Boolean.
ModelOutcome EvaluateModel(const ModelNode& root, const ModelServices& services, const ModelOptions& options);

// Parses and evaluates a model document; files named in it resolve against
// `baseDir`.
ModelOutcome EvaluateModel(const nlohmann::json& document, const std::string& baseDir, const ModelServices& services,
                           const ModelOptions& options);

// Makes one leaf (a primitive or polyhedron, before any transform); throws
// ModelError naming `leaf.path` and the parameter.
SingleMesh BuildLeafMesh(const ModelNode& leaf);
