#pragma once

// meshcsg: Boolean operations on closed triangle meshes.
//
//   CSGOperation op;
//   SingleMesh result("result");
//   int32_t status = op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
//
// Inputs are closed, outward-wound triangle meshes (corners counter-clockwise
// seen from outside). The inputs are never modified.

#include <cstdint>

#include <meshcsg/AxisAlignedBox.h>
#include <meshcsg/Export.h>
#include <meshcsg/SingleMesh.h>
#include <meshcsg/SuperMesh.h>
#include <meshcsg/Vector3.h>

struct TriCutPair;

// The operation kind, a 32-bit value. Any 32-bit value may be passed; one
// that is not among the five kinds is rejected by ExecuteCSGOperation.
enum CSG_OperationType : int32_t {
    CSG_Intersection = 0,  // A and B
    CSG_Union = 1,         // A or B
    CSG_Difference = 2,    // A minus B
    CSG_AinB = 3,          // the part of A's surface inside B
    CSG_AoutB = 4          // the part of A's surface outside B
};

class CSGOperationTestAccess;
struct CSGOperationScale;

class MESHCSG_API CSGOperation {
public:
    CSGOperation();
    // A copy owns staging meshes of its own, copies of other's.
    CSGOperation(const CSGOperation& other);
    virtual ~CSGOperation();
    // Copies other's staging meshes, offset and boxes; afterwards this
    // object's staging references refer to its own copies.
    CSGOperation& operator=(CSGOperation& other);

    // Runs one Boolean of A and B into `result`, whose former content is
    // replaced (it keeps its name). Each input's `origin` is applied to its
    // positions; the result's origin is zero. Returns
    //    1  the solids' bounding boxes overlapped; the pieces were cut and classified,
    //    0  the boxes were disjoint, or A or B has no triangles (the empty
    //       solid: its positions take no part); the result is still
    //       complete; or `kind`
    //       is not one of the five kinds, or the call failed for want of
    //       memory (logged): the result is then empty,
    //   -1  A, B or result is null, or A or B is malformed (a triangle names
    //       a vertex that does not exist, a position or the origin is not
    //       finite, or a position with its origin added lies farther than
    //       1e9 from zero on an axis, past the range single precision can
    //       compute with): nothing is read further, the result is emptied and one
    //       line naming the mesh and the fault is logged; or the surfaces of
    //       solids of very different size meet where single precision
    //       cannot tell them apart (a unit part touching a face of a part
    //       1e8 across, far from its centre): the result is emptied and one
    //       line says so.
    // Per-vertex arrays whose size differs from positionArray count as absent;
    // 16-bit triangles of a single mesh are not read. A and B are not modified.
    int32_t ExecuteCSGOperation(CSG_OperationType kind, SingleMesh* A, SingleMesh* B, SingleMesh* result);

    // The same on super meshes: each input is gathered into one mesh (its
    // first single mesh, then every further one of meshType 4, 16-bit
    // triangles included), and the result goes into a new single mesh
    // "sinmesh" appended to `result`. Returns -1, creating nothing, when an
    // argument is null; otherwise as above (a malformed gathered input is
    // reported as mesh "A" or "B", and its "sinmesh" is left empty).
    int32_t ExecuteCSGOperation(CSG_OperationType kind, SuperMesh* A, SuperMesh* B, SuperMesh* result);

    // Checks a mesh before use: 1 usable, 0 null, -1 no positions or no
    // triangles, -2 at least one triangle without a normal (collinear or
    // coinciding corners, a corner that is not finite, or a corner naming a
    // vertex that does not exist), or a position that, with the origin
    // added, lies farther than 1e9 from zero on an axis (the meshes
    // ExecuteCSGOperation refuses for their range). Only reads the mesh.
    int32_t CheckSingleMesh(SingleMesh* mesh);

private:
    friend class CSGOperationTestAccess;
    friend struct CSGOperationScale;

    // Members marked [call] are on the path of ExecuteCSGOperation; those
    // marked [export] are exported with the class for hosts and tests and no
    // call reaches them.

    // [call] Empties every staging mesh; returns 1.
    int32_t _clearAll();
    // [call] Adds each copy's origin into its positions; when the boxes
    // overlap, moves both towards the centre of their common box, by an
    // offset (kept in mOffset) that moves every coordinate exactly. Returns
    // 1 overlapping, 0 disjoint, -1 a null argument.
    int32_t _offset(SingleMesh* a, SingleMesh* b);
    // [call] Moves m back by mOffset.
    void _unOffset(SingleMesh* m);
    // [call] Cuts and classifies a and b (in the offset frame) into the
    // staging meshes, the touching triangles found by the contact search.
    // Null a or b: nothing.
    void obbtreecut2(SingleMesh* a, SingleMesh* b);
    // [export] As obbtreecut2, with the touching triangles found from the
    // colliding pairs of the two solids' trees (_getIntersect). Null a or b:
    // nothing.
    void obbtreecut(SingleMesh* a, SingleMesh* b);
    // [export] Moves the triangles of A and B that touch the other mesh into AI / BI
    // (crossing) and AC / BC (lying in the plane of a triangle of the other
    // and overlapping it; this wins over crossing). Each output becomes a
    // copy of its source's vertex arrays with the moved triangles in the
    // order of a scan of every candidate of A (first-occurrence order in the
    // pairs) against every candidate of B; A and B keep the others in their
    // order. Only reported pairs are tested: the pairs must include every
    // touching pair. Pairs naming missing triangles, and triangles naming
    // missing vertices, touch nothing. A null or empty pair array moves
    // nothing; a null mesh argument changes nothing. Pairs and count are read only.
    void _getIntersect(SingleMesh* A, SingleMesh* B, TriCutPair** pairs, int32_t* pairCount, SingleMesh* AI,
                       SingleMesh* BI, SingleMesh* AC, SingleMesh* BC);
    // [export] 1 when, for every triangle, the ray from inside it along its normal
    // meets the mesh as often from the front as from the back (distinct hit
    // points), so the mesh is consistently outward-wound; else 0. 0 also for
    // a null mesh, a triangle naming a missing vertex, or no memory. A mesh
    // without triangles gives 1. Only reads the mesh.
    int _isLogicRight(SingleMesh* m);

    SuperMesh mSuperMesh;          // [call] owns the seven staging meshes
    Vector3 mOffset;               // [call] the shift into the working frame
    AxisAlignedBox mBoxA;          // [call] A's box in the working frame
    AxisAlignedBox mBoxB;          // [call] B's box in the working frame
    SingleMesh* mAinB = nullptr;   // [call] pieces of A's surface inside B
    SingleMesh* mAoutB = nullptr;  // [call] pieces of A's surface outside B
    SingleMesh* mBinA = nullptr;   // [call] pieces of B's surface inside A
    SingleMesh* mBoutA = nullptr;  // [call] pieces of B's surface outside A
    SingleMesh* mCoMesh1 = nullptr;  // [call] A's pieces on B's faces, facing the same way
    SingleMesh* mCoMesh2 = nullptr;  // [call] A's pieces on B's faces, facing opposite ways
    SingleMesh* mMissedMesh = nullptr;  // [export] created with the others; no call fills it, it stays empty
};
