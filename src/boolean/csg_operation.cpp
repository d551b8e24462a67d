// The operation object: the staging meshes it owns, its copies and its
// assignment. The road of one call is in execute_operation.cpp.

#include <meshcsg/CSGOperation.h>

#include <cstddef>

#include "mesh/log.h"
#include "mesh/messages.h"

namespace {

// The staging meshes in the order they are created (mMissedMesh fifth).
constexpr std::size_t kStagingCount = 7;
constexpr const char* kStagingNames[kStagingCount] = {"mAinB",       "mAoutB",   "mBinA",   "mBoutA",
                                                      "mMissedMesh", "mCoMesh1", "mCoMesh2"};

}  // namespace

CSGOperation::CSGOperation()
{
    SingleMesh** slots[kStagingCount] = {&mAinB, &mAoutB, &mBinA, &mBoutA, &mMissedMesh, &mCoMesh1, &mCoMesh2};
    for (std::size_t i = 0; i < kStagingCount; ++i)
        *slots[i] = mSuperMesh.createSingleMesh(kStagingNames[i]);
}

// Assignment only reads `other`.
CSGOperation::CSGOperation(const CSGOperation& other) : CSGOperation() { *this = const_cast<CSGOperation&>(other); }

CSGOperation::~CSGOperation() { mSuperMesh.setNull(); }

CSGOperation& CSGOperation::operator=(CSGOperation& other)
{
    if (this == &other)
        return *this;
    try {
        // The copy either succeeds whole or leaves this object's meshes as they were.
        mSuperMesh = other.mSuperMesh;
        // The staging references must point at this object's own copies,
        // never at the other object's meshes. The copy holds the other's
        // staging meshes in their order of creation.
        SingleMesh** slots[kStagingCount] = {&mAinB, &mAoutB, &mBinA, &mBoutA, &mMissedMesh, &mCoMesh1, &mCoMesh2};
        for (std::size_t i = 0; i < kStagingCount; ++i) {
            SingleMesh* own = mSuperMesh.getSingleMesh(static_cast<uint32_t>(i));
            *slots[i] = own ? own : mSuperMesh.createSingleMesh(kStagingNames[i]);
            (*slots[i])->name = kStagingNames[i];
        }
    } catch (...) {
        LogText(msg::kAssignmentFailed);
        return *this;
    }
    mOffset = other.mOffset;
    mBoxA = other.mBoxA;
    mBoxB = other.mBoxB;
    return *this;
}

int32_t CSGOperation::_clearAll()
{
    for (uint32_t i = 0; i < mSuperMesh.getSingleMeshNum(); ++i)
        mSuperMesh.getSingleMesh(i)->setNull();
    return 1;
}
