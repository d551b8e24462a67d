// Repeated triangles of a result in the conforming pass.

#include "boolean/conforming/repeated_triangles.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace conforming {

void RemoveRepeatedTriangles(Triangles* tris)
{
    // Each triangle by its positions, smallest first, and its turn.
    struct Key {
        int32_t p[3];
        bool turned;
        int32_t tri;
    };
    std::vector<Key> unsorted;
    unsorted.reserve(tris->size());
    int32_t positions = 0;
    for (size_t t = 0; t < tris->size(); ++t) {
        const auto& c = (*tris)[t];
        int m = 0;
        for (int k = 1; k < 3; ++k)
            if (c[size_t(k)].pos < c[size_t(m)].pos)
                m = k;
        const int32_t a = c[size_t(m)].pos, b = c[size_t((m + 1) % 3)].pos, d = c[size_t((m + 2) % 3)].pos;
        unsorted.push_back(b < d ? Key{{a, b, d}, false, int32_t(t)} : Key{{a, d, b}, true, int32_t(t)});
        positions = std::max(positions, std::max(b, d) + 1);
    }
    // By smallest position (counted out, which keeps the triangles' order),
    // then by the other two: a few triangles share a smallest position.
    std::vector<int32_t> start(size_t(positions) + 1, 0);
    for (const Key& k : unsorted)
        ++start[size_t(k.p[0]) + 1];
    for (size_t p = 0; p < size_t(positions); ++p)
        start[p + 1] += start[p];
    std::vector<Key> keys(unsorted.size());
    {
        std::vector<int32_t> cursor(start.begin(), start.end() - 1);
        for (const Key& k : unsorted)
            keys[size_t(cursor[size_t(k.p[0])]++)] = k;
    }
    auto less = [](const Key& x, const Key& y) {
        for (int k = 1; k < 3; ++k)
            if (x.p[k] != y.p[k])
                return x.p[k] < y.p[k];
        return x.tri < y.tri;
    };
    for (size_t p = 0; p < size_t(positions); ++p)
        if (start[p + 1] - start[p] > 1)
            std::sort(keys.begin() + start[p], keys.begin() + start[p + 1], less);
    std::vector<char> drop(tris->size(), 0);
    bool any = false;
    for (size_t i = 0; i < keys.size();) {
        size_t j = i + 1;
        while (j < keys.size() && keys[j].p[0] == keys[i].p[0] && keys[j].p[1] == keys[i].p[1] &&
               keys[j].p[2] == keys[i].p[2])
            ++j;
        if (j - i > 1) {
            int turned = 0;
            for (size_t k = i; k < j; ++k)
                turned += keys[k].turned ? 1 : 0;
            const int straight = int(j - i) - turned;
            // What is left is the surplus of one turn over the other, at most
            // one triangle.
            const int keepStraight = straight > turned ? 1 : 0, keepTurned = turned > straight ? 1 : 0;
            int keptStraight = 0, keptTurned = 0;
            for (size_t k = i; k < j; ++k) {
                int& kept = keys[k].turned ? keptTurned : keptStraight;
                const int allowed = keys[k].turned ? keepTurned : keepStraight;
                if (kept < allowed) {
                    ++kept;
                } else {
                    drop[size_t(keys[k].tri)] = 1;
                    any = true;
                }
            }
        }
        i = j;
    }
    if (!any)
        return;
    size_t w = 0;
    for (size_t t = 0; t < tris->size(); ++t)
        if (!drop[t])
            (*tris)[w++] = (*tris)[t];
    tris->resize(w);
}

}  // namespace conforming
