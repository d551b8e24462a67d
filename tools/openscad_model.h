#pragma once

#include <string>

#include <nlohmann/json.hpp>

// An OpenSCAD CSG file (`openscad -o model.csg model.scad`) read as a
// meshcsg model document (openscad/csg_translator.h). Throws ToolError
// "FILE:LINE: what is wrong" for a fault of the file or a node that is not
// supported, and naming the file when it cannot be read.
nlohmann::json ReadOpenScadModel(const std::string& path);

// True when `path` ends in .csg (any case).
bool IsOpenScadModel(const std::string& path);

// meshcsg translate MODEL.csg -o MODEL.json
int RunTranslate(const std::string& path, const std::string& output);
