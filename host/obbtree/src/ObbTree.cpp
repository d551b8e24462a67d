// The plain C face of the tree library: opaque handles over BoxTree. No
// exception leaves these functions; an allocation failure reads as a failed
// call (result 0).

#include <meshcsg/ObbTree.h>

#include <new>
#include <vector>

#include "BoxTree.h"

namespace {

struct Handle {
    meshcsg_obbt::BoxTree tree;
    // Pairs of the last collision query with this tree first, and the tree it
    // was run against (null when no query is at hand).
    std::vector<TriCutPair> pairs;
    const Handle* pairsWith = nullptr;
};

Handle* handle(void* tree) { return static_cast<Handle*>(tree); }

}  // namespace

extern "C" {

void* CreateObbtObj(void) { return new (std::nothrow) Handle(); }

int32_t Add1TriToObbt(void* tree, const double* v0, const double* v1, const double* v2, int32_t index)
{
    if (!tree || !v0 || !v1 || !v2)
        return 0;
    try {
        return handle(tree)->tree.add(v0, v1, v2, index) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int32_t BuildObbt(void* tree)
{
    if (!tree)
        return 0;
    try {
        handle(tree)->tree.build();
        return 1;
    } catch (...) {
        return 0;
    }
}

int32_t GetTriNumFromObbt(void* tree) { return tree ? handle(tree)->tree.triangleCount() : 0; }

int32_t ObbtCollide(void* tree1, void* tree2, double, double, double, double)
{
    if (!tree1)
        return 0;
    Handle* h1 = handle(tree1);
    h1->pairs.clear();
    h1->pairsWith = nullptr;
    if (!tree2)
        return 0;
    const Handle* h2 = handle(tree2);
    if (!h1->tree.built() || !h2->tree.built())
        return 0;
    try {
        if (!h1->tree.collide(h2->tree, h1->pairs)) {
            h1->pairs.clear();
            return 0;
        }
    } catch (...) {
        std::vector<TriCutPair>().swap(h1->pairs);
        return 0;
    }
    h1->pairsWith = h2;
    return 1;
}

int32_t GetCollideTriPair(void* tree1, void* tree2, TriCutPair** pairs, int32_t* count)
{
    if (pairs)
        *pairs = nullptr;
    if (count)
        *count = 0;
    if (!tree1 || !tree2 || !pairs || !count)
        return 0;
    Handle* h1 = handle(tree1);
    if (h1->pairsWith != handle(tree2))
        return 0;
    *pairs = h1->pairs.empty() ? nullptr : h1->pairs.data();
    *count = static_cast<int32_t>(h1->pairs.size());
    return 1;
}

int32_t FindCollideTrisWithRay(void* tree, const double* origin, const double* direction, int32_t* indices,
                               int32_t* count)
{
    if (count)
        *count = 0;
    if (!tree || !origin || !direction || !indices || !count)
        return 0;
    const Handle* h = handle(tree);
    if (!h->tree.built())
        return 0;
    *count = h->tree.rayCandidates(origin, direction, indices);
    return 1;
}

void DeleteObbtObj(void** tree)
{
    if (!tree)
        return;
    delete handle(*tree);
    *tree = nullptr;
}

}  // extern "C"
