// A host's mesh is outside input: malformed meshes are rejected before the
// operation reads them, with one log line naming the mesh and the fault.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>
#include <meshcsg/LogManager.h>

#include "csg_test_access.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

using namespace meshtest;
using Access = CSGOperationTestAccess;

namespace {

class Capture : public LogListener {
public:
    void messageLogged(const std::string& text, int level, bool flag) override
    {
        lines.push_back(text);
        levels.push_back(level);
        flags.push_back(flag);
    }
    std::vector<std::string> lines;
    std::vector<int> levels;
    std::vector<bool> flags;
};

// gtest builds a fresh fixture for each test, so messages do not carry over from one to the next.
// The operation is not handed log; it finds the logger through LogManager's singleton.
class InputValidation : public ::testing::Test {
protected:
    void SetUp() override { log.addListener(&capture); }
    // Detached before the members die: capture is declared after log and so is destroyed first,
    // and log must not be left holding a pointer to it.
    void TearDown() override { log.removeListener(&capture); }
    LogManager log;
    Capture capture;
};

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

struct Fault {
    const char* name;
    std::function<void(SingleMesh& a, SingleMesh& b)> spoil;
    std::string expectedLine;
};

}  // namespace

// For each fault a valid call first fills op and result; then spoil breaks one mesh and the same
// op and result are used again, so geometry left over from the good call would show in the size
// checks.
TEST_F(InputValidation, MalformedMeshesAreRejectedWithOneLineNamingMeshAndFault)
{
    const std::string p = "CSGOperation::ExecuteCSGOperation: ";
    // The cubes have 24 vertices and 12 triangles, so valid indices run from 0 to 23: 24 is the
    // first one past the end, and a position added to the cube gets index 24.
    const std::vector<Fault> faults = {
        {"negative index in A", [](SingleMesh& a, SingleMesh&) { a.triangleArray[3][1] = -1; },
         p + "mesh A: triangle 3 names vertex -1, but the mesh has 24 vertices"},
        {"index past the end in B", [](SingleMesh&, SingleMesh& b) { b.triangleArray[11][2] = 24; },
         p + "mesh B: triangle 11 names vertex 24, but the mesh has 24 vertices"},
        {"huge index in B", [](SingleMesh&, SingleMesh& b) { b.triangleArray[0][0] = 2000000000; },
         p + "mesh B: triangle 0 names vertex 2000000000, but the mesh has 24 vertices"},
        {"triangles without positions in A", [](SingleMesh& a, SingleMesh&) { a.positionArray.removeAll(); },
         p + "mesh A: triangle 0 names vertex 0, but the mesh has 0 vertices"},
        {"NaN position in A", [](SingleMesh& a, SingleMesh&) { a.positionArray[7].y = kNan; },
         p + "mesh A: position 7 is not finite"},
        {"infinite position in B", [](SingleMesh&, SingleMesh& b) { b.positionArray[0].z = -kInf; },
         p + "mesh B: position 0 is not finite"},
        {"NaN position not named by any triangle",
         [](SingleMesh& a, SingleMesh&) { a.positionArray.add(Vector3(kNan, 0, 0)); },
         p + "mesh A: position 24 is not finite"},
        {"NaN origin of B", [](SingleMesh&, SingleMesh& b) { b.origin = Vector3(0, kNan, 0); },
         p + "mesh B: origin is not finite"},
        {"infinite origin of A", [](SingleMesh& a, SingleMesh&) { a.origin = Vector3(kInf, 0, 0); },
         p + "mesh A: origin is not finite"},
        {"origin carries a position past the largest float",
         [](SingleMesh& a, SingleMesh&) {
             // Both values are finite, but 3e38 + 3e38 = 6e38 exceeds the largest float, about
             // 3.4e38. Positions 0 and 1, moved by 3e38, already lie past the 1e9 limit, yet the
             // expected line names position 2, so the finite check has to cover the whole mesh
             // before the range check speaks.
             a.positionArray[2].x = 3e38f;
             a.origin = Vector3(3e38f, 0, 0);
         },
         p + "mesh A: position 2 moved by the origin is not finite"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        capture.lines.clear();
        CSGOperation op;
        // A first, valid call fills the staging meshes.
        SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f, AllAttributes(), "A");
        SingleMesh b = MakeCube(Vector3(5, 0, 0), 2.0f, AllAttributes(), "B");
        SingleMesh result("result");
        // The cubes span x -1 to 1 and 4 to 6, so they are disjoint and the status is 0; the union
        // is then both meshes, 12 + 12 = 24 triangles.
        ASSERT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, &result), 0);
        ASSERT_EQ(result.triangleArray.size(), 24);

        f.spoil(a, b);
        for (CSG_OperationType kind : {CSG_Union, CSG_Difference, static_cast<CSG_OperationType>(7)}) {
            capture.lines.clear();
            EXPECT_EQ(op.ExecuteCSGOperation(kind, &a, &b, &result), -1);
            ASSERT_EQ(capture.lines.size(), 1u);
            EXPECT_EQ(capture.lines[0], f.expectedLine);
            EXPECT_EQ(capture.levels[0], 2);
            EXPECT_FALSE(capture.flags[0]);
            EXPECT_EQ(result.triangleArray.size(), 0);
            EXPECT_EQ(result.positionArray.size(), 0);
            for (SingleMesh* s : {Access::AinB(op), Access::AoutB(op), Access::BinA(op), Access::BoutA(op),
                                  Access::coMesh1(op), Access::coMesh2(op), Access::missedMesh(op)})
                EXPECT_EQ(s->positionArray.size() + s->triangleArray.size(), 0);
        }
    }
}

