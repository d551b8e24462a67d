#include "obj_reader.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/fast_atof.h>

#include "closed_by_index.h"
#include "float_bits.h"

namespace {

// What the import library's number conversion throws on a number it cannot
// read; the texts given to it here have been read whole once already.
struct Unreadable {
    template <class... Parts>
    explicit Unreadable(Parts&&...)
    {
    }
};

// The import library's name for a mesh of no named object.
const char* const kUnnamed = "defaultobject";

// Longer numbers are not plain decimals of a float (and the import library
// cuts its words at some length): such files go the long way.
constexpr size_t kLongestNumber = 64;

// The words of one line, between `at` and `end`.
class Words {
public:
    Words(const char* at, const char* end) : mAt(at), mEnd(end) {}
    // The next word, or false at the end of the line.
    bool next(const char*& begin, const char*& end)
    {
        while (mAt < mEnd && (*mAt == ' ' || *mAt == '\t'))
            ++mAt;
        if (mAt == mEnd)
            return false;
        begin = mAt;
        while (mAt < mEnd && *mAt != ' ' && *mAt != '\t')
            ++mAt;
        end = mAt;
        return true;
    }

private:
    const char* mAt;
    const char* mEnd;
};

bool isWord(const char* begin, const char* end, const char* text)
{
    const size_t n = std::strlen(text);
    return size_t(end - begin) == n && std::memcmp(begin, text, n) == 0;
}

// A plain finite decimal, the whole word, as the nearest float.
bool nearestFloat(const char* begin, const char* end, float& value)
{
    // A number starts with a digit, after a minus sign: the import library
    // does not count a word such as ".5" as one.
    const char* digit = begin < end && *begin == '-' ? begin + 1 : begin;
    if (size_t(end - begin) > kLongestNumber || digit == end || *digit < '0' || *digit > '9')
        return false;
    if (*digit == '0' && digit + 1 < end && digit[1] >= '0' && digit[1] <= '9')
        return false;  // a leading zero, left to the import library as it reads it
    const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == end && std::isfinite(value);
}

// A word that nearestFloat reads, as the import library's own conversion
// reads it.
bool fastFloat(const char* begin, const char* end, float& value)
{
    if (size_t(end - begin) > kLongestNumber)
        return false;
    char word[kLongestNumber + 1];
    std::memcpy(word, begin, size_t(end - begin));
    word[end - begin] = '\0';
    try {
        Assimp::fast_atoreal_move<float, Unreadable>(word, value);
    } catch (const Unreadable&) {
        return false;
    }
    return std::isfinite(value);
}

// The same word as the import library's own conversion reads it.
bool importedFloat(const char* begin, const char* end, float& value)
{
    float nearest = 0.0f;
    return nearestFloat(begin, end, nearest) && fastFloat(begin, end, value);
}

// Up to `most` numbers of a line; false when there are more, or one is not
// a number.
template <class Convert>
bool numbers(Words& words, float* out, int most, int& count, Convert convert)
{
    count = 0;
    const char *b = nullptr, *e = nullptr;
    while (words.next(b, e)) {
        if (count == most || !convert(b, e, out[count]))
            return false;
        ++count;
    }
    return true;
}

// An index as written: a whole decimal integer, not 0, that fits in 32 bits.
bool index(const char* begin, const char* end, int64_t& value)
{
    bool negative = false;
    if (begin < end && *begin == '-') {
        negative = true;
        ++begin;
    }
    // Not 0, and no leading zero (which the import library reads otherwise).
    if (begin == end || end - begin > 10 || *begin == '0')
        return false;
    int64_t v = 0;
    for (const char* c = begin; c < end; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        v = v * 10 + (*c - '0');
    }
    if (v == 0 || v > std::numeric_limits<int32_t>::max())
        return false;
    value = negative ? -v : v;
    return true;
}

// An index as written, counted from 0: from 1 at the start, or back from
// the end when negative, among the `defined` elements so far. (The import
// library refuses a face naming an element defined after it.)
bool resolve(const char* begin, const char* end, size_t defined, int32_t& out)
{
    int64_t v = 0;
    if (!index(begin, end, v))
        return false;
    const int64_t i = v < 0 ? int64_t(defined) + v : v - 1;
    if (i < 0 || uint64_t(i) >= defined)
        return false;
    out = int32_t(i);
    return true;
}

// How a face corner is written: which of the texture and normal numbers
// follow the vertex's.
enum Form : int { kVertex = 0, kTexture = 1, kNormal = 2, kBoth = 3 };

struct Corner {
    int32_t v = 0, vt = -1, vn = -1;
};

// A corner word "v", "v/vt", "v//vn" or "v/vt/vn"; false for any other.
bool corner(const char* begin, const char* end, size_t nv, size_t nvt, size_t nvn, int& form, Corner& c)
{
    const char* s1 = static_cast<const char*>(std::memchr(begin, '/', size_t(end - begin)));
    if (!s1) {
        form = kVertex;
        return resolve(begin, end, nv, c.v);
    }
    if (!resolve(begin, s1, nv, c.v))
        return false;
    const char* s2 = static_cast<const char*>(std::memchr(s1 + 1, '/', size_t(end - s1 - 1)));
    if (!s2) {
        form = kTexture;
        return resolve(s1 + 1, end, nvt, c.vt);
    }
    if (s2 == s1 + 1) {
        form = kNormal;
        return resolve(s2 + 1, end, nvn, c.vn);
    }
    form = kBoth;
    return resolve(s1 + 1, s2, nvt, c.vt) && resolve(s2 + 1, end, nvn, c.vn);
}

// The text's elements as they are read.
struct ObjText {
    std::vector<Vector3> positions;
    std::vector<Bits3> fastPositions;  // as the import library's conversion reads them
    std::vector<ColourValue> colours;
    std::vector<Vector2> texture;
    std::vector<Vector3> normals;
    std::vector<Corner> corners;  // three per triangle
    int form = -1;                // of every corner; -1 before the first face
    int vertexNumbers = 0;        // 3, or 6 with a colour; 0 before the first vertex
    std::string name;             // of the object, when named
};

// One line, without its end; false when it is outside the plain subset.
bool readLine(const char* at, const char* end, ObjText& obj)
{
    Words words(at, end);
    const char *kb = nullptr, *ke = nullptr;
    if (!words.next(kb, ke) || *kb == '#')
        return true;  // blank, or a comment
    if (kb != at)
        return false;  // indented: the import library takes no statement from such a line
    float n[6];
    int count = 0;
    if (isWord(kb, ke, "v")) {
        if (!numbers(words, n, 6, count, nearestFloat) || (count != 3 && count != 6))
            return false;
        if (obj.vertexNumbers != 0 && obj.vertexNumbers != count)
            return false;  // some vertices with a colour, some without
        obj.vertexNumbers = count;
        obj.positions.emplace_back(n[0], n[1], n[2]);
        // The position also as the import library's conversion reads it, and
        // the colour only so.
        Words again(at, end);
        const char *b = nullptr, *e = nullptr;
        again.next(b, e);
        float fast[6];
        for (int k = 0; k < count; ++k)
            if (!again.next(b, e) || !fastFloat(b, e, fast[k]))
                return false;
        obj.fastPositions.push_back({FloatBits(fast[0]), FloatBits(fast[1]), FloatBits(fast[2])});
        if (count == 6)
            obj.colours.emplace_back(fast[3], fast[4], fast[5], 1.0f);
        return true;
    }
    if (isWord(kb, ke, "vt")) {
        // u v, or u v w of which the tool keeps u v
        if (!numbers(words, n, 3, count, importedFloat) || count < 2)
            return false;
        obj.texture.emplace_back(n[0], n[1]);
        return true;
    }
    if (isWord(kb, ke, "vn")) {
        if (!numbers(words, n, 3, count, importedFloat) || count != 3)
            return false;
        obj.normals.emplace_back(n[0], n[1], n[2]);
        return true;
    }
    if (isWord(kb, ke, "f")) {
        const char *b = nullptr, *e = nullptr;
        int k = 0;
        for (; words.next(b, e); ++k) {
            int form = 0;
            Corner c;
            if (k == 3 ||
                !corner(b, e, obj.positions.size(), obj.texture.size(), obj.normals.size(), form, c))
                return false;  // a polygon, or a corner this does not read
            if (obj.form >= 0 && form != obj.form)
                return false;  // corners written differently
            obj.form = form;
            obj.corners.push_back(c);
        }
        return k == 3;
    }
    if (isWord(kb, ke, "o")) {
        // One name, before the faces, names the one mesh; more objects make
        // more meshes.
        const char *b = nullptr, *e = nullptr, *b2 = nullptr, *e2 = nullptr;
        if (!obj.name.empty() || !obj.corners.empty() || !words.next(b, e) || words.next(b2, e2))
            return false;
        obj.name.assign(b, e);
        return true;
    }
    // Smoothing groups and the material library change no triangle.
    return isWord(kb, ke, "s") || isWord(kb, ke, "mtllib");
}

// Whether two vertex lines of different positions read as one position by
// the import library's conversion, which misses the nearest float by a
// step for some numbers. The long way cannot tell such positions apart and
// keeps them as that conversion reads them; such files are left to it.
bool fastReadingsCollide(const ObjText& obj)
{
    std::unordered_map<Bits3, Bits3, Bits3Hash> nearestOf;
    nearestOf.reserve(obj.positions.size());
    for (size_t i = 0; i < obj.positions.size(); ++i) {
        const Vector3& p = obj.positions[i];
        const Bits3 nearest{FloatBits(p.x), FloatBits(p.y), FloatBits(p.z)};
        const auto [it, fresh] = nearestOf.emplace(obj.fastPositions[i], nearest);
        if (!fresh && it->second != nearest)
            return true;
    }
    return false;
}

// The corners as vertices: a corner repeating the numbers of an earlier
// one is its vertex, in the order the triangles first use them.
bool buildMesh(const ObjText& obj, SingleMesh& out)
{
    const size_t nv = obj.positions.size();
    const bool tex = obj.form == kTexture || obj.form == kBoth;
    const bool nor = obj.form == kNormal || obj.form == kBoth;
    const bool col = obj.vertexNumbers == 6;
    if (obj.corners.size() > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    // Per position, the first vertex made of it; per vertex, the next one
    // made of the same position with other attributes.
    std::vector<int32_t> first(nv, -1);
    std::vector<int32_t> next;
    std::vector<Corner> made;
    made.reserve(nv);
    next.reserve(nv);
    out.triangleArray.setSize(int32_t(obj.corners.size() / 3));
    for (size_t i = 0; i < obj.corners.size(); ++i) {
        const Corner& c = obj.corners[i];
        if (size_t(c.v) >= nv || (tex && size_t(c.vt) >= obj.texture.size()) ||
            (nor && size_t(c.vn) >= obj.normals.size()))
            return false;
        int32_t w = first[size_t(c.v)];
        int32_t last = -1;
        while (w >= 0 && (made[size_t(w)].vt != c.vt || made[size_t(w)].vn != c.vn)) {
            last = w;
            w = next[size_t(w)];
        }
        if (w < 0) {
            w = int32_t(made.size());
            made.push_back(c);
            next.push_back(-1);
            (last < 0 ? first[size_t(c.v)] : next[size_t(last)]) = w;
        }
        out.triangleArray[int32_t(i / 3)][int(i % 3)] = w;
    }
    const int32_t count = int32_t(made.size());
    out.positionArray.setSize(count);
    if (nor)
        out.normalArray.setSize(count);
    if (tex)
        out.texture0Array.setSize(count);
    if (col)
        out.colour1Array.setSize(count);
    for (int32_t w = 0; w < count; ++w) {
        const Corner& c = made[size_t(w)];
        out.positionArray[w] = obj.positions[size_t(c.v)];
        if (nor)
            out.normalArray[w] = obj.normals[size_t(c.vn)];
        if (tex)
            out.texture0Array[w] = obj.texture[size_t(c.vt)];
        if (col)
            out.colour1Array[w] = obj.colours[size_t(c.v)];
    }
    return true;
}

}  // namespace

bool ReadPlainObj(std::string_view text, SingleMesh& out, std::string& name, bool& closedByIndex)
{
    closedByIndex = false;
    out.setNull();
    ObjText obj;
    const char* at = text.data();
    const char* const stop = text.data() + text.size();
    while (at < stop) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', size_t(stop - at)));
        if (!lineEnd)
            lineEnd = stop;
        const char* last = lineEnd;
        if (last > at && last[-1] == '\r')
            --last;
        // Lines joined by a backslash, and bytes that are neither text nor
        // a word's end, are left to the long way.
        for (const char* c = at; c < last; ++c)
            if ((static_cast<unsigned char>(*c) < 0x20 && *c != '\t') || *c == '\\' || *c == 0x7f)
                return false;
        if (!readLine(at, last, obj)) {
            out.setNull();
            return false;
        }
        at = lineEnd < stop ? lineEnd + 1 : stop;
    }
    if (obj.corners.empty() || fastReadingsCollide(obj) || !buildMesh(obj, out)) {
        out.setNull();
        return false;
    }
    name = obj.name.empty() ? kUnnamed : obj.name;
    std::vector<int32_t> vertexOfCorner(obj.corners.size());
    for (size_t i = 0; i < obj.corners.size(); ++i)
        vertexOfCorner[i] = obj.corners[i].v;
    closedByIndex = ClosedByIndex(vertexOfCorner.data(), vertexOfCorner.size() / 3, obj.positions.size());
    return true;
}
