#pragma once

// Random triangle soups for tests that compare a narrowed search or cut with
// an exhaustive one: reproducible from a seed, no shared vertices.

#include <random>

#include <meshcsg/SingleMesh.h>

namespace meshtest {

// n small triangles with centres in the unit box and corners within `spread`
// of the centre along each axis. With flatEvery > 0, every flatEvery-th
// triangle (starting with the first) lies flat in z = 0.5, so that coplanar
// contacts occur as well as crossings.
inline SingleMesh RandomSoup(unsigned seed, int n, float spread, int flatEvery = 0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f), d(-spread, spread);
    SingleMesh m("soup");
    for (int t = 0; t < n; ++t) {
        const Vector3 c(u(rng), u(rng), u(rng));
        const bool flat = flatEvery > 0 && t % flatEvery == 0;
        for (int k = 0; k < 3; ++k)
            m.positionArray.add(Vector3(c.x + d(rng), c.y + d(rng), flat ? 0.5f : c.z + d(rng)));
        m.triangleArray.add(IndexTriple(3 * t, 3 * t + 1, 3 * t + 2));
    }
    return m;
}

}  // namespace meshtest
