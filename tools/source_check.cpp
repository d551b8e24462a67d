#include "source_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tool_error.h"

namespace {

// Never returns, so the code after a call can rely on the condition that was tested.
[[noreturn]] void refuse(const std::string& path, long line, const std::string& fault)
{
    throw ToolError(path, "cannot read: line " + std::to_string(line) + ": " + fault);
}

// A whole decimal integer, or false.
bool parseInteger(const std::string& token, long long& value)
{
    // strtoll reads nothing from an empty token and leaves `end` at its start, so the comparison
    // below would accept it as 0.
    if (token.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(token.c_str(), &end, 10);
    return end == token.c_str() + token.size();
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// One statement of an OBJ file: its words, as ranges of the file's text.
struct Word {
    const char* begin;
    const char* end;
    bool is(const char* text) const
    {
        const size_t n = std::strlen(text);
        return size_t(end - begin) == n && std::memcmp(begin, text, n) == 0;
    }
    std::string str() const { return std::string(begin, end); }
};

// A face corner "v", "v/vt", "v//vn" or "v/vt/vn": the vertex number before
// the first slash, a whole decimal integer, or false.
bool cornerVertex(const Word& w, long long& value)
{
    const char* stop = std::find(w.begin, w.end, '/');
    if (stop == w.begin)
        return false;
    // Up to 18 digits cannot overflow; longer numbers go the long way.
    const char* d = w.begin + (*w.begin == '-' || *w.begin == '+' ? 1 : 0);
    if (stop - d > 0 && stop - d <= 18) {
        long long v = 0;
        for (const char* c = d; c < stop; ++c) {
            if (*c < '0' || *c > '9')
                return false;
            v = v * 10 + (*c - '0');
        }
        value = *w.begin == '-' ? -v : v;
        return true;
    }
    const std::string number(w.begin, stop);
    return parseInteger(number, value);
}

// The edges of a file's faces by the file's own vertex numbers, for whether
// they make a closed manifold: each edge walked by exactly two faces, once
// each way.
class IndexedEdges {
public:
    void AddFace(const std::vector<long long>& corners)
    {
        for (size_t k = 0; k < corners.size(); ++k)
            mEdges.emplace_back(corners[k], corners[(k + 1) % corners.size()]);
    }
    bool Empty() const { return mEdges.empty(); }
    bool ClosedManifold()
    {
        if (mEdges.empty())
            return false;
        std::sort(mEdges.begin(), mEdges.end());
        for (size_t i = 0; i < mEdges.size(); ++i) {
            const auto& e = mEdges[i];
            if (e.first == e.second || (i > 0 && mEdges[i - 1] == e))
                return false;  // a corner repeated, or an edge walked twice one way
            if (!std::binary_search(mEdges.begin(), mEdges.end(), std::make_pair(e.second, e.first)))
                return false;  // an open edge, or one walked the same way by both faces
        }
        return true;
    }

private:
    std::vector<std::pair<long long, long long>> mEdges;
};

void checkObj(const std::string& path, std::istream& in, IndexedEdges& edges)
{
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(size_t(size));
        in.read(&text[0], size);
        text.resize(size_t(in.gcount()));
    }
    const char* at = text.data();
    const char* const stop = text.data() + text.size();
    long number = 0, firstLine = 0;
    long long vertices = 0, largest = 0, largestLine = 0;
    std::string joined;  // a statement continued over lines by a backslash at their end
    std::vector<Word> words;
    std::vector<long long> faceCorners;  // of one face, numbered from 0
    while (at < stop) {
        // One line, without its end and a carriage return before it.
        const char* lineEnd = std::find(at, stop, '\n');
        const char* next = lineEnd < stop ? lineEnd + 1 : stop;
        const char* last = lineEnd;
        if (last > at && last[-1] == '\r')
            --last;
        ++number;
        if (joined.empty())
            firstLine = number;
        if (last > at && last[-1] == '\\') {
            joined.append(at, last - 1);
            joined += ' ';
            at = next;
            continue;
        }
        const char* begin = at;
        const char* end = last;
        if (!joined.empty()) {
            joined.append(at, last);
            begin = joined.data();
            end = joined.data() + joined.size();
        }
        at = next;
        words.clear();
        for (const char* c = begin; c < end;) {
            while (c < end && isSpace(*c))
                ++c;
            const char* w = c;
            while (c < end && !isSpace(*c))
                ++c;
            if (c > w)
                words.push_back(Word{w, c});
        }
        const bool face = !words.empty() && (words[0].is("f") || words[0].is("fo"));
        if (!words.empty() && words[0].is("v"))
            ++vertices;
        if (face) {
            const size_t corners = words.size() - 1;
            if (corners < 3)
                refuse(path, firstLine, "a face with " + std::to_string(corners) +
                                            (corners == 1 ? " corner" : " corners") + " (cut off? a face needs three)");
            faceCorners.clear();
            for (size_t k = 1; k < words.size(); ++k) {
                long long index = 0;
                if (!cornerVertex(words[k], index) || index == 0)
                    refuse(path, firstLine, "a face corner '" + words[k].str() + "' is not a vertex number");
                if (index < 0 && -index > vertices)
                    refuse(path, firstLine, "a face names vertex " + std::to_string(index) + ", but only " +
                                                std::to_string(vertices) + " are defined before it");
                if (index > largest) {
                    largest = index;
                    largestLine = firstLine;
                }
                faceCorners.push_back(index < 0 ? vertices + index : index - 1);
            }
            edges.AddFace(faceCorners);
        }
        joined.clear();
    }
    if (largest > vertices)
        refuse(path, long(largestLine), "a face names vertex " + std::to_string(largest) + ", but the file has only " +
                                            std::to_string(vertices));
}

// The next line with content: comments (#) and blank lines are skipped.
bool nextContent(std::istream& in, long& number, std::vector<std::string>& words)
{
    std::string line;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so that faults name the line as an editor shows it.
        ++number;
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.resize(hash);
        // Splitting at white space also drops the '\r' of a CRLF file.
        std::istringstream ws(line);
        words.clear();
        for (std::string w; ws >> w;)
            words.push_back(w);
        if (!words.empty())
            return true;
    }
    return false;
}

// True when the file is a text OFF this reads (its faces then in `edges`).
bool checkOff(const std::string& path, std::istream& in, IndexedEdges& edges)
{
    long number = 0;
    std::vector<std::string> words;
    if (!nextContent(in, number, words))
        return false;
    // Plain and coloured OFF in text; other variants go to the import library as they are.
    std::string head = words[0];
    if (head != "OFF" && head != "COFF")
        return false;
    for (const std::string& w : words)
        if (w == "BINARY")
            return false;
    std::vector<std::string> counts(words.begin() + 1, words.end());
    if (counts.empty() && !nextContent(in, number, counts))
        refuse(path, number, "the vertex and face counts are missing");
    long long nv = 0, nf = 0;
    if (counts.size() < 2 || !parseInteger(counts[0], nv) || !parseInteger(counts[1], nf) || nv < 0 || nf < 0)
        refuse(path, number, "expected the vertex and face counts");
    for (long long i = 0; i < nv; ++i)
        if (!nextContent(in, number, words) || words.size() < 3)
            refuse(path, number, "the vertex list ends after " + std::to_string(i) + " of " + std::to_string(nv) +
                                     " vertices");
    for (long long f = 0; f < nf; ++f) {
        if (!nextContent(in, number, words))
            refuse(path, number, "the face list ends after " + std::to_string(f) + " of " + std::to_string(nf) +
                                     " faces");
        long long n = 0;
        if (!parseInteger(words[0], n) || n < 0)
            refuse(path, number, "a face does not start with its number of corners");
        if (n < 3)
            refuse(path, number, "a face with " + std::to_string(n) + " corners (a face needs three)");
        if (words.size() < size_t(n) + 1)
            refuse(path, number, "a face of " + std::to_string(n) + " corners is cut off after " +
                                     std::to_string(words.size() - 1));
        std::vector<long long> corners;
        for (long long k = 1; k <= n; ++k) {
            long long index = 0;
            if (!parseInteger(words[size_t(k)], index))
                refuse(path, number, "a face corner '" + words[size_t(k)] + "' is not a vertex number");
            if (index < 0 || index >= nv)
                refuse(path, number, "a face names vertex " + std::to_string(index) + ", but the file has only " +
                                         std::to_string(nv) + " (numbered from 0)");
            corners.push_back(index);
        }
        edges.AddFace(corners);
    }
    return true;
}

}  // namespace

MeshSource CheckMeshSource(const std::string& path, const std::string& ext)
{
    MeshSource out;
    if (ext != "obj" && ext != "off")
        return out;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return out;  // the reader reports why it cannot open the file
    IndexedEdges edges;
    if (ext == "obj")
        checkObj(path, in, edges);
    else if (!checkOff(path, in, edges))
        return out;  // not a text OFF this check reads
    out.noFaces = edges.Empty();
    out.closedByIndex = edges.ClosedManifold();
    return out;
}
