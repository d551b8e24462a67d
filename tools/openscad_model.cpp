/*
 * Turns a CSG file into a JSON model, either returned to a caller or written to disk. Both ways
 * pass through ReadOpenScadModel, which rethrows CsgFileError as ToolError; RunTranslate catches
 * std::exception, prints the message and returns an exit code.
 */
#include "openscad_model.h"

#include <cstdio>
#include <fstream>

#include "atomic_write.h"
#include "commands.h"
#include "openscad/csg_file.h"
#include "tool_error.h"

namespace {

std::string lowerExtension(const std::string& path)
{
    const size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

}  // namespace

bool IsOpenScadModel(const std::string& path) { return IsCsgFileName(path); }

nlohmann::json ReadOpenScadModel(const std::string& path)
{
    try {
        return TranslateCsgFile(path);
    } catch (const CsgFileError& e) {
        throw ToolError("", e.what());
    }
}

int RunTranslate(const std::string& path, const std::string& output)
{
    try {
        // Checked first, so a wrong output name fails before the model is read.
        if (lowerExtension(output) != ".json")
            throw ToolError(output, "a model is written as JSON: give a file name ending in .json");
        const nlohmann::json model = ReadOpenScadModel(path);
        const std::string text = model.dump() + "\n";
        WriteAtomically(output, [&text](const std::string& temp) {
            std::ofstream out(temp, std::ios::binary);
            out << text;
            // Closing flushes the buffered text, so a late write failure shows in the stream state
            // tested next.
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
