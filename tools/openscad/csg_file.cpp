/*
 * Turns a CSG file on disk into a model document. The file is checked by its status, read whole
 * into memory, parsed into a tree of calls, and that tree translated with the file's folder at
 * hand. Faults of either stage leave as one error type whose text starts with the path and line.
 */
#include "csg_file.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "csg_syntax.h"
#include "csg_translator.h"

namespace {

// Larger CSG files are refused before they are read.
constexpr long long kMaxCsgFileBytes = 512ll << 20;

// Without a slash the result is ".", and a slash at position 0 gives "/" rather than an empty
// string: "a/b.csg" gives "a", "/b.csg" gives "/".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool IsCsgFileName(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".csg";
}

nlohmann::json TranslateCsgFile(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw CsgFileError(path + ": no such file");
    if (!S_ISREG(st.st_mode))
        throw CsgFileError(path + ": not a regular file");
    // Tested before the file is opened, so an oversized file costs no memory.
    if (st.st_size > kMaxCsgFileBytes)
        throw CsgFileError(path + ": larger than " + std::to_string(kMaxCsgFileBytes >> 20) + " MB");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        throw CsgFileError(path + ": cannot be read");
    try {
        return TranslateCsg(ParseCsg(text.str()), folderOf(path));
    } catch (const CsgSyntaxError& e) {
        throw CsgFileError(path + ":" + std::to_string(e.line()) + ": " + e.what());
    } catch (const CsgModelError& e) {
        throw CsgFileError(path + ":" + std::to_string(e.line()) + ": " + e.what());
    }
}
