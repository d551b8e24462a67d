#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mesh_stats.h"

// The report of one run, as lines for a person (standard error) or as one
// JSON object for scripts (standard output). The JSON is written by a JSON
// library, so it stays valid for any file name: bytes that are not UTF-8
// are replaced by U+FFFD.

struct InputSummary {
    std::string file;
    int64_t meshes = 0;
    int64_t parts = 0;      // connected pieces of its surface
    int64_t triangles = 0;
    int64_t vertices = 0;
    double readMs = 0.0;    // reading the file
    double checkMs = 0.0;   // the checks and repairs
};

struct BooleanSummary {
    std::string operation;  // the command's name: union, difference, ...
    std::vector<InputSummary> operands;  // A, B, and any further ones
    std::string output;
    MeshStats result;       // of the mesh as written
    bool oneSided = false;  // inside/outside: an open surface, no volume
    bool welded = false;
    bool conforming = false;  // written in the conforming form
    int32_t status = 0;     // the last ExecuteCSGOperation's result
    double operationMs = 0.0;
    double operandsMs = 0.0;  // reading and preparing every operand (several at once)
    double writingMs = 0.0;   // the result's measures, checks (--strict) and the file
    double totalMs = 0.0;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;
};

struct CheckSummary {
    std::string file;
    int64_t meshes = 0;
    int32_t verdict = 0;  // CheckSingleMesh's result
    MeshStats stats;
    std::vector<std::string> problems;  // empty when fit as a solid
    bool fit() const { return problems.empty(); }
};

// What ExecuteCSGOperation's codes mean, in a few words (CheckSingleMesh's:
// VerdictMeaning in solid_check.h).
std::string StatusMeaning(int32_t status);

void PrintBooleanText(std::FILE* to, const BooleanSummary& s);
std::string BooleanJson(const BooleanSummary& s);

void PrintCheckText(std::FILE* to, const CheckSummary& s);
std::string CheckJson(const CheckSummary& s);
