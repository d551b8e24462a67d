// Whole Booleans of solids in general position (spheres, turned boxes),
// checked by oracles that no tuning can satisfy: the volume identities, the
// winding number of each result against the inside/outside of A and B, and
// the volume about two reference points (a result with a hole differs).

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>

#include "boolean_call.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

struct Pair {
    std::string name;
    SingleMesh a, b;
};

std::vector<Pair> Pairs()
{
    std::vector<Pair> p;
    p.push_back({"Icospheres", MakeIcosphere({0, 0, 0}, 1.0f, 3), MakeIcosphere({0.61f, 0.37f, 0.23f}, 0.9f, 3)});
    p.push_back({"UvSphereAndTurnedBox", MakeUvSphere({0, 0, 0}, 1.0f, 12, 20),
                 MakeTurnedBox({0.2f, -0.7f, -0.4f}, {1.6f, 0.6f, 0.9f}, {1, 2, 3}, 0.7)});
    p.push_back({"TurnedBoxes", MakeTurnedBox({0, 0, 0}, {1, 1, 1}, {1, 1, 0}, 0.3),
                 MakeTurnedBox({0.4f, 0.3f, 0.2f}, {1.7f, 1.2f, 1.4f}, {0, 1, 1}, -0.5)});
    p.push_back({"SphereThroughBoxFace", MakeBox({-1, -1, -1}, {1, 1, 1}), MakeIcosphere({1.0f, 0.1f, 0.2f}, 0.6f, 3)});
    return p;
}

TEST(BooleanIdentities, VolumesAddUp)
{
    for (const Pair& p : Pairs()) {
        const double vA = SignedVolume(p.a), vB = SignedVolume(p.b);
        const double vI = SignedVolume(Boolean(CSG_Intersection, p.a, p.b));
        const double vU = SignedVolume(Boolean(CSG_Union, p.a, p.b));
        const double vD = SignedVolume(Boolean(CSG_Difference, p.a, p.b));
        const double tol = 1e-5 * (vA + vB);
        EXPECT_GT(vI, tol) << p.name;
        EXPECT_NEAR(vA + vB, vU + vI, tol) << p.name;
        EXPECT_NEAR(vD, vA - vI, tol) << p.name;
        // The one-sided kinds split A's surface: together they are all of it.
        const double aIn = Area(Boolean(CSG_AinB, p.a, p.b)), aOut = Area(Boolean(CSG_AoutB, p.a, p.b));
        EXPECT_NEAR(aIn + aOut, Area(p.a), 1e-5 * Area(p.a)) << p.name;
    }
}

TEST(BooleanIdentities, NoResultHasAHole)
{
    for (const Pair& p : Pairs())
        for (CSG_OperationType kind : {CSG_Intersection, CSG_Union, CSG_Difference}) {
            const SingleMesh r = Boolean(kind, p.a, p.b);
            const double v1 = SignedVolume(r, Vector3(0, 0, 0)), v2 = SignedVolume(r, Vector3(7, -5, 3));
            EXPECT_NEAR(v1, v2, 1e-5 * std::fabs(SignedVolume(p.a))) << p.name << " kind " << kind;
        }
}

TEST(BooleanIdentities, WindingNumberMatchesTheBooleanOfTheInputs)
{
    std::mt19937 rng(12345);
    for (const Pair& p : Pairs()) {
        const AxisAlignedBox box = [&] {
            AxisAlignedBox b = BoundingBox(p.a);
            b.merge(BoundingBox(p.b));
            return b;
        }();
        const SingleMesh rI = Boolean(CSG_Intersection, p.a, p.b), rU = Boolean(CSG_Union, p.a, p.b),
                         rD = Boolean(CSG_Difference, p.a, p.b);
        std::uniform_real_distribution<float> ux(box.getMinimum().x, box.getMaximum().x),
            uy(box.getMinimum().y, box.getMaximum().y), uz(box.getMinimum().z, box.getMaximum().z);
        int checked = 0;
        for (int k = 0; k < 400; ++k) {
            const Vector3 q(ux(rng), uy(rng), uz(rng));
            const double wA = WindingNumber(p.a, q), wB = WindingNumber(p.b, q);
            // Points too near a surface have no clear side; skip them.
            if (std::fabs(wA - 0.5) < 0.45 || std::fabs(wB - 0.5) < 0.45)
                continue;
            const bool inA = wA > 0.5, inB = wB > 0.5;
            ++checked;
            EXPECT_EQ(std::lround(WindingNumber(rI, q)), (inA && inB) ? 1 : 0) << p.name << " intersection";
            EXPECT_EQ(std::lround(WindingNumber(rU, q)), (inA || inB) ? 1 : 0) << p.name << " union";
            EXPECT_EQ(std::lround(WindingNumber(rD, q)), (inA && !inB) ? 1 : 0) << p.name << " difference";
        }
        EXPECT_GT(checked, 200) << p.name;
    }
}

}  // namespace
