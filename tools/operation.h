#pragma once

#include <string>

#include <meshcsg/CSGOperation.h>

// One Boolean through the library, as the tool runs it for every pair of
// operands: the library's result, made conforming (cut points shared by both
// sides of a seam, no T-junctions, equal vertices merged) unless `raw` asks
// for the library's plain form.
struct OperationOutcome {
    int32_t status = 0;          // ExecuteCSGOperation's result
    bool conformed = false;      // the conforming pass ran and succeeded
    std::string log;             // what the library logged, joined
    double milliseconds = 0.0;   // the operation and the conforming pass
};

// `a` and `b` are not changed (the library reads copies). Never throws for
// a library failure: status < 0 says the library refused. When the
// conforming pass fails, `result` is the plain form, `conformed` is false
// and `log` says why.
OperationOutcome RunOperation(CSG_OperationType kind, const SingleMesh& a, const SingleMesh& b, bool raw,
                              SingleMesh* result);
