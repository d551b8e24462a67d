#pragma once

#include <cstdint>
#include <string>

#include <CLI/CLI.hpp>

// Options that every command reading operands shares, and those of the
// Boolean commands beyond placement.

struct ReadOptions {
    double mergeDistance = 0.0;  // positions closer than this are merged before the checks; 0: none
    uint64_t maxMemory = 0;      // memory limit of the file parser in bytes; 0: derived from the file's size
    std::string maxMemoryText;   // as typed, until resolved
};

// --merge-distance D and --max-memory SIZE.
void AddReadOptions(CLI::App& command, ReadOptions& options);

// --strict, --progress; --strict excludes `force` (the --force option).
void AddResultOptions(CLI::App& command, bool& strict, bool& progress, CLI::Option* force);

// Checks and converts what AddReadOptions gathered; returns an empty string
// or what is wrong, naming the option.
std::string ResolveReadOptions(ReadOptions& options);

// "2G", "512M", "64k" or a plain number of bytes (binary units, case does
// not matter, an optional trailing "B"); false when it is not one.
bool ParseMemorySize(const std::string& text, uint64_t* bytes);
