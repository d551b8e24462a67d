#include "text_coordinates.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>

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

// The words of text[from, to), split at spaces.
void splitWords(const std::string& text, size_t from, size_t to, std::vector<std::string>& words)
{
    words.clear();
    for (size_t c = from; c < to;) {
        while (c < to && isSpace(text[c]))
            ++c;
        const size_t start = c;
        while (c < to && !isSpace(text[c]))
            ++c;
        if (c > start)
            words.emplace_back(text, start, c - start);
    }
}

// Line by line: calls `line(words)` with the words of each line (the line
// end and, where `hash` is set, a comment from '#' on left out) until it
// returns false.
template <class Line>
void forEachLine(const std::string& text, bool hash, Line line)
{
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        size_t stop = end;
        if (hash) {
            const size_t h = text.find('#', at);
            if (h < stop)
                stop = h;
        }
        splitWords(text, at, stop, words);
        if (!line(words))
            return;
        at = end + 1;
    }
}

// The positions of an OBJ file's vertex lines: "v x y z", possibly followed
// by w or a colour. False when a number cannot be read.
bool objPositions(const std::string& text, Corrections& corrections)
{
    bool ok = true;
    forEachLine(text, false, [&](const std::vector<std::string>& w) {
        if (w.size() >= 4 && w[0] == "v")
            ok = corrections.add(&w[1]);
        return ok;
    });
    return ok;
}

// A text OFF: "OFF" (or "COFF"), the counts (on that line or the next), then
// one vertex a line.
bool offPositions(const std::string& text, Corrections& corrections)
{
    enum { kHead, kCounts, kVertices } state = kHead;
    long long left = 0;
    bool ok = true;
    forEachLine(text, true, [&](const std::vector<std::string>& w) {
        if (w.empty())
            return true;
        if (state == kHead) {
            if (w[0] != "OFF" && w[0] != "COFF")
                return ok = false;
            state = kCounts;
            if (w.size() == 1)
                return true;
            left = std::atoll(w[1].c_str());
            state = kVertices;
            return left > 0;
        }
        if (state == kCounts) {
            left = std::atoll(w[0].c_str());
            state = kVertices;
            return left > 0;
        }
        if (w.size() < 3)
            return ok = false;
        ok = corrections.add(&w[0]);
        return ok && --left > 0;
    });
    return ok;
}

// An ASCII PLY whose first element is the vertex, with x, y and z among its
// scalar properties before any list.
bool plyPositions(const std::string& text, Corrections& corrections)
{
    enum { kHead, kBody } state = kHead;
    bool ascii = false, vertexFirst = false, inVertex = false, listSeen = false;
    int property = 0, at[3] = {-1, -1, -1};
    long long left = 0;
    bool ok = true;
    forEachLine(text, false, [&](const std::vector<std::string>& w) {
        if (state == kHead) {
            if (w.empty())
                return true;
            if (w[0] == "format")
                ascii = w.size() > 1 && w[1] == "ascii";
            else if (w[0] == "element") {
                const bool first = !vertexFirst && !inVertex && property == 0 && left == 0;
                inVertex = first && w.size() > 2 && w[1] == "vertex";
                if (inVertex) {
                    vertexFirst = true;
                    left = std::atoll(w[2].c_str());
                }
                property = inVertex ? 0 : property;
                if (!inVertex && !vertexFirst)
                    return ok = false;
            } else if (w[0] == "property" && inVertex) {
                if (w.size() > 1 && w[1] == "list")
                    listSeen = true;
                else if (w.size() > 2 && !listSeen) {
                    const std::string& name = w.back();
                    if (name == "x" || name == "y" || name == "z")
                        at[name[0] - 'x'] = property;
                }
                ++property;
            } else if (w[0] == "end_header") {
                if (!ascii || !vertexFirst || at[0] < 0 || at[1] < 0 || at[2] < 0)
                    return ok = false;
                state = kBody;
            }
            return true;
        }
        if (left <= 0)
            return false;
        const int need = std::max(at[0], std::max(at[1], at[2]));
        if (int(w.size()) <= need)
            return ok = false;
        const std::string xyz[3] = {w[size_t(at[0])], w[size_t(at[1])], w[size_t(at[2])]};
        ok = corrections.add(xyz);
        return ok && --left > 0;
    });
    return ok;
}

}  // namespace

void RestoreTextCoordinates(const std::string& path, const std::string& ext, SuperMesh& meshes)
{
    if (ext != "obj" && ext != "off" && ext != "ply")
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Corrections corrections;
    const bool read = ext == "obj" ? objPositions(text, corrections)
                      : ext == "off" ? offPositions(text, corrections)
                                     : plyPositions(text, corrections);
    if (!read || !corrections.anyChange())
        return;
    for (uint32_t i = 0; i < meshes.getSingleMeshNum(); ++i) {
        SingleMesh* m = meshes.getSingleMesh(i);
        for (Vector3& p : m->positionArray)
            p = corrections.nearestFor(p);
    }
}
