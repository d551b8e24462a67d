// Greedy snapping over a hash grid: a position's representative can only lie
// in its own cell or in a neighbouring one that the position lies within the
// snap distance of.

#include "geometry/position_snap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "geometry/cell_grid.h"
#include "geometry/tolerances.h"

double SnapDistance(const tol::Scale& scale, double maxAbsCoord)
{
    const double band = tol::kSnapOfPlaneSide * scale.PlaneSide();
    const double rounding = tol::kSnapRoundings * tol::kFloatRounding * std::fabs(maxAbsCoord);
    const double d = std::max(band, rounding);
    return d > 0.0 && std::isfinite(d) ? d : 0.0;
}

namespace {

// An open-addressed table from the bits of a position to a representative.
class ExactPlaces {
public:
    explicit ExactPlaces(size_t expected)
    {
        size_t cap = 16;
        while (cap < 2 * expected + 16)
            cap <<= 1;
        mSlots.assign(cap, -1);
        mMask = cap - 1;
    }

    int32_t find(const Vector3& p, const std::vector<Vector3>& positions, const std::vector<int32_t>& reps) const
    {
        for (size_t i = Hash(p) & mMask;; i = (i + 1) & mMask) {
            const int32_t r = mSlots[i];
            if (r < 0)
                return -1;
            const Vector3& q = positions[size_t(reps[size_t(r)])];
            if (Bits(q.x) == Bits(p.x) && Bits(q.y) == Bits(p.y) && Bits(q.z) == Bits(p.z))
                return r;
        }
    }

    // Representatives are added at most once each, fewer than the table
    // was made for.
    void add(const Vector3& p, int32_t r)
    {
        size_t i = Hash(p) & mMask;
        while (mSlots[i] >= 0)
            i = (i + 1) & mMask;
        mSlots[i] = r;
    }

private:
    static uint32_t Bits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return u;
    }

    static uint64_t Hash(const Vector3& p) { return MixThreeWords(Bits(p.x), Bits(p.y), Bits(p.z)); }

    std::vector<int32_t> mSlots;
    size_t mMask = 0;
};

}  // namespace

std::vector<int32_t> SnapPositions(const std::vector<Vector3>& positions, double distance,
                                   std::vector<int32_t>* representative)
{
    const size_t n = positions.size();
    std::vector<int32_t> id(n, -1);
    std::vector<int32_t> reps;
    if (!(distance > 0.0) || !std::isfinite(distance)) {
        // No snapping: exact duplicates only.
        CellGrid grid(1.0, n);
        for (size_t i = 0; i < n; ++i) {
            const Vector3& p = positions[i];
            const CellGrid::Cell c = grid.cellOf(p.x, p.y, p.z);
            int32_t found = -1;
            for (int32_t r = grid.first(c); r >= 0; r = grid.next(r))
                if (positions[size_t(reps[size_t(r)])] == p) {
                    found = r;
                    break;
                }
            if (found < 0) {
                found = int32_t(reps.size());
                reps.push_back(int32_t(i));
                grid.add(c, found);
            }
            id[i] = found;
        }
        if (representative)
            *representative = std::move(reps);
        return id;
    }

    // Cells sixteen snap distances wide: a position needs a neighbouring cell
    // only along the axes where it lies within the snap distance of a cell
    // face, so most positions look at their own cell alone.
    const double cell = 16.0 * distance;
    const double d2 = distance * distance;
    CellGrid grid(cell, n / 4 + 1);
    // Representatives by the bits of their coordinates: a position at
    // exactly a representative's place (the cut points of one seam repeat in
    // every piece that meets there) takes it, the nearest there can be;
    // representatives lie more than the distance apart, so it is the only
    // one that near.
    ExactPlaces exact(n);
    for (size_t i = 0; i < n; ++i) {
        const Vector3& p = positions[i];
        {
            const int32_t r = exact.find(p, positions, reps);
            if (r >= 0) {
                id[i] = r;
                continue;
            }
        }
        const double px = p.x, py = p.y, pz = p.z;
        const CellGrid::Cell c = grid.cellOf(px, py, pz);
        int lo[3], hi[3];
        const double at[3] = {px, py, pz};
        const int32_t ck[3] = {c.x, c.y, c.z};
        for (int k = 0; k < 3; ++k) {
            const double base = double(ck[k]) * cell;
            lo[k] = at[k] - base <= distance ? -1 : 0;
            hi[k] = base + cell - at[k] <= distance ? 1 : 0;
        }
        int32_t found = -1;
        double bestD2 = HUGE_VAL;
        auto visit = [&](const CellGrid::Cell& cell) {
            for (int32_t r = grid.first(cell); r >= 0; r = grid.next(r)) {
                const Vector3& q = positions[size_t(reps[size_t(r)])];
                const double ex = px - double(q.x), ey = py - double(q.y), ez = pz - double(q.z);
                const double e2 = ex * ex + ey * ey + ez * ez;
                // The nearest representative; the earliest among equals.
                if (e2 <= d2 && (e2 < bestD2 || (e2 == bestD2 && r < found))) {
                    bestD2 = e2;
                    found = r;
                }
            }
        };
        // The position's own cell first: a representative at exactly this
        // place (the cut points of one seam repeat in every piece that meets
        // there) is the nearest, and no other lies within the distance of
        // it, so the neighbours need no look.
        visit(c);
        if (!(found >= 0 && bestD2 == 0.0))
            for (int dx = lo[0]; dx <= hi[0]; ++dx)
                for (int dy = lo[1]; dy <= hi[1]; ++dy)
                    for (int dz = lo[2]; dz <= hi[2]; ++dz)
                        if (dx != 0 || dy != 0 || dz != 0)
                            visit(CellGrid::Cell{c.x + dx, c.y + dy, c.z + dz});
        if (found < 0) {
            found = int32_t(reps.size());
            reps.push_back(int32_t(i));
            grid.add(c, found);
            exact.add(p, found);
        }
        id[i] = found;
    }
    if (representative)
        *representative = std::move(reps);
    return id;
}

std::vector<int32_t> ExactPositions(const std::vector<Vector3>& positions, std::vector<int32_t>* first)
{
    // Plus zero makes minus zero and zero one place.
    std::vector<Vector3> places;
    places.reserve(positions.size());
    for (const Vector3& p : positions)
        places.push_back(Vector3(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f));
    std::vector<int32_t> id(positions.size(), -1);
    first->clear();
    ExactPlaces table(positions.size());
    for (size_t i = 0; i < places.size(); ++i) {
        int32_t r = table.find(places[i], places, *first);
        if (r < 0) {
            r = int32_t(first->size());
            first->push_back(int32_t(i));
            table.add(places[i], r);
        }
        id[i] = r;
    }
    return id;
}
