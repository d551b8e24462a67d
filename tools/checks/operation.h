#pragma once

#include <functional>
#include <string>
#include <vector>

#include <meshcsg/CSGOperation.h>

// One Boolean through the library, as the tool runs it for every pair of
// operands: the library's result, made conforming (cut points shared by both
// sides of a seam, no T-junctions, equal vertices merged) unless `raw` asks
// for the library's plain form.
struct OperationOutcome {
    int32_t status = 0;          // ExecuteCSGOperation's result
    bool failed = false;         // the library refused, or the call failed and left the result empty
    bool conformed = false;      // the conforming pass ran and succeeded
    std::vector<std::string> messages;  // what the library logged, as it logged it (UTF-8)
    std::string log;             // the same told for a user (DescribeLibraryMessages), joined by "; "
    double milliseconds = 0.0;   // the operation and the conforming pass
};

// `a` and `b` are not changed (the library reads copies). Never throws for
// a library failure: `failed` says the library refused (status < 0) or the
// call failed inside it (status 0 with a message; disjoint solids give 0
// without one). When the conforming pass fails, `result` is the plain form,
// `conformed` is false and `log` says why. `onConforming`, when given, is
// called as the conforming pass starts (for a progress report).
OperationOutcome RunOperation(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, bool raw,
                              SingleMesh* result, const std::function<void()>& onConforming = nullptr);
