#pragma once

// Building blocks shared by the cuts of CTriSplitter: the attributes of a new
// corner on a source edge, the assembly of a piece from source corners and
// new corners, the re-orientation of one piece, and small fixed-capacity
// piece buffers for the clipping loops. Internal to the splitter.

#include <cassert>
#include <cstdint>
#include <new>
#include <type_traits>

#include <meshcsg/ColourValue.h>
#include <meshcsg/Vector2.h>
#include <meshcsg/Vector3.h>

#include "geometry/line.h"
#include "geometry/triangle.h"
#include "splitter/triangle_list.h"

namespace splitter_internal {

// A corner made by a cut: it lies on the source edge from corner A to corner
// B at fraction s (0 at A, 1 at B).
struct CrossPoint {
    Vector3 position;
    Vector2 texCoord;
    ColourValue colour1;
    ColourValue colour2;
};

// Corner references of a piece: 0, 1, 2 name a corner of the source,
// kX0 and kX1 the first and the second crossing point of the cut.
constexpr int32_t kX0 = 3;
constexpr int32_t kX1 = 4;

// Texture coordinate and both colours (alpha included) of a new corner, each
// the value at A plus s times (value at B minus value at A). Sets the source
// lacks are left alone.
inline void InterpolateAttributes(const CTriangle& src, int32_t a, int32_t b, float s, CrossPoint& x)
{
    if (src.hasTexCoords)
        x.texCoord = src.texCoord[a] + (src.texCoord[b] - src.texCoord[a]) * s;
    if (src.hasColours1)
        x.colour1 = src.colour1[a] + (src.colour1[b] - src.colour1[a]) * s;
    if (src.hasColours2)
        x.colour2 = src.colour2[a] + (src.colour2[b] - src.colour2[a]) * s;
}

// A piece built from scratch: corners c0, c1, c2 (corner references), vertex
// normals taken unchanged from source corners n0, n1, n2. Its normal is the
// one of its own corners; only the sets the source has are set.
inline void BuildPiece(const CTriangle& src, const CrossPoint* x, int32_t c0, int32_t c1, int32_t c2, int32_t n0,
                       int32_t n1, int32_t n2, CTriangle& out)
{
    const int32_t c[3] = {c0, c1, c2};
    out = CTriangle();
    out.SetVertices(c0 < 3 ? src.vertex[c0] : x[c0 - 3].position, c1 < 3 ? src.vertex[c1] : x[c1 - 3].position,
                    c2 < 3 ? src.vertex[c2] : x[c2 - 3].position);
    if (src.hasTexCoords) {
        Vector2 uv[3];
        for (int k = 0; k < 3; ++k)
            uv[k] = c[k] < 3 ? src.texCoord[c[k]] : x[c[k] - 3].texCoord;
        out.SetTexCoords(uv[0], uv[1], uv[2]);
    }
    if (src.hasNormals)
        out.SetNormals(src.vertexNormal[n0], src.vertexNormal[n1], src.vertexNormal[n2]);
    if (src.hasColours1) {
        ColourValue col[3];
        for (int k = 0; k < 3; ++k)
            col[k] = c[k] < 3 ? src.colour1[c[k]] : x[c[k] - 3].colour1;
        out.SetColours1(col[0], col[1], col[2]);
    }
    if (src.hasColours2) {
        ColourValue col[3];
        for (int k = 0; k < 3; ++k)
            col[k] = c[k] < 3 ? src.colour2[c[k]] : x[c[k] - 3].colour2;
        out.SetColours2(col[0], col[1], col[2]);
    }
}

// Reverses the piece (corners and present attribute sets in order 2, 1, 0,
// normal recomputed) unless its normal lies within kOrientAngle of
// `reference`.
void OrientPiece(CTriangle& piece, const Vector3& reference);

// At most N pieces, without heap storage. Slots are only constructed when a
// piece is pushed (a record is plain data, so nothing needs destroying).
template <int N>
class PieceBuffer {
    static_assert(std::is_trivially_copyable<CTriangle>::value && std::is_trivially_destructible<CTriangle>::value,
                  "pieces are copied into raw slots");

public:
    int32_t count = 0;

    CTriangle& operator[](int32_t i) { return *reinterpret_cast<CTriangle*>(mSlots + i * sizeof(CTriangle)); }
    const CTriangle& operator[](int32_t i) const
    {
        return *reinterpret_cast<const CTriangle*>(mSlots + i * sizeof(CTriangle));
    }

    // A cut never makes more than N pieces; a push beyond that is a fault of
    // the caller, caught in debug builds and ignored (not written) otherwise.
    void push(const CTriangle& t)
    {
        assert(count < N && "more pieces than the cut can make");
        if (count < N)
            new (mSlots + count++ * sizeof(CTriangle)) CTriangle(t);
    }
    void orient(const Vector3& reference)
    {
        for (int32_t i = 0; i < count; ++i)
            OrientPiece((*this)[i], reference);
    }
    void appendTo(TriangleList& list) const
    {
        const CTriangle* first = &(*this)[0];
        list.insert(list.end(), first, first + count);
    }

private:
    alignas(CTriangle) unsigned char mSlots[N * sizeof(CTriangle)];
};

// The pieces of one cut along a line: at most two on each side.
struct LinePieces {
    PieceBuffer<2> left;
    PieceBuffer<2> right;
};

// The cut along a line of CTriSplitter::SplitOneTriByLine, with the pieces
// (oriented like tri) left in `out` instead of appended to lists. Same result
// and messages; `out` is emptied first. With `lineInPlane` the caller knows
// the line to lie in tri's plane within the call's band (an edge of a
// coplanar cutter): it is used as it is, without the off-plane test, which a
// thin piece's noisy plane would fail.
int32_t SplitByLineInto(const CTriangle& tri, const CLine* line, LinePieces& out, bool lineInPlane = false);

// The cut of a piece of a plane along a line of that plane, seen along
// `view` (the normal of the triangle the piece was cut from, which a thin
// piece's own normal only approximates). Each corner's side is the sign of
// its in-plane distance from the line (CLine::InPlaneDistance) beyond the
// call's line-side band; the crossings lie where those same distances
// change sign, so that they agree with the sides. A piece whose corners all
// lie within the band of the line goes whole to the side of its corners'
// mean distance (right when it is zero). Pieces without a usable normal
// (zero area in float) are dropped. Every piece winds about `view`. Logs
// nothing.
void SplitInPlaneByLine(const CTriangle& tri, const CLine& line, const Vector3& view, LinePieces& out);

// The clipping of CTriSplitter::SplitOneTriByCOTri without its plane test,
// for a caller that has judged the pair coplanar by the call's rule for the
// whole triangles (a piece far from a small cutter may fail the test against
// the cutter's own plane, tilted by rounding), with the cuts seen along
// `view` (SplitInPlaneByLine). Returns 0 (logged, nothing appended) for a
// cutter edge of zero length, else 1.
int32_t ClipByCutterEdges(const CTriangle& tri, const CTriangle& cutter, TriangleList& inside, TriangleList& outside,
                          bool reversed, const Vector3& view);

}  // namespace splitter_internal