// A is checked before B, so two nulls yield the line about A alone. The last row passes one valid
// mesh as both operands, leaving the null result as the sole fault.
TEST_F(InputValidation, NullMeshesAreRejected)
{
    const std::string p = "CSGOperation::ExecuteCSGOperation: ";
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f);
    SingleMesh result = MakeCube(Vector3(0, 0, 0), 1.0f);
    struct Case {
        SingleMesh* a;
        SingleMesh* b;
        SingleMesh* result;
        std::string line;
    } cases[] = {
        {nullptr, &a, &result, p + "mesh A is null"},
        {&a, nullptr, &result, p + "mesh B is null"},
        {nullptr, nullptr, &result, p + "mesh A is null"},
        {&a, &a, nullptr, p + "the result mesh is null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        capture.lines.clear();
        EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, c.a, c.b, c.result), -1);
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0], c.line);
        if (c.result) {
            EXPECT_EQ(result.triangleArray.size(), 0);
        }
    }
}

// Disjoint cubes, empty meshes and a kind cast from 9 do not count as malformed meshes. The lines
// are not cleared between the calls, so one check at the end covers all three.
TEST_F(InputValidation, ValidCallsLogNothing)
{
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f), b = MakeCube(Vector3(9, 0, 0), 2.0f), result("r");
    SingleMesh empty("empty");
    op.ExecuteCSGOperation(CSG_Union, &a, &b, &result);
    op.ExecuteCSGOperation(CSG_Union, &empty, &empty, &result);
    op.ExecuteCSGOperation(static_cast<CSG_OperationType>(9), &a, &b, &result);
    EXPECT_TRUE(capture.lines.empty());
}

TEST(InputValidationWithoutLogger, RejectsWithoutAHostLogger)
{
    // This test does without the fixture so that no LogManager exists; if one were alive, the
    // rejection would not be exercised against a null logger, so the test stops here.
    ASSERT_EQ(LogManager::getSingletonPtr(), nullptr);
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 2.0f), result("r");
    a.triangleArray[0][0] = 1000;
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &a, &result), -1);
}

