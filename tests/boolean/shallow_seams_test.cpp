// A prism against a copy turned by a tenth of a degree: each wall meets its
// copy at that angle, and the two walls' quads are cut along diagonals that
// nearly coincide, so that the seam points of the two surfaces (a diagonal
// of one crossing the other's wall) lie a few 1e-5 apart along the walls'
// line. The pieces next to that short stretch of seam must not fold across
// the other surface's pieces: the plain result is closed after exact
// position matching, crosses itself nowhere (exact tests), and keeps
// vol(A) + vol(B) = vol(A u B) + vol(A n B).

#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include <meshcsg/CSGOperation.h>

#include "conformity_checks.h"
#include "mesh_builders.h"
#include "mesh_checks.h"
#include "self_crossing.h"

namespace {

using namespace meshtest;

// Prism over a regular 9-gon of circumradius 0.45 around (0.5, 0.5), from
// z = 0.1 to 0.9, its caps fanned from the first corner, each wall quad cut
// along the diagonal through its lower-numbered corner; then moved to
// (p - 0.5) * scale.
SingleMesh FanCapPrism(const Affine& motion, double scale)
{
    SingleMesh m("prism");
    const int32_t n = 9;
    for (float z : {0.1f, 0.9f})
        for (int32_t k = 0; k < n; ++k) {
            const double phi = 2.0 * 3.14159265358979323846 * k / n + 0.3;
            m.positionArray.add(Vector3(float(0.5 + 0.45 * std::cos(phi)), float(0.5 + 0.45 * std::sin(phi)), z));
        }
    for (int32_t i = 1; i + 1 < n; ++i) {
        m.triangleArray.add(IndexTriple(0, i + 1, i));
        m.triangleArray.add(IndexTriple(n, n + i, n + i + 1));
    }
    for (int32_t i = 0; i < n; ++i) {
        const int32_t a = i, b = (i + 1) % n, c = n + b, d = n + a;
        if (std::min(a, c) < std::min(b, d)) {
            m.triangleArray.add(IndexTriple(a, b, c));
            m.triangleArray.add(IndexTriple(a, c, d));
        } else {
            m.triangleArray.add(IndexTriple(b, c, d));
            m.triangleArray.add(IndexTriple(b, d, a));
        }
    }
    for (Vector3& p : m.positionArray) {
        const Vector3 q = motion.apply(p);
        p = Vector3(float((double(q.x) - 0.5) * scale), float((double(q.y) - 0.5) * scale),
                    float((double(q.z) - 0.5) * scale));
    }
    return m;
}

TEST(ShallowSeams, PiecesBesideNearlyCoincidentSeamPointsDoNotFold)
{
    const Affine turn =
        Affine::Rotation(Vector3(0.2f, 0.4f, 1.0f), 0.1 * 3.14159265358979323846 / 180.0, Vector3(0.85f, 0.25f, 0.5f));
    for (double scale : {1.0, 1000.0}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const SingleMesh a = FanCapPrism(Affine(), scale), b = FanCapPrism(turn, scale);
        const double vA = SignedVolume(a), vB = SignedVolume(b);
        double volume[3] = {0.0, 0.0, 0.0};
        const CSG_OperationType kinds[] = {CSG_Intersection, CSG_Union, CSG_Difference};
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE("kind " + std::to_string(k));
            CSGOperation op;
            SingleMesh inA = a, inB = b, result("result");
            ASSERT_EQ(op.ExecuteCSGOperation(kinds[k], &inA, &inB, &result), 1);
            EXPECT_TRUE(CheckConformity(result).closed());
            EXPECT_EQ(CrossingPairs(result, 100), 0);
            volume[k] = SignedVolume(result);
        }
        const double larger = std::max(vA, vB);
        EXPECT_NEAR(vA + vB, volume[0] + volume[1], 1e-6 * larger);
        EXPECT_NEAR(vA, volume[0] + volume[2], 1e-6 * larger);
    }
}

}  // namespace
