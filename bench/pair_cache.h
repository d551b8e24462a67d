#pragma once

// The input pairs of one benchmark program, each built once on first use
// and kept for every later run of a case; with MESHCSG_WRITE_OBJ=DIR each is
// also written as DIR/<shape name>_<n>_A.obj and _B.obj, so that other
// libraries can be timed on the same solids.

#include <map>
#include <string>
#include <utility>

#include <meshcsg/SingleMesh.h>

#include "obj_writer.h"

namespace benchobj {

using SolidPair = std::pair<SingleMesh, SingleMesh>;

class PairCache {
public:
    // make(shape, n) builds the pair of a case; names[shape] names its shape.
    PairCache(SolidPair (*make)(int shape, int n), const char* const* names) : mMake(make), mNames(names) {}

    const SolidPair& Get(int shape, int n)
    {
        auto it = mPairs.find({shape, n});
        if (it == mPairs.end()) {
            it = mPairs.emplace(std::make_pair(shape, n), mMake(shape, n)).first;
            WritePairIfAsked(it->second.first, it->second.second,
                             std::string(mNames[shape]) + "_" + std::to_string(n));
        }
        return it->second;
    }

private:
    SolidPair (*mMake)(int, int);
    const char* const* mNames;
    std::map<std::pair<int, int>, SolidPair> mPairs;
};

}  // namespace benchobj
