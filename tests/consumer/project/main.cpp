// Union of two disjoint cubes through the installed library: 24 triangles
// holding the positions of both cubes, each moved by its mesh's origin.

#include <meshcsg/CSGOperation.h>

#include <cstdio>

namespace {

// Cube [0,1]^3: 8 corners, 12 outward triangles.
void UnitCube(SingleMesh& m)
{
    // Bits 0, 1 and 2 of the index give x, y and z, so corner 5 is (1, 0, 1). The faces index from
    // 0, so m must start empty.
    for (int i = 0; i < 8; ++i)
        m.positionArray.add(Vector3(float(i & 1), float((i >> 1) & 1), float((i >> 2) & 1)));
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        // Both halves share the diagonal f[0] to f[2] and keep the quad's winding.
        m.triangleArray.add(IndexTriple(f[0], f[1], f[2]));
        m.triangleArray.add(IndexTriple(f[0], f[2], f[3]));
    }
}

bool Has(const SingleMesh& m, const Vector3& p)
{
    for (const Vector3& q : m.positionArray)
        if (q == p)
            return true;
    return false;
}

}  // namespace

int main()
{
    SingleMesh a("A"), b("B"), result("result");
    UnitCube(a);
    UnitCube(b);
    // Once moved, a spans z 2 to 3 and b spans z 0 to 1, so they cannot touch.
    a.origin = Vector3(0, 0, 2);
    b.origin = Vector3(5, 0, 0);

    CSGOperation op;
    const int32_t status = op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
    // Disjoint cubes lose no faces and need no cuts: 12 + 12 = 24.
    if (status != 0 || result.triangleArray.size() != 24) {
        std::printf("unexpected: status %d, %d triangles\n", int(status), int(result.triangleArray.size()));
        return 1;
    }
    for (int i = 0; i < 8; ++i) {
        const Vector3& p = a.positionArray[i];
        // The inputs' positions are local, so each origin is added before looking them up in the
        // result.
        if (!Has(result, p + a.origin) || !Has(result, b.positionArray[i] + b.origin)) {
            std::printf("corner %d missing\n", i);
            return 1;
        }
    }
    std::printf("union of two disjoint cubes: %d triangles, %d vertices\n", int(result.triangleArray.size()),
                int(result.positionArray.size()));
    return 0;
}
