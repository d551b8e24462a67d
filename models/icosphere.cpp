// The icosphere: the regular icosahedron inscribed in the sphere, each
// subdivision cutting every triangle into four at its edges' midpoints and
// pushing the new points out onto the sphere. A midpoint is made once per
// edge, so neighbouring triangles share it.

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "mesh_builder.h"
#include "primitive_checks.h"
#include "primitives.h"

namespace {

// A point on the unit sphere; the radius is applied only when the vertices are written.
struct Unit {
    double x, y, z;
};

Unit normalised(double x, double y, double z)
{
    const double l = std::sqrt(x * x + y * y + z * z);
    return {x / l, y / l, z / l};
}

}  // namespace

ParamFault BuildIcosphere(const IcosphereParams& p, SingleMesh* out)
{
    if (ParamFault f = CheckLength(p.r, "r"); !f.empty())
        return f;
    if (ParamFault f = CheckCount(p.subdivisions, 0, kMaxSubdivisions, "subdivisions"); !f.empty())
        return f;
    // Each level multiplies the triangles by 4, hence two bits of shift per level: 3 subdivisions
    // give 20 * 64 = 1280. The range check above must come first, as it bounds the shift.
    if (ParamFault f = CheckTriangles(int64_t(20) << (2 * p.subdivisions), "subdivisions"); !f.empty())
        return f;

    // Twelve corners (0, +-1, +-g) and their cyclic shifts, g the golden ratio.
    const double g = (1.0 + std::sqrt(5.0)) / 2.0;
    std::vector<Unit> points;
    for (const auto& c : {std::array<double, 3>{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g},
                          {0, 1, g}, {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}})
        points.push_back(normalised(c[0], c[1], c[2]));
    // Indices into points in the order pushed above, counter-clockwise seen from outside;
    // reordering the corners would break this table.
    std::vector<std::array<int32_t, 3>> faces = {
        {0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
        {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
        {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};

    for (int32_t level = 0; level < p.subdivisions; ++level) {
        // A fresh map for each level is enough, since an edge that has been split does not come up
        // again.
        std::unordered_map<uint64_t, int32_t> midpoints;
        auto midpoint = [&](int32_t a, int32_t b) {
            // Two faces walk their common edge in opposite directions; with the smaller index in
            // the high half, 5-0 and 0-5 give the same key.
            const uint64_t key = (uint64_t(uint32_t(std::min(a, b))) << 32) | uint32_t(std::max(a, b));
            const auto found = midpoints.find(key);
            if (found != midpoints.end())
                return found->second;
            // push_back may move the array, so u and v are read before it and must not be used
            // after it.
            const Unit &u = points[size_t(a)], &v = points[size_t(b)];
            points.push_back(normalised(u.x + v.x, u.y + v.y, u.z + v.z));
            const int32_t id = int32_t(points.size() - 1);
            midpoints.emplace(key, id);
            return id;
        };
        std::vector<std::array<int32_t, 3>> finer;
        finer.reserve(faces.size() * 4);
        for (const auto& f : faces) {
            const int32_t ab = midpoint(f[0], f[1]), bc = midpoint(f[1], f[2]), ca = midpoint(f[2], f[0]);
            // The four parts keep the parent's turn. At the first level {0, 11, 5} gets midpoints
            // 12, 13 and 14 and becomes {0, 12, 14}, {11, 13, 12}, {5, 14, 13} and {12, 13, 14}.
            finer.push_back({f[0], ab, ca});
            finer.push_back({f[1], bc, ab});
            finer.push_back({f[2], ca, bc});
            finer.push_back({ab, bc, ca});
        }
        faces.swap(finer);
    }

    MeshBuilder mesh;
    mesh.reserve(int64_t(points.size()), int64_t(faces.size()));
    for (const Unit& u : points)
        mesh.vertex(p.r * u.x, p.r * u.y, p.r * u.z);
    for (const auto& f : faces)
        mesh.triangle(f[0], f[1], f[2]);
    *out = mesh.take("icosphere");
    return {};
}
