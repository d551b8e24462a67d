/*
 * Scans an OBJ or OFF text file line by line and throws at the first fault, without building a
 * mesh. CheckMeshSource picks the scanner by extension. checkObj works on whole statements and
 * keeps a running vertex count, leaving positive indices to the end because a face may come before
 * its vertices. checkOff learns the vertex count from the head of the file and can judge each
 * index at once. A normal return means that no fault was found or that the file is not one these
 * scanners judge.
 */
#include "source_check.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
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

void checkObj(const std::string& path, std::istream& in)
{
    std::string line, joined;
    long number = 0, firstLine = 0;
    long long vertices = 0, largest = 0, largestLine = 0;
    while (std::getline(in, line)) {
        ++number;
        // The stream is binary, so a CRLF file keeps its '\r'. It has to go before the backslash
        // test, which looks at the last character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (joined.empty())
            firstLine = number;
        // A backslash at the end continues the statement on the next line.
        if (!line.empty() && line.back() == '\\') {
            // The space keeps numbers apart across the join: "f 1 2\" followed by "3 4" becomes "f
            // 1 2 3 4". Faults are reported at `firstLine`, where the statement began.
            line.pop_back();
            joined += line + ' ';
            continue;
        }
        joined += line;
        std::istringstream words(joined);
        joined.clear();
        std::string keyword;
        if (!(words >> keyword))
            continue;
        // The whole word is compared, so "vt" and "vn" lines do not add to the vertex count.
        if (keyword == "v") {
            ++vertices;
            continue;
        }
        if (keyword != "f" && keyword != "fo")
            continue;
        std::vector<std::string> corners;
        for (std::string w; words >> w;)
            corners.push_back(w);
        if (corners.size() < 3)
            refuse(path, firstLine, "a face with " + std::to_string(corners.size()) +
                                        (corners.size() == 1 ? " corner" : " corners") +
                                        " (cut off? a face needs three)");
        for (const std::string& c : corners) {
            long long index = 0;
            // Only the part before the first slash is read: "7/2/5" gives 7. Zero is refused
            // because OBJ counts from 1.
            if (!parseInteger(c.substr(0, c.find('/')), index) || index == 0)
                refuse(path, firstLine, "a face corner '" + c + "' is not a vertex number");
            // A negative index counts back from the latest vertex, so it is judged against those
            // read so far: after 4 vertices, -4 is the first one and -5 names nothing.
            if (index < 0 && -index > vertices)
                refuse(path, firstLine, "a face names vertex " + std::to_string(index) + ", but only " +
                                            std::to_string(vertices) + " are defined before it");
            // Remembering the largest index is enough to judge all positive ones after the loop.
            // The strict comparison keeps the line where it first appeared.
            if (index > largest) {
                largest = index;
                largestLine = firstLine;
            }
        }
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

void checkOff(const std::string& path, std::istream& in)
{
    long number = 0;
    std::vector<std::string> words;
    if (!nextContent(in, number, words))
        return;
    // Plain and coloured OFF in text; other variants go to the import library as they are.
    std::string head = words[0];
    if (head != "OFF" && head != "COFF")
        return;
    for (const std::string& w : words)
        if (w == "BINARY")
            return;
    // The counts may share the header's line, as in "OFF 8 6 12", or stand on the next line with
    // content.
    std::vector<std::string> counts(words.begin() + 1, words.end());
    if (counts.empty() && !nextContent(in, number, counts))
        refuse(path, number, "the vertex and face counts are missing");
    long long nv = 0, nf = 0;
    if (counts.size() < 2 || !parseInteger(counts[0], nv) || !parseInteger(counts[1], nf) || nv < 0 || nf < 0)
        refuse(path, number, "expected the vertex and face counts");
    // Each vertex takes one line of at least three words; further words, such as colours, are
    // allowed.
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
        // A face of 4 corners needs 5 words, its count included. This test keeps words[k] in range
        // in the loop below; words after the corners are ignored.
        if (words.size() < size_t(n) + 1)
            refuse(path, number, "a face of " + std::to_string(n) + " corners is cut off after " +
                                     std::to_string(words.size() - 1));
        for (long long k = 1; k <= n; ++k) {
            long long index = 0;
            if (!parseInteger(words[size_t(k)], index))
                refuse(path, number, "a face corner '" + words[size_t(k)] + "' is not a vertex number");
            if (index < 0 || index >= nv)
                refuse(path, number, "a face names vertex " + std::to_string(index) + ", but the file has only " +
                                         std::to_string(nv) + " (numbered from 0)");
        }
    }
}

}  // namespace

void CheckMeshSource(const std::string& path, const std::string& ext)
{
    if (ext != "obj" && ext != "off")
        return;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;  // the reader reports why it cannot open the file
    if (ext == "obj")
        checkObj(path, in);
    else
        checkOff(path, in);
}
