#include <utility>

#include <meshcsg/Radian.h>

#include "geometry/attribute_channels.h"
#include "geometry/tolerances.h"
#include "mesh/log.h"
#include "mesh/messages.h"
#include "splitter/piece_builder.h"
#include "splitter/tri_splitter.h"

namespace splitter_internal {

void OrientPiece(CTriangle& piece, const Vector3& reference)
{
    // A degenerate source has no facing to follow: every piece would differ
    // from it and be turned, with everything else in the lists.
    if (!(reference.squaredLength() > 0.0f))
        return;
    Vector3 n = piece.normal;
    n.normalise();
    // Almost every piece winds like its source to within float noise: accept
    // those whose angle to the reference is plainly under the tolerance (its
    // tangent under half of it) without the exact angle.
    const double cx = static_cast<double>(n.y) * reference.z - static_cast<double>(n.z) * reference.y;
    const double cy = static_cast<double>(n.z) * reference.x - static_cast<double>(n.x) * reference.z;
    const double cz = static_cast<double>(n.x) * reference.y - static_cast<double>(n.y) * reference.x;
    const double dot = static_cast<double>(n.x) * reference.x + static_cast<double>(n.y) * reference.y +
                       static_cast<double>(n.z) * reference.z;
    const double plainly = 0.5 * tol::kOrientAngle;
    if (dot > 0.0 && cx * cx + cy * cy + cz * cz <= plainly * plainly * dot * dot)
        return;
    if (n.directionEquals(reference, Radian(tol::kOrientAngle)))
        return;
    // Reversing exchanges corners 0 and 2 and everything that belongs to them.
    const Vector3 v0 = piece.vertex[0], v1 = piece.vertex[1], v2 = piece.vertex[2];
    piece.SetVertices(v2, v1, v0);
    ForEachTriangleChannel(piece, [](bool has, auto* corners) {
        if (has)
            std::swap(corners[0], corners[2]);
    });
}

}  // namespace splitter_internal

int32_t CTriSplitter::AddTriangle(const CTriangle& tri, SingleMesh* mesh)
{
    if (!mesh) {
        LogText(msg::kAddTriangleNoMesh);
        return 0;
    }
    // Three vertices of its own: nothing is shared with what the mesh holds.
    for (int k = 0; k < 3; ++k)
        mesh->positionArray.add(tri.vertex[k]);
    ForEachChannel(tri, *mesh, [](bool has, const auto* corners, auto& values) {
        if (has)
            for (int k = 0; k < 3; ++k)
                values.add(corners[k]);
    });
    const int32_t n = mesh->positionArray.size();
    mesh->triangleArray.add(IndexTriple(n - 3, n - 2, n - 1));
    return 1;
}

int32_t CTriSplitter::AddTriangleList(const TriangleList& list, SingleMesh* mesh)
{
    for (const CTriangle& tri : list)
        AddTriangle(tri, mesh);
    return 1;
}

void CTriSplitter::OrientTriList(TriangleList& list, const Vector3& reference)
{
    for (CTriangle& tri : list)
        splitter_internal::OrientPiece(tri, reference);
}