// One range for the operation and for the check: coordinates up to 1e9 (the
// origin added) give the right volumes with status 1 and no log line, and
// CheckSingleMesh calls the mesh usable; past it the operation answers -1
// with one line and an empty result, and the check -2. Two pairs at each
// magnitude: a small cube amid a box reaching R, and two boxes of size R
// crossing each other.
TEST_F(InputValidation, OneRangeForTheOperationAndTheCheck)
{
    // 1e9 is exact in float, so it sits on the limit and counts as in range, while 1.0001e9 falls
    // just past it. From 1e20 up even the square of a coordinate overflows a float.
    const double magnitudes[] = {1e-3, 1.0, 1e3, 1e6, 1e8, 5e8, 1e9, 1.0001e9, 4e9, 1e10, 1e19, 1e20, 1e30, 3e38};
    // Order matters: the first three entries index Pair::volumes, and the two one-sided kinds
    // after them have no volume to compare.
    const CSG_OperationType kinds[] = {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB};
    for (double magnitude : magnitudes) {
        const float r = float(magnitude);
        const double R = double(r);
        const bool inRange = R <= 1e9;
        SCOPED_TRACE(magnitude);
        struct Pair {
            const char* name;
            SingleMesh a, b;
            double volumes[3];  // intersection, union, difference
        };
        // Keeps the cube inside the box at small magnitudes: at r = 1e-3 its edge is 2.5e-4, and
        // from r = 4 up it stays 1.
        const float s = std::min(1.0f, r / 4);
        const double S = double(s), cube = S * S * S, box = 8 * R * R * R;
        // Crossing boxes: A = [-R, R/3] x [-R, R/4] x [-R, R/5], B = [-R/2, R]^3.
        const Vector3 aMax(r / 3, r / 4, r / 5), bMin(-r / 2, -r / 2, -r / 2);
        auto volumeOf = [](const Vector3& mn, const Vector3& mx) {
            return (double(mx.x) - mn.x) * (double(mx.y) - mn.y) * (double(mx.z) - mn.z);
        };
        const double va = volumeOf(Vector3(-r, -r, -r), aMax), vb = volumeOf(bMin, Vector3(r, r, r)),
                     vi = volumeOf(bMin, aMax);
        // At R = 1, va = 4/3 * 5/4 * 6/5 = 2, vb = 1.5 cubed = 3.375 and vi = 5/6 * 3/4 * 7/10 =
        // 0.4375, so the crossing pair expects 0.4375, 4.9375 and 1.5625. In the first pair A lies
        // inside B, so the union is the box and the difference is empty.
        Pair pairs[] = {
            {"small cube amid a box", MakeBox(Vector3(0, 0, 0), Vector3(s, s, s)),
             MakeBox(Vector3(-r, -r, -r), Vector3(r, r, r)), {cube, box, 0.0}},
            {"boxes crossing", MakeBox(Vector3(-r, -r, -r), aMax), MakeBox(bMin, Vector3(r, r, r)),
             {vi, va + vb - vi, va - vi}},
        };
        for (Pair& p : pairs) {
            SCOPED_TRACE(p.name);
            CSGOperation op;
            // A zero x at position 0 singles out the small cube, whose edge is at most 1. In the
            // crossing pair both meshes leave the range together, and the log line then names A,
            // the first one checked.
            const bool aInRange = inRange || p.a.positionArray[0].x == 0.0f;  // the small cube always is
            EXPECT_EQ(op.CheckSingleMesh(&p.a), aInRange ? 1 : -2);
            EXPECT_EQ(op.CheckSingleMesh(&p.b), inRange ? 1 : -2);
            for (int k = 0; k < 5; ++k) {
                SCOPED_TRACE(k);
                capture.lines.clear();
                SingleMesh result("result");
                const int32_t status = op.ExecuteCSGOperation(kinds[k], &p.a, &p.b, &result);
                if (!inRange) {
                    EXPECT_EQ(status, -1);
                    ASSERT_EQ(capture.lines.size(), 1u);
                    const std::string line = std::string("mesh ") + (aInRange ? "B" : "A") +
                                             ": position 0 lies farther than 1e+09 from zero";
                    EXPECT_NE(capture.lines[0].find(line), std::string::npos) << capture.lines[0];
                    EXPECT_EQ(result.triangleArray.size(), 0);
                    continue;
                }
                // The bounding boxes overlap in both pairs, so the status is 1 even where the
                // small cube's surface does not touch the box around it.
                EXPECT_EQ(status, 1);
                EXPECT_TRUE(capture.lines.empty());
                if (k >= 3)
                    continue;  // a one-sided surface encloses no volume of its own
                const double want = p.volumes[k];
                EXPECT_NEAR(SignedVolume(result), want, 1e-6 * std::max(va + vb, box));
            }
        }
    }
    // The origin counts: a unit cube placed 2e9 from zero by its origin.
    CSGOperation op;
    SingleMesh a = MakeCube(Vector3(0, 0, 0), 1.0f), b = MakeCube(Vector3(0, 0, 0), 1.0f), result("result");
    // The stored positions stay within 0.5 of zero, so the mesh fails just because the origin is
    // added before the range check; the negative sign shows that the distance from zero counts,
    // not the signed value.
    a.origin = Vector3(0, -2e9f, 0);
    EXPECT_EQ(op.CheckSingleMesh(&a), -2);
    capture.lines.clear();
    EXPECT_EQ(op.ExecuteCSGOperation(CSG_Union, &a, &b, &result), -1);
    ASSERT_EQ(capture.lines.size(), 1u);
    EXPECT_EQ(capture.lines[0], "CSGOperation::ExecuteCSGOperation: mesh A: position 0 lies farther than 1e+09 from "
                                "zero on an axis (origin added), beyond the range single precision can compute with");
}
