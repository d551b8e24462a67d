// The box hierarchy reports exactly the box-overlapping pairs of two meshes,
// each once, and exactly the triangles whose boxes meet a query box: the same
// answers as comparing every box with every other, on soups of triangles
// (thin slivers and fans among them) at several scales, with triangles of
// invalid indices and of coordinates that are not numbers left out.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "mesh/tri_box_tree.h"
#include "mesh/triangle_access.h"

namespace {

// n triangles: random ones, long slivers and a fan about a common centre,
// plus one with an index out of range and one with a corner not a number.
SingleMesh Soup(uint32_t seed, int n, float scale, float shift)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    SingleMesh m("soup");
    auto point = [&](float x, float y, float z) {
        return m.positionArray.add(Vector3(shift + scale * x, shift + scale * y, shift + scale * z));
    };
    for (int t = 0; t < n; ++t) {
        const float x = unit(random), y = unit(random), z = unit(random);
        int32_t c[3];
        switch (t % 3) {
        case 0:  // small
            for (int32_t& k : c)
                k = point(x + 0.05f * unit(random), y + 0.05f * unit(random), z + 0.05f * unit(random));
            break;
        case 1:  // sliver across the soup
            c[0] = point(x, y, z);
            c[1] = point(1.0f - x, 1.0f - y, z);
            c[2] = point(1.0f - x + 0.001f, 1.0f - y, z + 0.001f);
            break;
        default: {  // wedge of a fan about (0.5, 0.5, 0.5)
            const float a = 6.2831853f * float(t) / float(n), b = a + 0.3f;
            c[0] = point(0.5f, 0.5f, 0.5f);
            c[1] = point(0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a), 0.5f);
            c[2] = point(0.5f + 0.4f * std::cos(b), 0.5f + 0.4f * std::sin(b), 0.5f);
        }
        }
        m.triangleArray.add({c[0], c[1], c[2]});
    }
    m.triangleArray.add({0, 1, m.positionArray.size() + 5});
    const int32_t nan = m.positionArray.add(Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f));
    m.triangleArray.add({0, 1, nan});
    return m;
}

bool Finite(const TriBox& b)
{
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(b.mn[k]) || !std::isfinite(b.mx[k]))
            return false;
    return true;
}

std::vector<TriBox> Boxes(const SingleMesh& m, float pad)
{
    std::vector<TriBox> boxes;
    for (int32_t t = 0; t < m.triangleCount(); ++t) {
        TriBox b{};
        b.mn[0] = b.mx[0] = std::numeric_limits<float>::quiet_NaN();
        if (TriangleIndicesValid(m, t))
            b = TriangleBox(m, t, pad);
        boxes.push_back(b);
    }
    return boxes;
}

TEST(TriBoxTree, PairsAndQueriesAreThoseOfEveryBoxAgainstEveryOther)
{
    for (float scale : {0.001f, 1.0f, 1000.0f})
        for (float shift : {0.0f, 1.0e4f}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << " shift " << shift);
            const SingleMesh a = Soup(3, 300, scale, shift), b = Soup(5, 240, scale, shift + 0.3f * scale);
            const float pad = 1e-6f * scale;
            TriBoxTree ta, tb;
            ta.Build(a, pad);
            tb.Build(b, pad);
            const std::vector<TriBox> ba = Boxes(a, pad), bb = Boxes(b, pad);
            std::set<std::pair<int32_t, int32_t>> expected;
            for (size_t i = 0; i < ba.size(); ++i)
                for (size_t j = 0; j < bb.size(); ++j)
                    if (Finite(ba[i]) && Finite(bb[j]) && ba[i].Overlaps(bb[j]))
                        expected.emplace(int32_t(i), int32_t(j));
            std::set<std::pair<int32_t, int32_t>> found;
            size_t visits = 0;
            ta.ForEachOverlappingPair(tb, [&](int32_t i, int32_t j) {
                ++visits;
                found.emplace(i, j);
            });
            EXPECT_EQ(visits, found.size());  // each pair once
            EXPECT_EQ(found, expected);
            EXPECT_GT(expected.size(), 100u);

            // Queries by the boxes of b's triangles.
            for (size_t j = 0; j < bb.size(); j += 7) {
                if (!Finite(bb[j]))
                    continue;
                std::vector<int32_t> got;
                ta.QuerySorted(bb[j], got);
                std::vector<int32_t> want;
                for (size_t i = 0; i < ba.size(); ++i)
                    if (Finite(ba[i]) && ba[i].Overlaps(bb[j]))
                        want.push_back(int32_t(i));
                EXPECT_EQ(got, want) << j;
            }
        }
}

}  // namespace
