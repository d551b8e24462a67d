#include "cutting/cut_intersect_meshes.h"

#include <algorithm>
#include <vector>

#include <meshcsg/TriTriIntersect.h>

#include "cutting/tri_box_tree.h"
#include "geometry/tolerances.h"
#include "geometry/tri_plane.h"
#include "geometry/triangle.h"
#include "splitter/tri_splitter.h"

namespace {

void PieceCorners(const CTriangle& t, float out[3][3])
{
    for (int c = 0; c < 3; ++c) {
        out[c][0] = t.vertex[c].x;
        out[c][1] = t.vertex[c].y;
        out[c][2] = t.vertex[c].z;
    }
}

// Box of a piece's corners widened by pad, as the boxes of whole triangles
// are for the contact search.
TriBox PieceBox(const float p[3][3], float pad)
{
    TriBox b;
    for (int k = 0; k < 3; ++k) {
        b.mn[k] = std::min(p[0][k], std::min(p[1][k], p[2][k])) - pad;
        b.mx[k] = std::max(p[0][k], std::max(p[1][k], p[2][k])) + pad;
    }
    return b;
}

// Lists reused for every triangle, so that cutting allocates only while they grow.
struct Scratch {
    TriangleList working;
    TriangleList fresh;
    TriangleList split;  // the pieces of one piece's split
    std::vector<int32_t> candidates;
};

// Cuts every triangle of `source` by the planes of the triangles of `cutter`
// it touches and appends the final pieces to `out`.
void CutSource(const SingleMesh& source, const SingleMesh& cutter, float pad, TriangleList& out, Scratch& s)
{
    TriBoxTree cutterTree;
    cutterTree.Build(cutter, pad);
    float whole[3][3];
    float cut[3][3];
    float piece[3][3];
    CTriangle wholeTri;
    CTriangle cutTri;
    CTriPlane plane;
    for (int32_t i = 0; i < source.triangleArray.size(); ++i) {
        if (!TriangleIndicesValid(source, i))
            continue;
        wholeTri.SetFromMesh(&source, i);
        s.working.clear();
        s.candidates.clear();
        cutterTree.QuerySorted(TriangleBox(source, i, pad), s.candidates);
        LoadTriangleCorners(source, i, whole);
        for (int32_t j : s.candidates) {
            LoadTriangleCorners(cutter, j, cut);
            if (nodiv_tri_tri_intersect(whole[0], whole[1], whole[2], cut[0], cut[1], cut[2]) == 0)
                continue;
            s.fresh.clear();
            // An empty working list stands for the whole triangle.
            if (s.working.empty())
                s.working.push_back(wholeTri);
            cutTri.SetFromMesh(&cutter, j);
            plane.SetFromTriangle(&cutTri);
            // Widened boxes that miss each other: the piece cannot touch the
            // cutter, and passes on without the overlap test.
            const TriBox cutBox = TriangleBox(cutter, j, pad);
            while (!s.working.empty()) {
                const CTriangle p = s.working.back();
                s.working.pop_back();
                PieceCorners(p, piece);
                if (!PieceBox(piece, pad).Overlaps(cutBox) ||
                    nodiv_tri_tri_intersect(piece[0], piece[1], piece[2], cut[0], cut[1], cut[2]) == 0) {
                    s.fresh.push_back(p);
                } else if (p.JudeSideOfPlane(plane) == TRI_PLANE_COPLANE) {
                    // Lying in the cutting plane, the piece has nothing to be cut
                    // off: splitting it would only lose it.
                    s.fresh.push_back(p);
                } else {
                    // The split turns everything in the lists it fills to wind like the
                    // piece it cuts. A sliver's normal is rounding noise and may point
                    // anywhere, so the pieces of one split get a list of their own and
                    // are turned to wind like the whole triangle; the pieces already
                    // cut stay as they are.
                    s.split.clear();
                    CTriSplitter::SplitOneTriByPlane(p, plane, s.split, s.split);
                    CTriSplitter::OrientTriList(s.split, wholeTri.normal);
                    s.fresh.insert(s.fresh.end(), s.split.begin(), s.split.end());
                }
            }
            s.working.swap(s.fresh);
        }
        if (s.working.empty())
            out.push_back(wholeTri);
        else
            out.insert(out.end(), s.working.begin(), s.working.end());
    }
}

}  // namespace

int32_t CutIntersectMeshes(SingleMesh* x, SingleMesh* y)
{
    if (!x || !y)
        return 0;
    const tol::StageScale stageScale(x, y);
    const float pad = tol::CallScale().ContactBoxPad();
    Scratch scratch;
    TriangleList outX;
    TriangleList outY;
    CutSource(*x, *y, pad, outX, scratch);
    CutSource(*y, *x, pad, outY, scratch);
    x->setNull();
    y->setNull();
    CTriSplitter::AddTriangleList(outX, x);
    CTriSplitter::AddTriangleList(outY, y);
    return 1;
}
