#pragma once

// A plate whose top face is a fine grid, for solids that share a face plane
// with many small triangles on one side and few large ones on the other.

#include <utility>
#include <vector>

#include <meshcsg/SingleMesh.h>

namespace meshtest {

// Appends the convex planar polygon `loop` (vertex indices, in order around
// it) as a fan from its first corner, each triangle wound to face `out`.
inline void AddConvexFace(SingleMesh& m, const std::vector<int32_t>& loop, const Vector3& out)
{
    for (size_t i = 1; i + 1 < loop.size(); ++i) {
        IndexTriple t(loop[0], loop[i], loop[i + 1]);
        const Vector3& p0 = m.positionArray[t[0]];
        const Vector3 n = (m.positionArray[t[1]] - p0).crossProduct(m.positionArray[t[2]] - p0);
        if (n.dotProduct(out) < 0)
            std::swap(t[0], t[2]);
        m.triangleArray.add(t);
    }
}

// Plate [0,1] x [0,1] x [-0.1,0]: the top face an n x n grid of squares of
// two triangles, the bottom two triangles, each side a fan that meets the
// grid's border vertices (closed, no T-junction).
inline SingleMesh MakeGridPlate(int n)
{
    SingleMesh m("plate");
    auto top = [&](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            m.positionArray.add(Vector3(float(i) / n, float(j) / n, 0.0f));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            m.triangleArray.add(IndexTriple(top(i, j), top(i + 1, j), top(i + 1, j + 1)));
            m.triangleArray.add(IndexTriple(top(i, j), top(i + 1, j + 1), top(i, j + 1)));
        }
    const int32_t b = m.positionArray.size();
    const float z = -0.1f;
    m.positionArray.add(Vector3(0, 0, z));
    m.positionArray.add(Vector3(1, 0, z));
    m.positionArray.add(Vector3(1, 1, z));
    m.positionArray.add(Vector3(0, 1, z));
    AddConvexFace(m, {b, b + 1, b + 2, b + 3}, Vector3(0, 0, -1));
    // Each side: its two bottom corners, then the border of the grid back.
    auto side = [&](int32_t b0, int32_t b1, auto border, const Vector3& out) {
        std::vector<int32_t> loop = {b0, b1};
        for (int k = n; k >= 0; --k)
            loop.push_back(border(k));
        AddConvexFace(m, loop, out);
    };
    side(b, b + 1, [&](int k) { return top(k, 0); }, Vector3(0, -1, 0));
    side(b + 1, b + 2, [&](int k) { return top(n, k); }, Vector3(1, 0, 0));
    side(b + 2, b + 3, [&](int k) { return top(n - k, n); }, Vector3(0, 1, 0));
    side(b + 3, b, [&](int k) { return top(0, n - k); }, Vector3(-1, 0, 0));
    return m;
}

}  // namespace meshtest
