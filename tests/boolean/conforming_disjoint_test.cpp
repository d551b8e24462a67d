// Solids whose boxes lie apart: the conforming form of every kind is its
// inputs as they were, triangle for triangle and bit for bit, with only the
// vertices equal in position and every attribute made one, whatever
// vertices the inputs shared.

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <meshcsg/CSGOperation.h>
#include <meshcsg/ConformingResult.h>

#include "conformity_checks.h"
#include "mesh_builders.h"
#include "mesh_checks.h"

namespace {

using namespace meshtest;

// Every triangle with vertices of its own (attributes copied along).
SingleMesh Unwelded(const SingleMesh& m)
{
    SingleMesh out(m.name);
    for (int32_t t = 0; t < m.triangleCount(); ++t) {
        int32_t v[3];
        for (int k = 0; k < 3; ++k) {
            const int32_t from = m.triangleArray[t][k];
            v[k] = out.positionArray.add(m.positionArray[from]);
            if (m.hasNormals())
                out.normalArray.add(m.normalArray[from]);
            if (m.hasTexCoords())
                out.texture0Array.add(m.texture0Array[from]);
        }
        out.triangleArray.add(IndexTriple(v[0], v[1], v[2]));
    }
    return out;
}

using Corners = std::vector<std::array<float, 9>>;

Corners Joined(const SingleMesh& a, const SingleMesh& b)
{
    Corners c = TriangleCorners(a), d = TriangleCorners(b);
    c.insert(c.end(), d.begin(), d.end());
    return c;
}

TEST(ConformingDisjoint, EveryKindGivesTheInputsAsTheyWere)
{
    const struct {
        const char* name;
        SingleMesh a, b;
    } pairs[] = {
        // Faces with vertices of their own, as many files give them.
        {"tessellated box and cylinder", MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, 3),
         MakeCylinder({3, 0, 0}, {3, 0, 1}, 0.5f, 16)},
        {"unwelded", Unwelded(MakeTessellatedBox({0, 0, 0}, {1, 1, 1}, 3)),
         Unwelded(MakeIcosphere({0, 3, 0}, 0.5f, 2))},
        {"with normals and texture coordinates", MakeBox({0, 0, 0}, {1, 2, 3}, AllAttributes()),
         Unwelded(MakeBox({5, 0, 0}, {6, 1, 1}, AllAttributes()))},
        {"far from the origin", Unwelded(MakeBox({1e4f, 0, 0}, {1e4f + 1, 1, 1})),
         Unwelded(MakeBox({1e4f + 2, 0, 0}, {1e4f + 3, 1, 1}))},
    };
    for (const auto& p : pairs)
        for (CSG_OperationType kind : {CSG_Intersection, CSG_Union, CSG_Difference, CSG_AinB, CSG_AoutB}) {
            const std::string tag = std::string(p.name) + " kind " + std::to_string(int(kind));
            CSGOperation op;
            SingleMesh a = p.a, b = p.b, plain("plain"), out("out");
            ASSERT_EQ(op.ExecuteCSGOperation(kind, &a, &b, &plain), 0) << tag;
            ConformingTrace trace;
            ASSERT_EQ(MakeConformingResult(op, plain, &out, &trace), 1) << tag;
            const Corners want = kind == CSG_Union ? Joined(p.a, p.b)
                                 : kind == CSG_Difference || kind == CSG_AoutB ? TriangleCorners(p.a)
                                                                               : Corners{};
            EXPECT_EQ(TriangleCorners(out), want) << tag;
            EXPECT_EQ(trace.facesRetriangulated, 0) << tag;
            const Conformity c = CheckConformity(out);
            EXPECT_EQ(c.duplicateVertices, 0) << tag;
            EXPECT_EQ(c.unreferencedVertices, 0) << tag;
            if (!want.empty()) {
                EXPECT_TRUE(c.closed()) << tag;
            }
            EXPECT_EQ(out.hasNormals(), plain.hasNormals()) << tag;
        }
}

}  // namespace
