#include "obj_coordinates.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include <assimp/fast_atof.h>

#include "float_bits.h"

namespace {

// What the fast conversion throws on a number it cannot read (the import
// library refuses such a file itself).
struct Unreadable {
    template <class... Parts>
    explicit Unreadable(Parts&&...)
    {
    }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// What the fast conversion makes of each vertex line of the file, against
// the nearest floats: the bits of the one position to the bits of the other,
// or, where two different positions meet in one fast reading, a mark that it
// is unclear.
class Corrections {
public:
    // False when a number cannot be read (the import library refuses the
    // file itself).
    bool add(const std::string tokens[3])
    {
        Bits3 fast, nearest;
        for (int k = 0; k < 3; ++k) {
            float f = 0.0f;
            try {
                Assimp::fast_atoreal_move<float, Unreadable>(tokens[k].c_str(), f);
            } catch (const Unreadable&) {
                return false;
            }
            char* end = nullptr;
            const float n = std::strtof(tokens[k].c_str(), &end);
            if (end == tokens[k].c_str())
                return false;
            fast[size_t(k)] = FloatBits(f);
            nearest[size_t(k)] = FloatBits(n);
        }
        if (fast != nearest)
            mChanges = true;
        const auto [it, fresh] = mMap.emplace(fast, Entry{nearest, true});
        if (!fresh && it->second.to != nearest)
            it->second.clear = false;
        return true;
    }
    // The nearest position for one the fast conversion gave; `p` itself
    // where none or no clear one is known.
    Vector3 nearestFor(const Vector3& p) const
    {
        const auto it = mMap.find(Bits3{FloatBits(p.x), FloatBits(p.y), FloatBits(p.z)});
        if (it == mMap.end() || !it->second.clear)
            return p;
        float c[3];
        for (int k = 0; k < 3; ++k)
            std::memcpy(&c[k], &it->second.to[size_t(k)], sizeof(float));
        return Vector3(c[0], c[1], c[2]);
    }
    bool anyChange() const { return mChanges; }

private:
    struct Entry {
        Bits3 to;
        bool clear;
    };
    std::unordered_map<Bits3, Entry, Bits3Hash> mMap;
    bool mChanges = false;
};

}  // namespace

void RestoreObjCoordinates(const std::string& path, SuperMesh& meshes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Corrections corrections;
    size_t at = 0;
    std::string tokens[3];
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        size_t c = at;
        while (c < end && isSpace(text[c]))
            ++c;
        // A vertex line: "v x y z", possibly followed by w or a colour.
        if (c + 1 < end && text[c] == 'v' && isSpace(text[c + 1])) {
            c += 1;
            int k = 0;
            for (; k < 3; ++k) {
                while (c < end && isSpace(text[c]))
                    ++c;
                const size_t start = c;
                while (c < end && !isSpace(text[c]))
                    ++c;
                if (c == start)
                    break;
                tokens[k].assign(text, start, c - start);
            }
            if (k == 3 && !corrections.add(tokens))
                return;
        }
        at = end + 1;
    }
    if (!corrections.anyChange())
        return;
    for (uint32_t i = 0; i < meshes.getSingleMeshNum(); ++i) {
        SingleMesh* m = meshes.getSingleMesh(i);
        for (Vector3& p : m->positionArray)
            p = corrections.nearestFor(p);
    }
}
