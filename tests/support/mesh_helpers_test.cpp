// The shared mesh generators and measurements that every other test relies on.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;

namespace {

// Plays mesh generators and mesh measurements off against each other: a table of convex solids
// with volumes known from formulas is built and measured, then single cubes are moved, damaged,
// welded or hollowed with results worked out by hand. The table holds builder functions, so the
// two tests that loop over it construct fresh meshes and share no state. Later tests start from a
// sound cube and alter a copy, which ties a changed count to the one change made.
const double kPi = 3.14159265358979323846;

struct SolidCase {
    // Goes into SCOPED_TRACE, so a failure inside the loop tells which solid it came from.
    std::string name;
    std::function<SingleMesh()> build;
    Vector3 inside;       // a point well inside
    double volume;        // analytic volume of the solid or of its polyhedron
    // Relative, and scaled by the volume when used: the spheres are compared with the true ball of
    // about 33.51, so 5e-3 lets their facets lose about 0.17. The flat-sided solids have exact
    // formulas and need room for rounding only.
    double relTolerance;  // how far the generator's polyhedron may be from it
};

std::vector<SolidCase> Solids()
{
    // The sphere builders capture this by value because they are called after the function has
    // returned; a reference capture would dangle.
    const Vector3 c(1.0f, -2.0f, 3.0f);
    // A cylinder with n sides is a prism over a regular n-gon, so its volume is n/2 * r^2 * sin(2
    // pi/n) * height. For cylinder_z that gives 6 * 0.25 * 0.5 * 3 = 2.25. The slanted one takes
    // the length of its axis (1, 2, 0.5) as height.
    return {
        {"unit_cube", [] { return MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1), AllAttributes()); },
         Vector3(0.5f, 0.5f, 0.5f), 1.0, 1e-6},
        {"box", [] { return MakeBox(Vector3(-1, 2, 3), Vector3(2, 2.5f, 7), AllAttributes()); },
         Vector3(0.5f, 2.25f, 5.0f), 3.0 * 0.5 * 4.0, 1e-6},
        {"turned_box",
         [] { return MakeTurnedBox(Vector3(0, 0, 0), Vector3(2, 1, 1), Vector3(1, 1, 1), 0.7, AllAttributes()); },
         Vector3(1.0f, 0.5f, 0.5f), 2.0, 1e-5},
        {"cylinder_z", [] { return MakeCylinder(Vector3(0, 0, -1), Vector3(0, 0, 2), 0.5f, 12, AllAttributes()); },
         Vector3(0.0f, 0.0f, 0.5f), 12.0 / 2.0 * 0.25 * std::sin(2.0 * kPi / 12.0) * 3.0, 1e-5},
        {"cylinder_slanted",
         [] { return MakeCylinder(Vector3(1, 1, 1), Vector3(2, 3, 1.5f), 0.25f, 7, AllAttributes()); },
         Vector3(1.5f, 2.0f, 1.25f), 7.0 / 2.0 * 0.0625 * std::sin(2.0 * kPi / 7.0) * std::sqrt(1.0 + 4.0 + 0.25),
         1e-5},
        {"uv_sphere", [c] { return MakeUvSphere(c, 2.0f, 48, 96, AllAttributes()); }, c, 4.0 / 3.0 * kPi * 8.0,
         5e-3},
        {"icosphere", [c] { return MakeIcosphere(c, 2.0f, 4, AllAttributes()); }, c, 4.0 / 3.0 * kPi * 8.0, 5e-3},
    };
}

}  // namespace

TEST(MeshHelpers, GeneratedSolidsAreClosedOutwardAndOfTheirVolume)
{
    for (const SolidCase& sc : Solids()) {
        SCOPED_TRACE(sc.name);
        const SingleMesh m = sc.build();
        // An empty mesh would pass the zero counts below without proving anything. The assertion
        // leaves the whole test, so solids later in the table are not tried either.
        ASSERT_GT(m.triangleCount(), 0);
        EXPECT_EQ(InvalidTriangleCount(m), 0);
        EXPECT_EQ(DegenerateTriangleCount(m), 0);
        EdgeReport e = CheckEdges(m);
        EXPECT_TRUE(e.closed()) << e.openEdges << " open, " << e.nonManifoldEdges << " non-manifold, "
                                << e.misorientedEdges << " misoriented";
        // Measured from the default reference point and kept, because the next check compares it
        // with the volume seen from a distant point.
        const double v = SignedVolume(m);
        EXPECT_NEAR(v, sc.volume, sc.relTolerance * sc.volume);
        // A closed surface encloses the same volume seen from anywhere.
        EXPECT_NEAR(SignedVolume(m, Vector3(100, -50, 25)), v, 1e-6 * std::fabs(v) * 100);
        EXPECT_NEAR(WindingNumber(m, sc.inside), 1.0, 1e-9);
        // Both shifts must leave the solid whatever its shape: the largest reach from an inside
        // point is just over 2 units, in the box and the spheres, while the shifts are 50 and
        // about 7.6 long. A new, larger solid in the table would need longer ones.
        EXPECT_NEAR(WindingNumber(m, sc.inside + Vector3(50, 0, 0)), 0.0, 1e-9);
        EXPECT_NEAR(WindingNumber(m, sc.inside + Vector3(0, -7, 3)), 0.0, 1e-9);
    }
}

