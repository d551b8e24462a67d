#pragma once

// A mesh as the module holds it: the library's own container, which the
// Python object owns and whose arrays numpy views without copying.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <meshcsg/SingleMesh.h>

struct PyMesh {
    std::shared_ptr<SingleMesh> mesh;
    // Set on the result of an operation: the library's status (1 cut and
    // classified, 0 the solids' boxes were disjoint).
    bool hasStatus = false;
    int32_t status = 0;
    // The result is in the conforming form (shared seam vertices, no
    // T-junctions), not the plain form with vertices of its own per piece.
    bool conforming = false;
    // The library's diagnostics during the operation, in UTF-8.
    std::vector<std::string> messages;
};
