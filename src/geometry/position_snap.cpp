// Greedy snapping over a hash grid of cells one snap distance wide: a
// position's representative can only lie in its own cell or one of the 26
// around it. Exact duplicates are resolved first by sorting, so that the grid
// only sees distinct positions.

#include "geometry/position_snap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "geometry/tolerances.h"

double SnapDistance(const std::vector<Vector3>& positions)
{
    if (positions.empty())
        return 0.0;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = HUGE_VAL;
        hi[k] = -HUGE_VAL;
    }
    double maxAbs = 0.0;
    for (const Vector3& p : positions)
        for (int k = 0; k < 3; ++k) {
            const double c = double(p[k]);
            lo[k] = std::min(lo[k], c);
            hi[k] = std::max(hi[k], c);
            maxAbs = std::max(maxAbs, std::fabs(c));
        }
    const double diag = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                  (hi[2] - lo[2]) * (hi[2] - lo[2]));
    const double relative = tol::kSnapRelative * diag;
    const double rounding = tol::kSnapRoundings * double(FLT_EPSILON) * maxAbs;
    const double d = std::max(relative, rounding);
    return d > 0.0 && std::isfinite(d) ? d : 0.0;
}

namespace {

struct CellKey {
    int64_t x, y, z;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellHash {
    size_t operator()(const CellKey& k) const
    {
        uint64_t h = uint64_t(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= uint64_t(k.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
        h ^= uint64_t(k.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
        return size_t(h ^ (h >> 29));
    }
};

}  // namespace

std::vector<int32_t> SnapPositions(const std::vector<Vector3>& positions, double distance,
                                   std::vector<int32_t>* representative)
{
    const size_t n = positions.size();
    std::vector<int32_t> id(n, -1);
    std::vector<int32_t> reps;

    // Exact duplicates: the first of each run of equal positions stands for
    // the others.
    std::vector<int32_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto less = [&](int32_t a, int32_t b) {
        const Vector3 &p = positions[size_t(a)], &q = positions[size_t(b)];
        if (p.x != q.x)
            return p.x < q.x;
        if (p.y != q.y)
            return p.y < q.y;
        if (p.z != q.z)
            return p.z < q.z;
        return a < b;
    };
    std::sort(order.begin(), order.end(), less);
    std::vector<int32_t> firstOf(n);
    for (size_t i = 0; i < n; ++i) {
        const int32_t v = order[i];
        if (i > 0 && positions[size_t(order[i - 1])] == positions[size_t(v)])
            firstOf[size_t(v)] = firstOf[size_t(order[i - 1])];
        else
            firstOf[size_t(v)] = v;
    }

    const double cell = distance > 0.0 ? distance : 1.0;
    const double d2 = distance * distance;
    std::unordered_map<CellKey, std::vector<int32_t>, CellHash> grid;
    grid.reserve(n / 2 + 1);
    for (size_t i = 0; i < n; ++i) {
        const int32_t f = firstOf[i];
        if (size_t(f) != i) {
            id[i] = id[size_t(f)];
            continue;
        }
        const Vector3& p = positions[i];
        const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        int32_t found = -1;
        CellKey key{0, 0, 0};
        if (finite && distance > 0.0) {
            key = CellKey{int64_t(std::floor(double(p.x) / cell)), int64_t(std::floor(double(p.y) / cell)),
                          int64_t(std::floor(double(p.z) / cell))};
            double bestD2 = HUGE_VAL;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz) {
                        auto it = grid.find(CellKey{key.x + dx, key.y + dy, key.z + dz});
                        if (it == grid.end())
                            continue;
                        for (int32_t r : it->second) {
                            const Vector3& q = positions[size_t(reps[size_t(r)])];
                            const double ex = double(p.x) - double(q.x), ey = double(p.y) - double(q.y),
                                         ez = double(p.z) - double(q.z);
                            const double e2 = ex * ex + ey * ey + ez * ez;
                            // The nearest representative; the earliest among equals.
                            if (e2 <= d2 && (e2 < bestD2 || (e2 == bestD2 && r < found))) {
                                bestD2 = e2;
                                found = r;
                            }
                        }
                    }
        }
        if (found < 0) {
            found = int32_t(reps.size());
            reps.push_back(int32_t(i));
            if (finite && distance > 0.0)
                grid[key].push_back(found);
        }
        id[i] = found;
    }
    if (representative)
        *representative = std::move(reps);
    return id;
}