TEST(MeshHelpers, GeneratedAttributesCoverEveryVertexAndNormalsFaceOut)
{
    for (const SolidCase& sc : Solids()) {
        SCOPED_TRACE(sc.name);
        const SingleMesh m = sc.build();
        EXPECT_TRUE(m.hasNormals());
        EXPECT_TRUE(m.hasTexCoords());
        EXPECT_TRUE(m.hasColours1());
        EXPECT_TRUE(m.hasColours2());
        // Every vertex normal points away from a point inside a convex solid.
        for (int32_t i = 0; i < m.vertexCount(); ++i) {
            EXPECT_NEAR(m.normalArray[i].length(), 1.0f, 1e-5f);
            EXPECT_GT(m.normalArray[i].dotProduct(m.positionArray[i] - sc.inside), 0.0f) << "vertex " << i;
        }
    }
    // Attributes are opt-in: without the last argument the builder must leave these arrays empty,
    // not filled with defaults.
    const SingleMesh bare = MakeBox(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(bare.normalArray.size(), 0);
    EXPECT_EQ(bare.texture0Array.size(), 0);
    EXPECT_EQ(bare.colour1Array.size(), 0);
    EXPECT_EQ(bare.colour2Array.size(), 0);
}

TEST(MeshHelpers, UnitCubeMeasures)
{
    const SingleMesh m = MakeCube(Vector3(0.5f, 0.5f, 0.5f), 1.0f);
    EXPECT_EQ(m.triangleCount(), 12);
    // Compared almost bit for bit, which works because the corners are 0 and 1 and the sums stay
    // exact in floating point.
    EXPECT_DOUBLE_EQ(SignedVolume(m), 1.0);
    EXPECT_DOUBLE_EQ(Area(m), 6.0);
    AxisAlignedBox box = BoundingBox(m);
    EXPECT_EQ(box.getMinimum(), Vector3(0, 0, 0));
    EXPECT_EQ(box.getMaximum(), Vector3(1, 1, 1));
    // On a face the solid angle is half a sphere.
    EXPECT_NEAR(WindingNumber(m, Vector3(0.5f, 0.5f, 1.0f)), 0.5, 1e-9);
}

TEST(MeshHelpers, TransformsMoveShapeAndKeepWindingOutward)
{
    const SingleMesh cube = MakeBox(Vector3(0, 0, 0), Vector3(1, 2, 3), AllAttributes());
    const SingleMesh moved = Translated(cube, Vector3(10, 0, -5));
    // The box spans (0,0,0) to (1,2,3), so adding (10,0,-5) gives corners (10,0,-5) and (11,2,-2).
    EXPECT_EQ(BoundingBox(moved).getMinimum(), Vector3(10, 0, -5));
    EXPECT_EQ(BoundingBox(moved).getMaximum(), Vector3(11, 2, -2));
    EXPECT_EQ(moved.texture0Array[5], cube.texture0Array[5]);

    Affine mirror;
    // The determinant becomes -2, so the volume grows from 6 to 12 in size but would turn negative
    // unless Transformed also reversed the triangles.
    mirror.m[0][0] = -2.0;  // mirror in x and stretch twice
    const SingleMesh mirrored = Transformed(cube, mirror);
    EXPECT_NEAR(SignedVolume(mirrored), 12.0, 1e-9);
    EXPECT_TRUE(CheckEdges(mirrored).closed());
    // The mirrored box runs from x = -2 to 0, hence the centre (-1, 1, 1.5). Its face at x = -2
    // came from x = 1, so that normal must change from +x to -x to pass.
    for (int32_t i = 0; i < mirrored.vertexCount(); ++i)
        EXPECT_GT(mirrored.normalArray[i].dotProduct(mirrored.positionArray[i] - Vector3(-1, 1, 1.5f)), 0.0f);

    // A quarter turn about z sends (x, y) to (-y, x), so y in 0..2 becomes x in -2..0 and x in
    // 0..1 becomes y in 0..1. Turning the other way would put the minimum x at 0.
    const SingleMesh turned = Transformed(cube, Affine::Rotation(Vector3(0, 0, 1), kPi / 2));
    AxisAlignedBox box = BoundingBox(turned);
    EXPECT_NEAR(box.getMinimum().x, -2.0f, 1e-6f);
    EXPECT_NEAR(box.getMaximum().y, 1.0f, 1e-6f);
}

// The measurements must see the faults that Boolean results can have.
TEST(MeshHelpers, ChecksDetectBrokenSurfaces)
{
    const SingleMesh cube = MakeCube(Vector3(0, 0, 0), 2.0f);

    SingleMesh holed(cube);
    // The three edges of the removed triangle keep one user each and so count as open.
    holed.triangleArray.removeAt(3);
    EdgeReport e = CheckEdges(holed);
    EXPECT_EQ(e.openEdges, 3);
    EXPECT_FALSE(e.closed());
    // An open surface has no volume independent of the reference point. The missing triangle has
    // area 2 and its plane is 1 from the origin, so the two readings differ by 10/3, whichever
    // face it came from.
    EXPECT_GT(std::fabs(SignedVolume(holed) - SignedVolume(holed, Vector3(5, 5, 5))), 0.1);

    SingleMesh flipped(cube);
    // Swapping two corners reverses the winding, so its three edges now run the same way as in the
    // neighbouring triangles.
    std::swap(flipped.triangleArray[0][0], flipped.triangleArray[0][2]);
    EXPECT_EQ(CheckEdges(flipped).misorientedEdges, 3);

    SingleMesh doubled(cube);
    // With a second copy of the triangle, its three edges have three users instead of two.
    doubled.triangleArray.add(cube.triangleArray[0]);
    EXPECT_EQ(CheckEdges(doubled).nonManifoldEdges, 3);

    SingleMesh broken(cube);
    int32_t p = broken.positionArray.add(Vector3(0, 0, 0));
    broken.triangleArray.add(IndexTriple(p, p, p));        // coinciding corners
    broken.triangleArray.add(IndexTriple(0, 1, 1000));     // names a missing vertex
    broken.triangleArray.add(IndexTriple(-1, 1, 2));
    EXPECT_EQ(InvalidTriangleCount(broken), 2);
    // Triangles with bad indices count as degenerate too: one collapsed plus two invalid.
    EXPECT_EQ(DegenerateTriangleCount(broken), 3);
    // Volume and area must stay those of the intact cube, 2^3 and 6 * 4, so the measurements have
    // to skip bad indices instead of reading outside the position array.
    EXPECT_DOUBLE_EQ(SignedVolume(broken), 8.0);
    EXPECT_DOUBLE_EQ(Area(broken), 24.0);
}

TEST(MeshHelpers, WeldingJoinsNearbyPositionsOnly)
{
    SingleMesh m("m");
    m.positionArray.add(Vector3(0, 0, 0));
    m.positionArray.add(Vector3(1e-7f, 0, 0));
    m.positionArray.add(Vector3(1, 0, 0));
    m.positionArray.add(Vector3(1, 1e-3f, 0));
    // The tolerance lies between the two gaps, 1e-7 and 1e-3, so the first pair shares an id and
    // the second does not.
    std::vector<int32_t> id = WeldPositions(m, 1e-6);
    EXPECT_EQ(id[0], id[1]);
    EXPECT_NE(id[2], id[3]);
    EXPECT_NE(id[0], id[2]);
}

TEST(MeshHelpers, WindingNumberOfHollowSolid)
{
    // A shell: the outer cube, and an inner cube wound inward around a cavity.
    SingleMesh shell = MakeCube(Vector3(0, 0, 0), 4.0f);
    SingleMesh cavity = MakeCube(Vector3(0, 0, 0), 2.0f);
    // Taken by reference so that the swap changes the stored triangles. The reversed cube then
    // counts as -8 in the volume and as -1 in the winding number inside it.
    for (IndexTriple& t : cavity.triangleArray)
        std::swap(t[0], t[2]);
    shell.merge(&cavity);
    EXPECT_DOUBLE_EQ(SignedVolume(shell), 64.0 - 8.0);
    // In the cavity the two surfaces cancel, 1 - 1 = 0. At x = 1.5, past the inner half-width 1
    // but within the outer 2, only the outer cube counts, and at x = 3 neither does.
    EXPECT_NEAR(WindingNumber(shell, Vector3(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(WindingNumber(shell, Vector3(1.5f, 0, 0)), 1.0, 1e-9);
    EXPECT_NEAR(WindingNumber(shell, Vector3(3, 0, 0)), 0.0, 1e-9);
    EXPECT_TRUE(CheckEdges(shell).closed());
}
