#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

// An OpenSCAD CSG file read and translated (csg_syntax.h, csg_translator.h)
// into a model document; files it imports resolve against its folder.

class CsgFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when `path` ends in .csg (any case).
bool IsCsgFileName(const std::string& path);

// Throws CsgFileError "FILE:LINE: what is wrong" for a fault of the file or
// a node that is not supported, "FILE: what" when it cannot be read.
nlohmann::json TranslateCsgFile(const std::string& path);
