#include "openscad_model.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "atomic_write.h"
#include "commands.h"
#include "openscad/csg_syntax.h"
#include "openscad/csg_translator.h"
#include "tool_error.h"

namespace {

// Larger CSG files are refused before they are read.
constexpr long long kMaxCsgFileBytes = 512ll << 20;

std::string folderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string lowerExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

bool IsOpenScadModel(const std::string& path) { return lowerExtension(path) == ".csg"; }

nlohmann::json ReadOpenScadModel(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        throw ToolError(path, "no such file");
    if (!S_ISREG(st.st_mode))
        throw ToolError(path, "not a regular file");
    if (st.st_size > kMaxCsgFileBytes)
        throw ToolError(path, "larger than " + std::to_string(kMaxCsgFileBytes >> 20) + " MB");
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof())
        throw ToolError(path, "cannot be read");
    try {
        return TranslateCsg(ParseCsg(text.str()), folderOf(path));
    } catch (const CsgSyntaxError& e) {
        throw ToolError(path + ":" + std::to_string(e.line()), e.what());
    } catch (const CsgModelError& e) {
        throw ToolError(path + ":" + std::to_string(e.line()), e.what());
    }
}

int RunTranslate(const std::string& path, const std::string& output)
{
    try {
        if (lowerExtension(output) != ".json")
            throw ToolError(output, "a model is written as JSON: give a file name ending in .json");
        const nlohmann::json model = ReadOpenScadModel(path);
        const std::string text = model.dump() + "\n";
        WriteAtomically(output, [&text](const std::string& temp) {
            std::ofstream out(temp, std::ios::binary);
            out << text;
            out.close();
            if (!out)
                throw ToolError(temp, "cannot write the model");
        });
        std::fprintf(stderr, "meshcsg: wrote %s\n", output.c_str());
        return kExitOk;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meshcsg: error: %s\n", e.what());
        return kExitFailure;
    }
}
