#include "declared_counts.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_error.h"

namespace {

[[noreturn]] void refuse(const std::string& path, const std::string& announced, const std::string& least,
                         uint64_t holds)
{
    throw ToolError(path, "cannot read: the header announces " + announced + ", " + least +
                              " bytes, but the file holds only " + std::to_string(holds) +
                              " after it (damaged or hostile file)");
}

// A count as written in a header; false when it is not a whole number that
// fits in 64 bits.
bool parseCount(const std::string& token, uint64_t* value)
{
    if (token.empty() || token[0] == '-' || token[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    *value = std::strtoull(token.c_str(), &end, 10);
    return errno != ERANGE && end == token.c_str() + token.size();
}

// Bytes of one binary value of a PLY type; 0 for a name PLY does not have.
uint64_t plyTypeSize(const std::string& type)
{
    static const struct {
        const char* name;
        uint64_t bytes;
    } kTypes[] = {{"char", 1},  {"int8", 1},   {"uchar", 1},   {"uint8", 1},  {"short", 2},  {"int16", 2},
                  {"ushort", 2}, {"uint16", 2}, {"int", 4},     {"int32", 4},  {"uint", 4},   {"uint32", 4},
                  {"float", 4}, {"float32", 4}, {"double", 8}, {"float64", 8}};
    for (const auto& t : kTypes)
        if (type == t.name)
            return t.bytes;
    return 0;
}

struct PlyElement {
    std::string name;
    uint64_t count = 0;
    uint64_t leastBytes = 0;  // of one element
};

// The header of a PLY file, up to "end_header": every element with the least
// bytes one of it takes (binary: its scalars, and the count of each list,
// which may be empty; text: a digit and a separator per value).
void checkPly(const std::string& path, uint64_t fileSize)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || (line != "ply" && line != "ply\r"))
        return;
    bool binary = false;
    std::vector<PlyElement> elements;
    uint64_t headerBytes = line.size() + 1;
    // A real header is a few hundred bytes; one that does not end within a
    // megabyte is left to the parser.
    while (std::getline(in, line) && headerBytes < (1u << 20)) {
        headerBytes += line.size() + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "format") {
            std::string format;
            words >> format;
            binary = format != "ascii";
        } else if (keyword == "element") {
            PlyElement e;
            std::string count;
            words >> e.name >> count;
            if (!parseCount(count, &e.count))
                return;
            elements.push_back(e);
        } else if (keyword == "property" && !elements.empty()) {
            std::string type;
            words >> type;
            uint64_t bytes = 2;  // text: one digit and a separator
            if (binary) {
                std::string countType;
                if (type == "list")
                    words >> countType;
                bytes = plyTypeSize(type == "list" ? countType : type);
                if (bytes == 0)
                    return;
            }
            elements.back().leastBytes += bytes;
        } else if (keyword == "end_header") {
            if (headerBytes > fileSize)
                return;
            const uint64_t holds = fileSize - headerBytes;
            uint64_t least = 0;
            std::string announced;
            for (const PlyElement& e : elements) {
                // Even an element without properties takes a line in text.
                const uint64_t each = e.leastBytes == 0 ? 1 : e.leastBytes;
                if (e.count > 0) {
                    announced += (announced.empty() ? "" : ", ") + std::to_string(e.count) + " '" + e.name + "'";
                }
                if (e.count > (UINT64_MAX - least) / each) {
                    refuse(path, announced + " elements", "more than " + std::to_string(UINT64_MAX), holds);
                }
                least += e.count * each;
            }
            // The last value of a text file needs no separator after it.
            if (!binary && least > 0)
                --least;
            if (least > holds)
                refuse(path, announced + " elements", "at least " + std::to_string(least), holds);
            return;
        }
    }
}

// Binary STL: an 80-byte header, a 32-bit triangle count, 50 bytes per
// triangle. A file that starts with "solid" may be text and is left to the
// parser.
void checkStl(const std::string& path, uint64_t fileSize)
{
    std::ifstream in(path, std::ios::binary);
    char head[84];
    if (!in.read(head, sizeof head))
        return;
    size_t skip = 0;
    while (skip < 80 && (head[skip] == ' ' || head[skip] == '\t' || head[skip] == '\r' || head[skip] == '\n'))
        ++skip;
    if (std::string(head + skip, 5) == "solid")
        return;
    const uint32_t count = uint32_t(uint8_t(head[80])) | uint32_t(uint8_t(head[81])) << 8 |
                           uint32_t(uint8_t(head[82])) << 16 | uint32_t(uint8_t(head[83])) << 24;
    const uint64_t least = uint64_t(count) * 50;
    if (least > fileSize - 84)
        refuse(path, std::to_string(count) + (count == 1 ? " triangle" : " triangles"), "at least " + std::to_string(least),
               fileSize - 84);
}

}  // namespace

void CheckDeclaredCounts(const std::string& path, const std::string& ext, uint64_t fileSize)
{
    if (ext == "ply")
        checkPly(path, fileSize);
    else if (ext == "stl")
        checkStl(path, fileSize);
}
