#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mesh_stats.h"

// The report of one run, as lines for a person (standard error) or as one
// JSON object for scripts (standard output).

struct InputSummary {
    std::string file;
    int64_t meshes = 0;
    int64_t triangles = 0;
    int64_t vertices = 0;
};

struct BooleanSummary {
    std::string operation;  // the command's name: union, difference, ...
    InputSummary a;
    InputSummary b;
    std::string output;
    int64_t triangles = 0;  // as written
    int64_t vertices = 0;   // as written (after --weld when given)
    double volume = 0.0;
    double area = 0.0;
    bool closed = false;    // after welding positions
    bool welded = false;
    int32_t status = 0;     // ExecuteCSGOperation's result
    double operationMs = 0.0;
    double totalMs = 0.0;
};

struct CheckSummary {
    std::string file;
    int64_t meshes = 0;
    int32_t verdict = 0;  // CheckSingleMesh's result
    MeshStats stats;
    std::vector<std::string> problems;  // empty when fit as a solid
    bool fit() const { return problems.empty(); }
};

// What ExecuteCSGOperation's and CheckSingleMesh's codes mean, in a few words.
std::string StatusMeaning(int32_t status);
std::string VerdictMeaning(int32_t verdict);

void PrintBooleanText(std::FILE* to, const BooleanSummary& s);
std::string BooleanJson(const BooleanSummary& s);

void PrintCheckText(std::FILE* to, const CheckSummary& s);
std::string CheckJson(const CheckSummary& s);
