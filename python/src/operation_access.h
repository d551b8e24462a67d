#pragma once

// The consistency test is a private member of the operation class; the
// class befriends this one seam (the unit tests reach it the same way).

#include <meshcsg/CSGOperation.h>

class CSGOperationTestAccess {
public:
    static int isLogicRight(CSGOperation& op, SingleMesh* m) { return op._isLogicRight(m); }
};
