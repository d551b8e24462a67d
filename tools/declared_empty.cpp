/*
 * Peeks at an STL or PLY file to decide whether it declares zero triangles, without building a
 * mesh. DeclaresNoTriangles opens the stream and hands it to the reader chosen by extension. A
 * file that cannot be opened, or has another extension, yields false.
 */
#include "declared_empty.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Files larger than this are not looked through for a text STL's facets.
constexpr std::streamsize kTextLimit = 1 << 20;

bool stlEmpty(std::ifstream& in)
{
    std::vector<char> head(84);
    in.read(head.data(), 84);
    const std::streamsize got = in.gcount();
    size_t skip = 0;
    while (skip < size_t(got) && (head[skip] == ' ' || head[skip] == '\t' || head[skip] == '\r' || head[skip] == '\n'))
        ++skip;
    if (got - std::streamsize(skip) >= 5 && std::string(head.data() + skip, 5) == "solid") {
        // A file under 84 bytes has set the end and fail flags, and seekg does nothing on a failed
        // stream, so they are cleared first.
        in.clear();
        in.seekg(0);
        std::string text(size_t(kTextLimit), '\0');
        in.read(&text[0], kTextLimit);
        if (!in.eof())
            return false;  // too long to look through: left to the parser
        text.resize(size_t(in.gcount()));
        return text.find("facet") == std::string::npos;
    }
    if (got < 84)
        return false;
    // Little-endian count; the uint8_t step keeps bytes above 127 from sign-extending. Bytes 2, 1,
    // 0, 0 give 2 + 256 = 258.
    const uint32_t count = uint32_t(uint8_t(head[80])) | uint32_t(uint8_t(head[81])) << 8 |
                           uint32_t(uint8_t(head[82])) << 16 | uint32_t(uint8_t(head[83])) << 24;
    return count == 0;
}

// True for "0" or "000"; a missing count arrives as an empty string and is not zero.
bool isZero(const std::string& w) { return w.find_first_not_of('0') == std::string::npos && !w.empty(); }

bool plyEmpty(std::ifstream& in)
{
    std::string line;
    if (!std::getline(in, line) || (line != "ply" && line != "ply\r"))
        return false;
    bool faces = false;
    for (int lines = 0; std::getline(in, line) && lines < 1000; ++lines) {
        std::istringstream words(line);
        std::string keyword, name, count;
        words >> keyword;
        // A non-zero face or strip count has already returned false, so true here also covers a
        // header with neither element.
        if (keyword == "end_header")
            return true;
        if (keyword != "element")
            continue;
        words >> name >> count;
        // Any element that may carry polygons, with a count that is not 0.
        if ((name == "face" || name == "tristrips") && !isZero(count))
            faces = true;
        if (faces)
            return false;
    }
    return false;
}

}  // namespace

bool DeclaresNoTriangles(const std::string& path, const std::string& ext)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    if (ext == "stl")
        return stlEmpty(in);
    if (ext == "ply")
        return plyEmpty(in);
    return false;
}
