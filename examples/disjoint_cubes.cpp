// The smallest use of the library: the union of two cubes that do not touch,
// each placed by its mesh's origin. Prints the status and the result.

#include <meshcsg/CSGOperation.h>

#include <cstdio>

namespace {

// Cube of edge 1 with one corner at (0, 0, 0): 8 corners, 12 triangles wound
// counter-clockwise seen from outside.
void UnitCube(SingleMesh& m)
{
    for (int i = 0; i < 8; ++i)
        m.positionArray.add(Vector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        m.triangleArray.add(IndexTriple(f[0], f[1], f[2]));
        m.triangleArray.add(IndexTriple(f[0], f[2], f[3]));
    }
}

}  // namespace

int main()
{
    SingleMesh a("A"), b("B"), result("union");
    UnitCube(a);
    UnitCube(b);
    b.origin = Vector3(3, 0, 0);  // B is the same cube, moved 3 along x

    CSGOperation op;
    const int32_t status = op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);

    // Volume by the divergence theorem: the sum of the signed tetrahedra
    // spanned by the origin and each triangle.
    double volume = 0.0;
    AxisAlignedBox box;
    for (const IndexTriple& t : result.triangleArray) {
        const Vector3& p0 = result.positionArray[t[0]];
        const Vector3& p1 = result.positionArray[t[1]];
        const Vector3& p2 = result.positionArray[t[2]];
        volume += p0.dotProduct(p1.crossProduct(p2)) / 6.0;
    }
    for (const Vector3& p : result.positionArray)
        box.merge(p);

    std::printf("CSG_Union of two disjoint unit cubes\n");
    std::printf("  status     %d (0: the boxes are disjoint, nothing had to be cut)\n", int(status));
    std::printf("  triangles  %d\n", int(result.triangleArray.size()));
    std::printf("  vertices   %d\n", int(result.positionArray.size()));
    std::printf("  volume     %.6f\n", volume);
    std::printf("  box        (%g, %g, %g) to (%g, %g, %g)\n", box.getMinimum().x, box.getMinimum().y,
                box.getMinimum().z, box.getMaximum().x, box.getMaximum().y, box.getMaximum().z);
    return status == 0 && result.triangleArray.size() == 24 ? 0 : 1;
}
